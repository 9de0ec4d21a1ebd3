// Drawing for depth or outline only. Black and opaque: the creature shadow
// atlas writes only alpha, so a creature leaves an alpha of 1 in its cell
// (the ground shadow's strength) on the cleared 0; depth-only drawing keeps
// nothing of the colour.
void main()
{
    oColour = vec4(0.0, 0.0, 0.0, 1.0);
}
