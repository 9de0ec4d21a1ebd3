#pragma once

// GLSL wrapped around every program. A program's own source is put between
// a prelude and an epilogue: the prelude declares the vertex inputs by
// vertex-format component, the constant registers as a vec4 array "c", the
// samplers s0 to s7 and the varyings every program shares (the outputs of
// the old vertex stage: vColour, vSpecular, vTexCoord[0..7]); "c" names the
// registers of the program's own stage (the name is reserved); the source's
// main is renamed so that the epilogue can finish what the device does
// after it: clip planes, clip depth from 0..1, fog and the alpha test.

inline const char* const kVertexPrelude = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec4 aTexCoord0;
layout(location = 5) in vec4 aTexCoord1;
layout(location = 6) in vec4 aTexCoord2;
layout(location = 7) in vec4 aTexCoord3;
layout(location = 8) in vec4 aTexCoord4;
layout(location = 9) in vec4 aTexCoord5;
layout(location = 10) in vec4 aTexCoord6;
layout(location = 11) in vec4 aTexCoord7;
layout(location = 12) in float aPointSize;
uniform vec4 vc[256];
#define c vc
uniform vec4 uClipPlanes[3];
uniform int uClipDepthFix;
uniform int uFlipY;
out vec4 vColour;
out vec4 vSpecular;
out vec4 vTexCoord[8];
out float vFogDepth;
out float gl_ClipDistance[3];
#define main ShaderMain
#line 1
)";

inline const char* const kVertexEpilogue = R"(
#undef main
void main()
{
    vColour = vec4(1.0);
    vSpecular = vec4(0.0);
    for (int i = 0; i < 8; ++i)
        vTexCoord[i] = vec4(0.0);
    vFogDepth = -1.0e30;
    ShaderMain();
    if (vFogDepth == -1.0e30)
        vFogDepth = gl_Position.w;
    for (int i = 0; i < 3; ++i)
        gl_ClipDistance[i] = dot(gl_Position, uClipPlanes[i]);
    if (uClipDepthFix == 1)
        gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
    // Off-screen targets are drawn upside down, so that their first row in
    // memory is the picture's top like that of every loaded texture.
    if (uFlipY == 1)
        gl_Position.y = -gl_Position.y;
}
)";

inline const char* const kPixelPrelude = R"(#version 330 core
in vec4 vColour;
in vec4 vSpecular;
in vec4 vTexCoord[8];
in float vFogDepth;
uniform vec4 pc[32];
#define c pc
uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform sampler2D s3;
uniform sampler2D s4;
uniform sampler2D s5;
uniform sampler2D s6;
uniform sampler2D s7;
uniform int uAlphaTest;
uniform float uAlphaReference;
uniform int uFog;
uniform vec3 uFogColour;
uniform vec2 uFogRange;
layout(location = 0) out vec4 oColour;
#define main ShaderMain
#line 1
)";

inline const char* const kPixelEpilogue = R"(
#undef main
void main()
{
    oColour = vec4(1.0);
    ShaderMain();
    if (uAlphaTest == 1 && !(oColour.a * 255.0 > uAlphaReference + 0.5))
        discard;
    if (uFog == 1)
    {
        float f = clamp((uFogRange.y - vFogDepth) / max(uFogRange.y - uFogRange.x, 1.0e-6), 0.0, 1.0);
        oColour.rgb = mix(uFogColour, oColour.rgb, f);
    }
}
)";

// The fixed pipeline the game draws with when no vertex shader is set:
// transformed or pre-transformed positions (screen pixels from the top left,
// pixel (x, y) covering x..x+1 and y..y+1, so that a rectangle on whole
// pixels covers exactly its pixels and maps texels onto them one to one),
// the vertex colour or white, lighting by
// the emissive term, texture coordinates by stage.
inline const char* const kFixedVertexProgram = R"(
uniform mat4 uWorldViewProjection;
uniform mat4 uWorldView;
uniform int uPreTransformed;
uniform vec2 uViewportSize;
uniform int uHasDiffuse;
uniform int uLighting;
uniform int uEmissiveFromVertex;
uniform int uDiffuseFromVertex;
void main()
{
    vec4 diffuse = uHasDiffuse == 1 ? aDiffuse : vec4(1.0);
    if (uPreTransformed == 1)
    {
        float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
        vec2 ndc = vec2(aPosition.x / uViewportSize.x * 2.0 - 1.0, 1.0 - aPosition.y / uViewportSize.y * 2.0);
        gl_Position = vec4(ndc * w, aPosition.z * w, w);
        vFogDepth = 0.0;
    }
    else
    {
        gl_Position = uWorldViewProjection * vec4(aPosition.xyz, 1.0);
        vFogDepth = (uWorldView * vec4(aPosition.xyz, 1.0)).z;
    }
    if (uLighting == 1 && uPreTransformed == 0)
    {
        vec3 emissive = uEmissiveFromVertex == 1 ? diffuse.rgb : vec3(0.0);
        // No lights are set and the material's ambient is black: what stays
        // is the emissive term, and alpha from the diffuse source.
        vColour = vec4(emissive, uDiffuseFromVertex == 1 ? diffuse.a : 0.0);
    }
    else
        vColour = diffuse;
    vSpecular = aSpecular;
    vTexCoord[0] = aTexCoord0;
    vTexCoord[1] = aTexCoord1;
    vTexCoord[2] = aTexCoord2;
    vTexCoord[3] = aTexCoord3;
    vTexCoord[4] = aTexCoord4;
    vTexCoord[5] = aTexCoord5;
    vTexCoord[6] = aTexCoord6;
    vTexCoord[7] = aTexCoord7;
}
)";

// The fixed texture stages 0 and 1 (operations as TextureOp numbers them).
inline const char* const kFixedPixelProgram = R"(
uniform int uColourOp[2];
uniform int uAlphaOp[2];
uniform int uTexCoordIndex[2];
vec4 Combine(int op, vec4 texel, vec4 current)
{
    if (op == 1) return texel;
    if (op == 2) return current;
    if (op == 3) return texel * current;
    if (op == 4) return min(texel + current, vec4(1.0));
    if (op == 5) return min(texel * current * 2.0, vec4(1.0));
    return current;
}
void main()
{
    vec4 current = vColour;
    for (int stage = 0; stage < 2; ++stage)
    {
        if (uColourOp[stage] == 6)
            break;
        vec2 uv = vTexCoord[uTexCoordIndex[stage]].xy;
        vec4 texel = stage == 0 ? texture(s0, uv) : texture(s1, uv);
        vec4 colour = Combine(uColourOp[stage], texel, current);
        vec4 alpha = uAlphaOp[stage] == 6 ? current : Combine(uAlphaOp[stage], texel, current);
        current = vec4(colour.rgb, alpha.a);
    }
    oColour = current;
}
)";
