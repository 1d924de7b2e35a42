// The renderer's long-lived GPU objects: shaders, pipeline states, the object-constants
// buffer, bindings, the shadow map, the fallback textures and the material textures.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/scene/math.h"
#include "core/scene/scene.h"
#include "gfx/device.h"

namespace pipeline {

using gfx::RefPtr;

// Vertex of every mesh and of the outline geometry: ATTRIB0 position, ATTRIB1 colour, ATTRIB2 uv.
struct Vertex {
    float3 position;
    float3 color;
    float2 uv;
};
static_assert(sizeof(Vertex) == 32);
static_assert(offsetof(Vertex, position) == 0 && offsetof(Vertex, color) == 12 && offsetof(Vertex, uv) == 24);

// The constant block "Constants" of every shader. Each matrix is stored transposed: float
// 4*i + k holds element [k][i] of the engine's row-vector matrix.
struct ObjectConstants {
    float4x4 viewProj;
    float4x4 model;
    float4x4 shadowMatrix;
    float4 shadowParams;  // texel size, depth bias, shadow light index, light count
    float4 ambient;
    float4 materialColor;
    float4 materialParams;  // roughness, metallic, emission, transparency
    float4 lightPositions[8];
    float4 lightColors[8];
    float4 lightDirections[8];
};
static_assert(sizeof(ObjectConstants) == 640);
static_assert(offsetof(ObjectConstants, viewProj) == 0 && offsetof(ObjectConstants, model) == 64 &&
              offsetof(ObjectConstants, shadowMatrix) == 128 && offsetof(ObjectConstants, shadowParams) == 192 &&
              offsetof(ObjectConstants, ambient) == 208 && offsetof(ObjectConstants, materialColor) == 224 &&
              offsetof(ObjectConstants, materialParams) == 240 && offsetof(ObjectConstants, lightPositions) == 256 &&
              offsetof(ObjectConstants, lightColors) == 384 && offsetof(ObjectConstants, lightDirections) == 512);

struct MaterialTexture {
    std::string texPath;  // the material's TexPath as given
    RefPtr<gfx::Texture> texture;
    RefPtr<gfx::TextureView> view;
    RefPtr<gfx::ShaderResourceBinding> srb;  // lit binding with this texture; empty when not usable
};

struct MeshBuffers {
    RefPtr<gfx::Buffer> vertexBuffer;
    RefPtr<gfx::Buffer> indexBuffer;
    uint32_t indexCount = 0;
    bool dynamic = false;
    uint32_t vertexCount = 0;
};

struct MaterialIndexBatch {
    int32_t materialIndex = -1;
    RefPtr<gfx::Buffer> indexBuffer;
    uint32_t indexCount = 0;
};

struct MaterialBatchCache {
    std::vector<MaterialIndexBatch> batches;
};

inline RefPtr<gfx::PipelineState> s_ShadowPSO;
inline RefPtr<gfx::PipelineState> s_TransparentPSO;
inline RefPtr<gfx::PipelineState> s_OutlinePSO;
inline RefPtr<gfx::Buffer> s_ObjectBuffer;
inline RefPtr<gfx::ShaderResourceBinding> s_SRB;       // lit: shadow map and error (player: fallback) texture
inline RefPtr<gfx::ShaderResourceBinding> s_ColorSRB;  // lit: shadow map and white texture
inline RefPtr<gfx::ShaderResourceBinding> s_ShadowSRB;
inline RefPtr<gfx::ShaderResourceBinding> s_OutlineSRB;
inline RefPtr<gfx::Texture> s_ShadowMap;
inline RefPtr<gfx::TextureView> s_ShadowMapSRV;
inline RefPtr<gfx::TextureView> s_ShadowMapDSV;
inline int32_t s_ShadowMapSize = 0;
inline RefPtr<gfx::Texture> s_ErrorTex;
inline RefPtr<gfx::TextureView> s_ErrorTextureSRV;
inline RefPtr<gfx::Texture> s_SolidTex;
inline RefPtr<gfx::TextureView> s_SolidTextureSRV;
inline RefPtr<gfx::Texture> s_FallbackTexture;  // the player's "Missing Texture" (linear)
inline RefPtr<gfx::TextureView> s_FallbackTextureSRV;
inline std::vector<MaterialTexture> s_MaterialTextures;
inline std::unordered_map<uint64_t, MeshBuffers> s_MeshBuffers;
inline std::unordered_map<int32_t, MeshBuffers> s_BuiltinMeshes;
// Meshes of shapes whose vertex or index count differs from the first shape of their id or type.
inline std::unordered_map<uint64_t, MeshBuffers> s_SizedMeshes;
inline std::unordered_set<uint64_t> s_InvalidMeshIds;
inline std::unordered_set<int32_t> s_InvalidBuiltinTypes;
inline std::unordered_map<uint64_t, MaterialBatchCache> s_MaterialBatchCache;
inline RefPtr<gfx::Buffer> s_OutlineVertexBuffer;
inline size_t s_OutlineVertexCapacity = 0;

// Both programs draw untextured materials in their colour, and batches without a material in their
// vertex colours, over a white texture. Only where a material's texture failed does a checker show:
// the editor's sRGB error checker in white, the player's linear "Missing Texture" checker tinted by
// the material. A program picks its variant before Initialize.
enum class Variant { Editor, Player };
inline Variant s_Variant = Variant::Editor;

// Whether directional lights cast shadows; the editor's panel toggles it.
inline bool DirectionalShadowsEnabled = true;

// Creates every object above from the shader files under shaderRoot ("Shaders/shader.hlsl",
// "Shaders/shadow.hlsl") and returns the lit pipeline state; empty on the first failure,
// leaving what was made for Shutdown.
RefPtr<gfx::PipelineState> Initialize(gfx::Device* device, gfx::TEXTURE_FORMAT colorFormat,
                                      gfx::TEXTURE_FORMAT depthFormat, const char* shaderRoot,
                                      const std::vector<materialProp>& materials);

// Translates the shaders Initialize will need from the files under shaderRoot, so that
// Initialize finds them translated. Makes no GL call: any thread may run it.
void PrepareShaders(const char* shaderRoot);

// Releases everything the renderer holds; safe after a failed or missing Initialize.
void Shutdown();

// A shadow map of windowState::shadowMap texels exists and is bound. A size the device
// cannot make keeps the previous map and puts its size back into the setting.
bool EnsureShadowMap(gfx::Device* device);
bool EnsureErrorTexture(gfx::Device* device);
bool EnsureSolidTexture(gfx::Device* device);
bool EnsureFallbackTexture(gfx::Device* device);

// Rebuilds the material table when the list of texture paths changed.
void EnsureMaterialTextures(gfx::Device* device, const RefPtr<gfx::PipelineState>& pso,
                            const std::vector<materialProp>& materials);

// The path to load for a material's TexPath: as given, or under the project directory when
// it is relative and names nothing from the working directory; normalised.
std::string ResolveMaterialTexturePath(const std::string& texPath);

// Sets the pixel-stage texture variable of that name; false when binding, view or variable is missing.
bool SetTextureBinding(gfx::ShaderResourceBinding* srb, const char* name, const RefPtr<gfx::TextureView>& view);

// ---- Mesh buffers, material batches and skinning ----

// The cached GPU mesh of the shape's mesh id (or primitive type); false when it cannot be made.
bool GetOrCreateMesh(gfx::Device* device, const shapeProp& shape, MeshBuffers** out);
// Both buffers from the vertices and 32-bit indices; refuses empty, ragged or out-of-range data.
bool CreateMeshBuffers(gfx::Device* device, const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices,
                       const std::string& name, MeshBuffers& out, bool dynamic);
// The shape's triangles split by material, cached by content; null when a buffer failed.
const std::vector<MaterialIndexBatch>* GetMaterialBatches(gfx::Device* device, const shapeProp& shape);
// Rewrites a skinned mesh's vertex buffer from the shape's joint matrices; true for static meshes.
bool UpdateSkinnedVertexBuffer(gfx::Context* context, const shapeProp& shape, MeshBuffers& mesh);
// Object-space positions of the shape as skinning leaves them (the rest pose without skinning).
std::vector<float3> SkinnedPositions(const shapeProp& shape);

// ---- Frame rendering ----

struct LightData {
    float3 position;
    float kind;  // 1 point light, 0 directional light
    float3 color;  // linear
    float intensity;
    float3 direction;
    float range;
    bool castsShadow;
};
static_assert(offsetof(LightData, castsShadow) == 48);

struct DrawItem {
    const shapeProp* shape = nullptr;
    const MaterialIndexBatch* batch = nullptr;
    float depth = 0;
};

// One frame: shadow map, clear, opaque pass, transparent pass back to front, outlines.
void RenderToTargets(const RefPtr<gfx::PipelineState>& pso, gfx::Context* context, gfx::TextureView* colorTarget,
                     gfx::TextureView* depthTarget, uint32_t width, uint32_t height, const float4x4& viewProj,
                     gfx::Device* device, const std::vector<shapeProp>& shapes,
                     const std::vector<materialProp>& materials);
std::vector<LightData> CollectLights(const std::vector<shapeProp>& shapes);
float4x4 GetLightViewProjection(gfx::Device* device, float3 direction);
float4x4 GetModelMatrix(const shapeProp& shape);
void RenderMeshes(gfx::PipelineState* pso, gfx::Context* context, gfx::Device* device,
                  const std::vector<shapeProp>& shapes, const std::vector<materialProp>& materials,
                  const std::vector<LightData>& lights, const float4x4& viewProj, const float4x4& shadowMatrix,
                  int32_t shadowLightIndex, bool shadowPass, bool transparentPass);

// ---- Selection outline ----

// Bands along the silhouettes and open edges of the selected shape and of flagged shapes.
void RenderOutline(gfx::Context* context, gfx::Device* device, const std::vector<shapeProp>& shapes,
                   const float4x4& viewProj, uint32_t width, uint32_t height);

}  // namespace pipeline
