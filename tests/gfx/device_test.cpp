// The device under a real GL context: HLSL shaders translated at run time draw known
// pictures whose pixels are read back.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/device.h"
#include "tests/gfx/gl_test_window.h"

namespace {

using namespace gfx;

// One source for most of the tests; MakeShader compiles one entry point of it at a time. Each
// texture is paired with a sampler called by the texture's name plus _sampler, and the shader
// failure test shows that another sampler name is refused.
const char* kShaders = R"(
cbuffer Constants
{
    float4x4 transform;
    float4 tint;
};
Texture2D g_Texture;
SamplerState g_Texture_sampler;
Texture2D g_ShadowMap;
SamplerComparisonState g_ShadowMap_sampler;

struct VSInput { float3 position : ATTRIB0; float2 uv : ATTRIB1; };
struct PSInput { float4 position : SV_Position; float2 uv : TEXCOORD; };

PSInput VS(VSInput input)
{
    PSInput output;
    output.position = mul(float4(input.position, 1.0), transform);
    output.uv = input.uv;
    return output;
}
float4 PSColor(PSInput input) : SV_Target { return tint; }
float4 PSTexture(PSInput input) : SV_Target { return g_Texture.Sample(g_Texture_sampler, input.uv) * tint; }
// White where the stored depth is at least the reference depth tint.x.
float4 PSCompare(PSInput input) : SV_Target
{
    float lit = g_ShadowMap.SampleCmp(g_ShadowMap_sampler, input.uv, tint.x);
    return float4(lit, lit, lit, 1.0);
}
)";

// Must agree with the input layout in MakePipeline: position at byte 0, uv at byte 12 and a stride
// of 20 bytes.
struct Vert {
    float x, y, z, u, v;
};

// Mirrors the cbuffer in kShaders: 64 bytes of matrix followed by 16 of tint, 80 in all with no
// padding. The shader reads the matrix column by column, so an asymmetric one has to be stored
// transposed.
struct Constants {
    float transform[16];
    float tint[4];
};

// Gives each test a cleared window and one constant buffer shared by its pipelines. A test builds
// a pipeline, creates a resource binding from it, sets any textures on that binding, and then
// draws and reads pixels back.
class DeviceTest : public GlWindowTest {
protected:
    void SetUp() override {
        KX_REQUIRE_WINDOW(w);
        w.context->SetRenderTargets(*w.swapChain);
        const float clear[4] = {0, 0, 0, 1};
        w.context->ClearRenderTarget(clear);
        // Depth starts at the far end, so the first quad at a smaller depth is drawn.
        w.context->ClearDepthStencil(1.0f, 0);
        BufferDesc cb;
        cb.Name = "test constants";
        cb.Size = sizeof(Constants);
        cb.BindFlags = BIND_UNIFORM_BUFFER;
        cb.Usage = USAGE_DEFAULT;
        constants = w.device->CreateBuffer(cb);
        ASSERT_TRUE(constants);
    }

    // Gives a null pointer when the shader cannot be built; a caller that passes errors gets the
    // message there. The failure test replaces source with its own text.
    RefPtr<Shader> MakeShader(const char* entry, SHADER_TYPE type, std::string* errors = nullptr,
                              const char* source = kShaders) {
        ShaderCreateInfo ci;
        ci.Desc.Name = entry;
        ci.Desc.ShaderType = type;
        ci.EntryPoint = entry;
        ci.Source = source;
        return w.device->CreateShader(ci, errors);
    }

