// The water plane: registers 0 to 3 world x view x projection, 4 the cloud
// offset, 10 (x) the wave phase in seconds. The reflection target holds
// the mirrored scene as this camera sees it, so a point of the water reads
// the reflection at its own place on screen; the two bump maps drift in
// different directions with the phase and the wind.
void main()
{
    vec4 position = vec4(aPosition.xyz, 1.0);
    gl_Position = vec4(dot(position, c[0]), dot(position, c[1]), dot(position, c[2]), dot(position, c[3]));
    vColour = aDiffuse;
    vTexCoord[0] = gl_Position;
    float phase = c[10].x;
    vTexCoord[1] = vec4(aTexCoord0.xy + vec2(phase * 0.05, phase * 0.03) + c[4].xz * 0.01, 0.0, 1.0);
    vTexCoord[2] = vec4(aTexCoord0.xy * 0.7 - vec2(phase * 0.04, -phase * 0.05), 0.0, 1.0);
    vTexCoord[3] = vec4(aPosition.xyz, 1.0);
}
