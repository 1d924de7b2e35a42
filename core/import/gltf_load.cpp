#include "core/import/gltf_load.h"

#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/files/file_read.h"

namespace meshImport {
namespace {

constexpr uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr uint32_t kChunkJson = 0x4E4F534A;
constexpr uint32_t kChunkBin = 0x004E4942;
constexpr size_t kGlbHeader = 12;
constexpr size_t kChunkHeader = 8;

uint32_t ReadU32(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;  // GLB is little-endian, as is every platform we build for
}

// Images are materials' paths for the engine; their pixels are never loaded.
bool KeepImageUnloaded(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                       void*) {
    return true;
}

bool NoFileExists(const std::string&, void*) { return false; }
std::string SamePath(const std::string& path, void*) { return path; }
bool NoFileRead(std::vector<unsigned char>*, std::string* err, const std::string&, void*) {
    if (err) *err += "external files are not read\n";
    return false;
}
bool NoFileWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// External buffers must be regular files: a FIFO or device is refused instead of blocking.
bool RegularFileExists(const std::string& path, void*) {
    RegularFile file;
    return file.Open(path) == ReadResult::Ok;
}
bool RegularFileRead(std::vector<unsigned char>* out, std::string* err, const std::string& path, void*) {
    int error = 0;
    const ReadResult result = ReadRegularFile(path, *out, fileLimits::kNone, &error);
    if (result != ReadResult::Ok && err) *err += path + ": " + ReadFailureText(result, error) + "\n";
    return result == ReadResult::Ok;
}

// The JSON chunk of a GLB file, after checking that the header and both chunks lie inside the
// file (the library's own check lets the binary chunk's payload run 8 bytes past the end).
bool SplitGlb(std::string_view bytes, std::string_view& json, std::string_view& bin) {
    if (bytes.size() < kGlbHeader + kChunkHeader) return false;
    const uint64_t length = ReadU32(bytes.data() + 8);
    if (length > bytes.size() || length < kGlbHeader + kChunkHeader) return false;
    const uint64_t jsonLength = ReadU32(bytes.data() + 12);
    if (ReadU32(bytes.data() + 16) != kChunkJson) return false;
    const uint64_t jsonEnd = kGlbHeader + kChunkHeader + jsonLength;
    if (jsonLength == 0 || jsonEnd > length) return false;
    json = bytes.substr(kGlbHeader + kChunkHeader, jsonLength);
    bin = {};
    if (jsonEnd == length) return true;
    if (jsonEnd + kChunkHeader > length) return false;
    const uint64_t binLength = ReadU32(bytes.data() + jsonEnd);
    if (ReadU32(bytes.data() + jsonEnd + 4) != kChunkBin) return false;
    if (jsonEnd + kChunkHeader + binLength > length) return false;
    bin = bytes.substr(jsonEnd, kChunkHeader + binLength);
    return true;
}

// The library refuses an animation target without "node" or "path", which an animation-pointer
// channel leaves out. Gives such targets node -1 and an empty path so the channel is read.
// Returns false when the text is not JSON at all (the library then reports the file).
bool CompleteAnimationTargets(std::string_view json, std::string& out) {
    nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return false;
    bool changed = false;
    auto animations = doc.find("animations");
    if (animations == doc.end() || !animations->is_array()) return false;
    for (auto& animation : *animations) {
        if (!animation.is_object()) continue;
        auto channels = animation.find("channels");
        if (channels == animation.end() || !channels->is_array()) continue;
        for (auto& channel : *channels) {
            if (!channel.is_object()) continue;
            auto target = channel.find("target");
            if (target == channel.end() || !target->is_object()) continue;
            if (!target->contains("node")) (*target)["node"] = -1, changed = true;
            if (!target->contains("path")) (*target)["path"] = "", changed = true;
        }
    }
    if (!changed) return false;
    out = doc.dump();
    return true;
}

std::string BuildGlb(const std::string& json, std::string_view bin) {
    std::string padded = json;
    padded.append((4 - padded.size() % 4) % 4, ' ');
    std::string glb(kGlbHeader + kChunkHeader, '\0');
    const uint32_t header[5] = {kGlbMagic, 2, static_cast<uint32_t>(kGlbHeader + kChunkHeader + padded.size() + bin.size()),
                                static_cast<uint32_t>(padded.size()), kChunkJson};
    std::memcpy(glb.data(), header, sizeof header);
    glb += padded;
    glb += bin;
    return glb;
}

}  // namespace

bool LoadGltfModel(std::string_view bytes, const std::string& baseDir, tinygltf::Model& model) {
    if (bytes.size() >= std::numeric_limits<uint32_t>::max()) return false;
    const bool binary = bytes.size() >= 4 && ReadU32(bytes.data()) == kGlbMagic;
    std::string_view json = bytes, bin;
    if (binary && !SplitGlb(bytes, json, bin)) return false;

    std::string rewritten;
    std::string_view document = bytes;
    if (json.find("KHR_animation_pointer") != std::string_view::npos && CompleteAnimationTargets(json, rewritten)) {
        if (binary) rewritten = BuildGlb(rewritten, bin);
        if (rewritten.size() >= std::numeric_limits<uint32_t>::max()) return false;
        document = rewritten;
    }

    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(KeepImageUnloaded, nullptr);
    if (baseDir.empty())
        loader.SetFsCallbacks({NoFileExists, SamePath, NoFileRead, NoFileWrite, nullptr});
    else
        loader.SetFsCallbacks({RegularFileExists, SamePath, RegularFileRead, NoFileWrite, nullptr});
    std::string err, warn;
    const auto* data = reinterpret_cast<const unsigned char*>(document.data());
    const auto size = static_cast<unsigned int>(document.size());
    if (binary) return loader.LoadBinaryFromMemory(&model, &err, &warn, data, size, baseDir);
    return loader.LoadASCIIFromString(&model, &err, &warn, document.data(), size, baseDir);
}

}  // namespace meshImport
