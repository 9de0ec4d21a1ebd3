#define SHADOW_MAP
#include "grassPixelShaderNormal.glsl"
