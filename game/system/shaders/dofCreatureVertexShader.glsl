// The view depth of skinned creatures for the depth-of-field target:
// registers 0 to 3 world x view x projection, 4 to 7 world x view, the
// bones from 36.
#include "creatureSkin.glsl"

void main()
{
    vec4 position;
    vec4 normal;
    Skin(vec4(aPosition.xyz, 1.0), vec4(aNormal, 0.0), position, normal);
    gl_Position = vec4(dot(position, c[0]), dot(position, c[1]), dot(position, c[2]), dot(position, c[3]));
    vTexCoord[0] = vec4(dot(position, c[6]), 0.0, 0.0, 1.0);
}
