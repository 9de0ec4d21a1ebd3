#define SPECULAR
#define SHADOW_MAP
#include "vegetationPixelShaderNormal.glsl"
