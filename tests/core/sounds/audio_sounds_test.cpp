/*
 * Checks how sound paths are stored relative to a project and how a set of sounds is loaded,
 * extended and released. The ProjectSounds fixture writes real audio files once for the suite and
 * gives each test its own engine, sound set and error text. Load resolves its paths against the
 * project and replaces the whole set; Add takes a path as passed, appends one sound and records
 * its project-relative form. Sounds are released before the engine that loaded them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/sounds/audio_sounds.h"
#include "tests/harness/sound_files.h"

namespace fs = std::filesystem;

namespace {

TEST(AudioSoundsStorePath, RelativeToProjectWithForwardSlashes) {
    const fs::path cwd = fs::current_path();
    // The example folders are not created here, so the results have to come from the path text and
    // the working directory.
    const struct {
        std::string project, path, stored;
    } cases[] = {
        {"/home/user/Demo", "/home/user/Demo/Sounds/hit.wav", "Sounds/hit.wav"},
        {"/home/user/Demo/", "/home/user/Demo/Sounds/hit.wav", "Sounds/hit.wav"},
        {"/home/user/Demo", "/home/user/other/a.wav", "../other/a.wav"},
        {"/home/user/Demo", "/home/user/Demo", "."},
        // Relative arguments are taken against the working directory.
        {cwd.string(), "Sounds/hit.wav", "Sounds/hit.wav"},
        {"Demo", "Demo/Sounds/hit.wav", "Sounds/hit.wav"},
        {(cwd / "Demo").string(), "a.wav", "../a.wav"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AudioSounds::StorePath(c.project, c.path), c.stored) << c.project << " + " << c.path;
}

// A project folder with real sound files; each file has its own rate so order can be checked.
class ProjectSounds : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the files are shared and a test must not
    // change them.
    static void SetUpTestSuite() {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern
        // holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "kx-project-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        project = pattern;
        ASSERT_TRUE(testsounds::MakeSine(project / "Sounds" / "hit.wav", 8000, 1, 0.2));
        ASSERT_TRUE(testsounds::MakeSine(project / "Sounds" / "step.flac", 11025, 2, 0.2));
        ASSERT_TRUE(testsounds::MakeSine(project / "Sounds" / "wind.mp3", 22050, 1, 0.2));
        ASSERT_TRUE(testsounds::MakeSine(project / "Sounds" / "rain.ogg", 16000, 2, 0.2));
        // This file lies beside the project folder, so its stored form has to start with "../".
        // Removing the project does not remove it, which is why the teardown deletes it
        // separately.
        ASSERT_TRUE(testsounds::MakeSine(project.parent_path() / (project.filename().string() + "-outside.wav"),
                                         12000, 1, 0.2));
        // The name looks like audio but the content is text, so loading gets as far as the content
        // and reports an invalid file.
        std::ofstream(project / "Sounds" / "readme.wav") << "not audio\n";
    }
    static void TearDownTestSuite() {
        // With an error_code the remove calls report failure through it instead of throwing, so a
        // failed cleanup does not fail the suite.
        std::error_code ignored;
        fs::remove_all(project, ignored);
        fs::remove(Outside(), ignored);
    }
    void SetUp() override { ASSERT_EQ(audio::EngineInit(&engine), audio::Result::Success); }
    void TearDown() override {
        // The sounds go first, while their engine is still running; the other way round, Reset
        // would release sounds of an engine already shut down.
        sounds.Reset();
        audio::EngineUninit(&engine);
    }
    static fs::path Outside() { return project.parent_path() / (project.filename().string() + "-outside.wav"); }
    // Lists the rates in set order, which identifies the loaded files because no two of them share
    // a rate. It dereferences each entry, so it must not be called while the set holds a null one.
    std::vector<unsigned> Rates() const {
        std::vector<unsigned> rates;
        for (const auto& s : sounds.sounds) rates.push_back(s->sampleRate);
        return rates;
    }

    static fs::path project;
    audio::Engine engine;
    AudioSounds::RuntimeSounds sounds;
    // Starts non-empty, so a test can tell an error that was cleared from one that was not
    // touched.
    std::string error = "stale";
};
fs::path ProjectSounds::project;

TEST_F(ProjectSounds, LoadsRelativeAndAbsolutePathsInOrder) {
    const std::vector<std::string> paths = {"Sounds/hit.wav", "Sounds/step.flac", Outside().string(),
                                            "Sounds/wind.mp3", "Sounds/rain.ogg"};
    // One call mixes both kinds of path: relative entries are looked up under the project, the
    // absolute one is used as it stands.
    ASSERT_TRUE(AudioSounds::Load(&engine, project.string(), paths, sounds, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(Rates(), (std::vector<unsigned>{8000, 11025, 12000, 22050, 16000}));
    for (const auto& s : sounds.sounds) EXPECT_NE(s->source, 0u);
}

TEST_F(ProjectSounds, FailedLoadNamesResolvedPathAndEmptiesTheSet) {
    ASSERT_TRUE(AudioSounds::Load(&engine, project.string(), {"Sounds/hit.wav"}, sounds, error)) << error;
    ASSERT_EQ(sounds.sounds.size(), 1u);
    const std::string p = project.string();
    // In the first case two good files precede the missing one, so sounds already loaded in the
    // same call have to be dropped too. The empty entry resolves to the project folder with a
    // trailing slash, hence the directory error.
    const struct {
        std::vector<std::string> paths;
        std::string error;
    } cases[] = {
        {{"Sounds/hit.wav", "Sounds/step.flac", "Sounds/missing.wav", "Sounds/rain.ogg"},
         "Failed to load sound '" + p + "/Sounds/missing.wav': Does not exist"},
        {{"Sounds/readme.wav"}, "Failed to load sound '" + p + "/Sounds/readme.wav': Invalid file"},
        {{"/nonexistent/hit.wav"}, "Failed to load sound '/nonexistent/hit.wav': Does not exist"},
        {{""}, "Failed to load sound '" + p + "/': Is a directory"},
    };
    for (const auto& c : cases) {
        // Fills the set again before each case, so that finding it empty afterwards is the failed
        // call's doing.
        ASSERT_TRUE(AudioSounds::Load(&engine, p, {"Sounds/wind.mp3"}, sounds, error)) << error;
        EXPECT_FALSE(AudioSounds::Load(&engine, p, c.paths, sounds, error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(sounds.sounds.empty());
    }
}

TEST_F(ProjectSounds, EmptyListReleasesPreviousSounds) {
    ASSERT_TRUE(AudioSounds::Load(&engine, project.string(), {"Sounds/hit.wav"}, sounds, error)) << error;
    // The successful load above cleared the text, so it is set again to show that an empty list
    // clears it as well.
    error = "stale";
    EXPECT_TRUE(AudioSounds::Load(&engine, project.string(), {}, sounds, error));
    EXPECT_TRUE(sounds.sounds.empty());
    EXPECT_EQ(error, "");
    // Without an engine an empty list still succeeds, any file fails.
    EXPECT_TRUE(AudioSounds::Load(nullptr, project.string(), {}, sounds, error));
    EXPECT_FALSE(AudioSounds::Load(nullptr, project.string(), {"Sounds/hit.wav"}, sounds, error));
    EXPECT_EQ(error, "Failed to load sound '" + project.string() + "/Sounds/hit.wav': Invalid argument");
}

TEST_F(ProjectSounds, AddStoresProjectRelativePath) {
    std::vector<std::string> paths = {"Sounds/hit.wav"};
    ASSERT_TRUE(AudioSounds::Load(&engine, project.string(), paths, sounds, error)) << error;
    // Add extends the sound set and paths together, so an index means the same file in both.
    ASSERT_TRUE(AudioSounds::Add(&engine, project.string(), (project / "Sounds" / "step.flac").string(), sounds,
                                 paths, error))
        << error;
    ASSERT_TRUE(AudioSounds::Add(&engine, project.string(), Outside().string(), sounds, paths, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(paths, (std::vector<std::string>{"Sounds/hit.wav", "Sounds/step.flac",
                                               "../" + Outside().filename().string()}));
    EXPECT_EQ(Rates(), (std::vector<unsigned>{8000, 11025, 12000}));
    // What Add stored loads again from the project.
    EXPECT_TRUE(AudioSounds::Load(&engine, project.string(), paths, sounds, error)) << error;
    // The "../" entry must lead back to the outside file, seen here by its rate of 12000.
    EXPECT_EQ(Rates(), (std::vector<unsigned>{8000, 11025, 12000}));
}

TEST_F(ProjectSounds, FailedAddChangesNothing) {
    std::vector<std::string> paths = {"Sounds/hit.wav"};
    ASSERT_TRUE(AudioSounds::Load(&engine, project.string(), paths, sounds, error)) << error;
    const struct {
        // The engine is part of each row so that the last case can pair a null one with a good
        // file, leaving the engine as the only cause of failure.
        audio::Engine* engine;
        std::string path, error;
    } cases[] = {
        {&engine, "", "Failed to load sound '': Invalid argument"},
        // Taken as passed, not under the project.
        {&engine, "Sounds/step.flac", "Failed to load sound 'Sounds/step.flac': Does not exist"},
        {&engine, (project / "Sounds" / "readme.wav").string(),
         "Failed to load sound '" + (project / "Sounds" / "readme.wav").string() + "': Invalid file"},
        {nullptr, (project / "Sounds" / "step.flac").string(),
         "Failed to load sound '" + (project / "Sounds" / "step.flac").string() + "': Invalid argument"},
    };
    // The cases run on one set without reloading it, which works only because a failed Add leaves
    // both lists as they were.
    for (const auto& c : cases) {
        EXPECT_FALSE(AudioSounds::Add(c.engine, project.string(), c.path, sounds, paths, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(paths, std::vector<std::string>{"Sounds/hit.wav"});
        EXPECT_EQ(Rates(), std::vector<unsigned>{8000});
    }
}

TEST_F(ProjectSounds, ResetReleasesEverySound) {
    ASSERT_TRUE(AudioSounds::Load(&engine, project.string(), {"Sounds/hit.wav", "Sounds/rain.ogg"}, sounds, error));
    sounds.sounds.push_back(nullptr);  // tolerated
    sounds.Reset();
    EXPECT_TRUE(sounds.sounds.empty());
    // Reset has to accept an empty set, as TearDown calls it once more after this test.
    sounds.Reset();
    EXPECT_TRUE(sounds.sounds.empty());
}

}  // namespace
