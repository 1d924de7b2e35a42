// Texture files: real files written by ffmpeg and by hand, decoded and uploaded.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "gfx/image_decode.h"
#include "gfx/texture_loader.h"
#include "tests/gfx/gl_test_window.h"
#include "tests/harness/own_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace gfx;

// 4x2 pixels: red, green, blue, white / black, yellow, cyan, magenta.
const uint8_t kPixels[8][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255},
                               {0, 0, 0},   {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

// The stream is a temporary, so the file is flushed and closed when the statement ends, and ffmpeg
// or a decoder can read it right after the call.
void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened gives an empty vector, so a failed conversion shows up in the
// caller as a failed decode.
std::vector<uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The 4x2 picture converted by ffmpeg into the file kind of the extension, in the test's folder.
fs::path Converted(const OwnFolder& dir, const std::string& extension) {
    const fs::path ppm = dir / "source.ppm";
    std::vector<uint8_t> bytes;
    const std::string header = "P6\n4 2\n255\n";
    bytes.assign(header.begin(), header.end());
    // PPM stores rows from the top, so index i in kPixels is also index i in a picture decoded top
    // row first. The header takes 11 bytes and the pixels 24, 35 in all.
    for (const auto& p : kPixels) bytes.insert(bytes.end(), p, p + 3);
    WriteBytes(ppm, bytes);
    const fs::path out = dir / ("picture." + extension);
    // PNG and TIFF are written with an alpha channel on request, while BMP and TGA get the pixel
    // format ffmpeg picks. The decode test expects alpha 255 from all four.
    const std::string pixFmt = extension == "png" || extension == "tiff" ? " -pix_fmt rgba" : "";
    const std::string cmd = "ffmpeg -loglevel error -y -i '" + ppm.string() + "'" + pixFmt + " '" + out.string() + "'";
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void. The
    // path is returned even when ffmpeg fails.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return out;
}

// DDS header for a 2D texture; pf: flags, fourcc, bit count, r, g, b, a masks.
std::vector<uint8_t> DdsHeader(uint32_t width, uint32_t height, uint32_t mips, const std::array<uint32_t, 7>& pf) {
    // The 4-byte magic and the 124-byte header. Fields not written below stay zero.
    std::vector<uint8_t> h(128, 0);
    // Copies the value in host byte order, which gives the little-endian fields of DDS on a
    // little-endian machine.
    auto put = [&h](size_t at, uint32_t v) { std::memcpy(&h[at], &v, 4); };
    std::memcpy(h.data(), "DDS ", 4);
    put(4, 124);
    // The 0x20000 bit goes in only when there is more than one level: 3 levels give 0x21007, one
    // level leaves 0x1007.
    put(8, 0x1007 | (mips > 1 ? 0x20000 : 0));
    put(12, height);
    put(16, width);
    put(28, mips);
    put(76, 32);
    // The seven values land at offsets 80, 84 and so on up to 104.
    for (size_t i = 0; i < pf.size(); ++i) put(80 + 4 * i, pf[i]);
    return h;
}

TEST(ImageDecode, FilesOfEveryKindGiveTheirPixels) {
    const OwnFolder dir;
    for (const char* extension : {"png", "tiff", "bmp", "tga"}) {
        std::vector<uint8_t> bytes = ReadBytes(Converted(dir, extension));
        DecodedImage image;
        ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), {}, image)) << extension;
        EXPECT_EQ(image.format, TEX_FORMAT_RGBA8_UNORM);
        ASSERT_EQ(image.width, 4u) << extension;
        ASSERT_EQ(image.height, 2u) << extension;
        ASSERT_FALSE(image.levels.empty()) << extension;
        // The asserts stop the test before the loop indexes the data: eight pixels of 4 bytes need
        // 32 bytes from the start of level 0.
        ASSERT_GE(image.data.size(), image.levels[0].offset + 8 * 4) << extension;
        for (int i = 0; i < 8; ++i) {
            // Level 0 is found through its offset, not assumed to start the data. Pixel 5 begins
            // 20 bytes in and must be yellow, which also catches flipped rows or a wrong row
            // length.
            const uint8_t* p = &image.data[image.levels[0].offset + size_t(i) * 4];
            EXPECT_TRUE(p[0] == kPixels[i][0] && p[1] == kPixels[i][1] && p[2] == kPixels[i][2] && p[3] == 255)
                << extension << " pixel " << i << ": " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
        }
    }
}

