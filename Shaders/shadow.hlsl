// Depth-only vertex shader of the directional shadow pass.

#include "constants.hlsl"

struct VSInput
{
    float3 position : ATTRIB0;
};

float4 VS(VSInput input) : SV_Position
{
    return mul(mul(float4(input.position, 1.0), model), viewProj);
}
