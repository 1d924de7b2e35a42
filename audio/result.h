// Result codes of the sound layer and their user-facing descriptions.
#pragma once

namespace audio {

enum class Result {
    Success,
    Error,
    InvalidArgument,
    InvalidOperation,
    OutOfMemory,
    DoesNotExist,
    AccessDenied,
    IsDirectory,
    PathTooLong,
    TooBig,
    InvalidFile,
    InvalidData,
    FormatNotSupported,
    NoBackend,
    FailedToOpenBackendDevice,
    FailedToInitBackend,
    FailedToStartBackendDevice,
    FailedToStopBackendDevice,
};

// A short English text for the code; never null.
const char* ResultDescription(Result result);

}  // namespace audio
