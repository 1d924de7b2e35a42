/*
 * Turns glTF accessors into rows of floats or 32-bit unsigned integers. ResolveAccessor checks an
 * accessor against its view and buffer and describes its bytes in an AccessorSpan; CopyAccessor
 * then picks the CopyAs instance for the component type, which converts element by element. The
 * copying side checks no bounds, so the span must come from a ResolveAccessor call that returned
 * true, and the destination needs room for count rows. A span borrows the buffer's bytes: the
 * model has to outlive it with its buffers unchanged.
 */
#include "core/import/gltf_accessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/scene/math.h"

namespace meshImport {
namespace {

int ComponentSize(int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_INT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        case TINYGLTF_COMPONENT_TYPE_DOUBLE: return 8;
        // An unknown type has size 0, which makes the element size 0 in ResolveAccessor, and the
        // accessor is refused there.
        default: return 0;
    }
}

// A value of the source type as float; doubles beyond the float range become infinities.
template <class Src>
float ToFloat(Src v) {
    if constexpr (std::is_same_v<Src, double>) return NarrowToFloat(v);
    return static_cast<float>(v);
}

// glTF's normalised integer to float mapping.
template <class Src>
float Normalize(Src v) {
    if constexpr (std::is_integral_v<Src>) {
        // For int8_t, 127 gives 1 and -127 gives -1, but -128 gives about -1.008, hence the clamp
        // for signed types. For uint8_t, 255 gives 1.
        const float r = static_cast<float>(v) / static_cast<float>(std::numeric_limits<Src>::max());
        return std::is_signed_v<Src> ? std::max(r, -1.0f) : r;
    } else {
        return ToFloat(v);
    }
}

// Negative integers wrap, so -1 becomes 4294967295. For floating sources the test is !(v > 0)
// rather than v <= 0 so that NaN also ends as 0.
template <class Src>
uint32_t ToUint32(Src v) {
    if constexpr (std::is_integral_v<Src>) {
        return static_cast<uint32_t>(v);
    } else {
        // Float sources are out of the integer range at times; those clamp instead of overflowing.
        if (!(v > 0)) return 0;
        // As a float the limit rounds up to 4294967296, so >= is needed to keep that value away
        // from the cast below, where it would be undefined.
        if (v >= static_cast<Src>(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
        return static_cast<uint32_t>(v);
    }
}

// Writes n components per row and leaves the rest of a wider row untouched. Rows are written
// through float or uint32_t pointers, so dst and dstStride must keep them aligned.
template <class Src>
void CopyAs(const AccessorSpan& s, ValueType dstType, int n, unsigned char* dst, size_t dstStride) {
    const unsigned char* src = s.data;
    if constexpr (std::is_same_v<Src, float>) {
        // Tightly packed floats on both sides: one copy.
        const size_t row = sizeof(float) * static_cast<size_t>(n);
        // With 3 components and both strides 12, 100 elements are one copy of 1200 bytes;
        // interleaved data with a stride of 32 takes the loop.
        if (dstType == ValueType::Float && s.stride == row && dstStride == row) {
            std::memcpy(dst, src, row * s.count);
            return;
        }
    }
    for (uint64_t e = 0; e < s.count; ++e, src += s.stride, dst += dstStride) {
        if (dstType == ValueType::Float) {
            float* out = reinterpret_cast<float*>(dst);
            if constexpr (std::is_same_v<Src, float>) {
                std::memcpy(out, src, sizeof(float) * static_cast<size_t>(n));
            } else {
                for (int c = 0; c < n; ++c) {
                    const Src v = LoadAt<Src>(src + sizeof(Src) * static_cast<size_t>(c));
                    out[c] = s.normalized ? Normalize(v) : ToFloat(v);
                }
            }
        } else {
            uint32_t* out = reinterpret_cast<uint32_t*>(dst);
            // Integer targets take the stored value as it is; the normalized flag affects float
            // targets only.
            for (int c = 0; c < n; ++c) out[c] = ToUint32(LoadAt<Src>(src + sizeof(Src) * static_cast<size_t>(c)));
        }
    }
}

}  // namespace

int ComponentsOf(int accessorType) {
    switch (accessorType) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        case TINYGLTF_TYPE_MAT2: return 4;
        case TINYGLTF_TYPE_MAT3: return 9;
        case TINYGLTF_TYPE_MAT4: return 16;
        default: return 0;
    }
}

// span is written only on success. The accessor must hold exactly count elements, and sparse
// accessors are refused.
bool ResolveAccessor(const tinygltf::Model& model, int index, uint64_t count, AccessorSpan& span) {
    if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) return false;
    const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(index)];
    if (a.sparse.isSparse) return false;
    if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= model.bufferViews.size()) return false;
    const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(a.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size()) return false;
    const tinygltf::Buffer& buffer = model.buffers[static_cast<size_t>(view.buffer)];
    if (buffer.data.empty() || a.count != count) return false;

    const uint64_t components = static_cast<uint64_t>(ComponentsOf(a.type));
    const uint64_t elementSize = static_cast<uint64_t>(ComponentSize(a.componentType)) * components;
    // A byteStride of 0 means tightly packed elements.
    const uint64_t stride = view.byteStride ? view.byteStride : elementSize;
    if (elementSize == 0 || stride < elementSize) return false;

    // The view must lie inside its buffer, the accessor's elements inside the view.
    const uint64_t bufferSize = buffer.data.size();
    // The offset is compared first so that the subtraction can't wrap; adding offset and length
    // could overflow with values from a file.
    if (view.byteOffset > bufferSize || bufferSize - view.byteOffset < view.byteLength) return false;
    if (a.byteOffset > view.byteLength) return false;
    if (count > 0) {
        // The last element needs only its own size, not a full stride. With 3 elements of 12 bytes
        // at stride 16, 44 bytes suffice: (44 - 12) / 16 = 2. With 43 the quotient is 1 and the
        // accessor is refused. Dividing avoids the overflow that (count - 1) * stride could have.
        const uint64_t room = view.byteLength - a.byteOffset;
        if (room < elementSize || (count - 1) > (room - elementSize) / stride) return false;
    }
    span.data = buffer.data.data() + view.byteOffset + a.byteOffset;
    span.count = count;
    span.stride = stride;
    span.componentType = a.componentType;
    span.components = static_cast<int>(components);
    span.normalized = a.normalized;
    return true;
}

void CopyAccessor(const AccessorSpan& span, ValueType dstType, int dstComponents, void* dst, size_t dstStride) {
    // Four source components into three drop the last; three into four leave the fourth as the
    // caller set it.
    const int n = std::min(span.components, dstComponents);
    auto* out = static_cast<unsigned char*>(dst);
    switch (span.componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE: CopyAs<int8_t>(span, dstType, n, out, dstStride); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: CopyAs<uint8_t>(span, dstType, n, out, dstStride); break;
        case TINYGLTF_COMPONENT_TYPE_SHORT: CopyAs<int16_t>(span, dstType, n, out, dstStride); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: CopyAs<uint16_t>(span, dstType, n, out, dstStride); break;
        case TINYGLTF_COMPONENT_TYPE_INT: CopyAs<int32_t>(span, dstType, n, out, dstStride); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: CopyAs<uint32_t>(span, dstType, n, out, dstStride); break;
        case TINYGLTF_COMPONENT_TYPE_FLOAT: CopyAs<float>(span, dstType, n, out, dstStride); break;
        case TINYGLTF_COMPONENT_TYPE_DOUBLE: CopyAs<double>(span, dstType, n, out, dstStride); break;
        default: break;
    }
}

}  // namespace meshImport