TEST(ImageDecode, JpegAndHdrFiles) {
    // JPEG is lossy: a uniform 16x16 red picture stays close to red.
    const OwnFolder dir;
    const fs::path ppm = dir / "red.ppm";
    std::vector<uint8_t> bytes;
    const std::string header = "P6\n16 16\n255\n";
    bytes.assign(header.begin(), header.end());
    for (int i = 0; i < 256; ++i) bytes.insert(bytes.end(), {255, 0, 0});
    WriteBytes(ppm, bytes);
    const fs::path jpg = dir / "red.jpg";
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -y -i '" + ppm.string() + "' '" + jpg.string() + "'").c_str()), 0);
    bytes = ReadBytes(jpg);
    DecodedImage image;
    ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), {}, image));
    EXPECT_EQ(image.width, 16u);
    ASSERT_GE(image.data.size(), 2u);
    EXPECT_GT(image.data[0], 230);
    EXPECT_LT(image.data[1], 30);

    // Radiance HDR, two flat RGBE pixels: 1.0 grey and 2.0 red.
    const std::string hdrHeader = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n";
    // The vector and the image are reused from the JPEG, so the format check below also shows that
    // the second decode replaced the first result.
    bytes.assign(hdrHeader.begin(), hdrHeader.end());
    // A channel is its mantissa times 2^(exponent - 136): 128 * 2^(129 - 136) is 1.0 and 128 *
    // 2^(130 - 136) is 2.0. Lines narrower than 8 pixels are stored flat in this format, so no
    // run-length header is needed.
    bytes.insert(bytes.end(), {128, 128, 128, 129, 128, 0, 0, 130});
    ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), {}, image));
    ASSERT_EQ(image.format, TEX_FORMAT_RGBA32_FLOAT);
    // Two RGBA pixels of four floats, so px[4] is the red of the second one.
    float px[8];
    ASSERT_GE(image.data.size(), sizeof px);
    std::memcpy(px, image.data.data(), sizeof px);
    EXPECT_FLOAT_EQ(px[0], 1.0f);
    EXPECT_FLOAT_EQ(px[4], 2.0f);
    EXPECT_FLOAT_EQ(px[5], 0.0f);
}

TEST(ImageDecode, DdsLevelsAndFormats) {
    const std::array<uint32_t, 7> rgba = {0x41, 0, 32, 0xff, 0xff00, 0xff0000, 0xff000000u};
    // The red mask covers the third byte of a pixel, so blue is stored first. There is no alpha
    // mask, and the decoder must supply 255.
    const std::array<uint32_t, 7> bgr = {0x40, 0, 24, 0xff0000, 0xff00, 0xff, 0};
    const std::array<uint32_t, 7> dxt1 = {0x4, 0x31545844, 0, 0, 0, 0, 0};  // "DXT1"
    const struct {
        const char* what;
        std::array<uint32_t, 7> pf;
        uint32_t width, height, mips;
        // Three rgba levels from 4x4 take 64 + 16 + 4 bytes, and the truncated case lacks the last
        // level. DXT1 takes 8 bytes for each 4x4 block, so 8x8 and 5x5 both need 2x2 blocks, 32
        // bytes.
        size_t payload;  // bytes after the header
        bool ok;
        TEXTURE_FORMAT format;
        // A 2x2 texture has only the levels 2x2 and 1x1, so a header that claims 40 must give 2.
        size_t levels;
    } cases[] = {
        {"rgba 4x4 with 3 levels", rgba, 4, 4, 3, 64 + 16 + 4, true, TEX_FORMAT_RGBA8_UNORM, 3},
        {"rgba truncated", rgba, 4, 4, 3, 64 + 16, false, TEX_FORMAT_UNKNOWN, 0},
        {"bgr widened", bgr, 2, 2, 1, 12, true, TEX_FORMAT_RGBA8_UNORM, 1},
        {"dxt1 8x8", dxt1, 8, 8, 1, 32, true, TEX_FORMAT_BC1_UNORM, 1},
        {"dxt1 5x5 rounds up to blocks", dxt1, 5, 5, 1, 32, true, TEX_FORMAT_BC1_UNORM, 1},
        {"dxt1 truncated", dxt1, 8, 8, 1, 31, false, TEX_FORMAT_UNKNOWN, 0},
        {"mip count beyond the chain is cut", rgba, 2, 2, 40, 16 + 4, true, TEX_FORMAT_RGBA8_UNORM, 2},
        {"zero width", rgba, 0, 4, 1, 64, false, TEX_FORMAT_UNKNOWN, 0},
        {"absurd size", rgba, 0x7fffffff, 0x7fffffff, 1, 64, false, TEX_FORMAT_UNKNOWN, 0},
        {"unknown fourcc", {0x4, 0x12345678, 0, 0, 0, 0, 0}, 4, 4, 1, 64, false, TEX_FORMAT_UNKNOWN, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> file = DdsHeader(c.width, c.height, c.mips, c.pf);
        for (size_t i = 0; i < c.payload; ++i) file.push_back(uint8_t(i * 7));
        // A new image for each case: refused files are expected to leave the format unknown and
        // the levels empty, which leftovers from an earlier case would spoil.
        DecodedImage image;
        EXPECT_EQ(DecodeImage(file.data(), file.size(), {}, image), c.ok) << c.what;
        EXPECT_EQ(image.format, c.format) << c.what;
        EXPECT_EQ(image.levels.size(), c.levels) << c.what;
    }
    // Widened BGR: first stored pixel bytes 0, 7, 14 are blue, green, red.
    std::vector<uint8_t> file = DdsHeader(2, 2, 1, bgr);
    for (size_t i = 0; i < 12; ++i) file.push_back(uint8_t(i * 7));
    DecodedImage image;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), {}, image));
    ASSERT_GE(image.data.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(image.data.begin(), image.data.begin() + 4), (std::vector<uint8_t>{14, 7, 0, 255}));
}

