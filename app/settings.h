#pragma once

// The one settings object of the game program. It holds every default from
// static initialisation on; Load fills it at start-up from the package
// settings (system/settings.xml, which carry the data version) and then from
// the user's settings.xml, whose every key is optional; Save writes the
// user's settings and key map back when the client shuts down. Every other
// part reads the fields directly.

#include "util/string.h"

class XMLNode;

// Key codes bound to named commands (DirectInput codes, 0 unbound). The order
// is fixed: the key-binding dialog copies and restores the bindings as one
// block.
struct KeyBindings
{
    unsigned mCharacterMoveForward = 17;   // W
    unsigned mCharacterMoveBackwards = 31; // S
    unsigned mCharacterMoveLeft = 30;      // A
    unsigned mCharacterMoveRight = 32;     // D
    unsigned mCharacterStop = 45;          // X
    unsigned mCameraZoomIn = 0;
    unsigned mCameraZoomOut = 0;
    unsigned mCameraRotateLeft = 203;                           // left arrow
    unsigned mCameraRotateRight = 205;                          // right arrow
    unsigned mCameraRotateLeftAlt = 16;                         // Q
    unsigned mCameraRotateRightAlt = 18;                        // E
    unsigned mCameraRotateUp = 200;                             // up arrow
    unsigned mCameraRotateDown = 208;                           // down arrow
    unsigned mCameraMouseLook = 38;                             // L
    unsigned mQuickSlot[6] = {2, 3, 4, 5, 6, 7};                // digit keys 1 to 6
    unsigned mToggleGameModeOverlay = 15;                       // Tab
    unsigned mUnQueueUnTarget = 1;                              // Escape
    unsigned mDropItem = 19;                                    // R
    unsigned mAbort = 57;                                       // Space; in no file
    unsigned mToggleEngageTarget = 20;                          // T
    unsigned mToggleMap = 50;                                   // M
    unsigned mTargetAlly[8] = {59, 60, 61, 62, 63, 64, 65, 66}; // F1 to F8
};

class Settings
{
public:
    static constexpr const char* kDataVersion = "1.39";
    static constexpr const char* kPackageFile = "system/settings.xml";
    static constexpr const char* kUserFile = "settings.xml";
    static constexpr const char* kDefaultSupportLinkURL = "https://www.mirelune.example/support";
    static constexpr const char* kDefaultWebSiteURL = "https://www.mirelune.example/";
    static constexpr const char* kDefaultSupportEMail = "support@mirelune.example";
    static constexpr unsigned kMaxMouseKey = 7;

    Settings();
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Reads the package settings, then the user's. A missing or wrong package
    // file ends the program (exit code 1) after a log line.
    void Load();
    // Writes the user's settings and key map to settings.xml.
    void Save();

    // The pieces of Load and Save, usable on their own.
    // False when the package document fails to load or carries another data
    // version; the fatal text (and the log line) is what Load reports.
    bool LoadPackageSettings(String& fatalText);
    void ReadPackageSettings(XMLNode& root);
    void LoadUserSettings();
    void ReadUserSettings(XMLNode& root);
    void ReadKeyMap(XMLNode& keyMap);
    void BuildSaveText(String& out) const;

    // Splits a master-server address of the form scheme://host[:port]/path
    // into mMasterServerHost, mMasterServerPath and mMasterServerPort. The
    // scheme is optional; a missing path is "/"; a port outside 1..65535
    // gives 80. The raw text is kept in mMasterServer.
    void SetMasterServerAddress(const char* address);

    // The download and support note that ends both fatal messages.
    void AppendSupportNote(String& out) const;

    // Value readers: the target changes only when the attribute exists (and,
    // for keys, when the key name is known).
    static void ReadBool(XMLNode& node, const char* name, bool& target);
    static void ReadInt(XMLNode& node, const char* name, unsigned& target);
    static void ReadFloat(XMLNode& node, const char* name, float& target);
    static void ReadText(XMLNode& node, const char* name, char*& target);
    static void ReadKey(XMLNode& node, const char* name, unsigned& target);
    // Line writers of Save: tab(s), name, " = ", the quoted value, CR LF.
    static void WriteBool(String& out, const char* name, bool value);
    static void WriteInt(String& out, const char* name, unsigned value);
    static void WriteFloat(String& out, const char* name, float value);
    static void WriteString(String& out, const char* name, const char* value);
    static void WriteKey(String& out, const char* name, unsigned code);

