// File tests: the plain ones treat an error as a failed test; the strict ones throw it.
#pragma once

#include <filesystem>
#include <system_error>

namespace fileTests {

inline bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

inline bool IsDirectory(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// A missing file or folder is "no"; any other error is thrown as std::filesystem::filesystem_error.
namespace strict {

inline bool IsRegularFile(const std::filesystem::path& path) {
    return std::filesystem::is_regular_file(std::filesystem::status(path));
}

inline bool IsDirectory(const std::filesystem::path& path) {
    return std::filesystem::is_directory(std::filesystem::status(path));
}

}  // namespace strict

}  // namespace fileTests
