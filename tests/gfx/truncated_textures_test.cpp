// Texture files cut short or with headers that claim more than the file holds: every decoder
// refuses them promptly instead of looping, filling the missing pixels or allocating for pixels
// that are not there. Files of each format are written by real encoders (netpbm) or, where none
// is installed (HDR, DDS, KTX), by hand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/image_decode.h"

namespace {

namespace fs = std::filesystem;
using namespace gfx;
using Bytes = std::vector<uint8_t>;

// RunLengthHdr relies on this width: 64 is a multiple of its literal runs of 16, and 128 + 64
// still fits in the count byte of a run. The HDR tests also spell out 48 and 64 in their header
// strings, so both must change together.
constexpr uint32_t kWidth = 64, kHeight = 48;

// The folder and the source picture are made once for the suite. Encoded feeds that picture to
// each encoder, and the folder goes away after the last test.
class TruncatedTextures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes running at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("kx-truncated-textures-" + std::to_string(getpid()));
        fs::create_directories(dir);
        Bytes ppm;
        const std::string header = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
        ppm.assign(header.begin(), header.end());
        // Red tells the column (up to 252) and green the row (up to 235), so no two pixels are
        // alike and misplaced or filled-in ones show. Blue wraps: 63 * 47 is 2961, stored as 145.
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                ppm.insert(ppm.end(), {uint8_t(x * 4), uint8_t(y * 5), uint8_t(x * y)});
        Write(dir / "picture.ppm", ppm);
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    static void Write(const fs::path& path, const Bytes& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Gives an empty vector when the file cannot be opened, which Encoded reports.
    static Bytes Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The picture through a netpbm encoder command (reading a PPM on standard input).
    static Bytes Encoded(const std::string& command) {
        // All encoders write to this one file. That works because the bytes are read back before
        // the next command overwrites it.
        const fs::path out = dir / "encoded";
        const std::string line = command + " < '" + (dir / "picture.ppm").string() + "' > '" + out.string() + "' 2>/dev/null";
        // The shell also returns a nonzero status for a command it cannot find, so a missing
        // encoder fails the test here. Its error text is discarded, hence the command line in the
        // message.
        EXPECT_EQ(std::system(line.c_str()), 0) << line;
        Bytes bytes = Read(out);
        EXPECT_FALSE(bytes.empty()) << command;
        return bytes;
    }

    // Static because googletest makes a new fixture object for each test, while the folder
    // outlives them all.
    static fs::path dir;
};
fs::path TruncatedTextures::dir;

// A Radiance file of the picture: run-length scan lines, runs where values repeat.
Bytes RunLengthHdr(uint32_t width, uint32_t height) {
    const std::string header =
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " + std::to_string(width) + "\n";
    Bytes out(header.begin(), header.end());
    for (uint32_t y = 0; y < height; ++y) {
        // Each line starts with 2, 2 and its width in two bytes, high byte first: 2, 2, 0, 64 for
        // 64 pixels.
        out.insert(out.end(), {2, 2, uint8_t(width >> 8), uint8_t(width & 255)});
        // A line holds all its red bytes, then green, blue and exponents, each channel packed on
        // its own.
        for (int channel = 0; channel < 4; ++channel) {
            if (channel == 1) {  // one run of the whole line
                // A count above 128 repeats the next byte count - 128 times: 192 gives 64 copies.
                // The width must therefore stay below 128.
                out.insert(out.end(), {uint8_t(128 + width), uint8_t(100 + y)});
                continue;
            }
            // A count up to 128 announces that many literal bytes. Groups are always full, so a
            // width that is not a multiple of 16 would overrun the line.
            for (uint32_t x = 0; x < width; x += 16) {  // literal runs of 16
                out.push_back(16);
                // The exponent is constant but still written out as literals. At width 64 a line
                // takes 4 + 3 * 68 + 2 = 210 bytes.
                for (uint32_t k = 0; k < 16; ++k) out.push_back(channel == 3 ? 130 : uint8_t(x + k + y));
            }
        }
    }
    return out;
}

Bytes FlatHdr(uint32_t width, uint32_t height) {
    const std::string header =
        "#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " + std::to_string(width) + "\n";
    Bytes out(header.begin(), header.end());
    // Four bytes a pixel and no line headers. The second byte is 64, so no line can be mistaken
    // for a run-length one, which starts with 2, 2.
    for (uint32_t i = 0; i < width * height; ++i) out.insert(out.end(), {uint8_t(i), 64, 0, 129});
    return out;
}

Bytes Dds(uint32_t width, uint32_t height) {
    Bytes h(128, 0);
    const auto put = [&h](size_t at, uint32_t v) { std::memcpy(&h[at], &v, 4); };
    std::memcpy(h.data(), "DDS ", 4);
    // These go to offsets 4 to 28, height before width, with the row size of width * 4 bytes after
    // them.
    const uint32_t fields[] = {124, 0x1007, height, width, width * 4, 0, 1};
    for (size_t i = 0; i < std::size(fields); ++i) put(4 + 4 * i, fields[i]);
    // The pixel format at offsets 76 to 104: 32 bits a pixel without a fourcc, red in the lowest
    // byte.
    const uint32_t format[] = {32, 0x41, 0, 32, 0xff, 0xff00, 0xff0000, 0xff000000u};
    for (size_t i = 0; i < std::size(format); ++i) put(76 + 4 * i, format[i]);
    for (uint32_t i = 0; i < width * height * 4; ++i) h.push_back(uint8_t(i * 3));
    return h;
}

Bytes Ktx(uint32_t width, uint32_t height) {
    const uint8_t id[12] = {0xab, 'K', 'T', 'X', ' ', '1', '1', 0xbb, '\r', '\n', 0x1a, '\n'};
    Bytes out(id, id + 12);
    // The first value tells a reader the byte order, so writing the fields in host order is
    // consistent. The last is the size of the level, 12288 bytes for 64x48, the same amount that
    // the resize below appends.
    const uint32_t fields[] = {0x04030201, 0x1401, 1, 0x1908, 0x8058, 0x1908, width, height, 0, 0, 1, 1, 0, width * height * 4};
    for (uint32_t v : fields) out.insert(out.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
    out.resize(out.size() + width * height * 4, 7);
    return out;
}

// Size and format count too, so equal bytes in another shape do not pass as the same picture.
bool SamePixels(const DecodedImage& a, const DecodedImage& b) {
    return a.width == b.width && a.height == b.height && a.format == b.format && a.data == b.data;
}

TEST_F(TruncatedTextures, NoCutFileDecodesToOtherPixelsThanTheWholeOne) {
    const struct {
        const char* what;
        Bytes file;
        // SGI and KTX files are expected to be refused even when whole. Their cuts are still
        // tried, so refusing those must be prompt as well.
        bool decodes;  // the whole file
    } cases[] = {
        {"PNG", Encoded("pnmtopng"), true},
        {"JPEG", Encoded("pnmtojpeg"), true},
        {"progressive JPEG", Encoded("pnmtojpeg --progressive"), true},
        {"TIFF", Encoded("pnmtotiff"), true},
        {"LZW TIFF", Encoded("pnmtotiff -lzw"), true},
        {"PackBits TIFF", Encoded("pnmtotiff -packbits"), true},
        {"BMP", Encoded("ppmtobmp"), true},
        {"TGA", Encoded("pamtotga -rgb -norle"), true},
        {"run-length TGA", Encoded("pamtotga -rgb"), true},
        {"SGI", Encoded("pnmtosgi"), false},
        {"run-length SGI", Encoded("pnmtosgi -rle"), false},
        {"HDR", FlatHdr(kWidth, kHeight), true},
        {"run-length HDR", RunLengthHdr(kWidth, kHeight), true},
        {"DDS", Dds(kWidth, kHeight), true},
        {"KTX", Ktx(kWidth, kHeight), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedImage whole;
        // Fatal, because the whole picture is the reference for all the cuts below.
        ASSERT_EQ(DecodeImage(c.file.data(), c.file.size(), {}, whole), c.decodes);
        if (c.decodes) {
            EXPECT_EQ(whole.width, kWidth);
            EXPECT_EQ(whole.height, kHeight);
        }
        const auto start = std::chrono::steady_clock::now();
        // Every cut near the start (the headers), then every third byte.
        for (size_t cut = 0; cut < c.file.size(); cut += cut < 600 ? 1 : 3) {
            DecodedImage image;
            if (DecodeImage(c.file.data(), cut, {}, image)) {
                // A cut may still decode, for example when only bytes after the last pixel are
                // gone, but then it must give exactly the whole picture.
                EXPECT_TRUE(SamePixels(image, whole)) << "cut at " << cut << " of " << c.file.size();
            }
        }
        // The limit covers all cuts of one format together. The DDS file of 12416 bytes is decoded
        // 600 + 3939 = 4539 times.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    }
}

TEST_F(TruncatedTextures, RunLengthHdrDecodesItsValuesAndRefusesBrokenScanLines) {
    // Cut right after the first scan line's header: the old decoder looped here for ever.
    const Bytes file = RunLengthHdr(kWidth, kHeight);
    // Must match the header RunLengthHdr writes, byte for byte, or the cuts below land elsewhere.
    const size_t header = std::string("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 48 +X 64\n").size();
    DecodedImage image;
    const auto start = std::chrono::steady_clock::now();
    // Four bytes more keep just the line header 2, 2, 0, 64. The fifth, in the next check, is a
    // count of 16 with none of its values.
    EXPECT_FALSE(DecodeImage(file.data(), header + 4, {}, image));
    EXPECT_FALSE(DecodeImage(file.data(), header + 5, {}, image));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    ASSERT_TRUE(DecodeImage(file.data(), file.size(), {}, image));
    ASSERT_EQ(image.format, TEX_FORMAT_RGBA32_FLOAT);
    const auto texel = [&image](uint32_t x, uint32_t y, int c) {
        float v;
        // A pixel is four floats, 16 bytes: pixel (5, 3) starts at (3 * 64 + 5) * 16 = 3152.
        std::memcpy(&v, image.data.data() + (size_t(y) * kWidth + x) * 16 + size_t(c) * 4, 4);
        return v;
    };
    // Mantissa times 2^(exponent - 136); alpha 1.
    for (const auto& [x, y] : {std::pair{0u, 0u}, {5u, 3u}, {63u, 47u}}) {
        // The exponent is 130, so a mantissa is divided by 2^6 = 64: at (5, 3) red is 8 / 64 =
        // 0.125 and green 103 / 64.
        EXPECT_FLOAT_EQ(texel(x, y, 0), float(uint8_t(x + y)) / 64) << x << "," << y;
        EXPECT_FLOAT_EQ(texel(x, y, 1), float(100 + y) / 64);
        EXPECT_FLOAT_EQ(texel(x, y, 2), float(uint8_t(x + y)) / 64);
        EXPECT_FLOAT_EQ(texel(x, y, 3), 1.0f);
    }

    // Eight pixels is the narrowest line that may be run-length coded, which keeps the cases
    // short.
    const std::string head = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 8\n";
    const auto line = [&head](std::initializer_list<uint8_t> data) {
        Bytes bytes(head.begin(), head.end());
        bytes.insert(bytes.end(), data);
        return bytes;
    };
    // In the first case 136 is 128 + 8, a run that fills the line exactly, once for each channel.
    // The next four each change one thing: a 0 count in front, 137 for a run of nine, nine
    // literals, or 9 as the line's width.
    const struct {
        const char* what;
        Bytes file;
        bool ok;
    } cases[] = {
        {"four runs of eight", line({2, 2, 0, 8, 136, 128, 136, 64, 136, 32, 136, 129}), true},
        {"a count of zero", line({2, 2, 0, 8, 0, 136, 128, 136, 64, 136, 32, 136, 129}), false},
        {"a run past the line", line({2, 2, 0, 8, 137, 128, 136, 64, 136, 32, 136, 129}), false},
        {"values past the line", line({2, 2, 0, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 136, 64, 136, 32, 136, 129}), false},
        {"a line header of another width", line({2, 2, 0, 9, 136, 128, 136, 64, 136, 32, 136, 129}), false},
        {"no format line", Bytes{'#', '?', 'R', 'G', 'B', 'E', '\n', '\n', '-', 'Y', ' ', '1', ' ', '+', 'X', ' ', '1', '\n', 1, 2, 3, 128}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeImage(c.file.data(), c.file.size(), {}, image), c.ok) << c.what;
    // Decoded again because the loop left the image with the result of the last, refused case.
    ASSERT_TRUE(DecodeImage(cases[0].file.data(), cases[0].file.size(), {}, image));
    float first[4];
    std::memcpy(first, image.data.data(), sizeof first);
    EXPECT_FLOAT_EQ(first[0], 1.0f);  // 128 * 2^(129 - 136)
    // 64 * 2^(129 - 136), and 32 gives 0.25 in the same way.
    EXPECT_FLOAT_EQ(first[1], 0.5f);
    EXPECT_FLOAT_EQ(first[2], 0.25f);
}

// Headers patched to claim 4000 x 4000 pixels over the picture's own few kilobytes.
TEST_F(TruncatedTextures, HeadersThatClaimMoreThanTheFileHoldsAreRefused) {
    // Writes the low 16 bits of v in the given byte order: 4000 is 0x0fa0, so 0f a0 when big and
    // a0 0f otherwise.
    const auto put16 = [](Bytes& b, size_t at, uint32_t v, bool big) {
        b[at] = uint8_t(big ? v >> 8 : v);
        b[at + 1] = uint8_t(big ? v : v >> 8);
    };
    // Index of the 0xff byte of the first such marker, or the size of the file when there is none.
    const auto marker = [](const Bytes& b, uint8_t code) {
        for (size_t i = 0; i + 1 < b.size(); ++i)
            if (b[i] == 0xff && b[i + 1] == code) return i;
        return b.size();
    };
    Bytes bmp = Encoded("ppmtobmp");
    // Width and height are 4-byte little-endian fields at 18 and 22. 4000 fits in the low halves,
    // so only those are written.
    put16(bmp, 18, 4000, false);
    put16(bmp, 22, 4000, false);
    Bytes tga = Encoded("pamtotga -rgb");
    put16(tga, 12, 4000, false);
    put16(tga, 14, 4000, false);
    Bytes jpeg = Encoded("pnmtojpeg");
    // After the two marker bytes come the segment length (2 bytes) and the sample precision (1),
    // so the height is at +5 and the width at +7. Baseline files use marker 0xc0, progressive ones
    // 0xc2.
    put16(jpeg, marker(jpeg, 0xc0) + 5, 4000, true);
    put16(jpeg, marker(jpeg, 0xc0) + 7, 4000, true);
    Bytes progressive = Encoded("pnmtojpeg --progressive");
    put16(progressive, marker(progressive, 0xc2) + 5, 4000, true);
    put16(progressive, marker(progressive, 0xc2) + 7, 4000, true);
    const auto retiled = [&](const char* command) {  // width, length and rows per strip of the first IFD
        Bytes tiff = Encoded(command);
        // TIFF files start with MM when big-endian and II when little-endian, and each number in
        // the file follows that order.
        const bool big = tiff[0] == 'M';
        const auto u32 = [&](size_t at) {
            return big ? uint32_t(tiff[at]) << 24 | tiff[at + 1] << 16 | tiff[at + 2] << 8 | tiff[at + 3]
                       : uint32_t(tiff[at + 3]) << 24 | tiff[at + 2] << 16 | tiff[at + 1] << 8 | tiff[at];
        };
        const size_t ifd = u32(4);
        const size_t entries = big ? tiff[ifd] << 8 | tiff[ifd + 1] : tiff[ifd + 1] << 8 | tiff[ifd];
        for (size_t e = 0; e < entries; ++e) {
            // A 2-byte entry count precedes the 12-byte entries. In an entry the tag is at 0, the
            // type at 2, the count at 4 and the value at 8.
            const size_t at = ifd + 2 + 12 * e;
            const uint32_t tag = big ? tiff[at] << 8 | tiff[at + 1] : tiff[at + 1] << 8 | tiff[at];
            // Rows per strip grows along with the size, so one strip claims the whole picture,
            // while the strip offsets and byte counts keep describing the small one.
            if (tag == 256 || tag == 257 || tag == 278) {
                std::memset(&tiff[at + 8], 0, 4);
                const bool shortValue = (big ? tiff[at + 3] : tiff[at + 2]) == 3;
                // A short sits at the start of the value field in either byte order, and so does
                // the low half of a little-endian long. Only a big-endian long has its low half
                // two bytes further on.
                if (shortValue || !big) put16(tiff, at + 8, 4000, big);
                else put16(tiff, at + 10, 4000, big);
            }
        }
        return tiff;
    };
    Bytes hdr = RunLengthHdr(kWidth, kHeight);
    // The new text is four characters longer, so it cannot be written over the old. In the
    // run-length file the line headers still say 64.
    const std::string from = "-Y 48 +X 64", to = "-Y 4000 +X 4000";
    const auto at = std::search(hdr.begin(), hdr.end(), from.begin(), from.end());
    hdr.erase(at, at + long(from.size()));
    hdr.insert(hdr.begin() + (at - hdr.begin()), to.begin(), to.end());
    Bytes flat = FlatHdr(kWidth, kHeight);
    const std::string flatFrom = "-Y 48 +X 64";
    const auto flatAt = std::search(flat.begin(), flat.end(), flatFrom.begin(), flatFrom.end());
    flat.erase(flatAt, flatAt + long(flatFrom.size()));
    flat.insert(flat.begin() + (flatAt - flat.begin()), to.begin(), to.end());
    Bytes dds = Dds(kWidth, kHeight);
    // Height is at 12 and width at 16. The row size and the pixel data stay those of the small
    // picture.
    const uint32_t big = 4000;
    std::memcpy(&dds[12], &big, 4);
    std::memcpy(&dds[16], &big, 4);

    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"BMP", bmp}, {"run-length TGA", tga}, {"JPEG", jpeg}, {"progressive JPEG", progressive},
        {"TIFF", retiled("pnmtotiff")}, {"LZW TIFF", retiled("pnmtotiff -lzw")},
        {"PackBits TIFF", retiled("pnmtotiff -packbits")}, {"run-length HDR", hdr}, {"HDR", flat}, {"DDS", dds},
    };
    for (const auto& c : cases) {
        DecodedImage image;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(DecodeImage(c.file.data(), c.file.size(), {}, image)) << c.what;
        // Timed per file: 4000 x 4000 pixels of 4 bytes would be 64 million bytes, and a refusal
        // should not wait for work on that scale.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.what;
    }
}

TEST_F(TruncatedTextures, ProgressiveJpegsOfEndlessScansAreRefused) {
    const Bytes file = Encoded("pnmtojpeg --progressive");
    DecodedImage image;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), {}, image));
    // The last scan again and again before the end of the image.
    size_t lastScan = 0;
    // Inside scan data a 0xff byte is followed by 0x00 or a restart marker, so 0xff 0xda there can
    // only start a new scan. The last match wins.
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xff && file[i + 1] == 0xda) lastScan = i;
    ASSERT_GT(lastScan, 0u);
    // From the scan's marker up to the 2-byte end marker, which is left out so that the copies
    // follow each other inside one image.
    const Bytes scan(file.begin() + long(lastScan), file.end() - 2);
    Bytes endless(file.begin(), file.end() - 2);
    for (int i = 0; i < 2000; ++i) endless.insert(endless.end(), scan.begin(), scan.end());
    // Ends the image properly, so the file is complete and the 2000 extra scans are what sets it
    // apart from the one that decoded above.
    endless.insert(endless.end(), {0xff, 0xd9});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(DecodeImage(endless.data(), endless.size(), {}, image));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
