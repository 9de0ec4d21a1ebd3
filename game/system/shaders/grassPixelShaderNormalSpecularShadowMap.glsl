#define SPECULAR
#define SHADOW_MAP
#include "grassPixelShaderNormal.glsl"
