#include "client/clientText.h"

#include "app/language.h"
#include "client/client.h"
#include "client/hudHooks.h"
#include "util/associativeArray.h"
#include "util/string.h"
#include "world/globalState.h"

#include <memory>
#include <vector>

namespace
{
std::vector<std::string> SplitPieces(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size())
    {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos)
        {
            // An empty last piece is dropped.
            if (start < text.size())
                pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return pieces;
}
// A parameter value that is itself a key of the language table, such as the
// display-name key of the skill that made a kill ("BlessedStrike.name"), is
// shown as its translation. Only a dotted value is taken for a key: a name
// (of a player, a bot, an outpost) never holds a dot, so a player who calls
// himself like a one-word key still reads his own name.
std::string TranslatedValue(const std::string& value)
{
    if (value.find('.') == std::string::npos)
        return value;
    const char* translated = Language::Translate(value.c_str());
    return translated != value.c_str() ? std::string(translated) : value;
}
} // namespace

void ExpandTranslatedText(std::string& text)
{
    if (text.size() < 2 || text.front() != '%' || text.back() != '%')
        return;
    text = text.substr(1, text.size() - 2);
    const std::vector<std::string> pieces = SplitPieces(text, '|');
    if (pieces.empty())
        return;
    if (pieces.size() == 1)
    {
        text = Language::Translate(pieces[0].c_str());
        return;
    }
    AssociativeArray<String, String> parameters;
    for (size_t i = 1; i < pieces.size(); ++i)
    {
        const std::vector<std::string> pair = SplitPieces(pieces[i], '=');
        // "a=b=c" splits into three and "a=" into one: neither is a pair.
        if (pair.size() == 2 && pieces[i].find('=') == pair[0].size())
            parameters.Add(String(pair[0].c_str()), String(TranslatedValue(pair[1]).c_str()));
    }
    std::unique_ptr<char[]> translated(Language::TranslateWithParameters(pieces[0].c_str(), parameters));
    text = translated ? translated.get() : "";
}

std::string StripChatMarkup(const char* text)
{
    std::string out;
    if (text == nullptr)
        return out;
    for (const char* at = text; *at != 0; ++at)
    {
        if (at[0] == '|' && at[1] == 'c')
        {
            // "|c" and up to eight colour digits.
            at += 1;
            for (int digit = 0; digit < 8 && at[1] != 0; ++digit)
                ++at;
            continue;
        }
        if (at[0] == '|' && at[1] == 'r')
        {
            ++at;
            continue;
        }
        if (at[0] == '%')
            continue;
        out.push_back(*at);
    }
    return out;
}

int ChatLineKindOfColour(uint32_t colour)
{
    switch (colour)
    {
    case 0xFF00FF00:
        return 1;
    case 0xFFFFBB23:
        return 2;
    case 0xFFFF0000:
        return 4;
    case 0xFFEC1CE0:
        return 5;
    default:
        return 3;
    }
}

void AddMessage(const char* text, uint32_t colour)
{
    std::string expanded = text != nullptr ? text : "";
    ExpandTranslatedText(expanded);
    if (gGlobalState.clientMode == GlobalState::kEditing)
    {
        gClient.mMessageLog.Add(expanded.c_str(), colour);
        return;
    }
    // Without a chat window (before the server names the player's
    // creature) the line has nowhere to go and is dropped.
    if (gHudHooks.mAddChatLine != nullptr)
        gHudHooks.mAddChatLine(expanded.c_str(), ChatLineKindOfColour(colour));
}
