// One frame of the scene: lights, the directional shadow map, opaque and transparent passes.
#include <algorithm>
#include <cmath>

#include "core/render/pipeline.h"

namespace pipeline {

namespace {

// Shape rotations are given in degrees; the matrix functions take radians.
constexpr float kDegToRad = 0.017453292f;

// The standard sRGB decoding curve, linear near black and a power above it: 0.5 becomes about
// 0.214. Light colours go through it so that they are linear.
float SrgbToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float4 Float4(float3 v, float w) { return {v.x, v.y, v.z, w}; }

// False for -1, the key of triangles without a material, and for an index past the end of the
// list.
bool ValidMaterial(int32_t index, const std::vector<materialProp>& materials) {
    return index >= 0 && static_cast<size_t>(index) < materials.size();
}

// The order of the components must match materialParams in ObjectConstants. Emission has no upper
// limit; the others are held to 0..1.
float4 MaterialParams(const materialProp& m) {
    return {std::clamp(m.roughness, 0.0f, 1.0f), std::clamp(m.metallic, 0.0f, 1.0f), std::max(m.emission, 0.0f),
            std::clamp(m.transparency, 0.0f, 1.0f)};
}

// The clip-to-texture bias: light clip space to shadow-map coordinates and depth.
float4x4 ClipToTextureBias(gfx::Device* device) {
    // Shadow coordinates run from 0 to 1, while clip space differs between graphics APIs, so the
    // factors come from the device. With MinZ = -1 and a depth scale of 0.5, z = -1 maps to 0 and
    // z = 1 to 1.
    const gfx::NDCAttribs ndc = device->GetNDCAttribs();
    const float4x4 scale = float4x4::Scale(0.5f, ndc.YtoVScale, ndc.ZtoDepthScale);
    return scale * float4x4::Translation(0.5f, 0.5f, -ndc.MinZ * ndc.ZtoDepthScale);
}

// Depth of a shape's origin, used as the sort key of the transparent pass. With w near zero the
// undivided z is returned to avoid dividing by it.
float ClipDepth(const float3& position, const float4x4& viewProj) {
    const float4 clip = float4{position.x, position.y, position.z, 1} * viewProj;
    return std::fabs(clip.w) <= 1e-6f ? clip.z : clip.z / clip.w;
}

// Binding and material values of one draw, by pass and material.
struct MaterialChoice {
    // Not owned: the binding is kept alive by the pipeline's global references.
    gfx::ShaderResourceBinding* srb;
    float4 color;
    float4 params;
};

// Picks binding and colour in a fixed order: no material, shadow pass, usable texture, no texture
// path, failed texture. A later case relies on the earlier ones having been ruled out.
MaterialChoice ChooseMaterial(int32_t index, const std::vector<materialProp>& materials, bool shadowPass) {
    const bool player = s_Variant == Variant::Player;
    const float4 defaultParams{0.5f, 0, 0, 0};
    // Without a material (a light's shape, a zone set to none, a deleted material) the vertex
    // colours (w = 0) tint the white texture: no texture is missing, so no checker shows.
    if (!ValidMaterial(index, materials))
        return {shadowPass ? s_ShadowSRB.get() : s_ColorSRB.get(), {1, 1, 1, 0}, defaultParams};
    const materialProp& m = materials[static_cast<size_t>(index)];
    const float4 own = Float4(m.color, 1);
    // The shadow pass has a single binding, so textures play no part in it.
    if (shadowPass) return {s_ShadowSRB.get(), own, MaterialParams(m)};
    const size_t i = static_cast<size_t>(index);
    // The texture table is a separate list, so its size is checked too; an empty binding marks a
    // texture that could not be used.
    if (i < s_MaterialTextures.size() && s_MaterialTextures[i].srb)
        return {s_MaterialTextures[i].srb.get(), own, MaterialParams(m)};
    // An untextured material shows its own colour in both programs; a failed texture shows the
    // checker, which the player tints with the material's colour and the editor leaves white.
    if (m.TexPath.empty()) return {s_ColorSRB.get(), own, MaterialParams(m)};
    return {s_SRB.get(), player ? own : float4{1, 1, 1, 1}, MaterialParams(m)};
}

}  // namespace

// Takes the first eight lights in shape order, which is what the arrays in ObjectConstants can
// hold. Further lights are ignored.
std::vector<LightData> CollectLights(const std::vector<shapeProp>& shapes) {
    std::vector<LightData> lights;
    for (const shapeProp& s : shapes) {
        if (lights.size() == 8) break;
        if (s.type != kDLight && s.type != kPLight) continue;
        LightData l{};
        l.position = s.position;
        l.kind = s.type == kPLight ? 1.0f : 0.0f;
        l.color = {SrgbToLinear(s.color.x), SrgbToLinear(s.color.y), SrgbToLinear(s.color.z)};
        // The comparison is false for negative values and for NaN, so both give an intensity of 0.
        l.intensity = s.lightIntensity > 0 ? s.lightIntensity : 0.0f;
        const float lenSq = dot(s.lightDirection, s.lightDirection);
        // A direction too short to normalise falls back to straight up instead of dividing by
        // zero.
        l.direction = lenSq <= 1e-8f ? float3{0, 1, 0} : s.lightDirection / std::sqrt(lenSq);
        l.range = s.lightRange > 0.1f ? s.lightRange : 0.1f;
        // Point lights cast no shadow; directional ones do while the global switch is on.
        l.castsShadow = s.type == kDLight && DirectionalShadowsEnabled;
        lights.push_back(l);
    }
    return lights;
}

// Orthographic view of a fixed box around the world origin, 40 units wide and high, looking along
// direction. It does not follow the camera, so geometry outside the box is not in the shadow map.
float4x4 GetLightViewProjection(gfx::Device* device, float3 direction) {
    float3 d, up;
    const float lenSq = dot(direction, direction);
    if (lenSq <= 1e-8f) {
        d = {0, 1, 0};
        up = {0, 0, 1};
    } else {
        d = direction / std::sqrt(lenSq);
        const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
        // Picks the axis on which d has its smallest component, so up is never parallel to d and
        // the cross product never vanishes. For d = (0,1,0) this gives the z axis.
        if (ay > ax) up = az > ax ? float3{1, 0, 0} : float3{0, 0, 1};
        else up = az > ay ? float3{0, 1, 0} : float3{0, 0, 1};
    }
    const float3 a = normalize(cross(d, up));
    const float3 b = normalize(cross(a, d));
    // The columns are the light's axes, as vectors are rows here. The 40 in the last row puts the
    // world origin 40 units in front of the light.
    const float4x4 view{b.x, a.x, d.x, 0, b.y, a.y, d.y, 0, b.z, a.z, d.z, 0, 0, 0, 40, 1};
    const bool minusOneToOne = device && device->GetNDCAttribs().MinZ < 0;
    // Maps view depth 0.1..100 to the device's clip range. For 0..1, depth 0.1 gives 0 and 100
    // gives 99.9 / 99.9 = 1; for -1..1 the same ends give -1 and 1.
    const float zs = minusOneToOne ? 2.0f / 99.9f : 1.0f / 99.9f;
    const float zb = minusOneToOne ? -100.1f / 99.9f : -0.1f / 99.9f;
    const float4x4 projection{0.05f, 0, 0, 0, 0, 0.05f, 0, 0, 0, 0, zs, 0, 0, 0, zb, 1};
    return view * projection;
}

// With row vectors the factors apply from left to right: scale, rotation about x, y and z, then
// translation. Reordering them would change where shapes end up.
float4x4 GetModelMatrix(const shapeProp& s) {
    return float4x4::Scale(s.scale.x, s.scale.y, s.scale.z) * float4x4::RotationX(s.rotation.x * kDegToRad) *
           float4x4::RotationY(s.rotation.y * kDegToRad) * float4x4::RotationZ(s.rotation.z * kDegToRad) *
           float4x4::Translation(s.position.x, s.position.y, s.position.z);
}

// Runs one pass in two steps: it collects the batches that belong to the pass, sorting them if
// transparent, and then draws them. Shadow, opaque and transparent passes differ only in the
// arguments.
void RenderMeshes(gfx::PipelineState* pso, gfx::Context* context, gfx::Device* device,
                  const std::vector<shapeProp>& shapes, const std::vector<materialProp>& materials,
                  const std::vector<LightData>& lights, const float4x4& viewProj, const float4x4& shadowMatrix,
                  int32_t shadowLightIndex, bool shadowPass, bool transparentPass) {
    std::vector<DrawItem> items;
    for (const shapeProp& s : shapes) {
        // Lights and the skybox would otherwise throw shadows over the scene.
        if (shadowPass && (s.type == kDLight || s.type == kPLight || s.type == kSkybox)) continue;
        const std::vector<MaterialIndexBatch>* batches = GetMaterialBatches(device, s);
        if (!batches || batches->empty()) continue;
        // All batches of a shape share the depth of its origin; the stable sort then leaves them
        // in material order.
        const float depth = ClipDepth(s.position, viewProj);
        for (const MaterialIndexBatch& batch : *batches) {
            // A batch without a valid material counts as opaque.
            const bool transparent = ValidMaterial(batch.materialIndex, materials) &&
                                     materials[static_cast<size_t>(batch.materialIndex)].transparency > 0;
            // The shadow pass drops transparent batches; the other two passes each take one kind,
            // so a batch is drawn in exactly one of them.
            if (shadowPass ? transparent : transparent != transparentPass) continue;
            items.push_back({&s, &batch, depth});
        }
    }
    if (transparentPass)
        std::stable_sort(items.begin(), items.end(),
                         [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });

    context->SetPipelineState(pso);
    ObjectConstants constants{};
    constants.viewProj = viewProj.Transpose();
    constants.shadowMatrix = shadowMatrix.Transpose();
    // A shadow light index of -1 reaches the shader as -1.0 when no light casts a shadow.
    constants.shadowParams = {1.0f / static_cast<float>(windowState::shadowMap), 0.005f,
                              static_cast<float>(shadowLightIndex), static_cast<float>(lights.size())};
    const float ambient = windowState::ambientIntensity;
    constants.ambient = {ambient, ambient, ambient, 1};
    for (size_t i = 0; i < lights.size() && i < 8; ++i) {
        constants.lightPositions[i] = Float4(lights[i].position, lights[i].kind);
        constants.lightColors[i] = Float4(lights[i].color, lights[i].intensity);
        constants.lightDirections[i] = Float4(lights[i].direction, lights[i].range);
    }
    for (const DrawItem& item : items) {
        MeshBuffers* mesh = nullptr;
        // A mesh that cannot be made or updated costs only this draw; the rest of the pass goes
        // on.
        if (!GetOrCreateMesh(device, *item.shape, &mesh)) continue;
        // Done right before the draw, because skinned shapes with the same mesh share one vertex
        // buffer and each must upload its own pose.
        if (!UpdateSkinnedVertexBuffer(context, *item.shape, *mesh)) continue;
        const MaterialChoice material = ChooseMaterial(item.batch->materialIndex, materials, shadowPass);
        constants.model = GetModelMatrix(*item.shape).Transpose();
        constants.materialColor = material.color;
        constants.materialParams = material.params;
        context->SetVertexBuffer(mesh->vertexBuffer.get(), 0);
        // All draws share one constant buffer, so the full block is uploaded again after the model
        // matrix and material values are set.
        context->UpdateBuffer(s_ObjectBuffer.get(), 0, sizeof constants, &constants);
        context->CommitShaderResources(material.srb);
        // Uses the batch's indices rather than the mesh's own index buffer, so only the triangles
        // of this material are drawn.
        context->SetIndexBuffer(item.batch->indexBuffer.get(), 0);
        context->DrawIndexed(item.batch->indexCount);
    }
}

void RenderToTargets(const RefPtr<gfx::PipelineState>& pso, gfx::Context* context, gfx::TextureView* colorTarget,
                     gfx::TextureView* depthTarget, uint32_t width, uint32_t height, const float4x4& viewProj,
                     gfx::Device* device, const std::vector<shapeProp>& shapes,
                     const std::vector<materialProp>& materials) {
    if (!pso || !context || !colorTarget || !device) return;
    // Textures and the shadow map are settled before any drawing, since the draws use their
    // bindings. Without a shadow map the whole frame is skipped.
    EnsureMaterialTextures(device, pso, materials);
    if (!EnsureShadowMap(device)) return;

    const gfx::Viewport frame{0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1};
    context->SetViewport(frame);
    const std::vector<LightData> lights = CollectLights(shapes);
    // Only the first light that casts a shadow gets the map; -1 means there is none.
    int32_t shadowLight = -1;
    for (size_t i = 0; i < lights.size(); ++i)
        if (lights[i].castsShadow) {
            shadowLight = static_cast<int32_t>(i);
            break;
        }

    float4x4 lightViewProj = float4x4::Identity(), shadowMatrix = float4x4::Identity();
    if (shadowLight >= 0) {
        lightViewProj = GetLightViewProjection(device, lights[static_cast<size_t>(shadowLight)].direction);
        shadowMatrix = lightViewProj * ClipToTextureBias(device);
        // Depth only: no colour target is bound while the shadow map is drawn.
        context->SetRenderTargets(0, nullptr, s_ShadowMapDSV.get());
        const float n = static_cast<float>(s_ShadowMapSize);
        context->SetViewport({0, 0, n, n, 0, 1});
        // Depth 1 is the far end, so texels that nothing covers hold the greatest depth.
        context->ClearDepthStencil(s_ShadowMapDSV.get(), 1.0f);
        // The light's matrix takes the place of the camera's for this pass.
        RenderMeshes(s_ShadowPSO.get(), context, device, shapes, materials, lights, lightViewProj, shadowMatrix,
                     shadowLight, true, false);
    }

    // Targets first: the viewport is placed within the bound target.
    context->SetRenderTargets(1, &colorTarget, depthTarget);
    context->SetViewport(frame);
    const float clear[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    context->ClearRenderTarget(colorTarget, clear);
    // The depth target is optional, unlike the colour target.
    if (depthTarget) context->ClearDepthStencil(depthTarget, 1.0f);
    // Opaque geometry goes first so that the transparent batches drawn next have it behind them to
    // blend with.
    RenderMeshes(pso.get(), context, device, shapes, materials, lights, viewProj, shadowMatrix, shadowLight, false,
                 false);
    RenderMeshes(s_TransparentPSO.get(), context, device, shapes, materials, lights, viewProj, shadowMatrix,
                 shadowLight, false, true);
    // Last, so that the bands are drawn after the shapes they surround.
    RenderOutline(context, device, shapes, viewProj, width, height);
}

}  // namespace pipeline
