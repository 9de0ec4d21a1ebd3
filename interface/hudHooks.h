#pragma once

// Connects the client to the in-game interface; the game program calls it
// once before the client starts.
void InstallHudHooks();
