// Feeds arbitrary glTF text or GLB bytes to the glTF reader; no other file is read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/import/gltf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    meshImport::GltfData out;
    if (meshImport::ReadGltf(std::string_view(reinterpret_cast<const char*>(data), size), "", out)) {
        for (uint32_t i : out.mesh.indices)
            if (i >= out.mesh.vert.size()) __builtin_trap();
        for (const bone& b : out.bones)
            for (const boneWeight& w : b.weights)
                if (w.vertexIndex >= out.mesh.vert.size()) __builtin_trap();
    }
    return 0;
}
