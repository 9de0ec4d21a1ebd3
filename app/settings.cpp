/*
 * Fills the global settings object from two XML files and turns the user's part back into XML
 * text. Load takes the package file first, where a failed load, another data version or a missing
 * master server is fatal, and then lays the optional user file over the defaults. Two static
 * tables pair attribute names with fields and drive both reading and writing, so one row covers
 * both directions. The readers leave a field alone when its attribute is absent, which is how
 * defaults survive an incomplete file. The char* texts belong to the object and are replaced
 * through SetText, which frees the old copy.
 */
#include "app/settings.h"

#include "app/application.h"
#include "platform/input/keyboard.h"
#include "platform/storage/storage.h"
#include "platform/system/debug.h"
#include "util/log.h"
#include "util/xmlDocument.h"

#include <cstdlib>
#include <cstring>
#include <variant>

// Built during static initialisation. C++ leaves the order between source files open, so the
// constructor of a static object elsewhere cannot count on these texts being set.
Settings gSettings;

namespace
{
using FieldPointer =
    std::variant<bool Settings::*, unsigned Settings::*, float Settings::*, char * Settings::*, String Settings::*>;

// One row of the user table. The member pointer's type selects the reader and writer through
// std::visit, so changing a field's type in Settings changes its file format without touching the
// row.
struct UserKey
{
    // The attribute name in the user's file, both when reading and when writing. Some names are
    // also compared literally in ReadUserSettings and BuildSaveText, so renaming one here means
    // changing it there too.
    const char* mName;
    FieldPointer mField;
};

// The user keys in the order Save writes them.
const UserKey kUserKeys[] = {
    {"advertiseServer", &Settings::mAdvertiseServer},
    {"antiAliasing", &Settings::mAntiAliasing},
    {"autoDetectGraphicsSettings", &Settings::mAutoDetectGraphicsSettings},
    {"autoSpawn", &Settings::mAutoSpawn},
    {"benchmark", &Settings::mBenchmark},
    {"cameraRotateAtScreenEdgeSpeed", &Settings::mCameraRotateAtScreenEdgeSpeed},
    {"cameraRotateAtScreenEdge", &Settings::mCameraRotateAtScreenEdge},
    {"cameraRotateAtScreenEdgeDirection", &Settings::mCameraRotateAtScreenEdgeDirection},
    {"cameraRotateWithCharacter", &Settings::mCameraRotateWithCharacter},
    {"cameraRotateWithCharacterSpeed", &Settings::mCameraRotateWithCharacterSpeed},
    {"cameraTargetLock", &Settings::mCameraTargetLock},
    {"clientPort", &Settings::mClientPort},
    {"enableWASD", &Settings::mEnableWASD},
    {"frontEndShowServers", &Settings::mFrontEndShowServers},
    {"fullScreen", &Settings::mFullScreen},
    {"invertKeyboardRotation", &Settings::mInvertKeyboardRotation},
    {"invertMouseCameraX", &Settings::mInvertMouseCameraX},
    {"invertMouseCameraY", &Settings::mInvertMouseCameraY},
    {"pathfindWalking", &Settings::mPathfindWalking},
    {"playerCharacterFile", &Settings::mPlayerCharacterFile},
    {"playerName", &Settings::mPlayerName},
    {"publisher", &Settings::mPublisher},
    {"renderCloudShadows", &Settings::mRenderCloudShadows},
    {"renderDOF", &Settings::mRenderDOF},
    {"renderDamageFade", &Settings::mRenderDamageFade},
    {"renderGrass", &Settings::mRenderGrass},
    {"renderHighQualityCreatureShadows", &Settings::mRenderHighQualityCreatureShadows},
    {"resolutionX", &Settings::mResolutionX},
    {"resolutionY", &Settings::mResolutionY},
    {"shaderQuality", &Settings::mShaderQuality},
    {"shadowMapResolution", &Settings::mShadowMapResolution},
    {"showGore", &Settings::mShowGore},
    {"useManualPlaybackCamera", &Settings::mUseManualPlaybackCamera},
    {"useDoubleTapForSkills", &Settings::mUseDoubleTapForSkills},
    {"usePacketMerging", &Settings::mUsePacketMerging},
    {"useShadowMapping", &Settings::mUseShadowMapping},
    {"useSmallChatFont", &Settings::mUseSmallChatFont},
    {"vSync", &Settings::mVSync},
    {"worldReflection", &Settings::mWorldReflection},
    {"selectMouseKey", &Settings::mSelectMouseKey},
    {"moveMouseKey", &Settings::mMoveMouseKey},
    {"rotateMouseKey", &Settings::mRotateMouseKey},
    {"playMusic", &Settings::mPlayMusic},
    {"musicVolume", &Settings::mMusicVolume},
    {"soundEffectVolume", &Settings::mSoundEffectVolume},
    {"interfaceVolume", &Settings::mInterfaceVolume},
    {"showCastingRangeIndicator", &Settings::mShowCastingRangeIndicator},
    {"displayTutorialPopUps", &Settings::mDisplayTutorialPopUps},
    {"displayQuickSlotHelp", &Settings::mDisplayQuickSlotHelp},
    {"recordGame", &Settings::mRecordGame},
    {"mouseClickDeselectTarget", &Settings::mMouseClickDeselectTarget},
    {"mouseCameraRotationSpeed", &Settings::mMouseCameraRotationSpeed},
    {"languageCode", &Settings::mLanguageCode},
    {"supportLinkURL", &Settings::mSupportLinkURL},
};

// One row of the key-map table. A function returns the field instead of a member pointer, because
// a pointer to member cannot name an array element such as mQuickSlot[0].
struct KeyMapKey
{
    // The attribute name inside the keyMap element; the value stored under it is a key name, not a
    // code.
    const char* mName;
    // Takes the bindings to work on as a parameter, so the same row serves the live mKeyMap when
    // reading and a copy when saving. The captureless lambdas in the table convert to this plain
    // function pointer.
    unsigned& (*mField)(KeyBindings&);
};

// The key-map keys in the order Save writes them (the abort key has none).
const KeyMapKey kKeyMapKeys[] = {
    {"characterMoveForward", [](KeyBindings& k) -> unsigned& { return k.mCharacterMoveForward; }},
    {"characterMoveBackwards", [](KeyBindings& k) -> unsigned& { return k.mCharacterMoveBackwards; }},
    {"characterMoveLeft", [](KeyBindings& k) -> unsigned& { return k.mCharacterMoveLeft; }},
    {"characterMoveRight", [](KeyBindings& k) -> unsigned& { return k.mCharacterMoveRight; }},
    {"characterStop", [](KeyBindings& k) -> unsigned& { return k.mCharacterStop; }},
    {"quickSlot1", [](KeyBindings& k) -> unsigned& { return k.mQuickSlot[0]; }},
    {"quickSlot2", [](KeyBindings& k) -> unsigned& { return k.mQuickSlot[1]; }},
    {"quickSlot3", [](KeyBindings& k) -> unsigned& { return k.mQuickSlot[2]; }},
    {"quickSlot4", [](KeyBindings& k) -> unsigned& { return k.mQuickSlot[3]; }},
    {"quickSlot5", [](KeyBindings& k) -> unsigned& { return k.mQuickSlot[4]; }},
    {"quickSlot6", [](KeyBindings& k) -> unsigned& { return k.mQuickSlot[5]; }},
    {"targetAlly1", [](KeyBindings& k) -> unsigned& { return k.mTargetAlly[0]; }},
    {"targetAlly2", [](KeyBindings& k) -> unsigned& { return k.mTargetAlly[1]; }},
    {"targetAlly3", [](KeyBindings& k) -> unsigned& { return k.mTargetAlly[2]; }},
    {"targetAlly4", [](KeyBindings& k) -> unsigned& { return k.mTargetAlly[3]; }},
    {"targetAlly5", [](KeyBindings& k) -> unsigned& { return k.mTargetAlly[4]; }},
    {"targetAlly6", [](KeyBindings& k) -> unsigned& { return k.mTargetAlly[5]; }},
    {"targetAlly7", [](KeyBindings& k) -> unsigned& { return k.mTargetAlly[6]; }},
    {"targetAlly8", [](KeyBindings& k) -> unsigned& { return k.mTargetAlly[7]; }},
    {"dropItem", [](KeyBindings& k) -> unsigned& { return k.mDropItem; }},
    {"toggleEngageTarget", [](KeyBindings& k) -> unsigned& { return k.mToggleEngageTarget; }},
    {"toggleMap", [](KeyBindings& k) -> unsigned& { return k.mToggleMap; }},
    {"cameraZoomIn", [](KeyBindings& k) -> unsigned& { return k.mCameraZoomIn; }},
    {"cameraZoomOut", [](KeyBindings& k) -> unsigned& { return k.mCameraZoomOut; }},
    {"cameraRotateLeft", [](KeyBindings& k) -> unsigned& { return k.mCameraRotateLeft; }},
    {"cameraRotateRight", [](KeyBindings& k) -> unsigned& { return k.mCameraRotateRight; }},
    {"cameraRotateLeftAlt", [](KeyBindings& k) -> unsigned& { return k.mCameraRotateLeftAlt; }},
    {"cameraRotateRightAlt", [](KeyBindings& k) -> unsigned& { return k.mCameraRotateRightAlt; }},
    {"cameraRotateUp", [](KeyBindings& k) -> unsigned& { return k.mCameraRotateUp; }},
    {"cameraRotateDown", [](KeyBindings& k) -> unsigned& { return k.mCameraRotateDown; }},
    {"cameraMouseLook", [](KeyBindings& k) -> unsigned& { return k.mCameraMouseLook; }},
    {"toggleGameModeOverlay", [](KeyBindings& k) -> unsigned& { return k.mToggleGameModeOverlay; }},
    {"unQueueUnTarget", [](KeyBindings& k) -> unsigned& { return k.mUnQueueUnTarget; }},
};

// Compares without regard to case and treats null as empty text, so null and "" are equal.
bool TextEqualsNoCase(const char* a, const char* b)
{
    return String::TextEqualsNoCase(a ? a : "", b ? b : "");
}
} // namespace

