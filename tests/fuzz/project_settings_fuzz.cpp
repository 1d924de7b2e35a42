// Project settings texts: a start level or the fatal message, never a crash.
#include <cstdint>
#include <sstream>
#include <string>

#include "core/files/saveLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string level, error;
    saveLoad::parseProjectSettings(in, level, error);
    return 0;
}
