// The player's drawing of user-interface documents on the rendering device: one pipeline for
// textured draws and one for plain colours, one 16-byte constant block rewritten per draw,
// buffers per compiled geometry, textures from files (premultiplied as they load) or pixels,
// premultiplied-alpha blending and scissor clipping. Colours and texels are sRGB values and
// reach an sRGB surface unconverted.
#pragma once

#include <cstdint>

#include "gfx/device.h"
#include "ui/render_interface.h"

class RenderInterface : public ui::RenderInterface {
public:
    // The vertex as stored in a vertex buffer.
    struct Vertex {
        float position[2];
        std::uint8_t colour[4];
        float texCoord[2];
    };
    struct Geometry {
        gfx::RefPtr<gfx::Buffer> vertexBuffer;
        gfx::RefPtr<gfx::Buffer> indexBuffer;
        std::uint32_t indexCount = 0;
    };
    struct Texture {
        gfx::RefPtr<gfx::Texture> texture;
        gfx::RefPtr<gfx::TextureView> view;
    };

    static const char* const VertexShader;
    static const char* const PixelShader;
    static const char* const ColourPixelShader;

    RenderInterface() = default;
    ~RenderInterface() override;
    RenderInterface(const RenderInterface&) = delete;
    RenderInterface& operator=(const RenderInterface&) = delete;

    // Translates the shaders Initialize will need, so that Initialize finds them translated.
    // Makes no GL call: any thread may run it.
    static void PrepareShaders();

    // Creates the pipeline and its objects; false on bad arguments or when any of them fails.
    bool Initialize(gfx::Device* device, gfx::Context* context, gfx::TEXTURE_FORMAT colourFormat, int width,
                    int height);
    // Releases the device objects (the destructor does the same), while the device still runs.
    void ReleaseDeviceObjects();
    // The drawing surface follows the framebuffer.
    void SetSize(int width, int height) {
        width_ = width;
        height_ = height;
    }

    ui::CompiledGeometryHandle CompileGeometry(std::span<const ui::Vertex> vertices,
                                               std::span<const int> indices) override;
    void RenderGeometry(ui::CompiledGeometryHandle geometry, ui::Vector2f translation,
                        ui::TextureHandle texture) override;
    void ReleaseGeometry(ui::CompiledGeometryHandle geometry) override;
    ui::TextureHandle LoadTexture(ui::Vector2i& size, const std::string& source) override;
    ui::TextureHandle GenerateTexture(std::span<const std::uint8_t> source, ui::Vector2i size) override;
    void ReleaseTexture(ui::TextureHandle texture) override;
    void EnableScissorRegion(bool enable) override { scissorOn_ = enable; }
    void SetScissorRegion(ui::Rectanglei region) override { scissor_ = region; }

    // Limits of one geometry: the byte sizes of both buffers fit in 32 bits.
    static constexpr std::size_t kMaxIndices = 1073741823;
    static constexpr std::size_t kMaxVertices = 214748364;

private:
    bool WriteConstants(float translationX, float translationY);

    gfx::Device* device_ = nullptr;
    gfx::Context* context_ = nullptr;
    gfx::RefPtr<gfx::PipelineState> pipeline_;
    gfx::RefPtr<gfx::ShaderResourceBinding> binding_;
    gfx::RefPtr<gfx::PipelineState> colourPipeline_;
    gfx::RefPtr<gfx::ShaderResourceBinding> colourBinding_;
    gfx::RefPtr<gfx::Buffer> constants_;
    std::int32_t width_ = 0, height_ = 0;
    bool scissorOn_ = false;
    ui::Rectanglei scissor_;
};

static_assert(sizeof(RenderInterface::Vertex) == 20);
