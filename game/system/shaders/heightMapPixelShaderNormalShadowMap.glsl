#define SHADOW_MAP
#include "heightMapPixelShaderNormal.glsl"
