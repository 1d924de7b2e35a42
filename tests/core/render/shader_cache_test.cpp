// The shader cache: where it keeps its entries, when an entry serves, and that a damaged, cut,
// stale or unwritable cache only costs a translation, never a wrong shader or a different frame.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "core/render/pipeline.h"
#include "core/render/shader_cache.h"
#include "core/render/shader_cache_entry.h"
#include "core/scene/shapes.h"
#include "runtime/camera.h"
#include "tests/gfx/gl_test_window.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary, so that entries compare byte for byte. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes the missing parent folders and replaces the old content in place. The stream is a
// temporary, so the file is closed before the function returns and the next read sees all of it.
void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A scratch folder named after the test, the cache inside it, nothing kept in memory; the
// folder goes when the test passes.
class CacheFolder {
public:
    // Needs a running test, because the folder takes the test's name. Whatever an earlier failed
    // run left there is removed first, so each test starts with no entries on disk or in memory.
    CacheFolder() {
        const char* out = std::getenv("KX_TEST_OUT");
        scratch = fs::path(out ? out : "test-output") /
                  ("shader_cache_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        const char* old = std::getenv("XDG_CACHE_HOME");
        hadOld = old != nullptr;
        // Copied, because the setenv below may invalidate the pointer that getenv returned.
        if (old) oldValue = old;
        UseCacheHome(scratch / "xdg");
        shaderCache::ClearMemory();
    }
    // Memory is cleared so that no translation made here can serve the next test. A variable that
    // was unset before is unset again, not left empty, and a failed test keeps its folder for
    // inspection.
    ~CacheFolder() {
        shaderCache::ClearMemory();
        if (hadOld) setenv("XDG_CACHE_HOME", oldValue.c_str(), 1);
        else unsetenv("XDG_CACHE_HOME");
        if (!::testing::Test::HasFailure()) fs::remove_all(scratch);
    }
    // Changes the variable for the whole process but leaves the translations in memory. A test
    // that wants the new folder to be consulted must also call ClearMemory.
    void UseCacheHome(const fs::path& home) { setenv("XDG_CACHE_HOME", home.c_str(), 1); }
    // This stays the folder under scratch/xdg even after UseCacheHome has pointed the cache
    // elsewhere.
    fs::path Entries() const { return scratch / "xdg" / "kelvara" / "shaders"; }
    // The files in the folder, or those with the extension (".entry", ".program").
    std::vector<fs::path> EntryFiles(const char* extension = nullptr) const {
        std::vector<fs::path> files;
        // With the error code, a folder that does not exist gives an empty list instead of an
        // exception; tests that expect nothing stored rely on this.
        std::error_code error;
        for (const auto& e : fs::directory_iterator(Entries(), error))
            if (!extension || e.path().extension() == extension) files.push_back(e.path());
        // Directory order is unspecified; sorting makes the list the same from call to call.
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path scratch;

private:
    bool hadOld = false;
    std::string oldValue;
};

// kTint comes only from the include, so editing tint.hlsl changes the translation while this
// source, and so the request, stays the same.
constexpr const char* kShader = R"(
#include "tint.hlsl"
struct PSInput
{
    float4 position : SV_Position;
    float2 uv : TEXCOORD;
};
Texture2D g_Texture;
SamplerState g_Texture_sampler;
float4 PS(PSInput input) : SV_Target
{
    return g_Texture.Sample(g_Texture_sampler, input.uv) * kTint;
}
)";

// A pixel shader that includes "Shaders/tint.hlsl" from a folder of the test.
struct TintShader {
    // The reader captures this, so the object must stay where it was built: a copy's reader would
    // still use the first object's root. The reader looks at the disk on each call, which lets a
    // test edit or remove the include between translations.
    explicit TintShader(const fs::path& root) : root(root) {
        WriteText(root / "Shaders" / "tint.hlsl", "static const float4 kTint = float4(1, 0.5, 0.25, 1);\n");
        request.source = kShader;
        request.sourceName = "Shaders/tint_ps.hlsl";
        request.entryPoint = "PS";
        request.stage = gfx::SHADER_TYPE_PIXEL;
        read = [this](const std::string& path, std::string& text) {
            std::error_code error;
            // A missing include is reported as false, so the caller can tell it from an include
            // that is empty.
            if (!fs::is_regular_file(this->root / path, error)) return false;
            text = ReadText(this->root / path);
            return true;
        };
    }
    // The translator's own output for the files as they are now.
    std::string Fresh() const {
        // Calls the translator directly, neither reading nor filling the cache, so the result can
        // serve as the reference for what the cache returns.
        std::string glsl, error;
        EXPECT_TRUE(gfx::TranslateHlslToGlsl(request.source, request.entryPoint, request.stage, "_sampler", glsl, error,
                                             request.sourceName, read))
            << error;
        return glsl;
    }
    // Returns where the text came from, which the tests compare along with the text itself. The
    // origin starts as Cached, so a call that never set it would fail the checks that expect
    // Translated.
    shaderCache::Origin Translate(std::string& glsl) const {
        std::string error;
        shaderCache::Origin origin = shaderCache::Origin::Cached;
        EXPECT_TRUE(shaderCache::Translate(request, read, glsl, error, &origin)) << error;
        return origin;
    }

