// Meshes: registers 0 to 3 world x view x projection, 4 to 7 the world
// matrix, 9 the cloud offset (x, z), 12 to 15 the light's view x
// projection. The pixel stage lights in world space.
void main()
{
    vec4 position = vec4(aPosition.xyz, 1.0);
    gl_Position = vec4(dot(position, c[0]), dot(position, c[1]), dot(position, c[2]), dot(position, c[3]));
    vec3 worldPosition = vec3(dot(position, c[4]), dot(position, c[5]), dot(position, c[6]));
    vec4 normal = vec4(aNormal, 0.0);
    vec4 tangent = vec4(aTexCoord0.xyz, 0.0);
    vColour = aDiffuse;
    vTexCoord[0] = vec4(aTexCoord1.xy, 0.0, 1.0);
    vTexCoord[1] = vec4(dot(normal, c[4]), dot(normal, c[5]), dot(normal, c[6]), 0.0);
    vTexCoord[2] = vec4(dot(tangent, c[4]), dot(tangent, c[5]), dot(tangent, c[6]), aTexCoord0.w);
    vTexCoord[3] = vec4(worldPosition, 1.0);
    vec4 world = vec4(worldPosition, 1.0);
    vTexCoord[4] = vec4(dot(world, c[12]), dot(world, c[13]), dot(world, c[14]), dot(world, c[15]));
    vTexCoord[5] = vec4((worldPosition.xz + c[9].xy) / 96.0, 0.0, 1.0);
}
