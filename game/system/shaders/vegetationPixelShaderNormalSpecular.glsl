#define SPECULAR
#include "vegetationPixelShaderNormal.glsl"
