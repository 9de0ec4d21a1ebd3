#define SHADOW_MAP
#include "creaturePixelShaderNormalSpecular.glsl"
