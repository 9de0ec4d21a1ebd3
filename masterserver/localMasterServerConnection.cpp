/*
 * Answers master-server commands inside the process. SendRequest copies the query, picks a branch
 * by its command, fills mResponse and is done before it returns; character editing goes on to
 * LocalCharacterStore. serverGetCharacter is handed to the wrapped connection when there is one,
 * and the state getters then report on that connection. The map cycle and the bot settings are
 * shared by all instances under one lock, and come back in the serverNewGame reply. Login and the
 * local character lookup both number characters by ListCharacterFiles, so an id from the one fits
 * the other while the folder is unchanged.
 */
#include "masterserver/localMasterServerConnection.h"

#include "masterserver/characterSummary.h"
#include "masterserver/localCharacterStore.h"
#include "platform/storage/storage.h"
#include "platform/system/lock.h"
#include "util/log.h"
#include "util/xmlDocument.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The front end writes these on the UI thread; a game server thread reads
// them when it starts a game.
RecursiveLock gConfigurationLock;
String gMapCycle;
int gUseBotsUpTo = 0;
int gBotHandicap = 0;

const char* const kLoginSessionKey = "5fd02b61ce83a4f7905dbe1a6c27f348";
const char* const kServerSessionKey = "5271964305117";

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The query's command is exactly name: "command=getCharacter" is not
// "command=getCharacterForEdit".
bool IsCommand(const char* text, const char* name)
{
    const size_t length = std::strlen("command=");
    if (std::strncmp(text, "command=", length) != 0 || std::strncmp(text + length, name, std::strlen(name)) != 0)
        return false;
    // Both comparisons matched, so text reaches at least this far and next is at worst its
    // terminator.
    const char next = text[length + std::strlen(name)];
    return next == '\0' || next == '&';
}

// The text of a character file from its root element on: a declaration or a
// comment before the root would not stand inside the reply's element.
const char* SkipProlog(const char* text)
{
    // In a text that starts with an XML declaration, the first bracket is passed because a
    // question mark follows, and the root element's bracket is returned. Without a root the result
    // is the empty end of the text, not null.
    for (const char* p = text; *p != 0; ++p)
        if (p[0] == '<' && p[1] != '?' && p[1] != '!')
            return p;
    return text + std::strlen(text);
}

// The leading decimal number of text; -1 when it does not fit an int.
int ReadCharacterId(const char* text)
{
    // strtoll reports overflow through errno but does not reset it on success, so an old error
    // would spoil a good number.
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    // Without the range check a cast could turn 4294967296 into 0 and so hand out the first
    // character.
    if (errno != 0 || value < INT_MIN || value > INT_MAX)
        return -1;
    return static_cast<int>(value);
}

bool EndsWithXmlIgnoringCase(const std::string& name)
{
    if (name.size() < 4)
        return false;
    // Setting bit 0x20 turns a capital ASCII letter into its small one, X (0x58) into x (0x78), so
    // .XML and .Xml pass too.
    const char* tail = name.c_str() + name.size() - 4;
    return tail[0] == '.' && (tail[1] | 0x20) == 'x' && (tail[2] | 0x20) == 'm' && (tail[3] | 0x20) == 'l';
}

// The character files of the game folder (the storage root, which is where
// the game is installed whatever the process's working folder), sorted
// without regard to case: a character's id is its index here.
std::vector<std::string> ListCharacterFiles()
{
    std::vector<std::string> names;
    std::unique_ptr<FileNameCollection> folder(
        GetStorage()->OpenDirectory(LocalMasterServerConnection::kCharacterFolder));
    // A folder that cannot be opened means no characters, not an error.
    if (folder == nullptr)
        return names;
    for (unsigned i = 0; i < folder->GetCount(); ++i)
    {
        // A folder whose name ends in .xml is left out, as it would take an id without having any
        // text.
        if (!folder->IsDirectory(i) && EndsWithXmlIgnoringCase(folder->GetName(i)))
            names.push_back(folder->GetName(i));
    }
    return names;
}

