#include "modeServer.h"

#include "app/language.h"
#include "creatures/action.h"
#include "creatures/bonusModifier.h"
#include "creatures/creature.h"
#include "creatures/skill.h"
#include "platform/net/netPlayer.h"
#include "platform/storage/storage.h"
#include "server/gameMode.h"
#include "server/guiTutorialBoxInterface.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "server/tutorial.h"
#include "util/crc32.h"
#include "world/compoundObject.h"
#include "world/mapWindowInterface.h"
#include "world/particleSystemManager.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr float kTick = 0.1f;

// What the box was told at one step start.
struct BoxShown
{
    std::string button;
    std::string upper;
    std::string lower;
    std::string position;
};

// A tutorial box that keeps what the mode shows in it.
class RecordingBox : public GUITutorialBoxInterface
{
public:
    void SetButton(const char* caption) override { mButton = caption; }
    void SetText(const char* upperKey, const char* lowerKey, const char* position) override
    {
        mShown.push_back({mButton, upperKey, lowerKey, position});
    }
    void Destroy() override { delete this; }

    std::string mButton;
    std::vector<BoxShown> mShown;
};

RecordingBox* gBox = nullptr;
GUITutorialBoxInterface* MakeRecordingBox(const char*)
{
    gBox = new RecordingBox();
    return gBox;
}

// Where the client's next-step messages go.
std::function<void(NetPacket&)> gToServer;
void SendToServer(NetPacket& packet)
{
    if (gToServer)
    {
        gToServer(packet);
    }
}

std::string Text(const std::vector<uint8_t>& payload)
{
    return std::string(payload.begin(), payload.end() - (payload.empty() || payload.back() != 0 ? 0 : 1));
}

std::vector<uint8_t> TextPayload(const char* text)
{
    std::vector<uint8_t> bytes(text, text + std::strlen(text));
    bytes.push_back(0);
    return bytes;
}

uint32_t ReadUInt32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

