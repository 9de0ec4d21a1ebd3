// The view depth for the depth-of-field target: registers 0 to 3 world x
// view x projection, 4 to 7 world x view (its third column gives the view
// depth).
void main()
{
    vec4 position = vec4(aPosition.xyz, 1.0);
    gl_Position = vec4(dot(position, c[0]), dot(position, c[1]), dot(position, c[2]), dot(position, c[3]));
    vTexCoord[0] = vec4(dot(position, c[6]), 0.0, 0.0, 1.0);
}
