#include "creaturePixelShaderNormalSpecular.glsl"
