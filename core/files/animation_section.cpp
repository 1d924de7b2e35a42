// The "gltfAnimationData" section of a shape: nodes, scenes, skins, bones and clips.
#include <algorithm>

#include "core/files/json_values.h"
#include "core/files/saveLoad.h"

using json = nlohmann::json;
using namespace jsonValue;

namespace {

// Widening a float to double is exact, so 0.1f goes into the document as 0.10000000149011612 and
// not as 0.1.
json Number(float value) { return json(static_cast<double>(value)); }

json Floats(const float* values, size_t count) {
    json array = json::array();
    // json itself has no reserve, so the array is filled through its underlying vector. With count
    // 0 the pointer is never read, which lets callers pass the data() of an empty vector.
    auto& items = array.get_ref<json::array_t&>();
    items.reserve(count);
    for (size_t i = 0; i < count; ++i) items.emplace_back(static_cast<double>(values[i]));
    return array;
}

json Uints(const std::vector<uint32_t>& values) {
    json array = json::array();
    array.get_ref<json::array_t&>().reserve(values.size());
    for (uint32_t v : values) array.push_back(v);
    return array;
}

json NodeToJson(const shapeNode& n) {
    json o = json::object();
    o["name"] = n.name;
    o["parentIndex"] = n.parentIndex;
    o["children"] = Uints(n.children);
    o["meshIndex"] = n.meshIndex;
    o["skinIndex"] = n.skinIndex;
    // Passing the address of x with a count relies on the components lying next to each other as
    // plain floats. The same holds for every vector and quaternion written or read here.
    o["position"] = Floats(&n.position.x, 3);
    o["rotation"] = Floats(&n.rotation.x, 4);
    o["scale"] = Floats(&n.scale.x, 3);
    o["hasMatrix"] = n.hasMatrix;
    o["matrix"] = Floats(n.matrix.data(), 16);
    return o;
}

json BoneToJson(const bone& b) {
    json o = json::object();
    o["name"] = b.name;
    o["nodeIndex"] = b.nodeIndex;
    o["position"] = Floats(&b.position.x, 3);
    o["rotation"] = Floats(&b.rotation.x, 4);
    o["scale"] = Floats(&b.scale.x, 3);
    o["inverseBindMatrix"] = Floats(b.inverseBindMatrix.data(), 16);
    json weights = json::array();
    weights.get_ref<json::array_t&>().reserve(b.weights.size());
    // Each weight becomes a two-element array, index first: vertex 7 with weight 0.5 is [7, 0.5].
    // ReadBone depends on this order and length.
    for (const boneWeight& w : b.weights) weights.push_back(json::array({w.vertexIndex, Number(w.weight)}));
    o["weights"] = std::move(weights);
    return o;
}

json ClipToJson(const shapeAnimation& a) {
    // Channels refer to samplers by position, so every sampler is written, in its list order, to
    // keep each samplerIndex valid.
    json samplers = json::array();
    for (const shapeAnimationSampler& s : a.samplers) {
        json o = json::object();
        o["interpolation"] = s.interpolation;
        o["inputTimes"] = Floats(s.inputTimes.data(), s.inputTimes.size());
        o["outputValues"] = Floats(s.outputValues.data(), s.outputValues.size());
        o["outputComponents"] = s.outputComponents;
        samplers.push_back(std::move(o));
    }
    json channels = json::array();
    for (const shapeAnimationChannel& c : a.channels) {
        json o = json::object();
        o["samplerIndex"] = c.samplerIndex;
        o["targetNodeIndex"] = c.targetNodeIndex;
        // Stored as a number. ReadChannel accepts it back only up to kPathPointer, so a new target
        // path must stay within that bound or move it.
        o["path"] = static_cast<int32_t>(c.path);
        o["valuesPerKey"] = c.valuesPerKey;
        o["pointerPath"] = c.pointerPath;
        channels.push_back(std::move(o));
    }
    json o = json::object();
    o["name"] = a.name;
    o["start"] = Number(a.start);
    o["end"] = Number(a.end);
    o["samplers"] = std::move(samplers);
    o["channels"] = std::move(channels);
    return o;
}

// --- reading ---------------------------------------------------------------------------

// Fixed-size float groups: exactly count entries, else the default stays.
void ReadFloats(const json& object, const char* key, float* out, size_t count) {
    const json* v = Member(object, key);
    if (!v || !v->is_array() || v->size() != count) return;
    // Values are converted into a local array first, so a conversion that throws halfway leaves
    // out untouched. The array limits count to 16, the size of a matrix.
    float values[16];
    for (size_t i = 0; i < count; ++i) values[i] = ToFloat((*v)[i]);
    std::copy(values, values + count, out);
}

// An absent or non-array member gives an empty list, and since callers assign the result, it
// replaces whatever default the field had.
std::vector<uint32_t> ReadUints(const json& object, const char* key) {
    std::vector<uint32_t> result;
    const json* v = Member(object, key);
    if (!v || !v->is_array()) return result;
    result.reserve(v->size());
    for (const json& e : *v) result.push_back(ToUint32(e));
    return result;
}

std::vector<float> ReadFloatList(const json& object, const char* key) {
    std::vector<float> result;
    const json* v = Member(object, key);
    if (!v) return result;
    // Stricter than ReadUints: an absent member still gives an empty list, but one of another type
    // is reported as an error instead of being passed over.
    if (!v->is_array()) ThrowTypeError(std::string("type must be array, but is ") + v->type_name());
    result.reserve(v->size());
    for (const json& e : *v) result.push_back(ToFloat(e));
    return result;
}

// Without the member the field keeps its value, so the defaults of the record types decide what an
// incomplete document yields.
template <typename T, typename Convert>
void ReadField(const json& object, const char* key, T& field, Convert convert) {
    if (const json* v = Member(object, key)) field = convert(*v);
}

void ReadInt(const json& o, const char* key, int32_t& field) { ReadField(o, key, field, ToInt32); }
void ReadUint(const json& o, const char* key, uint32_t& field) { ReadField(o, key, field, ToUint32); }
void ReadFloat(const json& o, const char* key, float& field) { ReadField(o, key, field, ToFloat); }
void ReadText(const json& o, const char* key, std::string& field) {
    if (const json* v = Member(o, key)) field = ToString(*v);
}

// The elements of a list member: each must be an object; an absent or non-array member
// leaves the list as it is.
template <typename Record, typename ReadOne>
void ReadList(const json& section, const char* key, std::vector<Record>& list, ReadOne readOne) {
    const json* v = Member(section, key);
    if (!v || !v->is_array()) return;
    // Cleared only once the member is known to be an array, so an empty array empties the list
    // while an absent one keeps it.
    list.clear();
    list.reserve(v->size());
    for (const json& element : *v) {
        if (!element.is_object()) ThrowValueUse(element);
        // The reader gets the list instead of returning a record, so it can decide to add nothing,
        // as ReadChannel does for an unknown path.
        readOne(element, list);
    }
}

void ReadNode(const json& o, std::vector<shapeNode>& list) {
    // Starts from the type's defaults. A vector of the wrong length, such as a position with two
    // numbers, therefore keeps its default instead of being filled in part.
    shapeNode n;
    ReadText(o, "name", n.name);
    ReadInt(o, "parentIndex", n.parentIndex);
    n.children = ReadUints(o, "children");
    ReadInt(o, "meshIndex", n.meshIndex);
    ReadInt(o, "skinIndex", n.skinIndex);
    ReadFloats(o, "position", &n.position.x, 3);
    ReadFloats(o, "rotation", &n.rotation.x, 4);
    ReadFloats(o, "scale", &n.scale.x, 3);
    ReadField(o, "hasMatrix", n.hasMatrix, ToBool);
    ReadFloats(o, "matrix", n.matrix.data(), 16);
    list.push_back(std::move(n));
}

void ReadScene(const json& o, std::vector<shapeScene>& list) {
    shapeScene s;
    ReadText(o, "name", s.name);
    s.rootNodes = ReadUints(o, "rootNodes");
    list.push_back(std::move(s));
}

void ReadSkin(const json& o, std::vector<shapeSkin>& list) {
    shapeSkin s;
    ReadText(o, "name", s.name);
    ReadInt(o, "skeletonNodeIndex", s.skeletonNodeIndex);
    s.boneIndices = ReadUints(o, "boneIndices");
    list.push_back(std::move(s));
}

void ReadBone(const json& o, std::vector<bone>& list) {
    bone b;
    ReadText(o, "name", b.name);
    ReadInt(o, "nodeIndex", b.nodeIndex);
    ReadFloats(o, "position", &b.position.x, 3);
    ReadFloats(o, "rotation", &b.rotation.x, 4);
    ReadFloats(o, "scale", &b.scale.x, 3);
    ReadFloats(o, "inverseBindMatrix", b.inverseBindMatrix.data(), 16);
    const json* weights = Member(o, "weights");
    if (weights && weights->is_array()) {
        b.weights.reserve(weights->size());
        for (const json& w : *weights) {
            // Entries that are not pairs are skipped without an error: [[0, 1], [3], [5, 0.25]]
            // gives two weights, for vertices 0 and 5.
            if (!w.is_array() || w.size() != 2) continue;
            boneWeight weight;
            weight.vertexIndex = ToUint32(w[0]);
            weight.weight = ToFloat(w[1]);
            b.weights.push_back(weight);
        }
    }
    list.push_back(std::move(b));
}

void ReadSampler(const json& o, std::vector<shapeAnimationSampler>& list) {
    shapeAnimationSampler s;
    // Both float lists go through ReadFloatList, so a sampler whose times or values are not an
    // array stops the reading with an error, while a missing list stays empty.
    s.inputTimes = ReadFloatList(o, "inputTimes");
    ReadText(o, "interpolation", s.interpolation);
    ReadUint(o, "outputComponents", s.outputComponents);
    s.outputValues = ReadFloatList(o, "outputValues");
    list.push_back(std::move(s));
}

void ReadChannel(const json& o, std::vector<shapeAnimationChannel>& list) {
    shapeAnimationChannel c;
    ReadUint(o, "samplerIndex", c.samplerIndex);
    ReadInt(o, "targetNodeIndex", c.targetNodeIndex);
    // Read at full width and checked before narrowing, because a cast alone would turn 256 into 0
    // and pass it off as a known path. Starting from c.path keeps the default when the key is
    // absent.
    uint32_t path = c.path;
    ReadUint(o, "path", path);
    if (path > kPathPointer) return;  // unknown target paths are dropped
    c.path = static_cast<uint8_t>(path);
    ReadUint(o, "valuesPerKey", c.valuesPerKey);
    ReadText(o, "pointerPath", c.pointerPath);
    list.push_back(std::move(c));
}

// A channel that takes more values per key than its sampler holds at all is dropped, like one of
// an unknown path: playback makes a list of valuesPerKey values every frame.
bool ValuesFitSampler(const shapeAnimationChannel& c, const std::vector<shapeAnimationSampler>& samplers) {
    // The index test comes first so that samplers is never read past its end; a channel with such
    // an index counts as fitting and stays. For a sampler holding 12 output values, valuesPerKey
    // 12 is kept and 13 is dropped.
    return c.samplerIndex >= samplers.size() || c.valuesPerKey <= samplers[c.samplerIndex].outputValues.size();
}

void ReadClip(const json& o, std::vector<shapeAnimation>& list) {
    shapeAnimation a;
    ReadText(o, "name", a.name);
    ReadFloat(o, "start", a.start);
    ReadFloat(o, "end", a.end);
    ReadList(o, "samplers", a.samplers, ReadSampler);
    ReadList(o, "channels", a.channels, ReadChannel);
    // Runs after both lists are read, because ReadChannel sees one channel object and not the
    // clip's samplers. Lookup is by key, so the order of the two lists in the document does not
    // matter.
    std::erase_if(a.channels, [&a](const shapeAnimationChannel& c) { return !ValuesFitSampler(c, a.samplers); });
    list.push_back(std::move(a));
}

}  // namespace