float GroundDistance(const Vector3& a, const Vector3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The shipped tutorial hosted on its level with one player, and the
// player's client: a client world whose tutorial shows each step in a box
// and whose button sends the next-step message back through the server's
// message handling. The player's orders travel as the client's messages.
class TutorialGame
{
public:
    // The shipped settings, or the given ones in their place.
    explicit TutorialGame(const std::string& settings = "")
    {
        if (!settings.empty())
        {
            mServer.WriteSystemFile("tutorialSettings.xml", settings);
        }
        mLoaded = mServer.Load("tutorial");
        mMode = dynamic_cast<Tutorial*>(mServer.Mode());
        gCreateGUITutorialBox = MakeRecordingBox;
        gSendTutorialMessage = SendToServer;
        mClient = dynamic_cast<Tutorial*>(CreateGameMode("Tutorial", &mClientWorld));
        mBox = gBox;
        gToServer = [this](NetPacket& packet)
        {
            const uint8_t* bytes = packet.GetMessageBytes();
            if (packet.GetSize() > 2)
            {
                mPressed.emplace_back(reinterpret_cast<const char*>(bytes) + 2);
            }
            Deliver(packet);
        };
    }
    ~TutorialGame()
    {
        delete mClient;
        // A client world's objects cache their particle systems with the
        // textures of this game's device, which goes with the server.
        gParticleSystemManager.Clear();
        gCreateGUITutorialBox = nullptr;
        gSendTutorialMessage = nullptr;
        gToServer = nullptr;
        gBox = nullptr;
    }
    TutorialGame(const TutorialGame&) = delete;
    TutorialGame& operator=(const TutorialGame&) = delete;

    void Join()
    {
        mPlayer = mServer.JoinPlayer("Light");
        Sync();
    }

    // The written message as the transport hands it over from the player.
    void Deliver(NetPacket& written)
    {
        NetPacket received;
        received.SetBytes(written.GetMessageBytes(), written.GetSize());
        received.MarkReceived();
        received.SetSender(mServer.PlayerOf(mPlayer));
        mServer.mServer.HandlePacket(&received);
    }

    // The client reads the step messages it has not read yet.
    void Sync()
    {
        const std::vector<std::vector<uint8_t>> steps = mServer.ModeMessages(Tutorial::kStepMessage);
        for (; mRead < steps.size(); ++mRead)
        {
            NetPacket packet = ModeServer::AsReceived(Tutorial::kStepMessage, steps[mRead]);
            mClient->HandlePacket(nullptr, &packet);
        }
    }

    // The player presses the box's button.
    void Press()
    {
        Sync();
        mClient->NextStep();
        Sync();
    }

    bool Tick()
    {
        const bool running = mServer.Tick(kTick);
        Sync();
        return running;
    }

    // Ticks until the condition holds or the game seconds run out.
    bool TickUntil(const std::function<bool()>& condition, float seconds)
    {
        for (float run = 0.0f; run < seconds; run += kTick)
        {
            if (condition())
            {
                return true;
            }
            Tick();
        }
        return condition();
    }

    const char* Step() const { return mMode->mCurrentStep != nullptr ? mMode->mCurrentStep->mId.GetText() : ""; }
    bool StepIs(const char* id) const { return std::string(Step()) == id; }

    void MoveTo(const Vector3& to)
    {
        SetDesiredPositionMessage message;
        message.mId = mPlayer->mWorldId.GetValue();
        message.mDestination = to;
        NetPacket packet;
        message.Write(packet);
        Deliver(packet);
    }

    // Aims at a creature or an object; attack also goes for it (walks to
    // an object and uses it).
    void Target(WorldObject* target, bool attack)
    {
        SetTargetMessage message;
        message.mId = mPlayer->mWorldId.GetValue();
        message.mTarget = target->mWorldId.GetValue();
        message.mFlag = attack ? 1 : 0;
        NetPacket packet;
        message.Write(packet);
        Deliver(packet);
    }

    // Queues the player's skill action on an enemy.
    void UseOn(const char* action, Creature* enemy)
    {
        QueueActionMessage queue;
        queue.mId = mPlayer->mWorldId.GetValue();
        queue.mHash = Crc32(action);
        NetPacket packet;
        queue.Write(packet);
        Deliver(packet);
        SetQueuedActionTargetMessage aim;
        aim.mId = queue.mId;
        aim.mKind = TARGET_ENEMY;
        aim.mTarget = enemy->mWorldId.GetValue();
        aim.mPosition = enemy->mPosition;
        NetPacket aimed;
        aim.Write(aimed);
        Deliver(aimed);
    }

    Creature* Named(const char* name) { return mServer.GetWorld()->FindCreatureByName(name); }
    CompoundObject* Object(const String& file) { return mMode->FindObjectByFile(file.GetText()); }

    // Presses on and strikes the opponents down until the step of that id
    // runs.
    bool AdvanceTo(const char* id)
    {
        for (int i = 0; i < 200 && !StepIs(id); ++i)
        {
            const TutorialStep* step = mMode->mCurrentStep;
            if (step == nullptr)
            {
                return false;
            }
            if (step->mCanContinue || step->mCanSkip)
            {
                Press();
                continue;
            }
            for (const TutorialOpponentInfo& info : kTutorialOpponents)
            {
                Creature* opponent = Named(info.name);
                if (opponent != nullptr && opponent->IsAlive() && !String::TextEqualsNoCase(info.team, "Light"))
                {
                    ModeServer::Strike(opponent, mPlayer);
                }
            }
            Tick();
        }
        return StepIs(id);
    }

    // How often the server told the clients that the creature started the
    // action.
    size_t ActionsStarted(Creature* creature, const char* action)
    {
        mServer.mServer.FlushMergePacket();
        size_t count = 0;
        for (const CapturingNetServer::Sent& sent : mServer.mNet.Messages())
        {
            // Type, then the creature's id and the action's name hash.
            if (sent.bytes.size() >= 9 && sent.bytes[0] == PACKET_START_ACTION &&
                ReadUInt32(sent.bytes, 1) == creature->mWorldId.GetValue() &&
                ReadUInt32(sent.bytes, 5) == Crc32(action))
            {
                ++count;
            }
        }
        return count;
    }

    std::vector<std::string> StepMessages() const
    {
        std::vector<std::string> ids;
        for (const std::vector<uint8_t>& payload :
             const_cast<ModeServer&>(mServer).ModeMessages(Tutorial::kStepMessage))
        {
            ids.push_back(Text(payload));
        }
        return ids;
    }

    ModeServer mServer;
    bool mLoaded = false;
    Tutorial* mMode = nullptr;
    World mClientWorld{World::kClient};
    Tutorial* mClient = nullptr;
    RecordingBox* mBox = nullptr;
    Creature* mPlayer = nullptr;
    size_t mRead = 0;
    // The step ids of the next-step messages the client sent, in order.
    std::vector<std::string> mPressed;
};

// A settings file of a few steps; the steps' texts are given whole.
std::string FixtureSettings(const std::string& steps, bool withRelic = true)
{
    std::string xml =
        "<tutorialSettings dropPointFileName=\"data/objects/shrineRelicDropLight.cmp\"\n"
        " outpostFileName=\"data/objects/outpost.cmp\" playerStartingPosition=\"48,-96\"\n"
        " playerStartingRotation=\"90\" attackWitchStartingPosition=\"50,-80\"\n"
        " combatShadowbladeStartingPosition=\"44,-120\" combatShadowbladeSkills=\"Poison,PoisonedStrike\"\n"
        " relicPosition=\"40,-110\" dropPointPosition=\"52,-112\" outpostPosition=\"30,-70\">\n" +
        steps;
    if (withRelic)
    {
        xml += "<relic name=\"Shock Relic\" animationScriptName=\"CarryShockRelic\"\n"
               " compoundObjectFileName=\"data/objects/relics/shock.cmp\"\n"
               " droppedCompoundObjectFileName=\"data/objects/relics/shockDropped.cmp\"\n"
               " capturedCompoundObjectFileName=\"data/objects/relics/shockCaptured.cmp\" />\n";
    }
    return xml + "</tutorialSettings>\n";
}
} // namespace

