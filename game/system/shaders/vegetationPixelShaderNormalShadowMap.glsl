#define SHADOW_MAP
#include "vegetationPixelShaderNormal.glsl"
