/*
 * Packs glyph bitmaps left to right on shelves in one growing image and uploads it when needed.
 * Add writes pixels and marks them dirty; Texture then replaces the old texture.
 */
#include "ui/glyph_atlas.h"

#include <algorithm>
#include <cstring>

namespace ui {

namespace {
constexpr int kInitialHeight = 256;
constexpr int kPad = 1;
}  // namespace

GlyphAtlas::GlyphAtlas() : pixels_(static_cast<size_t>(kWidth) * kInitialHeight * 4, 0), height_(kInitialHeight) {}

bool GlyphAtlas::Add(const std::uint8_t* coverage, int width, int height, int pitch, int& x, int& y) {
    if (width <= 0 || height <= 0) {
        x = y = 0;
        return true;
    }
    if (width + 2 * kPad > kWidth) return false;
    // At shelfX_ 500 a glyph 12 wide needs 513 columns, so it opens a new shelf.
    if (shelfX_ + width + kPad > kWidth) {
        shelfY_ += shelfHeight_ + kPad;
        shelfX_ = kPad;
        shelfHeight_ = 0;
    }
    while (shelfY_ + height + kPad > height_) {
        if (height_ * 2 > kMaxHeight) return false;
        height_ *= 2;
        // The width is fixed, so existing rows keep their place.
        pixels_.resize(static_cast<size_t>(kWidth) * height_ * 4, 0);
        ++generation_;
    }
    x = shelfX_;
    y = shelfY_;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* src = coverage + static_cast<std::ptrdiff_t>(row) * pitch;
        std::uint8_t* dst = &pixels_[(static_cast<size_t>(y + row) * kWidth + x) * 4];
        for (int col = 0; col < width; ++col) std::memset(dst + col * 4, src[col], 4);
    }
    shelfX_ += width + kPad;
    shelfHeight_ = std::max(shelfHeight_, height);
    dirty_ = true;
    return true;
}

TextureHandle GlyphAtlas::Texture(RenderInterface& render) {
    if (dirty_) {
        Release(render);
        texture_ = render.GenerateTexture(pixels_, Vector2i{kWidth, height_});
        // Has to follow Release, which sets the flag. A failed upload is not retried until a glyph
        // is added or Release is called.
        dirty_ = false;
    }
    return texture_;
}

void GlyphAtlas::Release(RenderInterface& render) {
    if (texture_) render.ReleaseTexture(texture_);
    texture_ = 0;
    dirty_ = true;
}

}  // namespace ui
