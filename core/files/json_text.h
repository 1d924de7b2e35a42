// Streaming JSON text in exactly the form of the library's dump(4, ' ', false, strict): one
// member or element per line, four spaces per level, "{}" and "[]" for empty containers.
// Members are written in the order given, so callers give object keys in ascending byte order
// as the library's default object keeps them. Numbers and strings go through the library's
// own number formatter and serializer. The text leaves the writer in pieces of about 1 MiB as
// it is made.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace jsonText {

using json = nlohmann::json;

// Receives the text piece by piece, in order; it may throw to stop the writer.
using Output = std::function<void(std::string_view piece)>;

class Writer {
public:
    // The whole text has reached output once the outermost container is closed.
    explicit Writer(Output output);

    void beginObject();
    void beginArray();
    void end();  // closes the innermost object or array

    // A member name inside an object; plain names that need no escape.
    void key(std::string_view name);

    void number(double value);  // null when not finite, as the library writes it
    void number(int64_t value);
    void number(uint64_t value);
    void number(float value);
    void number(int32_t value) { number(static_cast<int64_t>(value)); }
    void number(uint32_t value) { number(static_cast<uint64_t>(value)); }
    void boolean(bool value);
    // Throws the library's type error 316 for text that is not valid UTF-8.
    void text(const std::string& value);
    // Any value, serialised by the library at the current depth.
    void value(const json& value);

    void floats(const float* values, size_t count);  // an array of count floats
    void uints(const std::vector<uint32_t>& values);
    // An array with one array of the N components per vector.
    template <size_t N, typename Vec>
    void vectors(const std::vector<Vec>& values) {
        beginArray();
        for (const Vec& v : values) floats(&v[0], N);
        end();
    }

private:
    struct Frame {
        bool array;
        bool empty;
    };
    // Text is gathered in a chunk and handed to the output when the chunk is full.
    static constexpr size_t kChunk = 1 << 20;
    static constexpr size_t kLongest = 128;  // room that every small write may take

    void flush();
    void room() {
        if (used_ > kChunk - kLongest) flush();
    }
    void put(std::string_view text);
    void put(char c) { chunk_[used_++] = c; }
    void prefix();  // separator and indentation before a value in an array
    void indent(size_t depth);
    void rawNumber(double value);
    void rawFloat(float value);  // the double's text, remembered for values that come again
    template <typename Integer>
    void rawInteger(Integer value);
    template <typename T, typename Append>
    void numbers(const T* values, size_t count, Append append);

    Output output_;
    nlohmann::detail::serializer<json> library_;
    std::vector<Frame> frames_;
    std::unique_ptr<char[]> chunk_;
    size_t used_ = 0;

    // Texts of recent float values, by their bits: level files repeat many values (coordinates
    // of generated shapes, colours, texture coordinates).
    struct CachedFloat {
        uint32_t bits = 0;
        uint8_t length = 0;  // 0: empty
        char text[27];
    };
    static constexpr size_t kCachedFloats = 4096;
    std::unique_ptr<CachedFloat[]> floatTexts_;
};

}  // namespace jsonText
