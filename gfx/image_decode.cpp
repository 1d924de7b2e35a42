// Decoders of the 8-bit image files: PNG (libpng), JPEG (libjpeg), TIFF (libtiff, loaded when
// first needed), TGA and BMP (stb_image), and the choice of decoder by the file's leading bytes.
#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "gfx/image_decode.h"
#include "gfx/stb_image_decode.h"
#include "gfx/tiff_library.h"

namespace gfx {

namespace {

// Describes data that holds one tightly packed level starting at offset 0. A 100 x 50 image at 4
// bytes gets stride 400 and size 20000. The width is widened first so the product is computed in
// 64 bits.
void SetSingleLevel(DecodedImage& image, TEXTURE_FORMAT format, uint32_t width, uint32_t height, uint32_t bpp) {
    image.format = format;
    image.width = width;
    image.height = height;
    image.levels = {{0, uint64_t(width) * height * bpp, uint64_t(width) * bpp}};
}

bool DecodePNG(const uint8_t* bytes, size_t size, const DecodeLimits& limits, DecodedImage& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    // libpng's simplified reader demands a zeroed struct with the version filled in before the
    // first call.
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes, size)) return false;
    if (!FitsLimits(png.width, png.height, 4, limits)) {
        png_image_free(&png);
        return false;
    }
    // Set after the header is read and before the pixels are: it asks libpng to convert palette,
    // grey and RGB files to four 8-bit channels, matching the 4 bytes per pixel assumed above.
    png.format = PNG_FORMAT_RGBA;
    image.data.resize(uint64_t(png.width) * png.height * 4);
    // Row stride 0 means tightly packed rows. No background colour is needed because the output
    // keeps its alpha channel.
    if (!png_image_finish_read(&png, nullptr, image.data.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    SetSingleLevel(image, TEX_FORMAT_RGBA8_UNORM, png.width, png.height, 4);
    return true;
}

// manager has to stay the first member: libjpeg only knows a pointer to it, and JpegFail casts
// that pointer back to the whole struct to reach jump.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// More scans than any encoder writes; each one is a pass over the whole image.
constexpr int kMaxJpegScans = 256;

void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// The data ending before the image does (a cut file, or a header that claims more than the file
// holds) is a failure; the library would fill the rest in grey. Other warnings are quiet.
void JpegWarning(j_common_ptr info, int level) {
    if (level < 0 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER))
        JpegFail(info);
}

// Called while the input is consumed, also scan by scan before a progressive file's first row.
void JpegProgress(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans) JpegFail(info);
}

