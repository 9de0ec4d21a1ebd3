/*
 * Runs WorldMusic against an opened audio device: the fixture writes short tones into a scratch
 * folder, and a test writes a music.xml, loads it and moves the script on by hand with Update. The
 * results are read straight from the groups, events and playing voices. Load comes first and
 * FinishLoading second, because fresh pieces make no groups until they are decoded. The last test
 * leaves the fixture aside and checks which worlds own music at all.
 */
#include "world/worldMusic.h"

#include "app/settings.h"
#include "audio/audioManager3.h"
#include "tools/content/oggToneWriter.h"
#include "util/random.h"
#include "world/globalState.h"
#include "world/world.h"

#include "worldTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>

namespace
{
class WorldMusicTest : public InScratchFolder
{
protected:
    void SetUp() override
    {
        InScratchFolder::SetUp();
        mAudio = std::make_unique<AudioManager3>(nullptr);
        // A machine without a device skips the tests instead of failing them. The skip leaves
        // SetUp here, before the global pointer is set, but TearDown still runs.
        if (!mAudio->HasDevice())
        {
            GTEST_SKIP() << "no OpenAL playback device could be opened";
        }
        gGlobalState.audioManager = mAudio.get();
        std::filesystem::create_directories("music");
        // music/missing.ogg is deliberately not among these, so that the Ghost sound has a file
        // that fails.
        for (const char* name : {"music/a.ogg", "music/b.ogg", "music/c.ogg", "music/solo.ogg"})
        {
            OggToneDescription tone;
            // The loop test depends on this length: it needs a piece longer than 1.5 s.
            tone.mSeconds = 2.0f;
            std::vector<unsigned char> bytes;
            ASSERT_TRUE(EncodeOggTone(tone, &bytes));
            std::ofstream(name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        // A fixed seed makes picks drawn from this generator the same from run to run.
        SeedRand15(7);
    }
    void TearDown() override
    {
        // mAudio is destroyed with the fixture, after TearDown, so the global pointer has to go
        // first or it would dangle.
        gGlobalState.audioManager = nullptr;
        InScratchFolder::TearDown();
    }

    // The temporary stream closes at the end of the statement, so the text is on disk before Load
    // opens the file.
    static void WriteMusic(const std::string& text) { std::ofstream("music.xml") << text; }

    std::unique_ptr<AudioManager3> mAudio;
};

// The events are out of time order on purpose (9.5 before 4), and the first one sits at 0, where
// it never fires.
const char* kMusicXml = R"(<music>
  <sound name="Calm" src="music/a.ogg" />
  <sound name="calm" src="music/b.ogg" />
  <sound name="CALM" src="music/c.ogg" />
  <sound name="Solo" src="music/solo.ogg" />
  <sound name="Ghost" src="music/missing.ogg" />
  <script duration="10">
    <event time="0" name="solo" />
    <event time="1" name="Solo" loop="3" />
    <event time="9.5" name="calm" />
    <event time="4" name="ghost" />
  </script>
</music>)";

TEST_F(WorldMusicTest, LoadsGroupsEventsAndRefusesBadFiles)
{
    WriteMusic(kMusicXml);
    WorldMusic music;
    ASSERT_TRUE(music.Load("music.xml"));
    // The pieces decode apart from the load: nothing is there before they
    // are finished.
    EXPECT_TRUE(music.IsDecoding());
    EXPECT_EQ(music.mGroups.Size(), 0u);
    music.FinishLoading();
    EXPECT_FALSE(music.IsDecoding());
    // Groups are matched without regard to case; a sample that does not load
    // makes no group.
    ASSERT_EQ(music.mGroups.Size(), 2u);
    // Calm, calm and CALM share index 0 with three samples, and Solo takes index 1.
    EXPECT_EQ(music.mGroups[0]->mSamples.Size(), 3u);
    EXPECT_EQ(music.mGroups[1]->mSamples.Size(), 1u);
    EXPECT_EQ(music.mDuration, 10.0f);
    // The event naming the failed ghost is kept too, so an event may have no group to play from.
    ASSERT_EQ(music.mEvents.Size(), 4u);
    // An event without a loop attribute plays once.
    EXPECT_EQ(music.mEvents[0]->mLoops, 1);
    EXPECT_EQ(music.mEvents[1]->mLoops, 3);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("WorldMusic failed to load sample: music/missing.ogg"), std::string::npos);

