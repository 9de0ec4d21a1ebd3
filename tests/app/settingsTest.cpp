/*
 * Checks how Settings reads and writes its two XML files, settings.xml for the user and
 * system/settings.xml for the package, and how it splits the master server address. The fixture
 * gives a test an empty folder and points the storage at it; the test then writes a file and
 * compares the loaded fields, or saves and inspects the text. Loading lays values over a Settings
 * that already holds its defaults, so many checks are about which keys leave a default alone.
 * Settings::Load takes the package file first and ends the process when that file is unusable, so
 * those failures run as death tests.
 */
#include "app/settings.h"

#include "platform/input/keyboard.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"
#include "util/xmlDocument.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
// A package file that loads. The data version and the master server are both required:
// BrokenPackageFileEndsTheProgram shows a 1.38 file and one without a server being refused. The
// version is a literal here, so it has to change together with Settings::kDataVersion. Nothing is
// given for mBlurVolume, mPanModifier or mUseParticleSystemCache, because PackageKeys checks what
// absent keys yield.
const char kPackage[] = "<settings dataVersion=\"1.39\" masterServer=\"http://master.test:8080/api/\""
                        " fogColorR=\"1\" fogColorG=\"2\" fogColorB=\"3\" fogStart=\"10\" fogEnd=\"20\""
                        " lightColorR=\"0.5\" lightColorG=\"0.25\" lightColorB=\"1\" ambienceR=\"0.1\""
                        " ambienceG=\"0.2\" ambienceB=\"0.3\" lightPositionX=\"1\" lightPositionY=\"2\""
                        " lightPositionZ=\"3\" mipMapLODBiasTerrain=\"-1\" mipMapLODBiasGrass=\"-2\""
                        " mipMapLODBiasObjects=\"-3\" multiKillTime=\"7\"/>";

// A game folder of its own per test.
class SettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The folder is named after the running test, so two tests of this fixture don't share
        // files. The path is made absolute, so it keeps its meaning if the working directory
        // changes later.
        mRoot = fs::absolute(std::string("settings_") + testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files of an earlier run would otherwise be loaded by a test that expects none;
        // remove_all accepts a folder that doesn't exist.
        fs::remove_all(mRoot);
        // An ofstream creates files but no folders, so "system" must exist before a test writes
        // system/settings.xml. This also creates mRoot itself.
        fs::create_directories(mRoot / "system");
        GetStorage()->SetRoot(mRoot.c_str());
    }
    // The root belongs to the storage and not to the fixture, so it would stay on this test's
    // folder for whatever runs next in the process.
    void TearDown() override { GetStorage()->SetRoot(""); }

    // The stream is a temporary that is flushed and closed at the end of the statement, so the
    // text is on disk before Settings opens the file. Binary mode keeps "\r\n" as given on all
    // platforms. A failed open is not reported here; it shows up later as a wrong value.
    void Write(const char* path, const std::string& text) { std::ofstream(mRoot / path, std::ios::binary) << text; }
    // Returns the whole file byte for byte, line ends included, since the save test compares
    // "\r\n" exactly. A missing file gives an empty string and no error.
    std::string Read(const char* path)
    {
        std::ifstream in(mRoot / path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Wraps the attributes in the smallest user file with a keyMap element. Both strings are
    // pasted in unchanged, so the caller writes the quotes and escapes whatever XML needs escaped.
    void WriteUser(const std::string& attributes, const std::string& keyMap = "")
    {
        Write("settings.xml", "<settings " + attributes + ">\r\n\t<keyMap " + keyMap + " />\r\n</settings>");
    }

    fs::path mRoot;
};

// Counts matches of a plain substring, not of whole keys. The search resumes one character after
// each hit, so overlapping matches count too: "aa" occurs twice in "aaa". To count one key alone,
// the caller has to include the characters around it.
int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
} // namespace

