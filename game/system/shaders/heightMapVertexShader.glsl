// Terrain: registers 0 to 3 view x projection (mirrored in the reflection),
// 4 to 7 the light's view x projection, 10 the cloud offset (x, z), 11 the
// light colour, 12 the direction towards the light, 13 the ambience. The
// vertex holds its normal, tangent (set 0), atlas coordinates (set 1) and the
// terrain's own shadow (set 2: 1 lit, 0 in the shadow of the hills).
// Without NO_WATER the ground below the water plane darkens with its depth.
void main()
{
    vec4 position = vec4(aPosition.xyz, 1.0);
    gl_Position = vec4(dot(position, c[0]), dot(position, c[1]), dot(position, c[2]), dot(position, c[3]));
    vColour = aDiffuse;
    vTexCoord[0] = vec4(aTexCoord1.xy, 0.0, 1.0);
    vTexCoord[1] = vec4(aNormal, 0.0);
    vTexCoord[2] = vec4(aTexCoord0.xyz, 1.0);
    vTexCoord[3] = vec4(aPosition.xyz, 1.0);
    vTexCoord[4] = vec4(dot(position, c[4]), dot(position, c[5]), dot(position, c[6]), dot(position, c[7]));
    vTexCoord[5] = vec4((aPosition.xz + c[10].xy) / 96.0, 0.0, 1.0);
    float underWater = 0.0;
#ifndef NO_WATER
    underWater = clamp(-aPosition.y * 0.35, 0.0, 0.7);
#endif
    vTexCoord[6] = vec4(aTexCoord2.x, underWater, 0.0, 0.0);
    // The lighting of the low-quality pixel program, per vertex.
    float lit = max(dot(aNormal, normalize(c[12].xyz)), 0.0) * aTexCoord2.x;
    vTexCoord[7] = vec4((c[13].rgb + c[11].rgb * lit) * (1.0 - underWater), 1.0);
}
