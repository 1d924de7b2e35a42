// kx_fuzz_seed <project> <key=value>...: turns a project with a start level "Main" (the demo's) into the
// program fuzzer's seed, through the engine's own reader and writers. Keys, each given as often as
// needed: texture=<project path> (one material each), sound=<project path>, font=<fontPath>,
// module=<ABI>, document=<UIPath>.
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "core/files/saveLoad.h"

namespace {

// A flat grid of n x n quads in two material zones (left and right halves), as a mesh import
// leaves a shape with several materials.
shapeProp ZonedGrid(int n, int32_t leftMaterial, int32_t rightMaterial) {
    shapeProp s;
    s.type = 10;
    s.name = "Zoned";
    s.position = {3.2f, 1.2f, 9};
    const float step = 2.0f / static_cast<float>(n);
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x) {
            s.vert.push_back({-1 + step * static_cast<float>(x), -1 + step * static_cast<float>(y), 0, 1});
            s.UV.push_back({static_cast<float>(x) / static_cast<float>(n), static_cast<float>(y) / static_cast<float>(n)});
        }
    s.VColors.assign(s.vert.size(), float3{1, 1, 1});
    const auto at = [n](int x, int y) { return static_cast<uint32_t>(y * (n + 1) + x); };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const uint32_t a = at(x, y), b = at(x + 1, y), c = at(x + 1, y + 1), d = at(x, y + 1);
            std::vector<float3>& zone = s.MatZones[x < n / 2 ? 0 : 1];
            for (uint32_t i : {a, d, c, a, c, b}) {
                s.indices.push_back(i);
                zone.push_back({s.vert[i].x, s.vert[i].y, s.vert[i].z});
            }
        }
    s.MatAssignments[0] = leftMaterial;
    s.MatAssignments[1] = rightMaterial;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: kx_fuzz_seed <project> [texture=|sound=|font=|module=|document=<value>]...\n";
        return 2;
    }
    const std::string project = argv[1];
    std::vector<shapeProp> scene;
    std::vector<materialProp> materials;
    std::vector<std::string> sounds;
    std::string abi, uiPath, fontPath;
    int32_t shadowMap = 1024;
    std::vector<int32_t> objects;
    sl.loadLevel(scene, project, "Main", abi, shadowMap, objects, uiPath, fontPath, materials, sounds);
    if (sl.failed) {
        std::cerr << "kx_fuzz_seed: " << sl.message << "\n";
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        const std::string key = arg.substr(0, eq), value = eq == std::string::npos ? "" : arg.substr(eq + 1);
        if (key == "texture") {
            materialProp m;
            m.name = value;
            m.TexPath = value;
            m.color = {0.9f, 0.9f, 0.9f};
            materials.push_back(m);
        } else if (key == "sound") {
            sounds.push_back(value);
        } else if (key == "font") {
            fontPath = value;
        } else if (key == "module") {
            abi = value;
        } else if (key == "document") {
            uiPath = value;
        } else {
            std::cerr << "kx_fuzz_seed: unknown argument " << arg << "\n";
            return 2;
        }
    }
    // Every textured material shows on one small box in a row above the floor.
    const int32_t first = 5;  // the demo's materials come first
    for (int32_t m = first; m < static_cast<int32_t>(materials.size()); ++m) {
        shapeProp tile = ZonedGrid(1, m, m);
        tile.name = "Tile " + std::to_string(m);
        tile.position = {-3.0f + 0.6f * static_cast<float>(m - first), 3.2f, 9};
        tile.scale = {0.25f, 0.25f, 0.25f};
        scene.push_back(tile);
    }
    scene.push_back(ZonedGrid(40, 0, static_cast<int32_t>(materials.size()) - 1));
    sl.saveLevel(scene, project, "Main", abi, shadowMap, objects, uiPath, fontPath, materials, sounds);
    if (!sl.failed) {
        // Templates: the first few shapes of the level.
        const std::vector<shapeProp> templates(scene.begin(), scene.begin() + std::min<size_t>(scene.size(), 3));
        sl.saveOInit(templates, materials, sounds, project);
    }
    if (sl.failed) {
        std::cerr << "kx_fuzz_seed: " << sl.message << "\n";
        return 1;
    }
    return 0;
}
