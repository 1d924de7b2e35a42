// A level or object-init document read from a parser's events, without building the document:
// the large lists of a shape ("vert", "indices", "VColors", "UV" and the positions of
// "MatZones") go straight into vectors, every other member the converter reads is kept as a small
// JSON value for the element readers, and unknown members are skipped. An error met in a list is
// kept, not raised: the converter raises it in its own reading order once the whole text has been
// parsed, so that a syntax error anywhere in the text wins over it. A repeated key replaces the
// earlier member, as it does in a parsed document.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/scene/math.h"

namespace levelEvents {

using json = nlohmann::json;

// A list member of a shape as the events gave it.
template <typename T>
struct StreamedList {
    enum class State : uint8_t {
        Absent,
        Fallback,  // not an array, or a malformed element: the element reader's default
        Reading,
        Read,
        Failed,  // an entry the conversion refused: error
    };
    State state = State::Absent;
    std::vector<T> values;
    std::exception_ptr error;

    // What the element reader returns for the member: the default unless read; the error raised.
    std::vector<T> Take(const std::vector<T>& def) {
        if (state == State::Failed) std::rethrow_exception(error);
        if (state == State::Read) return std::move(values);
        return def;
    }
};

// One member of "MatZones".
struct StreamedZone {
    enum class State : uint8_t {
        Reading,
        Emptied,  // not an array, or an element that is not three entries: no positions
        Skipped,  // an entry that is not a number: the member is left out
    };
    State state = State::Reading;
    std::vector<float3> positions;
};

// The members of a shape that the element readers read from their JSON values.
enum class ShapeKey : uint8_t {
    type,
    meshId,
    Name,
    name,
    position,
    rotation,
    scale,
    color,
    lightDirection,
    lightIntensity,
    lightRange,
    mass,
    physics,
    wrapType,
    MatAssignments,
    materials,
    gltfAnimationData,
    Count
};
inline constexpr std::array<const char*, static_cast<size_t>(ShapeKey::Count)> kShapeKeys = {
    "type",       "meshId", "Name",    "name",     "position",       "rotation",  "scale",
    "color",      "lightDirection",    "lightIntensity",             "lightRange", "mass",
    "physics",    "wrapType",          "MatAssignments",             "materials", "gltfAnimationData"};

// One element of "shapes".
struct StreamedShape {
    // The members read by the element readers, by ShapeKey; discarded when absent (and for all of
    // them when the element is no object).
    std::array<json, static_cast<size_t>(ShapeKey::Count)> kept = Absent();
    StreamedList<float4> vert;
    StreamedList<uint32_t> indices;
    StreamedList<float3> colors;
    StreamedList<float2> uv;
    bool zonesObject = false;  // "MatZones" is present and an object
    std::map<std::string, StreamedZone, std::less<>> zones;  // members of "MatZones" in key order

    const json* Kept(ShapeKey key) const {
        const json& value = kept[static_cast<size_t>(key)];
        return value.is_discarded() ? nullptr : &value;
    }
    static std::array<json, static_cast<size_t>(ShapeKey::Count)> Absent() {
        std::array<json, static_cast<size_t>(ShapeKey::Count)> none;
        none.fill(json(json::value_t::discarded));
        return none;
    }
};

// A shape list member of the document: absent, not an array, or its elements.
struct StreamedShapes {
    bool present = false;
    bool array = false;
    std::vector<StreamedShape> elements;
};

enum class Document {
    Level,
    ObjectInit,  // also keeps the older names "VShapes", "Materials" and "Sounds"
};

// Everything the events gave, ready for the converter.
struct StreamedLevel {
    json::value_t root = json::value_t::discarded;  // the type of the document's value
    json members = json::object();                 // the document's members but the shape lists
    StreamedShapes shapes;
    StreamedShapes olderShapes;  // "VShapes" of an object-init file
};

// One value as a parser reports it; containers are reported when they open.
struct Token {
    enum class Kind : uint8_t { Null, Boolean, Integer, Unsigned, Real, String, Object, Array };
    Kind kind = Kind::Null;
    bool boolean = false;
    int64_t integer = 0;
    uint64_t unsignedInteger = 0;
    double real = 0;
    std::string_view text;
};

// Receives the events of one document. The parser-facing members follow nlohmann's SAX
// interface; Value, Key and Close take the same events from other parsers.
class Reader {
public:
    explicit Reader(Document document);

