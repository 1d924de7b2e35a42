/*
 * Checks that arbitrary file bytes can be shown in an ImGui text field and come back unchanged.
 * Each case is turned into field text, sent through ImGui's own UTF-8 conversions as an edit would
 * do, and turned back.
 */
#include "ide/field_text.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// What the text field does to its text on an edit: decode to its 16-bit characters up to
// the first NUL, then encode again.
std::string ThroughTextField(const std::string& text) {
    // A UTF-8 byte yields at most one wide character, plus the terminator.
    std::vector<ImWchar> wide(text.size() + 1);
    ImTextStrFromUtf8(wide.data(), static_cast<int>(wide.size()), text.data(), text.data() + text.size());
    // A 16-bit character takes at most three UTF-8 bytes.
    std::vector<char> narrow(text.size() * 3 + 1);
    ImTextStrToUtf8(narrow.data(), static_cast<int>(narrow.size()), wide.data(), nullptr);
    return narrow.data();
}

struct Case {
    const char* name;
    std::string bytes;
    bool plain;  // the field shows the bytes as they are
};

// Cases containing NUL need the s suffix, since a plain literal would end there.
const std::vector<Case> kCases = {
    {"ascii source", "int main()\n{\n  return 0;\n}\n", true},
    {"empty", "", true},
    {"crlf lines", "a\r\nb\r\n", true},
    {"latin and cjk", "caf\xc3\xa9 \xe6\xbc\xa2\xe5\xad\x97", true},
    {"latin-1 byte", "caf\xe9\n", false},
    {"lone continuation", "\x80\xbf", false},
    {"truncated sequence at end", "ok\xe2\x82", false},
    {"overlong slash", "\xc0\xaf", false},
    {"encoded surrogate", "\xed\xa0\x80", false},
    {"above U+10FFFF", "\xf4\x90\x80\x80", false},
    {"NUL inside", "a\0b"s, false},
    {"emoji beyond U+FFFF", "smile \xf0\x9f\x98\x80!", false},
    {"private-use char used as escape", "\xef\x9c\x80\xef\x9f\xbf", false},
    {"every byte", [] {
         std::string all;
         for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
         return all;
     }(), false},
};

TEST(FieldText, BytesSurviveTheTextField) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string field = FieldText::ToField(c.bytes);
        // Field text must already be stable under ImGui's conversion, or the first edit would
        // alter untouched parts.
        EXPECT_EQ(ThroughTextField(field), field);
        EXPECT_EQ(FieldText::FromField(ThroughTextField(field)), c.bytes);
        if (c.plain) {
            EXPECT_EQ(field, c.bytes);
        }
    }
}

TEST(FieldText, TypedTextAroundEscapesKeepsItsPlace) {
    const std::string bytes = "x\xff" "y";
    // Typed text lands on both sides of the escaped 0xff; the typed é is valid UTF-8 and must not
    // be taken for an escape.
    const std::string edited = "A" + FieldText::ToField(bytes) + "\xc3\xa9";
    EXPECT_EQ(FieldText::FromField(edited), "Ax\xff" "y\xc3\xa9");
}

}  // namespace
