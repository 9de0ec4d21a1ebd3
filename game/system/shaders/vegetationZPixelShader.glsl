// The depth pre-pass of cut-out plants: texels of s0 with alpha below
// register 0 (x) are holes; what stays writes only its depth (the colour
// goes nowhere).
void main()
{
    vec4 texel = texture(s0, vTexCoord[0].xy);
    if (texel.a < c[0].x)
        discard;
    oColour = vec4(0.0, 0.0, 0.0, texel.a);
}
