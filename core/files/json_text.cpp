/*
 * Builds indented JSON in a fixed chunk and passes it to the output whenever the chunk runs full.
 * Separators depend on the innermost entry of frames_: inside an array prefix writes them before a
 * value, inside an object key does. Callers therefore pair each begin with an end and give a key
 * before each member's value. The library's serializer handles strings and whole json values
 * through the same put, so its text stays in order. The last partial chunk leaves when end closes
 * the outermost container.
 */
#include "core/files/json_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace jsonText {

namespace {

constexpr unsigned kIndentStep = 4;
constexpr std::string_view kSpaces = "                                                                ";

// The library's serializer writes into the writer's chunk like every other piece of text.
class ChunkAdapter : public nlohmann::detail::output_adapter_protocol<char> {
public:
    explicit ChunkAdapter(std::function<void(std::string_view)> put) : put_(std::move(put)) {}
    void write_character(char c) override { put_(std::string_view(&c, 1)); }
    void write_characters(const char* s, std::size_t length) override { put_(std::string_view(s, length)); }

private:
    std::function<void(std::string_view)> put_;
};

}  // namespace

// The serializer's callback is bound to this and is made before chunk_ exists, which works because
// it first runs during a dump.
Writer::Writer(Output output)
    : output_(std::move(output)),
      library_(std::make_shared<ChunkAdapter>([this](std::string_view text) { put(text); }), ' ',
               json::error_handler_t::strict),
      chunk_(new char[kChunk]),
      floatTexts_(new CachedFloat[kCachedFloats]) {}

void Writer::flush() {
    if (used_ == 0) return;
    // Emptied first: the output may throw, and the writer is not used after that.
    const size_t used = used_;
    used_ = 0;
    output_(std::string_view(chunk_.get(), used));
}

void Writer::put(std::string_view text) {
    // Text of up to 128 bytes fits the space that room() guarantees; longer text goes straight
    // out, after a flush that keeps the order.
    if (text.size() > kLongest) {
        flush();
        output_(text);
        return;
    }
    room();
    std::memcpy(chunk_.get() + used_, text.data(), text.size());
    used_ += text.size();
}

void Writer::indent(size_t depth) {
    size_t count = depth * kIndentStep;
    for (; count > kSpaces.size(); count -= kSpaces.size()) put(kSpaces);
    put(kSpaces.substr(0, count));
}

void Writer::prefix() {
    // At the top level nothing precedes a value, and in an object key has already written the
    // separator.
    if (frames_.empty() || !frames_.back().array) return;
    Frame& frame = frames_.back();
    put(frame.empty ? "\n" : ",\n");
    frame.empty = false;
    indent(frames_.size());
}

void Writer::beginObject() {
    // Has to run before the push, since the separator and indentation belong to the enclosing
    // container.
    prefix();
    put("{");
    frames_.push_back({false, true});
}

void Writer::beginArray() {
    prefix();
    put("[");
    frames_.push_back({true, true});
}

// Needs an open container. One that received nothing closes on the same line, giving "{}" or "[]".
void Writer::end() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    if (!frame.empty) {
        put("\n");
        indent(frames_.size());
    }
    put(frame.array ? "]" : "}");
    if (frames_.empty()) flush();
}

void Writer::key(std::string_view name) {
    Frame& frame = frames_.back();
    put(frame.empty ? "\n" : ",\n");
    frame.empty = false;
    indent(frames_.size());
    put("\"");
    put(name);
    put("\": ");
}

void Writer::rawNumber(double value) {
    // Comes before start is taken, because a flush resets used_ and would leave start at the wrong
    // place.
    room();
    if (!std::isfinite(value)) {
        put("null");
        return;
    }
    char* start = chunk_.get() + used_;
    used_ += static_cast<size_t>(nlohmann::detail::to_chars(start, start + kLongest, value) - start);
}

void Writer::rawFloat(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // The product wraps at 32 bits and the shift keeps its top 12, giving a slot from 0 to 4095.
    // For 1.0f, bits 0x3F800000, the slot is 1656.
    CachedFloat& cached = floatTexts_[(bits * 2654435761u) >> 20];
    room();
    char* start = chunk_.get() + used_;
    // An empty slot has bits 0, the same as 0.0f, so without the length test zero would come out
    // as no text. Comparing bits also keeps 0.0 and -0.0 apart and detects another value in the
    // slot.
    if (cached.length && cached.bits == bits) {
        std::memcpy(start, cached.text, cached.length);
        used_ += cached.length;
        return;
    }
    if (!std::isfinite(value)) {
        put("null");
        return;
    }
    // Formatted as a double, so 0.1f becomes 0.10000000149011612.
    const size_t length =
        static_cast<size_t>(nlohmann::detail::to_chars(start, start + kLongest, static_cast<double>(value)) - start);
    used_ += length;
    if (length <= sizeof cached.text) {
        cached.bits = bits;
        cached.length = static_cast<uint8_t>(length);
        std::memcpy(cached.text, start, length);
    }
}

template <typename Integer>
void Writer::rawInteger(Integer value) {
    room();
    char* start = chunk_.get() + used_;
    used_ += static_cast<size_t>(std::to_chars(start, start + kLongest, value).ptr - start);
}

void Writer::number(double value) {
    prefix();
    rawNumber(value);
}

void Writer::number(float value) {
    prefix();
    rawFloat(value);
}

void Writer::number(int64_t value) {
    prefix();
    rawInteger(value);
}

void Writer::number(uint64_t value) {
    prefix();
    rawInteger(value);
}

void Writer::boolean(bool value) {
    prefix();
    put(value ? "true" : "false");
}

void Writer::text(const std::string& value) {
    this->value(json(value));
}

void Writer::value(const json& value) {
    prefix();
    // The current indentation aligns nested lines with the writer's own: inside two open
    // containers it is 8 spaces.
    library_.dump(value, true, false, kIndentStep, static_cast<unsigned>(frames_.size() * kIndentStep));
}

// Arrays of plain numbers, the bulk of a level, skip the per-value bookkeeping.
template <typename T, typename Append>
void Writer::numbers(const T* values, size_t count, Append append) {
    prefix();
    if (count == 0) {
        put("[]");
        return;
    }
    put("[");
    // This array is not pushed onto frames_, so its level is added by hand: with two open
    // containers, depth is 3 and elements are indented by 12 spaces.
    const size_t depth = frames_.size() + 1;
    const size_t spaces = depth * kIndentStep;
    for (size_t i = 0; i < count; ++i) {
        // The separator and the indentation straight into the chunk, with room for the number.
        if (used_ + spaces + 2 > kChunk - kLongest) flush();
        if (spaces + 2 > kChunk - kLongest) {  // deeper than a chunk holds
            put(i > 0 ? ",\n" : "\n");
            indent(depth);
        } else {
            char* at = chunk_.get() + used_;
            if (i > 0) *at++ = ',';
            *at++ = '\n';
            std::memset(at, ' ', spaces);
            // Counts from at, which is already past the separator: at 12 spaces the first element
            // adds 13 bytes, later ones 14.
            used_ = static_cast<size_t>(at + spaces - chunk_.get());
        }
        append(values[i]);
    }
    put("\n");
    indent(depth - 1);
    put("]");
}

void Writer::floats(const float* values, size_t count) {
    // Uses rawFloat because number would call prefix, which knows only the enclosing container and
    // would add its separator.
    numbers(values, count, [this](float v) { rawFloat(v); });
}

void Writer::uints(const std::vector<uint32_t>& values) {
    numbers(values.data(), values.size(), [this](uint32_t v) { rawInteger(v); });
}

}  // namespace jsonText
