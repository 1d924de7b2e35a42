// File tests that treat an error as a failed test.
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

}  // namespace fileTests
