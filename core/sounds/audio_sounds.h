// The level's sound files as loaded sounds, and the stored form of a sound path.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/engine.h"
#include "audio/sound.h"

namespace AudioSounds {

// An audio engine and whether it has started; sounds are loaded only from a started engine.
struct Engine {
    audio::Engine engine;
    bool started = false;
};

// The loaded sounds, one per stored path and in the same order after a successful load.
struct RuntimeSounds {
    std::vector<std::unique_ptr<audio::Sound>> sounds;

    // Uninitialises every sound in order, then frees them all; leaves the set empty.
    void Reset();
};

// The path as the project files store it: relative to the project with forward slashes when
// both can be made absolute and share a root, else the absolute path (or the path unchanged).
std::string StorePath(const std::string& project, const std::string& path);

// Loads the file at path as given; on success appends the sound and the stored path.
// On failure sets error and leaves sounds and paths as they were.
bool Add(audio::Engine* engine, const std::string& project, const std::string& path, RuntimeSounds& sounds,
         std::vector<std::string>& paths, std::string& error);

// Loads every path (relative ones under project) into a new set that replaces sounds. On the first
// failure sets error, releases the new and the previous sounds and leaves the set empty.
bool Load(audio::Engine* engine, const std::string& project, const std::vector<std::string>& paths,
          RuntimeSounds& sounds, std::string& error);

}  // namespace AudioSounds
