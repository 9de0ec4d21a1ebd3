#pragma once

// The match's event log as the game's objects report to it. The server's
// game log implements it and its game mode holds it; client worlds have none.
class GameEventLog
{
public:
    virtual ~GameEventLog() = default;

    // A supporting action scored for its executor, named by character id, at
    // the given world time in seconds.
    virtual void AddSupportEvent(float time, int supporter, const char* skill, unsigned score) = 0;
};
