// Short videos made with ffmpeg's lavfi sources in a fresh folder that also serves as TMPDIR.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace videotest {

// Half a second red, then half a second blue, 64 x 64.
inline const char* kTwoColours =
    "color=c=red:s=64x64:r=30:d=0.5[r];color=c=blue:s=64x64:r=30:d=0.5[b];[r][b]concat=n=2:v=1:a=0[out0]";
// A fifth of a second, green.
inline const char* kShort = "color=c=green:s=32x32:r=30:d=0.2";
// Ten minutes at two pictures per second: quick to make, slow to decode in real time. Make it
// with kIntraCodec so the first frame comes out at once.
inline const char* kLong = "testsrc=s=32x32:r=2:d=600";
inline const std::vector<std::string> kIntraCodec = {"-c:v", "mjpeg"};

inline int RunProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::vector<std::filesystem::path> Entries(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) out.push_back(entry.path());
    return out;
}

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kx-video-" + std::to_string(getpid()) + "-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        temp = dir / "tmp";
        std::filesystem::create_directories(temp);
        const char* old = std::getenv("TMPDIR");
        oldTemp = old ? old : "";
        hadTemp = old != nullptr;
        setenv("TMPDIR", temp.c_str(), 1);
    }
    void TearDown() override {
        if (hadTemp)
            setenv("TMPDIR", oldTemp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path MakeVideo(const std::string& name, const char* graph,
                                    const std::vector<std::string>& codec = {"-pix_fmt", "yuv420p"}) {
        const std::filesystem::path out = dir / name;
        std::vector<std::string> args = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", graph};
        args.insert(args.end(), codec.begin(), codec.end());
        args.push_back(out.string());
        EXPECT_EQ(RunProgram(args), 0);
        return out;
    }

    // Polls without a deadline of its own: ctest's timeout ends a test that never gets there.
    template <class F>
    static void WaitUntil(F done) {
        while (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::filesystem::path dir, temp;
    std::string oldTemp;
    bool hadTemp = false;
};

}  // namespace videotest
