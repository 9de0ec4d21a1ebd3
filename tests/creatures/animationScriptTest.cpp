/*
 * Tests animation scripts on an owner that writes down every request instead of acting on it.
 * Parse builds a script from XML text and makes it the clock of the owner's records. Play then
 * enters the script in the owner's playing list, Update moves its time and fires the events
 * passed, and Stop ends what still runs. Take empties the record, so each check sees the calls
 * since the one before. Later tests load files through the script table and the cache, which is
 * global and therefore cleared around every test.
 */
#include "creatures/animationScript.h"
#include "app/settings.h"
#include "creatures/animationScriptCache.h"
#include "creatures/animationScriptOwner.h"
#include "creatures/animationScriptSet.h"
#include "platform/storage/storage.h"
#include "util/random.h"
#include "util/xmlDocument.h"

#include "support/scratchGameFolder.h"
#include "util/debugLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The name is passed first and the two numbers after it, so a format without a name still needs a
// %s, filled with an empty text. Numbers the format does not use are ignored. The result is cut to
// 127 characters.
std::string Format(const char* format, const char* name, float a, float b = 0.0f)
{
    char text[128];
    std::snprintf(text, sizeof(text), format, name, a, b);
    return text;
}

// A creature stand-in that records, with the script time, every call a
// script makes of it; what it answers is set by the test.
class RecordingOwner : public AnimationScriptOwner
{
public:
    const char* GetScriptOwnerId() const override { return "Tester"; }
    // Handed out by reference because scripts enter themselves in this list. It holds plain
    // pointers, so a test that destroys a script and goes on with the same owner clears the list
    // first.
    Array<AnimationScript*>& GetPlayingScripts() override { return mPlaying; }
    bool IsInServerWorld() const override { return mServer; }
    bool IsRunningOnClient() const override { return !mServer; }
    bool HasLocalPlayerCreature() const override { return mHasLocalPlayer; }
    bool IsLocalPlayerCreature() const override { return mIsLocalPlayer; }
    bool IsAllyOfLocalPlayer() const override { return mAlly; }
    bool HasEffect(const char* name) const override { return mEffect == name; }
    bool HasPlayingAction(const char* name) const override { return mAction == name; }
    bool IsArmed() const override { return mArmed; }
    void SetAlpha(float alpha) override { mAlpha = alpha; }

    bool HasModel() const override { return mHasModel; }
    // An unknown name or an owner without a model has a duration of 0, so such an animation adds
    // nothing to a script's length.
    float GetAnimationDuration(const char* name) const override
    {
        auto found = mDurations.find(name);
        return mHasModel && found != mDurations.end() ? found->second : 0.0f;
    }
    // Answers how long the action lasts at this speed, for example 1 / 2 = 0.5 for a duration of 1
    // at speed 2. An unknown name is still recorded and then answered with -1.
    float PlayActionByName(const char* name, float in, float out, float speed) override
    {
        // Two texts joined, because Format takes only two numbers and this call has three.
        Record(Format("action %s %.2f %.2f", name, in, out) + Format(" speed%s %.2f", "", speed));
        auto found = mDurations.find(name);
        return found == mDurations.end() ? -1.0f : found->second / speed;
    }
    // The -1 for an unknown cycle is what makes the script log the animation as missing.
    float BlendCycleByName(const char* name, float in, float out, float speed) override
    {
        Record(Format("cycle %s %.2f %.2f", name, in, out) + Format(" speed%s %.2f", "", speed));
        auto found = mDurations.find(name);
        return found == mDurations.end() ? -1.0f : found->second / speed;
    }
    void StopActionByName(const char* name, float delay) override
    {
        Record(Format("stop action %s %.2f", name, delay));
    }
    void ClearCycleByName(const char* name, float delay) override
    {
        Record(Format("clear cycle %s %.2f", name, delay));
    }
    void StopAllActions(float delay) override { Record(Format("stop all%s %.2f", "", delay)); }

