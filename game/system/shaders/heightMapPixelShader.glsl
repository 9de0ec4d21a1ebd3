// Terrain at the lowest quality: the atlas texel times the palette colour
// times the light the vertex stage worked out.
void main()
{
    vec4 texel = texture(s0, vTexCoord[0].xy);
    oColour = vec4(texel.rgb * vColour.rgb * vTexCoord[7].rgb, texel.a * vColour.a);
}
