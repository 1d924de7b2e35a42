// libsndfile, loaded by the first sound that is decoded.
#pragma once

#include <sndfile.h>

namespace audio {

struct SndFileFunctions {
    decltype(&::sf_open_fd) sf_open_fd;
    decltype(&::sf_close) sf_close;
    decltype(&::sf_command) sf_command;
    decltype(&::sf_error) sf_error;
    decltype(&::sf_readf_short) sf_readf_short;
};

// Loads the library the first time; null when it cannot be loaded (reported once).
const SndFileFunctions* LoadSndFile();

// The loaded library's functions: only where LoadSndFile has given them.
inline const SndFileFunctions& Sf() { return *LoadSndFile(); }

}  // namespace audio
