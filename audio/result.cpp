/*
 * Turns a result code into fixed text with one switch over the enumeration.
 */
#include "audio/result.h"

namespace audio {

// The texts are literals, so callers may keep the pointer and must not free it. The switch has no
// default, which lets a compiler warn when a new code lacks a case; a value outside the
// enumeration falls through to the last return and reads like Error.
const char* ResultDescription(Result result) {
    switch (result) {
        case Result::Success: return "No error";
        case Result::Error: return "Unknown error";
        case Result::InvalidArgument: return "Invalid argument";
        case Result::InvalidOperation: return "Invalid operation";
        case Result::OutOfMemory: return "Out of memory";
        case Result::DoesNotExist: return "Does not exist";
        case Result::AccessDenied: return "Permission denied";
        case Result::IsDirectory: return "Is a directory";
        case Result::PathTooLong: return "Path too long";
        case Result::TooBig: return "Too big";
        case Result::InvalidFile: return "Invalid file";
        case Result::InvalidData: return "Invalid data";
        case Result::FormatNotSupported: return "Format not supported";
        case Result::NoBackend: return "No backend";
        case Result::FailedToOpenBackendDevice: return "Failed to open backend device";
        case Result::FailedToInitBackend: return "Failed to initialize backend";
        case Result::FailedToStartBackendDevice: return "Failed to start backend device";
        case Result::FailedToStopBackendDevice: return "Failed to stop backend device";
    }
    return "Unknown error";
}

}  // namespace audio