    // A null ps gives a depth-only pipeline with no pixel shader and no colour target. dsv is the
    // format of the depth target that will be bound, D16 for the depth texture of the comparison
    // test. The result is null if a shader failed, so callers check it before use.
    RefPtr<PipelineState> MakePipeline(const char* ps, TEXTURE_FORMAT dsv = TEX_FORMAT_D32_FLOAT) {
        GraphicsPipelineDesc d;
        d.Name = ps ? ps : "depth only";
        d.pVS = MakeShader("VS", SHADER_TYPE_VERTEX);
        if (ps) d.pPS = MakeShader(ps, SHADER_TYPE_PIXEL);
        if (!d.pVS || (ps && !d.pPS)) return {};
        d.InputLayout = {{0, 3, VT_FLOAT32, false, 0, sizeof(Vert)}, {1, 2, VT_FLOAT32, false, 12, sizeof(Vert)}};
        d.NumRenderTargets = ps ? 1 : 0;
        // The target encodes colours as sRGB. The tests draw channels of 0 and 1, the two values
        // this encoding leaves alone, so pixels can be compared with 0 and 255 directly.
        d.RTVFormat = TEX_FORMAT_RGBA8_UNORM_SRGB;
        d.DSVFormat = dsv;
        // Without culling the winding of the test shapes does not matter.
        d.RasterizerDesc.CullMode = CULL_MODE_NONE;
        // Mutable variables are set on a resource binding, not on the pipeline. Both textures are
        // listed for every pipeline, including those whose shader samples neither.
        d.ResourceLayout.Variables = {{SHADER_TYPE_PIXEL, "g_Texture", SHADER_RESOURCE_VARIABLE_TYPE_MUTABLE},
                                      {SHADER_TYPE_PIXEL, "g_ShadowMap", SHADER_RESOURCE_VARIABLE_TYPE_MUTABLE}};
        SamplerDesc point;
        point.MinFilter = point.MagFilter = point.MipFilter = FILTER_TYPE_POINT;
        SamplerDesc compare = point;
        compare.MinFilter = compare.MagFilter = FILTER_TYPE_COMPARISON_POINT;
        compare.ComparisonFunc = COMPARISON_FUNC_LESS_EQUAL;
        // The first entry goes by the texture's name, the second by the sampler's own.
        d.ResourceLayout.ImmutableSamplers = {{SHADER_TYPE_PIXEL, "g_Texture", point},
                                              {SHADER_TYPE_PIXEL, "g_ShadowMap_sampler", compare}};
        RefPtr<PipelineState> pso = w.device->CreateGraphicsPipelineState(d);
        if (pso) {
            // The constants are attached here, on the pipeline, and nowhere else; the tests use
            // the bindings for textures only. Pixel entry points read tint from this same buffer
            // although it is set through the vertex stage.
            ShaderResourceVariable* v = pso->GetStaticVariableByName(SHADER_TYPE_VERTEX, "Constants");
            if (v) v->Set(constants);
        }
        return pso;
    }

    // A quad from (x0, y0) to (x1, y1) in clip space at depth z, uv 0..1 with v down.
    RefPtr<Buffer> Quad(float x0, float y0, float x1, float y1, float z) {
        // Two triangles that share the diagonal from (x0, y0) to (x1, y1). The edge at y1 gets v =
        // 0, so the first texel row appears at the top of the picture.
        const Vert v[6] = {{x0, y1, z, 0, 0}, {x1, y1, z, 1, 0}, {x0, y0, z, 0, 1},
                           {x0, y0, z, 0, 1}, {x1, y1, z, 1, 0}, {x1, y0, z, 1, 1}};
        BufferDesc d;
        d.Name = "quad";
        d.Size = sizeof v;
        d.BindFlags = BIND_VERTEX_BUFFER;
        d.Usage = USAGE_IMMUTABLE;
        BufferData data{v, sizeof v};
        return w.device->CreateBuffer(d, &data);
    }

    // Draws six vertices, the size of a Quad buffer, with an identity transform into whatever
    // targets and viewport are bound. r, g, b and a become tint, so with PSCompare r is the
    // reference depth rather than a colour.
    void Draw(PipelineState* pso, ShaderResourceBinding* srb, Buffer* vb, float r, float g, float b, float a = 1) {
        Constants c{};
        c.transform[0] = c.transform[5] = c.transform[10] = c.transform[15] = 1;
        const float tint[4] = {r, g, b, a};
        std::memcpy(c.tint, tint, sizeof tint);
        // The buffer is rewritten before each draw, which lets several draws in one picture carry
        // different tints.
        ASSERT_TRUE(w.context->UpdateBuffer(constants.get(), 0, sizeof c, &c));
        w.context->SetPipelineState(pso);
        w.context->SetVertexBuffer(vb, 0);
        w.context->CommitShaderResources(srb);
        w.context->Draw(6);
    }

    // Created in SetUp because MakePipeline attaches it. Later changes go through UpdateBuffer, so
    // pipelines already built keep pointing at the right buffer.
    RefPtr<Buffer> constants;
};