    WorldMusic missing;
    EXPECT_FALSE(missing.Load("nothing.xml"));
    EXPECT_NE(ReadLog().find("INFO : WorldMusic not loaded, create nothing.xml to enable music for this level"),
              std::string::npos);

    // Content without a script is refused, not fatal.
    WriteMusic(R"(<music><sound name="a" src="music/a.ogg" /><event time="1" name="a" /></music>)");
    WorldMusic noScript;
    EXPECT_FALSE(noScript.Load("music.xml"));
}

TEST_F(WorldMusicTest, EventsFireInTheirWindowAndTheScriptWraps)
{
    WriteMusic(kMusicXml);
    WorldMusic music;
    ASSERT_TRUE(music.Load("music.xml"));
    music.FinishLoading();

    // The first long frame after loading is skipped.
    music.Update(2.5f);
    // Had the 2.5 s counted, the script would already be past the event at 1.
    EXPECT_EQ(music.mScriptTime, 0.0f);
    EXPECT_EQ(music.mPlaying.Size(), 0u);

    // The event at 0 never plays; the one at 1 does once its time is passed.
    music.Update(0.5f);
    EXPECT_EQ(music.mPlaying.Size(), 0u);
    // 0.5 + 0.5 lands exactly on 1.0, and that is enough: an event at the end of the step fires,
    // one at its start does not.
    music.Update(0.5f);
    ASSERT_EQ(music.mPlaying.Size(), 1u);
    EXPECT_EQ(music.mPlaying[0]->mLoopsLeft, 3);

    // A group whose samples failed makes nothing at 4.
    music.Update(3.5f);
    const unsigned before = music.mPlaying.Size();
    // 4.5 + 5.0 = 9.5 would fire the event at 9.5; 4.5 + 5.6 wraps straight
    // to 0 and the events between do not play.
    const int calmLast = music.mGroups[0]->mLast;
    music.Update(5.6f);
    EXPECT_EQ(music.mScriptTime, 0.0f);
    EXPECT_EQ(music.mGroups[0]->mLast, calmLast);
    // At most, not equal: the solo piece may come to its end during the long step.
    EXPECT_LE(music.mPlaying.Size(), before);
}

TEST_F(WorldMusicTest, GroupsNeverRepeatTheirLastPick)
{
    WriteMusic(R"(<music><sound name="calm" src="music/a.ogg" /><sound name="calm" src="music/b.ogg" />
      <sound name="calm" src="music/c.ogg" /><sound name="solo" src="music/solo.ogg" />
      <script duration="1"><event time="0.5" name="calm" /><event time="0.5" name="solo" /></script></music>)");
    WorldMusic music;
    ASSERT_TRUE(music.Load("music.xml"));
    music.FinishLoading();
    std::set<int> picked;
    // The value before anything has played counts as well, so round 0 must also pick something
    // different.
    int previous = music.mGroups[0]->mLast;
    for (int round = 0; round < 40; ++round)
    {
        // 0.6 s is short enough not to be dropped as a long first frame; otherwise round 0 would
        // see no new pick.
        music.Update(0.6f); // fires
        const int pick = music.mGroups[0]->mLast;
        EXPECT_NE(pick, previous) << "round " << round;
        // With a single sample there is no other choice, so the rule against repeating does not
        // hold here.
        EXPECT_EQ(music.mGroups[1]->mLast, 0);
        picked.insert(pick);
        previous = pick;
        // 0.6 + 0.6 = 1.2 passes the duration of 1 and gives 0, not 0.2, so the rounds all start
        // from the same time.
        music.Update(0.6f); // wraps to 0
    }
    // All three must turn up, which rules out a group that merely swaps between two samples.
    EXPECT_EQ(picked.size(), 3u);
}

TEST_F(WorldMusicTest, LoopedPieceRestartsAtTheLeftoverPosition)
{
    // The duration of 100 keeps the script from wrapping and firing the event again during the
    // three runs.
    WriteMusic(R"(<music><sound name="solo" src="music/solo.ogg" />
      <script duration="100"><event time="0.1" name="solo" loop="3" /></script></music>)");
    WorldMusic music;
    ASSERT_TRUE(music.Load("music.xml"));
    music.FinishLoading();
    music.Update(0.2f);
    ASSERT_EQ(music.mPlaying.Size(), 1u);
    WorldMusic::Voice* piece = music.mPlaying[0];
    const float length = piece->mLength;
    ASSERT_GT(length, 1.5f);

    music.Update(length - 0.5f);
    EXPECT_EQ(piece->mLoopsLeft, 3);
    // The voice began at 0, so length - 0.5 + 0.75 overshoots the end by 0.25, and the next run
    // starts from there.
    music.Update(0.75f);
    EXPECT_EQ(piece->mLoopsLeft, 2);
    EXPECT_NEAR(piece->mPosition, 0.25f, 1e-4f);
    music.Update(length);
    EXPECT_EQ(piece->mLoopsLeft, 1);
    EXPECT_NEAR(piece->mPosition, 0.25f, 1e-3f);
    // The third run ends and the voice leaves the list, so piece must not be read after this.
    music.Update(length);
    EXPECT_EQ(music.mPlaying.Size(), 0u);
}

// A second level with the same pieces shares what the audio manager holds,
// with nothing to decode; music left while it decodes stops and leaves
// nothing behind in the manager.
TEST_F(WorldMusicTest, HeldPiecesAreSharedAtOnceAndLeftMusicStopsDecoding)
{
    WriteMusic(R"(<music><sound name="calm" src="music/a.ogg" /><sound name="solo" src="music/solo.ogg" />
      <script duration="10"><event time="1" name="calm" /></script></music>)");
    {
        WorldMusic first;
        ASSERT_TRUE(first.Load("music.xml"));
        first.FinishLoading();
        // first has to be alive still, because it keeps the samples held that second finds.
        WorldMusic second;
        ASSERT_TRUE(second.Load("music.xml"));
        EXPECT_FALSE(second.IsDecoding()) << "every readable piece is held already";
        ASSERT_EQ(second.mGroups.Size(), 2u);
        EXPECT_EQ(second.mGroups[0]->mSamples[0]->mSample, first.mGroups[0]->mSamples[0]->mSample);
    }
    EXPECT_EQ(mAudio->GetNumSamples(), 0u);

    for (int round = 0; round < 4; ++round)
    {
        WorldMusic left;
        ASSERT_TRUE(left.Load("music.xml"));
        // Having to decode again shows that the round before left no sample held.
        EXPECT_TRUE(left.IsDecoding());
    }
    EXPECT_EQ(mAudio->GetNumSamples(), 0u);
}

TEST(WorldMusicOwner, OnlyNetworkGameClientsWithMusicOnHaveOne)
{
    struct Case
    {
        int mode;
        int clientMode;
        bool playMusic;
        bool music;
    };
    // The first row alone gets music; the others fail on the world's mode, the client mode or the
    // setting.
    const Case cases[] = {
        {World::kClient, GlobalState::kNetworkGame, true, true},
        {World::kServer, GlobalState::kNetworkGame, true, false},
        {World::kEditor, GlobalState::kEditing, true, false},
        {World::kClient, GlobalState::kPlayback, true, false},
        {World::kClient, GlobalState::kNetworkGame, false, false},
    };
    const int savedMode = gGlobalState.clientMode;
    const bool savedMusic = gSettings.mPlayMusic;
    for (const Case& c : cases)
    {
        gGlobalState.clientMode = c.clientMode;
        gSettings.mPlayMusic = c.playMusic;
        // The constructor decides about the music, so both globals must be set before it runs.
        World world(c.mode);
        EXPECT_EQ(world.mMusic != nullptr, c.music) << c.mode << " " << c.clientMode << " " << c.playMusic;
    }
    gGlobalState.clientMode = savedMode;
    gSettings.mPlayMusic = savedMusic;
}
} // namespace
