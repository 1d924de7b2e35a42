// Where a benchmark finds the programs and resource files it measures.
#pragma once

#include <filesystem>
#include <system_error>

// The folder of the running benchmark program.
inline std::filesystem::path BenchmarkFolder() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

// The installation folder (KX_Sim, Shaders/, backends/): argv[index] when given and not empty,
// otherwise the bin/ folder of the build that holds the benchmark. Absolute either way, so the
// benchmark runs from any folder.
inline std::filesystem::path InstallationFolder(int argc, char** argv, int index) {
    std::error_code error;
    const std::filesystem::path folder = index < argc && argv[index][0] != '\0'
                                             ? std::filesystem::path(argv[index])
                                             : BenchmarkFolder().parent_path() / "bin";
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    return error ? folder : absolute.lexically_normal();
}
