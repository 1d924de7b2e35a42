/*
 * Runs the fatal-error reporter in forked child processes and checks what reached stderr, the exit
 * status and the dialog programs. A child gets a PATH that leads to scripts in a temporary folder,
 * and these write their arguments to files, because nothing in the child's memory comes back to
 * the parent. The parent judges stderr and the status first, then reads the files to learn which
 * box was opened and with what text. Quoting, cutting and signal naming are tested by direct
 * calls.
 */
#include "core/system/error_handler.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A folder with stand-ins for zenity and xmessage that record their arguments, one per line,
// and end with a chosen status. Only this folder and the system folders are on PATH.
class FakeBoxes {
public:
    // The process id and the counter keep parallel runs and several instances apart. Leftovers
    // under the same name go first, since old .args files would look like a box that was shown.
    explicit FakeBoxes(int zenityStatus = 0, bool withZenity = true, bool withXmessage = true) {
        dir_ = fs::temp_directory_path() / ("kx-boxes-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin");
        if (withZenity) Write("zenity", zenityStatus);
        if (withXmessage) Write("xmessage", 0);
    }
    // A death-test child leaves through exit, which does not destroy automatic objects, so the
    // folder survives for the parent to read.
    ~FakeBoxes() { fs::remove_all(dir_); }

