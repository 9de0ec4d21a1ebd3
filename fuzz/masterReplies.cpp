// A game server reads the master server's replies to serverStart,
// serverNewGame and serverGetCharacter: any text must be read safely, and
// what a reader accepts must hold only values the server can use.
#include "masterserver/characterSummary.h"
#include "masterserver/masterServerQuery.h"
#include "server/masterServerCommands.h"
#include "world/world.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    String sessionKey;
    if (ReadServerStartReply(text.c_str(), sessionKey) && !IsValidSessionKey(sessionKey.GetText()))
        std::abort();

    NewGameSettings settings;
    if (ReadNewGameReply(text.c_str(), settings) == NewGameReply::Game)
    {
        if (settings.mMaxPlayers < 2 || settings.mMaxPlayers > NewGameSettings::kMaxPlayersLimit ||
            settings.mMaxPlayers % 2 != 0 || settings.mPort == 0 || settings.mUseBotsUpTo < 0 ||
            settings.mUseBotsUpTo > NewGameSettings::kMaxPlayersLimit)
            std::abort();
        if (!settings.mMapName.IsEmpty() && !World::IsValidLevelName(settings.mMapName.GetText()))
            std::abort();
    }

    String characterXml;
    String refusal;
    if (ReadCharacterCheckoutReply(text.c_str(), characterXml, refusal) == CheckoutReply::Character)
    {
        // What is accepted reads back as a character of a known class.
        CharacterSummary summary;
        if (!summary.Parse(characterXml.GetText()) || !IsKnownCharacterClass(summary.mClassName.GetText()))
            std::abort();
    }
    else if (refusal.IsEmpty() || refusal.GetLength() > 256)
    {
        std::abort();
    }
    return 0;
}
