// The constant block "Constants" of every scene shader (640 bytes). Matrices are row-vector
// matrices: positions are multiplied from the left.

cbuffer Constants
{
    float4x4 viewProj;
    float4x4 model;
    float4x4 shadowMatrix;     // world to shadow-map texture x, y and depth z
    float4 shadowParams;       // texel size, depth bias in world units, shadow light index, light count
    float4 ambient;
    float4 materialColor;
    float4 materialParams;     // roughness, metallic, emission, transparency
    float4 lightPositions[8];  // xyz position, w: 1 point light, 0 directional light
    float4 lightColors[8];     // linear rgb, w: intensity
    float4 lightDirections[8]; // xyz direction the light travels, w: range
};
