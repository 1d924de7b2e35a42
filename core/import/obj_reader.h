// The OBJ reader behind saveLoad::ImportMesh. It fills a fresh output record and reports success;
// it touches no shape and not the shape-type list.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/import/mesh_data.h"

namespace meshImport {

// Converts an OBJ index text against a list of count elements (1-based, negative from the end).
bool parseObjIndex(std::string_view text, uint64_t count, int64_t& out);

// Reads the text of an OBJ file.
bool ReadObj(std::string_view text, MeshData& out);

}  // namespace meshImport