// Every list is written even when empty. On reading, [] empties the shape's list, whereas a
// missing key would leave the old entries in place.
json saveLoad::animationDataToJson(const shapeProp& shape) {
    json section = json::object();
    section["activeSceneIndex"] = shape.activeSceneIndex;
    json nodes = json::array();
    for (const shapeNode& n : shape.nodes) nodes.push_back(NodeToJson(n));
    section["nodes"] = std::move(nodes);
    json scenes = json::array();
    // A braced list whose elements are all pairs starting with a string becomes a JSON object, so
    // each scene is an object with two keys, as ReadList requires.
    for (const shapeScene& s : shape.scenes) scenes.push_back(json{{"name", s.name}, {"rootNodes", Uints(s.rootNodes)}});
    section["scenes"] = std::move(scenes);
    json skins = json::array();
    for (const shapeSkin& s : shape.skins)
        skins.push_back(json{{"name", s.name}, {"skeletonNodeIndex", s.skeletonNodeIndex},
                             {"boneIndices", Uints(s.boneIndices)}});
    section["skins"] = std::move(skins);
    json bones = json::array();
    for (const bone& b : shape.bones) bones.push_back(BoneToJson(b));
    section["bones"] = std::move(bones);
    json animations = json::array();
    for (const shapeAnimation& a : shape.animations) animations.push_back(ClipToJson(a));
    section["animations"] = std::move(animations);
    return section;
}

void saveLoad::readAnimationData(const json& shapeObject, shapeProp& shape) {
    // The lookup result goes on unchecked, since readAnimationSection accepts a null pointer and
    // then leaves the shape alone.
    readAnimationSection(Member(shapeObject, "gltfAnimationData"), shape);
}

void saveLoad::readAnimationSection(const json* section, shapeProp& shape) {
    if (!section || !section->is_object()) return;
    // Reset first, so a section without the key gives -1 and not the shape's earlier index. The
    // lists differ here: a missing one keeps its entries.
    shape.activeSceneIndex = -1;
    ReadInt(*section, "activeSceneIndex", shape.activeSceneIndex);
    // The lists are filled directly in the shape, one after another. If a reader throws, the lists
    // before it are already replaced, so a caller that catches the error holds a partly read
    // shape.
    ReadList(*section, "nodes", shape.nodes, ReadNode);
    ReadList(*section, "scenes", shape.scenes, ReadScene);
    ReadList(*section, "skins", shape.skins, ReadSkin);
    ReadList(*section, "bones", shape.bones, ReadBone);
    ReadList(*section, "animations", shape.animations, ReadClip);
}
