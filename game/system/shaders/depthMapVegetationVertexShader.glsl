// Plants seen from the light: registers 0 to 3 the light's view x
// projection, 4 to 11 the matrices at rest and swayed, 12 (x) the depth
// bias (see depthMapVertexShader.glsl). The texture coordinates go on for
// the leaves' cut-outs.
#include "vegetationSway.glsl"

void main()
{
    vec4 world = SwayedPosition(vec4(aPosition.xyz, 1.0));
    gl_Position = vec4(dot(world, c[0]), dot(world, c[1]), dot(world, c[2]), dot(world, c[3]));
    vTexCoord[0] = vec4(gl_Position.z + c[12].x * gl_Position.w, gl_Position.w, 0.0, 0.0);
    vTexCoord[1] = vec4(aTexCoord1.xy, 0.0, 1.0);
}
