// The water: the reflection in s0, two bump maps in s1 and s2 whose colours
// are normals (0.5 flat). Register 0 (x) is the water's least opacity, 9
// the eye, 10 the direction towards the light. The bumps shift the
// reflection a little; water seen at a low angle reflects more and hides
// more of the ground under it; the sun glints off the waves.
void main()
{
    vec3 bump = texture(s1, vTexCoord[1].xy).rgb + texture(s2, vTexCoord[2].xy).rgb - 1.0;
    vec3 normal = normalize(vec3(bump.x, 1.0, bump.y) + vec3(0.0, 1.5, 0.0));
    vec2 screen = vTexCoord[0].xy / max(vTexCoord[0].w, 1.0e-4);
    vec2 uv = vec2(screen.x * 0.5 + 0.5, 0.5 - screen.y * 0.5) + normal.xz * 0.03;
    vec3 reflection = texture(s0, clamp(uv, vec2(0.001), vec2(0.999))).rgb;
    vec3 toEye = normalize(c[9].xyz - vTexCoord[3].xyz);
    float facing = clamp(dot(toEye, vec3(0.0, 1.0, 0.0)), 0.0, 1.0);
    float fresnel = 0.25 + 0.75 * pow(1.0 - facing, 3.0);
    vec3 deep = vec3(0.08, 0.20, 0.26);
    vec3 colour = mix(deep, reflection, fresnel);
    vec3 toLight = normalize(c[10].xyz);
    float glint = pow(max(dot(reflect(-toLight, normal), toEye), 0.0), 64.0);
    colour += vec3(glint);
    oColour = vec4(colour, clamp(c[0].x + fresnel * 0.5, 0.0, 1.0));
}
