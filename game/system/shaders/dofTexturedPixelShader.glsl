// How blurred a cut-out surface is (see dofPixelShader.glsl): texels of s0
// whose alpha is below register 0 (x) are holes. The bands are fixed here,
// since register 1 to 4 carry the cut-out's constant in this program.
float Ramp(float depth, float from, float to)
{
    return clamp((depth - from) / max(to - from, 1.0e-4), 0.0, 1.0);
}

void main()
{
    if (texture(s0, vTexCoord[1].xy).a < c[0].x)
        discard;
    float depth = vTexCoord[0].x;
    float blur = (Ramp(depth, 8.0, 32.0) + Ramp(depth, 32.0, 96.0) + Ramp(depth, 96.0, 128.0)) / 3.0;
    oColour = vec4(blur, blur, blur, 1.0);
}
