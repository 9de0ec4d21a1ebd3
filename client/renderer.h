#pragma once

#include <cstdint>

class Texture;
class TriangleList;

// The renderer's sky resources, shared by the client's and the editor's
// worlds: a level load gives back the previous ones and takes its own.
extern Texture* gSkyDomeTexture;
extern Texture* gCloudTexture;
extern TriangleList* gSkyDomeMesh;

// Makes or drops the off-screen render targets to match the render
// settings; tells through changed (when given) whether anything changed.
void RecreateRenderTargets(bool* changed);

// Stores each given line of the status screen for its next drawing; a null
// line keeps the stored one.
void DrawStatusScreen(const char* firstLine, const char* secondLine);
// The stored lines ("" when none was given yet).
const char* GetStatusScreenLine(int line);

// Time-stamp-counter ticks spent since the statistics display last read
// them, by what spent them.
struct RendererStatistics
{
    uint64_t mParticleTicks = 0;
    uint64_t mSoundTicks = 0;
};
extern RendererStatistics gRendererStatistics;
