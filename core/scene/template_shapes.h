// The project's template shapes (built-in types first, imported models after them), filled
// by the object-init reader and offered for placing.
#pragma once

#include <vector>

#include "core/scene/scene.h"

namespace Shapes {
inline std::vector<shapeProp> VShapes;
}  // namespace Shapes
