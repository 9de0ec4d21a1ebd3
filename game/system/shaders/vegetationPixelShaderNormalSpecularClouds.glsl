#define SPECULAR
#define CLOUDS
#include "vegetationPixelShaderNormal.glsl"
