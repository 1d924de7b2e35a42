// glTF and GLB import on small documents written by the test.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/files/saveLoad.h"
#include "tests/core/import/import_expect.h"

using nlohmann::json;

namespace {

// Assembles small glTF documents in memory, writes them to a test folder and checks what
// saveLoad::ImportMesh makes of them. Doc holds the JSON and the raw buffer side by side; Triangle
// fills one, Animated adds a clip to it, and Rigged adds a skin on top. Tests then edit the JSON
// directly and turn it into bytes with Text or Glb. Accessors are numbered in the order they are
// added, and several tests rely on those numbers. Tests of refused input also compare the shape
// and the shared type list with their state before the import.
constexpr int kFloat = 5126, kUByte = 5121, kShort = 5122, kUShort = 5123, kUInt = 5125, kDouble = 5130;

// Packs three bytes into 24 bits and emits them as four 6-bit letters. One leftover byte gives two
// letters and "==", two give three letters and "=": "M" is 0x4D, shifted to 0x4D0000, whose top
// groups are 19 and 16, so "TQ==". The uint8_t casts keep bytes above 127 from sign-extending into
// the other groups.
std::string Base64(const std::string& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const uint32_t v = uint8_t(in[i]) << 16 | uint8_t(in[i + 1]) << 8 | uint8_t(in[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += t[v >> s & 63];
    }
    if (i < in.size()) {
        uint32_t v = uint8_t(in[i]) << 16;
        if (i + 1 < in.size()) v |= uint8_t(in[i + 1]) << 8;
        out += t[v >> 18 & 63];
        out += t[v >> 12 & 63];
        out += i + 1 < in.size() ? t[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

// A glTF document with one buffer that grows as accessors are added.
struct Doc {
    // Both lists start as empty arrays because Accessor appends to them and takes its index from
    // their size. Text and Glb add the buffers entry to a copy.
    json j = {{"asset", {{"version", "2.0"}}}, {"accessors", json::array()}, {"bufferViews", json::array()}};
    std::string bin;

    // Appends the values to the buffer and describes them with one new view and one new accessor,
    // so both get the same index, which is returned. Count is in elements, not in values: four
    // bytes passed as SCALAR with count 3 leave the last byte as filler. The padding before each
    // block keeps its offset a multiple of 4, as glTF wants for float and 32-bit data.
    template <class T>
    int Accessor(const std::vector<T>& values, int componentType, const char* type, size_t count) {
        while (bin.size() % 4) bin += '\0';
        const size_t offset = bin.size();
        bin.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
        j["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * sizeof(T)}});
        j["accessors"].push_back({{"bufferView", j["bufferViews"].size() - 1},
                                  {"componentType", componentType},
                                  {"type", type},
                                  {"count", count}});
        return static_cast<int>(j["accessors"].size() - 1);
    }
    int Positions(const std::vector<float>& xyz) { return Accessor(xyz, kFloat, "VEC3", xyz.size() / 3); }
    int Floats(const std::vector<float>& v, const char* type, size_t count) { return Accessor(v, kFloat, type, count); }

    // A triangle primitive over n vertices (positions 0..n-1 along x) with its own indices.
    json Primitive(size_t n, const std::vector<uint32_t>& indices) {
        std::vector<float> xyz;
        // The y of 0 or 1 keeps neighbouring vertices off one line: three vertices become (0,0,0),
        // (1,1,0), (2,0,0).
        for (size_t i = 0; i < n; ++i) xyz.insert(xyz.end(), {float(i), float(i % 2), 0});
        json p = {{"attributes", {{"POSITION", Positions(xyz)}}}};
        // The positions were added just above, so an index accessor comes right after its position
        // accessor. An empty list leaves the key out, which makes the primitive non-indexed.
        if (!indices.empty()) p["indices"] = Accessor(indices, kUInt, "SCALAR", indices.size());
        return p;
    }

    std::string Text() {
        // Working on a copy leaves j without buffers, so more accessors can be added and the
        // document written again with the new length.
        json d = j;
        d["buffers"] = {{{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bin)}}};
        return d.dump();
    }

    // Lays out a 12-byte header, then a JSON and a binary chunk, each behind an 8-byte chunk head.
    // Chunks must end on a multiple of 4: the JSON is filled with spaces, which a parser skips,
    // and the binary with zeros. The buffer's byteLength stays the unpadded size. The format is
    // little-endian and u32 copies the host's bytes, so this expects a little-endian host.
    std::string Glb() {
        json d = j;
        std::string body = bin;
        while (body.size() % 4) body += '\0';
        d["buffers"] = {{{"byteLength", bin.size()}}};
        std::string text = d.dump();
        while (text.size() % 4) text += ' ';
        std::string out;
        auto u32 = [&out](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
        u32(0x46546C67);
        u32(2);
        // The total covers the header, both chunk heads and both padded chunks, so it equals the
        // size of the returned string.
        u32(static_cast<uint32_t>(12 + 8 + text.size() + 8 + body.size()));
        u32(static_cast<uint32_t>(text.size()));
        u32(0x4E4F534A);
        out += text;
        u32(static_cast<uint32_t>(body.size()));
        u32(0x004E4942);
        out += body;
        return out;
    }
};

// One mesh with one triangle, one node using it, one scene.
Doc Triangle() {
    Doc d;
    // This makes accessor 0 the positions (36 bytes) and accessor 1 the indices (12 bytes). The
    // refusal cases and Animated count on these numbers.
    d.j["meshes"] = {{{"primitives", {d.Primitive(3, {0, 1, 2})}}}};
    d.j["nodes"] = {{{"mesh", 0}, {"name", "tri"}}};
    d.j["scenes"] = {{{"nodes", {0}}}};
    d.j["scene"] = 0;
    return d;
}

class GltfImport : public ImportFolder {
protected:
    bool Import(const std::string& name, const std::string& bytes, shapeProp& s) {
        return saveLoad::ImportMesh(Write(name, bytes), s);
    }
    // Imports a document that must fail and checks that nothing changed.
    void ExpectRefused(const std::string& bytes, const std::string& what) {
        // Taken before the import, so that an entry left in the type list by a failed import shows
        // up as a difference.
        const auto before = type.Snapshot();
        // The shape starts with recognizable content rather than empty, so an importer that clears
        // or partly fills it before failing is caught.
        shapeProp s = SentinelShape();
        EXPECT_FALSE(Import("bad.gltf", bytes, s)) << what;
        ExpectSentinel(s);
        EXPECT_EQ(type.Snapshot(), before) << what;
    }
};

TEST_F(GltfImport, TextAndBinaryFormsGiveTheSameShape) {
    Doc d = Triangle();
    shapeProp text, binary, upper;
    ASSERT_TRUE(Import("tri.gltf", d.Text(), text));
    ASSERT_TRUE(Import("tri.glb", d.Glb(), binary));
    ASSERT_TRUE(Import("model.GLB", d.Glb(), upper));  // upper-case glTF extensions are read
    // A successful import enters the file name in the type list and stores its position there in
    // the shape's type.
    EXPECT_EQ(type.At(static_cast<size_t>(upper.type)), "model.GLB");
    for (const shapeProp* s : {&binary, &upper}) {
        EXPECT_EQ(s->vert, text.vert);
        EXPECT_EQ(s->indices, text.indices);
    }
    EXPECT_EQ(text.vert, (std::vector<float4>{{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}}));
    EXPECT_EQ(text.UV[1], float2(1, 0.5f));  // planar default without TEXCOORD_0
    EXPECT_EQ(text.activeSceneIndex, 0);
    ASSERT_EQ(text.nodes.size(), 1u);
    EXPECT_EQ(text.nodes[0].name, "tri");
    EXPECT_TRUE(text.MatAssignments.empty());
}

TEST_F(GltfImport, PrimitivesZonesAndMaterials) {
    Doc d;
    // The three primitives get their own position accessors, so their indices each start at 0 and
    // have to be shifted when merged into one shape.
    json a = d.Primitive(3, {0, 1, 2}), b = d.Primitive(6, {}), c = d.Primitive(3, {2, 1, 0});
    a["material"] = 3;
    c["material"] = 1;
    d.j["meshes"] = {{{"primitives", {a, b}}}, {{"primitives", {c}}}};
    // Mesh 0 is used by two nodes, mesh 1 by none: each is imported once.
    d.j["nodes"] = {{{"mesh", 0}}, {{"mesh", 0}}};
    shapeProp s;
    ASSERT_TRUE(Import("zones.gltf", d.Text(), s));
    EXPECT_EQ(s.vert.size(), 12u);
    // The second primitive has no indices and counts 0 to 5, shifted by the 3 vertices before it.
    // The third is shifted by 3 + 6 = 9, so 2, 1, 0 becomes 11, 10, 9.
    EXPECT_EQ(s.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 10, 9}));
    // Zones are numbered by primitive across all meshes. Zone 1 names no material and therefore
    // has no entry.
    EXPECT_EQ(s.MatAssignments, (std::unordered_map<int32_t, int32_t>{{0, 3}, {2, 1}}));
    ASSERT_EQ(s.MatZones.size(), 3u);
    // A zone lists its corner positions in index order, here reversed by the indices 2, 1, 0.
    EXPECT_EQ(s.MatZones.at(2), (std::vector<float3>{{2, 0, 0}, {1, 1, 0}, {0, 0, 0}}));
    // The document has neither scenes nor a default scene, which reads as -1 rather than 0.
    EXPECT_EQ(s.activeSceneIndex, -1);
}

TEST_F(GltfImport, NodeHierarchy) {
    Doc d = Triangle();
    d.j["nodes"] = {{{"mesh", 0}, {"children", {1, 2}}, {"translation", {1, 2, 3}}},
                    {{"rotation", {0, 0, 1, 0}}, {"scale", {2, 2}}},
                    {{"matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}}},
                    {{"children", {2}}}};  // a later parent overwrites
    shapeProp s;
    ASSERT_TRUE(Import("tree.gltf", d.Text(), s));
    ASSERT_EQ(s.nodes.size(), 4u);
    EXPECT_EQ(s.nodes[0].position, float3(1, 2, 3));
    EXPECT_EQ(s.nodes[0].children, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(s.nodes[1].rotation, float4(0, 0, 1, 0));
    EXPECT_EQ(s.nodes[1].scale, float3(1, 1, 1));  // two values are not a scale
    EXPECT_EQ(s.nodes[1].parentIndex, 0);
    // Nodes 0 and 3 both list node 2 as a child and the later one wins. Node 0 still keeps it in
    // its children, so the two directions can disagree.
    EXPECT_EQ(s.nodes[2].parentIndex, 3);
    EXPECT_TRUE(s.nodes[2].hasMatrix);
    // The file lists the matrix column by column, with the translation 5, 6, 7 at places 12 to 14.
    // That group of four lands in matrix[3].
    EXPECT_EQ(s.nodes[2].matrix[3][0], 5.0f);
}

TEST_F(GltfImport, SkinsAndWeights) {
    Doc d = Triangle();
    // Four joint numbers per vertex, paired by place with the four weights below. They index the
    // skin's joint list, not the nodes: joint 0 is node 1, named j0.
    const int joints = d.Accessor(std::vector<uint8_t>{0, 1, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0}, kUByte, "VEC4", 3);
    const int weights = d.Floats({0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 0.25f, 0.75f, 0, 0}, "VEC4", 3);
    d.j["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"] = joints;
    d.j["meshes"][0]["primitives"][0]["attributes"]["WEIGHTS_0"] = weights;
    d.j["nodes"] = {{{"mesh", 0}, {"skin", 0}}, {{"name", "j0"}, {"translation", {0, 1, 0}}}, {{"name", "j1"}}};
    d.j["skins"] = {{{"joints", {1, 2}}, {"skeleton", 1}}};
    shapeProp s;
    ASSERT_TRUE(Import("skin.gltf", d.Text(), s));
    ASSERT_EQ(s.bones.size(), 2u);
    EXPECT_EQ(s.bones[0].name, "j0");
    EXPECT_EQ(s.bones[0].position, float3(0, 1, 0));
    EXPECT_EQ(s.bones[0].inverseBindMatrix, float4x4::Identity());  // no matrices in the file
    EXPECT_EQ(s.skins[0].skeletonNodeIndex, 1);
    // Joint 7 of vertex 2 is past the skin's two joints: skipped. Zero weights are skipped.
    auto pairs = [](const bone& b) {
        std::vector<std::pair<uint32_t, float>> out;
        for (const boneWeight& w : b.weights) out.emplace_back(w.vertexIndex, w.weight);
        return out;
    };
    // The 0.25 that belonged to joint 7 is dropped and the remaining 0.75 is kept as it is, not
    // scaled up to 1.
    EXPECT_EQ(pairs(s.bones[0]), (std::vector<std::pair<uint32_t, float>>{{0, 0.5f}, {2, 0.75f}}));
    EXPECT_EQ(pairs(s.bones[1]), (std::vector<std::pair<uint32_t, float>>{{0, 0.5f}, {1, 1.0f}}));

    // A mesh skinned by two skins gets no weights.
    d.j["nodes"].push_back({{"mesh", 0}, {"skin", 1}});
    // Joint 0 now means node 1 under the first skin and node 2 under the second, so the mesh's
    // joint numbers no longer name one bone.
    d.j["skins"].push_back({{"joints", {2}}});
    shapeProp two;
    ASSERT_TRUE(Import("skin2.gltf", d.Text(), two));
    for (const bone& b : two.bones) EXPECT_TRUE(b.weights.empty());
}

// An animation over the triangle's node: one sampler, one channel, both replaceable.
Doc Animated(const char* interpolation, size_t keys, size_t outputs, const char* outputType, json target) {
    Doc d = Triangle();
    // The output holds three floats per element for VEC3 and one for any other type, so callers
    // pass only VEC3 or SCALAR. The count of outputs is free, which lets a test ask for one that
    // does not fit the keys.
    std::vector<float> times(keys), values(outputs * (std::string(outputType) == "VEC3" ? 3 : 1), 0.5f);
    // Times rise in steps of 0.25 and start at 0.25, not 0, so a clip start that was merely left
    // at zero would be noticed. Ten keys end at 2.5.
    for (size_t i = 0; i < keys; ++i) times[i] = 0.25f * float(i + 1);
    // Triangle used accessors 0 and 1, so the times become accessor 2 and the outputs accessor 3.
    const int in = d.Floats(times, "SCALAR", keys);
    const int out = d.Floats(values, outputType, outputs);
    d.j["animations"] = {{{"name", "clip"},
                          {"samplers", {{{"input", in}, {"output", out}, {"interpolation", interpolation}}}},
                          {"channels", {{{"sampler", 0}, {"target", target}}}}}};
    return d;
}

TEST_F(GltfImport, AnimationChannels) {
    shapeProp s;
    ASSERT_TRUE(Import("cubic.gltf", Animated("CUBICSPLINE", 10, 30, "VEC3", {{"node", 0}, {"path", "translation"}}).Text(), s));
    ASSERT_EQ(s.animations.size(), 1u);
    const shapeAnimation& clip = s.animations[0];
    EXPECT_EQ(clip.name, "clip");
    EXPECT_FLOAT_EQ(clip.start, 0.25f);
    EXPECT_FLOAT_EQ(clip.end, 2.5f);
    EXPECT_EQ(clip.samplers[0].interpolation, "CUBICSPLINE");
    // 30 outputs over 10 keys give 3 per key, the tangent, value and tangent of a cubic spline; as
    // VEC3 they make 90 floats.
    EXPECT_EQ(clip.channels[0].valuesPerKey, 3u);
    EXPECT_EQ(clip.samplers[0].outputValues.size(), 90u);

    // Animation-pointer channels have no node; they read as path 4 in both file forms.
    const json pointer = {{"path", "pointer"},
                          {"extensions", {{"KHR_animation_pointer", {{"pointer", "/materials/0/alpha"}}}}}};
    Doc p = Animated("", 4, 4, "SCALAR", pointer);
    p.j["extensionsUsed"] = {"KHR_animation_pointer"};
    for (const std::string& bytes : {p.Text(), p.Glb()}) {
        shapeProp a;
        // The first byte tells the forms apart: Glb writes its first number low byte first, 0x67
        // or 'g', while JSON text begins with a brace.
        ASSERT_TRUE(Import(bytes[0] == 'g' ? "ptr.glb" : "ptr.gltf", bytes, a));
        const shapeAnimationChannel& c = a.animations[0].channels[0];
        EXPECT_EQ(c.path, kPathPointer);
        EXPECT_EQ(c.pointerPath, "/materials/0/alpha");
        EXPECT_EQ(c.targetNodeIndex, -1);
        EXPECT_EQ(c.valuesPerKey, 1u);
        // The sampler was written with an empty interpolation, which falls back to glTF's default.
        EXPECT_EQ(a.animations[0].samplers[0].interpolation, "LINEAR");
    }
    // No path at all, but the extension: also a pointer channel.
    Doc noPath = Animated("STEP", 2, 2, "SCALAR", {{"extensions", pointer["extensions"]}});
    shapeProp b;
    ASSERT_TRUE(Import("nopath.gltf", noPath.Text(), b));
    EXPECT_EQ(b.animations[0].channels[0].path, kPathPointer);
}

TEST_F(GltfImport, RefusedDocuments) {
    struct Case {
        const char* what;
        std::function<void(Doc&)> change;
    };
    // Each change breaks a valid Triangle. The bounds cases work against its 36-byte position
    // view: offset 4 plus 36 bytes ends at 40, and a stride of 16 puts the third vertex's end at 2
    // * 16 + 12 = 44. The count 4294967296 is 2^32, which would turn into 0 if cut to 32 bits, and
    // the largest 64-bit length would wrap around when an offset is added.
    const Case cases[] = {
        {"line strip", [](Doc& d) { d.j["meshes"][0]["primitives"][0]["mode"] = 3; }},
        {"4 vertices without indices", [](Doc& d) { d.j["meshes"] = {{{"primitives", {d.Primitive(4, {})}}}}; }},
        {"index past the vertices", [](Doc& d) { d.j["meshes"] = {{{"primitives", {d.Primitive(3, {0, 1, 3})}}}}; }},
        {"two indices", [](Doc& d) { d.j["meshes"] = {{{"primitives", {d.Primitive(3, {0, 1})}}}}; }},
        {"signed index type", [](Doc& d) { d.j["accessors"][1]["componentType"] = kShort; }},
        {"no position", [](Doc& d) { d.j["meshes"][0]["primitives"][0]["attributes"].erase("POSITION"); }},
        {"integer positions", [](Doc& d) { d.j["accessors"][0]["componentType"] = kUShort; }},
        {"position accessor missing", [](Doc& d) { d.j["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 9; }},
        {"no buffer view", [](Doc& d) { d.j["accessors"][0].erase("bufferView"); }},
        {"huge count", [](Doc& d) { d.j["accessors"][0]["count"] = 1000000000; }},
        {"count past 32 bits", [](Doc& d) { d.j["accessors"][0]["count"] = 4294967296ull; }},
        {"offset past the view", [](Doc& d) { d.j["accessors"][0]["byteOffset"] = 40; }},
        {"elements past the view", [](Doc& d) { d.j["accessors"][0]["byteOffset"] = 4; }},
        {"stride past the view", [](Doc& d) { d.j["bufferViews"][0]["byteStride"] = 16; }},
        {"view past the buffer", [](Doc& d) { d.j["bufferViews"][1]["byteOffset"] = 100000; }},
        {"huge view length", [](Doc& d) { d.j["bufferViews"][0]["byteLength"] = 18446744073709551615ull; }},
        {"missing buffer", [](Doc& d) { d.j["bufferViews"][0]["buffer"] = 3; }},
        {"recursive nodes", [](Doc& d) { d.j["nodes"] = {{{"mesh", 0}, {"children", {1}}}, {{"children", {0}}}}; }},
        {"node its own child", [](Doc& d) { d.j["nodes"][0]["children"] = {0}; }},
        {"child out of range", [](Doc& d) { d.j["nodes"][0]["children"] = {5}; }},
        {"scene root out of range", [](Doc& d) { d.j["scenes"][0]["nodes"] = {1}; }},
        {"negative joint", [](Doc& d) { d.j["skins"] = {{{"joints", {-1}}}}; }},
        {"inverse binds of the wrong count",
         [](Doc& d) {
             // 32 floats are two matrices, but the skin has a single joint.
             d.j["skins"] = {{{"joints", {0}}, {"inverseBindMatrices", d.Floats(std::vector<float>(32), "MAT4", 2)}}};
         }},
        {"infinite position", [](Doc& d) {
             // Without indices the three vertices form one triangle, so only the y of the last
             // vertex is at fault. The next two cases put their bad value in z and in x.
             d.j["meshes"] = {{{"primitives", {{{"attributes", {{"POSITION", d.Positions({0, 0, 0, 1, 0, 0, 0, std::numeric_limits<float>::infinity(), 0})}}}}}}}};
         }},
        {"NaN position", [](Doc& d) {
             // NaN needs its own case because it compares false with everything, so a plain
             // minimum or maximum test can let it through.
             d.j["meshes"] = {{{"primitives", {{{"attributes", {{"POSITION", d.Positions({0, 0, 0, 1, 0, 0, 0, 1, std::numeric_limits<float>::quiet_NaN()})}}}}}}}};
         }},
        {"negative infinite position", [](Doc& d) {
             d.j["meshes"] = {{{"primitives", {{{"attributes", {{"POSITION", d.Positions({-std::numeric_limits<float>::infinity(), 0, 0, 1, 0, 0, 0, 1, 0})}}}}}}}};
         }},
    };
    for (const Case& c : cases) {
        // A fresh document for each case keeps one change from leaking into the next.
        Doc d = Triangle();
        c.change(d);
        ExpectRefused(d.Text(), c.what);
    }

    struct AnimationCase {
        const char* what;
        Doc doc;
    };
    // In the first case 31 outputs cannot be shared evenly among 10 keys. The others have matching
    // counts and go wrong in the target or, for the last, in the edit made inside the loop.
    const AnimationCase animations[] = {
        {"cubic output not divisible", Animated("CUBICSPLINE", 10, 31, "VEC3", {{"node", 0}, {"path", "translation"}})},
        {"unknown path", Animated("LINEAR", 2, 2, "VEC3", {{"node", 0}, {"path", "color"}})},
        {"pointer without extension", Animated("LINEAR", 2, 2, "SCALAR", {{"node", 0}, {"path", "pointer"}})},
        {"target node out of range", Animated("LINEAR", 2, 2, "VEC3", {{"node", 4}, {"path", "scale"}})},
        {"input not scalar", Animated("LINEAR", 2, 2, "VEC3", {{"node", 0}, {"path", "scale"}})},
    };
    for (const AnimationCase& a : animations) {
        Doc d = a.doc;
        // Accessor 2 holds the clip's times, the first one Animated adds after the triangle's two.
        if (std::string(a.what) == "input not scalar") d.j["accessors"][2]["type"] = "VEC2";
        ExpectRefused(d.Text(), a.what);
    }

    // Valid JSON with nothing to import, then text that does not parse, then a file of zero bytes.
    ExpectRefused("{\"asset\": {\"version\": \"2.0\"}}", "no meshes");
    ExpectRefused("not json", "not json");
    ExpectRefused("", "empty");
}

TEST_F(GltfImport, GlbChunksMustLieInsideTheFile) {
    Doc d = Triangle();
    std::string glb = d.Glb();
    uint32_t jsonLength;
    ASSERT_GE(glb.size(), 16u);
    std::memcpy(&jsonLength, glb.data() + 12, 4);
    // The JSON chunk's length sits at byte 12, right after the file header. Skipping that header,
    // the 8-byte chunk head and the JSON itself leads to the binary chunk's length field.
    const size_t binHeader = 12 + 8 + jsonLength;
    ASSERT_GE(glb.size(), binHeader + 4);
    // The binary chunk claims 8 bytes more than the file holds; the total length still fits.
    std::string longer = glb;
    uint32_t binLength;
    std::memcpy(&binLength, longer.data() + binHeader, 4);
    binLength += 8;
    std::memcpy(longer.data() + binHeader, &binLength, 4);
    // Cutting 4 bytes leaves both the stated total and the binary chunk's length beyond the end.
    // The 24-byte prefix used below keeps just the header, the JSON chunk's head and 4 bytes of
    // JSON.
    std::string truncated = glb.substr(0, glb.size() - 4);
    for (const std::string& bytes : {longer, truncated, glb.substr(0, 24)}) {
        // These are the checks of ExpectRefused, repeated because that helper writes its bytes
        // under a .gltf name.
        const auto before = type.Snapshot();
        shapeProp s = SentinelShape();
        EXPECT_FALSE(Import("bad.glb", bytes, s));
        ExpectSentinel(s);
        EXPECT_EQ(type.Snapshot(), before);
    }
}

TEST_F(GltfImport, NormalizedTexcoordsAndSmallIndices) {
    Doc d = Triangle();
    d.j["meshes"][0]["primitives"][0]["attributes"]["TEXCOORD_0"] =
        d.Accessor(std::vector<uint8_t>{0, 255, 51, 102, 255, 0, 0, 0}, kUByte, "VEC2", 3);
    // Must come before the index accessor is added, since back() means the newest one.
    d.j["accessors"].back()["normalized"] = true;
    d.j["meshes"][0]["primitives"][0]["indices"] = d.Accessor(std::vector<uint8_t>{2, 1, 0, 0}, kUByte, "SCALAR", 3);
    shapeProp s;
    ASSERT_TRUE(Import("uv.gltf", d.Text(), s));
    // Normalized bytes are divided by 255: 51 becomes 0.2 and 102 becomes 0.4.
    EXPECT_EQ(s.UV, (std::vector<float2>{{0, 1}, {0.2f, 0.4f}, {1, 0}}));
    EXPECT_EQ(s.indices, (std::vector<uint32_t>{2, 1, 0}));
}

}  // namespace

// A triangle skinned by two joints, with inverse bind matrices and one animation clip.
Doc Rigged(float uv, float weight, float inverseBind, float time, float value) {
    // The clip targets node 1, which Triangle does not have; the node list set further down
    // supplies it before the document is written.
    Doc d = Animated("LINEAR", 2, 2, "VEC3", {{"node", 1}, {"path", "translation"}});
    auto& attributes = d.j["meshes"][0]["primitives"][0]["attributes"];
    // Each parameter ends up in a single number of the model, so a test can spoil one kind of data
    // and leave the rest valid. Here it is the v of the last vertex.
    attributes["TEXCOORD_0"] = d.Floats({0, 0, 1, 0, 0, uv}, "VEC2", 3);
    attributes["JOINTS_0"] = d.Accessor(std::vector<uint8_t>{0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0}, kUByte, "VEC4", 3);
    attributes["WEIGHTS_0"] = d.Floats({0.5f, 0.5f, 0, 0, 1, 0, 0, 0, weight, 0, 0, 0}, "VEC4", 3);
    std::vector<float> binds(32, 0.0f);
    // A 4x4 identity has its ones at places 0, 5, 10 and 15; the second matrix starts at 16. Place
    // 17 is off the diagonal, so the parameter does not disturb the ones.
    for (int i = 0; i < 4; ++i) binds[i * 5] = binds[16 + i * 5] = 1;
    binds[17] = inverseBind;
    d.j["skins"] = {{{"joints", {1, 2}}, {"inverseBindMatrices", d.Floats(binds, "MAT4", 2)}}};
    // Node 0 stays the mesh node because the triangle's scene names it as root. Nodes 1 and 2 are
    // the joints of the skin.
    d.j["nodes"] = {{{"mesh", 0}, {"skin", 0}}, {{"name", "j0"}}, {{"name", "j1"}}};
    // The clip's times and values are the last two accessors Animated wrote before these.
    const std::vector<float> times{0.25f, time};
    const std::vector<float> values{0, 0, 0, value, 0, 0};
    // Adds new accessors and points the sampler at them, in place of the constant values from
    // Animated. The first key stays at 0.25, so a finite time passed in should be larger to keep
    // the keys rising.
    d.j["animations"][0]["samplers"][0]["input"] = d.Floats(times, "SCALAR", 2);
    d.j["animations"][0]["samplers"][0]["output"] = d.Floats(values, "VEC3", 2);
    return d;
}

// A value a level cannot hold is refused where it enters: the shape and the type list stay.
TEST_F(GltfImport, NonFiniteValuesAreRefused) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Doc doc;
    };
    // Node values are JSON text, where infinity and NaN cannot be written. These cases use finite
    // doubles that are too large for a float, whose limit is about 3.4028e38.
    const auto node = [](const char* key, json value) {
        Doc d = Rigged(1, 1, 1, 1, 1);
        d.j["nodes"][1][key] = value;
        return d;
    };
    std::vector<double> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Place 12 is the x of the translation. 1e39 is an ordinary double and only becomes infinite
    // once narrowed to float.
    matrix[12] = 1e39;
    // Texture coordinates as doubles, one beyond the float range.
    Doc doubles = Rigged(1, 1, 1, 1, 1);
    doubles.j["meshes"][0]["primitives"][0]["attributes"]["TEXCOORD_0"] =
        doubles.Accessor(std::vector<double>{0, 0, 1, 0, 0, 1e39}, kDouble, "VEC2", 3);
    const Case cases[] = {
        {"texture coordinate", Rigged(kInf, 1, 1, 1, 1)},
        {"NaN texture coordinate", Rigged(kNaN, 1, 1, 1, 1)},
        {"texture coordinate beyond the float range", doubles},
        {"bone weight", Rigged(1, kInf, 1, 1, 1)},
        {"inverse bind matrix", Rigged(1, 1, -kInf, 1, 1)},
        {"animation time", Rigged(1, 1, 1, kInf, 1)},
        {"animation value", Rigged(1, 1, 1, 1, kNaN)},
        {"node translation beyond the float range", node("translation", {0, 1e39, 0})},
        {"node rotation beyond the float range", node("rotation", {0, 0, -1e300, 1})},
        {"node scale beyond the float range", node("scale", {1, 1, 3.5e38})},
        {"node matrix beyond the float range", node("matrix", matrix)},
    };
    for (const Case& c : cases) {
        Doc d = c.doc;
        ExpectRefused(d.Text(), c.what);
    }

    // The control: the same model with finite values imports and saves.
    Doc clean = Rigged(1, 1, 1, 1, 1);
    // Just under the float limit, so a range check that is too strict would fail here.
    clean.j["nodes"][1]["translation"] = {0, 3.4e38, 0};
    shapeProp s;
    ASSERT_TRUE(Import("rigged.gltf", clean.Text(), s));
    EXPECT_EQ(s.bones.size(), 2u);
    EXPECT_EQ(s.animations.size(), 1u);
    EXPECT_EQ(s.UV.size(), 3u);
    // The imported model names no material. This entry refers to material 0, the single one handed
    // to saveLevel below.
    s.MatAssignments[-1] = 0;
    saveLoad io;
    const std::string project = (dir / "project").string();
    io.saveLevel({s}, project, "Rigged", "", 1024, {}, "", "", {materialProp{}}, {});
    EXPECT_FALSE(io.failed) << io.message;
}

// A model or an external buffer that is a folder or a FIFO is refused at once.
TEST_F(GltfImport, OnlyRegularFilesAreRead) {
    // Whatever holds the name is removed first, because mkfifo fails on an existing path. Opening
    // a FIFO for reading normally waits for a writer and none exists here, so an importer that
    // just opened it would hang the test.
    const auto fifo = [&](const std::string& name) {
        const auto path = dir / name;
        std::filesystem::remove_all(path);
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        return path.string();
    };
    const auto folder = [&](const std::string& name) {
        const auto path = dir / name;
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        return path.string();
    };
    const auto before = type.Snapshot();
    for (const std::string& path : {fifo("pipe.gltf"), fifo("pipe.glb"), fifo("pipe.obj"), folder("dir.gltf"),
                                    folder("dir.obj")}) {
        shapeProp s = SentinelShape();
        EXPECT_FALSE(saveLoad::ImportMesh(path, s)) << path;
        ExpectSentinel(s);
    }
    // A text document whose buffer names a FIFO, then a folder, then a real file.
    Doc d = Triangle();
    json j = d.j;
    // Built from d.j rather than Text(), so the buffer is named as a separate file instead of
    // being embedded.
    j["buffers"] = {{{"byteLength", d.bin.size()}, {"uri", "buffer.bin"}}};
    fifo("buffer.bin");
    ExpectRefused(j.dump(), "buffer is a FIFO");
    folder("buffer.bin");
    ExpectRefused(j.dump(), "buffer is a folder");
    EXPECT_EQ(type.Snapshot(), before);
    // The folder has to go first, as a regular file cannot be written under a name that a folder
    // holds.
    std::filesystem::remove_all(dir / "buffer.bin");
    Write("buffer.bin", d.bin);
    shapeProp s;
    // The same JSON now imports, which shows that the two refusals came from the kind of file
    // behind the buffer and not from the document.
    EXPECT_TRUE(Import("external.gltf", j.dump(), s));
}
