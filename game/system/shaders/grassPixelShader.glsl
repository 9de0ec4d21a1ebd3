// Grass at the lowest quality: the tuft's texel in its colour, lit by the
// ambience and the light (registers 0 and 1, as the terrain left them).
void main()
{
    vec4 texel = texture(s0, vTexCoord[0].xy);
    oColour = vec4(texel.rgb * vColour.rgb * (c[0].rgb + c[1].rgb * 0.8), texel.a * vColour.a);
}
