// Starts an engine, loads and plays the file named by the argument, and prints what it saw.
#include <cstdio>

#include "audio/engine.h"
#include "audio/sound.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    audio::Engine engine;
    if (audio::Result r = audio::EngineInit(&engine); r != audio::Result::Success) {
        std::printf("engine: %s\n", audio::ResultDescription(r));
        return 1;
    }
    audio::Sound sound;
    const audio::Result loaded = audio::SoundInitFromFile(&engine, argv[1], &sound);
    const bool started = loaded == audio::Result::Success && audio::SoundStart(&sound) == audio::Result::Success;
    std::printf("silent=%d load=%s playing=%d\n", engine.silent ? 1 : 0, audio::ResultDescription(loaded),
                started && audio::SoundIsPlaying(&sound) ? 1 : 0);
    audio::SoundUninit(&sound);
    audio::EngineUninit(&engine);
    return loaded == audio::Result::Success ? 0 : 1;
}
