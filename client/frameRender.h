#pragma once

// The renderer's whole-frame entry (scene, interface, present). The renderer
// installs it when its programs are loaded; while none is installed the game
// frame draws nothing and waits instead.
using FrameRenderFunction = void (*)(int flags);
extern FrameRenderFunction gFrameRender;