// Fills the fields, saves, checks the text of the file and then loads it into a fresh Settings.
// The text check catches a key that is missing or written twice; the load check catches a value
// that is written but not read back. A new user setting needs a line in all three parts: the
// assignments, userKeys and the comparisons.
TEST_F(SettingsTest, SaveThenLoadReproducesEveryKeyAndTheKeyMap)
{
    Settings saved;
    saved.mAdvertiseServer = false;
    saved.mAntiAliasing = 3;
    saved.mAutoDetectGraphicsSettings = false;
    saved.mAutoSpawn = false;
    saved.mBenchmark = true;
    // The floats that go through the file, such as 4.5, 1.25 and 0.125, have an exact binary form
    // and a short decimal one. That is what allows the exact EXPECT_EQ after the trip through
    // text; a value like 0.3 would depend on the number of digits written.
    saved.mCameraRotateAtScreenEdgeSpeed = 4.5f;
    // This switch has to be in the file for the speed and the direction to be read at all, as
    // UserFileRulesTable shows.
    saved.mCameraRotateAtScreenEdge = true;
    saved.mCameraRotateAtScreenEdgeDirection = -1.0f;
    saved.mCameraRotateWithCharacter = false;
    saved.mCameraRotateWithCharacterSpeed = 1.25f;
    saved.mCameraTargetLock = true;
    saved.mClientPort = 4000;
    saved.mEnableWASD = true;
    saved.mFrontEndShowServers = true;
    saved.mFullScreen = false;
    saved.mInvertKeyboardRotation = true;
    saved.mInvertMouseCameraX = true;
    saved.mInvertMouseCameraY = true;
    saved.mPathfindWalking = false;
    Settings::SetText(saved.mPlayerCharacterFile, "12345");
    Settings::SetText(saved.mPlayerName, "Player One");
    saved.mPublisher.Set("quillmark");
    saved.mRenderCloudShadows = true;
    saved.mRenderDOF = true;
    saved.mRenderDamageFade = false;
    saved.mRenderGrass = false;
    saved.mRenderHighQualityCreatureShadows = false;
    saved.mResolutionX = 1920;
    saved.mResolutionY = 1080;
    saved.mShaderQuality = 2;
    saved.mShadowMapResolution = 512;
    saved.mShowGore = false;
    saved.mUseManualPlaybackCamera = true;
    saved.mUseDoubleTapForSkills = false;
    saved.mUsePacketMerging = false;
    saved.mUseShadowMapping = true;
    saved.mUseSmallChatFont = true;
    saved.mVSync = true;
    saved.mWorldReflection = 1;
    saved.mSelectMouseKey = 2;
    saved.mMoveMouseKey = 3;
    saved.mRotateMouseKey = 7;
    saved.mPlayMusic = false;
    saved.mMusicVolume = 0.125f;
    saved.mSoundEffectVolume = 0.25f;
    saved.mInterfaceVolume = 0.5f;
    saved.mShowCastingRangeIndicator = true;
    saved.mDisplayTutorialPopUps = false;
    saved.mDisplayQuickSlotHelp = false;
    saved.mRecordGame = true;
    saved.mMouseClickDeselectTarget = false;
    saved.mMouseCameraRotationSpeed = 2.5f;
    // Neither text may be the default: DefaultTextsAreNotWrittenBack shows that default texts are
    // left out of the file, and the count of exactly one below would then fail.
    Settings::SetText(saved.mLanguageCode, "de");
    Settings::SetText(saved.mSupportLinkURL, "https://help.test/");
    saved.mMasterVolume = 0.3f; // never written

    // Every binding moved: the movement keys to the arrows, the rest shifted.
    KeyBindings& keys = saved.mKeyMap;
    // The bindings set here differ from one another and none is 0. Distinct numbers make two
    // swapped keys visible in the memcmp below, and a 0 means unbound and would not be written.
    keys.mCharacterMoveForward = 200;
    keys.mCharacterMoveBackwards = 208;
    keys.mCharacterMoveLeft = 203;
    keys.mCharacterMoveRight = 205;
    keys.mCharacterStop = 44;
    keys.mCameraZoomIn = 46;
    keys.mCameraZoomOut = 47;
    keys.mCameraRotateLeft = 16;
    keys.mCameraRotateRight = 18;
    keys.mCameraRotateLeftAlt = 30;
    keys.mCameraRotateRightAlt = 32;
    keys.mCameraRotateUp = 17;
    keys.mCameraRotateDown = 31;
    keys.mCameraMouseLook = 37;
    // Gives quick slots 1 to 6 the keys 59 to 64.
    for (int i = 0; i < 6; ++i)
        keys.mQuickSlot[i] = 59 + i;
    keys.mToggleGameModeOverlay = 41;
    keys.mUnQueueUnTarget = 14;
    keys.mDropItem = 21;
    keys.mToggleEngageTarget = 22;
    keys.mToggleMap = 23;
    // Gives allies 1 to 8 the keys 2 to 9.
    for (int i = 0; i < 8; ++i)
        keys.mTargetAlly[i] = 2 + i;
    saved.Save();

    // Looks at the raw text before loading, since a load alone would not notice a duplicate key or
    // a changed layout.
    const std::string file = Read("settings.xml");
    // Of the numbered bindings only the first and the last are listed; the ones between them are
    // covered by the comparison of the whole key map after the load.
    const char* userKeys[] = {"advertiseServer",
                              "antiAliasing",
                              "autoDetectGraphicsSettings",
                              "autoSpawn",
                              "benchmark",
                              "cameraRotateAtScreenEdgeSpeed",
                              "cameraRotateAtScreenEdge",
                              "cameraRotateAtScreenEdgeDirection",
                              "cameraRotateWithCharacter",
                              "cameraRotateWithCharacterSpeed",
                              "cameraTargetLock",
                              "clientPort",
                              "enableWASD",
                              "frontEndShowServers",
                              "fullScreen",
                              "invertKeyboardRotation",
                              "invertMouseCameraX",
                              "invertMouseCameraY",
                              "pathfindWalking",
                              "playerCharacterFile",
                              "playerName",
                              "publisher",
                              "renderCloudShadows",
                              "renderDOF",
                              "renderDamageFade",
                              "renderGrass",
                              "renderHighQualityCreatureShadows",
                              "resolutionX",
                              "resolutionY",
                              "shaderQuality",
                              "shadowMapResolution",
                              "showGore",
                              "useManualPlaybackCamera",
                              "useDoubleTapForSkills",
                              "usePacketMerging",
                              "useShadowMapping",
                              "useSmallChatFont",
                              "vSync",
                              "worldReflection",
                              "selectMouseKey",
                              "moveMouseKey",
                              "rotateMouseKey",
                              "playMusic",
                              "musicVolume",
                              "soundEffectVolume",
                              "interfaceVolume",
                              "showCastingRangeIndicator",
                              "displayTutorialPopUps",
                              "displayQuickSlotHelp",
                              "recordGame",
                              "mouseClickDeselectTarget",
                              "mouseCameraRotationSpeed",
                              "languageCode",
                              "supportLinkURL",
                              "characterMoveForward",
                              "characterMoveBackwards",
                              "characterMoveLeft",
                              "characterMoveRight",
                              "characterStop",
                              "quickSlot1",
                              "quickSlot6",
                              "targetAlly1",
                              "targetAlly8",
                              "dropItem",
                              "toggleEngageTarget",
                              "toggleMap",
                              "cameraZoomIn",
                              "cameraZoomOut",
                              "cameraRotateLeft",
                              "cameraRotateRight",
                              "cameraRotateLeftAlt",
                              "cameraRotateRightAlt",
                              "cameraRotateUp",
                              "cameraRotateDown",
                              "cameraMouseLook",
                              "toggleGameModeOverlay",
                              "unQueueUnTarget"};
    // The leading tab and the trailing ` = "` pin down the whole key. Without them
    // "cameraRotateLeft" would also be found inside "cameraRotateLeftAlt" and give 2.
    for (const char* key : userKeys)
        EXPECT_EQ(Count(file, std::string("\t") + key + " = \""), 1) << key;
    EXPECT_EQ(Count(file, "masterVolume"), 0);
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(file.rfind("<settings \r\n\r\n\tadvertiseServer = \"false\"\r\n", 0), 0u) << file;
    EXPECT_NE(file.find(">\r\n\r\n\t<keyMap\r\n\r\n\t\tcharacterMoveForward = \""), std::string::npos);
    // The expected ending is 18 characters long: 3 for the tab and "/>", 4 for the two line ends
    // and 11 for the closing tag. The two have to be changed together.
    EXPECT_EQ(file.substr(file.size() - 18), "\t/>\r\n\r\n</settings>");

    // A new object, so that a value found in it comes from its defaults or from the file, not from
    // the object that was saved.
    Settings loaded;
    loaded.LoadUserSettings();
    EXPECT_EQ(loaded.mAdvertiseServer, false);
    EXPECT_EQ(loaded.mAntiAliasing, 3u);
    EXPECT_EQ(loaded.mAutoDetectGraphicsSettings, false);
    EXPECT_EQ(loaded.mAutoSpawn, false);
    EXPECT_EQ(loaded.mBenchmark, true);
    EXPECT_EQ(loaded.mCameraRotateAtScreenEdgeSpeed, 4.5f);
    EXPECT_EQ(loaded.mCameraRotateAtScreenEdge, true);
    EXPECT_EQ(loaded.mCameraRotateAtScreenEdgeDirection, -1.0f);
    EXPECT_EQ(loaded.mCameraRotateWithCharacter, false);
    EXPECT_EQ(loaded.mCameraRotateWithCharacterSpeed, 1.25f);
    EXPECT_EQ(loaded.mCameraTargetLock, true);
    EXPECT_EQ(loaded.mClientPort, 4000u);
    EXPECT_EQ(loaded.mEnableWASD, true);
    EXPECT_EQ(loaded.mFrontEndShowServers, true);
    EXPECT_EQ(loaded.mFullScreen, false);
    EXPECT_EQ(loaded.mInvertKeyboardRotation, true);
    EXPECT_EQ(loaded.mInvertMouseCameraX, true);
    EXPECT_EQ(loaded.mInvertMouseCameraY, true);
    EXPECT_EQ(loaded.mPathfindWalking, false);
    EXPECT_STREQ(loaded.mPlayerCharacterFile, "12345");
    EXPECT_STREQ(loaded.mPlayerName, "Player One");
    EXPECT_STREQ(loaded.mPublisher.GetText(), "quillmark");
    EXPECT_EQ(loaded.mRenderCloudShadows, true);
    EXPECT_EQ(loaded.mRenderDOF, true);
    EXPECT_EQ(loaded.mRenderDamageFade, false);
    EXPECT_EQ(loaded.mRenderGrass, false);
    EXPECT_EQ(loaded.mRenderHighQualityCreatureShadows, false);
    EXPECT_EQ(loaded.mResolutionX, 1920u);
    EXPECT_EQ(loaded.mResolutionY, 1080u);
    EXPECT_EQ(loaded.mShaderQuality, 2u);
    EXPECT_EQ(loaded.mShadowMapResolution, 512u);
    EXPECT_EQ(loaded.mShowGore, false);
    EXPECT_EQ(loaded.mUseManualPlaybackCamera, true);
    EXPECT_EQ(loaded.mUseDoubleTapForSkills, false);
    EXPECT_EQ(loaded.mUsePacketMerging, false);
    EXPECT_EQ(loaded.mUseShadowMapping, true);
    EXPECT_EQ(loaded.mUseSmallChatFont, true);
    EXPECT_EQ(loaded.mVSync, true);
    EXPECT_EQ(loaded.mWorldReflection, 1u);
    EXPECT_EQ(loaded.mSelectMouseKey, 2u);
    EXPECT_EQ(loaded.mMoveMouseKey, 3u);
    EXPECT_EQ(loaded.mRotateMouseKey, 7u);
    EXPECT_EQ(loaded.mPlayMusic, false);
    EXPECT_EQ(loaded.mMusicVolume, 0.125f);
    EXPECT_EQ(loaded.mSoundEffectVolume, 0.25f);
    EXPECT_EQ(loaded.mInterfaceVolume, 0.5f);
    EXPECT_EQ(loaded.mShowCastingRangeIndicator, true);
    EXPECT_EQ(loaded.mDisplayTutorialPopUps, false);
    EXPECT_EQ(loaded.mDisplayQuickSlotHelp, false);
    EXPECT_EQ(loaded.mRecordGame, true);
    EXPECT_EQ(loaded.mMouseClickDeselectTarget, false);
    EXPECT_EQ(loaded.mMouseCameraRotationSpeed, 2.5f);
    EXPECT_STREQ(loaded.mLanguageCode, "de");
    EXPECT_STREQ(loaded.mSupportLinkURL, "https://help.test/");
    EXPECT_EQ(loaded.mMasterVolume, 1.0f); // back to its default

    // Compares the key map as raw bytes, which includes the slots and allies that userKeys leaves
    // out. This works as long as KeyBindings is made of plain numbers; a pointer or padding bytes
    // in it could make equal maps differ.
    EXPECT_EQ(std::memcmp(&loaded.mKeyMap, &saved.mKeyMap, sizeof(KeyBindings)), 0);
    // mAbort was never assigned above, so this is its default, and the load has left it alone.
    EXPECT_EQ(loaded.mKeyMap.mAbort, 57u);
}