TEST_F(DeviceTest, HlslTriangleDrawsItsColourOverTheClearColour) {
    RefPtr<PipelineState> pso = MakePipeline("PSColor");
    ASSERT_TRUE(pso);
    RefPtr<ShaderResourceBinding> srb = pso->CreateShaderResourceBinding(true);
    // A triangle over the left half, drawn with an index buffer.
    const Vert v[3] = {{-1, -1, 0.5f, 0, 0}, {-1, 1, 0.5f, 0, 0}, {0, -1, 0.5f, 0, 0}};
    BufferDesc vd;
    vd.Size = sizeof v;
    vd.BindFlags = BIND_VERTEX_BUFFER;
    vd.Usage = USAGE_IMMUTABLE;
    BufferData vdata{v, sizeof v};
    RefPtr<Buffer> vb = w.device->CreateBuffer(vd, &vdata);
    const uint32_t idx[3] = {0, 1, 2};
    BufferDesc id;
    id.Size = sizeof idx;
    id.BindFlags = BIND_INDEX_BUFFER;
    id.Usage = USAGE_IMMUTABLE;
    BufferData idata{idx, sizeof idx};
    RefPtr<Buffer> ib = w.device->CreateBuffer(id, &idata);
    ASSERT_TRUE(vb && ib);

    Constants c{};
    c.transform[0] = c.transform[5] = c.transform[10] = c.transform[15] = 1;
    c.tint[0] = 1, c.tint[1] = 0, c.tint[2] = 0, c.tint[3] = 1;
    ASSERT_TRUE(w.context->UpdateBuffer(constants.get(), 0, sizeof c, &c));
    w.context->SetPipelineState(pso.get());
    w.context->SetVertexBuffer(vb.get(), 0);
    w.context->SetIndexBuffer(ib.get(), 0);
    w.context->CommitShaderResources(srb.get());
    w.context->DrawIndexed(3);
    w.Save("gfx_triangle");
    // Pixels count from the top left of a 128 by 128 picture. (10, 100) is about (-0.84, -0.57) in
    // clip space, inside the triangle, while (50, 10) is about (-0.21, 0.84), beyond the slanted
    // edge.
    EXPECT_TRUE(Near(w.Pixel(10, 100), 255, 0, 0));   // inside, bottom left
    EXPECT_TRUE(Near(w.Pixel(100, 100), 0, 0, 0));   // right half stays clear
    EXPECT_TRUE(Near(w.Pixel(50, 10), 0, 0, 0));     // above the hypotenuse
}

TEST_F(DeviceTest, RowVectorTransformMovesTheQuad) {
    RefPtr<PipelineState> pso = MakePipeline("PSColor");
    ASSERT_TRUE(pso);
    RefPtr<ShaderResourceBinding> srb = pso->CreateShaderResourceBinding(true);
    RefPtr<Buffer> quad = Quad(-0.25f, -0.25f, 0.25f, 0.25f, 0.5f);
    // Translation by +0.5 in x in the last row, stored transposed (column-major).
    Constants c{};
    c.transform[0] = c.transform[5] = c.transform[10] = c.transform[15] = 1;
    c.transform[12] = 0.5f;  // element [3][0] lives at float 4*0+3 when transposed
    // Afterwards float 3 holds 0.5 and float 12 is 0 again. Read by columns, float 3 is row 3 of
    // column 0, so x becomes x + 0.5 * w. The centre moves from 0 to 0.5, which is pixel (0.5 + 1)
    // * 64 = 96.
    std::swap(c.transform[12], c.transform[3]);
    c.tint[1] = 1, c.tint[3] = 1;
    ASSERT_TRUE(w.context->UpdateBuffer(constants.get(), 0, sizeof c, &c));
    w.context->SetPipelineState(pso.get());
    w.context->SetVertexBuffer(quad.get(), 0);
    w.context->CommitShaderResources(srb.get());
    w.context->Draw(6);
    EXPECT_TRUE(Near(w.Pixel(96, 64), 0, 255, 0));  // centre moved to x = 0.5
    EXPECT_TRUE(Near(w.Pixel(64, 64), 0, 0, 0));
}

