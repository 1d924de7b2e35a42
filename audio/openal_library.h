// OpenAL Soft, loaded by the first engine that starts.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

namespace audio {

struct OpenAlFunctions {
    decltype(&::alcOpenDevice) alcOpenDevice;
    decltype(&::alcCloseDevice) alcCloseDevice;
    decltype(&::alcCreateContext) alcCreateContext;
    decltype(&::alcDestroyContext) alcDestroyContext;
    decltype(&::alcMakeContextCurrent) alcMakeContextCurrent;
    decltype(&::alcGetCurrentContext) alcGetCurrentContext;
    decltype(&::alcIsExtensionPresent) alcIsExtensionPresent;
    decltype(&::alcGetProcAddress) alcGetProcAddress;
    decltype(&::alcGetError) alcGetError;
    decltype(&::alGetError) alGetError;
    decltype(&::alGetEnumValue) alGetEnumValue;
    decltype(&::alGenBuffers) alGenBuffers;
    decltype(&::alDeleteBuffers) alDeleteBuffers;
    decltype(&::alBufferData) alBufferData;
    decltype(&::alGenSources) alGenSources;
    decltype(&::alDeleteSources) alDeleteSources;
    decltype(&::alSourcei) alSourcei;
    decltype(&::alGetSourcei) alGetSourcei;
    decltype(&::alSourcePlay) alSourcePlay;
    decltype(&::alSourceStop) alSourceStop;
    decltype(&::alSourceRewind) alSourceRewind;
};

// Loads the library the first time; null when it cannot be loaded (reported once).
const OpenAlFunctions* LoadOpenAl();

// The loaded library's functions: only where LoadOpenAl has given them (an engine exists).
inline const OpenAlFunctions& Al() { return *LoadOpenAl(); }

}  // namespace audio
