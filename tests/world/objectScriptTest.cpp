/*
 * Tests the timed event scripts of compound objects directly, without loading a level. Make builds
 * a world, an object and a script from XML text; the tests then step the script with Update and
 * count the objects its events add to the world. That object is never added to the world's list,
 * so the list holds only what events created. The script, the object and the world depend on one
 * another and are taken down in that order.
 */
#include "world/compoundObjectAnimationScript.h"

#include "audio/audioManager3.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "tools/content/oggToneWriter.h"
#include "util/random.h"
#include "util/xmlDocument.h"
#include "world/compoundObject.h"
#include "world/globalState.h"
#include "world/particleSystemManager.h"
#include "world/positionedSound.h"
#include "world/world.h"

#include "levelFixture.h"
#include "worldTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace
{
// A script of text on an object placed at (10, 0, -10) of a world.
class ObjectScripts : public InScratchFolder
{
protected:
    void SetUp() override { InScratchFolder::SetUp(); }
    // The script goes before the object it was made for, and the object before its world. The
    // global pointers are cleared because they refer to things owned by a single test. Some tests
    // also call this between their cases.
    void TearDown() override
    {
        mScript.reset();
        if (mObject != nullptr)
        {
            mObject->Release();
        }
        mWorld.reset();
        gGlobalState.playerCharacter = nullptr;
        gGlobalState.audioManager = nullptr;
        InScratchFolder::TearDown();
    }

    // Checks with EXPECT because ASSERT works only in functions that return nothing. The returned
    // pointer stays owned by mScript and is valid until the next TearDown. Only the first
    // animationScript element is read.
    CompoundObjectAnimationScript* Make(int mode, const std::string& text)
    {
        mWorld = std::make_unique<World>(mode);
        mObject = new CompoundObject(mWorld.get());
        mObject->mPosition = Vector3(10, 0, -10);
        XMLDocument document;
        EXPECT_TRUE(document.ParseText(text.c_str()));
        mScript = std::make_unique<CompoundObjectAnimationScript>(mObject);
        EXPECT_TRUE(mScript->Load(document.GetChildren("animationScript")->Get(0)));
        return mScript.get();
    }

    // Takes the type as a letter: K for shakes, P for particle systems, S for sounds.
    unsigned Count(char type) const
    {
        unsigned n = 0;
        for (WorldObject* object : mWorld->mObjects)
        {
            n += object->mWorldId.GetType() == uint8_t(type);
        }
        return n;
    }

    std::unique_ptr<World> mWorld;
    // Holds the reference from new, given back by Release and not by delete.
    CompoundObject* mObject = nullptr;
    std::unique_ptr<CompoundObjectAnimationScript> mScript;
};

// Two spellings of shake check that case does not matter. The explode event at 9 is no known type;
// had it counted, the length would be 9 instead of 2.
const char* kShakes = R"(<animationScript id="Burst">
  <event type="shake" time="0" power="3" range="8" positionY="2" />
  <event type="Shake" time="0.5" power="1" range="4" fullPowerRange="1" duration="2" />
  <event type="shake" time="2.0" />
  <event type="explode" time="9" />
</animationScript>)";

TEST_F(ObjectScripts, EventsFireInTheirWindowAndTheScriptEnds)
{
    CompoundObjectAnimationScript* script = Make(World::kClient, kShakes);
    // The unknown type is left out and does not lengthen the script.
    EXPECT_EQ(script->mEvents.Size(), 3u);
    EXPECT_EQ(script->mLength, 2.0f);

    // The window is [previous, now): an empty step fires nothing, and the
    // event at 0 waits for the first step that moves the time.
    EXPECT_TRUE(script->Update(0.0f));
    EXPECT_EQ(Count('K'), 0u);
    EXPECT_TRUE(script->Update(0.01f));
    ASSERT_EQ(Count('K'), 1u);
    // The event's offset of 2 is added to the object's position (10, 0, -10).
    EXPECT_EQ(mWorld->mObjects[0]->GetPosition().y, 2.0f);
    EXPECT_EQ(mWorld->mObjects[0]->GetPosition().x, 10.0f);
    // Time goes from 0.01 to 0.6, past the second event at 0.5.
    EXPECT_TRUE(script->Update(0.59f));
    EXPECT_EQ(Count('K'), 2u);
    EXPECT_TRUE(script->Update(1.4f)); // 2.0 exactly: the window is open at its end
    EXPECT_EQ(Count('K'), 2u);
    // Time passes 2.0, so the last event fires in the same step that ends the script. Update's
    // false means ended, and it stays false afterwards.
    EXPECT_FALSE(script->Update(0.1f));
    EXPECT_EQ(Count('K'), 3u);
    EXPECT_TRUE(script->mStopped);
    EXPECT_FALSE(script->Update(0.1f));
}

// StartAt fires the event at 1.0 at once, although the script jumped over it, but not the one
// exactly at 3.0, since the window is open at its end.
TEST_F(ObjectScripts, StartLateFiresWhatWasPassedAndTheRestLater)
{
    CompoundObjectAnimationScript* script = Make(World::kClient, R"(<animationScript id="Late">
      <event type="shake" time="1.0" /><event type="shake" time="3.0" /></animationScript>)");
    script->Reset();
    script->StartAt(3.0f);
    EXPECT_EQ(Count('K'), 1u);
    // The event at the start time fires at the next update, which also
    // passes the script's end.
    EXPECT_FALSE(script->Update(0.1f));
    EXPECT_EQ(Count('K'), 2u);
}

