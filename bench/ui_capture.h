// What the player's user interface draws in one frame, taken down as it passes to the player's
// render interface: every compiled geometry, every texture's pixels, and the frame's draws in
// order with their translation, texture and scissor.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <map>
#include <vector>

#include "runtime/game_ui/ui_render_interface.h"

struct CapturedGeometry {
    std::vector<RenderInterface::Vertex> vertices;
    std::vector<std::uint32_t> indices;
};

struct CapturedTexture {
    int width = 0, height = 0;
    bool mipmapped = false;
    std::vector<std::uint8_t> rgba;
};

struct CapturedDraw {
    ui::CompiledGeometryHandle geometry = 0;
    ui::Vector2f translation;
    ui::TextureHandle texture = 0;
    bool scissorOn = false;
    ui::Rectanglei scissor;
};

struct CapturedFrame {
    std::map<ui::CompiledGeometryHandle, CapturedGeometry> geometries;
    std::map<ui::TextureHandle, CapturedTexture> textures;
    std::vector<CapturedDraw> draws;
};

// Passes every call on to the player's render interface and keeps what the frame needs; draws
// are kept while recording is set. The handles are the player's, so the document layer can be
// handed the player's interface itself once the frame is taken.
class Recorder : public ui::RenderInterface {
public:
    explicit Recorder(::RenderInterface& ours) : ours_(ours) {}

    ui::CompiledGeometryHandle CompileGeometry(std::span<const ui::Vertex> vertices,
                                               std::span<const int> indices) override {
        const ui::CompiledGeometryHandle handle = ours_.CompileGeometry(vertices, indices);
        if (!handle) return 0;
        CapturedGeometry& g = frame.geometries[handle];
        for (const ui::Vertex& v : vertices)
            g.vertices.push_back({{v.position.x, v.position.y},
                                  {v.colour.red, v.colour.green, v.colour.blue, v.colour.alpha},
                                  {v.tex_coord.x, v.tex_coord.y}});
        g.indices.assign(indices.begin(), indices.end());
        return handle;
    }
    void RenderGeometry(ui::CompiledGeometryHandle geometry, ui::Vector2f translation,
                        ui::TextureHandle texture) override {
        ours_.RenderGeometry(geometry, translation, texture);
        if (recording) frame.draws.push_back({geometry, translation, texture, scissorOn_, scissor_});
    }
    void ReleaseGeometry(ui::CompiledGeometryHandle geometry) override {
        ours_.ReleaseGeometry(geometry);
        frame.geometries.erase(geometry);
    }
    ui::TextureHandle LoadTexture(ui::Vector2i& size, const std::string& source) override {
        const ui::TextureHandle handle = ours_.LoadTexture(size, source);
        if (handle) {
            // The pixels as the player holds them (premultiplied on loading), read back.
            const auto* texture = reinterpret_cast<const ::RenderInterface::Texture*>(handle);
            CapturedTexture& t = frame.textures[handle];
            t.width = size.x;
            t.height = size.y;
            t.mipmapped = texture->texture->GetDesc().MipLevels != 1;
            t.rgba.resize(static_cast<size_t>(size.x) * size.y * 4);
            glGetTextureImage(texture->texture->GetNativeHandle(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                              static_cast<GLsizei>(t.rgba.size()), t.rgba.data());
        }
        return handle;
    }
    ui::TextureHandle GenerateTexture(std::span<const std::uint8_t> source, ui::Vector2i size) override {
        const ui::TextureHandle handle = ours_.GenerateTexture(source, size);
        if (handle)
            frame.textures[handle] = {size.x, size.y, false,
                                      std::vector<std::uint8_t>(source.begin(), source.begin() + size.x * size.y * 4)};
        return handle;
    }
    void ReleaseTexture(ui::TextureHandle texture) override {
        ours_.ReleaseTexture(texture);
        frame.textures.erase(texture);
    }
    void EnableScissorRegion(bool enable) override {
        ours_.EnableScissorRegion(enable);
        scissorOn_ = enable;
    }
    void SetScissorRegion(ui::Rectanglei region) override {
        ours_.SetScissorRegion(region);
        scissor_ = region;
    }

    bool recording = false;
    CapturedFrame frame;

private:
    ::RenderInterface& ours_;
    bool scissorOn_ = false;
    ui::Rectanglei scissor_;
};
