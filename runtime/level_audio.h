// The player's audio engine and the level's loaded sounds.
#pragma once

#include <string>
#include <vector>

#include "core/sounds/audio_sounds.h"

// Starts the engine with default settings and loads the sound list from the project.
// False with error set to the engine's result description or the loader's text.
bool StartLevelAudio(AudioSounds::Engine& engine, const std::string& project, const std::vector<std::string>& paths,
                     AudioSounds::RuntimeSounds& sounds, std::string& error);

// Releases the sounds, then stops the engine if it was started.
void StopLevelAudio(AudioSounds::Engine& engine, AudioSounds::RuntimeSounds& sounds);
