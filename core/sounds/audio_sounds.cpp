/*
 * Converts between sound files on disk and initialised sounds held in memory. Add and Load both
 * initialise through LoadSound and report failure through LoadError, but Add extends the current
 * set by one while Load builds a separate set first. A sound must be uninitialised before its
 * memory is freed, and Reset is the one place that does so.
 */
#include "core/sounds/audio_sounds.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace AudioSounds {

namespace {

std::string LoadError(const std::string& path, audio::Result result) {
    return "Failed to load sound '" + path + "': " + audio::ResultDescription(result);
}

// A sound initialised from the file, or null with the failure in result.
std::unique_ptr<audio::Sound> LoadSound(audio::Engine* engine, const std::string& path, audio::Result& result) {
    auto sound = std::make_unique<audio::Sound>();
    result = audio::SoundInitFromFile(engine, path, sound.get());
    // A sound whose initialisation failed is only freed here, never uninitialised.
    if (result != audio::Result::Success) return nullptr;
    return sound;
}

}  // namespace

void RuntimeSounds::Reset() {
    for (auto& sound : sounds) {
        if (sound) audio::SoundUninit(sound.get());
    }
    for (auto& sound : sounds) sound.reset();
    sounds.clear();
}

std::string StorePath(const std::string& project, const std::string& path) {
    std::error_code error;
    const fs::path absolutePath = fs::absolute(path, error);
    if (error) return path;
    const fs::path absoluteProject = fs::absolute(project, error);
    if (error) return absolutePath.generic_string();
    // Purely textual, so symlinks are not resolved: with project /p/game, /p/game/snd/a.wav gives
    // snd/a.wav and /p/x/a.wav gives ../x/a.wav.
    const fs::path relative = absolutePath.lexically_relative(absoluteProject);
    if (relative.empty()) return absolutePath.generic_string();
    return relative.generic_string();
}

bool Add(audio::Engine* engine, const std::string& project, const std::string& path, RuntimeSounds& sounds,
         std::vector<std::string>& paths, std::string& error) {
    audio::Result result = audio::Result::Success;
    std::unique_ptr<audio::Sound> sound = LoadSound(engine, path, result);
    if (!sound) {
        error = LoadError(path, result);
        return false;
    }
    std::string stored = StorePath(project, path);
    // Both lists grow together, which keeps an index pointing at the same file in each.
    sounds.sounds.push_back(std::move(sound));
    paths.push_back(std::move(stored));
    error.clear();
    return true;
}

bool Load(audio::Engine* engine, const std::string& project, const std::vector<std::string>& paths,
          RuntimeSounds& sounds, std::string& error) {
    RuntimeSounds loaded;
    loaded.sounds.reserve(paths.size());
    for (const std::string& stored : paths) {
        const fs::path file(stored);
        const std::string resolved = file.has_root_directory() ? stored : (fs::path(project) / file).string();
        audio::Result result = audio::Result::Success;
        std::unique_ptr<audio::Sound> sound = LoadSound(engine, resolved, result);
        if (!sound) {
            error = LoadError(resolved, result);
            // RuntimeSounds has no destructor that uninitialises, so the partly filled set needs
            // an explicit Reset before it goes out of scope.
            loaded.Reset();
            sounds.Reset();
            return false;
        }
        loaded.sounds.push_back(std::move(sound));
    }
    // Must precede the move, which would otherwise free the old sounds while still initialised.
    sounds.Reset();
    sounds.sounds = std::move(loaded.sounds);
    error.clear();
    return true;
}

}  // namespace AudioSounds
