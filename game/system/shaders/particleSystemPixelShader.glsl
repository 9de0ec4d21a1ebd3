// Texture times the particle's colour, alpha included.
void main()
{
    oColour = texture(s0, vTexCoord[0].xy) * vColour;
}
