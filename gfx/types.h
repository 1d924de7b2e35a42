// Basic types of the rendering device: reference-counted objects, formats, swap-chain description.
#pragma once

#include <cstdint>
#include <memory>

namespace gfx {

// Device objects are shared and released when the last reference goes.
template <class T>
using RefPtr = std::shared_ptr<T>;

enum TEXTURE_FORMAT : uint32_t {
    TEX_FORMAT_UNKNOWN = 0,
    TEX_FORMAT_RGBA8_UNORM,
    TEX_FORMAT_RGBA8_UNORM_SRGB,
    TEX_FORMAT_D16_UNORM,
    TEX_FORMAT_D24_UNORM_S8_UINT,
    TEX_FORMAT_D32_FLOAT,
};

enum SURFACE_TRANSFORM : uint32_t {
    SURFACE_TRANSFORM_OPTIMAL = 0,
    SURFACE_TRANSFORM_IDENTITY,
};

struct SwapChainDesc {
    uint32_t Width = 0;  // 0: taken from the window
    uint32_t Height = 0;
    TEXTURE_FORMAT ColorBufferFormat = TEX_FORMAT_RGBA8_UNORM_SRGB;
    TEXTURE_FORMAT DepthBufferFormat = TEX_FORMAT_D32_FLOAT;
    SURFACE_TRANSFORM PreTransform = SURFACE_TRANSFORM_OPTIMAL;
    uint32_t BufferCount = 2;
    float DefaultDepthValue = 1.0f;
    uint8_t DefaultStencilValue = 0;
    bool IsPrimary = true;
};

// The X11 window handed to the device: window id and display; the XCB connection stays null.
struct LinuxNativeWindow {
    uint32_t WindowId = 0;
    void* pDisplay = nullptr;
    void* pXCBConnection = nullptr;
};

}  // namespace gfx
