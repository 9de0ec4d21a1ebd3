#define SPECULAR
#define CLOUDS
#include "grassPixelShaderNormal.glsl"
