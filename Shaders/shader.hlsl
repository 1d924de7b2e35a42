// Lit scene shaders: "VS" (shared by every scene pass), "PS" (lit, with the directional
// shadow) and "PSOutline" (the selection band). Matrices are row-vector matrices.

#include "constants.hlsl"

Texture2D g_Texture;
SamplerState g_Texture_sampler;
Texture2D g_ShadowMap;
SamplerState g_ShadowMap_sampler;

struct VSInput
{
    float3 position : ATTRIB0;
    float3 color : ATTRIB1;
    float2 uv : ATTRIB2;
};

struct PSInput
{
    float4 position : SV_Position;
    float3 worldPos : WORLDPOS;
    float3 color : COLOR;
    float2 uv : TEXCOORD;
};

PSInput VS(VSInput input)
{
    PSInput output;
    float4 world = mul(float4(input.position, 1.0), model);
    output.position = mul(world, viewProj);
    output.worldPos = world.xyz;
    output.color = input.color;
    output.uv = input.uv;
    return output;
}

// Fraction of the light that reaches the point: 3x3 comparisons against the shadow map, n the
// face normal and l the direction towards the light (only faces with dot(n, l) > 0 use it).
//
// The map is an orthographic projection holding 16-bit depth over the light's whole depth range,
// so a fixed depth bias would either hide contact shadows or let faces shadow themselves. Here
// the lookup point moves off the surface along n by a fraction of a texel (more as the light
// grazes), each tap compares the receiver's own plane evaluated at that texel's centre, and the
// constant bias is shadowParams.y world units along the light.
float ShadowFactor(float3 worldPos, float3 n, float3 l)
{
    // World-space gradients of the map's u, v and depth.
    float3 gu = float3(shadowMatrix[0].x, shadowMatrix[1].x, shadowMatrix[2].x);
    float3 gv = float3(shadowMatrix[0].y, shadowMatrix[1].y, shadowMatrix[2].y);
    float3 gz = float3(shadowMatrix[0].z, shadowMatrix[1].z, shadowMatrix[2].z);
    float texel = shadowParams.x;
    float texelWorld = texel / max(length(gu), 1e-6);
    float depthPerUnit = length(gz);

    float cosTheta = saturate(dot(n, l));
    float sinTheta = sqrt(1.0 - cosTheta * cosTheta);
    float3 p = worldPos + n * texelWorld * (0.25 + 0.5 * sinTheta);
    float4 s = mul(float4(p, 1.0), shadowMatrix);
    if (abs(s.w) < 1e-6)
        return 1.0;
    float3 c = s.xyz / s.w;
    if (c.x < 0.0 || c.x > 1.0 || c.y < 0.0 || c.y > 1.0 || c.z > 1.0)
        return 1.0;

    // Depth change of the receiver's plane per unit of u and v; the slope is capped near 89
    // degrees, where the light no longer reaches the face anyway.
    float nz = dot(n, gz);
    nz = (nz < 0.0 ? -1.0 : 1.0) * max(abs(nz), depthPerUnit / 60.0);
    float2 slope = -(dot(gz, gz) / nz) * float2(dot(n, gu) / dot(gu, gu), dot(n, gv) / dot(gv, gv));
    float bias = shadowParams.y * depthPerUnit;

    float2 centre = (floor(c.xy / texel) + 0.5) * texel;
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
    {
        for (int x = -1; x <= 1; ++x)
        {
            float2 at = centre + float2(x, y) * texel;
            float receiver = c.z + dot(slope, at - c.xy);
            float depth = g_ShadowMap.SampleLevel(g_ShadowMap_sampler, at, 0).r;
            lit += (receiver - bias <= depth) ? 1.0 : 0.0;
        }
    }
    return lit / 9.0;
}

float4 PS(PSInput input) : SV_Target
{
    float4 tex = g_Texture.Sample(g_Texture_sampler, input.uv);
    // A material's colour stands for the surface (the swatch the editor shows); without a
    // material (w = 0) the vertex colours tint the texture instead.
    float3 base = tex.rgb * (materialColor.w > 0.5 ? materialColor.rgb : input.color);
    float roughness = saturate(materialParams.x);
    float metallic = saturate(materialParams.y);

    // Face normal from the screen-space derivatives. Screen x and y and the view ray keep one
    // handedness, so this cross product always points towards the viewer, also for surfaces
    // seen edge-on. The camera's forward axis (the gradient of clip w) serves the highlights.
    float3 n = normalize(cross(ddy(input.worldPos), ddx(input.worldPos)));
    float3 forward = float3(viewProj[0][3], viewProj[1][3], viewProj[2][3]);
    float3 toViewer = dot(forward, forward) > 1e-12 ? -normalize(forward) : n;

    float3 color = ambient.rgb * base;
    int count = (int)shadowParams.w;
    int shadowIndex = (int)shadowParams.z;
    float shininess = lerp(96.0, 4.0, roughness);
    float3 specularColor = lerp(float3(0.04, 0.04, 0.04), base, metallic);
    for (int i = 0; i < 8; ++i)
    {
        if (i >= count)
            break;
        float3 l;
        float attenuation = 1.0;
        if (lightPositions[i].w > 0.5)
        {
            float3 d = lightPositions[i].xyz - input.worldPos;
            float distance = length(d);
            l = d / max(distance, 1e-4);
            float falloff = saturate(1.0 - distance / max(lightDirections[i].w, 0.1));
            attenuation = falloff * falloff;
        }
        else
        {
            l = -lightDirections[i].xyz;
        }
        float ndotl = saturate(dot(n, l));
        float visible = (i == shadowIndex) ? ShadowFactor(input.worldPos, n, l) : 1.0;
        float3 h = normalize(l + toViewer);
        float specular = pow(saturate(dot(n, h)), shininess) * (1.0 - roughness);
        float3 radiance = lightColors[i].rgb * lightColors[i].w * attenuation * visible;
        color += (base * (1.0 - metallic) + specularColor * specular) * ndotl * radiance;
    }
    color += base * max(materialParams.z, 0.0);
    float alpha = tex.a * (1.0 - saturate(materialParams.w));
    return float4(color, alpha);
}

float4 PSOutline(PSInput input) : SV_Target
{
    return materialColor;
}
