// Lookup of the installation's runtime resource root (the folder holding Shaders/ and backends/).
#pragma once

#include <filesystem>
#include <string>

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

// A file the programs open by a path relative to the working directory: that path when it names a
// regular file there, else root/relative when that is one, else the path unchanged (the open then
// fails as it would have). Absolute paths and an empty root give the path unchanged.
std::filesystem::path FindResourceFile(const std::filesystem::path& relative, const std::filesystem::path& root);

// A program started as "./<name>" of the working directory: that path when the working directory
// holds it, else the program of that name beside the running executable (an installation started
// on a project folder anywhere), else "./<name>" unchanged.
std::filesystem::path FindInstalledProgram(const std::string& name);

}  // namespace build_config
