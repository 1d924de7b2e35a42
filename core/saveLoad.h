// Reading and writing of the project files and import of mesh files (global instance sl).
#pragma once

#include <string>

#include "core/scene.h"

namespace gfx {
class Device;
class Context;
}  // namespace gfx

class saveLoad {
public:
    // Fills shape from an OBJ, glTF or GLB file and registers the file name as a new shape type.
    // All or nothing: on failure the shape and the shape-type list are unchanged. The device and
    // context are not used; the renderer builds its buffers from the shape later.
    static bool ImportMesh(const std::string& path, shapeProp& shape, gfx::Device* device = nullptr,
                           gfx::Context* context = nullptr);
    // The glTF and GLB part of ImportMesh.
    static bool importGltfMesh(const std::string& path, shapeProp& shape);
};
