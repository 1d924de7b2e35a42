// kx_make_demo <project folder>: writes the demo project that scripts/demo plays, seen from the
// player's starting camera (at the origin, looking along +z): tiled boxes on a floor under a sun
// that casts their shadows, a glass pane, a spinning gold cube (a skinned mesh driven by a clip),
// a box that falls onto the crate under physics, and a UI overlay with a caption and a logo.
#include <cmath>
#include <filesystem>
#include <iostream>
#include <vector>

#include "core/files/file_replace.h"
#include "core/files/saveLoad.h"

namespace {

namespace fs = std::filesystem;

// Texture coordinates per world unit: the tile texture (four tiles across) repeats every 2 units.
constexpr float kUvPerUnit = 0.5f;
// Not a built-in type: every box keeps a mesh of its own, so its texture coordinates can follow
// its size (shapes of one built-in type share one mesh).
constexpr int32_t kDemoBoxType = 10;

// A box of the given size around its origin with four corners per face, so that every face
// gets texture coordinates of its own; faces are wound clockwise seen from outside.
shapeProp Box(const char* name, float3 position, float3 size, float3 rotation, int32_t material) {
    shapeProp s;
    s.type = kDemoBoxType;
    s.name = name;
    const float3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const float3& n : normals) {
        const float3 up = std::fabs(n.y) > 0.5f ? float3{0, 0, 1} : float3{0, 1, 0};
        const float3 right = cross(up, -n);  // as seen from outside, left-handed
        const float3 half = size * 0.5f;
        auto scaled = [&](float3 v) { return float3{v.x * half.x, v.y * half.y, v.z * half.z}; };
        const float3 c = scaled(n), u = scaled(right), v = scaled(up);
        const float width = length(u) * 2, height = length(v) * 2;
        const uint32_t base = static_cast<uint32_t>(s.vert.size());
        const float3 corners[4] = {c - u - v, c - u + v, c + u + v, c + u - v};
        const float2 uvs[4] = {{0, height}, {0, 0}, {width, 0}, {width, height}};
        for (int i = 0; i < 4; ++i) {
            s.vert.push_back({corners[i].x, corners[i].y, corners[i].z, 1});
            s.UV.push_back(uvs[i] * kUvPerUnit);
        }
        s.indices.insert(s.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    s.VColors.assign(s.vert.size(), float3{1, 1, 1});
    s.position = position;
    s.rotation = rotation;
    s.MatAssignments[-1] = material;
    return s;
}

// Turns the box about its vertical axis once every four seconds: one bone carries every vertex,
// and a looping clip rotates the bone's node.
void Spin(shapeProp& s) {
    s.nodes.resize(1);
    s.nodes[0].name = "Spinner";
    bone b;
    b.name = "Spinner";
    b.nodeIndex = 0;
    b.inverseBindMatrix = float4x4::Identity();
    for (uint32_t i = 0; i < s.vert.size(); ++i) b.weights.push_back({i, 1.0f});
    s.bones = {b};
    s.skins.resize(1);
    s.skins[0].name = "Spinner";
    s.skins[0].boneIndices = {0};
    shapeAnimationSampler turn;
    for (int k = 0; k <= 4; ++k) {
        const float half = 0.25f * 3.1415927f * static_cast<float>(k);  // half of k quarter turns
        turn.inputTimes.push_back(static_cast<float>(k));
        turn.outputValues.insert(turn.outputValues.end(), {0, std::sin(half), 0, std::cos(half)});
    }
    turn.outputComponents = 4;
    shapeAnimationChannel channel;
    channel.targetNodeIndex = 0;
    channel.path = kPathRotation;
    channel.valuesPerKey = 4;
    shapeAnimation clip;
    clip.name = "Spin";
    clip.end = 4;
    clip.samplers = {turn};
    clip.channels = {channel};
    s.animations = {clip};
    s.animationLoop = true;
}

// An uncompressed top-down 32-bit TGA of kSize x kSize pixels from a colour function.
template <typename Pixel>
bool WriteTga(const fs::path& path, int size, Pixel pixel) {
    const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<unsigned char>(size), 0,
                                      static_cast<unsigned char>(size), 0, 32, 0x28};
    std::vector<unsigned char> bytes(header, header + sizeof header);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float4 c = pixel(x, y);  // r, g, b, a in 0..255
            bytes.insert(bytes.end(), {static_cast<unsigned char>(c.z), static_cast<unsigned char>(c.y),
                                       static_cast<unsigned char>(c.x), static_cast<unsigned char>(c.w)});
        }
    return ReplaceFileContent(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}) == ReplaceResult::Ok;
}

