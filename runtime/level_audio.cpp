#include "runtime/level_audio.h"

bool LoadLevelAudio(AudioSounds::Engine& engine, const std::string& project, const std::vector<std::string>& paths,
                    AudioSounds::RuntimeSounds& sounds, std::string& error) {
    if (!engine.started) {
        if (paths.empty()) {
            sounds.Reset();
            error.clear();
            return true;
        }
        const audio::Result result = audio::EngineInit(&engine.engine);
        if (result != audio::Result::Success) {
            error = audio::ResultDescription(result);
            return false;
        }
        engine.started = true;
    }
    return AudioSounds::Load(&engine.engine, project, paths, sounds, error);
}

void StopLevelAudio(AudioSounds::Engine& engine, AudioSounds::RuntimeSounds& sounds) {
    sounds.Reset();
    if (!engine.started) return;
    audio::EngineUninit(&engine.engine);
    engine.started = false;
}
