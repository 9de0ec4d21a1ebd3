#pragma once

class Device3D;
class Texture;
class TriangleList;

// Draws a list of screen-space triangles (the device's 2D list, or one laid
// out the same way) with one texture modulated by the vertex colours, the
// way every flat overlay is drawn: blended, no depth test or write, no
// culling, solid, no fog, no lighting and no programs. wrap repeats the
// texture beyond 0..1 for this draw only. Afterwards the device's state is
// what it was and the list is empty, ready for the next overlay.
void DrawOverlayTriangles(Device3D* device, TriangleList* list, Texture* texture, bool wrap = false);
