#pragma once

// Gives the client the front end's screens and the hooks through which it
// reaches them; the game program calls this once before the client starts.
void InstallFrontEndScreens();
