// The audio engine: one output device and its context.
#pragma once

#include "audio/result.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace audio {

struct Engine {
    ALCdevice_struct* device = nullptr;
    ALCcontext_struct* context = nullptr;
    bool running = false;
    bool silent = false;  // no output device could be opened: sounds work but are not heard
};

// Opens the default output device with default settings and starts it. When no output device
// opens, the engine runs on a device that renders nothing.
Result EngineInit(Engine* engine);
// Stops the device and closes it; safe on an engine that never started.
void EngineUninit(Engine* engine);
// Resumes or pauses output of an initialised engine.
Result EngineStart(Engine* engine);
Result EngineStop(Engine* engine);

// Makes the engine's context the current one; false when it has none.
bool EngineMakeCurrent(const Engine* engine);

}  // namespace audio