// The shipped tutorial played through by its player, who does what every
// step asks: walks, attacks, uses a skill, fights beside the ally, takes,
// carries and captures the relic, takes the outpost, and reaches the end.
// The client hears of every step in order and shows each one's texts and
// button in its box.
TEST(Tutorial, APlayerWorksThroughEveryStepToTheEnd)
{
    TutorialGame game;
    ASSERT_TRUE(game.mLoaded);
    ASSERT_NE(game.mMode, nullptr);
    ASSERT_NE(game.mClient, nullptr);
    ASSERT_NE(game.mBox, nullptr);
    ASSERT_TRUE(game.mMode->IsAvailable());
    game.Join();
    Creature* player = game.mPlayer;
    ASSERT_NE(player, nullptr);
    Tutorial& mode = *game.mMode;

    // Welcome: the player stands still at the start until it goes on.
    ASSERT_TRUE(game.StepIs("welcome"));
    EXPECT_NEAR(GroundDistance(player->mPosition, mode.mPlayerStart.mPosition), 0.0f, 0.1f);
    EXPECT_EQ(player->mIncapacitated, 1);
    game.Press();

    ASSERT_TRUE(game.StepIs("thisIsYourCharacter"));
    CompoundObject* pillar = game.Object(Tutorial::kPillarFile);
    ASSERT_NE(pillar, nullptr);
    EXPECT_LT(GroundDistance(pillar->mPosition, player->mPosition), 0.5f);
    game.Press();

    // Movement: free to walk, but no skills yet.
    ASSERT_TRUE(game.StepIs("movement"));
    EXPECT_EQ(game.Object(Tutorial::kPillarFile), nullptr);
    EXPECT_EQ(player->mIncapacitated, 0);
    EXPECT_TRUE(player->IsSilenced());
    EXPECT_TRUE(player->IsExhausted());
    const Vector3 walkTo(player->mPosition.x + 6.0f, 0.0f, player->mPosition.z + 6.0f);
    game.MoveTo(walkTo);
    EXPECT_TRUE(game.TickUntil([&] { return GroundDistance(player->mPosition, walkTo) < 1.0f; }, 30.0f));
    game.Press();

    // Attack: a witch that cannot move or fight back, under a pillar.
    ASSERT_TRUE(game.StepIs("attack"));
    Creature* witch = game.Named("TutorialWitch");
    ASSERT_NE(witch, nullptr);
    EXPECT_GT(witch->mIncapacitated, 0);
    EXPECT_NE(game.Object(Tutorial::kPillarFile), nullptr);
    game.Target(witch, true);
    ASSERT_TRUE(game.TickUntil([&] { return !game.StepIs("attack"); }, 240.0f)) << "the witch still stands";
    EXPECT_FALSE(witch->IsAlive());
    ASSERT_TRUE(game.StepIs("attackCompleted"));
    game.Press();
    EXPECT_EQ(game.Named("TutorialWitch"), nullptr);

    ASSERT_TRUE(game.StepIs("learnAboutSkills"));
    EXPECT_FALSE(player->IsSilenced());
    EXPECT_FALSE(player->IsExhausted());
    game.Press();

    // Use skills: a reaver that fights back; the player uses a skill of its
    // own on it and beats it, and cannot die meanwhile.
    ASSERT_TRUE(game.StepIs("useSkills"));
    Creature* reaver = game.Named("TutorialReaver");
    ASSERT_NE(reaver, nullptr);
    EXPECT_EQ(reaver->mIncapacitated, 0);
    Action* skill = player->GetActionByCrc(Crc32("Bash"));
    ASSERT_NE(skill, nullptr);
    game.Target(reaver, true);
    game.UseOn("Bash", reaver);
    ASSERT_TRUE(game.TickUntil([&] { return !game.StepIs("useSkills"); }, 300.0f)) << "the reaver still stands";
    EXPECT_GE(game.ActionsStarted(player, "Bash"), 1u);
    EXPECT_TRUE(player->IsAlive());
    ASSERT_TRUE(game.StepIs("useSkillsCompleted"));
    game.Press();
    EXPECT_EQ(game.Named("TutorialReaver"), nullptr);

    ASSERT_TRUE(game.StepIs("allySpawn"));
    Creature* ally = game.Named("TutorialTemplar");
    ASSERT_NE(ally, nullptr);
    EXPECT_TRUE(ally->IsAlly(player));
    game.Press();

    // Combat: two opponents at once, with the ally's help.
    ASSERT_TRUE(game.StepIs("combat"));
    Creature* shadowblade = game.Named("TutorialShadowblade");
    Creature* seeker = game.Named("TutorialSeeker");
    ASSERT_NE(shadowblade, nullptr);
    ASSERT_NE(seeker, nullptr);
    ASSERT_TRUE(game.TickUntil(
        [&]
        {
            Creature* next = shadowblade->IsAlive() ? shadowblade : seeker;
            if (next->IsAlive() && player->mTarget.Get() != next)
            {
                game.Target(next, true);
            }
            return !game.StepIs("combat");
        },
        400.0f))
        << "an opponent still stands";
    ASSERT_TRUE(game.StepIs("combatCompleted"));
    game.Press();
    for (const char* name : {"TutorialShadowblade", "TutorialSeeker", "TutorialTemplar"})
    {
        EXPECT_EQ(game.Named(name), nullptr) << name;
    }

    // The relic: shown locked, then unlocked, picked up and carried home.
    ASSERT_TRUE(game.StepIs("relic"));
    CompoundObject* relic = game.Object(mode.mRelic->mCompoundObjectFileName);
    CompoundObject* drop = game.Object(mode.mDropPointFileName);
    ASSERT_NE(relic, nullptr);
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(relic->IsAnimationRunning("RelicLocked"));
    game.Press();
    ASSERT_TRUE(game.StepIs("relicUnlock"));
    EXPECT_TRUE(relic->IsAnimationRunning("RelicUnlocked"));
    game.Target(relic, true);
    ASSERT_TRUE(game.TickUntil([&] { return !game.StepIs("relicUnlock"); }, 60.0f)) << "the relic was not taken";
    ASSERT_TRUE(game.StepIs("relicCarryAndReturn"));
    EXPECT_EQ(mode.mRelic->mCarrier.Get(), player);
    EXPECT_NE(mode.mRelic->mKind.Get(), nullptr);
    EXPECT_EQ(player->mIncapacitated, 0);
    game.MoveTo(drop->mPosition);
    ASSERT_TRUE(game.TickUntil([&] { return !game.StepIs("relicCarryAndReturn"); }, 90.0f))
        << "the relic never reached the drop point: player at " << player->mPosition.x << ", " << player->mPosition.y
        << ", " << player->mPosition.z << ", drop point at " << drop->mPosition.x << ", " << drop->mPosition.y << ", "
        << drop->mPosition.z;
    ASSERT_TRUE(game.StepIs("relicCaptured"));
    EXPECT_EQ(mode.mRelic->mCarrier.Get(), nullptr);
    ASSERT_NE(mode.mRelic->mGroundObject.Get(), nullptr);
    EXPECT_TRUE(
        FileNameCompare(mode.mRelic->mGroundObject->mFileName, mode.mRelic->mCapturedCompoundObjectFileName.GetText()));
    EXPECT_EQ(mode.mRelic->mKind.Get(), nullptr);
    game.Press();
    EXPECT_EQ(game.Object(mode.mRelic->mCompoundObjectFileName), nullptr);
    EXPECT_EQ(game.Object(mode.mDropPointFileName), nullptr);

    // The outpost: taken by standing at it through the conquest.
    ASSERT_TRUE(game.StepIs("outpost"));
    CompoundObject* outpost = game.Object(mode.mOutpostFileName);
    ASSERT_NE(outpost, nullptr);
    game.Target(outpost, true);
    ASSERT_TRUE(game.TickUntil([&] { return !game.StepIs("outpost"); }, 90.0f)) << "the outpost was not taken";
    ASSERT_TRUE(game.StepIs("outpostConquered"));
    EXPECT_TRUE(outpost->IsAnimationRunning("ConqueredByLight"));
    game.Press();
    EXPECT_EQ(game.Object(mode.mOutpostFileName), nullptr);

    // The last step's button ends the game.
    ASSERT_TRUE(game.StepIs("tutorialComplete"));
    EXPECT_FALSE(game.mServer.EndRequested());
    game.Press();
    EXPECT_TRUE(game.mServer.EndRequested());

    // Every step was announced once, in the settings' order, and the box
    // showed each one's texts with its button.
    std::vector<std::string> ids;
    for (const TutorialStep* step : mode.mSteps)
    {
        ids.push_back(step->mId.GetText());
    }
    EXPECT_EQ(game.StepMessages(), ids);
    // The client went on from every step with a continue button, once
    // each, in order; the steps it could skip it did to the end.
    std::vector<std::string> withButton;
    for (const TutorialStep* step : mode.mSteps)
    {
        if (step->mCanContinue)
        {
            withButton.push_back(step->mId.GetText());
        }
    }
    EXPECT_EQ(game.mPressed, withButton);
    ASSERT_EQ(game.mBox->mShown.size(), mode.mSteps.Size());
    for (unsigned i = 0; i < mode.mSteps.Size(); ++i)
    {
        const TutorialStep& step = *mode.mSteps[i];
        const BoxShown& shown = game.mBox->mShown[i];
        EXPECT_EQ(shown.upper, step.mSmallText.GetText()) << step.mId.GetText();
        EXPECT_EQ(shown.lower, step.mBigText.GetText()) << step.mId.GetText();
        EXPECT_EQ(shown.position, step.mBoxPosition.GetText()) << step.mId.GetText();
        EXPECT_EQ(shown.button, step.mCanContinue ? "continue" : step.mCanSkip ? "skip" : "") << step.mId.GetText();
    }
    // Whatever held the player let go of it.
    EXPECT_EQ(player->mIncapacitated, 0);
    EXPECT_EQ(player->mSilenced, 0);
    EXPECT_EQ(player->mExhausted, 0);
    // The tutorial is no match: it keeps no game log, and its end leaves no
    // log file behind.
    EXPECT_EQ(mode.mGameLog, nullptr);
    EXPECT_EQ(game.mServer.StopAndReadLog(), "");
    EXPECT_EQ(ModeServer::ErrorLines(), std::vector<std::string>());
}

