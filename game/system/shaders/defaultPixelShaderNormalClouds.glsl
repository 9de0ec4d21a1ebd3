#define CLOUDS
#include "defaultPixelShaderNormal.glsl"
