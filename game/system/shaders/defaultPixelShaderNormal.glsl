// Meshes lit per pixel: diffuse in s0, the normal map in s1 (specular
// strength in alpha), cloud shadows in s2, the shadow map in s3.
// Registers: 0 ambience, 1 light colour, 2 tint, 9 eye, 10 direction towards
// the light, 15 the shadow map's size. The variants define CLOUDS,
// SHADOW_MAP and SPECULAR.
#ifdef SHADOW_MAP
#include "shadowDepth.glsl"
#endif

void main()
{
    vec4 texel = texture(s0, vTexCoord[0].xy);
    vec4 normalTexel = texture(s1, vTexCoord[0].xy);
    vec3 n = normalize(vTexCoord[1].xyz + vec3(0.0, 1.0e-6, 0.0));
    vec3 t = vTexCoord[2].xyz - n * dot(n, vTexCoord[2].xyz);
    t = length(t) > 1.0e-4 ? normalize(t) : vec3(1.0, 0.0, 0.0);
    vec3 b = cross(n, t) * (vTexCoord[2].w < 0.0 ? -1.0 : 1.0);
    vec3 m = normalTexel.rgb * 2.0 - 1.0;
    vec3 normal = normalize(m.x * t + m.y * b + m.z * n);
    vec3 toLight = normalize(c[10].xyz);
    float lit = max(dot(normal, toLight), 0.0);
#ifdef CLOUDS
    lit *= texture(s2, vTexCoord[5].xy).r;
#endif
#ifdef SHADOW_MAP
    lit *= ShadowLight(vTexCoord[4]);
#endif
    vec3 colour = texel.rgb * vColour.rgb * c[2].rgb * (c[0].rgb + c[1].rgb * lit);
#ifdef SPECULAR
    vec3 toEye = normalize(c[9].xyz - vTexCoord[3].xyz);
    float highlight = pow(max(dot(reflect(-toLight, normal), toEye), 0.0), 16.0);
    colour += c[1].rgb * highlight * normalTexel.a * lit;
#endif
    oColour = vec4(colour, texel.a * vColour.a * c[2].a);
}
