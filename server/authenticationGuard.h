#pragma once

#include <cstdint>
#include <unordered_map>

// Limits guesses at the administrator password. Failures are counted per
// address (a client that reconnects, or claims another player id, is still
// the same guesser) and across the whole server (many addresses guessing
// together); past a few free failures each further one makes its address,
// or past more the whole server, wait longer before the next attempt is
// heard. The counts live as long as the server, across its games, and fade
// only after a long quiet.
//
// Times are the caller's monotonic clock in seconds.
class AuthenticationGuard
{
public:
    // Failures from one address that cost no wait.
    static constexpr unsigned kFreeFailuresPerAddress = 2;
    // Failures on the whole server that cost no wait.
    static constexpr unsigned kFreeFailuresOnServer = 10;

    // Whether an attempt from the address is heard now.
    bool MayTry(uint32_t address, double now) const;
    // A wrong password from the address.
    void Failed(uint32_t address, double now);
    // The right password: the address starts afresh.
    void Succeeded(uint32_t address);
    // Seconds the address waits before its next attempt (0: none).
    double GetWait(uint32_t address, double now) const;

private:
    struct Count
    {
        unsigned mFailures = 0;
        double mLastFailure = 0.0;
        double mNextAttempt = 0.0;
    };
    // A failure counted long ago is forgotten.
    static void Fade(Count& count, double now, double quiet);
    static void Add(Count& count, unsigned free, double firstWait, double longestWait, double now);

    std::unordered_map<uint32_t, Count> mAddresses;
    Count mServer;
};
