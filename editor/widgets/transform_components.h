// Splitting a model matrix into translation, Euler rotation and scale, and building it back.
// The matrix is scale, then rotation about X, Y and Z (degrees), then translation, with row
// vectors: the same transform the editor gives every shape.
#pragma once

#include "core/scene/math.h"

namespace widgets {

float4x4 RecomposeMatrixFromComponents(const float3& translation, const float3& rotationDegrees,
                                       const float3& scale);

// Fills the three components; their recomposition gives the matrix back. A matrix with a zero
// scale keeps a finite rotation (taken from the axes that are left); false, with nothing
// written, when the matrix holds a non-finite number.
bool DecomposeMatrixToComponents(const float4x4& matrix, float3& translation, float3& rotationDegrees,
                                 float3& scale);

}  // namespace widgets
