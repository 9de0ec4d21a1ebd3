/*
 * Checks how string ids become display text, from XML files that each test writes under a root
 * folder of its own. Translate loads the texts on first use from the storage root and the language
 * code in gSettings, so a test writes its files before its first lookup. Root, code and loaded
 * texts are global state: the fixture sets them before each test and puts them back afterwards.
 * After a change to root or code, Unload has to come before the next lookup.
 */
#include "app/language.h"

#include "app/settings.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace
{
// A game folder of its own with the language files a test writes.
class LanguageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Named after the running test, so tests sharing a working directory do not touch each
        // other's files.
        mRoot = fs::absolute(std::string("language_") + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mRoot);
        fs::create_directories(mRoot / "system" / "languages");
        GetStorage()->SetRoot(mRoot.c_str());
        Settings::SetText(gSettings.mLanguageCode, "en");
        Language::Unload();
    }
    void TearDown() override
    {
        Language::Unload();
        Settings::SetText(gSettings.mLanguageCode, "en");
        GetStorage()->SetRoot("");
    }
    // Adds the root element, so callers pass only its content; an empty string still gives a file
    // with an empty language element.
    void Write(const char* name, const std::string& strings)
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // any lookup reads it. Binary mode keeps a \r\n in the test text as written.
        std::ofstream(mRoot / "system" / "languages" / name, std::ios::binary) << "<language>\n"
                                                                               << strings << "\n</language>";
    }

    fs::path mRoot;
};

std::string Fill(const char* id, std::initializer_list<std::pair<const char*, const char*>> values)
{
    AssociativeArray<String, String> parameters;
    for (const auto& value : values)
        parameters.Add(String(value.first), String(value.second));
    // The caller owns the returned array; the result is copied into a std::string before the array
    // is freed.
    std::unique_ptr<char[]> text(Language::TranslateWithParameters(id, parameters));
    return text.get();
}
} // namespace

TEST_F(LanguageTest, TextsAreCleanedAndKeysFoldCase)
{
    // Outer blanks go, inner ones stay: in "hello" the \r\n becomes one space and the space before
    // "World" follows it, giving two.
    Write("en.xml", "<string id=\"hello\">  Hello\r\n World  </string>\n"
                    "<string id=\"one\"> x </string>\n"
                    "<string id=\"blank\">   </string>\n"
                    "<string id=\"tabs\">a\tb\nc</string>\n"
                    "<group><string id=\"Game.UI.Connecting\">Connecting</string></group>\n"
                    "<string id=\"dup\">first</string><string id=\"DUP\">second</string>");
    Write("en_skills.xml", "<string id=\"dup\">skills</string><string id=\"skill.name\">Skill</string>");

    const struct
    {
        const char* id;
        const char* text;
    } cases[] = {
        {"hello", "Hello  World"},
        {"one", "x"},
        {"blank", ""},
        {"tabs", "a b c"},
        {"game.ui.connecting", "Connecting"},
        {"GAME.ui.CONNECTING", "Connecting"},
        {"dup", "first"}, // the first of two keys wins, the main file over the skills file
        {"skill.NAME", "Skill"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_STREQ(Language::Translate(c.id), c.text);
    }

    // An unknown id is its own translation: the same pointer, case kept.
    const char* unknown = "Foo.Bar";
    // EXPECT_EQ on two char pointers compares addresses, not text.
    EXPECT_EQ(Language::Translate(unknown), unknown);
}

TEST_F(LanguageTest, ParametersAreFilledByName)
{
    Write("en.xml", "<string id=\"kill\">%player% killed %victim%, %player%!</string>");
    Write("en_skills.xml", "");
    EXPECT_EQ(Fill("kill", {{"player", "A"}, {"victim", "B"}}), "A killed B, A!");
    EXPECT_EQ(Fill("kill", {{"other", "X"}}), "%player% killed %victim%, %player%!");
    EXPECT_EQ(Fill("kill", {{"Player", "A"}}), "%player% killed %victim%, %player%!"); // names keep case
    // An unknown id comes back unfilled, even though it holds a placeholder with a matching
    // parameter.
    EXPECT_EQ(Fill("Missing.%player%", {{"player", "A"}}), "Missing.%player%");
}

TEST_F(LanguageTest, EachFileFallsBackToEnglishOnItsOwn)
{
    Write("en.xml", "<string id=\"main\">English</string>");
    Write("en_skills.xml", "<string id=\"skill\">English skill</string>");
    Write("de.xml", "<string id=\"main\">Deutsch</string>");
    Write("fr_skills.xml", "<string id=\"skill\">Competence</string>");

    const struct
    {
        const char* code;
        const char* main;
        const char* skill;
    } cases[] = {
        {"de", "Deutsch", "English skill"},
        {"fr", "English", "Competence"},
        {"xx", "English", "English skill"},
        {"../de", "English", "English skill"}, // not a plain code: never part of a path
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        Settings::SetText(gSettings.mLanguageCode, c.code);
        // Drops the texts of the previous case, which would otherwise still answer under the new
        // code.
        Language::Unload();
        EXPECT_STREQ(Language::Translate("main"), c.main);
        EXPECT_STREQ(Language::Translate("skill"), c.skill);
    }
}

TEST_F(LanguageTest, MissingFilesTranslateEveryKeyToItself)
{
    EXPECT_STREQ(Language::Translate("starting"), "starting");
    // A load that finds no files still counts as done.
    EXPECT_TRUE(gLanguage.mLoaded);
}

TEST_F(LanguageTest, GameFolderEnglishLoads)
{
    GetStorage()->SetRoot(MIRELUNE_GAME_DIR);
    Language::Unload();
    // A missing text would come back as its id, so any difference proves that the entry was found.
    EXPECT_STRNE(Language::Translate("starting"), "starting");
    EXPECT_STRNE(Language::Translate("game.ui.connecting"), "game.ui.connecting");
}