    bool Value(const Token& token);  // a scalar, or a container that opens
    bool Key(std::string_view key);
    bool Close();  // the innermost container closes

    bool null() { return Value({}); }
    bool boolean(bool value) {
        Token t;
        t.kind = Token::Kind::Boolean;
        t.boolean = value;
        return Value(t);
    }
    bool number_integer(int64_t value) {
        Token t;
        t.kind = Token::Kind::Integer;
        t.integer = value;
        return Value(t);
    }
    bool number_unsigned(uint64_t value) {
        Token t;
        t.kind = Token::Kind::Unsigned;
        t.unsignedInteger = value;
        return Value(t);
    }
    bool number_float(double value, const std::string&) {
        Token t;
        t.kind = Token::Kind::Real;
        t.real = value;
        return Value(t);
    }
    bool string(std::string& value) {
        Token t;
        t.kind = Token::Kind::String;
        t.text = value;
        return Value(t);
    }
    bool binary(json::binary_t&) { return Value({}); }  // JSON text has none
    bool start_object(std::size_t) {
        Token t;
        t.kind = Token::Kind::Object;
        return Value(t);
    }
    bool start_array(std::size_t) {
        Token t;
        t.kind = Token::Kind::Array;
        return Value(t);
    }
    bool key(std::string& name) { return Key(name); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    // A syntax error ends the parse with the library's own exception.
    template <typename Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        throw error;
    }

    // Whether a whole value has been read.
    bool Complete() const { return complete_; }
    StreamedLevel& Level() { return level_; }

private:
    enum class Role : uint8_t { Document, Shapes, Shape, VectorList, Vector, IndexList, Zones, ZoneList, ZoneVector };
    enum class Member : uint8_t {
        Unknown,
        Kept,       // read by the element readers from the kept JSON value
    ShapeSlot,  // the same for a shape member, kept in its slot
        Shapes,
        OlderShapes,
        Vert,
        Indices,
        Colors,
        UV,
        Zones,
    };

    void Skip(const Token& token) {
        if (token.kind == Token::Kind::Object || token.kind == Token::Kind::Array) skip_ = 1;
    }
    void Keep(json& slot, const Token& token);
    void KeepValue(const Token& token);
    void DocumentMember(const Token& token);
    void ShapesElement(const Token& token);
    void ShapeMember(const Token& token);
    void VectorListElement(const Token& token);
    void Entry(const Token& token, size_t limit);
    void IndexListElement(const Token& token);
    void ZonesMember(const Token& token);
    void ZoneListElement(const Token& token);
    void CloseVector();
    void CloseZoneVector();
    void Open(Role role) { roles_.push_back(role); }
    void FailList(std::exception_ptr error);
    void FallBack();
    bool ListReading();
    // Calls f with the list being read.
    template <typename F>
    void OnList(F&& f) {
        switch (list_) {
            case Member::Vert: f(shape_->vert); break;
            case Member::Indices: f(shape_->indices); break;
            case Member::Colors: f(shape_->colors); break;
            case Member::UV: f(shape_->uv); break;
            default: break;
        }
    }

    Document document_;
    StreamedLevel level_;
    std::vector<Role> roles_;
    bool complete_ = false;
    size_t skip_ = 0;  // depth of a skipped value

    // The member a key named, and its key.
    Member member_ = Member::Unknown;
    std::string key_;

    // Kept values being built: the innermost containers, and the key inside an object.
    std::vector<json*> kept_;
    std::string keptKey_;

    ShapeKey shapeKey_ = ShapeKey::Count;
    StreamedShapes* shapes_ = nullptr;
    StreamedShape* shape_ = nullptr;
    // The list being read and the vector being gathered.
    Member list_ = Member::Unknown;
    size_t width_ = 0;
    size_t entries_ = 0;
    float vector_[4] = {};
    std::exception_ptr entryError_;
    StreamedZone* zone_ = nullptr;
};

}  // namespace levelEvents
