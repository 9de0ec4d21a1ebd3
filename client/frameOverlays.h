#pragma once

#include <cstdint>
#include <string>

class Device3D;
class TriangleList;
struct RenderStatistics;

// Appends one screen-space triangle (pixels, pre-transformed) with a colour
// at each corner.
void AddScreenTriangle(TriangleList* list, float x0, float y0, float x1, float y1, float x2, float y2, uint32_t colour0,
                       uint32_t colour1, uint32_t colour2);

// Draws the list's screen triangles untextured, blended over what is there
// and without depth, leaves the device's state as it found it, and empties
// the list.
void RenderScreenTriangles(Device3D* device, TriangleList* list);

// The red frame of a hit: eight triangles along the screen's edges, a
// seventeenth of the width deep, red at the edges in the flash's strength
// and clear inside.
void BuildDamageFrame(TriangleList* list, float width, float height, float flash);

// What the frame draws between the scene and the interface: the damage
// frame (when the settings want it) and the death fade, from the HUD's
// levels.
void RenderFrameOverlays(Device3D* device);

// The device's counters of one frame: the later reading less the earlier.
RenderStatistics FrameStatistics(const RenderStatistics& now, const RenderStatistics& before);

// The text drawn over everything: the frame rate, a playback's clock, the
// editor's cursor and, in the extended mode, the renderer's, the device's
// (of the frame given) and the network's figures; empty in mode 2.
void BuildDebugText(std::string& text, int mode, const RenderStatistics& frame);
void RenderDebugText(Device3D* device);
