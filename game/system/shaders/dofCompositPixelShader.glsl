// The depth-of-field composite: the copy of the scene in s0, how blurred
// each pixel is in s1 (red, 0 sharp to 1 fully). Register 1 (x) is the
// widest spread in units of the taps, registers 2 to 13 the twelve tap
// offsets in texture units. A blurred pixel averages the taps round it,
// spread by its blur, and takes from each tap only as much as that tap is
// blurred itself, so that sharp foreground does not bleed into the
// background.
void main()
{
    vec2 uv = vTexCoord[0].xy;
    vec4 sharp = texture(s0, uv);
    float blur = texture(s1, uv).r;
    vec3 sum = sharp.rgb;
    float weight = 1.0;
    for (int i = 0; i < 12; ++i)
    {
        vec2 at = uv + c[2 + i].xy * c[1].x * blur;
        float tapBlur = texture(s1, at).r;
        sum += texture(s0, at).rgb * tapBlur;
        weight += tapBlur;
    }
    vec3 blurred = sum / weight;
    oColour = vec4(mix(sharp.rgb, blurred, clamp(blur * 1.5, 0.0, 1.0)), 1.0);
}
