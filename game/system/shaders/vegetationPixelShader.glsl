// Plants at the lowest quality: the texel times the lit colour; register 3
// (x) fades a plant that stands between the camera and the player.
void main()
{
    vec4 texel = texture(s0, vTexCoord[0].xy);
    oColour = vec4(texel.rgb * vColour.rgb, texel.a * vColour.a * c[3].x);
}