    void ShowBigText(const char* text, float duration) override { Record(Format("text %s %.2f", text, duration)); }
    void ShowTutorialPopUp(const char* id, float duration) override
    {
        Record(Format("tutorial %s %.2f", id, duration));
    }
    // The number is always 0 and follows the name directly, so preloading "p" is recorded as
    // "preload p0".
    void PreloadParticleSystem(const char* name) override { Record(Format("preload %s%.0f", name, 0)); }
    bool StartParticleSystem(AnimationScript*, const AnimationParticleEvent& event, float offset,
                             ParticleSystemObject** looping) override
    {
        Record(Format("particles %s %.2f", event.mName.GetText(), offset));
        if (event.mName == "missing")
            return false;
        // The handle is a running number dressed as a pointer and is never followed. The end call
        // prints it again, so a test can tell which carrier was ended.
        if (event.mName.GetText()[0] == 'L') // names starting with L loop
            *looping = reinterpret_cast<ParticleSystemObject*>(++mNextHandle);
        return true;
    }
    void UpdateLoopingParticleVisibility(const Array<ParticleSystemObject*>& carriers) override
    {
        // Only the count is kept. The call is not recorded, so it does not show up in the expected
        // lists.
        mVisibleCarriers = carriers.Size();
    }
    void EndLoopingParticle(ParticleSystemObject* carrier, bool instaKill) override
    {
        // The carrier's number comes first, then 1 or 0 for the instant kill.
        Record(Format("end particles %s%.0f %.0f", "", float(reinterpret_cast<uintptr_t>(carrier)), instaKill));
    }
    bool StartSound(AnimationScript*, const AnimationSoundEvent& event, float offset,
                    PositionedSound** looping) override
    {
        Record(Format("sound %s %.2f", event.mName.GetText(), offset));
        // Sounds draw from the same counter as particles: after two looping particle systems the
        // first looping sound is number 3.
        if (event.mLoop)
            *looping = reinterpret_cast<PositionedSound*>(++mNextHandle);
        // False stands for a sound without a sample, which a script must not replay.
        return mHasSamples;
    }
    void EndLoopingSound(PositionedSound* sound) override
    {
        Record(Format("end sound%s %.0f", "", float(reinterpret_cast<uintptr_t>(sound))));
    }
    void StartShake(AnimationScript*, const AnimationShakeEvent& event) override
    {
        Record(Format("shake%s %.2f %.2f", "", event.mPower, event.mFullPowerRange));
    }

    // Calls recorded since the last take.
    std::vector<std::string> Take()
    {
        std::vector<std::string> calls;
        // The swap leaves the member list empty, which starts the next recording.
        calls.swap(mCalls);
        return calls;
    }

    // A plain pointer that does not keep the script alive. While it is null, records carry the
    // time 0.00.
    AnimationScript* mScript = nullptr; // whose time the records carry
    Array<AnimationScript*> mPlaying;
    bool mServer = false;
    bool mHasLocalPlayer = false;
    bool mIsLocalPlayer = false;
    bool mAlly = false;
    bool mArmed = false;
    // Settings for the answers above. As they stand, the owner is a client without a local player,
    // unarmed and with a model and samples.
    bool mHasModel = true;
    bool mHasSamples = true;
    std::string mEffect;
    std::string mAction;
    float mAlpha = 1.0f;
    unsigned mVisibleCarriers = 0;
    // Durations at speed 1, for actions and cycles alike. A name that is not in here counts as an
    // unknown animation.
    std::map<std::string, float> mDurations;

private:
    void Record(const std::string& call)
    {
        char at[32];
        // The time is read when the call arrives, after Update has moved it, so records show the
        // end of the update's window and not the event's own time. Two decimals are kept: 1.125
        // appears as 1.12.
        std::snprintf(at, sizeof(at), "%.2f ", mScript ? mScript->GetTime() : 0.0f);
        mCalls.push_back(at + call);
    }
    std::vector<std::string> mCalls;
    // Raised before use, so the first handle is 1 and none is ever null.
    uintptr_t mNextHandle = 0;
};

using Calls = std::vector<std::string>;

class AnimationScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = MakeScratchGameFolder("data/scripts");
        // The cache outlives a single test, and entries from an earlier scratch folder could
        // otherwise answer for files of the same name here.
        gAnimationScriptCache.Clear();
        gSettings.mUseAnimationScriptCache = true;
        // Off, so that parsing a script does not add preload calls to the records. The cache test
        // turns it on to count parses.
        gSettings.mUseParticleSystemCache = false;
        gSettings.mShowGore = true;
        // A fixed seed makes the random picks the same in every run.
        SeedRand15(7);
    }
    void TearDown() override
    {
        gAnimationScriptCache.Clear();
        GetStorage()->SetRoot("");
    }

    void Write(const char* name, const std::string& text)
    {
        FILE* file = std::fopen((mRoot / name).string().c_str(), "wb");
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }

    // A script read from XML text, playing on the recording owner.
    std::unique_ptr<AnimationScript> Parse(const std::string& xml)
    {
        XMLDocument document;
        EXPECT_TRUE(document.ParseText(xml.c_str()));
        auto script = std::make_unique<AnimationScript>(&mOwner);
        script->Load(document);
        // This name appears in the log lines that the tests look for.
        script->SetName("Test", 1);
        // With several scripts parsed, the records carry the time of the newest one.
        mOwner.mScript = script.get();
        return script;
    }

    fs::path mRoot;
    // A member of the fixture, so it outlives the scripts, which are locals of the test bodies and
    // point to it.
    RecordingOwner mOwner;
};
} // namespace

