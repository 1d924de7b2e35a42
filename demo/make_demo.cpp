// kx_make_demo <project folder>: writes the demo project that scripts/demo plays: a floor, a few
// boxes, a glass box and a directional light that casts their shadows, seen from the player's
// starting camera (at the origin, looking along +z).
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <vector>

#include "core/saveLoad.h"
#include "core/shapes.h"

namespace {

shapeProp Box(const char* name, float3 position, float3 scale, float3 rotation, int32_t material) {
    shapeProp s;
    s.type = kCube;
    Shapes::CreateMesh(s, 0);  // spans -1 to 1
    s.VColors.assign(s.vert.size(), float3{1, 1, 1});
    s.name = name;
    s.position = position;
    s.scale = scale * 0.5f;
    s.rotation = rotation;
    s.MatAssignments[-1] = material;
    return s;
}

// A 64 x 64 uncompressed TGA of light tiles with darker joints; materials tint it.
bool WriteTileTexture(const std::filesystem::path& path) {
    constexpr int kSize = 64;
    unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kSize, 0, kSize, 0, 24, 0x20};
    std::vector<unsigned char> pixels(kSize * kSize * 3);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool joint = x % 16 < 1 || y % 16 < 1;
            const unsigned char v = joint ? 150 : static_cast<unsigned char>(235 + (x * 7 + y * 13) % 20);
            unsigned char* p = &pixels[static_cast<size_t>((y * kSize + x) * 3)];
            p[0] = p[1] = p[2] = v;
        }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header &&
                    std::fwrite(pixels.data(), 1, pixels.size(), f) == pixels.size();
    return std::fclose(f) == 0 && ok;
}

// The game UI of the demo: a caption over the scene.
constexpr const char* kHud = R"(<rml>
<head>
<style>
body { margin: 0; }
#caption { position: absolute; left: 32px; top: 24px; padding: 8px 16px; color: #ffffff;
           background-color: #20242ccc; font-size: 22px; }
</style>
</head>
<body><div id="caption">Kelvara Engine demo</div></body>
</rml>
)";

bool WriteText(const std::filesystem::path& path, const char* text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fputs(text, f) >= 0;
    return std::fclose(f) == 0 && ok;
}

materialProp Material(const char* name, float3 color, float transparency = 0) {
    materialProp m;
    m.name = name;
    m.TexPath = "Textures/Tiles.tga";
    m.color = color;
    m.transparency = transparency;
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kx_make_demo <project folder>\n";
        return 2;
    }
    const std::string project = argv[1];
    sl.LCreator(project, ErrorHandler{}, "Main");
    sl.PSCreator(project, ErrorHandler{}, "Main");
    if (!WriteTileTexture(std::filesystem::path(project) / "Textures" / "Tiles.tga") ||
        !WriteText(std::filesystem::path(project) / "Code" / "hud.rml", kHud)) {
        std::cerr << "kx_make_demo: cannot write the demo's texture and UI document\n";
        return 1;
    }

    const std::vector<materialProp> materials{
        Material("Stone", {0.55f, 0.55f, 0.52f}), Material("Brick", {0.8f, 0.25f, 0.15f}),
        Material("Moss", {0.3f, 0.7f, 0.3f}), Material("Glass", {0.3f, 0.6f, 1.0f}, 0.55f)};
    // Lights carry a small marker mesh, out of the camera's view here.
    shapeProp sun = Box("Sun", {0, 9, 2}, {0.3f, 0.3f, 0.3f}, {0, 0, 0}, 0);
    sun.type = kDLight;
    sun.lightDirection = {-0.6f, -1.0f, 0.45f};
    sun.lightIntensity = 1.6f;
    sun.color = {1.0f, 0.95f, 0.85f};
    const std::vector<shapeProp> shapes{
        Box("Floor", {0, -2.0f, 9}, {16, 0.4f, 16}, {0, 0, 0}, 0),
        Box("Tower", {-2.6f, -0.3f, 9}, {1.2f, 3.0f, 1.2f}, {0, 20, 0}, 1),
        Box("Crate", {0.4f, -1.1f, 7.5f}, {1.4f, 1.4f, 1.4f}, {0, 35, 0}, 2),
        Box("Glass", {2.6f, -0.9f, 8}, {1.6f, 1.8f, 0.4f}, {0, -25, 0}, 3),
        Box("Block", {1.2f, -1.4f, 11}, {2.4f, 0.8f, 1.2f}, {0, 10, 0}, 1),
        sun,
    };
    sl.saveLevel(shapes, project, "Main", "", 2048, {}, "hud.rml", "", materials, {});
    if (sl.failed) {
        std::cerr << "kx_make_demo: " << sl.message << "\n";
        return 1;
    }
    return 0;
}
