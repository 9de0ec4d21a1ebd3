// Rigid meshes drawn for their depth or their outline only: registers 0 to 3
// world x view x projection.
void main()
{
    vec4 position = vec4(aPosition.xyz, 1.0);
    gl_Position = vec4(dot(position, c[0]), dot(position, c[1]), dot(position, c[2]), dot(position, c[3]));
}
