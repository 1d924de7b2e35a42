// The player's audio engine and the level's loaded sounds. The engine (the output device) is
// started by the first level that has sounds; a game whose levels have none never opens it.
#pragma once

#include <string>
#include <vector>

#include "core/sounds/audio_sounds.h"

// Loads the sound list from the project into sounds, starting the engine with default settings
// first when the list is not empty and the engine has not started. An empty list without an
// engine just releases the sounds. False with error set to the engine's result description or
// the loader's text.
bool LoadLevelAudio(AudioSounds::Engine& engine, const std::string& project, const std::vector<std::string>& paths,
                    AudioSounds::RuntimeSounds& sounds, std::string& error);

// Releases the sounds, then stops the engine if it was started.
void StopLevelAudio(AudioSounds::Engine& engine, AudioSounds::RuntimeSounds& sounds);
