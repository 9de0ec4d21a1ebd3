/*
 * Runs the Relic Conquest round on the server and prepares the images and overlay for it on a
 * client. The server constructor loads the settings, scans the level for spawn groups, drop points
 * and relic spawn points, and then gives each spawn point an unused relic definition; every step
 * needs the one before it. From then on Update advances the countdowns and moves each relic
 * through pickup, drop and capture. mActive gates the play itself: a failed setup clears it, while
 * respawns, capture bonuses and the restart countdown go on without it. A countdown of -1 is one
 * that is not running.
 */
#include "server/relicConquest.h"

#include "app/application.h"
#include "app/language.h"
#include "creatures/bonusModifier.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "platform/graphics/device3D.h"
#include "server/gameLog.h"
#include "server/guiRelicConquestWindowInterface.h"
#include "server/relic.h"
#include "server/server.h"
#include "util/log.h"
#include "util/random.h"
#include "world/compoundObject.h"
#include "world/compoundObjectPart.h"
#include "world/relicConquestSpawnGroupPart.h"
#include "world/relicConquestSpawnPointPart.h"
#include "world/world.h"

#include <cstring>

// Hook through which the overlay window is made. While it is null, a client world simply has no
// overlay.
GUIRelicConquestWindowInterface* (*gCreateGUIRelicConquestWindow)(const char* name) = nullptr;

