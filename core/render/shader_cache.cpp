/*
 * Translates HLSL to GLSL and remembers the results, in a map in memory and in a folder on disk. A
 * request becomes a key, the key's fingerprint names the entry, and Lookup accepts an entry only
 * if its full key and all its includes still match. Translate runs the translator when Lookup
 * finds nothing and stores what it made in both places. The same folder also holds the program
 * binaries handled by ProgramStore.
 */
#include "core/render/shader_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "core/files/file_read.h"
#include "core/files/file_replace.h"
#include "core/render/shader_cache_entry.h"

namespace shaderCache {
namespace {

namespace fs = std::filesystem;

// 16 MiB; a larger file is not read and counts as a miss.
constexpr size_t kMaxEntryBytes = 16u << 20;

// Held only while g_memory is copied from or written to, never during decoding, file access or
// translation.
std::mutex g_memoryMutex;
std::map<std::string, std::string> g_memory;  // entry name -> encoded entry

const char* StageName(gfx::SHADER_TYPE stage) {
    switch (stage) {
        case gfx::SHADER_TYPE_VERTEX: return "vertex";
        case gfx::SHADER_TYPE_PIXEL: return "pixel";
        default: return "other";
    }
}

// What an entry for the request must hold besides its includes and GLSL.
Entry KeyOf(const Request& r) {
    // The translator's identity is part of the key, so entries made by a different translator are
    // not found.
    Entry key;
    key.identity = gfx::TranslatorIdentity();
    key.stage = StageName(r.stage);
    key.entryPoint = r.entryPoint;
    key.samplerSuffix = r.samplerSuffix;
    key.sourceName = r.sourceName;
    key.source = r.source;
    return key;
}

std::string NameOf(const Entry& key) {
    char name[32];
    // Includes and GLSL are still empty in the key, so the name depends on the request alone and
    // can be computed before translating. The buffer is ample: 16 hex digits, ".entry" and the
    // terminator take 23 characters.
    std::snprintf(name, sizeof name, "%016llx.entry", static_cast<unsigned long long>(Fingerprint(Encode(key))));
    return name;
}

std::string ProgramName(const std::string& key) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.program", static_cast<unsigned long long>(Fingerprint(key)));
    return name;
}

// Compares the full key because different requests can share a fingerprint. Includes cannot be in
// the name, being known only after translating, so each recorded one is read again and must have
// the same text; an edited or missing include makes the entry stale.
bool Matches(const Entry& stored, const Entry& key, const gfx::IncludeReader& readInclude) {
    if (stored.identity != key.identity || stored.stage != key.stage || stored.entryPoint != key.entryPoint ||
        stored.samplerSuffix != key.samplerSuffix || stored.sourceName != key.sourceName ||
        stored.source != key.source)
        return false;
    for (const auto& [path, text] : stored.includes) {
        std::string now;
        if (!readInclude || !readInclude(path, now) || now != text) return false;
    }
    return true;
}

// The bytes of a regular file (not a link) of a plausible size.
bool ReadStored(const fs::path& file, std::string& bytes) {
    struct stat info {};
    // lstat looks at the name itself, so a symbolic link is refused instead of followed.
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    RegularFile in;
    if (in.Open(file) != ReadResult::Ok || in.Size() > kMaxEntryBytes) return false;
    bytes.resize(in.Size());
    return in.Read(bytes.data(), bytes.size()) == ReadResult::Ok;
}

// The folder and any missing folder above it, each made for its owner alone.
bool MakeFolder(const fs::path& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error)) return true;
    fs::path partial;
    // Creates the path one part at a time, as mkdir makes a single level. EEXIST is accepted for
    // parts already there, and the final check catches a plain file at the folder's place.
    for (const fs::path& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return fs::is_directory(folder, error);
}