TEST_F(DeviceTest, DepthTestKeepsTheNearerQuadWhicheverIsDrawnFirst) {
    RefPtr<PipelineState> pso = MakePipeline("PSColor");
    ASSERT_TRUE(pso);
    RefPtr<ShaderResourceBinding> srb = pso->CreateShaderResourceBinding(true);
    // The left pair ends at x = 0.2 and the right pair starts at -0.2, so they overlap from about
    // pixel 51 to 77. There all four depths compete and 0.2 has to win.
    RefPtr<Buffer> nearLeft = Quad(-1, -1, 0.2f, 1, 0.3f), farLeft = Quad(-1, -1, 0.2f, 1, 0.6f);
    RefPtr<Buffer> nearRight = Quad(-0.2f, -1, 1, 1, 0.2f), farRight = Quad(-0.2f, -1, 1, 1, 0.6f);
    Draw(pso.get(), srb.get(), nearLeft.get(), 1, 0, 0);  // near first on the left
    Draw(pso.get(), srb.get(), farRight.get(), 0, 0, 1);  // far first on the right
    // Green comes after the nearer red and must lose; yellow comes after the farther blue and must
    // win.
    Draw(pso.get(), srb.get(), farLeft.get(), 0, 1, 0);
    Draw(pso.get(), srb.get(), nearRight.get(), 1, 1, 0);
    w.Save("gfx_depth");
    EXPECT_TRUE(Near(w.Pixel(10, 64), 255, 0, 0));    // near red stays
    EXPECT_TRUE(Near(w.Pixel(64, 64), 255, 255, 0));  // overlap: near yellow wins
    EXPECT_TRUE(Near(w.Pixel(120, 64), 255, 255, 0));
}

TEST_F(DeviceTest, TextureIsSampledThroughItsCombinedSampler) {
    RefPtr<PipelineState> pso = MakePipeline("PSTexture");
    ASSERT_TRUE(pso);
    // 2x2 texels: red, green / blue, white (rows top first).
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    TextureDesc td;
    td.Name = "checker";
    td.Width = td.Height = 2;
    td.Format = TEX_FORMAT_RGBA8_UNORM;
    td.BindFlags = BIND_SHADER_RESOURCE;
    td.Usage = USAGE_IMMUTABLE;
    // A row is two texels of four bytes, hence 8.
    TextureSubResData level{texels, 8};
    TextureData data{&level, 1};
    RefPtr<Texture> tex = w.device->CreateTexture(td, &data);
    ASSERT_TRUE(tex);
    RefPtr<ShaderResourceBinding> srb = pso->CreateShaderResourceBinding(true);
    ShaderResourceVariable* var = srb->GetVariableByName(SHADER_TYPE_PIXEL, "g_Texture");
    ASSERT_NE(var, nullptr);
    // The lookup is by stage as well as name: the texture belongs to the pixel shader, so the
    // vertex stage has no such variable.
    EXPECT_EQ(srb->GetVariableByName(SHADER_TYPE_VERTEX, "g_Texture"), nullptr);
    EXPECT_EQ(pso->GetStaticVariableByName(SHADER_TYPE_PIXEL, "g_Texture"), nullptr);  // mutable, not static
    // The view has to be set before Draw, which commits the binding.
    var->Set(tex->GetDefaultView(TEXTURE_VIEW_SHADER_RESOURCE));
    RefPtr<Buffer> quad = Quad(-1, -1, 1, 1, 0.5f);
    Draw(pso.get(), srb.get(), quad.get(), 1, 1, 1);
    w.Save("gfx_texture");
    const struct {
        int x, y, r, g, b;
    } cases[] = {{32, 32, 255, 0, 0}, {96, 32, 0, 255, 0}, {32, 96, 0, 0, 255}, {96, 96, 255, 255, 255}};
    // Each point lies near the middle of one texel's 64-pixel square. (96, 32) has a uv of about
    // (0.75, 0.25), the top right texel, which is green.
    for (const auto& c : cases) EXPECT_TRUE(Near(w.Pixel(c.x, c.y), c.r, c.g, c.b)) << c.x << "," << c.y;
}

