// The message box that shows the camera position and direction, started in the background.
#pragma once

#include <string>
#include <vector>

#include "core/scene/math.h"

namespace positionBox {

// Argument vectors of the box: zenity, and xmessage for when zenity fails.
std::vector<std::string> ZenityArguments(float3 position, float yaw, float pitch);
std::vector<std::string> XmessageArguments(float3 position, float yaw, float pitch);

// Starts zenity without waiting for it; a detached helper process runs xmessage in its place
// when zenity cannot run or ends with a nonzero status.
void Show(float3 position, float yaw, float pitch);

}  // namespace positionBox
