// Terrain at the lowest quality: the light is worked out per vertex
// (registers as in heightMapVertexShader.glsl); no normal map, no shadow
// map. Without NO_WATER the ground below the water plane darkens.
void main()
{
    vec4 position = vec4(aPosition.xyz, 1.0);
    gl_Position = vec4(dot(position, c[0]), dot(position, c[1]), dot(position, c[2]), dot(position, c[3]));
    vColour = aDiffuse;
    vTexCoord[0] = vec4(aTexCoord1.xy, 0.0, 1.0);
    float underWater = 0.0;
#ifndef NO_WATER
    underWater = clamp(-aPosition.y * 0.35, 0.0, 0.7);
#endif
    float lit = max(dot(aNormal, normalize(c[12].xyz)), 0.0) * aTexCoord2.x;
    vTexCoord[7] = vec4((c[13].rgb + c[11].rgb * lit) * (1.0 - underWater), 1.0);
}
