#include "creaturePixelShaderNormal.glsl"