// The skip buttons: an unlock skipped hands the relic over at once, a carry
// skipped captures it at the drop point without a second advance, and an
// outpost skipped is taken all the same.
TEST(Tutorial, SkippedStepsFinishWhatTheyStarted)
{
    TutorialGame game;
    ASSERT_TRUE(game.mLoaded);
    game.Join();
    Tutorial& mode = *game.mMode;
    ASSERT_TRUE(game.AdvanceTo("relicUnlock"));
    ASSERT_TRUE(mode.mCurrentStep->mCanSkip);

    game.Press();
    ASSERT_TRUE(game.StepIs("relicCarryAndReturn"));
    EXPECT_EQ(mode.mRelic->mCarrier.Get(), game.mPlayer);
    EXPECT_EQ(game.mPlayer->mIncapacitated, 0);

    game.Press();
    EXPECT_TRUE(game.StepIs("relicCaptured"));
    EXPECT_EQ(mode.mRelic->mCarrier.Get(), nullptr);
    CompoundObject* drop = game.Object(mode.mDropPointFileName);
    ASSERT_NE(drop, nullptr);
    ASSERT_NE(mode.mRelic->mGroundObject.Get(), nullptr);
    EXPECT_LT(GroundDistance(mode.mRelic->mGroundObject->mPosition, drop->mPosition), 0.01f);
    EXPECT_EQ(mode.mRelic->mCaptureTarget.Get(), drop);
    game.Tick();
    EXPECT_TRUE(game.StepIs("relicCaptured"));
    const std::vector<std::string> ids = game.StepMessages();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "relicCaptured"), 1);

    ASSERT_TRUE(game.AdvanceTo("outpost"));
    game.Press();
    ASSERT_TRUE(game.StepIs("outpostConquered"));
    CompoundObject* outpost = game.Object(mode.mOutpostFileName);
    ASSERT_NE(outpost, nullptr);
    EXPECT_TRUE(outpost->IsAnimationRunning("ConqueredByLight"));
    EXPECT_EQ(game.mPlayer->mIncapacitated, 0);
    EXPECT_EQ(ModeServer::ErrorLines(), std::vector<std::string>());
}

