// The swayed world position of a plant's vertex: between the part's matrix
// at rest (registers 4 to 7) and the one moved by the sway offset (8 to
// 11), by the vertex's height above the part's foot (full sway from four
// units up). Shared by the plants' programs (included, not a program).
vec4 SwayedPosition(vec4 position)
{
    vec4 rest = vec4(dot(position, c[4]), dot(position, c[5]), dot(position, c[6]), 1.0);
    vec4 moved = vec4(dot(position, c[8]), dot(position, c[9]), dot(position, c[10]), 1.0);
    return mix(rest, moved, clamp(position.y * 0.25, 0.0, 1.0));
}
