#pragma once

class NetPlayer;

// What a server world's creature knows of the player who controls it: the
// network player its messages go to. The server's player record extends it
// and holds the reference on the network player.
class PlayerConnection
{
public:
    NetPlayer* mPlayer = nullptr;

protected:
    PlayerConnection() = default;
    ~PlayerConnection() = default;
};
