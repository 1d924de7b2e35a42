// The level reader: opening a level file, converting its document and the element readers.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

#include "core/files/file_read.h"
#include "core/files/json_values.h"
#include "core/files/level_parse.h"
#include "core/files/saveLoad.h"

using json = nlohmann::json;
using namespace jsonValue;

namespace {

// Turns a level document into LevelContents and hands the parts to the caller's variables.
// loadLevelWith reads the file and passes its text to levelParse::Read; convertLevel starts from a
// parsed document and Convert from streamed events, and both end in ConvertMembers. That function
// settles the material list first, then reads the shapes one after another, because a shape may
// append to that list and may share a mesh id with an earlier shape. Conversion problems travel as
// the JSON library's exceptions, which loadLevelWith turns into a failure status. Outputs are
// assigned only after the whole conversion has succeeded, so a document that is refused leaves
// them as they were.
constexpr const char* kNameRule = "Project name and level name must not be empty";

// A zone key as the C library's base-10 conversion reads it: white space, sign, digits,
// anything after the digits ignored. False without digits or outside the int range.
bool ZoneKey(const std::string& key, int32_t& zone) {
    // "12abc" gives 12 and "abc" gives false, since strtol then leaves end at the start of the
    // text.
    const char* text = key.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good key.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // Where long is 64 bits wide, 3000000000 converts without ERANGE and only the INT_MAX
    // comparison stops it; where long is 32 bits, ERANGE does.
    if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    zone = static_cast<int32_t>(value);
    return true;
}

// Reads a list of N-component vectors, all or nothing: one element that is not an array of exactly
// N discards what was read and gives def. An empty array is a valid list and gives an empty
// result, not def.
template <typename Vec, size_t N>
std::vector<Vec> ReadVectorList(const json& object, const char* key, const std::vector<Vec>& def) {
    const json* list = Member(object, key);
    if (!list || !list->is_array()) return def;
    std::vector<Vec> result;
    result.reserve(list->size());
    for (const json& element : *list) {
        if (!element.is_array() || element.size() != N) return def;
        Vec v;
        for (size_t i = 0; i < N; ++i) v[i] = ToFloat(element[i]);
        result.push_back(v);
    }
    return result;
}

// Compares name, texture and color alone. Materials that differ only in roughness, metallic,
// emission or transparency count as the same, and the one already in the level's list is used for
// both.
bool SameMaterial(const materialProp& a, const materialProp& b) {
    return a.name == b.name && a.TexPath == b.TexPath && a.color.x == b.color.x && a.color.y == b.color.y &&
           a.color.z == b.color.z;
}

// Older files list materials per shape; they become zone assignments into the level's list.
void AssignPerShapeMaterials(shapeProp& shape, const std::vector<materialProp>& perShape,
                             std::vector<materialProp>& materials) {
    // The zones come from an unordered map, so they are sorted to make the pairing repeatable: the
    // first material goes to the smallest zone, the second to the next.
    std::vector<int32_t> zones;
    zones.reserve(shape.MatZones.size());
    for (const auto& [zone, positions] : shape.MatZones) zones.push_back(zone);
    std::sort(zones.begin(), zones.end());
    for (size_t i = 0; i < perShape.size(); ++i) {
        auto match = std::find_if(materials.begin(), materials.end(),
                                  [&](const materialProp& m) { return SameMaterial(m, perShape[i]); });
        // The index is taken before push_back, which may reallocate the list and make match
        // invalid.
        size_t index = static_cast<size_t>(match - materials.begin());
        if (match == materials.end()) {
            materials.push_back(perShape[i]);
            index = materials.size() - 1;
        }
        // Materials beyond the last zone all fall on that zone, and the latest one wins. With
        // zones 0 and 2 and three materials, zone 0 gets the first, and zone 2 gets the second and
        // then the third. A shape without zones uses -1, the key KeepOneMaterial reads as the
        // whole shape.
        const int32_t zone = zones.empty() ? -1 : zones[std::min(i, zones.size() - 1)];
        shape.MatAssignments[zone] = static_cast<int32_t>(index);
    }
}

// Simple shapes carry one material for the whole shape.
void KeepOneMaterial(shapeProp& shape) {
    // Entry -1 wins if there is one, otherwise the entry with the smallest zone: {2: 5, 1: 3}
    // becomes {-1: 3}. The index is copied out before the maps are cleared.
    std::optional<int32_t> kept;
    if (auto whole = shape.MatAssignments.find(-1); whole != shape.MatAssignments.end()) {
        kept = whole->second;
    } else if (!shape.MatAssignments.empty()) {
        auto smallest = std::min_element(shape.MatAssignments.begin(), shape.MatAssignments.end(),
                                         [](const auto& a, const auto& b) { return a.first < b.first; });
        kept = smallest->second;
    }
    shape.MatZones.clear();
    shape.MatAssignments.clear();
    // A negative index is dropped, which leaves the shape with no assignment at all.
    if (kept && *kept >= 0) shape.MatAssignments[-1] = *kept;
}

bool HasOneMaterial(int32_t shapeType) {
    // The range test relies on the order of the enumerators: a type placed between kCube and
    // kPlane is treated as a one-material shape and loses its zones on reading.
    return (shapeType >= kCube && shapeType <= kPlane) || shapeType == kPyramid;
}

// The element readers on a member's value (nullptr when the member is absent).
float3 Float3Of(const json* v, const float3& def) {
    // An absent value, another type or a wrong length all give def, so a damaged vector does not
    // by itself stop the load.
    if (!v || !v->is_array() || v->size() != 3) return def;
    return {ToFloat((*v)[0]), ToFloat((*v)[1]), ToFloat((*v)[2])};
}

std::unordered_map<int32_t, int32_t> AssignmentsOf(const json* members) {
    std::unordered_map<int32_t, int32_t> assignments;
    if (!members || !members->is_object()) return assignments;
    for (auto it = members->begin(); it != members->end(); ++it) {
        // Both signed and unsigned integers pass this test, but 2.0 does not: an index written as
        // a float is skipped.
        if (!it->is_number_integer()) continue;
        int32_t zone = 0;
        if (!ZoneKey(it.key(), zone)) continue;
        // Different keys can name the same zone, such as "01" and "1". emplace keeps the first,
        // and the library's object iterates in key order, so "01" wins here.
        assignments.emplace(zone, ToInt32(*it));
    }
    return assignments;
}

// One element that is not an object discards the whole list in favour of def. Within an element,
// an absent member keeps the value a new materialProp has. An empty array gives an empty list, not
// def.
std::vector<materialProp> MaterialsOf(const json* list, const std::vector<materialProp>& def) {
    if (!list || !list->is_array()) return def;
    std::vector<materialProp> result;
    result.reserve(list->size());
    for (const json& element : *list) {
        if (!element.is_object()) return def;
        materialProp m;
        if (const json* v = Member(element, "name")) m.name = ToString(*v);
        m.color = Float3Of(Member(element, "color"), m.color);
        if (const json* v = Member(element, "TexPath")) m.TexPath = ToString(*v);
        if (const json* v = Member(element, "roughness")) m.roughness = ToFloat(*v);
        if (const json* v = Member(element, "metallic")) m.metallic = ToFloat(*v);
        if (const json* v = Member(element, "emission")) m.emission = ToFloat(*v);
        if (const json* v = Member(element, "transparency")) m.transparency = ToFloat(*v);
        result.push_back(std::move(m));
    }
    return result;
}

using MeshIds = std::unordered_map<uint64_t, uint64_t>;

// A member of "MatZones", its positions unless it is left out.
void AddZone(std::unordered_map<int32_t, std::vector<float3>>& zones, const std::string& key,
             std::optional<std::vector<float3>> positions) {
    int32_t zone = 0;
    if (!ZoneKey(key, zone) || !positions) return;
    // When two keys convert to the same zone, the first one added stays and the later positions
    // are dropped.
    zones.emplace(zone, std::move(*positions));
}

// Moves the positions out of the streamed shape, so it can be called once per shape. A skipped
// zone gets no entry, while a zone in another state is entered with the positions it holds.
std::unordered_map<int32_t, std::vector<float3>> StreamedZones(levelEvents::StreamedShape& streamed) {
    std::unordered_map<int32_t, std::vector<float3>> zones;
    if (!streamed.zonesObject) return zones;
    for (auto& [key, zone] : streamed.zones) {
        if (zone.state == levelEvents::StreamedZone::State::Skipped) continue;
        AddZone(zones, key, std::move(zone.positions));
    }
    return zones;
}

// One element of "shapes", its members given by member: from the parsed element, or from the
// streamed shape, whose lists then stand for the element's own.
shapeProp ReadShape(const std::function<const json*(levelEvents::ShapeKey)>& member,
                    levelEvents::StreamedShape* streamed, const json* element, std::vector<materialProp>& materials,
                    MeshIds& meshIds) {
    using Key = levelEvents::ShapeKey;
    // The type's presence is checked before the arrays are read, and its value is converted only
    // after them. The order of the steps decides which error is reported when a shape has several.
    const json* typeValue = member(Key::type);
    if (!typeValue) ThrowTypeError("Each shape must contain a type");
    shapeProp s;
    // Exactly one source applies: without streamed, element is dereferenced here and again for
    // MatZones, so it must not be null. Both branches fall back to the values of a new shapeProp.
    if (streamed) {
        s.vert = streamed->vert.Take(s.vert);
        s.indices = streamed->indices.Take(s.indices);
        s.VColors = streamed->colors.Take(s.VColors);
        s.UV = streamed->uv.Take(s.UV);
    } else {
        s.vert = saveLoad::readFloat4Arr(*element, "vert", s.vert);
        s.indices = saveLoad::readUint32Arr(*element, "indices", s.indices);
        s.VColors = saveLoad::readFloat3Arr(*element, "VColors", s.VColors);
        s.UV = saveLoad::readFloat2Arr(*element, "UV", s.UV);
    }
    // The id in the file only tells which shapes share a mesh; it does not become the shape's id.
    // With file ids 7, 7 and 9, the first shape records its own meshId under 7, the second takes
    // that one over and the third keeps its own. An absent id or 0 shares nothing.
    const json* id = member(Key::meshId);
    const uint64_t fileId = id ? ToUint64(*id) : 0;
    if (fileId != 0) {
        auto [it, inserted] = meshIds.emplace(fileId, s.meshId);
        if (!inserted) s.meshId = it->second;
    }

    s.type = saveLoad::readShapeType(*typeValue);
    std::string name = "Unnamed Shape";
    // Both spellings are accepted, and "name" is read last so that it wins over "Name" when a
    // shape has both.
    if (const json* v = member(Key::Name)) name = ToString(*v);
    if (const json* v = member(Key::name)) name = ToString(*v);
    s.name = std::move(name);

    s.position = Float3Of(member(Key::position), s.position);
    s.rotation = Float3Of(member(Key::rotation), s.rotation);
    s.scale = Float3Of(member(Key::scale), s.scale);
    s.color = Float3Of(member(Key::color), s.color);
    s.lightDirection = Float3Of(member(Key::lightDirection), s.lightDirection);
    if (const json* v = member(Key::lightIntensity)) s.lightIntensity = ToFloat(*v);
    if (const json* v = member(Key::lightRange)) s.lightRange = ToFloat(*v);
    if (const json* v = member(Key::mass)) s.mass = ToFloat(*v);
    if (const json* v = member(Key::physics)) s.physics = ToBool(*v);
    if (const json* v = member(Key::wrapType)) s.wrapType = ToInt32(*v);

    // Keeps one color per vertex: a missing list or one of another length is replaced by white for
    // all vertices. The writer's levelRefusal rejects a shape whose two counts differ.
    if (s.VColors.size() != s.vert.size()) s.VColors.assign(s.vert.size(), float3{1, 1, 1});

    // The zones must be read before the per-shape materials, because AssignPerShapeMaterials pairs
    // those materials with the zone keys.
    s.MatZones = streamed ? StreamedZones(*streamed) : saveLoad::readMatZones(*element, "MatZones");
    s.MatAssignments = AssignmentsOf(member(Key::MatAssignments));
    const std::vector<materialProp> perShape = MaterialsOf(member(Key::materials), {});
    // The shape's own list counts only when it has no usable assignments. It may append to the
    // level's materials, so shapes read later can match what this one added.
    if (s.MatAssignments.empty() && !perShape.empty()) AssignPerShapeMaterials(s, perShape, materials);

    saveLoad::readAnimationSection(member(Key::gltfAnimationData), s);
    // This comes after all material work because it clears MatZones and folds the assignments,
    // including those just made from per-shape materials, into the single entry -1.
    if (HasOneMaterial(s.type)) KeepOneMaterial(s);
    return s;
}

// Looks members up by name in a parsed element. kShapeKeys is indexed by the enumerator's value,
// so its names must stand in the same order as ShapeKey.
shapeProp ReadShape(const json& element, std::vector<materialProp>& materials, MeshIds& meshIds) {
    const auto member = [&](levelEvents::ShapeKey key) {
        return Member(element, levelEvents::kShapeKeys[static_cast<size_t>(key)]);
    };
    return ReadShape(member, nullptr, &element, materials, meshIds);
}

// Reads from what the events kept. The element may be null here because the shared reader does not
// touch it when a streamed shape is given.
shapeProp ReadShape(levelEvents::StreamedShape& streamed, std::vector<materialProp>& materials, MeshIds& meshIds) {
    return ReadShape([&](levelEvents::ShapeKey key) { return streamed.Kept(key); }, &streamed, nullptr, materials,
                     meshIds);
}

}  // namespace