// The file's text; empty when it cannot be read.
void ReadCharacterFile(const std::string& name, String& text)
{
    text.Set("");
    const std::string path = std::string(LocalMasterServerConnection::kCharacterFolder) + "/" + name;
    std::unique_ptr<File> file(GetStorage()->OpenFile(path.c_str(), "rb"));
    if (file == nullptr)
    {
        LogWarning("Local character file %s cannot be read", path.c_str());
        return;
    }
    // One byte more than the file, so that a terminator fits even after a full read.
    std::vector<char> bytes(file->Size() + 1, 0);
    const unsigned got = file->Read(bytes.data(), unsigned(bytes.size() - 1));
    // Read may deliver less than asked for; the text ends where the data does.
    bytes[got] = 0;
    text.Set(bytes.data());
}
} // namespace

LocalMasterServerConnection::LocalMasterServerConnection() = default;

LocalMasterServerConnection::~LocalMasterServerConnection()
{
    // A wrapped connection is owned from SetWrappedConnection on. Deleting null does nothing, so
    // an unwrapped instance needs no test.
    delete mWrapped;
}

void LocalMasterServerConnection::SetWrappedConnection(MasterServerConnection* connection)
{
    // Setting the same connection again must not reach the delete below, or the pointer kept would
    // be a dead one.
    if (connection == mWrapped)
        return;
    delete mWrapped;
    mWrapped = connection;
    // A request still forwarded went to the connection just deleted, so its state can no longer be
    // asked for.
    mForwarding = false;
}

void LocalMasterServerConnection::SetMapCycle(const char* mapCycle)
{
    ScopedLock lock(gConfigurationLock);
    gMapCycle.Set(mapCycle != nullptr ? mapCycle : "");
}

void LocalMasterServerConnection::SetUseBotsUpTo(int useBotsUpTo)
{
    ScopedLock lock(gConfigurationLock);
    gUseBotsUpTo = useBotsUpTo;
}

void LocalMasterServerConnection::SetBotHandicap(int botHandicap)
{
    ScopedLock lock(gConfigurationLock);
    gBotHandicap = botHandicap;
}

void LocalMasterServerConnection::GetMapCycle(String& mapCycle)
{
    ScopedLock lock(gConfigurationLock);
    // Copied out while the lock is held; a reference to gMapCycle could change under a reader on
    // another thread.
    mapCycle.Set(gMapCycle);
}

int LocalMasterServerConnection::GetUseBotsUpTo()
{
    ScopedLock lock(gConfigurationLock);
    return gUseBotsUpTo;
}

int LocalMasterServerConnection::GetBotHandicap()
{
    ScopedLock lock(gConfigurationLock);
    return gBotHandicap;
}

void LocalMasterServerConnection::ResetConfiguration()
{
    ScopedLock lock(gConfigurationLock);
    gMapCycle.Set("");
    gUseBotsUpTo = 0;
    gBotHandicap = 0;
}

