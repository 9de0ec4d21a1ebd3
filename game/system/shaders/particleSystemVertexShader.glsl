// Particles arrive in the space of the world transform folded into register
// 0 (world x view x projection); they carry their own colour, already lit.
void main()
{
    vec4 position = vec4(aPosition.xyz, 1.0);
    gl_Position = vec4(dot(position, c[0]), dot(position, c[1]), dot(position, c[2]), dot(position, c[3]));
    vColour = aDiffuse;
    vTexCoord[0] = vec4(aTexCoord0.xy, 0.0, 1.0);
}
