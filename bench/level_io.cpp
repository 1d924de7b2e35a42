// Level file reading and writing against the bare JSON library on the same text.
// Run: build/bench/bench_level_io [shapes]   (default 10000 cubes of 24 vertices)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "bench/table_row.h"
#include "core/files/saveLoad.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

shapeProp Cube(int i) {
    shapeProp s;
    s.name = "Cube" + std::to_string(i);
    s.position = {i * 0.37f, i * 0.011f, -i * 0.5f};
    s.rotation = {0.1f * i, 45, 0};
    for (int v = 0; v < 24; ++v) {
        s.vert.push_back({(v & 1) ? 0.5f : -0.5f, (v & 2) ? 0.5f : -0.5f, (v & 4) ? 0.5f : -0.5f, 1});
        s.UV.push_back({(v & 1) ? 1.0f : 0.0f, (v & 2) ? 1.0f : 0.0f});
        s.VColors.push_back({1, 1, 1});
    }
    for (uint32_t f = 0; f < 6; ++f)
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) s.indices.push_back(f * 4 + k);
    s.MatAssignments[-1] = 0;
    return s;
}

template <typename F>
double Seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const fs::path project = fs::temp_directory_path() / ("kx-bench-level-" + std::to_string(getpid()));
    std::vector<shapeProp> scene;
    for (int i = 0; i < count; ++i) scene.push_back(Cube(i));
    std::vector<materialProp> materials(1);
    std::vector<int32_t> objects(9, 0);
    saveLoad io;

    const double write = Seconds([&] {
        io.saveLevel(scene, project.string(), "Bench", "game.so", 1024, objects, "ui.rml", "", materials, {});
    });
    if (io.failed) {
        std::fprintf(stderr, "save failed: %s\n", io.message.c_str());
        return 1;
    }
    const fs::path file = project / "Levels" / "Bench.json";
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();

    json parsed;
    const double bareParse = Seconds([&] { parsed = json::parse(text); });
    std::string dumped;
    const double bareDump = Seconds([&] { dumped = parsed.dump(4, ' ', false, json::error_handler_t::strict); });
    const double bareWrite = Seconds([&] { std::ofstream(project / "bare.json", std::ios::binary) << dumped; });
    const double bareFree = Seconds([&] { parsed = nullptr; });

    std::vector<shapeProp> loaded;
    std::string abi, uiPath, fontPath;
    int32_t shadowMap = 0;
    std::vector<std::string> sounds;
    const double read = Seconds([&] {
        io.loadLevel(loaded, project.string(), "Bench", abi, shadowMap, objects, uiPath, fontPath, materials, sounds);
    });
    fs::remove_all(project);
    if (io.failed || loaded.size() != scene.size() || dumped != text) {
        std::fprintf(stderr, "read back failed: %s\n", io.message.c_str());
        return 1;
    }

    std::printf("level of %d shapes, %.1f MB\n", count, text.size() / 1e6);
    // The writer copies its inputs, streams the level text and writes the file safely (new file,
    // flushed to disk, renamed); the reader opens, parses, converts and frees its document.
    std::printf("write %.3f s  bare dump  %.3f s  ratio %.2f  (bare dump + plain file write %.3f s, ratio %.2f)\n",
                write, bareDump, write / bareDump, bareDump + bareWrite, write / (bareDump + bareWrite));
    std::printf("read  %.3f s  bare parse %.3f s  ratio %.2f  (bare parse + freeing the document %.3f s, ratio %.2f)\n",
                read, bareParse, read / bareParse, bareParse + bareFree, read / (bareParse + bareFree));
    const std::string level = std::to_string(count) + " shapes";
    TableRow("level write, " + level + ", against a JSON dump", Figure(write, "s", 3), Figure(bareDump, "s", 3),
             write / bareDump, "<= 1.30");
    TableRow("level read, " + level + ", against a JSON parse", Figure(read, "s", 3), Figure(bareParse, "s", 3),
             read / bareParse, "<= 1.30");
    return 0;
}
