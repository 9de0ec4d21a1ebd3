#pragma once

// The renderer's whole-frame entry (scene, interface, present). The renderer
// installs it when its programs are loaded; while none is installed the game
// frame draws nothing and waits instead. It is held here, below both, so
// that the game screen calls the renderer without depending on it.
using FrameRenderFunction = void (*)(int flags);
extern FrameRenderFunction gFrameRender;
