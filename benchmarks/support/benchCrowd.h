#pragma once

// The crowd of a server benchmark: its players stand in a row, and monsters
// make up the rest of the creatures.

class World;
class Server;

// Places the players' creatures side by side, then adds wolves and ghouls in
// rows until the world holds the given number of creatures.
void PlaceBenchCrowd(Server& server, World& world, int creatures);
