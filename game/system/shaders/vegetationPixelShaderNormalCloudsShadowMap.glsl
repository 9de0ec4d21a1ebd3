#define CLOUDS
#define SHADOW_MAP
#include "vegetationPixelShaderNormal.glsl"
