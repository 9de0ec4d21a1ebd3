// The vertex stage lit the colour; register 2 holds the fade.
void main()
{
    vec4 texel = texture(s0, vTexCoord[0].xy);
    oColour = vec4(texel.rgb * vColour.rgb, texel.a * c[2].x);
}
