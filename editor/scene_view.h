// Drawing of the scene into the editor window's back buffer.
#pragma once

#include <vector>

#include "core/scene/math.h"
#include "core/scene/scene.h"

// Renders the scene with the frame's view-projection into the swap chain of the editor's device.
void RenderSceneView(const float4x4& viewProj, const std::vector<shapeProp>& scene,
                     const std::vector<materialProp>& materials);
