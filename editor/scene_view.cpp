#include "editor/scene_view.h"

#include "editor/device_globals.h"

void RenderSceneView(const float4x4&, const std::vector<shapeProp>&, const std::vector<materialProp>&) {
    g_pContext->SetRenderTargets(*g_pSwapChain);
    const float background[4] = {0.08f, 0.09f, 0.11f, 1.0f};
    g_pContext->ClearRenderTarget(background);
    g_pContext->ClearDepthStencil(1.0f, 0);
}