// Gives the listed texts a heap copy each, because a char* field cannot own a literal that the
// destructor would delete. mDataVersion and mMasterServer are not set here and stay null until the
// package settings are loaded.
Settings::Settings()
{
    SetText(mWebSiteURL, kDefaultWebSiteURL);
    SetText(mSupportEMail, kDefaultSupportEMail);
    SetText(mPlayerCharacterFile, "");
    SetText(mPlayerName, "");
    // BuildSaveText leaves the language out of the file when it equals "en", so this default has
    // to stay the same as the one tested there.
    SetText(mLanguageCode, "en");
    SetText(mSupportLinkURL, kDefaultSupportLinkURL);
    SetText(mMasterServerHost, "");
    SetText(mMasterServerPath, "/");
}

// Frees the texts that SetText allocated. String members clean up after themselves.
Settings::~Settings()
{
    // Lists every char* field of the class; a new one must be added here or its text is leaked.
    for (char** text : {&mDataVersion, &mMasterServer, &mMasterServerHost, &mMasterServerPath, &mWebSiteURL,
                        &mSupportEMail, &mPlayerCharacterFile, &mPlayerName, &mLanguageCode, &mSupportLinkURL})
    {
        delete[] * text;
        *text = nullptr;
    }
}

// Stores null as empty text, so a field that has been set once can be passed to the C string
// functions without a null test. The target must be null or hold an array from an earlier SetText,
// since it is released with delete[].
void Settings::SetText(char*& target, const char* value)
{
    // The copy is made before the old text is freed, so value may point into the target's own
    // text.
    char* copy = StringDuplicate(value ? value : "");
    delete[] target;
    target = copy;
}