TEST_F(AnimationScriptTest, EventsFireInHalfOpenWindows)
{
    mOwner.mDurations = {{"swing", 0.5f}, {"walk", 1.0f}};
    auto script = Parse("<script loop=\"0\">"
                        "<event time=\"0\" type=\"Animation\" name=\"swing\"/>"
                        "<event time=\"0.5\" type=\"cycle\" name=\"walk\"/>"
                        "<group><event time=\"1\" type=\"SOUND\" name=\"step\"/></group>"
                        "<event time=\"1.25\" type=\"sound\" name=\"late\"/>"
                        "</script>");
    // Before playing, the length is the time of the last event. Sounds add no duration of their
    // own.
    EXPECT_FLOAT_EQ(script->GetLength(), 1.25f);
    // The length of the animations: 0 + 0.5.
    EXPECT_FLOAT_EQ(script->Play(1.0f), 0.5f);
    // Each update covers the time from its start up to, but not including, its end. The sound at 1
    // therefore waits for the third row, where it is 0.125 late and starts from its beginning. The
    // one at 1.25 fires at 1.625, and its lateness of 0.375 is passed on as the offset.
    const struct
    {
        float step;
        Calls calls;
    } table[] = {
        {0.5f, {"0.50 stop all 0.10", "0.50 action swing 0.10 0.10 speed 1.00"}},
        {0.5f, {"1.00 cycle walk 0.10 0.10 speed 1.00"}}, // 0.5 is in [0.5, 1), 1 is not
        {0.125f, {"1.12 sound step 0.00"}},
        // Late by 0.25 or more: started advanced by the lateness.
        {0.5f, {"1.62 sound late 0.38"}},
        {10.0f, {}},
    };
    for (const auto& row : table)
    {
        EXPECT_TRUE(script->Update(row.step)); // loop 0 never ends by itself
        EXPECT_EQ(mOwner.Take(), row.calls) << script->GetTime();
    }
}

TEST_F(AnimationScriptTest, LoopOneEndsOnceAnUpdateStartsAtItsLength)
{
    // The length is 1. The third update starts at 1.25, past the length, and that ends only the
    // script with loop 1.
    const struct
    {
        int loop;
        bool third;
    } table[] = {{1, false}, {0, true}, {2, true}};
    for (const auto& row : table)
    {
        auto script = Parse("<s loop=\"" + std::to_string(row.loop) +
                            "\"><event time=\"0\" type=\"sound\" name=\"a\"/>"
                            "<event time=\"1\" type=\"sound\" name=\"b\"/></s>");
        script->Play(1.0f);
        EXPECT_TRUE(script->Update(0.5f));
        EXPECT_TRUE(script->Update(0.75f)); // [0.5, 1.25) still started before 1
        // Both late by at least 0.25: advanced by their lateness.
        EXPECT_EQ(mOwner.Take(), (Calls{"0.50 sound a 0.50", "1.25 sound b 0.25"}));
        EXPECT_EQ(script->Update(0.5f), row.third) << row.loop;
        EXPECT_EQ(script->IsStopped(), !row.third);
        mOwner.Take();
        // The script is destroyed at the end of this pass, and the list would keep a pointer to
        // it.
        mOwner.mPlaying.Clear();
    }
}

TEST_F(AnimationScriptTest, SpeedScalesTimeAndReachesTheMixer)
{
    mOwner.mDurations = {{"attack", 1.0f}};
    auto script = Parse("<s><event time=\"0.5\" type=\"animation\" name=\"attack\" allowStop=\"true\"/></s>");
    // The length of the animations does not depend on the speed.
    EXPECT_FLOAT_EQ(script->Play(2.0f), 1.5f);
    EXPECT_TRUE(script->Update(0.125f)); // time 0.25
    EXPECT_TRUE(mOwner.Take().empty());
    EXPECT_TRUE(script->Update(0.25f)); // time 0.75
    // The action starts 0.25 late, but unlike a sound it is given no offset.
    EXPECT_EQ(mOwner.Take(), (Calls{"0.75 stop all 0.10", "0.75 action attack 0.10 0.10 speed 2.00"}));
    // At speed 2 the action lasts half its duration: the script with it.
    EXPECT_FLOAT_EQ(script->GetLength(), 1.0f);
    EXPECT_TRUE(script->Update(0.125f));  // [0.75, 1)
    EXPECT_FALSE(script->Update(0.125f)); // starts at 1
    // The last update moved the time from 1 to 1.25 before the script stopped, which is why the
    // stop is recorded at 1.25.
    EXPECT_EQ(mOwner.Take(), (Calls{"1.25 stop action attack 0.25"}));
}

