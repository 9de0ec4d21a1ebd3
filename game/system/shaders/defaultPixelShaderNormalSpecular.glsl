#define SPECULAR
#include "defaultPixelShaderNormal.glsl"
