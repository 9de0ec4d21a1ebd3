#pragma once

#include <string>

// The server the game screen connects to, chosen by the route into a game
// before it asks for the game screen. An empty address is the in-process
// local game. Never saved.
struct ServerToJoin
{
    std::string mAddress;
    unsigned short mPort = 0;
};
extern ServerToJoin gServerToJoin;

// The game input's first step: until the network client is connected it
// shows that it connects and, whenever no attempt is under way, starts one
// to the server to join (the in-process server may not be up yet, so a
// refused attempt is simply made again the next frame). True once connected;
// false also when there is no network client.
bool KeepConnecting();
