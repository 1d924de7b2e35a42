// Feeds arbitrary text to the OBJ line reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/import/obj_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    meshImport::MeshData mesh;
    if (meshImport::ReadObj(std::string_view(reinterpret_cast<const char*>(data), size), mesh)) {
        // After a successful read each index must lie below the vertex count; the trap makes a
        // violation visible to the fuzzer.
        for (uint32_t i : mesh.indices)
            if (i >= mesh.vert.size()) __builtin_trap();
        // UV runs parallel to vert.
        if (mesh.UV.size() != mesh.vert.size()) __builtin_trap();
    }
    return 0;
}
