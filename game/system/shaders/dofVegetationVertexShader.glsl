// Plants' view depth for the depth-of-field target: registers 0 to 3 view
// x projection, 4 to 11 the matrices at rest and swayed, 12 to 15 the view
// matrix (its third column gives the view depth).
#include "vegetationSway.glsl"

void main()
{
    vec4 world = SwayedPosition(vec4(aPosition.xyz, 1.0));
    gl_Position = vec4(dot(world, c[0]), dot(world, c[1]), dot(world, c[2]), dot(world, c[3]));
    vTexCoord[0] = vec4(dot(world, c[14]), 0.0, 0.0, 1.0);
    vTexCoord[1] = vec4(aTexCoord1.xy, 0.0, 1.0);
}
