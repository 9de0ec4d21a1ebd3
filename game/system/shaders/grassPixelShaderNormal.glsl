// Grass lit like the ground below it: registers 0 ambience and 1 light
// colour (as the terrain left them); cloud shadows in s2 and the shadow map
// in s3 with the CLOUDS and SHADOW_MAP variants. Tufts face every way, so
// the light falls on them as on level ground, stronger at their tips; the
// SPECULAR variants add a sheen there.
#ifdef SHADOW_MAP
#include "shadowDepth.glsl"
#endif

void main()
{
    vec4 texel = texture(s0, vTexCoord[0].xy);
    float lit = 0.8;
#ifdef CLOUDS
    lit *= texture(s2, vTexCoord[5].xy).r;
#endif
#ifdef SHADOW_MAP
    lit *= ShadowLight(vTexCoord[4]);
#endif
    vec3 colour = texel.rgb * vColour.rgb * (c[0].rgb + c[1].rgb * lit);
#ifdef SPECULAR
    colour += c[1].rgb * 0.08 * vTexCoord[0].z * lit;
#endif
    oColour = vec4(colour, texel.a * vColour.a);
}