TEST_F(DeviceTest, ComparisonSamplerTestsAgainstADepthTexture) {
    // Depth 0.25 on the left half of a D16 texture, 1.0 (cleared) on the right.
    TextureDesc td;
    td.Name = "depth target";
    td.Width = td.Height = 64;
    td.Format = TEX_FORMAT_D16_UNORM;
    // Both flags are needed because the texture is first drawn into as a depth target and then
    // sampled.
    td.BindFlags = BIND_SHADER_RESOURCE | BIND_DEPTH_STENCIL;
    RefPtr<Texture> depth = w.device->CreateTexture(td);
    ASSERT_TRUE(depth);
    RefPtr<PipelineState> depthOnly = MakePipeline(nullptr, TEX_FORMAT_D16_UNORM);
    ASSERT_TRUE(depthOnly);
    RefPtr<ShaderResourceBinding> depthSrb = depthOnly->CreateShaderResourceBinding(true);
    RefPtr<TextureView> dsv = depth->GetDefaultView(TEXTURE_VIEW_DEPTH_STENCIL);
    w.context->SetRenderTargets(0, nullptr, dsv.get());
    // The viewport matches the 64 by 64 texture, so clip x from -1 to 0 covers exactly its left
    // half.
    w.context->SetViewport({0, 0, 64, 64, 0, 1});
    w.context->ClearDepthStencil(dsv.get(), 1.0f);
    RefPtr<Buffer> left = Quad(-1, -1, 0, 1, 0.25f);
    Draw(depthOnly.get(), depthSrb.get(), left.get(), 0, 0, 0);

    TextureView* rtv = w.swapChain->GetCurrentBackBufferRTV();
    // The window's targets replace the depth texture before it is sampled; in OpenGL, reading a
    // texture that is still attached as the target gives undefined results.
    w.context->SetRenderTargets(1, &rtv, w.swapChain->GetDepthBufferDSV());
    w.context->SetViewport({0, 0, 128, 128, 0, 1});
    RefPtr<PipelineState> compare = MakePipeline("PSCompare");
    ASSERT_TRUE(compare);
    RefPtr<ShaderResourceBinding> srb = compare->CreateShaderResourceBinding(true);
    ShaderResourceVariable* var = srb->GetVariableByName(SHADER_TYPE_PIXEL, "g_ShadowMap");
    ASSERT_NE(var, nullptr);
    var->Set(depth->GetDefaultView(TEXTURE_VIEW_SHADER_RESOURCE));
    RefPtr<Buffer> quad = Quad(-1, -1, 1, 1, 0.5f);
    // Reference 0.5: in front of the right half (lit), behind the left half (shadowed).
    Draw(compare.get(), srb.get(), quad.get(), 0.5f, 0, 0);
    w.Save("gfx_compare");
    // On the left 0.5 <= 0.25 fails and the result is black; on the right 0.5 <= 1.0 passes and it
    // is white.
    EXPECT_TRUE(Near(w.Pixel(32, 64), 0, 0, 0));
    EXPECT_TRUE(Near(w.Pixel(96, 64), 255, 255, 255));
}

TEST_F(DeviceTest, BindingTargetsSetsTheViewportToTheWholeTarget) {
    TextureDesc td;
    td.Name = "small depth target";
    td.Width = td.Height = 16;
    td.Format = TEX_FORMAT_D16_UNORM;
    td.BindFlags = BIND_SHADER_RESOURCE | BIND_DEPTH_STENCIL;
    RefPtr<Texture> small = w.device->CreateTexture(td);
    ASSERT_TRUE(small);
    // A viewport set for a small target, then the window's targets bound without a new one.
    w.context->SetRenderTargets(0, nullptr, small->GetDefaultView(TEXTURE_VIEW_DEPTH_STENCIL).get());
    w.context->SetViewport({0, 0, 16, 16, 0, 1});
    TextureView* rtv = w.swapChain->GetCurrentBackBufferRTV();
    // No viewport is set after this call, so the full picture depends on the binding resetting it.
    // With the 16 by 16 viewport still in force the quad would fill one corner, and three of the
    // four points checked below would stay black.
    w.context->SetRenderTargets(1, &rtv, w.swapChain->GetDepthBufferDSV());
    RefPtr<PipelineState> pso = MakePipeline("PSColor");
    ASSERT_TRUE(pso);
    RefPtr<ShaderResourceBinding> srb = pso->CreateShaderResourceBinding(true);
    RefPtr<Buffer> quad = Quad(-1, -1, 1, 1, 0.5f);
    Draw(pso.get(), srb.get(), quad.get(), 0, 0, 1);
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{125, 125}, std::pair{125, 2}, std::pair{2, 125}})
        EXPECT_TRUE(Near(w.Pixel(x, y), 0, 0, 255)) << x << "," << y;
}

