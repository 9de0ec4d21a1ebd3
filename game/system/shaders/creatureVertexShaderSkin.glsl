#include "creatureSkin.glsl"

void main()
{
    vec4 position;
    vec4 normal;
    Skin(vec4(aPosition.xyz, 1.0), vec4(aNormal, 0.0), position, normal);
    gl_Position = vec4(dot(position, c[32]), dot(position, c[33]), dot(position, c[34]), dot(position, c[35]));
    // The pixel stage lights in world space: normal, tangent with its
    // handedness, and the position.
    vec3 worldNormal = vec3(dot(normal, c[4]), dot(normal, c[5]), dot(normal, c[6]));
    vec4 t = vec4(aTexCoord0.xyz, 0.0);
    vec3 worldTangent = vec3(dot(t, c[4]), dot(t, c[5]), dot(t, c[6]));
    vec3 worldPosition = vec3(dot(position, c[4]), dot(position, c[5]), dot(position, c[6]));
    vTexCoord[0] = vec4(aTexCoord1.xy, 0.0, 1.0);
    vTexCoord[1] = vec4(worldNormal, 0.0);
    vTexCoord[2] = vec4(worldTangent, aTexCoord0.w);
    vTexCoord[3] = vec4(worldPosition, 1.0);
    // Where the point lies in the shadow map: registers 20 to 23 hold the
    // light's view x projection.
    vec4 world = vec4(worldPosition, 1.0);
    vTexCoord[4] = vec4(dot(world, c[20]), dot(world, c[21]), dot(world, c[22]), dot(world, c[23]));
}
