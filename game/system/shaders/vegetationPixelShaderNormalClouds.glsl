#define CLOUDS
#include "vegetationPixelShaderNormal.glsl"
