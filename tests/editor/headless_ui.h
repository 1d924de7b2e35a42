// A Dear ImGui context without a window or renderer: frames are built and discarded, and mouse
// and keyboard input is fed in directly, so panel code can be driven from a test.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>

class HeadlessUi {
public:
    HeadlessUi(float width, float height) {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60.0f;
        io.Fonts->AddFontDefault();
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

    // Height of a framed widget (button, input) and of a window's title bar.
    static float FrameHeight() { return ImGui::GetFontSize() + ImGui::GetStyle().FramePadding.y * 2; }
};
