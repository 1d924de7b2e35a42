// What the editor and the script editor show around saving, drawn with Dear ImGui: the question
// asked before unsaved work would be lost, and the short notice that a save worked.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace savePrompts {

enum class Answer { None, Save, Discard, Cancel };

struct QuestionTexts {
    std::string title;  // the modal's title, "<text>###<identifier>"
    std::string question;
    std::string detail;  // what would be lost (a file name); may be empty
    std::string save;
    std::string discard;
    std::string cancel;
};

// The modal with its three buttons, centred on the display. Opened when open is set (which it
// clears); drawn at the root of the window stack while it is open. Gives the button pressed this
// frame, and closes the modal on any of them.
Answer UnsavedQuestion(bool& open, const QuestionTexts& texts);

// A line shown for a moment without taking any input, then faded out.
struct Notice {
    using Clock = std::chrono::steady_clock;
    std::string text;
    std::optional<Clock::time_point> shownAt;  // empty before the first Show
};

inline constexpr std::chrono::milliseconds kNoticeHold{2000};
inline constexpr std::chrono::milliseconds kNoticeFade{1000};

void Show(Notice& notice, std::string text);
// The notice's opacity at a time: 1 while held, falling to 0 while it fades.
float NoticeAlpha(const Notice& notice, Notice::Clock::time_point now);
// Draws the notice over every window, its top edge centred on (centreX, top), while its
// opacity is above 0.
void Draw(const Notice& notice, float centreX, float top);

}  // namespace savePrompts
