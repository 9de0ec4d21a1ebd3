// The full-screen rectangle of the depth-of-field composite: the corners
// come in clip space, the texture rectangle as set 0. Registers 0 and 1
// scale and move the texture coordinates (1 and 0: unchanged).
void main()
{
    gl_Position = vec4(aPosition.xy, 0.0, 1.0);
    vTexCoord[0] = vec4(aTexCoord0.xy * c[0].xy + c[1].xy, 0.0, 1.0);
    vColour = vec4(1.0);
}
