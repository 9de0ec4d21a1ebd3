#include "server/authenticationGuard.h"

#include <algorithm>
#include <cmath>

namespace
{
// An address waits this long after its first failure beyond the free ones,
// twice as long after each further one, up to the longest wait.
constexpr double kFirstAddressWait = 5.0;
constexpr double kLongestAddressWait = 3600.0;
constexpr double kFirstServerWait = 1.0;
constexpr double kLongestServerWait = 600.0;
// Quiet after which the counts start over.
constexpr double kAddressQuiet = 24.0 * 3600.0;
constexpr double kServerQuiet = 3600.0;
// Addresses remembered at most; beyond it the quietest go first.
constexpr size_t kMaxAddresses = 4096;
} // namespace

bool AuthenticationGuard::MayTry(uint32_t address, double now) const
{
    return GetWait(address, now) <= 0.0;
}

double AuthenticationGuard::GetWait(uint32_t address, double now) const
{
    double until = mServer.mFailures > kFreeFailuresOnServer && now - mServer.mLastFailure < kServerQuiet
                       ? mServer.mNextAttempt
                       : 0.0;
    const auto found = mAddresses.find(address);
    if (found != mAddresses.end() && found->second.mFailures > kFreeFailuresPerAddress &&
        now - found->second.mLastFailure < kAddressQuiet)
    {
        until = std::max(until, found->second.mNextAttempt);
    }
    return std::max(0.0, until - now);
}

void AuthenticationGuard::Fade(Count& count, double now, double quiet)
{
    if (count.mFailures > 0 && now - count.mLastFailure >= quiet)
    {
        count = Count();
    }
}

void AuthenticationGuard::Add(Count& count, unsigned free, double firstWait, double longestWait, double now)
{
    ++count.mFailures;
    count.mLastFailure = now;
    if (count.mFailures > free)
    {
        const double doublings = std::min(30.0, double(count.mFailures - free - 1));
        count.mNextAttempt = now + std::min(longestWait, firstWait * std::exp2(doublings));
    }
}

void AuthenticationGuard::Failed(uint32_t address, double now)
{
    if (mAddresses.size() >= kMaxAddresses && mAddresses.find(address) == mAddresses.end())
    {
        // The address whose last failure lies furthest back makes room;
        // one still waiting keeps its wait.
        auto oldest = mAddresses.end();
        for (auto it = mAddresses.begin(); it != mAddresses.end(); ++it)
        {
            if (it->second.mNextAttempt <= now &&
                (oldest == mAddresses.end() || it->second.mLastFailure < oldest->second.mLastFailure))
            {
                oldest = it;
            }
        }
        if (oldest != mAddresses.end())
        {
            mAddresses.erase(oldest);
        }
    }
    Count& count = mAddresses[address];
    Fade(count, now, kAddressQuiet);
    Add(count, kFreeFailuresPerAddress, kFirstAddressWait, kLongestAddressWait, now);
    Fade(mServer, now, kServerQuiet);
    Add(mServer, kFreeFailuresOnServer, kFirstServerWait, kLongestServerWait, now);
}

void AuthenticationGuard::Succeeded(uint32_t address)
{
    mAddresses.erase(address);
}