// Breaking off the relic pickup lets the player go and stops the channel;
// starting it again takes the full time.
TEST(Tutorial, ABrokenOffPickupReleasesThePlayer)
{
    TutorialGame game;
    ASSERT_TRUE(game.mLoaded);
    game.Join();
    Tutorial& mode = *game.mMode;
    ASSERT_TRUE(game.AdvanceTo("relicUnlock"));
    CompoundObject* relic = game.Object(mode.mRelic->mCompoundObjectFileName);
    ASSERT_NE(relic, nullptr);
    ASSERT_TRUE(mode.StartInteraction(game.mPlayer, relic));
    EXPECT_EQ(mode.mPickupTimer, Tutorial::kPickupSeconds);
    EXPECT_EQ(game.mPlayer->mIncapacitated, 1);
    // A second start while the channel runs holds the player no further.
    mode.StartInteraction(game.mPlayer, relic);
    EXPECT_EQ(game.mPlayer->mIncapacitated, 1);

    Action* interact = game.mPlayer->GetAction("Interact");
    ASSERT_NE(interact, nullptr);
    EXPECT_TRUE(mode.OnTerminateAction(game.mPlayer, interact));
    EXPECT_EQ(mode.mPickupTimer, -1.0f);
    EXPECT_EQ(game.mPlayer->mIncapacitated, 0);
    for (int i = 0; i < 40; ++i)
    {
        game.Tick();
    }
    EXPECT_TRUE(game.StepIs("relicUnlock"));
    EXPECT_EQ(mode.mRelic->mCarrier.Get(), nullptr);
}

// The step machine's rules on a few steps of its own: the button goes on
// only from a step that offers it and only from the step the client shows;
// a goal met before its step ends it at once; the last step's button asks
// for the end every time.
TEST(Tutorial, TheStepMachineGoesOnOnlyByItsRules)
{
    TutorialGame game(FixtureSettings("<step id=\"welcome\" canContinue=\"true\" smallText=\"a\" bigText=\"b\"/>\n"
                                      "<step id=\"attack\" canSkip=\"true\"/>\n"
                                      "<step id=\"movement\" canContinue=\"true\"/>\n"
                                      "<step id=\"attack\"/>\n"
                                      "<step id=\"attackCompleted\" canContinue=\"true\"/>\n"
                                      "<step id=\"goodbye\" canContinue=\"true\"/>\n"));
    ASSERT_TRUE(game.mLoaded);
    ASSERT_TRUE(game.mMode->IsAvailable());
    game.Join();
    Tutorial& mode = *game.mMode;
    ASSERT_TRUE(game.StepIs("welcome"));

    // A press naming another step than the one running changes nothing.
    game.mServer.SendModeMessage(game.mPlayer, Tutorial::kNextStepMessage, TextPayload("movement"));
    EXPECT_TRUE(game.StepIs("welcome"));
    game.Press();
    ASSERT_TRUE(game.StepIs("attack"));
    ASSERT_EQ(mode.mCurrentStep, mode.mSteps[1]);

    // The first attack is skipped: the witch is left standing, and beaten
    // while another step runs, which that step does not notice.
    game.Press();
    ASSERT_TRUE(game.StepIs("movement"));
    Creature* first = game.Named("TutorialWitch");
    ASSERT_NE(first, nullptr);
    ModeServer::Strike(first, game.mPlayer);
    EXPECT_FALSE(first->IsAlive());
    for (int i = 0; i < 10; ++i)
    {
        game.Tick();
    }
    EXPECT_TRUE(game.StepIs("movement"));

    // The second attack's goal is met already: it ends on its first tick.
    game.Press();
    ASSERT_EQ(mode.mCurrentStep, mode.mSteps[3]);
    // Without a button the client cannot go on.
    game.mServer.SendModeMessage(game.mPlayer, Tutorial::kNextStepMessage, TextPayload("attack"));
    EXPECT_EQ(mode.mCurrentStep, mode.mSteps[3]);
    game.Tick();
    ASSERT_TRUE(game.StepIs("attackCompleted"));

    // Ending it clears every witch away, the one left standing too.
    game.Press();
    ASSERT_TRUE(game.StepIs("goodbye"));
    EXPECT_EQ(game.Named("TutorialWitch"), nullptr);

    // The last step stays and asks for the end at every press.
    game.Press();
    EXPECT_TRUE(game.mServer.EndRequested());
    game.mServer.mServer.mNewGameRequested = false;
    game.mServer.SendModeMessage(game.mPlayer, Tutorial::kNextStepMessage, TextPayload("goodbye"));
    EXPECT_TRUE(game.mServer.EndRequested());
    EXPECT_TRUE(game.StepIs("goodbye"));
    EXPECT_EQ(game.StepMessages(),
              (std::vector<std::string>{"welcome", "attack", "movement", "attack", "attackCompleted", "goodbye"}));

    // A malformed press is dropped.
    game.mServer.SendModeMessage(game.mPlayer, Tutorial::kNextStepMessage, {'x', 'y'});
    EXPECT_TRUE(ModeServer::LogHas("malformed next-step message"));
}

