#define SPECULAR
#define CLOUDS
#include "defaultPixelShaderNormal.glsl"
