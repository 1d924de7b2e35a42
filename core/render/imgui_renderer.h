// The Dear ImGui renderer of the rendering device: owns the ImGui context and draws its
// frames into the swap chain's back buffer.
#pragma once

#include <imgui.h>

#include "gfx/device.h"

class ImGuiRenderer {
public:
    // fonts, when given, is an atlas the context uses instead of one of its own; it must outlive
    // the renderer.
    ImGuiRenderer(gfx::Device& device, const gfx::SwapChainDesc& desc, ImFontAtlas* fonts = nullptr);
    ~ImGuiRenderer();
    ImGuiRenderer(const ImGuiRenderer&) = delete;
    ImGuiRenderer& operator=(const ImGuiRenderer&) = delete;

    bool IsValid() const { return valid_; }
    void NewFrame(uint32_t width, uint32_t height, gfx::SURFACE_TRANSFORM transform);
    void Render(gfx::Context& context);

private:
    bool valid_ = false;
    bool deviceObjects_ = false;  // the back end's shaders and font texture
};
