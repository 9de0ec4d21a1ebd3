/*
 * Tests the texts the client puts on screen: translated and chat texts, the message log, floating
 * texts, the loading screen and the step times behind its progress. Most tests feed in fixed input
 * and compare the exact result; time passes only through explicit calls such as Age and Update, so
 * nothing waits. The language table, the storage root, the current directory and gLoadingScreen
 * are shared by the whole process. The two fixtures therefore set up a scratch folder before each
 * test and put the shared state back afterwards.
 */
#include "client/clientText.h"
#include "app/language.h"
#include "client/floatingTextOverlay.h"
#include "client/loadMonitor.h"
#include "client/loadingScreen.h"
#include "client/messageLog.h"
#include "platform/storage/storage.h"
#include "support/scratchGameFolder.h"
#include "support/testPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// A language table of the test's own, read from a scratch game folder.
class ClientTexts : public testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = MakeScratchGameFolder("system");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before LoadFile reads it.
        std::ofstream(mFolder / "system" / "texts.xml")
            << "<language code=\"en\">"
               "<string id=\"game.join\">%name% has joined the game</string>"
               "<string id=\"game.ui.blocked\">Blocked!</string>"
               "<string id=\"duel\">%first% challenges %second%</string>"
               "</language>";
        // Entries left by an earlier test must go first, or a key such as unknown.key could find a
        // text.
        Language::Unload();
        Language::LoadFile("system/texts.xml");
    }
    void TearDown() override
    {
        Language::Unload();
        GetStorage()->SetRoot("");
    }
    std::filesystem::path mFolder;
};

std::string Expanded(const char* text)
{
    // ExpandTranslatedText changes its argument in place, so the literal is copied first.
    std::string result = text;
    ExpandTranslatedText(result);
    return result;
}
} // namespace

TEST_F(ClientTexts, TextsBetweenPercentSignsAreTranslatedWithTheirParameters)
{
    // The first piece between the percent signs is the key; the pieces after it, split at each
    // bar, fill the placeholders. A placeholder without a parameter stays as written, and an
    // unknown key comes back without its percent signs. A lone "%" cannot be both start and end,
    // so it is unchanged, while "%%" holds an empty key.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"%game.join|name=Aldric%", "Aldric has joined the game"},
        {"%game.ui.blocked%", "Blocked!"},
        {"%duel|first=Aldric|second=Morwen%", "Aldric challenges Morwen"},
        // A piece that is not one name and one value adds no parameter.
        {"%duel|first=Aldric|second=Mor=wen%", "Aldric challenges %second%"},
        {"%duel|first=Aldric|second%", "Aldric challenges %second%"},
        // Only a text that starts and ends with a percent sign.
        {"game.ui.blocked%", "game.ui.blocked%"},
        {"%game.ui.blocked", "%game.ui.blocked"},
        {"plain words", "plain words"},
        {"%unknown.key%", "unknown.key"},
        {"%%", ""},
        {"%", "%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Expanded(c.in), c.out) << c.in;
}

// The kill lines of the team modes name the skill by its language key; the
// shipped texts show its name. Values without a dot (player, bot and outpost
// names) stay as they are, even a name the table knows as a key.
TEST(ShippedKillLines, NameTheSkillThatKilled)
{
    const std::string root = GetStorage()->GetRoot();
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    // No load call follows, so the expansions below rely on the lookup fetching the shipped table
    // from the new root.
    Language::Unload();
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"%game.killedUsing|killed=[BOT] Ardor|killer=Aldric|using=BlessedStrike.name%",
         "[BOT] Ardor was killed by Aldric using Blessed Strike."},
        {"%game.killedUsing|killed=back|killer=Aldric|using=Heal.name%", "back was killed by Aldric using Heal."},
        {"%game.killed|killed=Morwen|killer=Aldric%", "Morwen was killed by Aldric."},
        // A dotted value the table lacks is shown as it came.
        {"%game.killedUsing|killed=Morwen|killer=Aldric|using=Nothing.name%",
         "Morwen was killed by Aldric using Nothing.name."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Expanded(c.in), c.out) << c.in;
    // Translate gives back the key itself when the table lacks it, so a different result proves
    // that "back" is a key.
    ASSERT_STRNE(Language::Translate("back"), "back") << "the case above needs a one-word key";
    Language::Unload();
    GetStorage()->SetRoot(root.c_str());
}

