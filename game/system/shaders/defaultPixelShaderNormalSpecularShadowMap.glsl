#define SPECULAR
#define SHADOW_MAP
#include "defaultPixelShaderNormal.glsl"
