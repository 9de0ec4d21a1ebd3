#define CLOUDS
#include "grassPixelShaderNormal.glsl"
