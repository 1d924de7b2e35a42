// A Dear ImGui context without a window or renderer: frames are built and discarded, and mouse
// and keyboard input is fed in directly, so panel code can be driven from a test.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string>

#include "core/render/imgui_font.h"
#include "core/render/interface_glyphs.h"

class HeadlessUi {
public:
    // With a font file, the interface is built with it at 16 pixels (as the editor's is), else
    // with ImGui's own font.
    HeadlessUi(float width, float height, const char* fontFile = nullptr) {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60.0f;
        if (!fontFile || !AddImGuiFontFromFile(fontFile, 16.0f, kInterfaceGlyphRanges)) io.Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
    }
    ~HeadlessUi() { ImGui::DestroyContext(); }
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    void Frame(const std::function<void()>& draw) {
        ImGui::NewFrame();
        draw();
        ImGui::Render();
    }

    // Moves the mouse there, presses and releases the left button, one frame each.
    void Click(float x, float y, const std::function<void()>& draw) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, y);
        Frame(draw);
        io.MouseDown[0] = true;
        Frame(draw);
        io.MouseDown[0] = false;
        Frame(draw);
    }

    // Types the characters, one frame each.
    void Type(const std::string& text, const std::function<void()>& draw) {
        for (char ch : text) {
            ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(ch));
            Frame(draw);
        }
    }

    // Presses and releases a key, one frame each.
    void Key(ImGuiKey key, const std::function<void()>& draw) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeysDown[key] = true;
        Frame(draw);
        io.KeysDown[key] = false;
        Frame(draw);
    }

    // Where the item with this id is, found by moving the pointer over the area row by row (a
    // frame a step) until the item is hovered; the pointer stays there.
    std::optional<ImVec2> Find(ImGuiID id, ImVec2 min, ImVec2 max, const std::function<void()>& draw) {
        for (float y = min.y; y <= max.y; y += 3)
            for (float x = min.x; x <= max.x; x += 8) {
                ImGui::GetIO().MousePos = ImVec2(x, y);
                Frame(draw);
                if (ImGui::GetCurrentContext()->HoveredId == id) return ImVec2(x, y);
            }
        return std::nullopt;
    }

    // Finds the item and clicks it; false when it is not found.
    bool ClickItem(ImGuiID id, ImVec2 min, ImVec2 max, const std::function<void()>& draw) {
        const std::optional<ImVec2> at = Find(id, min, max, draw);
        if (at) Click(at->x, at->y, draw);
        return at.has_value();
    }

    // The id of a labelled item drawn directly in the named window.
    static ImGuiID ItemId(const char* window, const char* label) {
        const ImGuiWindow* w = ImGui::FindWindowByName(window);
        return w ? ImHashStr(label, 0, w->ID) : 0;
    }

    // Height of a framed widget (button, input) and of a window's title bar.
    static float FrameHeight() { return ImGui::GetFontSize() + ImGui::GetStyle().FramePadding.y * 2; }
};