TEST_F(ObjectScripts, TeamFilterAndServerWorlds)
{
    struct Case
    {
        int mode;
        const char* playerTeam; // null: no player
        unsigned shakes;        // of one unnamed and one "light" event
    };
    // Light matches the event's "light" whatever the case. Another team, or no player at all,
    // leaves only the event without a team. A server world makes no shakes.
    const Case cases[] = {
        {World::kClient, "Light", 2},
        {World::kClient, "Dark", 1},
        {World::kClient, nullptr, 1},
        {World::kServer, "Light", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << (c.playerTeam ? c.playerTeam : "none"));
        // The framework has already run SetUp once, so each case first clears away what stands and
        // then starts afresh.
        TearDown();
        SetUp();
        CompoundObjectAnimationScript* script = Make(c.mode, R"(<animationScript id="T">
          <event type="shake" time="0.1" /><event type="shake" time="0.2" onlyIfClientTeam="light" />
          </animationScript>)");
        Creature* player = nullptr;
        if (c.playerTeam != nullptr)
        {
            // Made without a world, so it does not appear among the counted objects.
            player = new Creature(nullptr);
            player->SetTeam(mWorld->GetTeam(c.playerTeam));
            gGlobalState.playerCharacter = player;
        }
        // Passes the event at 0.1 only; the next step reaches 0.25, past the second event and the
        // end.
        EXPECT_TRUE(script->Update(0.15f));
        // The server keeps the same time and ends the same way.
        EXPECT_FALSE(script->Update(0.1f));
        EXPECT_EQ(Count('K'), c.shakes);
        gGlobalState.playerCharacter = nullptr;
        if (player != nullptr)
        {
            // The team came from mWorld, so the player leaves it while that world still exists.
            player->SetTeam(nullptr);
            player->Release();
        }
    }
}

TEST_F(ObjectScripts, ServerWorldsKeepParticleEventsButStayOutOfTheParticleCache)
{
    // Server worlds load on threads of their own; the particle cache is the
    // client's. The server's script keeps the event's time all the same.
    gParticleSystemManager.Clear();
    const struct
    {
        int mode;
        unsigned cached;
        unsigned carriers;
    } cases[] = {{World::kServer, 0, 0}, {World::kClient, 1, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        TearDown();
        SetUp();
        // Written after SetUp, so that it lies in the folder of this case.
        WriteFile("data/particles/spark.xml", "<particleSystem><emitter loop=\"0\"><emitterNode /><particle>"
                                              "<particleNode /><particleNode time=\"1\" /><render><texture />"
                                              "</render></particle></emitter></particleSystem>");
        CompoundObjectAnimationScript* script = Make(c.mode, R"(<animationScript id="P">
          <event type="playParticleSystem" time="0.5" src="data/particles/spark.xml" /></animationScript>)");
        EXPECT_EQ(script->mEvents.Size(), 1u);
        EXPECT_EQ(script->mLength, 0.5f);
        // Already filled before any update: loading the script caches the system, and playing it
        // later adds no second entry.
        EXPECT_EQ(gParticleSystemManager.GetCachedCount(), c.cached);
        script->Update(0.6f);
        EXPECT_EQ(Count('P'), c.carriers);
        EXPECT_EQ(gParticleSystemManager.GetCachedCount(), c.cached);
    }
    gParticleSystemManager.Clear();
}

TEST_F(ObjectScripts, ReplayingSoundFiresAgainAndStartsOverAfterAStop)
{
    auto audio = std::make_unique<AudioManager3>(nullptr);
    if (!audio->HasDevice())
    {
        GTEST_SKIP() << "no OpenAL playback device could be opened";
    }
    // The manager is a local of this test and is gone before TearDown runs, which is why the test
    // takes down the script, the object and the world itself at the end.
    gGlobalState.audioManager = audio.get();
    OggToneDescription tone;
    tone.mSeconds = 0.5f;
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(EncodeOggTone(tone, &bytes));
    std::ofstream("bell.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    CompoundObjectAnimationScript* script = Make(World::kClient, R"(<animationScript id="Bell" isLooping="1">
      <event type="playSound" time="1" src="bell.ogg" replayDelay="4" range="30" />
      <event type="playSound" time="1" src="missing.ogg" /></animationScript>)");
    // The event whose file is missing is dropped, which also makes the cast below valid.
    ASSERT_EQ(script->mEvents.Size(), 1u);
    SoundScriptEvent* bell = static_cast<SoundScriptEvent*>(script->mEvents[0]);
    EXPECT_EQ(bell->mRange, 30.0f);

    // Passes the event at 1, which then moves itself on by its replay delay: 1 + 4 = 5.
    EXPECT_TRUE(script->Update(1.5f));
    EXPECT_EQ(Count('S'), 1u);
    EXPECT_EQ(bell->mTime, 5.0f);
    // Only at 4.5, so nothing new plays. The next step reaches 5.5, fires again and moves the
    // event to 9, and the script's length grows with it.
    EXPECT_TRUE(script->Update(3.0f));
    EXPECT_EQ(Count('S'), 1u);
    EXPECT_TRUE(script->Update(1.0f));
    EXPECT_EQ(Count('S'), 2u);
    EXPECT_EQ(bell->mTime, 9.0f);
    EXPECT_EQ(script->mLength, 9.0f);

    // Puts the event back to the time from the file, so the next run starts at 1 and not at 9.
    script->Stop();
    EXPECT_EQ(bell->mTime, 1.0f);
    EXPECT_EQ(bell->mInitialTime, -1.0f);
    mScript.reset();
    mObject->Release();
    // Cleared so that TearDown does not release the object a second time.
    mObject = nullptr;
    mWorld.reset();
}
} // namespace
