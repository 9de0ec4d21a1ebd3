// Meshes at the lowest quality: the texel times the colour the vertex
// stage lit.
void main()
{
    vec4 texel = texture(s0, vTexCoord[0].xy);
    oColour = texel * vColour;
}
