// Mesh import against bare reads of the same files, each timed as the median of runs that take
// turns, so a busy moment of the machine falls on both sides:
//   OBJ: a generated file of 1M triangles, imported vs. read and split into lines and tokens;
//   glTF: the largest model of the assimp-testmodels package, imported vs. a bare tinygltf load.
// Usage: bench_import [folder for the generated OBJ] (default: the system temp folder)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <tiny_gltf.h>

#include "bench/table_row.h"
#include "bench/turns.h"
#include "core/files/saveLoad.h"

namespace {

double Milliseconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A grid of quads (two triangles each) with texture coordinates, in one material.
void WriteGridObj(const std::string& path, int side) {
    std::ofstream out(path);
    out << "mtllib grid.mtl\no grid\n";
    char line[128];
    for (int z = 0; z <= side; ++z)
        for (int x = 0; x <= side; ++x) {
            std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", x * 0.01, ((x * 7 + z * 3) % 11) * 0.001, z * 0.01);
            out << line;
        }
    for (int z = 0; z <= side; ++z)
        for (int x = 0; x <= side; ++x) {
            std::snprintf(line, sizeof line, "vt %.6f %.6f\n", x / double(side), z / double(side));
            out << line;
        }
    out << "usemtl grid\n";
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x) {
            const int a = z * (side + 1) + x + 1, b = a + 1, c = a + side + 2, d = a + side + 1;
            std::snprintf(line, sizeof line, "f %d/%d %d/%d %d/%d %d/%d\n", a, a, b, b, c, c, d, d);
            out << line;
        }
}

// Reads the whole file and splits it into lines and white-space separated tokens.
size_t SplitLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t tokens = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        bool inToken = false;
        for (size_t i = pos; i < end; ++i) {
            const char c = text[i];
            const bool space = c == ' ' || c == '\t' || c == '\r';
            tokens += !space && !inToken;
            inToken = !space;
        }
        pos = end + 1;
    }
    return tokens;
}

bool NoImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;
}

void Report(const char* what, const std::string& row, const Turns& t, const char* target) {
    PrintTurns(what, t, "ms");
    TableRow(row, Cell(t.Ours(), "ms"), Cell(t.Peer(), "ms"), t.Ratio(), target);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
    const std::string obj = (folder / "kx_bench_grid.obj").string();
    WriteGridObj(obj, 708);  // 708 * 708 quads: 1,002,528 triangles

    // Each side makes its result and frees it within the run.
    size_t tokens = 0, triangles = 0, vertices = 0;
    bool ok = true;
    const Turns objTurns = InTurns(
        5,
        [&] {
            return Milliseconds([&] {
                shapeProp grid;
                ok = ok && saveLoad::ImportMesh(obj, grid);
                triangles = grid.indices.size() / 3;
                vertices = grid.vert.size();
            });
        },
        [&] { return Milliseconds([&] { tokens = SplitLines(obj); }); });
    if (!ok) {
        std::fprintf(stderr, "bench_import: importing %s failed\n", obj.c_str());
        return 1;
    }
    std::printf("OBJ: %zu triangles, %zu vertices, %zu tokens\n", triangles, vertices, tokens);
    Report("OBJ import against a line split", "import, OBJ of 1M triangles, against a line split", objTurns, "<= 1.30");
    std::filesystem::remove(obj);

    std::string largest;
    uintmax_t largestSize = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/assimp/models")) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".gltf" || ext == ".glb") && entry.file_size() > largestSize) {
            largest = entry.path().string();
            largestSize = entry.file_size();
        }
    }
    if (largest.empty()) {
        std::fprintf(stderr, "bench_import: no glTF models; install assimp-testmodels\n");
        return 1;
    }
    const bool binary = largest.ends_with(".glb");
    const Turns gltfTurns = InTurns(
        51,
        [&] {
            return Milliseconds([&] {
                shapeProp model;
                ok = ok && saveLoad::ImportMesh(largest, model);
                vertices = model.vert.size();
            });
        },
        [&] {
            return Milliseconds([&] {
                tinygltf::TinyGLTF loader;
                loader.SetImageLoader(NoImage, nullptr);
                tinygltf::Model bareModel;
                std::string err, warn;
                ok = ok && (binary ? loader.LoadBinaryFromFile(&bareModel, &err, &warn, largest)
                                   : loader.LoadASCIIFromFile(&bareModel, &err, &warn, largest));
            });
        });
    if (!ok) {
        std::fprintf(stderr, "bench_import: %s did not load\n", largest.c_str());
        return 1;
    }
    std::printf("glTF: %s, %zu vertices\n", largest.c_str(), vertices);
    const std::string row = "import, " + std::filesystem::path(largest).filename().string() + ", against tinygltf";
    Report("glTF import against a bare tinygltf load", row, gltfTurns, "<= 1.45");
    return 0;
}
