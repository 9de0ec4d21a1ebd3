#define SPECULAR
#include "heightMapPixelShaderNormal.glsl"