std::vector<float4> saveLoad::readFloat4Arr(const json& object, const char* key, const std::vector<float4>& def) {
    return ReadVectorList<float4, 4>(object, key, def);
}

std::vector<float3> saveLoad::readFloat3Arr(const json& object, const char* key, const std::vector<float3>& def) {
    return ReadVectorList<float3, 3>(object, key, def);
}

std::vector<float2> saveLoad::readFloat2Arr(const json& object, const char* key, const std::vector<float2>& def) {
    return ReadVectorList<float2, 2>(object, key, def);
}

// Unlike the vector lists, this has no per-element fallback: each element goes through ToUint32,
// and def serves only for a member that is absent or not an array.
std::vector<uint32_t> saveLoad::readUint32Arr(const json& object, const char* key,
                                              const std::vector<uint32_t>& def) {
    const json* list = Member(object, key);
    if (!list || !list->is_array()) return def;
    std::vector<uint32_t> result;
    result.reserve(list->size());
    for (const json& element : *list) result.push_back(ToUint32(element));
    return result;
}

float3 saveLoad::readFloat3(const json& object, const char* key, const float3& def) {
    return Float3Of(Member(object, key), def);
}

std::unordered_map<int32_t, std::vector<float3>> saveLoad::readMatZones(const json& object, const char* key) {
    std::unordered_map<int32_t, std::vector<float3>> zones;
    const json* members = Member(object, key);
    if (!members || !members->is_object()) return zones;
    for (auto it = members->begin(); it != members->end(); ++it) {
        // Starts as an empty list rather than as no list, so a zone whose value is not an array
        // still gets an entry without positions.
        std::optional<std::vector<float3>> positions(std::in_place);
        try {
            if (it->is_array()) {
                positions->reserve(it->size());
                for (const json& element : *it) {
                    if (!element.is_array() || element.size() != 3) {
                        // A position of the wrong shape empties the zone but keeps its entry: "3":
                        // [[1,2,3],[4,5]] gives zone 3 with no positions. Elements after it are
                        // not looked at.
                        positions->clear();
                        break;
                    }
                    positions->push_back({ToFloat(element[0]), ToFloat(element[1]), ToFloat(element[2])});
                }
            }
        } catch (const json::exception&) {
            positions.reset();  // a coordinate that is not a number skips the zone
        }
        AddZone(zones, it.key(), std::move(positions));
    }
    return zones;
}

