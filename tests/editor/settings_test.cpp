#include "editor/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/files/file_read.h"
#include "tests/harness/own_folder.h"

namespace {

TEST(EditorSettings, FileGivesServerAndPortAndKeepsDefaultsForTheRest) {
    OwnFolder dir;
    const struct {
        const char* what;
        const char* text;  // null: no file
        const char* server;
        const char* port;
        bool error;
    } cases[] = {
        {"no file", nullptr, "127.0.0.1", "2001", false},
        {"both", R"({"assistantServer": "ask.example", "assistantPort": "4433"})", "ask.example", "4433", false},
        {"port as a number", R"({"assistantPort": 40001})", "127.0.0.1", "40001", false},
        {"port as a service name", R"({"assistantPort": "https"})", "127.0.0.1", "https", false},
        {"server only", R"({"assistantServer": "::1"})", "::1", "2001", false},
        {"empty port", R"({"assistantServer": "a", "assistantPort": ""})", "a", "2001", true},
        {"port zero", R"({"assistantPort": 0})", "127.0.0.1", "2001", true},
        {"port past 65535", R"({"assistantPort": 65536})", "127.0.0.1", "2001", true},
        {"negative port", R"({"assistantPort": -1})", "127.0.0.1", "2001", true},
        {"port as a list", R"({"assistantPort": [2001]})", "127.0.0.1", "2001", true},
        {"server as a number", R"({"assistantServer": 5, "assistantPort": "7"})", "127.0.0.1", "7", true},
        {"not an object", "[1, 2]", "127.0.0.1", "2001", true},
        {"not JSON", "{ assistantPort", "127.0.0.1", "2001", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir / "KX_Editor.json";
        // The cases share one folder, so the previous file has to go for a null text to mean no
        // file.
        std::filesystem::remove(file);
        if (c.text) std::ofstream(file) << c.text;
        // Starting with text proves that Load itself empties the string on success.
        std::string error = "stale";
        const editorSettings::Settings settings = editorSettings::Load(file, error);
        EXPECT_EQ(settings.assistantServer, c.server);
        EXPECT_EQ(settings.assistantPort, c.port);
        EXPECT_EQ(!error.empty(), c.error) << error;
        if (c.error) {
            EXPECT_EQ(error.find('\n'), std::string::npos);
        }
    }
}

TEST(EditorSettings, AFolderWhereTheFileBelongsIsReported) {
    OwnFolder dir;
    std::filesystem::create_directories(dir / "KX_Editor.json");
    std::string error;
    const editorSettings::Settings settings = editorSettings::Load(dir / "KX_Editor.json", error);
    EXPECT_EQ(settings.assistantPort, "2001");
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST(EditorSettings, AFileAboveTheLimitIsReported) {
    OwnFolder dir;
    const std::filesystem::path file = dir / "KX_Editor.json";
    std::ofstream(file) << R"({"assistantPort": "7"})";
    // Growing the file keeps the valid JSON at its start and fills the rest with zero bytes,
    // ending one byte over the limit. Port 2001 instead of 7 then shows that none of the content
    // was used.
    std::filesystem::resize_file(file, fileLimits::kSettings + 1);
    std::string error;
    const editorSettings::Settings settings = editorSettings::Load(file, error);
    EXPECT_EQ(settings.assistantPort, "2001");
    EXPECT_EQ(error, "Cannot read editor settings " + file.string() + ": File too large");
}

}  // namespace