    fs::path root;
    shaderCache::Request request;
    gfx::IncludeReader read;
};

TEST(ShaderCacheFolder, FollowsTheCacheHomeAndFallsBackToHome) {
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const std::string xdgValue = xdg ? xdg : "";
    // An unset, empty or relative cache home falls back to HOME, and a HOME that is empty or
    // relative too gives an empty path. So "relative/cache" with "/home/me" gives
    // "/home/me/.cache/kelvara/shaders", while "relative" with "also/relative" gives "".
    const struct {
        const char* cacheHome;  // null: unset
        const char* home;
        const char* folder;
    } cases[] = {
        {"/var/cache/me", "/home/me", "/var/cache/me/kelvara/shaders"},
        {nullptr, "/home/me", "/home/me/.cache/kelvara/shaders"},
        {"", "/home/me", "/home/me/.cache/kelvara/shaders"},
        {"relative/cache", "/home/me", "/home/me/.cache/kelvara/shaders"},
        {nullptr, "", ""},
        {"relative", "also/relative", ""},
    };
    for (const auto& c : cases) {
        if (c.cacheHome) setenv("XDG_CACHE_HOME", c.cacheHome, 1);
        else unsetenv("XDG_CACHE_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(shaderCache::Folder(), fs::path(c.folder)) << (c.cacheHome ? c.cacheHome : "(unset)") << " " << c.home;
    }
    // The loop uses EXPECT, not ASSERT, so a failed case still reaches these lines and later tests
    // get their environment back.
    setenv("HOME", home.c_str(), 1);
    if (xdg) setenv("XDG_CACHE_HOME", xdgValue.c_str(), 1);
    else unsetenv("XDG_CACHE_HOME");
}

TEST(ShaderCache, SecondTranslationComesFromTheEntryOnDisk) {
    CacheFolder cache;
    TintShader shader(cache.scratch / "install");
    std::string first, second;
    EXPECT_EQ(shader.Translate(first), shaderCache::Origin::Translated);
    EXPECT_EQ(first, shader.Fresh());
    ASSERT_EQ(cache.EntryFiles().size(), 1u);
    struct stat folder {};
    ASSERT_EQ(stat(cache.Entries().c_str(), &folder), 0);
    // The mask keeps only the permission bits: the folder is open to its owner and closed to group
    // and others.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    shaderCache::ClearMemory();  // as in the next run of the program
    EXPECT_EQ(shader.Translate(second), shaderCache::Origin::Cached);
    EXPECT_EQ(second, first);

    // Another entry point of the same text is an entry of its own.
    shaderCache::Request vertex;
    vertex.source = "float4 VS(float3 p : ATTRIB0) : SV_Position { return float4(p, 1); }";
    vertex.entryPoint = "VS";
    vertex.stage = gfx::SHADER_TYPE_VERTEX;
    std::string glsl, error;
    // The empty reader is enough here because this source includes nothing.
    ASSERT_TRUE(shaderCache::Translate(vertex, {}, glsl, error)) << error;
    EXPECT_EQ(cache.EntryFiles().size(), 2u);
}

TEST(ShaderCache, ChangedOrMissingIncludeIsTranslatedAgain) {
    CacheFolder cache;
    TintShader shader(cache.scratch / "install");
    std::string before, after;
    shader.Translate(before);
    WriteText(shader.root / "Shaders" / "tint.hlsl", "static const float4 kTint = float4(0.25, 1, 0.5, 1);\n");
    // The first pass finds the stale translation still in memory, the second only on disk, so both
    // places must check the include's text. Each pass ends by writing another tint, which makes
    // the entry stale again: the first leaves (1, 1, 1, 1) for the second to find.
    for (bool inMemory : {true, false}) {
        if (!inMemory) shaderCache::ClearMemory();
        EXPECT_EQ(shader.Translate(after), shaderCache::Origin::Translated) << inMemory;
        EXPECT_EQ(after, shader.Fresh());
        EXPECT_NE(after, before);
        // The entry now holds the new text: the next run finds it.
        shaderCache::ClearMemory();
        // Memory was just cleared, so Cached here can only mean the file on disk.
        EXPECT_EQ(shader.Translate(after), shaderCache::Origin::Cached);
        WriteText(shader.root / "Shaders" / "tint.hlsl", inMemory ? "static const float4 kTint = float4(1, 1, 1, 1);\n"
                                                                  : "static const float4 kTint = float4(0, 0, 1, 1);\n");
    }

    // An include that is gone fails as the translator fails, rather than serving the old text.
    fs::remove(shader.root / "Shaders" / "tint.hlsl");
    std::string glsl, error;
    EXPECT_FALSE(shaderCache::Translate(shader.request, shader.read, glsl, error));
    EXPECT_NE(error.find("tint.hlsl"), std::string::npos) << error;
}

// Every way an entry can be unusable: the translation is made afresh, and the entry repaired.
TEST(ShaderCache, DamagedEntriesAreTranslatedAgainAndRewritten) {
    CacheFolder cache;
    TintShader shader(cache.scratch / "install");
    std::string reference;
    shader.Translate(reference);
    ASSERT_EQ(cache.EntryFiles().size(), 1u);
    // The path is kept for all the cases, since a repaired entry must come back under the same
    // name.
    const fs::path entry = cache.EntryFiles()[0];
    const std::string good = ReadText(entry);
    shaderCache::Entry decoded;
    ASSERT_TRUE(shaderCache::Decode(good, decoded));
    // Encodes a complete entry with one field changed. Its bytes are well formed, so the cache has
    // to refuse it by comparing the fields with the request and the includes. Each call starts
    // from a fresh copy, so changes do not add up.
    const auto reencoded = [&](const std::function<void(shaderCache::Entry&)>& change) {
        shaderCache::Entry e = decoded;
        change(e);
        return shaderCache::Encode(e);
    };
    std::string flipped = good;
    // Flips a single bit in the middle of the file and leaves the size as it was, so a check of
    // lengths alone would not notice.
    flipped[flipped.size() / 2] ^= 0x20;
    std::string hugeLength = good;
    // The magic takes 10 bytes and the length after it 8, lowest byte first, so its top byte is at
    // offset 17. Setting that to 0x7f gives a length above 9 * 10^18, far past the end of any
    // file.
    hugeLength[10 + 7] = '\x7f';  // the top byte of the first field's length

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"one byte changed", flipped},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"cut by one byte", good.substr(0, good.size() - 1)},
        {"one byte more", good + "x"},
        {"empty", ""},
        {"magic alone", good.substr(0, 10)},
        {"a length past the end", hugeLength},
        {"text of another kind", "#version 450\nvoid main() {}\n"},
        {"another translator", reencoded([](shaderCache::Entry& e) { e.identity += " (older)"; })},
        {"another stage", reencoded([](shaderCache::Entry& e) { e.stage = "vertex"; })},
        {"another entry point", reencoded([](shaderCache::Entry& e) { e.entryPoint = "PS2"; })},
        {"another sampler suffix", reencoded([](shaderCache::Entry& e) { e.samplerSuffix = "_s"; })},
        {"another source name", reencoded([](shaderCache::Entry& e) { e.sourceName = "Shaders/other.hlsl"; })},
        {"another source", reencoded([](shaderCache::Entry& e) { e.source += "\n"; })},
        {"another include text", reencoded([](shaderCache::Entry& e) { e.includes.at(0).second += "\n"; })},
        {"another include", reencoded([](shaderCache::Entry& e) { e.includes.at(0).first = "Shaders/gone.hlsl"; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(entry, c.bytes);
        // Without this the good translation in memory would answer and the damaged file would not
        // be opened.
        shaderCache::ClearMemory();
        std::string glsl;
        EXPECT_EQ(shader.Translate(glsl), shaderCache::Origin::Translated);
        EXPECT_EQ(glsl, reference);
        // The rewritten entry must equal the first byte for byte, so an entry may hold nothing
        // that varies between runs, such as a time. It also means that each case starts from a
        // repaired cache.
        EXPECT_EQ(ReadText(entry), good);
        EXPECT_EQ(cache.EntryFiles().size(), 1u);  // no temporary file left beside it
    }
}

TEST(ShaderCache, EntryNamesThatAreNotFilesAreNeverFollowedOrBlocking) {
    CacheFolder cache;
    TintShader shader(cache.scratch / "install");
    std::string reference;
    shader.Translate(reference);
    const fs::path entry = cache.EntryFiles().at(0);

    // A link: replaced by the entry, its target untouched.
    const fs::path target = cache.scratch / "someone_elses_file";
    WriteText(target, "keep me\n");
    fs::remove(entry);
    fs::create_symlink(target, entry);
    shaderCache::ClearMemory();
    std::string glsl;
    EXPECT_EQ(shader.Translate(glsl), shaderCache::Origin::Translated);
    EXPECT_EQ(glsl, reference);
    EXPECT_EQ(ReadText(target), "keep me\n");
    // Both checks are needed: is_regular_file follows links, so it would also be true for a link
    // to the target.
    EXPECT_FALSE(fs::is_symlink(entry));
    EXPECT_TRUE(fs::is_regular_file(entry));

    // A FIFO: neither read (which would wait for a writer) nor kept.
    fs::remove(entry);
    // Opening a FIFO for reading normally blocks until a writer comes, so a cache that opened it
    // that way would hang the test here instead of failing it.
    ASSERT_EQ(mkfifo(entry.c_str(), 0600), 0);
    shaderCache::ClearMemory();
    EXPECT_EQ(shader.Translate(glsl), shaderCache::Origin::Translated);
    EXPECT_EQ(glsl, reference);
    EXPECT_TRUE(fs::is_regular_file(entry));

    // A folder: the translation stands, the folder stays.
    fs::remove(entry);
    // The inner folder keeps the entry's folder from being empty, so neither a rename over it nor
    // a plain remove can take its place. Storing must fail and the translation still be returned.
    fs::create_directories(entry / "inside");
    shaderCache::ClearMemory();
    EXPECT_EQ(shader.Translate(glsl), shaderCache::Origin::Translated);
    EXPECT_EQ(glsl, reference);
    EXPECT_TRUE(fs::is_directory(entry / "inside"));
}

// Caches that cannot be written: each start translates, none fails.
TEST(ShaderCache, UnwritableCacheOnlyCostsTheTranslation) {
    CacheFolder cache;
    TintShader shader(cache.scratch / "install");
    const std::string reference = shader.Fresh();

    // A file where the folder belongs (a read-only folder means nothing to root).
    WriteText(cache.scratch / "file", "not a folder\n");
    // No folder can be made below a regular file, whatever the user's rights, so every attempt to
    // store fails.
    cache.UseCacheHome(cache.scratch / "file" / "xdg");
    std::string glsl;
    EXPECT_EQ(shader.Translate(glsl), shaderCache::Origin::Translated);
    EXPECT_EQ(glsl, reference);
    // Within the run the translation is kept in memory all the same.
    EXPECT_EQ(shader.Translate(glsl), shaderCache::Origin::Cached);
    EXPECT_EQ(glsl, reference);
    shaderCache::ClearMemory();
    EXPECT_EQ(shader.Translate(glsl), shaderCache::Origin::Translated);

    // A full disk, as a file-size limit of 64 bytes in a child process.
    cache.UseCacheHome(cache.scratch / "xdg");
    shaderCache::ClearMemory();
    // The limit cannot be raised again without privilege, so it is set in a child, which inherits
    // the cache folder and the empty memory. What the child translates stays in its own memory and
    // cannot serve the parent later.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Writing past the limit raises SIGXFSZ, which kills the process by default. Ignored, it
        // lets the write fail with an error the cache can handle, as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string out, error;
        const bool ok = shaderCache::Translate(shader.request, shader.read, out, error);
        // The exit status carries the verdict, since a failed EXPECT in the child would not reach
        // the parent. _exit skips destructors and exit handlers, so the child does not flush the
        // inherited test output a second time.
        _exit(ok && out == reference ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(cache.EntryFiles().empty()) << "neither a cut entry nor a temporary file stays";
    // With room to write again, the same request is translated and stored, so the failed attempt
    // has left nothing that blocks a later one.
    EXPECT_EQ(shader.Translate(glsl), shaderCache::Origin::Translated);
    EXPECT_EQ(cache.EntryFiles().size(), 1u);
}

TEST(ShaderCache, FailedTranslationsAreNotStored) {
    CacheFolder cache;
    shaderCache::Request broken;
    broken.source = "float4 PS() : SV_Target { return undefinedThing; }";
    broken.entryPoint = "PS";
    broken.stage = gfx::SHADER_TYPE_PIXEL;
    std::string glsl, error;
    EXPECT_FALSE(shaderCache::Translate(broken, {}, glsl, error));
    EXPECT_NE(error.find("undefinedThing"), std::string::npos) << error;
    EXPECT_TRUE(cache.EntryFiles().empty());
    // The second call must fail as well: a failure may not be remembered in memory and then served
    // as a result.
    EXPECT_FALSE(shaderCache::Translate(broken, {}, glsl, error));
}

// The renderer's frames with every state of the cache, against frames whose shaders were all
// translated afresh and whose programs were all linked: the same pixels, byte for byte. Mesa's
// own cache, which the driver's program binaries need, is on in a folder of this suite.
class ShaderCacheFrames : public ::testing::Test {
protected:
    static constexpr int kSize = 128;

    // The name is fixed, not taken from a test, because the suite's set-up and tear-down run when
    // no test is current.
    static fs::path MesaCache() {
        const char* out = std::getenv("KX_TEST_OUT");
        return fs::path(out ? out : "test-output") / "shader_cache_frames_mesa";
    }
    // The variables are set before the window is made, because Mesa reads them when the driver
    // starts. The folder is emptied first, so nothing from an earlier run is reused.
    static void SetUpTestSuite() {
        fs::remove_all(MesaCache());
        unsetenv("MESA_SHADER_CACHE_DISABLE");
        setenv("MESA_SHADER_CACHE_DIR", MesaCache().c_str(), 1);
        window = new GlTestWindow(kSize, kSize);
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
        if (!::testing::Test::HasFailure()) fs::remove_all(MesaCache());
    }

    // Builds the pipelines, draws a fixed scene, reads the pixels back and shuts the renderer
    // down, so each call has to fetch its shaders and programs again. The scene and settings must
    // not vary between calls, or the frames could not be compared. Translations stay in the
    // cache's memory, so callers clear it when the files should be read. Returns an empty vector
    // if the pipeline cannot be built.
    std::vector<unsigned char> Frame(const char* name) {
        const gfx::SwapChainDesc& d = w.swapChain->GetDesc();
        windowState::shadowMap = 1024;
        windowState::ambientIntensity = 0.05f;
        windowState::currentShape = 1;  // an outline too
        windowState::PName = cache.scratch.string();
        std::vector<materialProp> materials(2);
        materials[0].color = {0.9f, 0.6f, 0.2f};
        materials[1].color = {0.2f, 0.4f, 0.9f};
        materials[1].transparency = 0.5f;
        gfx::RefPtr<gfx::PipelineState> lit = pipeline::Initialize(
            w.device.get(), d.ColorBufferFormat, d.DepthBufferFormat, std::getenv("KX_BIN"), materials);
        EXPECT_TRUE(lit);
        if (!lit) return {};
        std::vector<shapeProp> scene(4);
        // Only the first three shapes are cubes with a mesh; the fourth is the directional light.
        for (int i = 0; i < 3; ++i) {
            scene[i].type = kCube;
            Shapes::CreateMesh(scene[i], 0);
        }
        scene[0].scale = {8, 0.2f, 8};
        scene[0].position = {0, -1, 0};
        scene[0].MatAssignments[-1] = 0;
        scene[1].rotation = {20, 35, 0};
        scene[1].MatAssignments[-1] = 0;
        scene[2].position = {0.8f, 0, -1};
        scene[2].scale = {0.6f, 0.6f, 0.6f};
        // The second material has transparency 0.5, so this cube brings the transparent pipeline
        // into the picture.
        scene[2].MatAssignments[-1] = 1;
        scene[3].type = kDLight;
        scene[3].lightDirection = {-0.5f, -1, 0.3f};
        scene[3].lightIntensity = 0.8f;
        CameraState cam;
        cam.position = {0, 1.5f, -4};
        cam.forward = {0, -0.35f, 1};
        cam.projection = camera::Projection(60, kSize, kSize);
        pipeline::RenderToTargets(lit, w.context.get(), w.swapChain->GetCurrentBackBufferRTV(),
                                  w.swapChain->GetDepthBufferDSV(), kSize, kSize, camera::View(cam) * cam.projection,
                                  w.device.get(), scene, materials);
        w.Save((cache.scratch.filename() / name).string());
        // Four bytes a pixel and rows without padding: 128 * 128 * 4 = 65536 bytes, which
        // glReadPixels fills completely.
        std::vector<unsigned char> pixels(kSize * kSize * 4);
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Our own reference goes before Shutdown, so this function holds no pipeline state when
        // the renderer is torn down.
        lit.reset();
        pipeline::Shutdown();
        return pixels;
    }
    // Rewrites the chosen files in place, all of them when the extension is null, then clears
    // memory so that the next frame must read the changed files. The list is gathered before the
    // first write, so writing does not disturb the walk through the folder.
    void ForEach(const char* extension, const std::function<std::string(const std::string&)>& change) {
        for (const fs::path& file : cache.EntryFiles(extension)) WriteText(file, change(ReadText(file)));
        shaderCache::ClearMemory();
    }
    // Inode numbers of the folder's files: a file written anew (renamed into place) gets another.
    std::map<fs::path, ino_t> Inodes() {
        std::map<fs::path, ino_t> inodes;
        for (const fs::path& file : cache.EntryFiles()) {
            struct stat info {};
            stat(file.c_str(), &info);
            inodes[file] = info.st_ino;
        }
        return inodes;
    }

    // One window serves the suite. It must exist before a fixture is constructed, because w is
    // bound to it at that moment; the cache folder, by contrast, is new for each test.
    static GlTestWindow* window;
    GlTestWindow& w = *window;
    CacheFolder cache;
};

GlTestWindow* ShaderCacheFrames::window = nullptr;

TEST_F(ShaderCacheFrames, EveryStateOfTheCacheDrawsTheSamePicture) {
    ASSERT_TRUE(w.Ok());
    ASSERT_NE(std::getenv("KX_BIN"), nullptr);
    GLint formats = 0;
    // Without a binary format there could be no .program files, and the counts below would fail
    // for a reason unrelated to the cache.
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    ASSERT_GT(formats, 0) << "the driver keeps no program binaries";
    WriteText(cache.scratch / "file", "");
    cache.UseCacheHome(cache.scratch / "file" / "xdg");  // nothing stored: translated and linked
    const std::vector<unsigned char> reference = Frame("shader_cache_uncached");
    ASSERT_FALSE(reference.empty());
    int lit = 0;
    // Keeps an empty or black frame from passing as the reference. The first material's colour is
    // about (230, 153, 51) in bytes, which meets both bounds; the second's, about (51, 102, 230),
    // meets neither. The step of 4 goes from pixel to pixel, with red at i and blue at i + 2.
    for (size_t i = 0; i < reference.size(); i += 4) lit += reference[i] > 140 && reference[i + 2] < 120;
    EXPECT_GT(lit, 200) << "the orange cube and floor show";

    cache.UseCacheHome(cache.scratch / "xdg");
    // The reference frame left its translations in memory; with them the next frame would not be a
    // cold start.
    shaderCache::ClearMemory();
    EXPECT_EQ(Frame("shader_cache_cold"), reference);
    // Four shaders; three programs (the lit and the transparent pipelines share one).
    EXPECT_EQ(cache.EntryFiles(".entry").size(), 4u);
    EXPECT_EQ(cache.EntryFiles(".program").size(), 3u);
    // Four and three make seven, so there is no room for a temporary file or any other kind of
    // file.
    EXPECT_EQ(cache.EntryFiles().size(), 7u);
    // Inodes are compared because a file rewritten with the same bytes would look unchanged by its
    // content.
    const auto stored = Inodes();
    shaderCache::ClearMemory();
    EXPECT_EQ(Frame("shader_cache_warm"), reference);
    EXPECT_EQ(Inodes(), stored) << "a warm start rewrites nothing";

    const struct {
        const char* what;
        const char* files;  // extension, or null for all
        std::function<std::string(const std::string&)> change;
    } damages[] = {
        {"one byte changed", nullptr,
         [](const std::string& bytes) {
             std::string damaged = bytes;
             // Changes one bit near the end and keeps the length, in entries and program files
             // alike.
             damaged[damaged.size() - 20] ^= 0x01;
             return damaged;
         }},
        {"cut", nullptr, [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 3); }},
        // Intact entries whose GLSL the driver refuses (damage no check sees): translated afresh.
        {"GLSL the driver refuses", ".entry",
         [](const std::string& bytes) {
             shaderCache::Entry e;
             EXPECT_TRUE(shaderCache::Decode(bytes, e));
             e.glsl = "#version 450\nthis is not a shader\n";
             return shaderCache::Encode(e);
         }},
        // Intact program entries whose binary the driver refuses: linked afresh.
        {"a binary the driver refuses", ".program",
         [](const std::string& bytes) {
             std::string key, binary;
             EXPECT_TRUE(shaderCache::DecodeProgram(bytes, key, binary));
             // Key and length stay as they were, so the entry still matches its program and only
             // the driver can refuse the binary.
             return shaderCache::EncodeProgram(key, std::string(binary.size(), '\x5a'));
         }},
    };
    // Each damage is done to files the previous round repaired. The first frame must draw
    // correctly in spite of it. Memory is then cleared, so the second frame starts from the files
    // the first one left, and the count shows that they were replaced, not added to.
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        ForEach(d.files, d.change);
        EXPECT_EQ(Frame("shader_cache_damaged"), reference);
        shaderCache::ClearMemory();
        EXPECT_EQ(Frame("shader_cache_repaired"), reference);
        EXPECT_EQ(cache.EntryFiles().size(), 7u);
    }
}

}  // namespace