std::unordered_map<int32_t, int32_t> saveLoad::readMatAssignments(const json& object, const char* key) {
    return AssignmentsOf(Member(object, key));
}

materialProp saveLoad::defaultMaterial() {
    materialProp m;
    m.name = "Default";
    m.TexPath = "Textures/Default.png";
    return m;
}

std::vector<materialProp> saveLoad::readMat(const json& object, const char* key,
                                            const std::vector<materialProp>& def) {
    return MaterialsOf(Member(object, key), def);
}

// Accepts the type as a number or as a name and returns the same kind of index for both. A float
// such as 3.0 is neither and ends in the type error.
int32_t saveLoad::readShapeType(const json& value) {
    if (value.is_number_integer()) {
        const int32_t shapeType = ToInt32(value);
        if (shapeType < 0) ThrowOutOfRange("Shape type is outside the supported range");
        return shapeType;
    }
    if (value.is_string()) {
        const std::string& name = value.get_ref<const std::string&>();
        const int32_t index = ::type.Find(name);
        if (index < 0) ThrowOutOfRange("Unknown shape type: " + name);
        return index;
    }
    ThrowTypeError(std::string("type must be string, but is ") + value.type_name());
}

namespace {

using ShapeAt = std::function<shapeProp(size_t, std::vector<materialProp>&, MeshIds&)>;

// The conversion after the shapes check: the document's members and its shapes, in the order
// the reader has always read them.
saveLoad::LevelContents ConvertMembers(const json& document, size_t shapes, const ShapeAt& shapeAt,
                                       const levelParse::Start& start) {
    // The kept lists count only under Keep; under Reset the pointers are ignored even when the
    // caller has set them.
    const std::vector<materialProp>* keptMaterials = nullptr;
    const std::vector<std::string>* keptSounds = nullptr;
    if (start.missing == saveLoad::MissingLists::Keep) {
        keptMaterials = start.keptMaterials;
        keptSounds = start.keptSounds;
    }
    saveLoad::LevelContents out;
    out.shadowMap = start.shadowMap;
    out.uiPath = start.uiPath;
    // A "materials" member that is present but not an array does not bring back the kept list; it
    // gives an empty one, which then receives the default material.
    if (Member(document, "materials"))
        out.materials = saveLoad::readMat(document, "materials", {});
    else if (keptMaterials)
        out.materials = *keptMaterials;
    // The list is never empty when the shapes are read, so the first material a shape appends gets
    // index 1 or higher.
    if (out.materials.empty()) out.materials.push_back(saveLoad::defaultMaterial());

    out.shapes.reserve(shapes);
    MeshIds meshIds;
    // The shapes must be read in sequence: each call may extend out.materials and meshIds, and the
    // following calls depend on both.
    for (size_t i = 0; i < shapes; ++i) out.shapes.push_back(shapeAt(i, out.materials, meshIds));

    if (const json* v = Member(document, "ABI")) out.abi = ToString(*v);
    if (const json* v = Member(document, "shadowMapSize")) out.shadowMap = ToInt32(*v);
    if (const json* v = Member(document, "Objects")) {
        if (!v->is_array()) ThrowTypeError(std::string("type must be array, but is ") + v->type_name());
        out.objects.reserve(std::max<size_t>(v->size(), 9));
        for (const json& count : *v) out.objects.push_back(ToInt32(count));
    }
    // At least nine counts come out: [3, 1] becomes 3, 1 and seven zeros. A longer list keeps its
    // full length.
    if (out.objects.size() < 9) out.objects.resize(9, 0);
    // A UIPath that is not a string is ignored and the starting path stays, whereas a fontPath of
    // another type stops the load.
    if (const json* v = Member(document, "UIPath"); v && v->is_string()) out.uiPath = v->get_ref<const std::string&>();
    if (const json* v = Member(document, "sounds")) {
        if (!v->is_array()) ThrowTypeError("Sounds must be an array");
        out.sounds.reserve(v->size());
        for (const json& sound : *v) out.sounds.push_back(ToString(sound));
    } else if (keptSounds) {
        out.sounds = *keptSounds;
    }
    if (const json* v = Member(document, "fontPath")) {
        if (!v->is_string()) ThrowTypeError("fontPath must be a string");
        out.fontPath = v->get_ref<const std::string&>();
    }
    return out;
}

[[noreturn]] void NoShapes() { ThrowTypeError("Level file must contain a shapes array"); }

}  // namespace

