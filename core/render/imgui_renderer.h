// The Dear ImGui renderer of the rendering device: owns the ImGui context and draws its
// frames into the swap chain's back buffer.
#pragma once

#include <imgui.h>

#include "gfx/device.h"

class ImGuiRenderer {
public:
    ImGuiRenderer(gfx::Device& device, const gfx::SwapChainDesc& desc);
    ~ImGuiRenderer();
    ImGuiRenderer(const ImGuiRenderer&) = delete;
    ImGuiRenderer& operator=(const ImGuiRenderer&) = delete;

    bool IsValid() const { return valid_; }
    void NewFrame(uint32_t width, uint32_t height, gfx::SURFACE_TRANSFORM transform);
    void Render(gfx::Context& context);

private:
    bool valid_ = false;
};

// Adds a TrueType or OpenType font file to ImGui's atlas at a pixel size, built with
// FreeType; false when the file cannot be read or holds no usable face. The glyph ranges
// (pairs of first and last character, ending with 0; kept alive until the atlas is built)
// default to Basic Latin and Latin-1.
bool AddImGuiFontFromFile(const char* path, float pixelSize, const ImWchar* glyphRanges = nullptr);
