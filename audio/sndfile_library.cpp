/*
 * Loads libsndfile once and fills the function table behind Sf(), keeping the outcome, good or
 * bad, for later calls.
 */
#include "audio/sndfile_library.h"

#include "audio/shared_library.h"

namespace audio {

const SndFileFunctions* LoadSndFile() {
    static const SndFileFunctions* const functions = []() -> const SndFileFunctions* {
        static SndFileFunctions f;
        void* library = OpenSharedLibrary(KX_SNDFILE_SONAME);
        if (!library) return nullptr;
#define KX_BIND(name) Bind(library, #name, f.name)
        // One missing function makes the whole load fail, so a non-null table is complete.
        const bool bound = KX_BIND(sf_open_fd) && KX_BIND(sf_close) && KX_BIND(sf_command) && KX_BIND(sf_error) &&
                           KX_BIND(sf_readf_short);
#undef KX_BIND
        return bound ? &f : nullptr;
    }();
    return functions;
}

}  // namespace audio
