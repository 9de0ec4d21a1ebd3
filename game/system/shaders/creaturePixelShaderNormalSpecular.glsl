#define SPECULAR
#include "creaturePixelShaderNormal.glsl"
