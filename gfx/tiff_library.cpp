/*
 * Binds libtiff's functions at run time, all or nothing: a missing library or symbol makes
 * LoadTiff return null.
 */
#include "gfx/tiff_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <type_traits>

namespace gfx {

const TiffFunctions* LoadTiff() {
    // The static initialiser runs once, even with several threads calling, and a failure is kept
    // like a success: there is no second try.
    static const TiffFunctions* const functions = []() -> const TiffFunctions* {
        static TiffFunctions f;
        void* library = dlopen(KX_TIFF_SONAME, RTLD_NOW | RTLD_LOCAL);
        const char* missing = library ? nullptr : dlerror();
        const auto bind = [&](auto& function, const char* name) {
            // The first failure sticks, so dlsym is not called without a library and the message
            // names the first missing symbol.
            if (missing) return;
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            if (!function) missing = name;
        };
        bind(f.TIFFSetErrorHandler, "TIFFSetErrorHandler");
        bind(f.TIFFSetWarningHandler, "TIFFSetWarningHandler");
        bind(f.TIFFClientOpen, "TIFFClientOpen");
        bind(f.TIFFGetField, "TIFFGetField");
        bind(f.TIFFReadRGBAImageOriented, "TIFFReadRGBAImageOriented");
        bind(f.TIFFClose, "TIFFClose");
        if (!missing) return &f;
        std::fprintf(stderr, "Cannot load %s: %s\n", KX_TIFF_SONAME, missing);
        return nullptr;
    }();
    return functions;
}

}  // namespace gfx
