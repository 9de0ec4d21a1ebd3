// Skinned creatures seen from the light: registers 0 to 3 world x light view
// x light projection, register 12 (x) the depth bias, the bones from 36.
#include "creatureSkin.glsl"

void main()
{
    vec4 position;
    vec4 normal;
    Skin(vec4(aPosition.xyz, 1.0), vec4(aNormal, 0.0), position, normal);
    gl_Position = vec4(dot(position, c[0]), dot(position, c[1]), dot(position, c[2]), dot(position, c[3]));
    vTexCoord[0] = vec4(gl_Position.z + c[12].x * gl_Position.w, gl_Position.w, 0.0, 0.0);
}