// A player who leaves and comes back starts again at the first step, and
// what earlier steps brought in stays in the world.
TEST(Tutorial, ARejoiningPlayerStartsAgainAtTheFirstStep)
{
    TutorialGame game;
    ASSERT_TRUE(game.mLoaded);
    game.Join();
    ASSERT_TRUE(game.AdvanceTo("allySpawn"));
    ASSERT_NE(game.Named("TutorialTemplar"), nullptr);
    game.mServer.mServer.OnDisconnect(game.mServer.PlayerOf(game.mPlayer));
    EXPECT_TRUE(game.StepIs("welcome"));

    game.mRead = 0;
    game.Join();
    ASSERT_NE(game.mPlayer, nullptr);
    EXPECT_TRUE(game.StepIs("welcome"));
    EXPECT_EQ(game.StepMessages().back(), "welcome");
    EXPECT_EQ(game.mPlayer->mIncapacitated, 1);
    EXPECT_NE(game.Named("TutorialTemplar"), nullptr);
    EXPECT_NEAR(GroundDistance(game.mPlayer->mPosition, game.mMode->mPlayerStart.mPosition), 0.0f, 0.1f);
}

// What the settings say: places from "x,z" texts, rotations in degrees,
// the box's placement (absent and present but empty differ), and each
// opponent's skills at the tutorial's level, names the catalogue does not
// know passed over.
TEST(Tutorial, SettingsAreReadAsWritten)
{
    const struct
    {
        const char* text;
        Vector3 position;
    } places[] = {
        {"1.5,-2.25", Vector3(1.5f, 0.0f, -2.25f)},
        {"7", Vector3(0, 0, 0)},
        {"1,2,3", Vector3(0, 0, 0)},
        {"", Vector3(0, 0, 0)},
        {"4,", Vector3(0, 0, 0)},
        {"-3,8", Vector3(-3.0f, 0.0f, 8.0f)},
    };
    // Numbers beyond a float's range are no place either.
    const std::string huge(78, '9');
    for (const std::string& text : {huge + ",2", "3,-" + huge})
        EXPECT_EQ(ParseTutorialPosition(text.c_str()), Vector3(0, 0, 0)) << text;
    for (const auto& place : places)
    {
        const Vector3 read = ParseTutorialPosition(place.text);
        EXPECT_EQ(read.x, place.position.x) << place.text;
        EXPECT_EQ(read.y, 0.0f) << place.text;
        EXPECT_EQ(read.z, place.position.z) << place.text;
    }

    TutorialGame game(FixtureSettings("<step id=\"welcome\" canContinue=\"true\"/>\n"
                                      "<step id=\"combat\" boxPosition=\"\"/>\n"));
    ASSERT_TRUE(game.mLoaded);
    Tutorial& mode = *game.mMode;
    EXPECT_NEAR(mode.mPlayerStart.mRotation, 1.5707963f, 1e-5f);
    EXPECT_EQ(mode.mPlayerStart.mPosition.x, 48.0f);
    EXPECT_EQ(mode.mPlayerStart.mPosition.z, -96.0f);
    ASSERT_EQ(mode.mSteps.Size(), 2u);
    EXPECT_STREQ(mode.mSteps[0]->mBoxPosition.GetText(), "bottom");
    EXPECT_STREQ(mode.mSteps[1]->mBoxPosition.GetText(), "");
    // Skill lists the settings leave out are the built-in ones.
    EXPECT_STREQ(mode.mOpponentSkills[TUTORIAL_SEEKER].GetText(), kTutorialOpponents[TUTORIAL_SEEKER].skills);

    game.Join();
    game.Press();
    ASSERT_TRUE(game.StepIs("combat"));
    Creature* shadowblade = game.Named("TutorialShadowblade");
    ASSERT_NE(shadowblade, nullptr);
    EXPECT_EQ(shadowblade->mTeam, game.mServer.GetWorld()->GetTeam("Dark"));
    EXPECT_TRUE(shadowblade->mIsBot);
    const Skill* poisoned = nullptr;
    for (const Skill* skill : shadowblade->mSkills)
    {
        EXPECT_FALSE(String::TextEqualsNoCase(skill->GetName(), "Poison"));
        if (String::TextEqualsNoCase(skill->GetName(), "PoisonedStrike"))
        {
            EXPECT_EQ(poisoned, nullptr) << "given twice";
            poisoned = skill;
        }
    }
    ASSERT_NE(poisoned, nullptr);
    EXPECT_EQ(poisoned->mLevel, Tutorial::kOpponentSkillLevel);
    // The handicap of 90 lowers its health and every kind of damage by 45%.
    const GenericBonusModifier* handicap = nullptr;
    for (BonusModifier* modifier : shadowblade->mBonusModifiers)
    {
        auto* generic = dynamic_cast<GenericBonusModifier*>(modifier);
        if (generic != nullptr && generic->mHealthBonusPercent != 0.0f)
        {
            handicap = generic;
        }
    }
    ASSERT_NE(handicap, nullptr);
    for (float share : {handicap->mHealthBonusPercent, handicap->mDamageBonusPhysicalPercent,
                        handicap->mDamageBonusMagicPercent, handicap->mDamageBonusPoisonPercent})
    {
        EXPECT_NEAR(share, -0.45f, 1e-6f);
    }
}

