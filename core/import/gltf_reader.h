// The glTF and GLB reader behind saveLoad::ImportMesh. It fills a fresh output record and reports
// success; it touches no shape and not the shape-type list.
#pragma once

#include <string>
#include <string_view>

#include "core/import/mesh_data.h"

namespace meshImport {

// Reads a glTF text or GLB file held in memory. External buffers are looked up in baseDir;
// with an empty baseDir no other file is read.
bool ReadGltf(std::string_view bytes, const std::string& baseDir, GltfData& out);

}  // namespace meshImport