TEST_F(AnimationScriptTest, PlayRefusesAPlayingScriptAndRestartsAStoppedOne)
{
    auto script = Parse("<s loop=\"0\"><event time=\"0\" type=\"sound\" name=\"a\"/></s>");
    // A second script in the playing list, there to show below that a restart changes the order.
    AnimationScript other(&mOwner);
    script->Play(1.0f);
    other.Play(1.0f);
    script->Update(0.5f);
    // Routine in play: a debug line, written only when debug lines are on.
    testing::internal::CaptureStderr();
    // The refusal is the answer -1. It leaves time and speed alone, as the checks after the log
    // show.
    EXPECT_FLOAT_EQ(script->Play(3.0f), -1.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    SetDebugLog(true);
    testing::internal::CaptureStderr();
    EXPECT_FLOAT_EQ(script->Play(3.0f), -1.0f);
    const std::string log = testing::internal::GetCapturedStderr();
    // The switch is global and would stay on for later tests.
    SetDebugLog(false);
    EXPECT_NE(log.find("DEBUG : Trying to play an animationScript which is already playing \"Test\" on creature "
                       "\"Tester\""),
              std::string::npos)
        << log;
    EXPECT_FLOAT_EQ(script->GetTime(), 0.5f);
    EXPECT_FLOAT_EQ(script->GetSpeed(), 1.0f);

    // Nothing that needs fading out is running, so the time to wait is 0.
    EXPECT_FLOAT_EQ(script->Stop(), 0.0f);
    EXPECT_FLOAT_EQ(script->Stop(), 0.0f); // stopped already: nothing changes
    EXPECT_FALSE(script->Update(0.5f));
    // The answer is again the length of the animations, and this script has none.
    EXPECT_FLOAT_EQ(script->Play(2.0f), 0.0f);
    EXPECT_FLOAT_EQ(script->GetTime(), 0.0f);
    ASSERT_EQ(mOwner.mPlaying.Size(), 2u);
    EXPECT_EQ(mOwner.mPlaying[0], &other);
    EXPECT_EQ(mOwner.mPlaying[1], script.get()); // moved to the end
    mOwner.Take();
    EXPECT_TRUE(script->Update(0.0625f)); // at speed 2: late by 0.125, not advanced
    EXPECT_EQ(mOwner.Take(), (Calls{"0.12 sound a 0.00"}));
}

TEST_F(AnimationScriptTest, FadeRunsToItsEndAndStopRestoresIt)
{
    auto script = Parse("<s><event time=\"1\" type=\"fade\" duration=\"2\" fromAlpha=\"1\" toAlpha=\"0\"/></s>");
    script->Play(1.0f);
    const struct
    {
        float alpha;
        bool going;
    } table[] = {{1.0f, true}, {0.5f, true}, {0.0f, true}, {0.0f, false}};
    for (const auto& row : table)
    {
        // Set back before each update, so that a value of 0.5 or 0 must have been written by this
        // update.
        mOwner.mAlpha = 1.0f;
        // The fade runs from 1 to 3. The first update ends just before it begins, the second ends
        // at time 2 with half the fade done, and the third at 3 with alpha 0. The fourth starts at
        // 3, the end of the fade, and stops the script.
        EXPECT_EQ(script->Update(1.0f), row.going) << script->GetTime();
        if (row.going)
        {
            EXPECT_FLOAT_EQ(mOwner.mAlpha, row.alpha) << script->GetTime();
        }
    }
    EXPECT_FLOAT_EQ(mOwner.mAlpha, 1.0f); // the end stopped it
    // A running fade changes the event's time, and the end must put back the value from the file
    // or the next play would start it wrongly.
    EXPECT_FLOAT_EQ(script->GetEvents()[0]->mTime, 1.0f);
    // A zero duration is the end value at once.
    auto instant =
        Parse("<s loop=\"0\"><event time=\"0\" type=\"fade\" duration=\"0\" fromAlpha=\"1\" toAlpha=\"0.25\"/></s>");
    instant->Play(1.0f);
    instant->Update(0.5f);
    // Loop 0 keeps the script going, so this is the value the fade wrote and not one left by a
    // stop.
    EXPECT_FLOAT_EQ(mOwner.mAlpha, 0.25f);
}

TEST_F(AnimationScriptTest, ReplayedSoundsKeepALoopOneScriptGoing)
{
    auto script = Parse("<s><event time=\"1\" type=\"sound\" name=\"hum\" replayDelay=\"2\"/></s>");
    script->Play(1.0f);
    Calls fired;
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_TRUE(script->Update(1.0f));
        for (const std::string& call : mOwner.Take())
            fired.push_back(call);
    }
    // Each replay is counted from the planned time, not from the update that noticed it. The sound
    // planned for 1 fires at 2, is 1 late and moves to 1 + 2 = 3, then to 5 and 7. Counted from 2
    // it would have moved to 4 and drifted away from its rhythm.
    EXPECT_EQ(fired, (Calls{"2.00 sound hum 1.00", "4.00 sound hum 1.00", "6.00 sound hum 1.00"}));
    // The next replay is planned for 7, and the length moves with it. The script thus never
    // reaches its length while the sound repeats.
    EXPECT_FLOAT_EQ(script->GetLength(), 7.0f);
    script->Stop();
    // Stop returns the moved event to the time in the file.
    EXPECT_FLOAT_EQ(script->GetEvents()[0]->mTime, 1.0f);

    // Without a sample nothing replays, and the script ends.
    mOwner.mHasSamples = false;
    script = Parse("<s><event time=\"1\" type=\"sound\" name=\"hum\" replayDelay=\"2\"/></s>");
    script->Play(1.0f);
    EXPECT_TRUE(script->Update(1.0f));
    EXPECT_FALSE(script->Update(1.0f)); // starts at its length of 1, having fired the sound
    EXPECT_EQ(mOwner.Take().size(), 1u);
    // The refused sound was not planned again, so the length stays at the event's own time.
    EXPECT_FLOAT_EQ(script->GetLength(), 1.0f);
}