TEST_F(DeviceTest, DynamicBufferMappedWithDiscardDrawsTheNewContents) {
    RefPtr<PipelineState> pso = MakePipeline("PSColor");
    ASSERT_TRUE(pso);
    RefPtr<ShaderResourceBinding> srb = pso->CreateShaderResourceBinding(true);
    BufferDesc d;
    d.Name = "dynamic quad";
    d.Size = 6 * sizeof(Vert);
    d.BindFlags = BIND_VERTEX_BUFFER;
    d.Usage = USAGE_DYNAMIC;
    d.CPUAccessFlags = CPU_ACCESS_WRITE;
    RefPtr<Buffer> vb = w.device->CreateBuffer(d);
    ASSERT_TRUE(vb);
    for (float x0 : {-1.0f, 0.0f}) {  // left half first, then the right half replaces it
        // Discard gives up the old contents, so all six vertices are written again in each round.
        auto* v = static_cast<Vert*>(w.context->MapBuffer(vb.get(), MAP_WRITE, MAP_FLAG_DISCARD));
        ASSERT_NE(v, nullptr);
        const Vert q[6] = {{x0, 1, 0.5f, 0, 0}, {x0 + 1, 1, 0.5f, 0, 0}, {x0, -1, 0.5f, 0, 0},
                           {x0, -1, 0.5f, 0, 0}, {x0 + 1, 1, 0.5f, 0, 0}, {x0 + 1, -1, 0.5f, 0, 0}};
        std::memcpy(v, q, sizeof q);
        // Unmapping comes before the draw because OpenGL does not draw from a buffer that is still
        // mapped in the ordinary way.
        w.context->UnmapBuffer(vb.get());
        // Clearing in each round leaves only the last quad in the picture. Blue in the left half
        // at the end would mean that the vertices of the first round were drawn again.
        w.context->ClearRenderTarget(std::array<float, 4>{0, 0, 0, 1}.data());
        w.context->ClearDepthStencil(1.0f, 0);
        Draw(pso.get(), srb.get(), vb.get(), 0, 0, 1);
    }
    EXPECT_TRUE(Near(w.Pixel(32, 64), 0, 0, 0));
    EXPECT_TRUE(Near(w.Pixel(96, 64), 0, 0, 255));
}

TEST_F(DeviceTest, ShaderFailuresGiveNoObjectAndTheMessage) {
    const struct {
        const char* source;
        const char* entry;
        const char* expected;  // part of the message
    } cases[] = {
        {"float4 PS() : SV_Target { return undefined_name; }", "PS", "undefined_name"},
        {"float4 PS() : SV_Target { return 1; }", "Missing", "Entry point"},
        {"Texture2D t; SamplerState s; float4 PS(float2 uv : TEXCOORD) : SV_Target { return t.Sample(s, uv); }", "PS",
         "t_sampler"},
    };
    // The cases fail for an unknown identifier, an absent entry point and a sampler not named
    // after its texture. For texture t the message has to mention t_sampler, the name that was
    // expected.
    for (const auto& c : cases) {
        std::string errors;
        EXPECT_FALSE(MakeShader(c.entry, SHADER_TYPE_PIXEL, &errors, c.source)) << c.source;
        EXPECT_NE(errors.find(c.expected), std::string::npos) << errors;
    }
}

TEST_F(DeviceTest, CreationChecksSizesAndUsage) {
    TextureDesc td;
    td.Width = w.device->GetMaxTextureSize() + 1;
    td.Height = 4;
    td.Format = TEX_FORMAT_RGBA8_UNORM;
    td.BindFlags = BIND_SHADER_RESOURCE;
    EXPECT_FALSE(w.device->CreateTexture(td));  // beyond the device's limit
    // The width returns to a legal value, so what remains to be refused is immutable usage without
    // initial data.
    td.Width = 4;
    td.Usage = USAGE_IMMUTABLE;
    EXPECT_FALSE(w.device->CreateTexture(td));  // immutable without data
    BufferDesc bd;
    bd.Size = 16;
    bd.BindFlags = BIND_VERTEX_BUFFER;
    bd.Usage = USAGE_IMMUTABLE;
    EXPECT_FALSE(w.device->CreateBuffer(bd));
    const uint8_t bytes[32] = {};
    BufferData tooMuch{bytes, sizeof bytes};
    // 32 bytes are offered for a 16-byte buffer, and the surplus makes creation fail rather than
    // being cut off.
    EXPECT_FALSE(w.device->CreateBuffer(bd, &tooMuch));
    bd.Size = 0;
    EXPECT_FALSE(w.device->CreateBuffer(bd));
}

}  // namespace
