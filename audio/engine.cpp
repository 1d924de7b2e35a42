/*
 * Opens an OpenAL device with a context, keeps both in an Engine, and pauses, resumes and closes
 * them. EngineInit loads the library first, which is what lets the other functions go through
 * Al(). A non-null device marks an engine as initialised, and the fields are filled in only once
 * each step has succeeded, so a failed init leaves the engine unchanged. EngineStart and
 * EngineStop share SetRunning.
 */
#include "audio/engine.h"

#include <AL/alext.h>

#include "audio/openal_library.h"

namespace audio {

namespace {

// Pauses or resumes the device through ALC_SOFT_pause_device.
Result SetRunning(Engine* engine, bool run) {
    if (!engine || !engine->device) return Result::InvalidArgument;
    // A silent device has no output to pause, so only the flag changes. EngineInit sets running,
    // so an EngineStart straight after it ends here too.
    if (engine->running == run || engine->silent) {
        engine->running = run;
        return Result::Success;
    }
    const Result failure = run ? Result::FailedToStartBackendDevice : Result::FailedToStopBackendDevice;
    if (!Al().alcIsExtensionPresent(engine->device, "ALC_SOFT_pause_device")) return failure;
    // alcDevicePauseSOFT and alcDeviceResumeSOFT share one signature.
    auto toggle = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
        Al().alcGetProcAddress(engine->device, run ? "alcDeviceResumeSOFT" : "alcDevicePauseSOFT"));
    if (!toggle) return failure;
    toggle(engine->device);
    // The flag changes only after the device accepted the call, so a failed pause can be tried
    // again.
    if (Al().alcGetError(engine->device) != ALC_NO_ERROR) return failure;
    engine->running = run;
    return Result::Success;
}

// A device that is never rendered, for machines without sound output.
ALCdevice* OpenSilentDevice(const ALCint** attributes) {
    // Static because alcCreateContext reads the list after this function has returned. A loopback
    // device needs its render format stated when the context is created; the final 0 ends the key
    // and value pairs.
    static const ALCint kLoopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                                 ALC_SHORT_SOFT, ALC_FREQUENCY, 44100, 0};
    if (!Al().alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    auto open =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(Al().alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!open) return nullptr;
    *attributes = kLoopbackAttributes;
    return open(nullptr);
}

}  // namespace

Result EngineInit(Engine* engine) {
    if (!engine || engine->device) return Result::InvalidArgument;
    const OpenAlFunctions* al = LoadOpenAl();
    if (!al) return Result::NoBackend;
    const ALCint* attributes = nullptr;
    bool silent = false;
    ALCdevice* device = al->alcOpenDevice(nullptr);
    if (!device) {
        device = OpenSilentDevice(&attributes);
        silent = true;
    }
    if (!device) return Result::FailedToOpenBackendDevice;
    ALCcontext* context = al->alcCreateContext(device, attributes);
    if (!context) {
        al->alcCloseDevice(device);
        return Result::FailedToInitBackend;
    }
    if (!al->alcMakeContextCurrent(context)) {
        al->alcDestroyContext(context);
        al->alcCloseDevice(device);
        return Result::FailedToInitBackend;
    }
    engine->device = device;
    engine->context = context;
    engine->running = true;
    engine->silent = silent;
    return Result::Success;
}

void EngineUninit(Engine* engine) {
    if (!engine || !engine->device) return;
    const OpenAlFunctions& al = Al();
    // Releases the context if it is current, leaving another engine's context alone. The context
    // must go before the device, because OpenAL refuses to close a device that still has one.
    if (al.alcGetCurrentContext() == engine->context) al.alcMakeContextCurrent(nullptr);
    al.alcDestroyContext(engine->context);
    al.alcCloseDevice(engine->device);
    *engine = Engine{};
}

Result EngineStart(Engine* engine) { return SetRunning(engine, true); }

Result EngineStop(Engine* engine) { return SetRunning(engine, false); }

bool EngineMakeCurrent(const Engine* engine) {
    if (!engine || !engine->context) return false;
    if (Al().alcGetCurrentContext() == engine->context) return true;
    return Al().alcMakeContextCurrent(engine->context) == ALC_TRUE;
}

}  // namespace audio
