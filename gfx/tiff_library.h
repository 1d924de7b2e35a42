// libtiff, loaded by the first TIFF image that is decoded: a program that never reads one never
// loads it (nor the half dozen libraries it brings).
#pragma once

#include <tiffio.h>

namespace gfx {

struct TiffFunctions {
    decltype(&::TIFFSetErrorHandler) TIFFSetErrorHandler;
    decltype(&::TIFFSetWarningHandler) TIFFSetWarningHandler;
    decltype(&::TIFFClientOpen) TIFFClientOpen;
    decltype(&::TIFFGetField) TIFFGetField;
    decltype(&::TIFFReadRGBAImageOriented) TIFFReadRGBAImageOriented;
    decltype(&::TIFFClose) TIFFClose;
};

// Loads the library the first time; null when it cannot be loaded (reported once on standard error).
const TiffFunctions* LoadTiff();

}  // namespace gfx