// ---------------------------------------------------------------------------
// Readers and writers

void Settings::ReadBool(XMLNode& node, const char* name, bool& target)
{
    if (node.AttributeExists(name))
        target = node.GetAttributeBool(name);
}

// The attribute is read as a signed number and then cast, so a result of -1 becomes 4294967295.
// Fields with a limited range need their own check afterwards, as the mouse keys get in
// ReadUserSettings.
void Settings::ReadInt(XMLNode& node, const char* name, unsigned& target)
{
    if (node.AttributeExists(name))
        target = static_cast<unsigned>(node.GetAttributeInt(name));
}

void Settings::ReadFloat(XMLNode& node, const char* name, float& target)
{
    if (node.AttributeExists(name))
        target = node.GetAttributeFloat(name);
}

// Counterpart of WriteString: undoes the escaping and gives the target its own copy, so nothing
// points into the document after it is destroyed.
void Settings::ReadText(XMLNode& node, const char* name, char*& target)
{
    if (!node.AttributeExists(name))
        return;
    // Save writes texts with references so that quotes and '<' cannot break
    // the file; they are turned back here.
    String decoded;
    XMLDecodeText(node.GetAttribute(name), decoded);
    SetText(target, decoded.GetText());
}

// Counterpart of WriteKey: looks the stored key name up and keeps the code.
void Settings::ReadKey(XMLNode& node, const char* name, unsigned& target)
{
    if (!node.AttributeExists(name))
        return;
    // Code 0 means that the name gave no key. The current binding is then kept, so a misspelt name
    // in the file does not unbind the command.
    const unsigned code = static_cast<unsigned>(Keyboard::GetKeyByName(node.GetAttribute(name)));
    if (code != 0)
        target = code;
}