bool LocalMasterServerConnection::SendRequest(const char* query, const MasterServerFormFields* formFields)
{
    // Each request starts as a local one; only serverGetCharacter below turns forwarding on.
    mForwarding = false;
    mBusy = true;
    // The members that answer read this copy. A null query becomes an empty text, matches no
    // command and ends in the offline error.
    mQuery.Set(query != nullptr ? query : "");
    const char* text = mQuery.GetText();

    if (StartsWith(text, "command=serverIsRunning"))
    {
        mResponse.Set("<success>1</success>");
    }
    else if (StartsWith(text, "command=getServers"))
    {
        mResponse.Set("<success />");
    }
    else if (StartsWith(text, "command=serverStart"))
    {
        mResponse.Set("<success><sessionKey>");
        mResponse.Append(kServerSessionKey);
        mResponse.Append("</sessionKey></success>");
    }
    else if (StartsWith(text, "command=serverShutdown") || StartsWith(text, "command=serverUpdateGame") ||
             StartsWith(text, "command=serverEndGame"))
    {
        mResponse.Set("<success />");
    }
    else if (StartsWith(text, "command=serverNewGame"))
    {
        // Fetched through the locking getters, since a UI thread may be setting these values. Each
        // getter locks on its own, so the three are not one snapshot.
        String mapCycle;
        GetMapCycle(mapCycle);
        mResponse.Set("<success>");
        mResponse.Append("<game id=\"0\" map=\"");
        mResponse.Append(mapCycle);
        mResponse.Append("\" maxNumberOfPlayers=\"16\" sendLog=\"false\" port=\"3170\" useBotsUpTo=\"");
        mResponse.AppendUnsigned(static_cast<unsigned>(GetUseBotsUpTo()));
        mResponse.Append("\" botHandicap=\"");
        mResponse.AppendUnsigned(static_cast<unsigned>(GetBotHandicap()));
        mResponse.Append("\" />");
        mResponse.Append("</success>");
    }
    else if (StartsWith(text, "command=setServerConfig"))
    {
        StoreServerConfig(formFields);
        mResponse.Set("<success />");
    }
    else if (StartsWith(text, "command=serverGetCharacter"))
    {
        if (mWrapped != nullptr)
        {
            // Returns without setting mDone: whether this request is finished is for the wrapped
            // connection to say.
            mForwarding = true;
            return mWrapped->SendRequest(query, formFields);
        }
        AnswerGetCharacter();
    }
    else if (StartsWith(text, "command=playerLogin"))
    {
        AnswerLogin();
    }
    else if (IsCommand(text, "createCharacter"))
        LocalCharacterStore::CreateCharacter(text, mResponse);
    else if (IsCommand(text, "getPlayerCharacters"))
        LocalCharacterStore::ListCharacters(mResponse);
    else if (IsCommand(text, "deleteCharacter"))
        LocalCharacterStore::DeleteCharacter(text, mResponse);
    else if (IsCommand(text, "getCharacterForEdit"))
        LocalCharacterStore::GetCharacterForEdit(text, mResponse);
    else if (IsCommand(text, "buySkill"))
        LocalCharacterStore::BuySkill(text, mResponse);
    else if (IsCommand(text, "sellSkill"))
        LocalCharacterStore::SellSkill(text, mResponse);
    else if (IsCommand(text, "swapQuickslot"))
        LocalCharacterStore::SwapQuickslot(text, mResponse);
    else
    {
        // Answering with the previous reply would report another command's
        // result as this one's.
        mResponse.Set("<error>This is not available in offline mode.</error>");
    }
    // Every local branch arrives here with its reply complete. mBusy stays set next to mDone until
    // Reset or Cancel.
    mDone = true;
    return true;
}

void LocalMasterServerConnection::StoreServerConfig(const MasterServerFormFields* formFields)
{
    const String* config = formFields != nullptr ? formFields->Find(String("config")) : nullptr;
    XMLDocument document;
    // Parsed before the lock is taken, so readers do not wait for the XML work.
    const bool parsed = config != nullptr && document.ParseText(config->GetText());
    ScopedLock lock(gConfigurationLock);
    // A missing or unreadable config empties the map cycle but leaves the bot settings as they
    // were.
    gMapCycle.Set(parsed ? document.GetAttribute("mapCycle") : "");
    if (!parsed)
        return;
    // An attribute that is absent keeps the earlier value, for instance one from SetUseBotsUpTo,
    // instead of resetting it to 0.
    if (document.AttributeExists("useBotsUpTo"))
        gUseBotsUpTo = document.GetAttributeInt("useBotsUpTo");
    if (document.AttributeExists("botHandicap"))
        gBotHandicap = document.GetAttributeInt("botHandicap");
}