// The shapes array is checked before anything else is converted, so a document without one fails
// with that message whatever else is wrong in it.
saveLoad::LevelContents saveLoad::convertLevel(const json& document, int32_t shadowMap, const std::string& uiPath,
                                               MissingLists missing, const std::vector<materialProp>* keptMaterials,
                                               const std::vector<std::string>* keptSounds) {
    const json* shapes = Member(document, "shapes");
    if (!shapes || !shapes->is_array()) NoShapes();
    return ConvertMembers(
        document, shapes->size(),
        [&](size_t i, std::vector<materialProp>& materials, MeshIds& meshIds) {
            return ReadShape((*shapes)[i], materials, meshIds);
        },
        {shadowMap, uiPath, missing, keptMaterials, keptSounds});
}

// Uses up the streamed level: shapes and zone positions are moved out and members may be renamed
// in place, so the same level cannot be converted twice.
saveLoad::LevelContents levelParse::Convert(levelEvents::StreamedLevel& level, levelEvents::Document document,
                                            const Start& start) {
    json& members = level.members;
    if (document == levelEvents::Document::ObjectInit) {
        // What the object-init reader does to the parsed document: the older names stand in
        // for missing current ones, and absent lists become empty ones. Giving a member to a
        // value that is neither an object nor null raises the library's own type error.
        if (level.root != json::value_t::object) {
            json probe(level.root);
            probe["materials"] = json::array();
        }
        // The older list is used only when "shapes" is absent. A "shapes" member of the wrong type
        // still takes precedence and is refused below.
        if (!level.shapes.present && level.olderShapes.present) level.shapes = std::move(level.olderShapes);
        for (const auto& [older, current] : {std::pair{"Materials", "materials"}, std::pair{"Sounds", "sounds"}}) {
            auto it = members.find(older);
            if (it != members.end() && !members.contains(current)) members[current] = std::move(*it);
        }
        // With both members now present, ConvertMembers does not reach the kept lists for an
        // object-init document. Empty materials there still become the one default material, while
        // empty sounds stay empty.
        if (!members.contains("materials")) members["materials"] = json::array();
        if (!members.contains("sounds")) members["sounds"] = json::array();
    }
    if (!level.shapes.present || !level.shapes.array) NoShapes();
    std::vector<levelEvents::StreamedShape>& shapes = level.shapes.elements;
    return ConvertMembers(
        members, shapes.size(),
        [&](size_t i, std::vector<materialProp>& materials, MeshIds& meshIds) {
            return ReadShape(shapes[i], materials, meshIds);
        },
        start);
}