namespace
{
// Writes an attribute up to its opening quote. The caller appends the value, escaped if it is
// text, and must finish with EndLine, which supplies the closing quote.
void BeginLine(String& out, int tabs, const char* name)
{
    for (int i = 0; i < tabs; ++i)
        out.AppendChar('\t');
    out.Append(name);
    out.Append(" = \"");
}

void EndLine(String& out)
{
    out.Append("\"\r\n");
}
} // namespace

void Settings::WriteBool(String& out, const char* name, bool value)
{
    BeginLine(out, 1, name);
    out.AppendBool(value);
    EndLine(out);
}

void Settings::WriteInt(String& out, const char* name, unsigned value)
{
    BeginLine(out, 1, name);
    out.AppendUnsigned(value);
    EndLine(out);
}

void Settings::WriteFloat(String& out, const char* name, float value)
{
    BeginLine(out, 1, name);
    out.AppendFloat(value);
    EndLine(out);
}

// Escapes the value between the quotes and writes null as an empty value. ReadText decodes it
// again, so the two must change together.
void Settings::WriteString(String& out, const char* name, const char* value)
{
    BeginLine(out, 1, name);
    XMLEscapeText(value ? value : "", out);
    EndLine(out);
}

// Stores the key's name instead of its code, which ReadKey translates back. Two tabs are used
// because these attributes sit in the nested keyMap element.
void Settings::WriteKey(String& out, const char* name, unsigned code)
{
    BeginLine(out, 2, name);
    const char* keyName = Keyboard::GetNameOfKey(static_cast<int>(code));
    // A code without a name gives an empty value, so the line stays well formed.
    XMLEscapeText(keyName ? keyName : "", out);
    EndLine(out);
}

// ---------------------------------------------------------------------------
// Loading

void Settings::AppendSupportNote(String& out) const
{
    out.Append("For a fresh download of the game visit ");
    out.Append(mWebSiteURL);
    out.Append("\nFor help contact ");
    out.Append(mSupportEMail);
    out.Append("\n");
}

// Cuts the address by pointers into the stored copy. For example, "host:8080/list" has no scheme
// and gives host "host", port 8080 and path "/list"; plain "host" gives port 80 and path "/".
void Settings::SetMasterServerAddress(const char* address)
{
    SetText(mMasterServer, address);
    // From here on only the stored copy is used, because address may have been the old
    // mMasterServer text that SetText just freed. The pointers below stay valid as long as
    // mMasterServer is not replaced again.
    const char* text = mMasterServer;

    // The host starts after the scheme; an address without one starts with
    // the host.
    const char* host = std::strstr(text, "://");
    // Skips the three characters of "://".
    host = host ? host + 3 : text;
    const char* slash = std::strchr(host, '/');
    // The host part, still with its port, ends at the first slash after the scheme or at the end
    // of the text.
    const char* hostEnd = slash ? slash : host + std::strlen(host);

    String hostPart;
    hostPart.AppendRange(host, 0, static_cast<int>(hostEnd - host));
    // Used when the address names no port or one that cannot be accepted.
    unsigned port = 80;
    const int colon = hostPart.Find(":");
    if (colon >= 0)
    {
        const char* portText = hostPart.GetText() + colon + 1;
        char* end = nullptr;
        const long value = std::strtol(portText, &end, 10);
        // strtol leaves end at portText when it finds no digits, as in "host:", and 70000 is out
        // of range; both give port 80 and a warning, and loading goes on.
        if (end != portText && value >= 1 && value <= 65535)
            port = static_cast<unsigned>(value);
        else
            LogWarning("invalid port in masterServer address \"%s\", using 80", text);
        // Cut only after the port was parsed, since portText points into hostPart.
        hostPart.Truncate(static_cast<unsigned>(colon));
    }
    SetText(mMasterServerHost, hostPart.GetText());
    // The path keeps its leading slash, so it begins with "/" in both cases.
    SetText(mMasterServerPath, slash ? slash : "/");
    mMasterServerPort = port;
}

