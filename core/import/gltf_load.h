// Loading of glTF text and GLB documents with tinygltf.
#pragma once

#include <string>
#include <string_view>

#include <tiny_gltf.h>

namespace meshImport {

// Parses a glTF text or GLB document held in memory. Images are kept as references, never
// decoded. External buffers are read from baseDir; an empty baseDir reads no other file.
bool LoadGltfModel(std::string_view bytes, const std::string& baseDir, tinygltf::Model& model);

}  // namespace meshImport
