// Lookup of the level's font and UI document paths inside the project directory, and the one
// way paths are quoted in messages.
#pragma once

#include <filesystem>
#include <string>

// An absolute p as it is; else project/p or project/Fonts/p when that is a regular file
// (made absolute); else project/Fonts/p unchanged.
std::filesystem::path ResolveProjectFontPath(const std::filesystem::path& project, const std::filesystem::path& p);
// The same with the Code folder.
std::filesystem::path ResolveProjectFilePath(const std::filesystem::path& project, const std::filesystem::path& p);
// The path in double quotes, a quote or backslash inside it preceded by a backslash.
std::string QuotedPath(const std::filesystem::path& path);
