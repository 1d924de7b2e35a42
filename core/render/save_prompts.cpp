/*
 * Draws the modal question and the fading notice as immediate-mode ImGui code that must be called
 * every frame. The modal keeps its open state inside ImGui, and the caller only raises a flag and
 * reads the answer. The notice keeps a start time in the caller's Notice: Show sets it, and Draw
 * derives the opacity from it through NoticeAlpha, so no timer has to run.
 */
#include "core/render/save_prompts.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace savePrompts {

namespace {

constexpr int kModalFlags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                            ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;
// A dark green: the notice reads as good news and stands apart from the grey panels.
const ImVec4 kNoticeBackground{0.09f, 0.33f, 0.17f, 0.95f};

}  // namespace

Answer UnsavedQuestion(bool& open, const QuestionTexts& texts) {
    // OpenPopup is called once per request, with the same title string that BeginPopupModal uses
    // to find the popup.
    if (open) {
        ImGui::OpenPopup(texts.title.c_str());
        open = false;
    }
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The pivot of 0.5 puts the window's centre, not its corner, on the middle of the display.
    ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // EndPopup may only follow a BeginPopupModal that returned true, so this return skips it.
    if (!ImGui::BeginPopupModal(texts.title.c_str(), nullptr, kModalFlags)) return Answer::None;
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 30);
    // Passed through "%s" so that a percent sign in a file name is not read as a format.
    ImGui::TextWrapped("%s", texts.question.c_str());
    if (!texts.detail.empty()) ImGui::TextWrapped("%s", texts.detail.c_str());
    ImGui::PopTextWrapPos();
    ImGui::Spacing();
    Answer answer = Answer::None;
    if (ImGui::Button(texts.save.c_str())) answer = Answer::Save;
    ImGui::SameLine();
    if (ImGui::Button(texts.discard.c_str())) answer = Answer::Discard;
    ImGui::SameLine();
    if (ImGui::Button(texts.cancel.c_str())) answer = Answer::Cancel;
    if (answer != Answer::None) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return answer;
}

// Showing again replaces the text and restarts the hold time.
void Show(Notice& notice, std::string text) {
    notice.text = std::move(text);
    notice.shownAt = Notice::Clock::now();
}

float NoticeAlpha(const Notice& notice, Notice::Clock::time_point now) {
    if (!notice.shownAt || now < *notice.shownAt) return 0;
    const auto age = now - *notice.shownAt;
    if (age <= kNoticeHold) return 1;
    // At an age of 2500 ms, 500 of the 1000 ms of fading have passed and the opacity is 0.5; past
    // 3000 ms max keeps it at 0.
    const std::chrono::duration<float> fading = age - kNoticeHold;
    return std::max(0.0f, 1 - fading / std::chrono::duration<float>(kNoticeFade));
}

void Draw(const Notice& notice, float centreX, float top) {
    const float alpha = NoticeAlpha(notice, Notice::Clock::now());
    if (alpha <= 0) return;
    // Drawn over every window, and never in the way of the pointer.
    const ImVec2 padding = ImGui::GetStyle().WindowPadding;
    const ImVec2 text = ImGui::CalcTextSize(notice.text.c_str());
    // Rounded down to whole pixels so that the text stays sharp.
    const ImVec2 min(std::floor(centreX - text.x / 2 - padding.x), std::floor(top));
    const ImVec2 max(min.x + text.x + 2 * padding.x, min.y + text.y + 2 * padding.y);
    ImDrawList* list = ImGui::GetForegroundDrawList();
    ImVec4 background = kNoticeBackground;
    background.w *= alpha;
    list->AddRectFilled(min, max, ImGui::GetColorU32(background), ImGui::GetStyle().WindowRounding);
    list->AddText(ImVec2(min.x + padding.x, min.y + padding.y), ImGui::GetColorU32(ImVec4(1, 1, 1, alpha)),
                  notice.text.c_str());
}

}  // namespace savePrompts