TEST_F(AnimationScriptTest, SeekingStartsWhatWouldHaveBegun)
{
    auto script = Parse("<s><event time=\"0\" type=\"animation\" name=\"a\"/>"
                        "<event time=\"0.5\" type=\"particleSystem\" name=\"sparks\"/>"
                        "<event time=\"1\" type=\"sound\" name=\"bang\"/>"
                        "<event time=\"2\" type=\"sound\" name=\"later\"/></s>");
    script->Play(1.0f);
    script->SeekTo(1.5f);
    // Each event is advanced by the time since its start: 1.5 - 0.5 = 1 for the particles and 1.5
    // - 1 = 0.5 for the sound. The animation at 0 is not started, and the event at 2 still lies
    // ahead.
    EXPECT_EQ(mOwner.Take(), (Calls{"1.50 particles sparks 1.00", "1.50 sound bang 0.50"}));
    EXPECT_TRUE(script->Update(0.25f)); // from 1.5 on, not from 0
    EXPECT_TRUE(mOwner.Take().empty());
    EXPECT_TRUE(script->Update(0.5f));
    // The window from 1.75 to 2.25 passes the event at 2, which is 0.25 late and so just late
    // enough to be advanced.
    EXPECT_EQ(mOwner.Take(), (Calls{"2.25 sound later 0.25"}));
    script->Stop();
    script->SeekTo(0.5f); // stopped: nothing
    EXPECT_FLOAT_EQ(script->GetTime(), 2.25f);
}

TEST_F(AnimationScriptTest, ConditionsDecideWhatFires)
{
    // Without a local player the owner counts as being on the same team. With one, the alliance
    // decides. A flag may be written as "true" or "1". Each row has a script of one sound, so the
    // number of calls tells whether the condition let it through.
    const struct
    {
        const char* attribute;
        bool hasLocalPlayer, isLocalPlayer, ally, gore;
        const char* effect;
        bool fires;
    } table[] = {
        {"onlyIfOtherTeam=\"true\"", false, false, false, true, "", false},
        {"onlyIfSameTeam=\"true\"", false, false, false, true, "", true},
        {"onlyIfOtherTeam=\"true\"", true, false, false, true, "", true},
        {"onlyIfSameTeam=\"true\"", true, false, false, true, "", false},
        {"onlyIfSameTeam=\"1\"", true, false, true, true, "", true},
        {"onlyIfSelf=\"true\"", true, true, true, true, "", true},
        {"onlyIfOther=\"true\"", true, true, true, true, "", false},
        {"onlyIfGore=\"true\"", false, false, false, false, "", false},
        {"onlyIfNoGore=\"true\"", false, false, false, false, "", true},
        {"onlyIfHasEffect=\"Burning\"", false, false, false, true, "Burning", true},
        {"onlyIfHasEffect=\"Burning\"", false, false, false, true, "", false},
        {"onlyIfNotHasEffect=\"Burning\"", false, false, false, true, "Burning", false},
        {"onlyIfHasPlayingAction=\"Attack\"", false, false, false, true, "", false},
        {"onlyIfHasPlayingAction=\"Attack\"", false, false, false, true, "Attack", true},
        {"onlyIfNotHasPlayingAction=\"Attack\"", false, false, false, true, "", true},
        {"onlyIfNotHasPlayingAction=\"Attack\"", false, false, false, true, "Attack", false},
    };
    for (const auto& row : table)
    {
        mOwner.mHasLocalPlayer = row.hasLocalPlayer;
        mOwner.mIsLocalPlayer = row.isLocalPlayer;
        mOwner.mAlly = row.ally;
        mOwner.mEffect = row.effect; // the column names an effect and an action alike
        mOwner.mAction = row.effect;
        gSettings.mShowGore = row.gore;
        auto script = Parse(std::string("<s><event time=\"0\" type=\"sound\" name=\"x\" ") + row.attribute + "/></s>");
        script->Play(1.0f);
        script->Update(0.5f);
        EXPECT_EQ(mOwner.Take().size(), row.fires ? 1u : 0u) << row.attribute << " player " << row.hasLocalPlayer;
        // Each row's script dies here, so its pointer must leave the list.
        mOwner.mPlaying.Clear();
    }
}