// Each name holds something that XML treats specially: quotes, angle brackets, ampersands, or
// white space that a parser may normalise inside an attribute. "&amp;" is literal text here, so it
// must come back as those five characters and not as a single "&".
TEST_F(SettingsTest, QuotesAndMarkupInTextsSurviveARoundTrip)
{
    const char* names[] = {"Bob \"the <Builder>\" & co", "\"", "a'b", "tab\tand\r\nline", "&amp;"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        Settings saved;
        Settings::SetText(saved.mPlayerName, name);
        saved.mPublisher.Set("\"pub\"");
        // If a quote in one of the texts ended its attribute early, the rest of the file would be
        // misread. This later key still arriving as 900 shows that the parser stayed in step.
        saved.mResolutionY = 900; // a key after the texts
        saved.Save();

        Settings loaded;
        loaded.LoadUserSettings();
        EXPECT_STREQ(loaded.mPlayerName, name);
        EXPECT_STREQ(loaded.mPublisher.GetText(), "\"pub\"");
        EXPECT_EQ(loaded.mResolutionY, 900u);
    }
}

// Each row is a user file and the complete result for the fields under test, so a row also shows
// which ones must not change. Without any of these keys the results are 0, 0, false, 3, 1, 2 and
// 1. The rows show a present mouse key of 12 or -1 turning into 7, a direction of 0.5 turning into
// 1, and a character speed of 0 leaving 2.
TEST_F(SettingsTest, UserFileRulesTable)
{
    const struct
    {
        const char* attributes;
        unsigned moveMouseKey, selectMouseKey;
        bool edge;
        // An edgeSpeed of 0 belongs to rows where the switch is present but the speed is not: the
        // speed is then read anyway and comes out as 0 instead of staying at 3.
        float edgeSpeed, edgeDirection, characterSpeed, masterVolume;
    } cases[] = {
        {"moveMouseKey=\"12\" selectMouseKey=\"-1\"", 7, 7, false, 3.0f, 1.0f, 2.0f, 1.0f},
        {"moveMouseKey=\"7\"", 7, 0, false, 3.0f, 1.0f, 2.0f, 1.0f},
        {"cameraRotateAtScreenEdge=\"true\"", 0, 0, true, 0.0f, 1.0f, 2.0f, 1.0f},
        {"cameraRotateAtScreenEdge=\"1\" cameraRotateAtScreenEdgeDirection=\"0.5\"", 0, 0, true, 0.0f, 1.0f, 2.0f,
         1.0f},
        {"cameraRotateAtScreenEdge=\"false\" cameraRotateAtScreenEdgeSpeed=\"5\""
         " cameraRotateAtScreenEdgeDirection=\"-1\"",
         0, 0, false, 5.0f, -1.0f, 2.0f, 1.0f},
        // Speed and direction are read only with their switch.
        {"cameraRotateAtScreenEdgeSpeed=\"5\" cameraRotateAtScreenEdgeDirection=\"-1\"", 0, 0, false, 3.0f, 1.0f, 2.0f,
         1.0f},
        {"cameraRotateWithCharacterSpeed=\"0\" masterVolume=\"0.25\"", 0, 0, false, 3.0f, 1.0f, 2.0f, 0.25f},
        {"cameraRotateWithCharacterSpeed=\"0.5\"", 0, 0, false, 3.0f, 1.0f, 0.5f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // Replaces the file of the row before, since opening it for output truncates it.
        WriteUser(c.attributes);
        Settings settings;
        settings.LoadUserSettings();
        EXPECT_EQ(settings.mMoveMouseKey, c.moveMouseKey);
        EXPECT_EQ(settings.mSelectMouseKey, c.selectMouseKey);
        EXPECT_EQ(settings.mCameraRotateAtScreenEdge, c.edge);
        EXPECT_EQ(settings.mCameraRotateAtScreenEdgeSpeed, c.edgeSpeed);
        EXPECT_EQ(settings.mCameraRotateAtScreenEdgeDirection, c.edgeDirection);
        EXPECT_EQ(settings.mCameraRotateWithCharacterSpeed, c.characterSpeed);
        EXPECT_EQ(settings.mMasterVolume, c.masterVolume);
    }

    // A broken or missing user file leaves every default.
    Write("settings.xml", "<settings resolutionX=\"800\"");
    Settings broken;
    broken.LoadUserSettings();
    // The 800 stands complete in the text before it breaks off, yet 1024 remains: a value from a
    // file that doesn't parse is not taken over.
    EXPECT_EQ(broken.mResolutionX, 1024u);
}

// The key map stores key names in the file and key numbers in memory. This test covers the
// translation in both directions, along with names that match no key and bindings that are 0.
TEST_F(SettingsTest, KeyMapNamesAndUnboundKeys)
{
    // The names are asked of Keyboard and not spelled out, so the test doesn't depend on how a key
    // is called.
    const std::string escape = Keyboard::GetNameOfKey(1);
    const std::string space = Keyboard::GetNameOfKey(57);
    // An empty name would put an empty attribute into the file and the check for key 1 would no
    // longer say anything.
    ASSERT_FALSE(escape.empty());
    WriteUser("", "characterMoveForward=\"" + escape + "\" characterStop=\"NoSuchKey\" toggleMap=\"" + space + "\"");
    Settings settings;
    settings.LoadUserSettings();
    EXPECT_EQ(settings.mKeyMap.mCharacterMoveForward, 1u);
    EXPECT_EQ(settings.mKeyMap.mCharacterStop, 45u); // unknown name: unchanged
    EXPECT_EQ(settings.mKeyMap.mToggleMap, 57u);

    // Unbound keys are not written, and read back unbound.
    settings.mKeyMap.mCameraZoomIn = 0;
    settings.mKeyMap.mDropItem = 0;
    settings.Save();
    const std::string file = Read("settings.xml");
    EXPECT_EQ(Count(file, "cameraZoomIn"), 0);
    EXPECT_EQ(Count(file, "dropItem"), 0);
    Settings loaded;
    // Cleared before the load as well, because the file has no dropItem key and an absent key
    // leaves the field as it was. The 0 found afterwards is therefore this one, not a value that
    // was read.
    loaded.mKeyMap.mDropItem = 0;
    loaded.LoadUserSettings();
    EXPECT_EQ(loaded.mKeyMap.mDropItem, 0u);
    // Key 1 went out as a name and has come back as the same number.
    EXPECT_EQ(loaded.mKeyMap.mCharacterMoveForward, 1u);
}

// The language code and the support link are written only when they differ from the default. The
// second row has both in capitals and is still left out, so the comparison ignores case.
TEST_F(SettingsTest, DefaultTextsAreNotWrittenBack)
{
    const struct
    {
        const char* languageCode;
        const char* supportLinkURL;
        bool languageWritten, linkWritten;
    } cases[] = {
        {"en", Settings::kDefaultSupportLinkURL, false, false},
        {"EN", "HTTPS://WWW.MIRELUNE.EXAMPLE/SUPPORT", false, false},
        {"de", "https://other.test/", true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.languageCode);
        Settings settings;
        Settings::SetText(settings.mLanguageCode, c.languageCode);
        Settings::SetText(settings.mSupportLinkURL, c.supportLinkURL);
        String text;
        // The text comes back in a String, so a row can be checked without going through a file.
        settings.BuildSaveText(text);
        EXPECT_EQ(Count(text.GetText(), "languageCode"), c.languageWritten ? 1 : 0);
        EXPECT_EQ(Count(text.GetText(), "supportLinkURL"), c.linkWritten ? 1 : 0);
    }
}

TEST(SettingsAddress, MasterServerForms)
{
    const struct
    {
        const char* address;
        const char* host;
        unsigned port;
        const char* path;
    } cases[] = {
        {"http://host:8080/path/", "host", 8080, "/path/"},
        {"http://host/path/", "host", 80, "/path/"},
        {"http://master.test/a/b.php", "master.test", 80, "/a/b.php"},
        {"https://secure.test:443/x", "secure.test", 443, "/x"},
        {"host.test:81/p", "host.test", 81, "/p"},
        {"http://host.test", "host.test", 80, "/"},
        {"http://host:99999/p", "host", 80, "/p"},
        {"http://host:0/p", "host", 80, "/p"},
        {"http://host:abc/p", "host", 80, "/p"},
        {"", "", 80, "/"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.address);
        Settings settings;
        settings.SetMasterServerAddress(c.address);
        // The address itself is kept as it was given, even where a part of it was replaced by a
        // default.
        EXPECT_STREQ(settings.mMasterServer, c.address);
        EXPECT_STREQ(settings.mMasterServerHost, c.host);
        EXPECT_EQ(settings.mMasterServerPort, c.port);
        EXPECT_STREQ(settings.mMasterServerPath, c.path);
    }
}

TEST_F(SettingsTest, PackageKeys)
{
    Write("system/settings.xml", kPackage);
    Settings settings;
    String fatal;
    // Stops the test on failure, since the fields below would then tell nothing about how the keys
    // are read.
    ASSERT_TRUE(settings.LoadPackageSettings(fatal));
    EXPECT_STREQ(settings.mDataVersion, "1.39");
    // The three components 1, 2 and 3 are packed with red highest: 1 << 16 | 2 << 8 | 3 is
    // 0x010203.
    EXPECT_EQ(settings.mFogColor, 0x010203u);
    EXPECT_EQ(settings.mFogStart, 10.0f);
    EXPECT_EQ(settings.mFogEnd, 20.0f);
    EXPECT_EQ(settings.mLightColor[1], 0.25f);
    // The file gives only three light components; the fourth is filled in as 1, and so is that of
    // the ambience below.
    EXPECT_EQ(settings.mLightColor[3], 1.0f);
    EXPECT_EQ(settings.mAmbience[2], 0.3f);
    EXPECT_EQ(settings.mAmbience[3], 1.0f);
    EXPECT_EQ(settings.mLightPosition[2], 3.0f);
    EXPECT_EQ(settings.mMipMapLODBiasObjects, -3.0f);
    EXPECT_EQ(settings.mMultiKillTime, 7.0f);
    EXPECT_EQ(settings.mBlurVolume, 0.2f);  // optional, absent: default
    EXPECT_EQ(settings.mPanModifier, 0.0f); // always read: absent reads 0
    // Absent from kPackage, so this is the default.
    EXPECT_TRUE(settings.mUseParticleSystemCache);
    EXPECT_STREQ(settings.mMasterServerHost, "master.test");
    EXPECT_EQ(settings.mMasterServerPort, 8080u);
    EXPECT_STREQ(settings.mMasterServerPath, "/api/");

    // The installed package settings load too.
    GetStorage()->SetRoot(MIRELUNE_GAME_DIR);
    Settings installed;
    ASSERT_TRUE(installed.LoadPackageSettings(fatal)) << fatal.GetText();
    // Ties the package in the game folder to the constant in the code, so changing one without the
    // other fails here.
    EXPECT_STREQ(installed.mDataVersion, Settings::kDataVersion);
}

// An unusable package file makes Load end the process with status 1 and a message on stderr. The
// expected messages are regular expressions that may match anywhere in the output, which is why
// literal dots are escaped.
TEST_F(SettingsTest, BrokenPackageFileEndsTheProgram)
{
    // Has to come before the first EXPECT_EXIT, because the child process that runs Load inherits
    // the environment as it is at that moment.
    setenv("MIRELUNE_NO_DIALOGS", "1", 1);
    const struct
    {
        const char* name;
        const char* package; // null: no file
        const char* message;
    } cases[] = {
        {"missing", nullptr,
         "Failed to load system/settings.xml\\.\nPossible corrupt installation, try reinstalling\\."},
        {"broken", "<settings dataVersion=\"1.39\"", "Failed to load system/settings.xml\\."},
        {"old version", "<settings dataVersion=\"1.38\" masterServer=\"http://h/\"/>",
         "Invalid PKG version, found: 1\\.38, expected: 1\\.39\nPossible corrupt installation"},
        {"no master server", "<settings dataVersion=\"1.39\"/>", "masterServer property not found"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears what the row before left behind. The "missing" row writes nothing, so without
        // this it could find an older file; removing a file that isn't there is no error.
        fs::remove(mRoot / "system" / "settings.xml");
        if (c.package)
            Write("system/settings.xml", c.package);
        Settings settings;
        // Load runs in a child process, so its exit ends only the child and the loop goes on to
        // the next row.
        EXPECT_EXIT(settings.Load(), testing::ExitedWithCode(1), c.message);
    }
    // The user file is read after the package file.
    Write("system/settings.xml", kPackage);
    WriteUser("resolutionX=\"640\"");
    Settings settings;
    settings.Load();
    // The resolution appears only in the user file and the multi-kill time only in the package
    // file. Both being right shows that the second load keeps what the first one set.
    EXPECT_EQ(settings.mResolutionX, 640u);
    EXPECT_EQ(settings.mMultiKillTime, 7.0f);
}