TEST_F(ClientTexts, PlayerChatLosesItsColourCodesAndTranslationRequests)
{
    // The percent signs go but the key between them stays, so the result can no longer be expanded
    // as a translation request.
    EXPECT_EQ(StripChatMarkup("|cFFFF0000Server:|r %game.ui.blocked%"), "Server: game.ui.blocked");
    EXPECT_EQ(StripChatMarkup("100% sure"), "100 sure");
    // A colour code cut off before its eight digits is removed together with the digits it has.
    EXPECT_EQ(StripChatMarkup("ends in |c12"), "ends in ");
    EXPECT_EQ(StripChatMarkup(nullptr), "");
}

TEST(MessageLog, LinesShowFor19SecondsThenFadeDuringTheTwentieth)
{
    MessageLog log;
    log.Init(3);
    log.Add("first", MessageLog::kNoColour);
    log.Add("second", 0xFF00FF00);
    // The log has three rows and only two lines, so an empty row comes first and the newest line
    // sits at the bottom.
    EXPECT_EQ(std::string(log.Format()), "\nfirst\n|cFF00FF00second|r\n");

    // Half of the fading second is over: 0.5 * 255 is 127.5, cut to 127, or 7F. A line without a
    // colour gets white digits here, because only a colour code can carry the alpha.
    log.Age(19.5f);
    log.Add("third", 0xFFEC1CE0);
    // Oldest first; a faded line keeps its colour digits under the new alpha.
    EXPECT_EQ(std::string(log.Format()), "|c7FFFFFFFfirst|r\n|c7F00FF00second|r\n|cFFEC1CE0third|r\n");

    log.Age(0.5f);
    log.Add("fourth", MessageLog::kNoColour);
    // "first" fell out; "second" is 20 s old and gone.
    EXPECT_EQ(std::string(log.Format()), "\n|cFFEC1CE0third|r\nfourth\n");
}

TEST(FloatingTexts, RiseOneUnitPerSecondAndGoAfterTwoSeconds)
{
    FloatingTextOverlay overlay(nullptr);
    overlay.Add(Vector3(1.0f, 10.0f, -1.0f), 0, 0xFFFFFFFF, "Miss", false);
    // A null text makes the entry a number, shown from its value.
    overlay.Add(Vector3(1.0f, 5.0f, -1.0f), 42, 0xFF99201C, nullptr, true);
    overlay.Update(1.5f);
    ASSERT_EQ(overlay.GetTexts().size(), 2u);
    EXPECT_FLOAT_EQ(overlay.GetTexts()[0].mPosition.y, 11.5f);
    EXPECT_FALSE(overlay.GetTexts()[1].mHasText);
    EXPECT_EQ(overlay.GetTexts()[1].mValue, 42u);
    overlay.Add(Vector3(0.0f, 0.0f, 0.0f), 0, 0xFFFFFFFF, "late", false);
    // The first two texts are now 1.5 + 0.6 = 2.1 seconds old and go; "late" is only 0.6 seconds
    // old.
    overlay.Update(0.6f);
    ASSERT_EQ(overlay.GetTexts().size(), 1u);
    EXPECT_EQ(overlay.GetTexts()[0].mText, "late");
}

TEST(LoadingScreen, HintIndexStaysInRangeAndNoHintsPickNone)
{
    EXPECT_EQ(PickHintIndex(0, 0), -1);
    EXPECT_EQ(PickHintIndex(32767, 0), -1);
    EXPECT_EQ(PickHintIndex(0, 3), 0);
    // The highest draw must give the last hint, not an index equal to the count. The draw is
    // scaled over its range: a remainder would give 32767 % 3 = 1 here.
    EXPECT_EQ(PickHintIndex(32767, 3), 2);
    EXPECT_EQ(PickHintIndex(32767, 1), 0);
    for (int draw = 0; draw <= 32767; draw += 97)
    {
        const int index = PickHintIndex(draw, 7);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, 7);
    }
}

