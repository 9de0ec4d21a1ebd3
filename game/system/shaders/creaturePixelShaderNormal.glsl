// Diffuse in s0; the normal map in s1 with the specular strength in its
// alpha. Registers: 0 light, 1 ambient, 2 fade, 9 camera, 10 light direction.
// The shadow-map variants define SHADOW_MAP: the light is then held back
// where the shadow map in s3 says something lies nearer to it. The specular
// variants define SPECULAR: a highlight towards the camera, as strong as the
// normal map's alpha.
#ifdef SHADOW_MAP
#include "shadowDepth.glsl"
#endif

void main()
{
    vec4 texel = texture(s0, vTexCoord[0].xy);
    vec4 normalTexel = texture(s1, vTexCoord[0].xy);
    vec3 n = normalize(vTexCoord[1].xyz);
    vec3 t = vTexCoord[2].xyz - n * dot(n, vTexCoord[2].xyz);
    t = length(t) > 0.0 ? normalize(t) : vec3(1.0, 0.0, 0.0);
    vec3 b = cross(n, t) * (vTexCoord[2].w < 0.0 ? -1.0 : 1.0);
    vec3 m = normalTexel.rgb * 2.0 - 1.0;
    vec3 normal = normalize(m.x * t + m.y * b + m.z * n);
    vec3 toLight = normalize(c[10].xyz);
    float lit = max(dot(normal, toLight), 0.0);
#ifdef SHADOW_MAP
    lit *= ShadowLight(vTexCoord[4]);
#endif
    vec3 colour = texel.rgb * (c[1].rgb + c[0].rgb * lit);
#ifdef SPECULAR
    vec3 toCamera = normalize(c[9].xyz - vTexCoord[3].xyz);
    float highlight = pow(max(dot(reflect(-toLight, normal), toCamera), 0.0), 16.0);
    colour += c[0].rgb * highlight * normalTexel.a;
#endif
    oColour = vec4(colour, texel.a * c[2].x);
}
