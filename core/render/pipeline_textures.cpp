// The renderer's textures: shadow map, error and white textures, material textures.
#include <array>
#include <filesystem>
#include <iostream>

#include "core/render/pipeline.h"
#include "gfx/texture_loader.h"

namespace pipeline {

namespace {

// Shared by both checker textures; with 8-pixel squares it gives 8 squares per side.
constexpr uint32_t kErrorTextureSize = 64;

// 8-pixel squares, magenta where (x / 8 + y / 8) is even (the top-left one), black elsewhere.
std::vector<uint8_t> CheckerPixels() {
    std::vector<uint8_t> pixels(kErrorTextureSize * kErrorTextureSize * 4);
    for (uint32_t y = 0; y < kErrorTextureSize; ++y)
        for (uint32_t x = 0; x < kErrorTextureSize; ++x) {
            // Four bytes per pixel, row after row. Pixel x = 8, y = 1 starts at byte (1 * 64 + 8)
            // * 4 = 288, and since 1 + 0 is odd it is black.
            uint8_t* p = &pixels[(y * kErrorTextureSize + x) * 4];
            const bool black = (x / 8 + y / 8) % 2 == 1;
            p[0] = black ? 0 : 255;
            p[1] = 0;
            p[2] = black ? 0 : 255;
            p[3] = 255;
        }
    return pixels;
}

// Makes a square texture with a single mip level. The pixels must be size * size tightly packed
// texels of four bytes, so the format has to be a four-byte one.
RefPtr<gfx::Texture> CreateImmutableTexture(gfx::Device& device, const char* name, uint32_t size,
                                            gfx::TEXTURE_FORMAT format, const uint8_t* pixels) {
    gfx::TextureDesc desc;
    desc.Name = name;
    desc.Width = desc.Height = size;
    desc.MipLevels = 1;
    desc.Format = format;
    desc.BindFlags = gfx::BIND_SHADER_RESOURCE;
    desc.Usage = gfx::USAGE_IMMUTABLE;
    // The second value is the length of a row in bytes: 256 for the 64-pixel checker, 4 for the
    // single white texel.
    const gfx::TextureSubResData level{pixels, uint64_t(size) * 4};
    const gfx::TextureData data{&level, 1};
    return device.CreateTexture(desc, &data);
}

// Points every lit binding's "g_ShadowMap" at view; false when one lacks the variable.
bool BindShadowMap(const RefPtr<gfx::TextureView>& view) {
    // Bindings that do not exist yet are skipped. On the first EnsureShadowMap from Initialize the
    // list is normally empty and the function succeeds without doing anything.
    std::vector<gfx::ShaderResourceBinding*> bindings;
    if (s_SRB) bindings.push_back(s_SRB.get());
    if (s_ColorSRB) bindings.push_back(s_ColorSRB.get());
    for (const MaterialTexture& m : s_MaterialTextures)
        if (m.srb) bindings.push_back(m.srb.get());
    for (gfx::ShaderResourceBinding* srb : bindings) {
        gfx::ShaderResourceVariable* v = srb->GetVariableByName(gfx::SHADER_TYPE_PIXEL, "g_ShadowMap");
        // Stops at the first failure with earlier bindings already moved, so the caller has to put
        // them back.
        if (!v) return false;
        // The variable already holds a view from SetTextureBinding, hence the overwrite flag.
        v->Set(view, gfx::SET_SHADER_RESOURCE_FLAG_ALLOW_OVERWRITE);
    }
    return true;
}

}  // namespace

// Brings the shadow map to the size in windowState::shadowMap, and returns at once when it already
// has that size. The old map is given up only after the new texture, its views and all bindings
// are ready, so a failed resize leaves the previous map in use.
bool EnsureShadowMap(gfx::Device* device) {
    const int32_t size = windowState::shadowMap;
    if (size == s_ShadowMapSize && s_ShadowMap) return true;
    // Every failure puts the setting back to the size in use, so the same bad value is not tried
    // again on the next call. With a 2048 map and a request above the device limit, the setting
    // returns to 2048. Without a map there is nothing to go back to and the setting is left as it
    // is.
    auto fail = [] {
        if (s_ShadowMapSize > 0) windowState::shadowMap = s_ShadowMapSize;
        return false;
    };
    // The size comes from the level file: check it against the device before allocating.
    if (!device || size <= 0 || static_cast<uint32_t>(size) > device->GetMaxTextureSize()) return fail();

    gfx::TextureDesc desc;
    desc.Name = "Directional shadow map";
    desc.Width = desc.Height = static_cast<uint32_t>(size);
    desc.MipLevels = 1;
    // The same depth format as in the shadow pipeline description; the two must change together.
    desc.Format = gfx::TEX_FORMAT_D16_UNORM;
    // The map is drawn into as a depth target and then sampled by the lit shaders, so it needs
    // both flags.
    desc.BindFlags = gfx::BIND_SHADER_RESOURCE | gfx::BIND_DEPTH_STENCIL;
    desc.Usage = gfx::USAGE_DEFAULT;
    RefPtr<gfx::Texture> texture = device->CreateTexture(desc);
    if (!texture) return fail();
    RefPtr<gfx::TextureView> srv = texture->GetDefaultView(gfx::TEXTURE_VIEW_SHADER_RESOURCE);
    RefPtr<gfx::TextureView> dsv = texture->GetDefaultView(gfx::TEXTURE_VIEW_DEPTH_STENCIL);
    if (!srv || !dsv) return fail();
    if (!BindShadowMap(srv)) {
        // Bindings already moved to the new map go back to the one that stays in use.
        if (s_ShadowMapSRV) BindShadowMap(s_ShadowMapSRV);
        return fail();
    }
    // Texture, views and size are replaced together, keeping the early return at the top truthful.
    s_ShadowMap = std::move(texture);
    s_ShadowMapSRV = std::move(srv);
    s_ShadowMapDSV = std::move(dsv);
    s_ShadowMapSize = size;
    return true;
}

// Safe to call repeatedly: the view is tested, not the texture, so a call that got a texture but
// no view tries again. The format is sRGB while the fallback texture's is not, but the checker
// holds only 0 and 255, which decode to 0 and 1 in both.
bool EnsureErrorTexture(gfx::Device* device) {
    if (s_ErrorTextureSRV) return true;
    if (!device) return false;
    const std::vector<uint8_t> pixels = CheckerPixels();
    s_ErrorTex = CreateImmutableTexture(*device, "Error Texture", kErrorTextureSize, gfx::TEX_FORMAT_RGBA8_UNORM_SRGB,
                                        pixels.data());
    if (s_ErrorTex) s_ErrorTextureSRV = s_ErrorTex->GetDefaultView(gfx::TEXTURE_VIEW_SHADER_RESOURCE);
    return s_ErrorTextureSRV != nullptr;
}

bool EnsureFallbackTexture(gfx::Device* device) {
    if (s_FallbackTextureSRV) return true;
    if (!device) return false;
    const std::vector<uint8_t> pixels = CheckerPixels();
    s_FallbackTexture = CreateImmutableTexture(*device, "Missing Texture", kErrorTextureSize,
                                               gfx::TEX_FORMAT_RGBA8_UNORM, pixels.data());
    if (s_FallbackTexture) s_FallbackTextureSRV = s_FallbackTexture->GetDefaultView(gfx::TEXTURE_VIEW_SHADER_RESOURCE);
    return s_FallbackTextureSRV != nullptr;
}

// A single white texel gives 1 in every channel at any uv, so color-only materials can use the lit
// pipeline with its texture slot filled.
bool EnsureSolidTexture(gfx::Device* device) {
    if (s_SolidTextureSRV) return true;
    if (!device) return false;
    const std::array<uint8_t, 4> white = {255, 255, 255, 255};
    s_SolidTex = CreateImmutableTexture(*device, "Color-only material texture", 1, gfx::TEX_FORMAT_RGBA8_UNORM,
                                        white.data());
    if (s_SolidTex) s_SolidTextureSRV = s_SolidTex->GetDefaultView(gfx::TEXTURE_VIEW_SHADER_RESOURCE);
    return s_SolidTextureSRV != nullptr;
}

// A relative path is tried from the working directory first and then inside the project folder;
// the first that exists wins. With PName "Demo", "./wood.png" found only in the project gives
// "Demo/wood.png". If neither exists, the normalized input is returned and the load fails under
// that name. fs::exists can throw, which the caller catches.
std::string ResolveMaterialTexturePath(const std::string& texPath) {
    namespace fs = std::filesystem;
    fs::path path(texPath);
    if (!path.has_root_directory() && !fs::exists(path)) {
        const fs::path inProject = fs::path(windowState::PName) / path;
        if (fs::exists(inProject)) path = inProject;
    }
    return path.lexically_normal().string();
}

// Rebuilds the table so that entry i belongs to material i. Failures are per material and end in
// an entry without a binding.
void EnsureMaterialTextures(gfx::Device* device, const RefPtr<gfx::PipelineState>& pso,
                            const std::vector<materialProp>& materials) {
    // Only the paths and their order are compared. While they stay the same nothing is reloaded,
    // and that includes a texture that failed to load; any difference reloads the whole table.
    if (s_MaterialTextures.size() == materials.size()) {
        bool same = true;
        for (size_t i = 0; i < materials.size() && same; ++i)
            same = s_MaterialTextures[i].texPath == materials[i].TexPath;
        if (same) return;
    }

    std::vector<MaterialTexture> table(materials.size());
    for (size_t i = 0; i < materials.size(); ++i) {
        MaterialTexture& entry = table[i];
        entry.texPath = materials[i].TexPath;
        // A material without a texture keeps an entry with only its empty path, so the indices
        // stay aligned.
        if (entry.texPath.empty()) continue;

        std::string path;
        try {
            path = ResolveMaterialTexturePath(entry.texPath);
        } catch (const std::filesystem::filesystem_error&) {
            // A path the file system cannot even test is a texture that cannot load.
            path = entry.texPath;
        }
        gfx::TextureLoadInfo load;
        load.Usage = gfx::USAGE_IMMUTABLE;
        load.BindFlags = gfx::BIND_SHADER_RESOURCE;
        // Mip levels are needed because the lit sampler filters between them; IsSRGB marks the
        // file's values as sRGB-encoded colour.
        load.GenerateMips = true;
        load.IsSRGB = true;
        load.FlipVertically = false;
        // A null device is treated like a file that cannot be loaded.
        entry.texture = device ? gfx::CreateTextureFromFile(path.c_str(), load, *device) : nullptr;
        if (!entry.texture) {
            std::cerr << "Failed to load material texture: " << path << std::endl;
            continue;
        }
        entry.view = entry.texture->GetDefaultView(gfx::TEXTURE_VIEW_SHADER_RESOURCE);
        if (entry.view && pso) entry.srb = pso->CreateShaderResourceBinding(true);
        if (!entry.view || !entry.srb || !s_ShadowMapSRV ||
            !SetTextureBinding(entry.srb.get(), "g_ShadowMap", s_ShadowMapSRV) ||
            !SetTextureBinding(entry.srb.get(), "g_Texture", entry.view)) {
            std::cerr << "Failed to bind material texture: " << path << std::endl;
            // All three are cleared, so a finished entry has either texture, view and binding or
            // none of them, and testing srb is enough, as BindShadowMap does.
            entry.srb.reset();
            entry.view.reset();
            entry.texture.reset();
        }
    }
    // The old table stays in place until the new one is complete; its textures and bindings are
    // released here.
    s_MaterialTextures = std::move(table);
}

}  // namespace pipeline
