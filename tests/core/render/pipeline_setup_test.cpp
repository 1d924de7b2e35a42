// Renderer set-up with the installation's shader files and with broken copies of them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "core/render/pipeline.h"
#include "tests/gfx/gl_test_window.h"
#include "tests/harness/own_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace gfx;

// A file that cannot be opened gives an empty string, which the shader test rules out with its
// assertions before it alters the text.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary that closes at the end of the statement, so the text is written out
// before the next set-up reads the file.
void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// Changes the first occurrence only and returns the text as it was when there is none. A pattern
// must therefore match the installed shader exactly; otherwise the copy stays intact and the case
// that expects a failure reports it.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Each test calls Init itself, because the tests differ in shader folder and materials. The
// objects that Init makes live in globals of the pipeline namespace, so they have to be cleared
// between tests or one test would see those of another.
class PipelineSetupTest : public GlWindowTest {
protected:
    void SetUp() override {
        KX_REQUIRE_WINDOW(w);
        // Checked before it becomes a path, since a path cannot be made from a null pointer. A
        // fatal failure here skips the test body, but TearDown still runs.
        ASSERT_NE(std::getenv("KX_BIN"), nullptr);
        root = std::getenv("KX_BIN");
        // Set again for each test, because the shadow map test leaves other values behind while it
        // runs.
        windowState::shadowMap = 1024;
        windowState::PName = scratch.string();
    }
    // Also runs after tests that have already called Shutdown, so a repeated Shutdown has to be
    // harmless.
    void TearDown() override {
        lit.reset();
        pipeline::Shutdown();
    }

    // Takes the target formats from the swap chain, so that the pipelines fit the window they draw
    // into. The result is only returned; a test that wants to draw must store it in lit, which
    // DrawTexturedQuad binds.
    RefPtr<PipelineState> Init(const fs::path& dir, const std::vector<materialProp>& materials = {}) {
        const SwapChainDesc& d = w.swapChain->GetDesc();
        return pipeline::Initialize(w.device.get(), d.ColorBufferFormat, d.DepthBufferFormat, dir.string().c_str(),
                                    materials);
    }

    // Draws a quad over the whole window with the lit pipeline, ambient 1 and no lights, so
    // the picture is the texture of the binding.
    void DrawTexturedQuad(ShaderResourceBinding* srb) {
        // The matrices below are identities, so these are clip coordinates: -1 to 1 spans the
        // window, and texture coordinates run from (0, 0) at the top left to (1, 1) at the bottom
        // right. Both triangles run clockwise on screen, as the renderer's meshes do.
        const pipeline::Vertex v[6] = {{{-1, 1, 0.5f}, {1, 1, 1}, {0, 0}},  {{1, 1, 0.5f}, {1, 1, 1}, {1, 0}},
                                       {{-1, -1, 0.5f}, {1, 1, 1}, {0, 1}}, {{-1, -1, 0.5f}, {1, 1, 1}, {0, 1}},
                                       {{1, 1, 0.5f}, {1, 1, 1}, {1, 0}},   {{1, -1, 0.5f}, {1, 1, 1}, {1, 1}}};
        BufferDesc bd;
        bd.Size = sizeof v;
        bd.BindFlags = BIND_VERTEX_BUFFER;
        bd.Usage = USAGE_IMMUTABLE;
        BufferData data{v, sizeof v};
        RefPtr<Buffer> vb = w.device->CreateBuffer(bd, &data);
        // A failed assertion leaves only this helper; the calling test goes on to its pixel
        // checks.
        ASSERT_TRUE(vb);
        pipeline::ObjectConstants c{};
        c.viewProj = c.model = c.shadowMatrix = float4x4::Identity();
        c.shadowParams = {1.0f / 1024, 0.005f, -1, 0};
        c.ambient = {1, 1, 1, 1};
        c.materialColor = {1, 1, 1, 1};
        c.materialParams = {0.5f, 0, 0, 0};
        w.context->SetRenderTargets(*w.swapChain);
        // Blue is none of the colours the tests look for (magenta, black, green), so a quad that
        // was not drawn cannot pass for a texture.
        const float clear[4] = {0, 0, 1, 1};
        w.context->ClearRenderTarget(clear);
        w.context->ClearDepthStencil(1.0f, 0);
        w.context->SetPipelineState(lit.get());
        w.context->SetVertexBuffer(vb.get(), 0);
        // Overwrites the object buffer that the renderer itself uses, and has to happen before the
        // draw that reads it.
        ASSERT_TRUE(w.context->UpdateBuffer(pipeline::s_ObjectBuffer.get(), 0, sizeof c, &c));
        w.context->CommitShaderResources(srb);
        w.context->Draw(6);
    }

