/*
 * Tests loading, playing and stopping sounds against a real engine, using files made once for the
 * whole suite in a temporary directory. The files cover several formats and channel counts as well
 * as broken, oversized and non-regular ones. Tests share that directory and only read from it,
 * while each test gets an engine of its own, started before its body and shut down after it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/engine.h"
#include "audio/sound.h"
#include "core/files/file_read.h"
#include "tests/harness/sound_files.h"

namespace fs = std::filesystem;
using audio::Result;

namespace {

// A plain 16-bit PCM WAV of silence with any channel count (ffmpeg makes at most eight from a sine).
void WriteSilentWav(const fs::path& path, uint16_t channels, uint32_t rate, uint32_t frames) {
    std::ofstream out(path, std::ios::binary);
    // Numbers go out in the host's byte order, which is the one WAV uses on a little-endian
    // machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // Two bytes per sample: 4000 frames of 10 channels give 80000 bytes.
    const uint32_t bytes = frames * channels * 2;
    out << "RIFF";
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the fmt chunk and 8
    // of the data chunk's header make 36, then the samples.
    u32(36 + bytes);
    out << "WAVEfmt ";
    u32(16);
    // Format 1 is uncompressed PCM.
    u16(1);
    u16(channels);
    u32(rate);
    // Bytes per second, then bytes per frame: 160000 and 20 for 10 channels at 8000 Hz.
    u32(rate * channels * 2);
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    out << "data";
    u32(bytes);
    out << std::string(bytes, '\0');
}

class SoundFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "kx-sounds-XXXXXX").string();
        // mkdtemp replaces the X's inside `pattern` itself, so the string holds the real name only
        // after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ASSERT_TRUE(testsounds::MakeSine(dir / "mono.wav", 8000, 1, 0.5));
        ASSERT_TRUE(testsounds::MakeSine(dir / "stereo.flac", 22050, 2, 0.5));
        ASSERT_TRUE(testsounds::MakeSine(dir / "mono.ogg", 11025, 1, 0.5));
        ASSERT_TRUE(testsounds::MakeSine(dir / "stereo.mp3", 44100, 2, 0.5));
        ASSERT_TRUE(testsounds::MakeSine(dir / "long.wav", 8000, 1, 30));
        for (int channels : {3, 4, 5, 6, 7, 8})
            ASSERT_TRUE(testsounds::MakeSine(dir / ("ch" + std::to_string(channels) + ".wav"), 8000, channels, 0.5));
        WriteSilentWav(dir / "ch10.wav", 10, 8000, 4000);
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a test opens it.
        std::ofstream(dir / "notes.wav") << "this is text, not audio\n";
        // A WAV cut inside its header.
        {
            std::ifstream in(dir / "mono.wav", std::ios::binary);
            // Twenty bytes cannot hold the 12-byte RIFF header and a 24-byte fmt chunk, so the
            // format is never fully described. Needs mono.wav, made above.
            std::string head(20, '\0');
            in.read(head.data(), 20);
            std::ofstream(dir / "cut.wav", std::ios::binary) << head;
        }
        // The directory and the pipe carry a .wav name, so the extension does not tell them from
        // sound files.
        fs::create_directories(dir / "folder.wav");
        ASSERT_EQ(mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
        // Above the size limit of sound files, without taking the space (a sparse file).
        std::ofstream(dir / "huge.wav") << "RIFF";
        // One byte over the limit, the smallest size that has to be refused.
        fs::resize_file(dir / "huge.wav", fileLimits::kSound + 1);
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    void SetUp() override { ASSERT_EQ(audio::EngineInit(&engine), Result::Success); }
    void TearDown() override { audio::EngineUninit(&engine); }

    // Static because SetUpTestSuite fills it before any fixture object exists; googletest builds a
    // new fixture, and so a new `engine`, for each test.
    static fs::path dir;
    audio::Engine engine;
};
fs::path SoundFiles::dir;

TEST_F(SoundFiles, DecodesEveryFormat) {
    const struct {
        const char* file;
        unsigned channels, rate;
    } cases[] = {
        {"mono.wav", 1, 8000},
        {"stereo.flac", 2, 22050},
        {"mono.ogg", 1, 11025},
        {"stereo.mp3", 2, 44100},
    };
    // `frames` counts one per time step, not one per channel: stereo.flac must report between
    // 11025 and 15121, so counting both channels, about 22050, would fail.
    for (const auto& c : cases) {
        audio::Sound sound;
        ASSERT_EQ(audio::SoundInitFromFile(&engine, (dir / c.file).string(), &sound), Result::Success) << c.file;
        EXPECT_EQ(sound.channels, c.channels) << c.file;
        EXPECT_EQ(sound.sampleRate, c.rate) << c.file;
        // Half a second; lossy encoders pad by up to a few thousand frames.
        EXPECT_GE(sound.frames, c.rate / 2) << c.file;
        EXPECT_LE(sound.frames, c.rate / 2 + 4096) << c.file;
        audio::SoundUninit(&sound);
        EXPECT_EQ(sound.engine, nullptr);
    }
}

// The long names break two separate limits of Linux: 304 characters exceed the 255 of a single
// name, and 4101 exceed the 4096 of a whole path. A path that goes on below a regular file counts
// as not existing.
TEST_F(SoundFiles, FailuresHaveTheirOwnCodes) {
    const struct {
        std::string path;
        Result result;
        const char* description;
    } cases[] = {
        {"", Result::InvalidArgument, "Invalid argument"},
        {(dir / (std::string(300, 'a') + ".wav")).string(), Result::PathTooLong, "Path too long"},
        {"/" + std::string(4100, 'b'), Result::PathTooLong, "Path too long"},
        {(dir / "missing.wav").string(), Result::DoesNotExist, "Does not exist"},
        {(dir / "mono.wav" / "below").string(), Result::DoesNotExist, "Does not exist"},
        {(dir / "notes.wav").string(), Result::InvalidFile, "Invalid file"},
        {(dir / "cut.wav").string(), Result::InvalidFile, "Invalid file"},
        {(dir / "folder.wav").string(), Result::IsDirectory, "Is a directory"},
        // Neither may block or be read without end.
        {(dir / "pipe.wav").string(), Result::InvalidFile, "Invalid file"},
        {"/dev/zero", Result::InvalidFile, "Invalid file"},
        {(dir / "huge.wav").string(), Result::TooBig, "Too big"},
    };
    for (const auto& c : cases) {
        audio::Sound sound;
        const Result r = audio::SoundInitFromFile(&engine, c.path, &sound);
        EXPECT_EQ(r, c.result) << c.path;
        EXPECT_STREQ(audio::ResultDescription(r), c.description) << c.path;
        // A failed load must leave the record empty, with neither an engine nor an OpenAL source.
        EXPECT_EQ(sound.engine, nullptr) << c.path;
        EXPECT_EQ(sound.source, 0u) << c.path;
    }
    audio::Sound sound;
    EXPECT_EQ(audio::SoundInitFromFile(nullptr, (dir / "mono.wav").string(), &sound), Result::InvalidArgument);
    // An engine that was never initialised is refused like a null one, even though the file itself
    // is good.
    audio::Engine stopped;
    EXPECT_EQ(audio::SoundInitFromFile(&stopped, (dir / "mono.wav").string(), &sound), Result::InvalidArgument);
}

TEST_F(SoundFiles, PlaysAndStops) {
    audio::Sound sound;
    // Thirty seconds of sound, so it cannot run out by itself before the check that it is playing.
    ASSERT_EQ(audio::SoundInitFromFile(&engine, (dir / "long.wav").string(), &sound), Result::Success);
    EXPECT_FALSE(audio::SoundIsPlaying(&sound));
    ASSERT_EQ(audio::SoundStart(&sound), Result::Success);
    EXPECT_TRUE(audio::SoundIsPlaying(&sound));
    ASSERT_EQ(audio::SoundStop(&sound), Result::Success);
    EXPECT_FALSE(audio::SoundIsPlaying(&sound));
    audio::SoundUninit(&sound);
    // SoundUninit has emptied the record, so starting it again is an invalid argument and not a
    // crash.
    EXPECT_EQ(audio::SoundStart(&sound), Result::InvalidArgument);
}

// Counts that OpenAL has a format for and counts that it has none for (mixed down to stereo).
TEST_F(SoundFiles, EveryChannelCountLoadsAndPlays) {
    for (int channels : {3, 4, 5, 6, 7, 8, 10}) {
        const std::string file = (dir / ("ch" + std::to_string(channels) + ".wav")).string();
        audio::Sound sound;
        ASSERT_EQ(audio::SoundInitFromFile(&engine, file, &sound), Result::Success) << file;
        // Reports the channels of the file even where the sound is mixed down: ch10.wav gives 10,
        // not 2.
        EXPECT_EQ(sound.channels, static_cast<unsigned>(channels)) << file;
        // Half a second at 8000 Hz, which the handwritten ten-channel file matches with its 4000
        // frames.
        EXPECT_EQ(sound.frames, 4000) << file;
        ASSERT_EQ(audio::SoundStart(&sound), Result::Success) << file;
        EXPECT_TRUE(audio::SoundIsPlaying(&sound)) << file;
    }
}

TEST_F(SoundFiles, EngineStopsAndStartsAgain) {
    EXPECT_TRUE(engine.running);
    EXPECT_EQ(audio::EngineStop(&engine), Result::Success);
    EXPECT_FALSE(engine.running);
    EXPECT_EQ(audio::EngineStart(&engine), Result::Success);
    EXPECT_TRUE(engine.running);
    // A second engine is refused on a record that already holds one.
    EXPECT_EQ(audio::EngineInit(&engine), Result::InvalidArgument);
    // TearDown calls EngineUninit on this record once more, so the call has to accept one that is
    // already shut down.
    audio::EngineUninit(&engine);
    EXPECT_EQ(engine.device, nullptr);
    EXPECT_EQ(audio::EngineStart(&engine), Result::InvalidArgument);
}

}  // namespace
