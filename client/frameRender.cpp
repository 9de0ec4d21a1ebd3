/*
 * Holds the frame render, null until StartGameFrameRender installs one.
 */
#include "client/frameRender.h"

FrameRenderFunction gFrameRender = nullptr;
