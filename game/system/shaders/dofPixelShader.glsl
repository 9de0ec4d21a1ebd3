// How blurred the scene is at this pixel, for the depth-of-field composite:
// 0 sharp, 1 fully blurred, in red, green and blue alike, alpha 1. Registers
// 1 to 4 (x) are the distance bands: sharp up to the first, a third blurred
// at the second, two thirds at the third and fully at the fourth, the end
// of the drawn range; the target's clear colour, white, is the empty
// distance beyond it.
float Ramp(float depth, float from, float to)
{
    return clamp((depth - from) / max(to - from, 1.0e-4), 0.0, 1.0);
}

void main()
{
    float depth = vTexCoord[0].x;
    float blur = (Ramp(depth, c[1].x, c[2].x) + Ramp(depth, c[2].x, c[3].x) + Ramp(depth, c[3].x, c[4].x)) / 3.0;
    oColour = vec4(blur, blur, blur, 1.0);
}