    // Replaces an owned text with a copy of value.
    static void SetText(char*& target, const char* value);

    // Run-time switches (in no file).
    bool mEditMode = false;
    bool mLocalMode = false;
    bool mNoDeviceMode = false;
    bool mRenderLevelBorder = true;
    bool mRenderWireframe = false;
    bool mRenderDebugInfo = false;
    bool mRenderTerrainDebug = false;
    bool mOrthographicView = false;

    // Package settings (system/settings.xml).
    char* mDataVersion = nullptr;
    float mBlurVolume = 0.2f;
    bool mUseParticleSystemCache = true;
    bool mUseAnimationScriptCache = true;
    float mMultiKillTime = 5.0f;
    // Blue in the low byte, then green, then red; 0 in the top byte.
    unsigned mFogColor = 0;
    float mFogStart = 0.0f;
    float mFogEnd = 0.0f;
    float mLightColor[4] = {0.0f, 0.0f, 0.0f, 1.0f}; // red, green, blue, alpha
    float mAmbience[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float mLightPosition[3] = {0.0f, 0.0f, 0.0f}; // x, y, z
    float mPanModifier = 1.0f;
    float mMipMapLODBiasTerrain = 0.0f;
    float mMipMapLODBiasGrass = 0.0f;
    float mMipMapLODBiasObjects = 0.0f;
    char* mMasterServer = nullptr;
    char* mMasterServerHost = nullptr;
    char* mMasterServerPath = nullptr;
    unsigned mMasterServerPort = 80;
    // Where the fatal messages send the player for a fresh download or help.
    char* mWebSiteURL = nullptr;
    char* mSupportEMail = nullptr;

    // User settings (settings.xml), in the order Save writes them.
    bool mAdvertiseServer = true;
    unsigned mAntiAliasing = 0;
    bool mAutoDetectGraphicsSettings = true;
    bool mAutoSpawn = true;
    bool mBenchmark = false;
    float mCameraRotateAtScreenEdgeSpeed = 3.0f;
    bool mCameraRotateAtScreenEdge = false;
    float mCameraRotateAtScreenEdgeDirection = 1.0f;
    bool mCameraRotateWithCharacter = true;
    float mCameraRotateWithCharacterSpeed = 2.0f;
    bool mCameraTargetLock = false;
    unsigned mClientPort = 3169;
    bool mEnableWASD = false;
    bool mFrontEndShowServers = false;
    bool mFullScreen = true;
    bool mInvertKeyboardRotation = false;
    bool mInvertMouseCameraX = false;
    bool mInvertMouseCameraY = false;
    bool mPathfindWalking = true;
    char* mPlayerCharacterFile = nullptr;
    char* mPlayerName = nullptr;
    String mPublisher;
    bool mRenderCloudShadows = false;
    bool mRenderDOF = false;
    bool mRenderDamageFade = true;
    bool mRenderGrass = true;
    bool mRenderHighQualityCreatureShadows = true;
    unsigned mResolutionX = 1024;
    unsigned mResolutionY = 768;
    unsigned mShaderQuality = 0;
    unsigned mShadowMapResolution = 2048;
    bool mShowGore = true;
    bool mUseManualPlaybackCamera = false;
    bool mUseDoubleTapForSkills = true;
    bool mUsePacketMerging = true;
    bool mUseShadowMapping = false;
    bool mUseSmallChatFont = false;
    bool mVSync = false;
    unsigned mWorldReflection = 2;
    unsigned mSelectMouseKey = 0;
    unsigned mMoveMouseKey = 0;
    unsigned mRotateMouseKey = 1;
    bool mPlayMusic = true;
    float mMusicVolume = 0.6f;
    float mSoundEffectVolume = 0.8f;
    float mInterfaceVolume = 1.0f;
    bool mShowCastingRangeIndicator = false;
    bool mDisplayTutorialPopUps = true;
    bool mDisplayQuickSlotHelp = true;
    bool mRecordGame = false;
    bool mMouseClickDeselectTarget = true;
    float mMouseCameraRotationSpeed = 1.0f;
    char* mLanguageCode = nullptr;
    char* mSupportLinkURL = nullptr;
    float mMasterVolume = 1.0f; // read, never written

    KeyBindings mKeyMap;
};

extern Settings gSettings;
