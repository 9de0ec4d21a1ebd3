// Meshes at the lowest quality, lit per vertex: registers 0 to 3 world x
// view x projection, 4 to 7 the world matrix, 11 the light colour, 12 the
// direction towards the light, 13 the tint, 14 the ambience.
void main()
{
    vec4 position = vec4(aPosition.xyz, 1.0);
    gl_Position = vec4(dot(position, c[0]), dot(position, c[1]), dot(position, c[2]), dot(position, c[3]));
    vec4 normal = vec4(aNormal, 0.0);
    vec3 n = normalize(vec3(dot(normal, c[4]), dot(normal, c[5]), dot(normal, c[6])) + vec3(0.0, 1.0e-6, 0.0));
    float lit = max(dot(n, normalize(c[12].xyz)), 0.0);
    vColour = vec4(aDiffuse.rgb * c[13].rgb * (c[14].rgb + c[11].rgb * lit), aDiffuse.a * c[13].a);
    vTexCoord[0] = vec4(aTexCoord1.xy, 0.0, 1.0);
}
