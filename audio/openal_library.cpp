/*
 * Loads OpenAL Soft and fills the function table that Al() hands out.
 */
#include "audio/openal_library.h"

#include "audio/shared_library.h"

namespace audio {

const OpenAlFunctions* LoadOpenAl() {
    // The initialiser of a function-local static runs once, even with several threads calling, so
    // a failed load is remembered and not tried again.
    static const OpenAlFunctions* const functions = []() -> const OpenAlFunctions* {
        static OpenAlFunctions f;
        void* library = OpenSharedLibrary(KX_OPENAL_SONAME);
        if (!library) return nullptr;
#define KX_BIND(name) Bind(library, #name, f.name)
        // The chain stops at the first name that is missing, and the partly filled table is then
        // withheld: callers get either a complete table or null.
        const bool bound = KX_BIND(alcOpenDevice) && KX_BIND(alcCloseDevice) && KX_BIND(alcCreateContext) &&
                           KX_BIND(alcDestroyContext) && KX_BIND(alcMakeContextCurrent) &&
                           KX_BIND(alcGetCurrentContext) && KX_BIND(alcIsExtensionPresent) &&
                           KX_BIND(alcGetProcAddress) && KX_BIND(alcGetError) && KX_BIND(alGetError) &&
                           KX_BIND(alGetEnumValue) && KX_BIND(alGenBuffers) && KX_BIND(alDeleteBuffers) &&
                           KX_BIND(alBufferData) && KX_BIND(alGenSources) && KX_BIND(alDeleteSources) &&
                           KX_BIND(alSourcei) && KX_BIND(alGetSourcei) && KX_BIND(alSourcePlay) &&
                           KX_BIND(alSourceStop) && KX_BIND(alSourceRewind);
#undef KX_BIND
        return bound ? &f : nullptr;
    }();
    return functions;
}

}  // namespace audio
