// The depth of cut-out surfaces seen from the light: texels of s0 whose
// alpha is below register 0 (x) cast no shadow.
#include "shadowDepth.glsl"

void main()
{
    if (texture(s0, vTexCoord[1].xy).a < c[0].x)
        discard;
    oColour = EncodeShadowDepth(vTexCoord[0].x / vTexCoord[0].y);
}