namespace
{
// Compares with regard to case. For "abc_spawn.co" and "_spawn.co" the lengths are 12 and 9, so
// the comparison starts at offset 3. An empty suffix matches nothing; otherwise a suffix left
// blank in the settings would turn every object of the level into a spawn or drop point.
bool EndsWith(const char* text, const char* suffix)
{
    if (text == nullptr || suffix == nullptr || suffix[0] == '\0')
    {
        return false;
    }
    const size_t length = std::strlen(text);
    const size_t suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

// The first element of that name in the whole document, or null.
XMLNode* FirstElement(XMLDocument& document, const char* name)
{
    XMLNodeList* list = document.GetChildren(name);
    return list->Length() > 0 ? list->Get(0) : nullptr;
}
} // namespace

// Releases the references that Load took when it created the two modifiers.
RelicSettings::~RelicSettings()
{
    if (mCarrierBonus != nullptr)
    {
        mCarrierBonus->Release();
    }
    if (mCaptureBonus != nullptr)
    {
        mCaptureBonus->Release();
    }
}

// Fills the settings from the file. False comes back only when the document cannot be loaded, and
// then none of the values below has been read.
bool RelicConquestSettings::Load(const char* path)
{
    if (!mDocument.Load(path))
    {
        LogError("%s was not found or does not parse", path);
        return false;
    }
    // The document stands for its root element.
    XMLNode* root = &mDocument;
    mSpawnPointFileNameSuffix.Set(root->GetAttribute("spawnPointFileNameSuffix"));
    mDropPointPickupTime = root->GetAttributeFloat("dropPointPickupTime");
    mSpawnPointPickupTime = root->GetAttributeFloat("spawnPointPickupTime");
    mDroppedPickupTime = root->GetAttributeFloat("droppedPickupTime");
    // A limit of 0 switches the round clock off, since Update then leaves out UpdateRoundTime.
    mRoundTimeLimit = root->GetAttributeFloat("roundTimeLimit");
    mExtendTimeLimit = root->GetAttributeFloat("extendTimeLimit");
    mRespawnTime = root->GetAttributeFloat("respawnTime");
    mSpawnGroupConquestTime = root->GetAttributeFloat("spawnGroupConquestTime");
    mFirstRelicUnlockTime = root->GetAttributeFloat("firstRelicUnlockTime");
    mNextRelicUnlockTime = root->GetAttributeFloat("nextRelicUnlockTime");
    mStartTime = root->GetAttributeFloat("startTime");
    mInactivityKickTime = root->GetAttributeFloat("inactivityKickTime");

    // The first team element is the Light team; every later one the Dark.
    XMLNodeList* teams = mDocument.GetChildren("team");
    for (int i = 0; i < teams->Length(); ++i)
    {
        XMLNode* team = teams->Get(i);
        // The slot numbers match those of RelicConquest's own teams, where ScanLevel gives slot 0
        // to groups owned by "Light" and slot 1 to those of "Dark". The order of the team elements
        // therefore matters.
        RelicTeamSettings& slot = mTeams[i == 0 ? 0 : 1];
        slot.mName.Set(team->GetAttribute("name"));
        slot.mDropPointFileNameSuffix.Set(team->GetAttribute("dropPointFileNameSuffix"));
    }

    XMLNode* captureBonuses = FirstElement(mDocument, "captureBonuses");
    XMLNode* carrierBonuses = FirstElement(mDocument, "carrierBonuses");
    XMLNodeList* relics = mDocument.GetChildren("relic");
    for (int i = 0; i < relics->Length(); ++i)
    {
        XMLNode* element = relics->Get(i);
        auto relic = std::make_unique<RelicSettings>();
        relic->mName.Set(element->GetAttribute("name"));
        relic->mAnimationScriptName.Set(element->GetAttribute("animationScriptName"));
        relic->mCompoundObjectFileName.Set(element->GetAttribute("compoundObjectFileName"));
        relic->mDroppedCompoundObjectFileName.Set(element->GetAttribute("droppedCompoundObjectFileName"));
        relic->mCapturedCompoundObjectFileName.Set(element->GetAttribute("capturedCompoundObjectFileName"));
        relic->mCaptureBonusDuration = element->GetAttributeFloat("captureBonusDuration");
        XMLNodeList* effects = element->GetChildren("carrierEffect");
        // This points into mDocument instead of copying the element. AttachRelicKind reads it
        // during play, so the document has to stay loaded as long as the relics are in use.
        relic->mCarrierEffect = effects->Length() > 0 ? effects->Get(0) : nullptr;
        // Each relic gets modifier objects of its own, though all are loaded from the same two
        // elements of the document. Without such an element the modifier stays as it was
        // constructed.
        relic->mCaptureBonus = new GenericBonusModifier();
        relic->mCarrierBonus = new GenericBonusModifier();
        if (captureBonuses != nullptr)
        {
            relic->mCaptureBonus->Load(*captureBonuses);
        }
        if (carrierBonuses != nullptr)
        {
            relic->mCarrierBonus->Load(*carrierBonuses);
        }
        mRelics.push_back(std::move(relic));
    }
    return true;
}

GameMode* CreateRelicConquest(World* world)
{
    return new RelicConquest(world);
}

// Sets up by the kind of world: images and overlay for a client, the whole game for a server.
// Countdowns start at -1, so Update does not touch them until they are given a time.
RelicConquest::RelicConquest(World* world)
    : GameMode(world, "RelicConquest"), mStartCountdown(-1.0f), mRoundEndTime(0.0f), mOverlay(nullptr), mActive(false),
      mNextRelicWarning(false), mTenMinuteWarning(false), mFiveMinuteWarning(false), mOneMinuteWarning(false),
      mTickTime(0.0f), mRestartCountdown(-1.0f), mNextUnlock(-1.0f), mRoundStartTime(0.0f), mRelicsUnlocked(0),
      mLog(nullptr), mCapturedCounts{0, 0}
{
    mDropPointLabel.Set(Language::Translate("rc.dropPoint"));
    mRelicLabel.Set(Language::Translate("rc.relic"));

    if (IsClientWorld())
    {
        // The images come out of the interface's texture, through the
        // device's cache; without a device (a test's client world) they stay
        // empty.
        mInterfaceTexture =
            gApplication.mDevice != nullptr ? gApplication.mDevice->GetTexture("system/textures/gameGUI.dds") : nullptr;
        Texture* texture = mInterfaceTexture;
        static const float kMarkerCells[10][2] = {{281, 528}, {206, 528}, {231, 528}, {256, 528}, {303, 528},
                                                  {303, 560}, {303, 592}, {303, 624}, {303, 656}, {332, 560}};
        for (int i = 0; i < 10; ++i)
        {
            mMarkers[i].mTexture = texture;
            mMarkers[i].SetPixels(kMarkerCells[i][0], kMarkerCells[i][1], 24.0f, 24.0f);
        }
        // Stays null when no hook is set. The destructor deletes the window.
        mOverlay = gCreateGUIRelicConquestWindow != nullptr ? gCreateGUIRelicConquestWindow("RelicConquest") : nullptr;
        if (mOverlay != nullptr)
        {
            mOverlay->mMode = this;
            static const float kCells[8][4] = {{628, 630, 396, 216}, {628, 400, 396, 216}, {976, 256, 48, 48},
                                               {880, 256, 48, 48},   {928, 256, 48, 48},   {976, 304, 48, 48},
                                               {880, 304, 48, 48},   {928, 304, 48, 48}};
            for (int i = 0; i < 8; ++i)
            {
                mOverlay->mImages[i].mTexture = texture;
                mOverlay->mImages[i].SetPixels(kCells[i][0], kCells[i][1], kCells[i][2], kCells[i][3]);
            }
        }
    }
    if (!IsServerWorld())
    {
        return;
    }

    // Set before anything can fail, because FailSetup reports a failure by clearing it. Setting it
    // later would hide a failed load.
    mActive = true;
    if (!mSettings.Load(kSettingsFile))
    {
        FailSetup("ERROR: Relic Conquest could not read its settings");
    }
    Server* server = GetGameServer();
    // The log is made even after a failed load. Without a game server its game id is 0.
    mLog = new GameLog(server != nullptr ? server->mGameId : 0, String("RelicConquest"));
    // A second pointer to the same log. mLog is the one that owns it, and the destructor clears
    // both.
    mGameLog = mLog;
    for (int slot = 0; slot < 2; ++slot)
    {
        mTeams[slot].mName.Set(mSettings.mTeams[slot].mName);
    }
    mNextUnlock = -1.0f;
    // Update holds back the balancing of bots until this countdown is back at -1.
    mStartCountdown = mSettings.mStartTime;
    // Without the settings there are no file name suffixes to search the level with.
    if (mActive)
    {
        ScanLevel();
    }
    // The scan may have failed too, and relics are placed only in a level with matching spawn and
    // drop points.
    if (mActive)
    {
        PlaceRelics();
    }
}

// Relics go before the spawn points they point to. The log is written to its file before it is
// deleted, so the record of a game is saved when its mode goes away.
RelicConquest::~RelicConquest()
{
    // A relic still in the world leaves it with the world.
    mRelics.clear();
    mSpawnPoints.clear();
    mRespawnList.clear();
    mCaptureBonuses.clear();
    mSpawnGroups.clear();
    if (mLog != nullptr)
    {
        mLog->WriteFile();
        delete mLog;
        mLog = nullptr;
        mGameLog = nullptr;
    }
    // The overlay's images point to the interface texture, so the window goes before the texture
    // is released.
    delete mOverlay;
    mOverlay = nullptr;
    if (mInterfaceTexture != nullptr && gApplication.mDevice != nullptr)
    {
        gApplication.mDevice->Release(mInterfaceTexture);
    }
    mClientRelics.clear();
    mClientSpawnGroups.clear();
    mCarriers.clear();
}

// False without a world, as is IsClientWorld; a mode without a world thus does neither setup, and
// its Update returns at once.
bool RelicConquest::IsServerWorld() const
{
    return mWorld != nullptr && mWorld->mMode == World::kServer;
}

bool RelicConquest::IsClientWorld() const
{
    return mWorld != nullptr && mWorld->mMode == World::kClient;
}

// Null when there is no world or the world's server is not a Server. Callers test for it and leave
// out the message or request.
Server* RelicConquest::GetGameServer() const
{
    return mWorld != nullptr ? dynamic_cast<Server*>(mWorld->GetServer()) : nullptr;
}

// Logs the text with ", game mode unavailable" after it and switches the mode off. It does not
// stop the caller, which has to return by itself or test mActive.
void RelicConquest::FailSetup(const char* text)
{
    String line(text);
    line.Append(", game mode unavailable\n");
    WriteLogText(line.GetText());
    mActive = false;
}

// Sorts the level's compound objects in one pass and then checks that the result is playable. The
// roles are tested one after the other, so a single object can be a spawn group, a drop point and
// a relic spawn point at once.
void RelicConquest::ScanLevel()
{
    for (unsigned i = 0; i < mWorld->mObjects.Size(); ++i)
    {
        WorldObject* worldObject = mWorld->mObjects[i];
        if (worldObject->mWorldId.GetType() != WorldId::COMPOUND_OBJECT)
        {
            continue;
        }
        CompoundObject* object = static_cast<CompoundObject*>(worldObject);
        // An object without a file name gets the empty text, which ends with no suffix.
        const char* fileName = object->mFileName != nullptr ? object->mFileName : "";

        RelicConquestSpawnGroupPart* groupPart = nullptr;
        for (CompoundObjectPart* part : object->mParts)
        {
            if (part->mType == CompoundObjectPart::TYPE_RELIC_CONQUEST_SPAWN_GROUP)
            {
                groupPart = static_cast<RelicConquestSpawnGroupPart*>(part);
                // Only the first spawn group part of an object counts; its spawn points are
                // gathered below from all the object's parts.
                break;
            }
        }
        if (groupPart != nullptr)
        {
            auto group = std::make_unique<RelicSpawnGroup>();
            group->mObject = object;
            group->mCanBeConquered = groupPart->mCanBeConquered;
            // An owner other than "Light" or "Dark", in whatever case, leaves mOwner at its
            // initial value. Such a group does not help to meet the check for both teams below.
            const char* owner = groupPart->mInitiallyOwnedBy != nullptr ? groupPart->mInitiallyOwnedBy : "";
            if (String::TextEqualsNoCase(owner, "Light"))
            {
                group->mOwner = &mTeams[0];
            }
            else if (String::TextEqualsNoCase(owner, "Dark"))
            {
                group->mOwner = &mTeams[1];
            }
            for (CompoundObjectPart* part : object->mParts)
            {
                if (part->mType == CompoundObjectPart::TYPE_RELIC_CONQUEST_SPAWN_POINT)
                {
                    RelicSpawnPosition position;
                    position.mPosition = part->mWorldPosition;
                    // The position is already in world space, but the rotation is relative to the
                    // object and needs the object's turn added: 0.5 on a part of an object turned
                    // by 1.0 gives 1.5.
                    position.mRotation =
                        static_cast<RelicConquestSpawnPointPart*>(part)->mRotation + object->mRotation.y;
                    group->mPositions.push_back(position);
                }
            }
            // A group without a place to stand could never be spawned at.
            if (group->mPositions.empty())
            {
                LogError("RelicConquest: spawn group \"%s\" (%s) has no spawn points and is left out",
                         object->mName != nullptr ? object->mName : "", fileName);
            }
            else
            {
                mSpawnGroups.push_back(std::move(group));
            }
        }

        for (int slot = 0; slot < 2; ++slot)
        {
            if (EndsWith(fileName, mSettings.mTeams[slot].mDropPointFileNameSuffix.GetText()))
            {
                auto drop = std::make_unique<RelicDropPoint>();
                drop->mPosition = object->mPosition;
                drop->mColour = object->mColorIndex;
                drop->mTeam = &mTeams[slot];
                drop->mObject = object;
                mTeams[slot].mDropPoints.push_back(std::move(drop));
                // One object is a drop point for one team only. Should both suffixes match, slot 0
                // gets it.
                break;
            }
        }

        if (EndsWith(fileName, mSettings.mSpawnPointFileNameSuffix.GetText()))
        {
            auto point = std::make_unique<RelicSpawnPoint>();
            // The base name is the file name without the suffix: "abc_spawn.co" without
            // "_spawn.co" keeps its first 3 characters. The match above ensures that the
            // subtraction cannot go below zero.
            point->mBaseName.AppendRange(
                fileName, 0, unsigned(std::strlen(fileName) - mSettings.mSpawnPointFileNameSuffix.GetLength()));
            point->mPosition = object->mPosition;
            point->mRotation = object->mRotation;
            point->mColour = object->mColorIndex;
            mSpawnPoints.push_back(std::move(point));
        }
    }

    bool light = false;
    bool dark = false;
    for (std::unique_ptr<RelicSpawnGroup>& group : mSpawnGroups)
    {
        light = light || group->mOwner == &mTeams[0];
        dark = dark || group->mOwner == &mTeams[1];
    }
    // Each team needs at least one group of its own from the start, or its players would have
    // nowhere to appear.
    if (!light || !dark)
    {
        FailSetup("ERROR: Relic Conquest could not locate player spawn groups for both teams");
        return;
    }
    if (mSpawnPoints.empty())
    {
        String text("ERROR: Relic Conquest could not locate any spawn points, expected to find atleast one object "
                    "ending with ");
        text.Append(mSettings.mSpawnPointFileNameSuffix);
        FailSetup(text.GetText());
        return;
    }
    // Each team needs exactly as many drop points as there are relic spawn points: 3 spawn points
    // call for 3 drop points on either side.
    if (mSpawnPoints.size() != mTeams[0].mDropPoints.size() || mSpawnPoints.size() != mTeams[1].mDropPoints.size())
    {
        FailSetup("ERROR: Relic Conquest detected a non matching number of spawn and drop points");
        return;
    }
}

// Gives each spawn point a relic, using no definition twice. A random one is tried first; if it is
// taken, the first free one in document order is used instead.
void RelicConquest::PlaceRelics()
{
    const int definitions = int(mSettings.mRelics.size());
    for (std::unique_ptr<RelicSpawnPoint>& point : mSpawnPoints)
    {
        RelicSettings* chosen = nullptr;
        if (definitions > 0)
        {
            // Maps a draw of 0 to 32767 onto the definitions. With 5 of them the divisor is 6553 +
            // 1 = 6554, so 20000 gives 3 and 32767 gives 4. Without the + 1 the highest draw would
            // give 5, one past the end.
            const int index = Rand15() / (32767 / definitions + 1);
            chosen = mSettings.mRelics[index].get();
            if (chosen->mInUse)
            {
                chosen = nullptr;
                for (std::unique_ptr<RelicSettings>& definition : mSettings.mRelics)
                {
                    if (!definition->mInUse)
                    {
                        chosen = definition.get();
                        break;
                    }
                }
            }
        }
        // More spawn points than relics: the rest stay empty.
        if (chosen == nullptr)
        {
            LogError("RelicConquest: no unused relic definition for the spawn point at %.1f %.1f %.1f; it stays empty",
                     point->mPosition.x, point->mPosition.y, point->mPosition.z);
            continue;
        }
        auto relic = std::make_unique<RelicState>();
        relic->mName.Set(chosen->mName);
        relic->mAnimationScriptName.Set(chosen->mAnimationScriptName);
        relic->mCompoundObjectFileName.Set(chosen->mCompoundObjectFileName);
        relic->mDroppedCompoundObjectFileName.Set(chosen->mDroppedCompoundObjectFileName);
        relic->mCapturedCompoundObjectFileName.Set(chosen->mCapturedCompoundObjectFileName);
        relic->mCaptureBonusDuration = chosen->mCaptureBonusDuration;
        relic->mCarrierBonus = chosen->mCarrierBonus;
        relic->mCaptureBonus = chosen->mCaptureBonus;
        relic->mCarrierEffect = chosen->mCarrierEffect;
        chosen->mInUse = true;
        // These plain pointers stay valid because mSpawnPoints holds each point in its own
        // allocation. Update takes the relic's place from mSpawnPoint while nobody carries it.
        relic->mHomeSpawnPoint = point.get();
        relic->mSpawnPoint = point.get();
        relic->mPosition = point->mPosition;
        point->mRelic = relic.get();
        // CreateSpawnDisplay loads the model named here, so the name has to be set before the
        // call.
        point->mRelicObjectFile.Set(chosen->mCompoundObjectFileName);
        mRelics.push_back(std::move(relic));
        CreateSpawnDisplay(point.get());
        // The model may have failed to load. The relic exists all the same, only without a
        // display.
        if (point->mDisplay.Get() != nullptr)
        {
            point->mDisplay->StartAnimationByName("RelicLocked", 0.0f);
        }
    }
}

// Puts the relic's model on its spawn point in place of an earlier one. The old display is removed
// before the new one is loaded, so a file that does not load leaves the point without any.
void RelicConquest::CreateSpawnDisplay(RelicSpawnPoint* point)
{
    if (point->mDisplay.Get() != nullptr)
    {
        mWorld->RemoveObject(point->mDisplay.Get());
        point->mDisplay = nullptr;
    }
    CompoundObject* display = new CompoundObject(mWorld);
    if (!display->LoadFile(point->mRelicObjectFile.GetText()))
    {
        LogError("RelicConquest: relic object \"%s\" does not load", point->mRelicObjectFile.GetText());
        display->Release();
        return;
    }
    display->mRotation = point->mRotation;
    display->mColorIndex = point->mColour;
    display->SetPosition(point->mPosition.x, point->mPosition.y, point->mPosition.z);
    point->mDisplay = display;
    mWorld->AddObject(display);
    // Drops the reference from creation; the display now lives by the holds of the world and the
    // spawn point.
    display->Release();
}

// Brings a relic's power to a new holder. The first successful call creates the Relic; later ones
// move that same object, so its timers and drawn values carry on. A definition without a
// carrierEffect element has no power and nothing happens.
void RelicConquest::AttachRelicKind(RelicState* relic, WorldObject* holder)
{
    if (relic->mCarrierEffect == nullptr)
    {
        return;
    }
    const char* id = relic->mCarrierEffect->GetAttribute("id");
    if (relic->mRelic.Get() != nullptr)
    {
        // The holder has to be of the other sort than the present one: a compound object for a
        // carried relic, a creature for one on the ground.
        relic->mRelic->SetCarrierOrGround(holder);
        return;
    }
    Relic* created = CreateRelicKind(id, mWorld, holder);
    if (created == nullptr)
    {
        LogError("Relic \"%s\" referenced for relic \"%s\" doesn't exist", id, relic->mName.GetText());
        return;
    }
    // Settings are read before the relic joins the world, so the world never updates one that is
    // not configured. After a failure mRelic stays null and the next call tries again.
    if (created->LoadSettings(*relic->mCarrierEffect))
    {
        relic->mRelic = created;
        mWorld->AddObject(created);
    }
    else
    {
        LogError("Relic \"%s\" referenced for relic \"%s\" failed to load settings from configuration node", id,
                 relic->mName.GetText());
    }
    // Gives up the creation reference on both paths. A relic that failed to load has no other
    // holder here.
    created->Release();
}

// One server tick. Countdowns come first, then the relics one by one, then the players and the
// conquest of spawn groups. The steps before the first plain test of mActive also run for a mode
// that is switched off.
void RelicConquest::Update(float dt)
{
    if (!IsServerWorld())
    {
        return;
    }
    // Kept for the steps below that are called without dt.
    mTickTime = dt;
    mKillTracker.Update(dt, mWorld);
    UpdateInactivityAndBots();
    UpdateStartCountdown();
    if (mActive && mStartCountdown == -1.0f)
    {
        if (Server* server = GetGameServer())
        {
            server->BalanceBots();
        }
    }
    UpdateRespawns();
    if (mSettings.mRoundTimeLimit != 0.0f)
    {
        UpdateRoundTime();
    }
    if (mNextUnlock != -1.0f && mActive)
    {
        mNextUnlock -= dt;
        // Announced once, as the flag stays set after it. At 59.98 seconds the rounding gives 60
        // and the text becomes "%rc.nextRelic|in=60%".
        if (mNextUnlock < 60.0f && !mNextRelicWarning)
        {
            mNextRelicWarning = true;
            mText.Set("%rc.nextRelic|in=");
            mText.AppendUnsigned(unsigned(mNextUnlock + 0.5f));
            mText.Append("%");
            BroadcastText(mText.GetText());
        }
        if (mNextUnlock < 0.0f)
        {
            UnlockNextRelic();
        }
    }
    if (mRestartCountdown != -1.0f)
    {
        mRestartCountdown -= dt;
        if (mRestartCountdown < 0.0f)
        {
            // Stopped before the request, so the end of the game is asked for once and not on
            // every later tick.
            mRestartCountdown = -1.0f;
            if (Server* server = GetGameServer())
            {
                server->RequestEndOfGame();
            }
        }
    }
    UpdateCaptureBonuses();
    if (!mActive)
    {
        return;
    }
    // mActive is tested again for each relic, so that nothing more is picked up or captured once a
    // step has ended the play.
    for (unsigned i = 0; i < mRelics.size() && mActive; ++i)
    {
        RelicState* relic = mRelics[i].get();
        // The position is refreshed before the pickup and capture steps. A relic with no carrier,
        // spawn point or capture place keeps its last position, which is where it was dropped.
        if (relic->mCarrier.Get() != nullptr)
        {
            relic->mPosition = relic->mCarrier->mPosition;
        }
        else if (relic->mSpawnPoint != nullptr)
        {
            relic->mPosition = relic->mSpawnPoint->mPosition;
        }
        else if (relic->mCapturedAt != nullptr)
        {
            relic->mPosition = relic->mCapturedAt->mPosition;
        }
        UpdatePickup(relic);
        // Read after UpdatePickup, which may have changed the carrier. A dead or invisible carrier
        // loses the relic before the capture step, so it cannot capture in the same tick.
        Creature* carrier = relic->mCarrier.Get();
        if (carrier != nullptr && (!carrier->IsAlive() || carrier->mInvisible > 0))
        {
            DropRelic(relic);
        }
        UpdateCapture(relic);
    }
    if (!mActive)
    {
        return;
    }
    for (unsigned i = 0; i < mWorld->mCreatures.Size(); ++i)
    {
        UpdatePlayerInteraction(mWorld->mCreatures[i]);
    }
    UpdateConquests();
}

// Anything but "Light", compared without regard to case, gives slot 1, and so does null.
int RelicConquest::SlotOfTeamName(const char* name)
{
    return name != nullptr && String::TextEqualsNoCase(name, "Light") ? 0 : 1;
}

// Null for a creature that is in neither team.
RelicConquestTeam* RelicConquest::TeamOfCreature(Creature* creature)
{
    RelicConquestMember* member = FindMember(creature);
    return member != nullptr ? member->mTeam : nullptr;
}

// Everything but the first team gives the first team, null included, so callers check the result
// of TeamOfCreature before passing it on.
RelicConquestTeam* RelicConquest::OtherTeam(RelicConquestTeam* team)
{
    return team == &mTeams[0] ? &mTeams[1] : &mTeams[0];
}

RelicConquestMember* RelicConquest::FindMember(Creature* creature)
{
    return creature != nullptr ? FindMemberById(creature->mWorldId) : nullptr;
}

// Members are matched by the value of the world id and not by creature pointer, so a member can be
// found without its creature at hand. The result belongs to its team and is null when nobody has
// the id.
RelicConquestMember* RelicConquest::FindMemberById(WorldId id)
{
    for (RelicConquestTeam& team : mTeams)
    {
        for (std::unique_ptr<RelicConquestMember>& member : team.mMembers)
        {
            if (member->mCreatureId == id.GetValue())
            {
                return member.get();
            }
        }
    }
    return nullptr;
}

// The four states are counters, so the change is added and other causes of the same state keep
// their share. Each call with 1 needs a later one with -1, or the creature stays disabled.
void RelicConquest::ChangeDisablingCounters(Creature* creature, int change)
{
    creature->mImmobilized += change;
    creature->mDisarmed += change;
    creature->mSilenced += change;
    creature->mExhausted += change;
}

void RelicConquest::BroadcastText(const char* text)
{
    if (Server* server = GetGameServer())
    {
        server->BroadcastMessage(0xFFFFFFFFu, text);
    }
}

// Sends the text to one creature's player, in red or else in white; without a game server nothing
// is sent.
void RelicConquest::TellCreature(Creature* creature, const char* text, bool red)
{
    if (Server* server = GetGameServer())
    {
        server->SendCreatureMessage(creature, red ? 0xFFFF0000u : 0xFFFFFFFFu, text);
    }
}
