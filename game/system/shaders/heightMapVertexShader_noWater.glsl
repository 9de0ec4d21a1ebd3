#define NO_WATER
#include "heightMapVertexShader.glsl"