// Moves the contents into the caller's variables. Null for materials or sounds means the caller
// does not want that list, and it is left alone.
void saveLoad::assignLevel(LevelContents&& level, std::vector<shapeProp>& scene, std::string& abi,
                           int32_t& shadowMap, std::vector<int32_t>& objects, std::string& uiPath,
                           std::vector<materialProp>* materials, std::vector<std::string>* sounds,
                           std::string& fontPath) {
    scene = std::move(level.shapes);
    abi = std::move(level.abi);
    shadowMap = level.shadowMap;
    objects = std::move(level.objects);
    uiPath = std::move(level.uiPath);
    if (materials) *materials = std::move(level.materials);
    if (sounds) *sounds = std::move(level.sounds);
    fontPath = std::move(level.fontPath);
}

void saveLoad::FileLoader(const json& document, std::vector<shapeProp>& scene, std::string& abi, int32_t& shadowMap,
                          std::vector<int32_t>& objects, std::string& uiPath, std::vector<materialProp>& materials,
                          std::vector<std::string>& sounds, std::string& fontPath) {
    // The current shadowMap and uiPath are the starting values, so a document without those
    // members leaves them unchanged.
    assignLevel(convertLevel(document, shadowMap, uiPath, MissingLists::Reset), scene, abi, shadowMap, objects, uiPath,
                &materials, &sounds, fontPath);
}

