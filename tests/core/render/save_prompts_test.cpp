/*
 * Checks that a notice has alpha 0 until it is shown, holds 1 for two seconds, then reaches 0 at
 * three, passing 0.5 halfway.
 */
#include "core/render/save_prompts.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(SavedNotice, HoldsThenFadesOut) {
    savePrompts::Notice notice;
    const auto now = savePrompts::Notice::Clock::now();
    EXPECT_EQ(savePrompts::NoticeAlpha(notice, now), 0);  // never shown
    savePrompts::Show(notice, "Saved: Main.json");
    EXPECT_EQ(notice.text, "Saved: Main.json");
    // Ages are added to the time Show stored, so the speed of the test cannot shift them.
    const auto shown = *notice.shownAt;
    const struct {
        std::chrono::milliseconds age;
        float alpha;
    } cases[] = {{-1ms, 0}, {0ms, 1}, {1999ms, 1}, {2000ms, 1}, {2500ms, 0.5f}, {3000ms, 0}, {60000ms, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(savePrompts::NoticeAlpha(notice, shown + c.age), c.alpha, 1e-3f) << c.age.count();
}

}  // namespace
