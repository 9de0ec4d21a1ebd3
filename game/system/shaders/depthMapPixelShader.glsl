// The depth seen from the light, into the shadow map (see shadowDepth.glsl).
// The vertex stage handed over the biased clip depth and w.
#include "shadowDepth.glsl"

void main()
{
    oColour = EncodeShadowDepth(vTexCoord[0].x / vTexCoord[0].y);
}
