#include "audio/engine.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

namespace audio {

namespace {

// The pause/resume pair of ALC_SOFT_pause_device, or null when the device lacks it.
LPALCDEVICEPAUSESOFT PauseFunction(ALCdevice* device) {
    if (!alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) return nullptr;
    return reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
}

LPALCDEVICERESUMESOFT ResumeFunction(ALCdevice* device) {
    if (!alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) return nullptr;
    return reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
}

}  // namespace

Result EngineInit(Engine* engine) {
    if (!engine || engine->device) return Result::InvalidArgument;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return Result::FailedToOpenBackendDevice;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        alcCloseDevice(device);
        return Result::FailedToInitBackend;
    }
    if (!alcMakeContextCurrent(context)) {
        alcDestroyContext(context);
        alcCloseDevice(device);
        return Result::FailedToInitBackend;
    }
    engine->device = device;
    engine->context = context;
    engine->running = true;
    return Result::Success;
}

void EngineUninit(Engine* engine) {
    if (!engine || !engine->device) return;
    if (alcGetCurrentContext() == engine->context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(engine->context);
    alcCloseDevice(engine->device);
    *engine = Engine{};
}

Result EngineStart(Engine* engine) {
    if (!engine || !engine->device) return Result::InvalidArgument;
    if (engine->running) return Result::Success;
    LPALCDEVICERESUMESOFT resume = ResumeFunction(engine->device);
    if (!resume) return Result::FailedToStartBackendDevice;
    resume(engine->device);
    if (alcGetError(engine->device) != ALC_NO_ERROR) return Result::FailedToStartBackendDevice;
    engine->running = true;
    return Result::Success;
}

Result EngineStop(Engine* engine) {
    if (!engine || !engine->device) return Result::InvalidArgument;
    if (!engine->running) return Result::Success;
    LPALCDEVICEPAUSESOFT pause = PauseFunction(engine->device);
    if (!pause) return Result::FailedToStopBackendDevice;
    pause(engine->device);
    if (alcGetError(engine->device) != ALC_NO_ERROR) return Result::FailedToStopBackendDevice;
    engine->running = false;
    return Result::Success;
}

bool EngineMakeCurrent(const Engine* engine) {
    if (!engine || !engine->context) return false;
    if (alcGetCurrentContext() == engine->context) return true;
    return alcMakeContextCurrent(engine->context) == ALC_TRUE;
}

}  // namespace audio