// Takes the package values in two ways. Those going through the Read functions are optional and
// keep their defaults when absent; the fog, light, ambience, pan and mip-map values are assigned
// directly, so whatever the document returns replaces the default.
void Settings::ReadPackageSettings(XMLNode& root)
{
    ReadFloat(root, "blurVolume", mBlurVolume);
    ReadBool(root, "useParticleSystemCache", mUseParticleSystemCache);
    ReadBool(root, "useAnimationScriptCache", mUseAnimationScriptCache);
    ReadFloat(root, "multiKillTime", mMultiKillTime);

    // The mask keeps each channel within its own byte, so a value above 255 cannot spill into its
    // neighbour: 256 becomes 0. Red 255, green 128 and blue 0 combine to 0xFF8000.
    const unsigned red = static_cast<unsigned>(root.GetAttributeInt("fogColorR")) & 0xFF;
    const unsigned green = static_cast<unsigned>(root.GetAttributeInt("fogColorG")) & 0xFF;
    const unsigned blue = static_cast<unsigned>(root.GetAttributeInt("fogColorB")) & 0xFF;
    mFogColor = (red << 16) | (green << 8) | blue;
    mFogStart = root.GetAttributeFloat("fogStart");
    mFogEnd = root.GetAttributeFloat("fogEnd");
    mLightColor[0] = root.GetAttributeFloat("lightColorR");
    mLightColor[1] = root.GetAttributeFloat("lightColorG");
    mLightColor[2] = root.GetAttributeFloat("lightColorB");
    // The file has no alpha for the light and ambience colours, so it is fixed at 1.
    mLightColor[3] = 1.0f;
    mAmbience[0] = root.GetAttributeFloat("ambienceR");
    mAmbience[1] = root.GetAttributeFloat("ambienceG");
    mAmbience[2] = root.GetAttributeFloat("ambienceB");
    mAmbience[3] = 1.0f;
    mLightPosition[0] = root.GetAttributeFloat("lightPositionX");
    mLightPosition[1] = root.GetAttributeFloat("lightPositionY");
    mLightPosition[2] = root.GetAttributeFloat("lightPositionZ");
    mPanModifier = root.GetAttributeFloat("panModifier");
    mMipMapLODBiasTerrain = root.GetAttributeFloat("mipMapLODBiasTerrain");
    mMipMapLODBiasGrass = root.GetAttributeFloat("mipMapLODBiasGrass");
    mMipMapLODBiasObjects = root.GetAttributeFloat("mipMapLODBiasObjects");
    ReadText(root, "webSiteURL", mWebSiteURL);
    ReadText(root, "supportEMail", mSupportEMail);
}

