#pragma once

// Installs the makers of the game modes' overlay windows, so that a client
// world's modes show their standings; called once at start-up.
void InstallModeWindowMakers();