TEST_F(AnimationScriptTest, ClientEffectsAndWhatStopEnds)
{
    mOwner.mHasLocalPlayer = mOwner.mIsLocalPlayer = true;
    mOwner.mDurations = {{"walk", 1.0f}};
    auto script = Parse("<s loop=\"0\">"
                        "<event time=\"0\" type=\"particleSystem\" name=\"Lglow\" instaKill=\"true\"/>"
                        "<event time=\"0\" type=\"particleSystem\" name=\"Lsmoke\"/>"
                        "<event time=\"0\" type=\"particleSystem\" name=\"missing\"/>"
                        "<event time=\"0\" type=\"sound\" name=\"drone\" loop=\"true\"/>"
                        "<event time=\"0\" type=\"cycle\" name=\"walk\"/>"
                        "<event time=\"0\" type=\"cycle\" name=\"nowhere\"/>"
                        "<event time=\"0\" type=\"shake\" power=\"3\" range=\"10\"/>"
                        "<event time=\"0\" type=\"text\" text=\"someKey\"/>"
                        "<event time=\"0\" type=\"tutorial\" id=\"intro\" duration=\"4\"/>"
                        "<event time=\"0\" type=\"wobble\"/>"
                        "</s>");
    // Nine of the ten events in the text remain.
    ASSERT_EQ(script->GetEvents().Size(), 9u); // the unknown type is skipped
    script->Play(1.0f);
    // Missing particle systems and animations are reported when they are due to start, not when
    // the script is read, so the capture surrounds the first Update.
    testing::internal::CaptureStderr();
    script->Update(0.5f);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("particleSystem is missing for \"missing\" on creature \"Tester\""), std::string::npos);
    EXPECT_NE(log.find("animation of type action is missing for \"nowhere\" on creature \"Tester\""),
              std::string::npos);
    // The calls come in the order of the file. Particles and the sound are 0.5 late and advanced
    // by that much. The text gives no duration and is shown for 5 seconds.
    EXPECT_EQ(mOwner.Take(), (Calls{"0.50 particles Lglow 0.50", "0.50 particles Lsmoke 0.50",
                                    "0.50 particles missing 0.50", "0.50 sound drone 0.50",
                                    "0.50 cycle walk 0.10 0.10 speed 1.00", "0.50 cycle nowhere 0.10 0.10 speed 1.00",
                                    "0.50 shake 3.00 5.00", "0.50 text someKey 5.00", "0.50 tutorial intro 4.00"}));
    // Only the two systems that handed back a looping handle are kept. The missing one leaves no
    // entry behind.
    EXPECT_EQ(script->GetLoopingCarriers().Size(), 2u);
    script->Update(0.5f);
    EXPECT_EQ(mOwner.mVisibleCarriers, 2u);

    // The answer is the same 0.25 that the cycles get as their fade-out time.
    EXPECT_FLOAT_EQ(script->Stop(), 0.25f);
    // Handles 1 and 2 are the particle systems, and only the first asked to be killed at once.
    // Handle 3 is the sound. The unknown cycle is cleared as well, although it never began.
    EXPECT_EQ(mOwner.Take(), (Calls{"1.00 end particles 1 1", "1.00 end particles 2 0", "1.00 end sound 3",
                                    "1.00 clear cycle walk 0.25", "1.00 clear cycle nowhere 0.25"}));
    EXPECT_EQ(script->GetLoopingCarriers().Size(), 0u);
    EXPECT_FLOAT_EQ(script->Stop(), 0.0f);
    // Everything was given up by the first Stop, so the second has nothing left to end.
    EXPECT_TRUE(mOwner.Take().empty());
}

TEST_F(AnimationScriptTest, ServersOnlyKeepTime)
{
    mOwner.mServer = true;
    mOwner.mDurations = {{"attack", 1.0f}};
    auto script = Parse("<s><event time=\"0\" type=\"animation\" name=\"attack\"/>"
                        "<event time=\"0\" type=\"particleSystem\" name=\"Lglow\"/>"
                        "<event time=\"0\" type=\"sound\" name=\"hit\" replayDelay=\"0.5\"/>"
                        "<event time=\"0\" type=\"shake\"/><event time=\"0\" type=\"text\" text=\"t\"/></s>");
    EXPECT_FLOAT_EQ(script->Play(1.0f), 1.0f);
    EXPECT_TRUE(script->Update(0.5f));
    // Of the five events only the animation reaches the owner of a server world. Its duration
    // decides how long the script runs, so the server keeps the same time as a client.
    EXPECT_EQ(mOwner.Take(), (Calls{"0.50 stop all 0.10", "0.50 action attack 0.10 0.10 speed 1.00"}));
    EXPECT_TRUE(script->Update(0.5f));
    // The third update starts at 1, the end of the action. Had the sound with its delay of 0.5
    // been replayed, it would have pushed the length on.
    EXPECT_FALSE(script->Update(0.5f)); // no replays on a server: it ends after the action
}