    // PATH for the code under test: the fakes first, then a shell for system().
    std::string Path() const { return (dir_ / "bin").string() + ":" + (dir_ / "sys").string(); }
    // Prepares a folder holding only sh, so system() works but no real dialog program is found.
    void LinkShell() const {
        // The crash tests skip this call: PATH lookup passes over the absent folder, and the fakes
        // still start because their first line names /bin/sh in full.
        fs::create_directories(dir_ / "sys");
        fs::create_symlink("/bin/sh", dir_ / "sys" / "sh");
    }
    // A missing file gives an empty list, so an empty result means the program did not run or got
    // no arguments.
    std::vector<std::string> Args(const std::string& program) const {
        std::ifstream in(dir_ / (program + ".args"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    fs::path Dir() const { return dir_; }

private:
    void Write(const std::string& name, int status) {
        const fs::path script = dir_ / "bin" / name;
        // Quoting "$@" keeps each argument whole, spaces included. The stream is a temporary, so
        // the file is closed at the end of this statement, before a child may execute it.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                              << (dir_ / (name + ".args")).string() << "'\nexit " << status << "\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    fs::path dir_;
    static inline int counter_ = 0;
};

}  // namespace

TEST(ShellQuote, QuotesEveryTextAsOneWord) {
    // A single quote cannot stand inside single quotes, so it becomes '\'': close, an escaped
    // quote, open again. The empty text must still give '' or the argument would vanish from the
    // command line.
    const struct {
        std::string text, quoted;
    } cases[] = {
        {"", "''"},
        {"plain", "'plain'"},
        {"Can't open project settings", "'Can'\\''t open project settings'"},
        {"''", "''\\'''\\'''"},
        {"$(rm -rf /) `id` \"x\" \\ ; | & \n end", "'$(rm -rf /) `id` \"x\" \\ ; | & \n end'"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorHandler::ShellQuote(c.text), c.quoted) << c.text;
}

TEST(ShellQuote, RoundTripsThroughTheShell) {
    const std::string text = "it's $HOME `date` \"q\" \\n; echo hacked\nline two";
    const std::string out = (fs::temp_directory_path() / ("kx-quote-" + std::to_string(getpid()))).string();
    // The text is data for %s, so its \n of two characters is not turned into a line break. The
    // output path is quoted too, since the temporary folder may have spaces in its name.
    const std::string command = "printf '%s' " + ErrorHandler::ShellQuote(text) + " > " + ErrorHandler::ShellQuote(out);
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    fs::remove(out);
    EXPECT_EQ(got.str(), text);
}

TEST(ShowFatalErrorDeathTest, WritesTheLineShowsZenityAndExitsWithOne) {
    FakeBoxes boxes;
    boxes.LinkShell();
    // setenv runs in the child, so the test program keeps its own PATH. The pattern is anchored at
    // both ends: one more line on stderr would fail it.
    EXPECT_EXIT(
        {
            setenv("PATH", boxes.Path().c_str(), 1);
            ErrorHandler::ShowFatalError("Initialization Error", "Failed to initialize GLFW");
        },
        testing::ExitedWithCode(1), "^\\[Initialization Error\\] FATAL ERROR: Failed to initialize GLFW\n$");
    EXPECT_EQ(boxes.Args("zenity"),
              (std::vector<std::string>{"--error", "--no-markup", "--title=Initialization Error", "--text=Failed to initialize GLFW"}));
    EXPECT_TRUE(boxes.Args("xmessage").empty());
}

TEST(ShowFatalErrorDeathTest, HostileTextReachesTheBoxLiterallyAndRunsNothing) {
    FakeBoxes boxes;
    boxes.LinkShell();
    const std::string marker = (boxes.Dir() / "ran").string();
    // Three ways for a shell to run touch: $(...), backticks and a command after a semicolon. If
    // one of them worked, the marker file would exist once the child has ended.
    const std::string message = "it's $(touch " + marker + ") `touch " + marker + "`; touch " + marker + " \"$HOME\"";
    EXPECT_EXIT(
        {
            setenv("PATH", boxes.Path().c_str(), 1);
            ErrorHandler::ShowFatalError("", message);
        },
        testing::ExitedWithCode(1), "^\\[\\] FATAL ERROR: it's");
    EXPECT_EQ(boxes.Args("zenity"), (std::vector<std::string>{"--error", "--no-markup", "--title=", "--text=" + message}));
    EXPECT_FALSE(fs::exists(marker));
}

TEST(ShowFatalErrorDeathTest, FallsBackToXmessageWhenZenityFails) {
    // A failing zenity and an absent one must lead to the same box. In the third case no zenity
    // script is written, so its status 0 has no effect.
    const struct {
        bool zenityPresent;
        int zenityStatus;
    } cases[] = {{true, 1}, {true, 5}, {false, 0}};
    for (const auto& c : cases) {
        FakeBoxes boxes(c.zenityStatus, c.zenityPresent);
        boxes.LinkShell();
        EXPECT_EXIT(
            {
                setenv("PATH", boxes.Path().c_str(), 1);
                ErrorHandler::ShowFatalError("Resource Error", "No \"Shaders\" here");
            },
            testing::ExitedWithCode(1), "\\[Resource Error\\] FATAL ERROR: No \"Shaders\" here");
        EXPECT_EQ(boxes.Args("xmessage"),
                  (std::vector<std::string>{"-center", "-buttons", "OK", "Resource Error: No \"Shaders\" here"}));
    }
}

TEST(ShowFatalErrorDeathTest, ExitsWithOneWhenNoBoxCanBeShown) {
    FakeBoxes boxes(0, false, false);
    boxes.LinkShell();
    EXPECT_EXIT(
        {
            setenv("PATH", boxes.Path().c_str(), 1);
            ErrorHandler::ShowFatalError("T", "M");
        },
        testing::ExitedWithCode(1), "\\[T\\] FATAL ERROR: M");
}

TEST(ShowFatalErrorDeathTest, RunsExitHandlers) {
    FakeBoxes boxes;
    boxes.LinkShell();
    // The handler prints only if the process ends through exit(); _exit() or a fatal signal would
    // skip it.
    EXPECT_EXIT(
        {
            setenv("PATH", boxes.Path().c_str(), 1);
            std::atexit([] { fputs("exit handler ran\n", stderr); });
            ErrorHandler::ShowFatalError("T", "M");
        },
        testing::ExitedWithCode(1), "exit handler ran");
}

TEST(BoxText, LongMessagesAreCutAtACharacterWithAnEllipsis) {
    const std::string ellipsis = "\xE2\x80\xA6";
    const size_t limit = ErrorHandler::BoxTextLimit;
    const std::string exact(limit, 'a');
    // The character takes two bytes, at positions limit - 1 and limit. A plain cut at the limit
    // would keep the first one and leave broken UTF-8, so both go.
    const std::string cyrillic = std::string(limit - 1, 'a') + "\xD0\x96" + "tail";  // Zhe spans the limit
    // A text of exactly limit bytes stays whole; one byte more brings the ellipsis, whose three
    // bytes come on top of the limit.
    const struct {
        std::string message, shown;
    } cases[] = {
        {"", ""},
        {"R&D <b>bold</b>", "R&D <b>bold</b>"},
        {exact, exact},
        {exact + "b", exact + ellipsis},
        {cyrillic, std::string(limit - 1, 'a') + ellipsis},
        {std::string(300 * 1024, 'x'), std::string(limit, 'x') + ellipsis},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorHandler::BoxText(c.message), c.shown) << c.message.size();
}

TEST(CrashMessage, NamesTheSignal) {
    EXPECT_EQ(ErrorHandler::CrashMessage(SIGABRT), "The engine core was aborted due to: SIGABRT (Abort called)");
    EXPECT_EQ(ErrorHandler::CrashMessage(SIGSEGV), "The engine core was aborted due to: SIGSEGV (Segmentation Fault)");
    EXPECT_EQ(ErrorHandler::CrashMessage(SIGBUS), "The engine core was aborted due to: SIGBUS (Bus Error)");
    EXPECT_EQ(ErrorHandler::CrashMessage(SIGFPE), "The engine core was aborted due to: SIGFPE (Floating-Point Exception)");
    EXPECT_EQ(ErrorHandler::CrashMessage(SIGILL), "The engine core was aborted due to: SIGILL (Illegal Instruction)");
    EXPECT_EQ(ErrorHandler::CrashMessage(SIGUSR1), "The engine core was aborted due to: Unknown Signal");
}

namespace {
// A page that may not be touched, so a store faults without undefined behaviour at language level.
volatile int* ProtectedPage() {
    // The pointer is volatile to keep the compiler from dropping a store that nobody reads.
    return static_cast<volatile int*>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
}

// A page of a file with no bytes: touching it is a bus error, as in a module cut short.
volatile char* PageBeyondTheEnd() {
    // The file has length zero but a page of it is mapped; access wholly past the end of a file
    // gives SIGBUS, not SIGSEGV.
    const int fd = memfd_create("kx-empty", 0);
    return static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
}

// An integer division by zero traps; the sanitizer must not catch it first.
volatile int g_dividend = 7, g_zero = 0, g_quotient = 0;
__attribute__((no_sanitize("undefined"))) void DivideByZero() { g_quotient = g_dividend / g_zero; }

// The numbers match the how column in the test below. Cases 1 and 2 both give SIGSEGV, once from a
// real memory fault and once sent by raise(), and must be reported alike.
void CrashBy(int how) {
    switch (how) {
        case 0: abort();
        case 1: *ProtectedPage() = 1; break;
        case 2: raise(SIGSEGV); break;
        case 3: ErrorHandler::SignalHandler(SIGUSR1);
        case 4: (void)*PageBeyondTheEnd(); break;
        case 5: DivideByZero(); break;
        case 6: __builtin_trap();
    }
}
}  // namespace

TEST(SignalHandlerDeathTest, CrashesBecomeAnEngineCrashReport) {
    const struct {
        int how;
        const char* description;
        std::string boxText;
    } cases[] = {
        {0, "SIGABRT \\(Abort called\\)", "--text=The engine core was aborted due to: SIGABRT (Abort called)"},
        {1, "SIGSEGV \\(Segmentation Fault\\)", "--text=The engine core was aborted due to: SIGSEGV (Segmentation Fault)"},
        {2, "SIGSEGV \\(Segmentation Fault\\)", "--text=The engine core was aborted due to: SIGSEGV (Segmentation Fault)"},
        {3, "Unknown Signal", "--text=The engine core was aborted due to: Unknown Signal"},
        {4, "SIGBUS \\(Bus Error\\)", "--text=The engine core was aborted due to: SIGBUS (Bus Error)"},
        {5, "SIGFPE \\(Floating-Point Exception\\)",
         "--text=The engine core was aborted due to: SIGFPE (Floating-Point Exception)"},
#if defined(__x86_64__)  // the trap instruction is an illegal one there
        {6, "SIGILL \\(Illegal Instruction\\)", "--text=The engine core was aborted due to: SIGILL (Illegal Instruction)"},
#endif
    };
    for (const auto& c : cases) {
        FakeBoxes boxes;
        // The handlers must turn the signal into a normal exit: a child killed by the signal
        // itself would fail ExitedWithCode(1).
        EXPECT_EXIT(
            {
                setenv("PATH", boxes.Path().c_str(), 1);
                ErrorHandler::InstallSignalHandlers();
                CrashBy(c.how);
            },
            testing::ExitedWithCode(1),
            std::string("\\[Engine Crash\\] FATAL ERROR: The engine core was aborted due to: ") + c.description);
        EXPECT_EQ(boxes.Args("zenity"), (std::vector<std::string>{"--error", "--no-markup", "--title=Engine Crash", c.boxText}))
            << c.how;
    }
}

namespace {
// Recurses until the stack runs out; the volatile buffer keeps every frame.
volatile int g_depthLimit = 1 << 30;
int Deeper(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    // Adding frame[0] after the call keeps this from becoming a tail call, which would reuse one
    // frame and not exhaust the stack. 2^30 calls of at least 512 bytes need 512 GiB, far beyond a
    // usual thread stack.
    return depth < g_depthLimit ? Deeper(depth + 1) + frame[0] : 0;
}
}  // namespace

TEST(SignalHandlerDeathTest, StackOverflowOnAThreadWithItsSignalStackIsReported) {
    FakeBoxes boxes;
    EXPECT_EXIT(
        {
            setenv("PATH", boxes.Path().c_str(), 1);
            ErrorHandler::InstallSignalHandlers();
            std::thread([] {
                // A handler cannot run on a stack that has just overflowed. An alternate signal
                // stack belongs to a single thread, so the object is created inside the thread,
                // before the recursion.
                const CrashSignalStack signalStack;
                Deeper(0);
            }).join();
        },
        testing::ExitedWithCode(1), "\\[Engine Crash\\] FATAL ERROR: .*SIGSEGV \\(Segmentation Fault\\)");
    EXPECT_EQ(boxes.Args("zenity"),
              (std::vector<std::string>{"--error", "--no-markup", "--title=Engine Crash",
                                        "--text=The engine core was aborted due to: SIGSEGV (Segmentation Fault)"}));
}

TEST(SignalHandlerDeathTest, CrashOnAnotherThreadEndsTheProcess) {
    FakeBoxes boxes;
    // join() is not expected to return: the handler runs on the thread that called abort() and has
    // to end the whole process.
    EXPECT_EXIT(
        {
            setenv("PATH", boxes.Path().c_str(), 1);
            ErrorHandler::InstallSignalHandlers();
            std::thread([] { abort(); }).join();
        },
        testing::ExitedWithCode(1), "\\[Engine Crash\\] FATAL ERROR: .*SIGABRT");
}
