#define SHADOW_MAP
#include "creaturePixelShaderNormal.glsl"
