// Checked reading of glTF accessors into engine arrays.
#pragma once

#include <cstdint>
#include <cstring>

#include <tiny_gltf.h>

namespace meshImport {

enum class ValueType { Float, Uint32 };

// A value of type T from possibly unaligned accessor bytes.
template <class T>
T LoadAt(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// An accessor whose every byte was proven to lie inside its view and buffer.
struct AccessorSpan {
    const unsigned char* data = nullptr;
    uint64_t count = 0;
    uint64_t stride = 0;
    int componentType = 0;
    int components = 0;
    bool normalized = false;
};

// Components of one element of an accessor type (SCALAR 1 ... MAT4 16), 0 for an unknown type.
int ComponentsOf(int accessorType);

// Checks accessor index against the model: in range, not sparse, view and buffer present,
// count elements of the given count, strides and offsets inside view and buffer (64-bit safe).
bool ResolveAccessor(const tinygltf::Model& model, int index, uint64_t count, AccessorSpan& span);

// Converts every element into dst (dstComponents values of dstType per element, dstStride bytes
// apart); components the accessor lacks keep their values.
void CopyAccessor(const AccessorSpan& span, ValueType dstType, int dstComponents, void* dst, size_t dstStride);

}  // namespace meshImport
