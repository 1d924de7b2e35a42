// ImGui edits that never store a NaN or an infinity: each edits a copy and keeps the old value
// when the typed one is not finite. Each returns whether the value changed this frame.
#pragma once

#include "core/scene/math.h"

namespace finiteInput {

bool InputFloat(const char* label, float& value, float step, float fastStep, const char* format);
bool InputFloat3(const char* label, float (&value)[3], const char* format);
bool SliderFloat(const char* label, float& value, float low, float high, const char* format);
bool ColorEdit3(const char* label, float3& value);
bool ColorEdit3(const char* label, float (&value)[3]);

}  // namespace finiteInput