TEST(LoadingScreen, BarFollowsThePercentAndOneHundredCloses)
{
    ShowLoadingScreen("crossing", nullptr, 100);
    EXPECT_FALSE(gLoadingScreen.mOpen) << "a sequence of one call opens and closes";
    ShowLoadingScreen("crossing", nullptr, 0);
    EXPECT_TRUE(gLoadingScreen.mOpen);
    EXPECT_FLOAT_EQ(gLoadingScreen.mBarWidth, 3.0f);
    ShowLoadingScreen("crossing", nullptr, 50);
    // The bar starts 3 wide and gains 4.8 for each percent: 3 + 50 * 4.8 = 243.
    EXPECT_FLOAT_EQ(gLoadingScreen.mBarWidth, 243.0f);
    EXPECT_EQ(gLoadingScreen.mStatusLine, std::string(Language::Translate("loading")) + " crossing... 50%");
    ShowLoadingScreen("crossing", nullptr, 100);
    EXPECT_FALSE(gLoadingScreen.mOpen);
}

namespace
{
class LoadMonitorFile : public testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = MakeScratchGameFolder("levels");
        mPrevious = std::filesystem::current_path();
        // The monitor's file name is relative to the current directory, so this keeps the file
        // inside the scratch folder.
        std::filesystem::current_path(mFolder);
    }
    void TearDown() override
    {
        std::filesystem::current_path(mPrevious);
        GetStorage()->SetRoot("");
    }
    std::filesystem::path mFolder;
    std::filesystem::path mPrevious;
};
} // namespace

TEST_F(LoadMonitorFile, ProgressFollowsTheRememberedTimeAndNewStepsExpectAMinute)
{
    LoadMonitor monitor;
    EXPECT_FLOAT_EQ(monitor.GetProgress(), 0.0f) << "no step";
    monitor.Begin("crossing");
    ASSERT_TRUE(monitor.HasCurrentStep());
    EXPECT_FLOAT_EQ(monitor.GetEntries()[0].mLoadTime, LoadMonitor::kNewStepSeconds);
    // The measured two seconds replace the assumed time, so one second into the next run is 1 / 2
    // = 0.5.
    monitor.EndWith(2.0f);
    EXPECT_FALSE(monitor.HasCurrentStep());

    monitor.Begin("crossing");
    EXPECT_FLOAT_EQ(monitor.GetProgressAfter(1.0f), 0.5f);
    // At the full remembered time the ratio would be 1; progress is capped at kMaxProgress however
    // long the step overruns.
    EXPECT_FLOAT_EQ(monitor.GetProgressAfter(2.0f), LoadMonitor::kMaxProgress);
    EXPECT_FLOAT_EQ(monitor.GetProgressAfter(50.0f), LoadMonitor::kMaxProgress);
    EXPECT_EQ(monitor.GetEntries().size(), 1u);
}

TEST_F(LoadMonitorFile, TheFileKeepsEveryStepAndNamesWithQuotesReadBackWhole)
{
    {
        LoadMonitor monitor;
        monitor.Begin("crossing");
        monitor.EndWith(2.5f);
        monitor.Begin("say \"hi\" <&>");
        monitor.EndWith(0.75f);
    }
    std::ifstream file(LoadMonitor::kFileName);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this checks a
    // prefix.
    EXPECT_EQ(text.rfind("<loadMonitor>\t<entry name=\"crossing\" loadTime=\"2.500000\" />", 0), 0u) << text;

    // A new monitor reads the saved entries when it is constructed.
    LoadMonitor reread;
    ASSERT_EQ(reread.GetEntries().size(), 2u);
    EXPECT_EQ(reread.GetEntries()[1].mName, "say \"hi\" <&>");
    EXPECT_FLOAT_EQ(reread.GetEntries()[1].mLoadTime, 0.75f);
    reread.Begin("crossing");
    EXPECT_FLOAT_EQ(reread.GetProgressAfter(1.25f), 0.5f) << "the next load follows the saved time";
}

TEST_F(LoadMonitorFile, ManyLevelNamesKeepOnlyTheNewestSteps)
{
    LoadMonitor monitor;
    // Five names more than the limit push out level0 to level4, the oldest, which leaves level5 in
    // front.
    for (size_t i = 0; i < LoadMonitor::kMaxEntries + 5; ++i)
    {
        monitor.Begin(("level" + std::to_string(i)).c_str());
        monitor.EndWith(1.0f);
    }
    ASSERT_EQ(monitor.GetEntries().size(), LoadMonitor::kMaxEntries);
    EXPECT_EQ(monitor.GetEntries().front().mName, "level5");
}