// Light tiles with darker joints; materials tint it.
bool WriteTileTexture(const fs::path& path) {
    return WriteTga(path, 64, [](int x, int y) {
        const bool joint = x % 16 < 1 || y % 16 < 1;
        const float v = joint ? 150.0f : static_cast<float>(235 + (x * 7 + y * 13) % 20);
        return float4{v, v, v, 255};
    });
}

// The overlay's logo: an orange ring around a blue disc on a dark square.
bool WriteLogo(const fs::path& path) {
    return WriteTga(path, 64, [](int x, int y) {
        const float r = std::hypot(static_cast<float>(x) - 31.5f, static_cast<float>(y) - 31.5f);
        if (r < 14) return float4{40, 120, 230, 255};
        if (r < 24) return float4{245, 150, 30, 255};
        return float4{24, 28, 36, 255};
    });
}

// The game UI of the demo: a caption and the logo over the scene.
constexpr const char* kHud = R"(<rml>
<head>
<style>
body { margin: 0; }
#caption { position: absolute; left: 32px; top: 24px; padding: 8px 16px; color: #ffffff;
           background-color: #20242ccc; font-size: 22px; }
#logo { position: absolute; right: 32px; top: 24px; width: 96px; height: 96px; }
</style>
</head>
<body>
<div id="caption">Kelvara Engine demo</div>
<img id="logo" src="../Textures/Logo.tga"/>
</body>
</rml>
)";

materialProp Material(const char* name, float3 color, const char* texture, float transparency = 0) {
    materialProp m;
    m.name = name;
    m.TexPath = texture;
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
    const fs::path folder(project);
    if (!WriteTileTexture(folder / "Textures" / "Tiles.tga") || !WriteLogo(folder / "Textures" / "Logo.tga") ||
        ReplaceFileContent(folder / "Code" / "hud.rml", kHud) != ReplaceResult::Ok) {
        std::cerr << "kx_make_demo: cannot write the demo's textures and UI document\n";
        return 1;
    }

    const char* tiles = "Textures/Tiles.tga";
    const std::vector<materialProp> materials{
        Material("Stone", {0.55f, 0.55f, 0.52f}, tiles), Material("Brick", {0.8f, 0.25f, 0.15f}, tiles),
        Material("Moss", {0.3f, 0.7f, 0.3f}, tiles), Material("Glass", {0.3f, 0.6f, 1.0f}, "", 0.55f),
        Material("Gold", {0.95f, 0.7f, 0.2f}, "")};
    // The light carries a small marker mesh, out of the camera's view here.
    shapeProp sun = Box("Sun", {0, 9, 2}, {0.3f, 0.3f, 0.3f}, {0, 0, 0}, 0);
    sun.type = kDLight;
    sun.lightDirection = {-0.6f, -1.0f, 0.45f};
    sun.lightIntensity = 1.6f;
    sun.color = {1.0f, 0.95f, 0.85f};
    // A fill light from the camera's side, so that faces in the sun's shade keep their colour.
    shapeProp fill = Box("Fill", {0, 9, -4}, {0.3f, 0.3f, 0.3f}, {0, 0, 0}, 0);
    fill.type = kDLight;
    fill.lightDirection = {0.5f, -0.5f, 0.7f};
    fill.lightIntensity = 0.3f;
    fill.color = {0.75f, 0.85f, 1.0f};
    shapeProp spinner = Box("Spinner", {-0.6f, 0.6f, 10}, {1.1f, 0.55f, 0.55f}, {0, 0, 0}, 4);
    Spin(spinner);
    shapeProp falling = Box("Falling", {0.5f, 2.2f, 7.5f}, {0.6f, 0.6f, 0.6f}, {30, 20, 10}, 1);
    falling.physics = true;
    falling.mass = 1;
    const std::vector<shapeProp> shapes{
        Box("Floor", {0, -2.0f, 9}, {16, 0.4f, 16}, {0, 0, 0}, 0),
        Box("Tower", {-2.6f, -0.3f, 9}, {1.2f, 3.0f, 1.2f}, {0, 20, 0}, 1),
        Box("Crate", {0.4f, -1.1f, 7.5f}, {1.4f, 1.4f, 1.4f}, {0, 35, 0}, 2),
        Box("Glass", {2.6f, -0.9f, 8}, {1.6f, 1.8f, 0.4f}, {0, -25, 0}, 3),
        Box("Block", {1.2f, -1.4f, 11}, {2.4f, 0.8f, 1.2f}, {0, 10, 0}, 1),
        spinner,
        falling,
        sun,
        fill,
    };
    sl.saveLevel(shapes, project, "Main", "", 2048, {}, "hud.rml", "", materials, {});
    if (sl.failed) {
        std::cerr << "kx_make_demo: " << sl.message << "\n";
        return 1;
    }
    return 0;
}