// A settings file without steps, or without a relic, is a content error:
// the mode says so and runs nothing, and a player in it comes to no harm.
TEST(Tutorial, SettingsWithoutStepsOrRelicLeaveTheModeUnavailable)
{
    for (const auto& [settings, reason] : {std::pair<std::string, const char*>{FixtureSettings(""), "no steps"},
                                           {FixtureSettings("<step id=\"welcome\"/>\n", false), "no relic"}})
    {
        SCOPED_TRACE(reason);
        TutorialGame game(settings);
        ASSERT_TRUE(game.mLoaded);
        EXPECT_FALSE(game.mMode->IsAvailable());
        EXPECT_EQ(game.mMode->mCurrentStep, nullptr);
        EXPECT_TRUE(ModeServer::LogHas(reason));
        EXPECT_TRUE(ModeServer::LogHas("game mode unavailable"));
        game.Join();
        ASSERT_NE(game.mPlayer, nullptr);
        game.mServer.SendModeMessage(game.mPlayer, Tutorial::kNextStepMessage, TextPayload("welcome"));
        for (int i = 0; i < 20; ++i)
        {
            ASSERT_TRUE(game.Tick());
        }
        EXPECT_TRUE(game.StepMessages().empty());
        EXPECT_TRUE(game.mPlayer->IsAlive());
        EXPECT_EQ(game.mPlayer->mIncapacitated, 0);
    }
}

// On the client a step named by no step of the settings leaves none
// current, and the box keeps its last texts; the button then sends
// nothing.
TEST(Tutorial, TheClientFollowsTheStepsTheServerNames)
{
    TutorialGame game;
    ASSERT_NE(game.mClient, nullptr);
    std::vector<std::vector<uint8_t>> sent;
    gToServer = [&](NetPacket& packet)
    {
        const uint8_t* bytes = packet.GetMessageBytes();
        sent.emplace_back(bytes, bytes + packet.GetSize());
    };
    NetPacket movement = ModeServer::AsReceived(Tutorial::kStepMessage, TextPayload("movement"));
    game.mClient->HandlePacket(nullptr, &movement);
    ASSERT_TRUE(game.mClient->IsCurrentStep("movement"));
    ASSERT_EQ(game.mBox->mShown.size(), 1u);
    EXPECT_EQ(game.mBox->mShown[0].upper, "tutorial.movement.title");

    game.mClient->NextStep();
    ASSERT_EQ(sent.size(), 1u);
    std::vector<uint8_t> expected{PACKET_GAME_MODE, Tutorial::kNextStepMessage};
    for (const char* c = "movement"; *c != '\0'; ++c)
    {
        expected.push_back(uint8_t(*c));
    }
    expected.push_back(0);
    EXPECT_EQ(sent[0], expected);
    EXPECT_EQ(game.mClient->mCurrentStep, nullptr);

    NetPacket unknown = ModeServer::AsReceived(Tutorial::kStepMessage, TextPayload("noSuchStep"));
    game.mClient->HandlePacket(nullptr, &unknown);
    EXPECT_EQ(game.mClient->mCurrentStep, nullptr);
    EXPECT_EQ(game.mBox->mShown.size(), 1u);
    game.mClient->NextStep();
    EXPECT_EQ(sent.size(), 1u);
}

