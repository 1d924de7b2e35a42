// One decoded sound and the source that plays it.
#pragma once

#include <string>

#include "audio/engine.h"
#include "audio/result.h"

namespace audio {

struct Sound {
    const Engine* engine = nullptr;
    unsigned int buffer = 0;
    unsigned int source = 0;
    unsigned int channels = 0;
    unsigned int sampleRate = 0;
    long long frames = 0;

    Sound() = default;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    ~Sound();  // releases what SoundUninit has not
};

// Decodes the whole file (WAV, FLAC, Ogg, MP3) into a buffer of the engine; a channel count that
// OpenAL has no format for is mixed down to stereo (`channels` stays the file's). Only regular
// files are read. On failure the sound holds nothing.
Result SoundInitFromFile(const Engine* engine, const std::string& path, Sound* sound);
// Releases the source and buffer; the sound can be initialised again.
void SoundUninit(Sound* sound);
Result SoundStart(Sound* sound);
Result SoundStop(Sound* sound);  // stops and rewinds
bool SoundIsPlaying(const Sound* sound);

}  // namespace audio
