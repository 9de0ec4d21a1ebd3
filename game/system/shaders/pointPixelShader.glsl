// Like the particle program, but only inside the frame rectangle of register
// 0 (left, right, top, bottom): a turned frame reaches past its rectangle,
// into the neighbouring frames of the texture sheet, and that must not show.
void main()
{
    vec2 uv = vTexCoord[0].xy;
    if (uv.x < c[0].x || uv.x > c[0].y || uv.y < c[0].z || uv.y > c[0].w)
        discard;
    oColour = texture(s0, uv) * vColour;
}
