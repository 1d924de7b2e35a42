// Stand-ins for a file of some kind that no reader may take: a folder, a FIFO, a device, files
// that are empty, cut to half or above the reader's size limit, and names that are no file.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace unusable {

struct File {
    std::string kind;
    std::filesystem::path path;
};

// Makes them in folder from a good file of the kind; limit is the reader's size limit (0: no
// file above it). Files above the limit are sparse.
inline std::vector<File> Make(const std::filesystem::path& folder, const std::filesystem::path& good, size_t limit) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    std::ifstream in(good, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string extension = good.extension().string();
    std::vector<File> files = {
        {"folder", folder / ("folder" + extension)}, {"FIFO", folder / ("fifo" + extension)},
        {"device", folder / ("zero" + extension)},   {"empty", folder / ("empty" + extension)},
        {"cut", folder / ("cut" + extension)},       {"/", "/"},
        {".", "."},                                  {"/proc/self/mem", "/proc/self/mem"},
    };
    fs::create_directories(files[0].path);
    mkfifo(files[1].path.c_str(), 0600);
    fs::create_symlink("/dev/zero", files[2].path);
    std::ofstream(files[3].path, std::ios::binary).flush();
    std::ofstream(files[4].path, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    if (limit > 0) {
        const fs::path large = folder / ("large" + extension);
        std::ofstream(large, std::ios::binary) << bytes;
        fs::resize_file(large, limit + 1);
        files.push_back({"above the limit", large});
    }
    return files;
}

}  // namespace unusable
