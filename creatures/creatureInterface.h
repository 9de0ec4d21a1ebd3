#pragma once

// What a creature's animation scripts show on the local player's screen:
// the big centred text and the hints. The in-game interface installs both
// when the program starts; while they are null (a server, the tools) the
// scripts show nothing.
extern void (*gShowCreatureBigText)(const char* text, float seconds);
extern void (*gShowCreatureTutorialPopUp)(const char* id, float seconds);