// Stops at the first failure, with fatalText complete for the user and a shorter line in the log.
// The version is compared before any other value is taken, so a package with another version
// changes nothing but mDataVersion.
bool Settings::LoadPackageSettings(String& fatalText)
{
    XMLDocument document;
    if (!document.Load(kPackageFile))
    {
        LogCritical("failed to load system/settings.xml");
        fatalText.Set("Failed to load system/settings.xml.\nPossible corrupt installation, try reinstalling.\n\n");
        AppendSupportNote(fatalText);
        return false;
    }

    // Stored before the comparison, so the message can show the version that was found. SetText
    // turns null into empty text, which strcmp needs.
    SetText(mDataVersion, document.GetAttribute("dataVersion"));
    if (std::strcmp(mDataVersion, kDataVersion) != 0)
    {
        LogCritical("invalid PKG version");
        fatalText.Set("Invalid PKG version, found: ");
        fatalText.Append(mDataVersion);
        fatalText.Append(", expected: ");
        fatalText.Append(kDataVersion);
        fatalText.Append("\nPossible corrupt installation, try reinstalling.\n\n");
        AppendSupportNote(fatalText);
        return false;
    }

    // Comes before the master-server check, so the support note of that failure uses the web site
    // and e-mail address from the file.
    ReadPackageSettings(document);

    // Without a master-server address the game cannot work at all: an
    // installation error, reported like the others.
    if (!document.AttributeExists("masterServer"))
    {
        LogCritical("masterServer property not found in settings.xml");
        fatalText.Set("masterServer property not found in system/settings.xml.\n"
                      "Possible corrupt installation, try reinstalling.\n\n");
        AppendSupportNote(fatalText);
        return false;
    }
    SetMasterServerAddress(document.GetAttribute("masterServer"));
    return true;
}

// Walks the user table and then corrects values that the rest of the program could not use. Absent
// attributes leave their fields as they are, so it can run on a document holding a single key.
void Settings::ReadUserSettings(XMLNode& root)
{
    for (const UserKey& key : kUserKeys)
    {
        // These two are read together with the switch they belong to.
        if (std::strcmp(key.mName, "cameraRotateAtScreenEdgeSpeed") == 0 ||
            std::strcmp(key.mName, "cameraRotateAtScreenEdgeDirection") == 0)
            continue;
        if (std::strcmp(key.mName, "cameraRotateAtScreenEdge") == 0)
        {
            // The switch decides for all three values: without it, a speed or direction in the
            // file is ignored; with it, both are assigned without an existence test of their own.
            if (root.AttributeExists("cameraRotateAtScreenEdge"))
            {
                mCameraRotateAtScreenEdge = root.GetAttributeBool("cameraRotateAtScreenEdge");
                mCameraRotateAtScreenEdgeSpeed = root.GetAttributeFloat("cameraRotateAtScreenEdgeSpeed");
                mCameraRotateAtScreenEdgeDirection = root.GetAttributeFloat("cameraRotateAtScreenEdgeDirection");
                // The direction is a sign, so only -1 and 1 are kept; 0.5, for example, becomes 1.
                if (mCameraRotateAtScreenEdgeDirection != -1.0f && mCameraRotateAtScreenEdgeDirection != 1.0f)
                    mCameraRotateAtScreenEdgeDirection = 1.0f;
            }
            continue;
        }
        // The lambda is instantiated once for each field type in FieldPointer, and if constexpr
        // drops the branches that would not compile for that type. The last branch takes String
        // fields, so a further type in the variant needs a branch before it.
        std::visit(
            [&](auto field)
            {
                using Field = decltype(field);
                if constexpr (std::is_same_v<Field, bool Settings::*>)
                    ReadBool(root, key.mName, this->*field);
                else if constexpr (std::is_same_v<Field, unsigned Settings::*>)
                    ReadInt(root, key.mName, this->*field);
                else if constexpr (std::is_same_v<Field, float Settings::*>)
                    ReadFloat(root, key.mName, this->*field);
                else if constexpr (std::is_same_v<Field, char * Settings::*>)
                    ReadText(root, key.mName, this->*field);
                else if (root.AttributeExists(key.mName))
                {
                    // Decodes into a temporary as ReadText does, but assigns to a String, which
                    // manages its own memory.
                    String decoded;
                    XMLDecodeText(root.GetAttribute(key.mName), decoded);
                    (this->*field).Set(decoded);
                }
            },
            key.mField);
    }
    // Has no row in kUserKeys because BuildSaveText would then write it.
    ReadFloat(root, "masterVolume", mMasterVolume);

    // Limits the mouse keys after the loop, whatever their source: 9 becomes 7, and so does a -1
    // that ReadInt turned into a huge unsigned number.
    for (unsigned* mouseKey : {&mSelectMouseKey, &mMoveMouseKey, &mRotateMouseKey})
    {
        if (*mouseKey > kMaxMouseKey)
            *mouseKey = kMaxMouseKey;
    }
    // A speed of 0 is replaced by the default of 2; other values, negative ones included, pass
    // unchanged.
    if (mCameraRotateWithCharacterSpeed == 0.0f)
        mCameraRotateWithCharacterSpeed = 2.0f;
}

