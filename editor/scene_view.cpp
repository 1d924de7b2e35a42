/*
 * Hands the swap chain's current back buffer, depth buffer and size to the pipeline, fetched anew
 * on each call because the current buffer and size can change between frames.
 */
#include "editor/scene_view.h"

#include "core/render/pipeline.h"
#include "editor/device_globals.h"

void RenderSceneView(const float4x4& viewProj, const std::vector<shapeProp>& scene,
                     const std::vector<materialProp>& materials) {
    const gfx::SwapChainDesc& desc = g_pSwapChain->GetDesc();
    pipeline::RenderToTargets(g_pPSO, g_pContext.get(), g_pSwapChain->GetCurrentBackBufferRTV(),
                              g_pSwapChain->GetDepthBufferDSV(), desc.Width, desc.Height, viewProj, g_pDevice.get(),
                              scene, materials);
}
