#define CLOUDS
#include "heightMapPixelShaderNormal.glsl"