void saveLoad::loadLevelWith(const std::string& project, const std::string& level, MissingLists missing,
                             std::vector<shapeProp>& scene, std::string& abi, int32_t& shadowMap,
                             std::vector<int32_t>& objects, std::string& uiPath, std::vector<materialProp>* materials,
                             std::vector<std::string>* sounds, std::string& fontPath) {
    // Clears the status first, so that a failure recorded by an earlier call is not taken for one
    // of this load.
    clearStatus();
    if (!validLevelName(project, level)) {
        fail(kNameRule);
        return;
    }
    const std::filesystem::path path = levelPath(project, level);
    levelParse::PaddedText text;
    int error = 0;
    const ReadResult read = text.Read(path, fileLimits::kProjectFile, &error);
    if (read == ReadResult::OpenFailed) {
        fail("Failed to open level file: " + path.string());
        return;
    }
    if (read != ReadResult::Ok) {
        fail("Invalid level file: " + ReadFailureText(read, error) + ": " + path.string());
        return;
    }
    try {
        // materials and sounds are both the lists to keep and the outputs. That works because Read
        // has copied what it keeps into its result before assignLevel overwrites them. The text
        // object must live through this call, as View only points into it.
        assignLevel(levelParse::Read(text.View(), true, levelEvents::Document::Level,
                                     {shadowMap, uiPath, missing, materials, sounds}),
                    scene, abi, shadowMap, objects, uiPath, materials, sounds, fontPath);
    } catch (const json::exception& e) {
        fail(std::string("Invalid level file: ") + e.what());
    }
}

void saveLoad::loadLevel(std::vector<shapeProp>& scene, const std::string& project, const std::string& level,
                         std::string& abi, int32_t& shadowMap, std::vector<int32_t>& objects, std::string& uiPath,
                         std::string& fontPath, std::vector<materialProp>& materials,
                         std::vector<std::string>& sounds) {
    loadLevelWith(project, level, MissingLists::Reset, scene, abi, shadowMap, objects, uiPath, &materials, &sounds,
                  fontPath);
}