    fs::path root;
    // Declared before scratch, which is initialised from its path; members are initialised in the
    // order of declaration.
    OwnFolder own;
    fs::path scratch = own.path();
    RefPtr<PipelineState> lit;
};

TEST_F(PipelineSetupTest, InstallationShadersCreateEveryObject) {
    lit = Init(root);
    ASSERT_TRUE(lit);
    EXPECT_EQ(lit->GetDesc().Name, "Lit scene with directional shadows PSO");
    EXPECT_TRUE(pipeline::s_ShadowPSO && pipeline::s_TransparentPSO && pipeline::s_OutlinePSO);
    EXPECT_TRUE(pipeline::s_SRB && pipeline::s_ColorSRB && pipeline::s_ShadowSRB && pipeline::s_OutlineSRB);
    EXPECT_TRUE(pipeline::s_ErrorTextureSRV && pipeline::s_SolidTextureSRV && pipeline::s_ShadowMapDSV);
    EXPECT_EQ(pipeline::s_ShadowMapSize, 1024);
    EXPECT_EQ(pipeline::s_ShadowMap->GetDesc().Width, 1024u);
    EXPECT_EQ(pipeline::s_ObjectBuffer->GetDesc().Size, 640u);

    // Shutdown forgets the map; a second set-up makes a new one of the same size.
    const Texture* first = pipeline::s_ShadowMap.get();
    lit.reset();
    pipeline::Shutdown();
    EXPECT_FALSE(pipeline::s_ShadowMap);
    // The size has to go back to 0 together with the map: a remembered 1024 without a map could
    // make a later size check believe that the map is still there.
    EXPECT_EQ(pipeline::s_ShadowMapSize, 0);
    lit = Init(root);
    ASSERT_TRUE(lit);
    EXPECT_TRUE(pipeline::s_ShadowMap);
    EXPECT_EQ(pipeline::s_ShadowMapSize, 1024);
    (void)first;
}

// The record is copied into the uniform buffer as raw bytes, so a member at another offset in the
// shader would silently read its neighbour's data. The test compares offsetof on the C++ side and
// the linked program's own answer with one list of numbers.
TEST_F(PipelineSetupTest, ConstantBlockOfTheShadersMatchesTheRecord) {
    lit = Init(root);
    ASSERT_TRUE(lit);
    const struct {
        const char* member;
        size_t offset;
    } table[] = {
        {"viewProj", offsetof(pipeline::ObjectConstants, viewProj)},
        {"model", offsetof(pipeline::ObjectConstants, model)},
        {"shadowMatrix", offsetof(pipeline::ObjectConstants, shadowMatrix)},
        {"shadowParams", offsetof(pipeline::ObjectConstants, shadowParams)},
        {"ambient", offsetof(pipeline::ObjectConstants, ambient)},
        {"materialColor", offsetof(pipeline::ObjectConstants, materialColor)},
        {"materialParams", offsetof(pipeline::ObjectConstants, materialParams)},
        {"lightPositions[0]", offsetof(pipeline::ObjectConstants, lightPositions)},
        {"lightColors[0]", offsetof(pipeline::ObjectConstants, lightColors)},
        {"lightDirections[0]", offsetof(pipeline::ObjectConstants, lightDirections)},
    };
    // The record's offsets are the Part's table; the shader's block must agree with them.
    const size_t expected[] = {0, 64, 128, 192, 208, 224, 240, 256, 384, 512};
    const GLuint program = lit->GetNativeHandle();
    GLint blockSize = 0;
    const GLuint block = glGetUniformBlockIndex(program, "Constants");
    ASSERT_NE(block, GL_INVALID_INDEX);
    glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_DATA_SIZE, &blockSize);
    // The last array starts at 512 and, like the two before it, takes 128 bytes (384 - 256), which
    // gives 640.
    EXPECT_EQ(blockSize, 640);
    for (size_t i = 0; i < std::size(table); ++i) {
        EXPECT_EQ(table[i].offset, expected[i]) << table[i].member;
        // OpenGL names the members of a block with an instance name after the block, as in
        // Constants.model, and lists an array of plain values under its first element; hence the
        // [0] in the table.
        const std::string name = std::string("Constants.") + table[i].member;
        const GLuint index = glGetProgramResourceIndex(program, GL_UNIFORM, name.c_str());
        ASSERT_NE(index, GL_INVALID_INDEX) << name;
        const GLenum prop = GL_OFFSET;
        // If the query writes nothing, -1 becomes a huge size_t in the comparison and the check
        // fails.
        GLint offset = -1;
        glGetProgramResourceiv(program, GL_UNIFORM, index, 1, &prop, 1, nullptr, &offset);
        EXPECT_EQ(static_cast<size_t>(offset), expected[i]) << name;
    }
}

