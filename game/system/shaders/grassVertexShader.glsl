// Grass tufts: registers 0 to 3 view x projection, 4 the camera position,
// 5 the cloud offset (x, z), 6 (x) the sway strength, 7 the wind direction,
// 32 to 35 the light's view x projection. The upper edge of a tuft (its
// opaque vertices) bends with the wind; tufts fade out towards the edge of
// the grass range round the camera.
void main()
{
    vec3 p = aPosition.xyz;
    float top = aDiffuse.a;
    p.xz += c[7].xz * c[6].x * 0.35 * top;
    vec4 position = vec4(p, 1.0);
    gl_Position = vec4(dot(position, c[0]), dot(position, c[1]), dot(position, c[2]), dot(position, c[3]));
    float distance = length(p - c[4].xyz);
    vColour = vec4(aDiffuse.rgb, 1.0 - smoothstep(55.0, 78.0, distance));
    vTexCoord[0] = vec4(aTexCoord0.xy, top, 1.0);
    vTexCoord[3] = position;
    vTexCoord[4] = vec4(dot(position, c[32]), dot(position, c[33]), dot(position, c[34]), dot(position, c[35]));
    vTexCoord[5] = vec4((p.xz + c[5].xy) / 96.0, 0.0, 1.0);
}
