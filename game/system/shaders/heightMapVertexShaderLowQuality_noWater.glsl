#define NO_WATER
#include "heightMapVertexShaderLowQuality.glsl"