// Each case spoils one thing and keeps the other files as installed, so a set-up that succeeds
// points to the one check that did not catch it.
TEST_F(PipelineSetupTest, BrokenOrMissingShaderFilesFailTheSetUp) {
    const std::string shader = ReadText(root / "Shaders/shader.hlsl");
    const std::string shadow = ReadText(root / "Shaders/shadow.hlsl");
    const std::string constants = ReadText(root / "Shaders/constants.hlsl");
    ASSERT_FALSE(shader.empty());
    ASSERT_FALSE(constants.empty());
    const struct {
        const char* what;
        std::string shaderText;  // empty: file missing
        std::string shadowText;
        std::string constantsText;
    } cases[] = {
        {"shader.hlsl missing", "", shadow, constants},
        {"shadow.hlsl missing", shader, "", constants},
        {"the shared constants missing", shader, shadow, ""},
        {"no PSOutline", Replace(shader, "float4 PSOutline(", "float4 PSOther("), shadow, constants},
        {"PS without g_Texture", Replace(shader, "float4 tex = g_Texture.Sample(g_Texture_sampler, input.uv);",
                                         "float4 tex = float4(1, 1, 1, 1);"), shadow, constants},
        {"syntax error", Replace(shader, "float4 PS(PSInput input)", "float4 PS(PSInput input"), shadow, constants},
        {"shadow VS without Constants", shader,
         Replace(shadow, "return mul(mul(float4(input.position, 1.0), model), viewProj);",
                 "return float4(input.position, 1.0);"), constants},
    };
    for (const auto& c : cases) {
        const fs::path dir = scratch / "install";
        // Clears what the previous case wrote. The second case leaves out shadow.hlsl, which the
        // first one had put there; without this it would be found and the set-up would not fail as
        // expected.
        fs::remove_all(dir);
        fs::create_directories(dir / "Shaders");
        if (!c.shaderText.empty()) WriteText(dir / "Shaders/shader.hlsl", c.shaderText);
        if (!c.shadowText.empty()) WriteText(dir / "Shaders/shadow.hlsl", c.shadowText);
        if (!c.constantsText.empty()) WriteText(dir / "Shaders/constants.hlsl", c.constantsText);
        EXPECT_FALSE(Init(dir)) << c.what;
        pipeline::Shutdown();
        // Looks at the globals after Shutdown, so it shows that a set-up that stopped halfway can
        // be cleared completely, whichever step it failed at.
        EXPECT_FALSE(pipeline::s_ShadowMap || pipeline::s_SRB || pipeline::s_ShadowPSO) << c.what;
    }
    // The three files as installed make a working set.
    WriteText(scratch / "install/Shaders/shader.hlsl", shader);
    WriteText(scratch / "install/Shaders/shadow.hlsl", shadow);
    WriteText(scratch / "install/Shaders/constants.hlsl", constants);
    // Same folder and same way of writing as in the loop, so the failures above come from the
    // altered or absent texts and not from running outside the installation.
    EXPECT_TRUE(Init(scratch / "install"));
    pipeline::Shutdown();
    // The other arguments are valid in both calls, so the null device and the empty folder are
    // each refused on their own account.
    EXPECT_FALSE(pipeline::Initialize(nullptr, TEX_FORMAT_RGBA8_UNORM_SRGB, TEX_FORMAT_D32_FLOAT, root.c_str(), {}));
    EXPECT_FALSE(pipeline::Initialize(w.device.get(), TEX_FORMAT_RGBA8_UNORM_SRGB, TEX_FORMAT_D32_FLOAT, "", {}));
}

