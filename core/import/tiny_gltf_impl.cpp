// The glTF document loader, compiled once with image decoding left out.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
