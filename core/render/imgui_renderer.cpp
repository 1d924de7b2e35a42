#include "core/render/imgui_renderer.h"

#include <imgui.h>
#include <imgui_freetype.h>
#include <backends/imgui_impl_opengl3.h>

ImGuiRenderer::ImGuiRenderer(gfx::Device&, const gfx::SwapChainDesc&, ImFontAtlas* fonts) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext(fonts);
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetIO().Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    valid_ = ImGui_ImplOpenGL3_Init("#version 450 core");
}

ImGuiRenderer::~ImGuiRenderer() {
    if (valid_) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
}

void ImGuiRenderer::NewFrame(uint32_t width, uint32_t height, gfx::SURFACE_TRANSFORM) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    if (io.DisplaySize.x <= 0 || io.DisplaySize.y <= 0)
        io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    ImGui::NewFrame();
}

void ImGuiRenderer::Render(gfx::Context&) {
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}
