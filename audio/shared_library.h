// Libraries the sound layer loads when it is first used rather than at program start: a game
// without sounds never loads them. Their functions are looked up into tables of typed pointers.
#pragma once

#include <dlfcn.h>

#include <cstdio>

namespace audio {

// Loads the library of that soname; null, after one line on standard error, when it cannot be.
inline void* OpenSharedLibrary(const char* soname) {
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        std::fprintf(stderr, "Cannot load %s: %s\n", soname, why ? why : "unknown error");
    }
    return library;
}

// Looks the function up by name; false when the library lacks it.
template <class Function>
bool Bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function) std::fprintf(stderr, "Cannot find %s in its library\n", name);
    return function != nullptr;
}

}  // namespace audio
