/*
 * Turns parse events into a StreamedLevel by keeping a stack of roles, one for each open container
 * that is read member by member. Value, Key and Close test the same modes in the same order: a
 * value being skipped, a JSON value being kept, then the role on top of the stack. A key only
 * records what comes next; the following value goes to the current role's handler, which opens a
 * role, keeps the value or skips it. The raw pointers lead into level_ and are valid only while
 * their container is open. Bad list entries are recorded as states, so the parse carries on after
 * them.
 */
#include "core/files/level_events.h"

#include <array>
#include <string>
#include <type_traits>

#include "core/files/json_values.h"

namespace levelEvents {

namespace {

using Kind = Token::Kind;

bool Container(const Token& t) { return t.kind == Kind::Object || t.kind == Kind::Array; }

const char* TypeName(Kind kind) {
    switch (kind) {
        case Kind::Null: return "null";
        case Kind::Boolean: return "boolean";
        case Kind::Integer:
        case Kind::Unsigned:
        case Kind::Real: return "number";
        case Kind::String: return "string";
        case Kind::Object: return "object";
        case Kind::Array: return "array";
    }
    return "null";
}

json::value_t TypeOf(Kind kind) {
    switch (kind) {
        case Kind::Null: return json::value_t::null;
        case Kind::Boolean: return json::value_t::boolean;
        case Kind::Integer: return json::value_t::number_integer;
        case Kind::Unsigned: return json::value_t::number_unsigned;
        case Kind::Real: return json::value_t::number_float;
        case Kind::String: return json::value_t::string;
        case Kind::Object: return json::value_t::object;
        case Kind::Array: return json::value_t::array;
    }
    return json::value_t::null;
}

// A container token gives an empty container, since its contents arrive as later events. Text is
// copied because the token only views it.
json JsonOf(const Token& t) {
    switch (t.kind) {
        case Kind::Null: return json();
        case Kind::Boolean: return json(t.boolean);
        case Kind::Integer: return json(t.integer);
        case Kind::Unsigned: return json(t.unsignedInteger);
        case Kind::Real: return json(t.real);
        case Kind::String: return json(std::string(t.text));
        case Kind::Object: return json::object();
        case Kind::Array: return json::array();
    }
    return json();
}

// jsonValue::ToFloat of the value the token stands for.
float FloatOf(const Token& t) {
    switch (t.kind) {
        case Kind::Boolean: return t.boolean ? 1.0f : 0.0f;
        case Kind::Integer: return jsonValue::FloatOfInteger(t.integer);
        case Kind::Unsigned: return jsonValue::FloatOfUnsigned(t.unsignedInteger);
        case Kind::Real: return jsonValue::FloatOfReal(t.real);
        default: jsonValue::ThrowNotNumber(TypeName(t.kind));
    }
}

// Member names by the list they are read into; the rest of the names the converter reads.
template <typename Member>
struct Name {
    std::string_view name;
    Member member;
};

template <typename Member, size_t N>
Member Find(const std::array<Name<Member>, N>& names, std::string_view key, Member unknown) {
    for (const Name<Member>& n : names)
        if (n.name == key) return n.member;
    return unknown;
}

}  // namespace

Reader::Reader(Document document) : document_(document) {}

// A scalar is finished at once. A container is still empty here, so its address goes on kept_ and
// the following events fill it until Close pops it.
void Reader::Keep(json& slot, const Token& token) {
    slot = JsonOf(token);
    if (Container(token)) kept_.push_back(&slot);
}

void Reader::KeepValue(const Token& token) {
    json& container = *kept_.back();
    if (container.is_array()) {
        // Growing the array may move its items, but an item's pointer is on kept_ only while that
        // item is open, and no sibling can be added before it closes.
        auto& items = container.get_ref<json::array_t&>();
        items.emplace_back();
        Keep(items.back(), token);
    } else {
        Keep(container[keptKey_], token);
    }
}

bool Reader::Value(const Token& token) {
    // skip_ counts the open containers of a skipped value. For [1,[2]] it is set to 1 at the outer
    // array, rises to 2 at the inner one, and the two closes bring it back to 0.
    if (skip_) {
        if (Container(token)) ++skip_;
        return true;
    }
    // This must come before the role dispatch: while a kept value is being built, the top role is
    // still that of the container around it.
    if (!kept_.empty()) {
        KeepValue(token);
        return true;
    }
    // A scalar root completes the document at once. A root array is skipped, and Close marks
    // completion when its depth returns to 0.
    if (roles_.empty()) {  // the document's own value
        level_.root = TypeOf(token.kind);
        if (token.kind == Kind::Object)
            Open(Role::Document);
        else if (Container(token))
            skip_ = 1;
        else
            complete_ = true;
        return true;
    }
    switch (roles_.back()) {
        case Role::Document: DocumentMember(token); break;
        case Role::Shapes: ShapesElement(token); break;
        case Role::Shape: ShapeMember(token); break;
        case Role::VectorList: VectorListElement(token); break;
        case Role::Vector:
        case Role::ZoneVector: Entry(token, width_); break;
        case Role::IndexList: IndexListElement(token); break;
        case Role::Zones: ZonesMember(token); break;
        case Role::ZoneList: ZoneListElement(token); break;
    }
    return true;
}

bool Reader::Key(std::string_view key) {
    if (skip_) return true;
    if (!kept_.empty()) {
        keptKey_.assign(key);
        return true;
    }
    if (roles_.empty()) return true;
    switch (roles_.back()) {
        case Role::Document: {
            static constexpr std::array<Name<Member>, 8> kLevel{{{"shapes", Member::Shapes},
                                                                 {"materials", Member::Kept},
                                                                 {"ABI", Member::Kept},
                                                                 {"shadowMapSize", Member::Kept},
                                                                 {"Objects", Member::Kept},
                                                                 {"UIPath", Member::Kept},
                                                                 {"sounds", Member::Kept},
                                                                 {"fontPath", Member::Kept}}};
            static constexpr std::array<Name<Member>, 3> kOlder{
                {{"VShapes", Member::OlderShapes}, {"Materials", Member::Kept}, {"Sounds", Member::Kept}}};
            // The older names are tried only when the current ones gave no match and the document
            // is an object-init, so a level's "VShapes" ends up Unknown and is skipped.
            member_ = Find(kLevel, key, Member::Unknown);
            if (member_ == Member::Unknown && document_ == Document::ObjectInit)
                member_ = Find(kOlder, key, Member::Unknown);
            key_.assign(key);
            break;
        }
        case Role::Shape: {
            static constexpr std::array<Name<Member>, 5> kShape{{{"vert", Member::Vert},
                                                                 {"indices", Member::Indices},
                                                                 {"VColors", Member::Colors},
                                                                 {"UV", Member::UV},
                                                                 {"MatZones", Member::Zones}}};
            member_ = Find(kShape, key, Member::Unknown);
            if (member_ == Member::Unknown) {
                // The position in kShapeKeys is cast straight to ShapeKey, so the table and the
                // enum must keep the same order; otherwise a value lands in another member's slot.
                for (size_t i = 0; i < kShapeKeys.size(); ++i)
                    if (key == kShapeKeys[i]) {
                        member_ = Member::ShapeSlot;
                        shapeKey_ = static_cast<ShapeKey>(i);
                        break;
                    }
            }
            key_.assign(key);
            break;
        }
        // Zone names are free, so no table is searched; the key itself becomes the key in the
        // shape's zones map.
        case Role::Zones: key_.assign(key); break;
        default: break;
    }
    return true;
}

bool Reader::Close() {
    if (skip_) {
        // With no role open, the skipped value was the document's own, so its end is the end of
        // the document.
        if (--skip_ == 0 && roles_.empty()) complete_ = true;
        return true;
    }
    if (!kept_.empty()) {
        // Once the last kept container is popped, events go to the enclosing role again.
        kept_.pop_back();
        return true;
    }
    if (roles_.empty()) return true;
    const Role role = roles_.back();
    roles_.pop_back();
    switch (role) {
        case Role::Vector: CloseVector(); break;
        case Role::ZoneVector: CloseZoneVector(); break;
        case Role::VectorList:
        case Role::IndexList:
            OnList([](auto& list) {
                // Only a list still Reading becomes Read. One that fell back or failed on an
                // earlier element keeps that state, and Take acts on it.
                if (list.state == std::decay_t<decltype(list)>::State::Reading)
                    list.state = std::decay_t<decltype(list)>::State::Read;
            });
            list_ = Member::Unknown;
            break;
        case Role::ZoneList: zone_ = nullptr; break;
        case Role::Shape: shape_ = nullptr; break;
        case Role::Shapes: shapes_ = nullptr; break;
        case Role::Zones: break;
        case Role::Document: complete_ = true; break;
    }
    return true;
}

void Reader::DocumentMember(const Token& token) {
    switch (member_) {
        case Member::Shapes:
        case Member::OlderShapes: {
            StreamedShapes& list = member_ == Member::Shapes ? level_.shapes : level_.olderShapes;
            // Starting afresh makes a repeated key replace the earlier list. present is set even
            // for a value that is no array, which keeps that case apart from an absent member.
            list = StreamedShapes{};
            list.present = true;
            if (token.kind == Kind::Array) {
                list.array = true;
                shapes_ = &list;
                Open(Role::Shapes);
            } else {
                Skip(token);
            }
            break;
        }
        // key_ still names this member here; keys nested inside the kept value go to keptKey_
        // instead.
        case Member::Kept: Keep(level_.members[key_], token); break;
        default: Skip(token); break;
    }
}

void Reader::ShapesElement(const Token& token) {
    // An element is added even when the value is no object, so positions match the source array.
    // The pointer in shape_ stays valid because the vector grows only at the next element, after
    // this shape has closed.
    StreamedShape& shape = shapes_->elements.emplace_back();
    if (token.kind != Kind::Object) {
        Skip(token);
        return;
    }
    shape_ = &shape;
    Open(Role::Shape);
}

namespace {

template <typename List>
void StartList(List& list, const Token& token) {
    // Clears the values and error left by an earlier member of the same name, so only the last one
    // counts.
    list = List{};
    list.state = token.kind == Kind::Array ? List::State::Reading : List::State::Fallback;
}

}  // namespace

void Reader::ShapeMember(const Token& token) {
    switch (member_) {
        case Member::Vert:
        case Member::Colors:
        case Member::UV:
        case Member::Indices:
            // list_ has to be set first, because OnList uses it to choose the list.
            list_ = member_;
            OnList([&](auto& list) { StartList(list, token); });
            // Entries per vector: 4 for "vert", 3 for "VColors" and 2 for "UV". "indices" also
            // gets 2, but its elements are plain numbers and never consult the width.
            width_ = member_ == Member::Vert ? 4 : member_ == Member::Colors ? 3 : 2;
            if (token.kind == Kind::Array) {
                Open(member_ == Member::Indices ? Role::IndexList : Role::VectorList);
            } else {
                // No container of this list was opened, so no Close will reset list_; it is done
                // here.
                list_ = Member::Unknown;
                Skip(token);
            }
            break;
        case Member::Zones:
            // Members of an earlier "MatZones" must not mix with those of a repeated one.
            shape_->zones.clear();
            shape_->zonesObject = token.kind == Kind::Object;
            if (shape_->zonesObject)
                Open(Role::Zones);
            else
                Skip(token);
            break;
        case Member::ShapeSlot: Keep(shape_->kept[static_cast<size_t>(shapeKey_)], token); break;
        default: Skip(token); break;
    }
}

void Reader::FallBack() {
    OnList([](auto& list) {
        list.state = std::decay_t<decltype(list)>::State::Fallback;
        // Swapping with an empty vector gives the memory back, which clear() would not do; these
        // lists can be large.
        decltype(list.values)().swap(list.values);
    });
}

// Stores the error for Take to rethrow. The first failure is the one kept, because later elements
// are skipped once the state is no longer Reading.
void Reader::FailList(std::exception_ptr error) {
    OnList([&](auto& list) {
        list.state = std::decay_t<decltype(list)>::State::Failed;
        list.error = error;
        decltype(list.values)().swap(list.values);
    });
}

bool Reader::ListReading() {
    bool reading = false;
    OnList([&](auto& list) { reading = list.state == std::decay_t<decltype(list)>::State::Reading; });
    return reading;
}

void Reader::VectorListElement(const Token& token) {
    if (!ListReading()) {
        Skip(token);
    } else if (token.kind == Kind::Array) {
        // The count and error belong to one vector, so they are reset before its entries arrive.
        entries_ = 0;
        entryError_ = nullptr;
        Open(Role::Vector);
    } else {  // an element that is not a vector: the whole list falls back
        FallBack();
        Skip(token);
    }
}

// One entry of a vector: only the first width entries are converted; the vector's size decides
// at its end whether a refused entry counts.
void Reader::Entry(const Token& token, size_t width) {
    // Every entry is counted, even past the width, so that CloseVector can tell the true size.
    // With width 2, ["x", 0.5] has the right size and fails the list, while ["x", 0.5, 1] has
    // three entries and makes it fall back.
    const size_t index = entries_++;
    // After one refused entry the rest are no longer converted, so the first error is the one
    // reported.
    if (index < width && !entryError_) {
        try {
            vector_[index] = FloatOf(token);
        } catch (const json::exception&) {
            entryError_ = std::current_exception();
        }
    }
    // A nested container counts as a single entry; its contents are passed over.
    Skip(token);
}

void Reader::CloseVector() {
    // Size is tested before the error, so a vector of the wrong length leads to the default even
    // if one of its entries was refused.
    if (entries_ != width_) {
        FallBack();
    } else if (entryError_) {
        FailList(entryError_);
    } else if (list_ == Member::Vert) {
        shape_->vert.values.push_back({vector_[0], vector_[1], vector_[2], vector_[3]});
    } else if (list_ == Member::Colors) {
        shape_->colors.values.push_back({vector_[0], vector_[1], vector_[2]});
    } else {
        shape_->uv.values.push_back({vector_[0], vector_[1]});
    }
}

void Reader::IndexListElement(const Token& token) {
    StreamedList<uint32_t>& list = shape_->indices;
    if (list.state != StreamedList<uint32_t>::State::Reading) {
        Skip(token);
        return;
    }
    switch (token.kind) {
        case Kind::Boolean: list.values.push_back(token.boolean ? 1 : 0); break;
        // Keeps the low 32 bits as ToUint32 does: -1 becomes 4294967295. A real such as 2.9
        // becomes 2.
        case Kind::Integer: list.values.push_back(static_cast<uint32_t>(static_cast<uint64_t>(token.integer))); break;
        case Kind::Unsigned: list.values.push_back(static_cast<uint32_t>(token.unsignedInteger)); break;
        case Kind::Real: list.values.push_back(static_cast<uint32_t>(jsonValue::BitsOfReal(token.real))); break;
        default:
            // Thrown and caught on the spot to obtain an exception_ptr with the library's text.
            // Unlike in the vector lists, an element of the wrong kind fails the list rather than
            // making it fall back.
            try {
                jsonValue::ThrowNotNumber(TypeName(token.kind));
            } catch (const json::exception&) {
                FailList(std::current_exception());
            }
            Skip(token);
            break;
    }
}

void Reader::ZonesMember(const Token& token) {
    // The address of a map element stays valid when other zones are added, so zone_ can point at
    // it. The assignment below drops the positions of a repeated name.
    StreamedZone& zone = shape_->zones[key_];
    zone = StreamedZone{};
    if (token.kind == Kind::Array) {
        zone_ = &zone;
        Open(Role::ZoneList);
    } else {
        zone.state = StreamedZone::State::Emptied;
        Skip(token);
    }
}

void Reader::ZoneListElement(const Token& token) {
    if (zone_->state != StreamedZone::State::Reading) {
        Skip(token);
    } else if (token.kind == Kind::Array) {
        entries_ = 0;
        entryError_ = nullptr;
        width_ = 3;
        Open(Role::ZoneVector);
    } else {
        // One element that is no array empties the whole zone, and the state then makes the
        // remaining elements skip.
        zone_->state = StreamedZone::State::Emptied;
        zone_->positions.clear();
        Skip(token);
    }
}

void Reader::CloseZoneVector() {
    // As in CloseVector, a wrong size outranks a refused entry. The error itself is not stored;
    // only the Skipped state records it. A zone without trouble simply stays Reading after it
    // closes.
    if (entries_ != 3) {
        zone_->state = StreamedZone::State::Emptied;
        zone_->positions.clear();
    } else if (entryError_) {
        zone_->state = StreamedZone::State::Skipped;
        zone_->positions.clear();
    } else {
        zone_->positions.push_back({vector_[0], vector_[1], vector_[2]});
    }
}

}  // namespace levelEvents
