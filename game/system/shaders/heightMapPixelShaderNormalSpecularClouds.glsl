#define SPECULAR
#define CLOUDS
#include "heightMapPixelShaderNormal.glsl"