TEST_F(AnimationScriptTest, VariationsAlternateAndEmptyListsGiveNothing)
{
    Write("data/scripts/a.xml", "<s><event time=\"0\" type=\"sound\" name=\"a\"/></s>");
    Write("data/scripts/b.xml", "<s><event time=\"0\" type=\"sound\" name=\"b\"/></s>");
    XMLDocument map;
    ASSERT_TRUE(map.ParseText("<animationScriptMap>"
                              "<Attack><default><variation animationScript=\"data/scripts/a.xml\"/>"
                              "<variation animationScript=\"data/scripts/b.xml\"/></default>"
                              "<unarmed><variation animationScript=\"data/scripts/a.xml\"/></unarmed></Attack>"
                              "<Broken><default><variation animationScript=\"data/scripts/none.xml\"/>"
                              "</default></Broken>"
                              "<Idle><unarmed><variation animationScript=\"data/scripts/b.xml\"/></unarmed></Idle>"
                              "</animationScriptMap>"));
    auto table = std::make_shared<AnimationScriptTable>();
    testing::internal::CaptureStderr();
    // The owner lends its id to the error for the missing file. A second line, without the
    // creature, reports the same failure.
    table->LoadEntries(map, &mOwner);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Failed to load AnimationScript \"data/scripts/none.xml\" referenced on creature \"Tester\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("ERROR : Failed to load AnimationScript \"data/scripts/none.xml\"\n"), std::string::npos);
    // "Broken" keeps its entry although its only file failed. What remains is an empty list, which
    // Find must handle.
    ASSERT_EQ(table->mEntries.size(), 3u);
    AnimationScriptSet set(&mOwner, table);

    // Armed: the default list, two variations that never come twice in a row.
    mOwner.mArmed = true;
    // With two variations, never repeating the last one means that they simply alternate.
    AnimationScript* previous = nullptr;
    for (int i = 0; i < 10; ++i)
    {
        AnimationScript* picked = set.Find("Attack", true);
        ASSERT_NE(picked, nullptr);
        EXPECT_NE(picked, previous);
        // The script is named after its entry in the map, not after its file.
        EXPECT_STREQ(picked->GetName(), "Attack");
        previous = picked;
    }
    // Unarmed: the unarmed list of one, every time.
    mOwner.mArmed = false;
    AnimationScript* only = set.Find("Attack", false);
    // The same pointer comes back, so Find hands out a script that the set keeps and does not make
    // a new one for each call.
    EXPECT_EQ(set.Find("Attack", false), only);
    EXPECT_STREQ(only->GetFileName(), "data/scripts/a.xml");

    // Every file of the list failed: no script, and no division by zero.
    EXPECT_EQ(set.Find("Broken", false), nullptr);
    // Armed without a default list: none, though an unarmed one exists.
    mOwner.mArmed = true;
    EXPECT_EQ(set.Find("Idle", false), nullptr);
    testing::internal::CaptureStderr();
    // A name that has no entry at all gives no script and a warning with the creature's id.
    EXPECT_EQ(set.Find("Jump", true), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "WARNING : No AnimationScript with name \"Jump\" exists on creature \"Tester\""),
              std::string::npos);
}

TEST_F(AnimationScriptTest, TheCacheParsesEachFileOnce)
{
    Write("data/scripts/hit.xml", "<s loop=\"0\"><event time=\"0.5\" type=\"sound\" name=\"a\"/>"
                                  "<event time=\"0.75\" type=\"particleSystem\" name=\"p\"/></s>");
    // Reading the file now preloads its particle system, which leaves one record for each parse.
    gSettings.mUseParticleSystemCache = true;
    RecordingOwner other;
    AnimationScript* first = gAnimationScriptCache.Load(&mOwner, "data/scripts/hit.xml");
    // Other case and backslashes still lead to the same entry, as the count of 1 below shows. The
    // caller gets a script of its own for its own owner.
    AnimationScript* second = gAnimationScriptCache.Load(&other, "DATA\\scripts\\HIT.xml");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetOwner(), &mOwner);
    EXPECT_EQ(second->GetOwner(), &other);
    EXPECT_EQ(second->GetLoop(), 0);
    EXPECT_FLOAT_EQ(second->GetLength(), 0.75f);
    EXPECT_EQ(second->GetEvents().Size(), 2u);
    EXPECT_EQ(gAnimationScriptCache.GetNumEntries(), 1u);
    // Parsed once: the particle system was preloaded once.
    EXPECT_EQ(mOwner.Take(), (Calls{"0.00 preload p0"}));
    // The second load was served from the cache. A second parse would have shown up here as a
    // preload.
    EXPECT_TRUE(other.Take().empty());
    // Load passes ownership to the caller.
    delete first;
    delete second;

    // With the setting off every load parses, and nothing is kept.
    gAnimationScriptCache.Clear();
    gSettings.mUseAnimationScriptCache = false;
    AnimationScript* third = gAnimationScriptCache.Load(&other, "data/scripts/hit.xml");
    ASSERT_NE(third, nullptr);
    // The cache was emptied just before, so the 0 means that this load stored nothing.
    EXPECT_EQ(gAnimationScriptCache.GetNumEntries(), 0u);
    delete third;
    EXPECT_GT(gAnimationScriptCache.GetTotalLoadSeconds(), 0.0f);
}

