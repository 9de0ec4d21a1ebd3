// Skinning shared by the creature vertex programs (included, not a program
// of its own). Bone matrices from register 36 on, four registers each; the
// colour bytes carry up to three bone indices (255 in the first for an
// unskinned vertex) and texture set 2 their weights.
void Skin(vec4 p, vec4 n, out vec4 position, out vec4 normal)
{
    ivec3 bones = ivec3(aDiffuse.rgb * 255.0 + 0.5);
    vec3 weights = aTexCoord2.xyz;
    position = p;
    normal = n;
    if (bones.x == 255 || weights.x + weights.y + weights.z <= 0.0)
        return;
    vec3 sp = vec3(0.0);
    vec3 sn = vec3(0.0);
    for (int i = 0; i < 3; ++i)
    {
        if (weights[i] <= 0.0)
            continue;
        int r = 36 + clamp(bones[i], 0, 54) * 4;
        sp += weights[i] * vec3(dot(p, c[r]), dot(p, c[r + 1]), dot(p, c[r + 2]));
        sn += weights[i] * vec3(dot(n, c[r]), dot(n, c[r + 1]), dot(n, c[r + 2]));
    }
    position = vec4(sp, 1.0);
    normal = vec4(sn, 0.0);
}
