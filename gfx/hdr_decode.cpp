// Radiance HDR files (RGBE pixels, flat or run-length scan lines) decoded to RGBA32F. Each run
// and each scan line is checked against the width and the bytes left, so a cut or lying file is
// refused instead of being read past its end.
#include <cmath>
#include <cstring>
#include <string_view>

#include "gfx/image_decode.h"

namespace gfx {

namespace {

constexpr std::string_view kFormatLine = "FORMAT=32-bit_rle_rgbe";

struct Reader {
    const uint8_t* at;
    const uint8_t* end;

    size_t Left() const { return static_cast<size_t>(end - at); }
    // The next line without its newline; false when the input ends before one.
    bool Line(std::string_view& line) {
        const void* newline = std::memchr(at, '\n', Left());
        if (!newline) return false;
        const auto* stop = static_cast<const uint8_t*>(newline);
        line = std::string_view(reinterpret_cast<const char*>(at), static_cast<size_t>(stop - at));
        at = stop + 1;
        return true;
    }
};

// "-Y <height> +X <width>", the only orientation read; trailing blanks are allowed.
bool ParseResolution(std::string_view line, uint64_t& width, uint64_t& height) {
    const auto number = [&line](uint64_t& value) {
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        if (line.empty() || line.front() < '0' || line.front() > '9') return false;
        value = 0;
        while (!line.empty() && line.front() >= '0' && line.front() <= '9') {
            value = value * 10 + static_cast<uint64_t>(line.front() - '0');
            if (value > 0xffffffffu) return false;
            line.remove_prefix(1);
        }
        return true;
    };
    const auto word = [&line](std::string_view w) {
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        if (!line.starts_with(w)) return false;
        line.remove_prefix(w.size());
        return true;
    };
    if (!word("-Y") || !number(height) || !word("+X") || !number(width)) return false;
    return line.find_first_not_of(' ') == std::string_view::npos;
}

void StorePixel(const uint8_t rgbe[4], float* out) {
    if (rgbe[3] == 0) {
        out[0] = out[1] = out[2] = 0.0f;
    } else {
        const float scale = std::ldexp(1.0f, int(rgbe[3]) - (128 + 8));
        out[0] = float(rgbe[0]) * scale;
        out[1] = float(rgbe[1]) * scale;
        out[2] = float(rgbe[2]) * scale;
    }
    out[3] = 1.0f;
}

// One run-length scan line (after its four-byte header) into row, four planes of width bytes.
bool ReadRunLengthLine(Reader& in, uint64_t width, uint8_t* row) {
    for (int channel = 0; channel < 4; ++channel) {
        uint8_t* plane = row + uint64_t(channel) * width;
        for (uint64_t x = 0; x < width;) {
            if (in.Left() < 1) return false;
            const unsigned count = *in.at++;
            if (count > 128) {  // a run of one value
                const uint64_t n = count - 128;
                if (x + n > width || in.Left() < 1) return false;
                std::memset(plane + x, *in.at++, n);
                x += n;
            } else {  // count values as they are; 0 is no valid count
                if (count == 0 || x + count > width || in.Left() < count) return false;
                std::memcpy(plane + x, in.at, count);
                in.at += count;
                x += count;
            }
        }
    }
    return true;
}

}  // namespace

bool IsHDR(const uint8_t* bytes, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    return text.starts_with("#?RADIANCE\n") || text.starts_with("#?RGBE\n");
}

bool DecodeHDR(const uint8_t* bytes, size_t size, const DecodeLimits& limits, DecodedImage& image) {
    if (!bytes || !IsHDR(bytes, size)) return false;
    Reader in{bytes, bytes + size};
    std::string_view line;
    in.Line(line);  // the signature
    bool rgbe = false;
    for (;;) {
        if (!in.Line(line)) return false;
        if (line.empty()) break;
        if (line == kFormatLine) rgbe = true;
    }
    uint64_t width = 0, height = 0;
    if (!rgbe || !in.Line(line) || !ParseResolution(line, width, height)) return false;
    if (!FitsLimits(width, height, 16, limits)) return false;
    // The scan lines must have the fewest bytes they can take before the pixels are allocated: a
    // run-length line holds each of its four channels in runs of at most 127 pixels, two bytes each.
    const uint64_t leastPerLine = width < 8 || width > 0x7fff ? width * 4 : 4 + 8 * ((width + 126) / 127);
    if (in.Left() / leastPerLine < height) return false;

    image.data.resize(width * height * 16);
    std::vector<uint8_t> row(width * 4);
    // As the files are written, the first scan line that is not run-length encoded makes all the
    // rest flat pixels.
    bool flat = width < 8 || width > 0x7fff;
    for (uint64_t y = 0; y < height; ++y) {
        float* out = reinterpret_cast<float*>(image.data.data() + y * width * 16);
        if (!flat) {
            if (in.Left() < 4) return false;
            const uint8_t* h = in.at;
            if (h[0] == 2 && h[1] == 2 && (h[2] & 0x80) == 0) {
                if ((uint64_t(h[2]) << 8 | h[3]) != width) return false;
                in.at += 4;
                if (!ReadRunLengthLine(in, width, row.data())) return false;
                for (uint64_t x = 0; x < width; ++x) {
                    const uint8_t rgbe[4] = {row[x], row[width + x], row[2 * width + x], row[3 * width + x]};
                    StorePixel(rgbe, out + x * 4);
                }
                continue;
            }
            flat = true;
        }
        if (in.Left() < width * 4) return false;
        for (uint64_t x = 0; x < width; ++x, in.at += 4) StorePixel(in.at, out + x * 4);
    }
    image.format = TEX_FORMAT_RGBA32_FLOAT;
    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    image.levels = {{0, width * height * 16, width * 16}};
    return true;
}

}  // namespace gfx