// Kept free of objects with destructors: the error path leaves by longjmp.
bool DecodeJPEGInto(const uint8_t* bytes, size_t size, const DecodeLimits& limits, DecodedImage& image) {
    jpeg_decompress_struct info;
    JpegError error;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = JpegProgress;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    error.manager.emit_message = JpegWarning;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress;
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !FitsLimits(info.image_width, info.image_height, 4, limits)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    if (info.output_components != 4 || !FitsLimits(info.output_width, info.output_height, 4, limits)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    image.data.resize(uint64_t(info.output_width) * info.output_height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.data.data() + uint64_t(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    SetSingleLevel(image, TEX_FORMAT_RGBA8_UNORM, info.output_width, info.output_height, 4);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Read cursor over the caller's bytes, handed to the TIFF callbacks as their handle. It owns
// nothing and must outlive the TIFF object.
struct TiffMemory {
    const uint8_t* bytes;
    toff_t size;
    toff_t position;
};

// Gives a short count near the end and 0 at or past it: with size 100, position 90 and n 20 it
// copies 10 bytes.
tsize_t TiffRead(thandle_t h, tdata_t buffer, tsize_t n) {
    auto* m = static_cast<TiffMemory*>(h);
    if (n <= 0 || m->position >= m->size) return 0;
    const toff_t count = std::min<toff_t>(static_cast<toff_t>(n), m->size - m->position);
    std::memcpy(buffer, m->bytes + m->position, count);
    m->position += count;
    return static_cast<tsize_t>(count);
}
tsize_t TiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }
// The position may land beyond the end; TiffRead then returns 0 instead of touching memory.
toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<TiffMemory*>(h);
    const toff_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? m->size : 0;
    m->position = base + offset;
    return m->position;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TiffMemory*>(h)->size; }
// Returning 0 declines memory mapping, so the library fetches data through TiffRead.
int TiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}

bool DecodeTIFF(const uint8_t* bytes, size_t size, const DecodeLimits& limits, DecodedImage& image) {
    const TiffFunctions* tiffLibrary = LoadTiff();
    if (!tiffLibrary) return false;
    const TiffFunctions& t = *tiffLibrary;
    // The library reports through global handlers; the loader prints nothing.
    t.TIFFSetErrorHandler(nullptr);
    t.TIFFSetWarningHandler(nullptr);
    TiffMemory memory{bytes, static_cast<toff_t>(size), 0};
    TIFF* tiff = t.TIFFClientOpen("memory", "rm", &memory, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                  TiffUnmap);
    if (!tiff) return false;
    uint32_t width = 0, height = 0;
    bool ok = t.TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) == 1 &&
              t.TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) == 1 && FitsLimits(width, height, 4, limits);
    if (ok) {
        image.data.resize(uint64_t(width) * height * 4);
        // Stopping at the first error: a strip or tile the file lacks fails the read.
        ok = t.TIFFReadRGBAImageOriented(tiff, width, height, reinterpret_cast<uint32_t*>(image.data.data()),
                                         ORIENTATION_TOPLEFT, 1) == 1;
    }
    t.TIFFClose(tiff);
    if (!ok) return false;
    // The raster holds ABGR words: R, G, B, A bytes on little-endian machines.
    if constexpr (std::endian::native == std::endian::big) {
        for (size_t i = 0; i + 3 < image.data.size(); i += 4) {
            std::swap(image.data[i], image.data[i + 3]);
            std::swap(image.data[i + 1], image.data[i + 2]);
        }
    }
    SetSingleLevel(image, TEX_FORMAT_RGBA8_UNORM, width, height, 4);
    return true;
}

// The length is passed explicitly because some signatures contain a zero byte, where a string
// function would stop. Inputs shorter than the signature simply don't match.
bool StartsWith(const uint8_t* bytes, size_t size, const char* magic, size_t n) {
    return size >= n && std::memcmp(bytes, magic, n) == 0;
}

}  // namespace

bool DecodeImage(const uint8_t* bytes, size_t size, const DecodeLimits& limits, DecodedImage& image) {
    image = {};
    if (!bytes || size == 0) return false;
    bool ok = false;
    if (StartsWith(bytes, size, "\x89PNG\r\n\x1a\n", 8)) ok = DecodePNG(bytes, size, limits, image);
    else if (StartsWith(bytes, size, "\xff\xd8\xff", 3)) ok = DecodeJPEGInto(bytes, size, limits, image);
    else if (StartsWith(bytes, size, "II*\0", 4) || StartsWith(bytes, size, "MM\0*", 4))
        ok = DecodeTIFF(bytes, size, limits, image);
    else if (StartsWith(bytes, size, "DDS ", 4)) ok = DecodeDDS(bytes, size, limits, image);
    else if (IsHDR(bytes, size)) ok = DecodeHDR(bytes, size, limits, image);
    // KTX and SGI files have no decoder: refused here, before the TGA probe could take them.
    else if (StartsWith(bytes, size, "\xabKTX ", 5) || StartsWith(bytes, size, "\x01\xda", 2)) ok = false;
    else ok = DecodeWithStb(bytes, size, limits, image);  // BMP and TGA (which has no magic)
    if (!ok) image = {};
    return ok;
}

}  // namespace gfx
