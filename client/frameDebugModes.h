#pragma once

// The frame's debug switches, kept apart from the screens that flip them
// (the game screen's keys, the editor, the chat commands) so that the
// renderer and the overlays read them without depending on those screens:
// the information shown (0 frame rate, 1 extended, 2 nothing) and the layer
// drawn over the terrain (0 default, 1 walkable, 2 collision). The bounding
// volumes drawn are the render state's, which the world's objects read as
// they draw. With gWorldStopped the game frame steps the world by nothing.
extern int gRenderInfoMode;
extern int gRenderLayerMode;
extern bool gWorldStopped;
// The B and V keys: the next bounding-volume mode and the next information
// mode, each told in the message log.
void AdvanceBoundingVolumeMode();
void AdvanceRenderInfoMode();
