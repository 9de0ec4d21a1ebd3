// How the shadow map holds depth, shared by the program that writes it and
// the programs that read it (included, not a program of its own).
//
// A texel holds the light's clip depth (0 at the light, 1 at the far end of
// its range) in 24 bits: red the most significant eight, then green, then
// blue; alpha is 1. The map is cleared to white and the border of the
// sampler is white, which reads as just above 1: nothing there, so nothing
// is shadowed outside the map. The split survives a target of eight bits a
// channel as well as one of floats.
vec4 EncodeShadowDepth(float depth)
{
    // Just below 1, so that the far end does not wrap round to 0.
    float d = clamp(depth, 0.0, 1.0 - 1.0 / 16777216.0);
    vec3 digits = fract(d * vec3(1.0, 255.0, 65025.0));
    digits -= digits.yzz * vec3(1.0 / 255.0, 1.0 / 255.0, 0.0);
    return vec4(digits, 1.0);
}

float DecodeShadowDepth(vec4 texel)
{
    return dot(texel.rgb, vec3(1.0, 1.0 / 255.0, 1.0 / 65025.0));
}

// How much of the light reaches a point whose light clip position the vertex
// stage handed over: 1 lit, 0 in shadow, between on the edges. The map is
// in s3 (point-sampled); register 15 holds (1 / size, size), and four taps a
// half texel apart soften the edge (they fall together while it is unset).
// The map's first row is the top of the light's view, as texture rows
// always are.
//
// A point beyond the far end of the map's range (the grass is drawn with the
// nearest slice's map, which ends short of most of it) compares as if at the
// far end: it is shadowed by the casters the map holds in front of it, and
// lit where the map is clear, instead of reading the clear value as nearer
// than itself.
float ShadowLight(vec4 lightClip)
{
    if (abs(lightClip.w) < 1.0e-6)
        return 1.0;
    vec3 p = lightClip.xyz / lightClip.w;
    p.z = min(p.z, 1.0);
    vec2 uv = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
    float offset = 0.5 * c[15].x;
    float lit = 0.0;
    lit += p.z <= DecodeShadowDepth(texture(s3, uv + vec2(-offset, -offset))) ? 1.0 : 0.0;
    lit += p.z <= DecodeShadowDepth(texture(s3, uv + vec2(offset, -offset))) ? 1.0 : 0.0;
    lit += p.z <= DecodeShadowDepth(texture(s3, uv + vec2(-offset, offset))) ? 1.0 : 0.0;
    lit += p.z <= DecodeShadowDepth(texture(s3, uv + vec2(offset, offset))) ? 1.0 : 0.0;
    return lit * 0.25;
}