// Best effort: a failure is not reported, and the only cost is doing the work again in a later
// run.
void Store(const fs::path& folder, const std::string& name, const std::string& bytes) {
    if (folder.empty() || !MakeFolder(folder)) return;
    const fs::path file = folder / name;
    // A link at the entry's name is replaced, never written through.
    struct stat info {};
    if (::lstat(file.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) ::unlink(file.c_str());
    ReplaceFileContent(file, bytes);
}

bool Lookup(const std::string& name, const Entry& key, const gfx::IncludeReader& readInclude, const fs::path& folder,
            Entry& stored) {
    std::string bytes;
    {
        std::lock_guard<std::mutex> lock(g_memoryMutex);
        if (auto it = g_memory.find(name); it != g_memory.end()) bytes = it->second;
    }
    // A stale or undecodable entry in memory is not final: the file on disk may have been renewed
    // meanwhile, so it is tried next.
    if (!bytes.empty() && Decode(bytes, stored) && Matches(stored, key, readInclude)) return true;
    if (folder.empty() || !ReadStored(folder / name, bytes) || !Decode(bytes, stored) ||
        !Matches(stored, key, readInclude))
        return false;
    // A hit from disk is kept in memory, so the next lookup needs no entry file.
    std::lock_guard<std::mutex> lock(g_memoryMutex);
    g_memory[name] = std::move(bytes);
    return true;
}

}  // namespace

// Only absolute paths are accepted from the environment. With HOME=/home/me and no XDG_CACHE_HOME
// the base is /home/me/.cache. An empty result turns the disk cache off, and the one in memory
// still works.
fs::path Folder() {
    fs::path base;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (cache && cache[0] == '/') base = cache;
    else if (home && home[0] == '/') base = fs::path(home) / ".cache";
    else return {};
    return base / "kelvara" / "shaders";
}

bool Translate(const Request& request, const gfx::IncludeReader& readInclude, std::string& glsl, std::string& error,
               Origin* origin, bool fresh) {
    const Entry key = KeyOf(request);
    const std::string name = NameOf(key);
    const fs::path folder = Folder();
    Entry stored;
    // fresh skips the lookup but not the storing below, so a new translation overwrites the entry
    // it was meant to bypass.
    if (!fresh && Lookup(name, key, readInclude, folder, stored)) {
        glsl = std::move(stored.glsl);
        error.clear();
        if (origin) *origin = Origin::Cached;
        return true;
    }

    Entry made = key;
    // Wraps the caller's reader to note each include with the text the translator saw; Matches
    // later compares against exactly these.
    const gfx::IncludeReader recording = [&](const std::string& path, std::string& text) {
        if (!readInclude || !readInclude(path, text)) return false;
        made.includes.emplace_back(path, text);
        return true;
    };
    // A failed translation is not stored, so the next call tries again.
    if (!gfx::TranslateHlslToGlsl(request.source, request.entryPoint, request.stage, request.samplerSuffix, glsl,
                                  error, request.sourceName, recording))
        return false;
    made.glsl = glsl;
    std::string bytes = Encode(made);
    Store(folder, name, bytes);
    {
        std::lock_guard<std::mutex> lock(g_memoryMutex);
        g_memory[name] = std::move(bytes);
    }
    if (origin) *origin = Origin::Translated;
    return true;
}

gfx::RefPtr<gfx::Shader> CreateShader(gfx::Device& device, gfx::ShaderCreateInfo info, const Request& request,
                                      const gfx::IncludeReader& readInclude, std::string& errors) {
    Origin origin = Origin::Translated;
    if (!Translate(request, readInclude, info.Glsl, errors, &origin)) return {};
    // A cached result may be unusable where a new one would work, so the device gets a way to
    // translate afresh. Request and reader are captured by copy because the callback can run after
    // this call's arguments are gone.
    if (origin == Origin::Cached)
        info.Retranslate = [request, readInclude](std::string& glsl, std::string& error) {
            return Translate(request, readInclude, glsl, error, nullptr, true);
        };
    return device.CreateShader(info, &errors);
}

// Saves and loads program binaries by key. The file name is only a fingerprint of the key, so the
// key is stored inside too and compared on loading; a mismatch counts as a miss.
gfx::ProgramBinaryStore ProgramStore() {
    gfx::ProgramBinaryStore store;
    store.Load = [](const std::string& key, std::string& binary) {
        const fs::path folder = Folder();
        std::string bytes, storedKey;
        return !folder.empty() && ReadStored(folder / ProgramName(key), bytes) &&
               DecodeProgram(bytes, storedKey, binary) && storedKey == key;
    };
    store.Store = [](const std::string& key, const std::string& binary) {
        Store(Folder(), ProgramName(key), EncodeProgram(key, binary));
    };
    return store;
}

// Empties only the map; the files on disk stay and can fill it again.
void ClearMemory() {
    std::lock_guard<std::mutex> lock(g_memoryMutex);
    g_memory.clear();
}

}  // namespace shaderCache
