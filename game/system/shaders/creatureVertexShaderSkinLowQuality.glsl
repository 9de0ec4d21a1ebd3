#include "creatureSkin.glsl"

void main()
{
    vec4 position;
    vec4 normal;
    Skin(vec4(aPosition.xyz, 1.0), vec4(aNormal, 0.0), position, normal);
    gl_Position = vec4(dot(position, c[32]), dot(position, c[33]), dot(position, c[34]), dot(position, c[35]));
    // World normal from registers 4 to 6; ambient 11, light direction 12, light 13.
    vec3 worldNormal = normalize(vec3(dot(normal, c[4]), dot(normal, c[5]), dot(normal, c[6])));
    float lit = max(dot(worldNormal, c[12].xyz), 0.0);
    vColour = vec4(c[11].rgb + c[13].rgb * lit, 1.0);
    vTexCoord[0] = vec4(aTexCoord1.xy, 0.0, 1.0);
}
