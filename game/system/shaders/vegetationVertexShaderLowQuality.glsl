// Plants at the lowest quality, lit per vertex: registers 0 to 3 view x
// projection, 4 to 11 the matrices at rest and swayed, 12 the direction
// towards the light, 13 the tint, 14 the ambience, 15 the light colour.
#include "vegetationSway.glsl"

void main()
{
    vec4 position = vec4(aPosition.xyz, 1.0);
    vec4 world = SwayedPosition(position);
    gl_Position = vec4(dot(world, c[0]), dot(world, c[1]), dot(world, c[2]), dot(world, c[3]));
    vec4 normal = vec4(aNormal, 0.0);
    vec3 n = normalize(vec3(dot(normal, c[4]), dot(normal, c[5]), dot(normal, c[6])) + vec3(0.0, 1.0e-6, 0.0));
    // Leaves let light through: the side away from the sun is lit half.
    float d = dot(n, normalize(c[12].xyz));
    float lit = d > 0.0 ? d : -0.5 * d;
    vColour = vec4(aDiffuse.rgb * c[13].rgb * (c[14].rgb + c[15].rgb * lit), aDiffuse.a * c[13].a);
    vTexCoord[0] = vec4(aTexCoord1.xy, 0.0, 1.0);
}
