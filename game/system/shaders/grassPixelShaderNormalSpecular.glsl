#define SPECULAR
#include "grassPixelShaderNormal.glsl"
