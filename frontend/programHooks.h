#pragma once

// Everything the game program hands the client before it starts: the HUD's
// hooks and the mode windows' makers of the interface, and the front end's
// screens and hooks. The program's main calls it once; a test that runs the
// whole program in its own process calls it the same way.
void InstallProgramHooks();
