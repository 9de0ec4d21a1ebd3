// Rigid meshes seen from the light: registers 0 to 3 world x light view x
// light projection, register 4 (x) the depth bias. The bias moves the stored
// depth away from the light, so that a surface does not shadow itself where
// the map's texels are coarser than its slope.
void main()
{
    vec4 position = vec4(aPosition.xyz, 1.0);
    gl_Position = vec4(dot(position, c[0]), dot(position, c[1]), dot(position, c[2]), dot(position, c[3]));
    vTexCoord[0] = vec4(gl_Position.z + c[4].x * gl_Position.w, gl_Position.w, 0.0, 0.0);
}
