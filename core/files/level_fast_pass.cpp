// The fast first pass of the level reader: simdjson's validating parser, walked into the same
// events the exact pass gives. simdjson refuses everything the exact pass would refuse (and
// more: text after the value, depth beyond its limit, integers beyond 64 bits), and where it
// accepts, its values are those of the exact pass: numbers correctly rounded, integers kept apart
// from floats by their form.
#include <simdjson.h>

#include "core/files/level_parse.h"

namespace levelParse {

namespace {

static_assert(kPadding >= simdjson::SIMDJSON_PADDING);

using levelEvents::Token;

// False on anything the element does not hold as its type says (never seen: a doubt all the same).
bool Walk(const simdjson::dom::element& element, levelEvents::Reader& events) {
    Token token;
    bool held = true;
    switch (element.type()) {
        case simdjson::dom::element_type::OBJECT: {
            simdjson::dom::object object;
            if (element.get(object) != simdjson::SUCCESS) return false;
            token.kind = Token::Kind::Object;
            events.Value(token);
            for (const simdjson::dom::key_value_pair field : object) {
                events.Key(field.key);
                if (!Walk(field.value, events)) return false;
            }
            events.Close();
            return true;
        }
        case simdjson::dom::element_type::ARRAY: {
            simdjson::dom::array array;
            if (element.get(array) != simdjson::SUCCESS) return false;
            token.kind = Token::Kind::Array;
            events.Value(token);
            for (const simdjson::dom::element item : array)
                if (!Walk(item, events)) return false;
            events.Close();
            return true;
        }
        case simdjson::dom::element_type::INT64: {
            int64_t value = 0;
            held = element.get(value) == simdjson::SUCCESS;
            // Non-negative integers are unsigned to the exact pass.
            if (value < 0) {
                token.kind = Token::Kind::Integer;
                token.integer = value;
            } else {
                token.kind = Token::Kind::Unsigned;
                token.unsignedInteger = static_cast<uint64_t>(value);
            }
            break;
        }
        case simdjson::dom::element_type::UINT64:
            token.kind = Token::Kind::Unsigned;
            held = element.get(token.unsignedInteger) == simdjson::SUCCESS;
            break;
        case simdjson::dom::element_type::DOUBLE:
            token.kind = Token::Kind::Real;
            held = element.get(token.real) == simdjson::SUCCESS;
            break;
        case simdjson::dom::element_type::STRING:
            token.kind = Token::Kind::String;
            held = element.get(token.text) == simdjson::SUCCESS;
            break;
        case simdjson::dom::element_type::BOOL:
            token.kind = Token::Kind::Boolean;
            held = element.get(token.boolean) == simdjson::SUCCESS;
            break;
        case simdjson::dom::element_type::NULL_VALUE: break;
    }
    if (!held) return false;
    events.Value(token);
    return true;
}

}  // namespace

bool FastPass(std::string_view text, levelEvents::Reader& events) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(text.data(), text.size(), false).get(root) != simdjson::SUCCESS) return false;
    return Walk(root, events);
}

}  // namespace levelParse
