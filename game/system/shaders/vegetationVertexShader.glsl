// Plants: registers 0 to 3 view x projection, 4 to 7 the part's matrix at
// rest (M1), 8 to 11 the same moved by the sway offset (M2), 13 the cloud
// offset (x, z), 15 to 18 the light's view x projection. A vertex follows
// M2 the more the higher it stands above the part's foot, so the trunk
// stays put and the crown sways.
#include "vegetationSway.glsl"

void main()
{
    vec4 position = vec4(aPosition.xyz, 1.0);
    vec4 world = SwayedPosition(position);
    gl_Position = vec4(dot(world, c[0]), dot(world, c[1]), dot(world, c[2]), dot(world, c[3]));
    vec4 normal = vec4(aNormal, 0.0);
    vec4 tangent = vec4(aTexCoord0.xyz, 0.0);
    vColour = aDiffuse;
    vTexCoord[0] = vec4(aTexCoord1.xy, 0.0, 1.0);
    vTexCoord[1] = vec4(dot(normal, c[4]), dot(normal, c[5]), dot(normal, c[6]), 0.0);
    vTexCoord[2] = vec4(dot(tangent, c[4]), dot(tangent, c[5]), dot(tangent, c[6]), aTexCoord0.w);
    vTexCoord[3] = world;
    vTexCoord[4] = vec4(dot(world, c[15]), dot(world, c[16]), dot(world, c[17]), dot(world, c[18]));
    vTexCoord[5] = vec4((world.xz + c[13].xy) / 96.0, 0.0, 1.0);
}
