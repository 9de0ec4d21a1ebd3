#include "world/renderContext.h"

#include "platform/system/lock.h"

#include <string>

Texture* gSkyDomeTexture = nullptr;
Texture* gCloudTexture = nullptr;
TriangleList* gSkyDomeMesh = nullptr;
RendererStatistics gRendererStatistics;
Vector3 gWindDirection(1, 0, 1);
float gWindStrength = 0.3f;

namespace
{
// Hosted servers store their loading stages from their own threads.
RecursiveLock gStatusLock;
std::string gStatusLines[2];
} // namespace

void (*gRecreateRenderTargets)(bool* changed) = nullptr;

void DrawStatusScreen(const char* firstLine, const char* secondLine)
{
    ScopedLock lock(gStatusLock);
    if (firstLine != nullptr)
    {
        gStatusLines[0] = firstLine;
    }
    if (secondLine != nullptr)
    {
        gStatusLines[1] = secondLine;
    }
}

const char* GetStatusScreenLine(int line)
{
    ScopedLock lock(gStatusLock);
    // Another thread may replace the text right after this returns, so the
    // caller reads a copy of its own.
    thread_local std::string copy;
    copy = gStatusLines[line == 0 ? 0 : 1];
    return copy.c_str();
}

RendererState gRendererState;

int MirrorCullMode(int mode)
{
    if (!gRendererState.mMirrored)
        return mode;
    return mode == 1 ? 2 : mode == 2 ? 1 : mode;
}
