// Prints the runtime resource root found from the optional hint argument (empty line when none).
#include <cstdio>

#include "core/system/build_config.h"

int main(int argc, char** argv) {
    const auto root = build_config::ResolveResourceDirectory(argc > 1 ? argv[1] : "");
    std::printf("%s\n", root.string().c_str());
    return root.empty() ? 1 : 0;
}
