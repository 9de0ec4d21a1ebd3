#define SPECULAR
#define CLOUDS
#define SHADOW_MAP
#include "defaultPixelShaderNormal.glsl"
