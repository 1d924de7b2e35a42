// Object-init documents, older list names included: read or refused, never a crash.
#include <cstdint>
#include <sstream>
#include <string>

#include "core/files/saveLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    saveLoad io;
    std::vector<shapeProp> shapes;
    std::vector<materialProp> materials;
    std::vector<std::string> sounds;
    try {
        nlohmann::json document;
        in >> document;
        io.readOInitDocument(document, shapes, materials, sounds);
    } catch (const nlohmann::json::exception&) {
    }
    return 0;
}