// The client's map shows the relic until it is picked up, the drop point,
// and the outpost, which is marked as taken while its step runs.
TEST(Tutorial, TheMapShowsTheRelicTheDropPointAndTheOutpost)
{
    struct Ping
    {
        const TextureRect* icon;
        float weight;
        std::string label;
    };
    class RecordingMap : public MapWindowInterface
    {
    public:
        void AddPing(float, float, float, const TextureRect* icon, float size, float weight, uint32_t colour, Creature*,
                     const char* text) override
        {
            EXPECT_EQ(size, 24.0f);
            EXPECT_EQ(colour, 0xFFFFFFFFu);
            mPings.push_back({icon, weight, text});
        }
        int GetPingedCreatureCount() const override { return 0; }
        Creature* GetPingedCreature(int) const override { return nullptr; }
        std::vector<Ping> mPings;
    };

    TutorialGame game;
    Tutorial& client = *game.mClient;
    World& world = game.mClientWorld;
    CompoundObject* placed[3] = {};
    const String* files[3] = {&client.mRelic->mCompoundObjectFileName, &client.mDropPointFileName,
                              &client.mOutpostFileName};
    for (int i = 0; i < 3; ++i)
    {
        placed[i] = new CompoundObject(&world);
        ASSERT_TRUE(placed[i]->LoadFile(files[i]->GetText())) << files[i]->GetText();
        world.AddObject(placed[i]);
        placed[i]->Release();
    }

    RecordingMap map;
    client.DrawMapMarkers(&map);
    ASSERT_EQ(map.mPings.size(), 3u);
    EXPECT_EQ(map.mPings[0].icon, &client.mMapIcons[0]);
    EXPECT_EQ(map.mPings[0].label, Language::Translate("rc.relic"));
    EXPECT_EQ(map.mPings[1].icon, &client.mMapIcons[1]);
    EXPECT_EQ(map.mPings[1].label, Language::Translate("rc.dropPoint"));
    EXPECT_EQ(map.mPings[2].icon, &client.mMapIcons[2]);
    EXPECT_EQ(map.mPings[2].label, placed[2]->mName);

    placed[0]->StartAnimationByName("RelicPickedUp", 0.0f);
    NetPacket conquered = ModeServer::AsReceived(Tutorial::kStepMessage, TextPayload("outpostConquered"));
    client.HandlePacket(nullptr, &conquered);
    map.mPings.clear();
    client.DrawMapMarkers(&map);
    ASSERT_EQ(map.mPings.size(), 3u);
    EXPECT_EQ(map.mPings[0].icon, &client.mMapIcons[1]);
    EXPECT_EQ(map.mPings[1].icon, &client.mMapIcons[3]);
    EXPECT_EQ(map.mPings[1].weight, 0.5f);
    EXPECT_EQ(map.mPings[2].icon, &client.mMapIcons[4]);
    EXPECT_EQ(map.mPings[2].weight, 0.6f);
}

// The shipped settings hold every step the script knows, in its order, with
// texts in the language files, and every file they name loads.
TEST(Tutorial, TheShippedSettingsAreComplete)
{
    TutorialGame game;
    ASSERT_TRUE(game.mLoaded);
    // The texts are looked up in the shipped language files: a table an
    // earlier test loaded from a folder of its own would lack them.
    Language::Unload();
    Tutorial& mode = *game.mMode;
    ASSERT_TRUE(mode.IsAvailable());
    const std::vector<std::string> scripted = {
        "welcome",     "thisIsYourCharacter", "movement",      "attack",  "attackCompleted",  "learnAboutSkills",
        "useSkills",   "useSkillsCompleted",  "allySpawn",     "combat",  "combatCompleted",  "relic",
        "relicUnlock", "relicCarryAndReturn", "relicCaptured", "outpost", "outpostConquered",
    };
    size_t next = 0;
    for (const TutorialStep* step : mode.mSteps)
    {
        if (next < scripted.size() && step->mId.Equals(scripted[next].c_str()))
        {
            ++next;
        }
        for (const String* key : {&step->mSmallText, &step->mBigText})
        {
            EXPECT_FALSE(key->IsEmpty()) << step->mId.GetText();
            EXPECT_STRNE(Language::Translate(key->GetText()), key->GetText()) << key->GetText();
        }
    }
    EXPECT_EQ(next, scripted.size());
    EXPECT_STREQ(mode.mSteps[mode.mSteps.Size() - 1]->mId.GetText(), "tutorialComplete");

    ASSERT_NE(mode.mRelic->mCarrierEffect, nullptr);
    EXPECT_STREQ(mode.mRelic->mCarrierEffect->GetAttribute("id"), "StunPulse");
    for (const String* file :
         {&mode.mDropPointFileName, &mode.mOutpostFileName, &mode.mRelic->mCompoundObjectFileName,
          &mode.mRelic->mDroppedCompoundObjectFileName, &mode.mRelic->mCapturedCompoundObjectFileName})
    {
        CompoundObject* object = new CompoundObject(game.mServer.GetWorld());
        EXPECT_TRUE(object->LoadFile(file->GetText())) << file->GetText();
        object->Release();
    }
    CompoundObject* pillar = new CompoundObject(game.mServer.GetWorld());
    EXPECT_TRUE(pillar->LoadFile(Tutorial::kPillarFile));
    pillar->Release();

    // Every opponent gets every skill of its list.
    for (int i = 0; i < TUTORIAL_OPPONENT_COUNT; ++i)
    {
        const std::string list = mode.mOpponentSkills[i].GetText();
        size_t start = 0;
        while (start < list.size())
        {
            size_t end = list.find(',', start);
            end = end == std::string::npos ? list.size() : end;
            const std::string name = list.substr(start, end - start);
            start = end + 1;
            EXPECT_NE(GetSkillClassName(name.c_str()), nullptr) << kTutorialOpponents[i].name << ": " << name;
            // Its table reaches the level the tutorial plays it at.
            const std::string file =
                std::string("data/skills/") + kTutorialOpponents[i].className + "/" + name + ".xml";
            XMLDocument levels;
            ASSERT_TRUE(levels.Load(file.c_str())) << file;
            EXPECT_GE(levels.GetChildren("level")->Length(), Tutorial::kOpponentSkillLevel) << file;
        }
    }
    game.Join();
    EXPECT_EQ(ModeServer::ErrorLines(), std::vector<std::string>());
}
