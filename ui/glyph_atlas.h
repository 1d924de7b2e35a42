// One RGBA texture image holding every rasterised glyph, packed in shelves.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/render_interface.h"

namespace ui {

class GlyphAtlas {
public:
    static constexpr int kWidth = 512;
    static constexpr int kMaxHeight = 4096;

    GlyphAtlas();
    // Copies an 8-bit coverage bitmap in as premultiplied white; false when the atlas is full.
    bool Add(const std::uint8_t* coverage, int width, int height, int pitch, int& x, int& y);

    int Width() const { return kWidth; }
    int Height() const { return height_; }
    // Changes whenever the height changes, so texture coordinates made before are stale.
    unsigned Generation() const { return generation_; }

    // The texture of the current pixels, made again after glyphs were added; 0 on failure.
    TextureHandle Texture(RenderInterface& render);
    void Release(RenderInterface& render);

private:
    std::vector<std::uint8_t> pixels_;
    int height_;
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    unsigned generation_ = 0;
    bool dirty_ = true;
    TextureHandle texture_ = 0;
};

}  // namespace ui
