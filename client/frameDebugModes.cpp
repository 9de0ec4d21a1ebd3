/*
 * Steps a debug switch to its next value, wrapping to 0, and logs the text indexed by that new
 * value, so each text table needs as many entries as its modulus.
 */
#include "client/frameDebugModes.h"

#include "client/clientText.h"
#include "client/renderer.h"

// Starting at 2 draws no text; the first advance gives (2 + 1) % 3 = 0, the frame rate.
int gRenderInfoMode = 2;
int gRenderLayerMode = 0;
bool gWorldStopped = false;

void AdvanceBoundingVolumeMode()
{
    int& mode = gRendererState.mBoundingVolumeDebugMode;
    mode = (mode + 1) % 5;
    static const char* const kTexts[] = {"Bounding volumes: off", "Bounding volumes: object spheres",
                                         "Bounding volumes: object boxes", "Bounding volumes: heightMap spheres",
                                         "Bounding volumes: heightMap boxes"};
    AddMessage(kTexts[mode], 0xFFFFFFFF);
}

void AdvanceRenderInfoMode()
{
    gRenderInfoMode = (gRenderInfoMode + 1) % 3;
    static const char* const kModeTexts[] = {"Render mode: fps", "Render mode: extended debug", "Render mode: nothing"};
    AddMessage(kModeTexts[gRenderInfoMode], 0xFFFFFFFF);
}
