// Ground decals (target and enemy markers): the texture times the vertex
// colour, alpha included, as particles are drawn; outside the texture the
// sampler's border is transparent.
#include "particleSystemPixelShader.glsl"
