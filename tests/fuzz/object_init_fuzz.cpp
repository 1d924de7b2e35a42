// Object-init documents, older list names included: read or refused, never a crash, and the
// streamed passes read what the parsed document converts to (or fail with its error).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/core/files/level_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const paths::Outcome oracle = paths::Oracle(text, paths::Document::ObjectInit, {});
    if (!(paths::Streamed(text, paths::Document::ObjectInit, {}, levelParse::Pass::Exact) == oracle) ||
        !(paths::Streamed(text, paths::Document::ObjectInit, {}, levelParse::Pass::Fast) == oracle))
        std::abort();
    return 0;
}