void LocalMasterServerConnection::AnswerGetCharacter()
{
    const char* text = mQuery.GetText();
    // The ampersand is part of the search, so a longer key that merely ends in characterId does
    // not match.
    const char* idStart = std::strstr(text, "&characterId=");
    if (idStart == nullptr)
    {
        LogWarning("Local character request without a character id");
        mResponse.Set("<error>Unknown character</error>");
        return;
    }
    idStart += std::strlen("&characterId=");
    // The id runs up to the session key, or to the end of the query when no such key follows.
    const char* idEnd = std::strstr(idStart, "&playerSessionKey=");
    String idText;
    idText.AppendRange(idStart, 0,
                       idEnd != nullptr ? static_cast<int>(idEnd - idStart) : static_cast<int>(std::strlen(idStart)));
    const int id = ReadCharacterId(idText.GetText());

    // The id comes from a joining client: only entries of the listing are read.
    const std::vector<std::string> listing = ListCharacterFiles();
    // The sign is tested first, as the cast would turn -1 into a huge index. With three files the
    // ids 0 to 2 pass.
    if (id < 0 || static_cast<size_t>(id) >= listing.size())
    {
        LogWarning("Local character %d requested, but there are %u", id, unsigned(listing.size()));
        mResponse.Set("<error>Unknown character</error>");
        return;
    }
    String file;
    ReadCharacterFile(listing[static_cast<size_t>(id)], file);
    mResponse.Set("<success>");
    // The file's own root element becomes the child of success. A file that could not be read adds
    // nothing, so the reply is then an empty success element.
    mResponse.Append(SkipProlog(file.GetText()));
    mResponse.Append("</success>");
}

void LocalMasterServerConnection::AnswerLogin()
{
    mResponse.Set("<success>");
    mResponse.Append("<sessionKey>");
    mResponse.Append(kLoginSessionKey);
    mResponse.Append("</sessionKey>");
    mResponse.Append("<numberOfCharacterSlots>");
    mResponse.AppendUnsigned(unsigned(LocalCharacterStore::kNumberOfCharacterSlots));
    mResponse.Append("</numberOfCharacterSlots>");

    const std::vector<std::string> listing = ListCharacterFiles();
    // One summary serves all files: Parse clears it first, so a file that fails does not show the
    // character before it.
    CharacterSummary summary;
    for (unsigned i = 0; i < listing.size(); ++i)
    {
        String file;
        ReadCharacterFile(listing[i], file);
        // A file that does not parse leaves an entry with an empty name and
        // class.
        summary.Parse(file.GetText());
        mResponse.Append("<character id=\"");
        // The index in the listing is the id that AnswerGetCharacter expects back, so unreadable
        // files keep their place too.
        mResponse.AppendUnsigned(i);
        mResponse.Append("\" name=\"");
        mResponse.Append(summary.mName);
        mResponse.Append("\" class=\"");
        mResponse.Append(summary.mClassName);
        mResponse.Append("\" />");
    }
    mResponse.Append("</success>");
}

bool LocalMasterServerConnection::IsBusy()
{
    // Like the getters below, answers for the wrapped connection while a request is forwarded and
    // otherwise for the local one.
    return Forwarding() ? mWrapped->IsBusy() : mBusy;
}

const String& LocalMasterServerConnection::GetResponse()
{
    return Forwarding() ? mWrapped->GetResponse() : mResponse;
}

const String& LocalMasterServerConnection::GetErrorText()
{
    return Forwarding() ? mWrapped->GetErrorText() : mErrorText;
}

bool LocalMasterServerConnection::IsDone()
{
    return Forwarding() ? mWrapped->IsDone() : mDone;
}

// A local command that is refused does not count as failed: SendRequest finishes it as done, with
// an error element in the response.
bool LocalMasterServerConnection::HasFailed()
{
    return Forwarding() ? mWrapped->HasFailed() : mFailed;
}

void LocalMasterServerConnection::Reset()
{
    // The wrapped connection is reset before mForwarding is cleared, while this object still
    // counts as forwarding.
    if (Forwarding())
        mWrapped->Reset();
    mResponse.Set("");
    mBusy = false;
    mDone = false;
    mForwarding = false;
}

void LocalMasterServerConnection::ResetAll()
{
    if (Forwarding())
        mWrapped->ResetAll();
    // mForwarding is still unchanged here, so a wrapped connection in use gets Reset after its
    // ResetAll.
    Reset();
}

// Drops the reply and the busy and done marks, but unlike Reset leaves mForwarding as it is.
void LocalMasterServerConnection::Cancel()
{
    if (Forwarding())
        mWrapped->Cancel();
    mResponse.Set("");
    mBusy = false;
    mDone = false;
}
