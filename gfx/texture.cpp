/*
 * Creates 2D textures with their mip levels and hands out their views. Device::CreateTexture
 * rejects unfit descriptions before it makes a GL object, then allocates the whole mip chain and
 * uploads the levels supplied. The texture owns its GL name, and its three views live inside it.
 */
#include <algorithm>

#include "gfx/device.h"
#include "gfx/gl_util.h"

namespace gfx {

namespace {

// Halves the longer side until it reaches 1: 256 x 64 gives 9 levels, 5 x 3 gives 3 (5, 2, 1).
uint32_t FullMipCount(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    for (uint32_t size = std::max(width, height); size > 1; size /= 2) ++levels;
    return levels;
}

// Bytes of one row (or one row of 4x4 blocks) and the number of rows of a mip level.
void LevelLayout(const gl::FormatInfo& info, uint32_t width, uint32_t height, uint64_t& rowBytes, uint32_t& rows) {
    // Partial blocks count as whole ones: 10 x 6 pixels at 8 bytes per block make 3 blocks or 24
    // bytes per row and 2 rows. Even a 1 x 1 level takes a full block.
    if (info.bytesPerBlock) {
        rowBytes = uint64_t((width + 3) / 4) * info.bytesPerBlock;
        rows = (height + 3) / 4;
    } else {
        rowBytes = uint64_t(width) * info.bytesPerPixel;
        rows = height;
    }
}

}  // namespace

Texture::Texture(const TextureDesc& desc)
    : desc_(desc),
      srv_(TEXTURE_VIEW_SHADER_RESOURCE, this),
      rtv_(TEXTURE_VIEW_RENDER_TARGET, this),
      dsv_(TEXTURE_VIEW_DEPTH_STENCIL, this) {}

Texture::~Texture() {
    // The map's framebuffers belong to this texture and go with it.
    for (const auto& [partner, fbo] : framebuffers_) glDeleteFramebuffers(1, &fbo);
    if (gl_) glDeleteTextures(1, &gl_);
}

// Gives null unless the texture was created with the matching bind flag. The pointer addresses the
// view but shares the texture's reference count, so holding a view keeps the texture alive.
RefPtr<TextureView> Texture::GetDefaultView(TEXTURE_VIEW_TYPE type) {
    switch (type) {
        case TEXTURE_VIEW_SHADER_RESOURCE:
            if (desc_.BindFlags & BIND_SHADER_RESOURCE) return RefPtr<TextureView>(shared_from_this(), &srv_);
            break;
        case TEXTURE_VIEW_RENDER_TARGET:
            if (desc_.BindFlags & BIND_RENDER_TARGET) return RefPtr<TextureView>(shared_from_this(), &rtv_);
            break;
        case TEXTURE_VIEW_DEPTH_STENCIL:
            if (desc_.BindFlags & BIND_DEPTH_STENCIL) return RefPtr<TextureView>(shared_from_this(), &dsv_);
            break;
    }
    return {};
}

RefPtr<Texture> Device::CreateTexture(const TextureDesc& desc, const TextureData* data) {
    const gl::FormatInfo info = gl::GetFormatInfo(desc.Format);
    // An internal format of 0 marks a format with no GL counterpart.
    if (!info.internalFormat) return {};
    if (desc.Width == 0 || desc.Height == 0 || desc.Width > maxTextureSize_ || desc.Height > maxTextureSize_)
        return {};
    if (info.depth && (desc.BindFlags & BIND_RENDER_TARGET)) return {};
    if (!info.depth && (desc.BindFlags & BIND_DEPTH_STENCIL)) return {};
    // Block-compressed formats can't be rendered to.
    if (info.bytesPerBlock && (desc.BindFlags & (BIND_RENDER_TARGET | BIND_DEPTH_STENCIL))) return {};
    const uint32_t fullChain = FullMipCount(desc.Width, desc.Height);
    if (desc.MipLevels > fullChain) return {};
    // Zero asks for the full chain; a count beyond it was refused above.
    const uint32_t levels = desc.MipLevels == 0 ? fullChain : desc.MipLevels;
    const bool hasData = data && data->NumSubresources > 0 && data->pSubResources;
    if (desc.Usage == USAGE_IMMUTABLE && !hasData) return {};
    // Fewer subresources than levels are accepted, and only those are uploaded. Depth formats take
    // no initial data.
    if (hasData && (data->NumSubresources > levels || info.depth)) return {};

    TextureDesc actual = desc;
    // The texture's description carries the resolved count, never the 0 of the request.
    actual.MipLevels = levels;
    RefPtr<Texture> texture(new Texture(actual));
    static uint64_t serial = 0;
    // Numbers start at 1 and aren't reused, unlike GL names, which may return after a deletion.
    texture->serial_ = ++serial;
    gl::ClearErrors();
    glCreateTextures(GL_TEXTURE_2D, 1, &texture->gl_);
    // This storage is fixed in size and format, so the uploads below only replace contents.
    glTextureStorage2D(texture->gl_, static_cast<GLsizei>(levels), info.internalFormat,
                       static_cast<GLsizei>(desc.Width), static_cast<GLsizei>(desc.Height));
    if (!gl::NoError()) return {};
    glTextureParameteri(texture->gl_, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));

    if (hasData) {
        // With GL's default alignment of 4, rows whose length isn't a multiple of 4 would be read
        // from wrong addresses.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (uint32_t level = 0; level < data->NumSubresources; ++level) {
            const TextureSubResData& sub = data->pSubResources[level];
            if (!sub.pData) return {};
            // The shorter side reaches 1 first and stays there: level 7 of 256 x 64 is 2 x 1.
            const uint32_t w = std::max(1u, desc.Width >> level), h = std::max(1u, desc.Height >> level);
            uint64_t rowBytes = 0;
            uint32_t rows = 0;
            LevelLayout(info, w, h, rowBytes, rows);
            // A stride of 0 means tightly packed rows.
            const uint64_t stride = sub.Stride ? sub.Stride : rowBytes;
            if (stride < rowBytes) return {};
            if (info.bytesPerBlock) {
                // Compressed uploads take tightly packed rows of blocks.
                std::vector<uint8_t> packed;
                const uint8_t* src = static_cast<const uint8_t*>(sub.pData);
                if (stride != rowBytes) {
                    // Drops the padding at the end of each source row; already tight data is
                    // passed on without a copy.
                    packed.resize(rowBytes * rows);
                    for (uint32_t r = 0; r < rows; ++r)
                        std::copy_n(src + r * stride, rowBytes, packed.data() + r * rowBytes);
                    src = packed.data();
                }
                glCompressedTextureSubImage2D(texture->gl_, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(w),
                                              static_cast<GLsizei>(h), info.internalFormat,
                                              static_cast<GLsizei>(rowBytes * rows), src);
            } else {
                // GL takes the row length in pixels, so the stride must be a whole number of them:
                // 512 bytes at 4 per pixel give 128, even for a level 100 pixels wide.
                if (stride % info.bytesPerPixel) return {};
                glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(stride / info.bytesPerPixel));
                glTextureSubImage2D(texture->gl_, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(w),
                                    static_cast<GLsizei>(h), info.uploadFormat, info.uploadType, sub.pData);
                // The row length is context state and would otherwise distort later uploads.
                glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            }
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        if (!gl::NoError()) return {};
    }
    gl::Label(GL_TEXTURE, texture->gl_, desc.Name);
    return texture;
}

}  // namespace gfx
