// Lookup of the installation's runtime resource root (the folder holding Shaders/ and backends/).
#pragma once

#include <filesystem>

namespace build_config {

// Fixed at build time (CMake cache entry KX_SHADER_DIRECTORY); searched last. Empty by default.
extern const char* const ShaderDirectory;

// The folder of the running executable, or empty when /proc/self/exe cannot be read in full.
std::filesystem::path GetExecutableDirectory();

// Whether directory/Shaders/shader.hlsl is a regular file and directory/backends a directory.
bool HasRuntimeResources(const std::filesystem::path& directory);

// The nearest resource root at or above start (made weakly canonical first), or empty.
std::filesystem::path FindResourceRoot(std::filesystem::path start);

// The first root found from the hint, the executable's folder, the working directory, then
// ShaderDirectory; empty when none holds one.
std::filesystem::path ResolveResourceDirectory(const std::filesystem::path& hint);

}  // namespace build_config