// Each accessor returns a reference into mKeyMap, so ReadKey changes the binding in place. A
// partial key map changes just the commands it names.
void Settings::ReadKeyMap(XMLNode& keyMap)
{
    for (const KeyMapKey& key : kKeyMapKeys)
        ReadKey(keyMap, key.mName, key.mField(mKeyMap));
}

// A user file that cannot be loaded is no error: the method returns quietly and the defaults stay
// in force.
void Settings::LoadUserSettings()
{
    XMLDocument document;
    if (!document.Load(kUserFile))
        return;
    ReadUserSettings(document);
    XMLNodeList* keyMaps = document.GetChildren("keyMap");
    // Only the first keyMap element counts; a file without one keeps the default bindings.
    if (keyMaps->Length() > 0)
        ReadKeyMap(*keyMaps->Get(0));
}

// The package settings come first because a failure there ends the program in FatalError, before
// the user's file is touched.
void Settings::Load()
{
    String fatalText;
    if (!LoadPackageSettings(fatalText))
        FatalError(fatalText.GetText(), "Error");
    LoadUserSettings();
}

// ---------------------------------------------------------------------------
// Saving

void Settings::BuildSaveText(String& out) const
{
    out.Append("<settings \r\n\r\n");
    for (const UserKey& key : kUserKeys)
    {
        // A default language gets no line, and "EN" counts as "en". Loading a file without the
        // line gives the constructor's "en" again.
        if (std::strcmp(key.mName, "languageCode") == 0 && TextEqualsNoCase(mLanguageCode, "en"))
            continue;
        // Left out in the same way, so a player who never changed the link follows whatever
        // default the program carries instead of one fixed in the file.
        if (std::strcmp(key.mName, "supportLinkURL") == 0 && TextEqualsNoCase(mSupportLinkURL, kDefaultSupportLinkURL))
            continue;
        // Mirrors the type dispatch in ReadUserSettings; a field type handled in one must be
        // handled in the other.
        std::visit(
            [&](auto field)
            {
                using Field = decltype(field);
                if constexpr (std::is_same_v<Field, bool Settings::*>)
                    WriteBool(out, key.mName, this->*field);
                else if constexpr (std::is_same_v<Field, unsigned Settings::*>)
                    WriteInt(out, key.mName, this->*field);
                else if constexpr (std::is_same_v<Field, float Settings::*>)
                    WriteFloat(out, key.mName, this->*field);
                else if constexpr (std::is_same_v<Field, char * Settings::*>)
                    WriteString(out, key.mName, this->*field);
                else
                    WriteString(out, key.mName, (this->*field).GetText());
            },
            key.mField);
    }
    out.Append(">\r\n\r\n");
    out.Append("\t<keyMap\r\n\r\n");
    // The accessors need a non-const KeyBindings, while mKeyMap is const in this method, so they
    // work on a copy.
    KeyBindings keys = mKeyMap;
    for (const KeyMapKey& key : kKeyMapKeys)
    {
        const unsigned code = key.mField(keys);
        // Code 0 is an unbound command and gets no line; cameraZoomIn, for instance, is missing
        // from the file until a key is bound to it.
        if (code != 0)
            WriteKey(out, key.mName, code);
    }
    out.Append("\t/>\r\n");
    out.Append("\r\n</settings>");
}

// Builds the whole text in memory before opening the file, so the file is written in one call.
void Settings::Save()
{
    String text;
    BuildSaveText(text);
    // Binary mode suits a text that already carries its own CR LF line ends.
    File* file = GetStorage()->OpenFile(kUserFile, "wb");
    if (!file)
    {
        // A failed open costs only this save: it is noted in the debug output and the caller is
        // not told.
        OutputDebugText("Can't write to settings.xml\n");
        return;
    }
    file->Write(text.GetText(), text.GetLength());
    // Save owns the opened File and deletes it once the text is written.
    delete file;
}
