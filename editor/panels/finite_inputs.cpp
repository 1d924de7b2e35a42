/*
 * Wraps ImGui's float, vector, slider and colour widgets so that they write into local copies, and
 * assigns the caller's value only after an edit whose components are finite.
 */
#include "editor/panels/finite_inputs.h"

#include <imgui.h>

#include <cmath>

namespace finiteInput {

bool InputFloat(const char* label, float& value, float step, float fastStep, const char* format) {
    float edited = value;
    if (!ImGui::InputFloat(label, &edited, step, fastStep, format) || !std::isfinite(edited)) return false;
    value = edited;
    return true;
}

bool InputFloat3(const char* label, float (&value)[3], const char* format) {
    float edited[3] = {value[0], value[1], value[2]};
    if (!ImGui::InputFloat3(label, edited, format)) return false;
    // The whole array is checked before anything is stored, so an edit of {1, 2, infinity} leaves
    // value untouched rather than half updated.
    for (float v : edited)
        if (!std::isfinite(v)) return false;
    for (int i = 0; i < 3; ++i) value[i] = edited[i];
    return true;
}

bool SliderFloat(const char* label, float& value, float low, float high, const char* format) {
    float edited = value;
    if (!ImGui::SliderFloat(label, &edited, low, high, format) || !std::isfinite(edited)) return false;
    value = edited;
    return true;
}

bool ColorEdit3(const char* label, float (&value)[3]) {
    float edited[3] = {value[0], value[1], value[2]};
    if (!ImGui::ColorEdit3(label, edited)) return false;
    for (float v : edited)
        if (!std::isfinite(v)) return false;
    for (int i = 0; i < 3; ++i) value[i] = edited[i];
    return true;
}

bool ColorEdit3(const char* label, float3& value) {
    float edited[3] = {value.x, value.y, value.z};
    // edited is a float[3], so this picks the array overload, which does the finite check; value
    // is assigned only when it returns true.
    if (!ColorEdit3(label, edited)) return false;
    value = float3{edited[0], edited[1], edited[2]};
    return true;
}

}  // namespace finiteInput