TEST_F(PipelineSetupTest, ErrorTextureIsTheMagentaAndBlackChecker) {
    lit = Init(root);
    ASSERT_TRUE(lit);
    DrawTexturedQuad(pipeline::s_SRB.get());
    w.Save("pipeline_error_texture");
    // The 64 texels stretch over 128 pixels: 8-texel squares are 16 pixels wide.
    const struct {
        int x, y;
        bool magenta;
    } cases[] = {{4, 4, true}, {20, 4, false}, {20, 20, true}, {4, 20, false}, {123, 123, true}, {107, 123, false}};
    // A square is magenta when x / 16 + y / 16 is even: (20, 4) gives 1 + 0, black; (107, 123)
    // gives 6 + 7, black; (123, 123) gives 7 + 7, magenta. The points lie at least 4 pixels inside
    // their squares, away from any blending at the edges.
    for (const auto& c : cases)
        EXPECT_TRUE(c.magenta ? Near(w.Pixel(c.x, c.y), 255, 0, 255) : Near(w.Pixel(c.x, c.y), 0, 0, 0))
            << c.x << "," << c.y;
}

// The entries are matched to the materials by position, so a material without a usable texture
// must leave an empty entry and not shift the ones after it.
TEST_F(PipelineSetupTest, EveryMaterialGetsItsEntryAndMissingTexturesNone) {
    // A 2x2 BMP written by hand: bottom-up rows of BGR with 2 bytes of padding.
    const uint8_t bmp[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0,
                           24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                           0, 255, 0, 0, 255, 0, 0, 0,   // bottom row: green, green
                           0, 255, 0, 0, 255, 0, 0, 0};  // top row: green, green
    // An output stream does not create folders, so without this the file would not be written and
    // the first material would fail as well.
    fs::create_directories(scratch / "Textures");
    std::ofstream(scratch / "Textures/green.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
    std::vector<materialProp> materials(3);
    materials[0].TexPath = "Textures/green.bmp";  // found under the project directory
    materials[1].TexPath = "";                    // colour only
    materials[2].TexPath = "Textures/missing.png";

    ::testing::internal::CaptureStderr();
    lit = Init(root, materials);
    // Taken before the assertion, so that the capture has ended even if the test returns there.
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(lit);
    ASSERT_EQ(pipeline::s_MaterialTextures.size(), 3u);
    EXPECT_TRUE(pipeline::s_MaterialTextures[0].srb && pipeline::s_MaterialTextures[0].view);
    // An empty path is not an error: the exact comparison of the error text below leaves room for
    // the message about the missing file only.
    EXPECT_FALSE(pipeline::s_MaterialTextures[1].srb || pipeline::s_MaterialTextures[1].texture);
    EXPECT_FALSE(pipeline::s_MaterialTextures[2].srb || pipeline::s_MaterialTextures[2].texture);
    // Neither the working directory nor the project has it: the path stays as given.
    EXPECT_EQ(errors, "Failed to load material texture: Textures/missing.png\n");

    DrawTexturedQuad(pipeline::s_MaterialTextures[0].srb.get());
    EXPECT_TRUE(Near(w.Pixel(64, 64), 0, 255, 0));

    // The same path list loads nothing again and reports nothing.
    ::testing::internal::CaptureStderr();
    // Changes a material without changing its path. The missing file is what makes a reload
    // visible: a second attempt would print its message again, so empty output means that nothing
    // was tried.
    materials[0].color = {0.5f, 0.5f, 0.5f};
    pipeline::EnsureMaterialTextures(w.device.get(), lit, materials);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The cases run in order on one renderer and build on each other: the first makes a 2048 map, the
// next three must leave it alone, and the last shows that a valid size is still accepted after
// refusals.
TEST_F(PipelineSetupTest, ShadowMapSizeBeyondTheDeviceLimitKeepsTheCurrentMap) {
    lit = Init(root);
    ASSERT_TRUE(lit);
    const struct {
        int32_t requested;
        int32_t afterwards;
        uint32_t mapWidth;
    } cases[] = {
        {2048, 2048, 2048},
        {static_cast<int32_t>(w.device->GetMaxTextureSize()) * 2, 2048, 2048},
        {-5, 2048, 2048},
        {0, 2048, 2048},
        {1024, 1024, 1024},
    };
    for (const auto& c : cases) {
        windowState::shadowMap = c.requested;
        // True is expected exactly when the request is the size in use afterwards: 2048 and 1024
        // are taken, while twice the device limit, -5 and 0 give false.
        EXPECT_EQ(pipeline::EnsureShadowMap(w.device.get()), c.requested == c.afterwards) << c.requested;
        // A refused request is also written back: after asking for -5 the setting reads 2048
        // again, so it keeps agreeing with the map that exists.
        EXPECT_EQ(windowState::shadowMap, c.afterwards) << c.requested;
        EXPECT_EQ(pipeline::s_ShadowMap->GetDesc().Width, c.mapWidth) << c.requested;
    }
}

}  // namespace
