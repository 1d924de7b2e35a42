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
    if (deviceObjects_) ImGui_ImplOpenGL3_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    if (io.DisplaySize.x <= 0 || io.DisplaySize.y <= 0)
        io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    ImGui::NewFrame();
}

void ImGuiRenderer::Render(gfx::Context&) {
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    if (!data || data->CmdListsCount == 0) return;  // nothing to draw
    if (!deviceObjects_) {
        // The back end's shaders and font texture are made by the first frame that draws: a
        // program whose interface never draws compiles no GLSL for it.
        ImGui_ImplOpenGL3_NewFrame();
        deviceObjects_ = true;
        // Commands recorded before the font texture existed name no texture: they mean the font's.
        const ImTextureID font = ImGui::GetIO().Fonts->TexID;
        for (int i = 0; i < data->CmdListsCount; ++i)
            for (ImDrawCmd& command : data->CmdLists[i]->CmdBuffer)
                if (!command.TextureId) command.TextureId = font;
    }
    ImGui_ImplOpenGL3_RenderDrawData(data);
}