TEST_F(AnimationScriptTest, ThreadsLoadScriptsAtOnce)
{
    const int kFiles = 5;
    for (int i = 0; i < kFiles; ++i)
        Write(("data/scripts/s" + std::to_string(i) + ".xml").c_str(),
              "<s><event time=\"" + std::to_string(i) + "\" type=\"sound\" name=\"x\"/></s>");
    std::vector<std::thread> threads;
    // One counter for each thread, so no two threads write to the same element. They are read only
    // after every thread has joined.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                // An owner for each thread keeps the playing lists and records apart, so the cache
                // is what the threads share.
                RecordingOwner owner;
                owner.mServer = true;
                for (int round = 0; round < 25; ++round)
                {
                    // Each thread begins one file further on, so the first round parses different
                    // files at the same time, and later rounds meet in files that others have
                    // loaded.
                    const int i = (round + t) % kFiles;
                    std::unique_ptr<AnimationScript> script(
                        gAnimationScriptCache.Load(&owner, ("data/scripts/s" + std::to_string(i) + ".xml").c_str()));
                    // File i has a single sound at time i, so the length shows whether the right
                    // file came back whole.
                    if (!script || script->GetLength() != static_cast<float>(i))
                    {
                        ++failures[t];
                        continue;
                    }
                    script->Play(1.0f);
                    script->Update(0.5f);
                    script->Stop();
                    // The script is freed at the end of the round, while the owner lives on for
                    // the next one.
                    owner.mPlaying.Clear();
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
    // Twenty-five rounds in four threads leave one entry for each file and no duplicates.
    EXPECT_EQ(gAnimationScriptCache.GetNumEntries(), static_cast<unsigned>(kFiles));
}

// Copies of one file read one set of events until a copy plays state into
// them (a fade's times, a repeating sound, a looping one it holds): that copy
// then plays on its own events, and the others play as the file says.
TEST_F(AnimationScriptTest, CopiesShareTheFilesEventsUntilOnePlaysStateIntoThem)
{
    Write("data/scripts/shared.xml", "<s loop=\"0\"><event time=\"0\" type=\"animation\" name=\"swing\"/>"
                                     "<event time=\"1\" type=\"fade\" duration=\"2\" fromAlpha=\"1\" toAlpha=\"0\"/>"
                                     "<event time=\"1\" type=\"sound\" name=\"hum\" replayDelay=\"2\"/>"
                                     "<event time=\"1.5\" type=\"sound\" name=\"drone\" loop=\"1\"/></s>");
    mOwner.mDurations["swing"] = 1.0f;
    RecordingOwner other;
    other.mDurations["swing"] = 1.0f;
    std::unique_ptr<AnimationScript> first(gAnimationScriptCache.Load(&mOwner, "data/scripts/shared.xml"));
    std::unique_ptr<AnimationScript> second(gAnimationScriptCache.Load(&other, "data/scripts/shared.xml"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(first->GetEvents().Size(), 4u);
    // Equal pointers: both copies read the very same event object, not just equal values.
    EXPECT_EQ(first->GetEvents()[1], second->GetEvents()[1]);

    const auto play = [](AnimationScript& script, RecordingOwner& owner)
    {
        owner.mScript = &script;
        // Throws away what was recorded before the play, so the two results can be compared.
        owner.Take();
        // Four updates of one second take the script through the fade from 1 to 3, the first
        // replay of "hum", planned for 3, and the start of "drone".
        script.Play(1.0f);
        for (int i = 0; i < 4; ++i)
            script.Update(1.0f);
        return owner.Take();
    };
    const Calls firstCalls = play(*first, mOwner);
    EXPECT_NE(first->GetEvents()[1], second->GetEvents()[1]) << "the copy that played took its own events";
    // Fetched after playing, because until then the entry was the event shared with the other
    // copies.
    const auto* sound = static_cast<const AnimationSoundEvent*>(first->GetEvents()[3]);
    EXPECT_NE(sound->mPlayingSound, nullptr);
    // The other copy, and one made now, still read the file's values.
    std::unique_ptr<AnimationScript> third(gAnimationScriptCache.Load(&other, "data/scripts/shared.xml"));
    for (const AnimationScript* script : {second.get(), third.get()})
    {
        EXPECT_FLOAT_EQ(script->GetEvents()[1]->mTime, 1.0f);
        // A fade that has not been played has -1 here. Any other value would mean that the first
        // copy had written into the shared events.
        EXPECT_FLOAT_EQ(static_cast<const AnimationFadeEvent*>(script->GetEvents()[1])->mInitialTime, -1.0f);
        EXPECT_FLOAT_EQ(script->GetEvents()[2]->mTime, 1.0f);
        EXPECT_EQ(static_cast<const AnimationSoundEvent*>(script->GetEvents()[3])->mPlayingSound, nullptr);
    }
    // A copy made after the first one played still joins the shared events.
    EXPECT_EQ(third->GetEvents()[1], second->GetEvents()[1]);
    // The other copy plays as the first did, from the start.
    EXPECT_EQ(play(*second, other), firstCalls);

    // Stopping ends the looping sound and gives the events their file values.
    first->Stop();
    // Stop keeps the copy's own events and only resets them, so the pointer fetched earlier can
    // still be read.
    EXPECT_EQ(sound->mPlayingSound, nullptr);
    EXPECT_FLOAT_EQ(first->GetEvents()[1]->mTime, 1.0f);
    EXPECT_FLOAT_EQ(first->GetEvents()[2]->mTime, 1.0f);
    second->Stop();
    // The owners read the time through these pointers when they record a call, and the scripts are
    // destroyed before their owners.
    mOwner.mScript = nullptr;
    other.mScript = nullptr;
}
