// A document-layer render interface that hands out handles and draws nothing.
#pragma once

#include "ui/render_interface.h"

// Compiled geometry and generated textures take their handles from one counter, incremented before
// use: the first is 1, the next 2, whichever kind asks. Releasing does nothing, so handles are not
// reused.
class NullUiRender : public ui::RenderInterface {
public:
    ui::CompiledGeometryHandle CompileGeometry(std::span<const ui::Vertex>, std::span<const int>) override {
        return ++next;
    }
    void RenderGeometry(ui::CompiledGeometryHandle, ui::Vector2f, ui::TextureHandle) override {}
    void ReleaseGeometry(ui::CompiledGeometryHandle) override {}
    // Returns 0 and leaves the dimensions unwritten.
    ui::TextureHandle LoadTexture(ui::Vector2i&, const std::string&) override { return 0; }
    ui::TextureHandle GenerateTexture(std::span<const std::uint8_t>, ui::Vector2i) override { return ++next; }
    void ReleaseTexture(ui::TextureHandle) override {}
    void EnableScissorRegion(bool) override {}
    void SetScissorRegion(ui::Rectanglei) override {}
    std::uintptr_t next = 0;
};