TEST(ImageDecode, HeadersAreCheckedBeforeAllocating) {
    const OwnFolder dir;
    DecodeLimits small;
    // The picture is 4x2, so its width alone breaks this limit.
    small.maxDimension = 2;
    for (const char* extension : {"png", "tiff", "bmp", "tga"}) {
        std::vector<uint8_t> bytes = ReadBytes(Converted(dir, extension));
        DecodedImage image;
        EXPECT_FALSE(DecodeImage(bytes.data(), bytes.size(), small, image)) << extension;  // 4 wide
        for (size_t cut : {size_t(0), size_t(8), bytes.size() / 2})
            EXPECT_FALSE(DecodeImage(bytes.data(), cut, {}, image)) << extension << " cut at " << cut;
    }
    // A PNG header claiming 100000 x 100000 pixels stops at the header.
    std::vector<uint8_t> png = ReadBytes(Converted(dir, "png"));
    // 100000 is 0x000186a0, written big-endian as PNG requires, once for the width and once for
    // the height.
    const uint8_t huge[8] = {0, 1, 0x86, 0xa0, 0, 1, 0x86, 0xa0};
    ASSERT_GE(png.size(), 16 + sizeof huge);
    // Width and height follow the 8-byte signature and the length and type of the first chunk, 4
    // bytes each, so they start at 16.
    std::memcpy(&png[16], huge, sizeof huge);
    DecodedImage image;
    EXPECT_FALSE(DecodeImage(png.data(), png.size(), {}, image));
}

using TextureLoaderTest = GlWindowTest;

TEST_F(TextureLoaderTest, FilesBecomeTexturesWithMipChains) {
    // Has to come first: without a usable window there is no device to dereference below.
    KX_REQUIRE_WINDOW(w);
    const OwnFolder dir;
    TextureLoadInfo info;
    info.IsSRGB = true;
    RefPtr<Texture> tex = CreateTextureFromFile(Converted(dir, "png").c_str(), info, *w.device);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->GetDesc().Format, TEX_FORMAT_RGBA8_UNORM_SRGB);
    EXPECT_EQ(tex->GetDesc().MipLevels, 3u);  // 4x2, 2x1, 1x1
    std::vector<uint8_t> texels(4 * 2 * 4);
    // Reads level 0 by handle, with no need to bind the texture. The colours checked use only 0
    // and 255, which are the same in sRGB and linear encoding.
    glGetTextureImage(tex->GetNativeHandle(), 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(texels.size()), texels.data());
    EXPECT_EQ(texels[4 * 5 + 0], 255);  // yellow in the second row
    EXPECT_EQ(texels[4 * 5 + 1], 255);
    EXPECT_EQ(texels[4 * 5 + 2], 0);

    // A BC1 block of solid colour 0 (red in RGB565) decodes to red.
    std::vector<uint8_t> dds = DdsHeader(4, 4, 1, {0x4, 0x31545844, 0, 0, 0, 0, 0});
    // Both end colours are 0xf800, low byte first: the five red bits set, green and blue zero. The
    // zero indices select colour 0 for all 16 texels.
    dds.insert(dds.end(), {0x00, 0xf8, 0x00, 0xf8, 0, 0, 0, 0});
    const fs::path ddsPath = dir / "red.dds";
    WriteBytes(ddsPath, dds);
    info.IsSRGB = false;
    tex = CreateTextureFromFile(ddsPath.c_str(), info, *w.device);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->GetDesc().Format, TEX_FORMAT_BC1_UNORM);
    // Clears the PNG's texels, whose first byte was already 255, so the checks below cannot pass
    // on old data.
    texels.assign(64, 0);
    glGetTextureImage(tex->GetNativeHandle(), 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(texels.size()), texels.data());
    EXPECT_EQ(texels[0], 255);
    EXPECT_EQ(texels[1], 0);

    // An empty path, a missing file and a directory must each give a null texture.
    for (const char* missing : {"", "/nonexistent/file.png", "/"})
        EXPECT_FALSE(CreateTextureFromFile(missing, info, *w.device)) << missing;
}

}  // namespace
