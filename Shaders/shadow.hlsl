// Depth-only vertex shader of the directional shadow pass.

cbuffer Constants
{
    float4x4 viewProj;
    float4x4 model;
    float4x4 shadowMatrix;
    float4 shadowParams;
    float4 ambient;
    float4 materialColor;
    float4 materialParams;
    float4 lightPositions[8];
    float4 lightColors[8];
    float4 lightDirections[8];
};

struct VSInput
{
    float3 position : ATTRIB0;
};

float4 VS(VSInput input) : SV_Position
{
    return mul(mul(float4(input.position, 1.0), model), viewProj);
}
