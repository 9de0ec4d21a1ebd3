/*
 * Builds the settings window, and on OK writes its choices to gSettings and renews the 3D device
 * if the display needs it. Build fills the widgets from gSettings and copies the key bindings into
 * gState.mKeys. Choices wait in the widgets and that copy until Apply reads them; only the volumes
 * go to gSettings on each drawn frame. Apply and Cancel both end in DestroyWindow, and Frame takes
 * the missing window as the sign to return to the start screen. The change handlers keep shader
 * quality and shadow boxes in agreement.
 */
#include "frontend/settingsScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/clientCursors.h"
#include "client/clientFonts.h"
#include "client/renderer.h"
#include "client/screen.h"
#include "frontend/frontEndWidgets.h"
#include "interface/guiBindKeyDialog.h"
#include "interface/guiTabWindow.h"
#include "interface/interfaceSounds.h"
#include "platform/graphics/device3D.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiCheckBox.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiSelectBox.h"
#include "platform/gui/guiSlider.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"
#include "util/log.h"
#include "world/globalState.h"
#include "world/renderContext.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

const Screen kSettingsScreen = {SettingsScreen::Enter, SettingsScreen::Frame, SettingsScreen::Leave, nullptr, nullptr};

namespace
{
constexpr int kEscape = 1;
constexpr float kWindowWidth = 480.0f;
constexpr float kWindowHeight = 600.0f;

// The values index mPages and the table of captions in Build, so the three must keep one order,
// with kTabCount last.
enum Tab
{
    kGraphicsTab = 0,
    kCameraTab,
    kKeysTab,
    kAudioTab,
    kMiscTab,
    kTabCount,
};

// The check boxes that show and store one flag of the settings as it is.
struct FlagRow
{
    // The page the row is built on; BuildFlagRows picks its rows by this.
    Tab mTab;
    // Height of the label on its page. The box is placed 2 lower.
    float mY;
    // The label widget's name, by which FindElement finds it. The text shown comes from mTextKey.
    const char* mLabel;
    const char* mTextKey;
    const char* mBox;
    // A pointer to a member, so that one loop can show all the flags and another can store them
    // without naming any.
    bool Settings::*mField;
    // Null when a change of this box touches no other control.
    void (*mOnChange)(bool checked);
    // The invert boxes stand a little further left than the others.
    float mBoxX;
};

// A row's index here is also its index in mFlagBoxes. A new row is built and stored without
// further code on each tab except Keys, for which Build makes no call to BuildFlagRows.
const FlagRow kFlagRows[] = {
    {kGraphicsTab, 173.0f, "settingsGrassText", "settings.renderGrass", "settingsGrassCheckBox",
     &Settings::mRenderGrass, nullptr, 248.0f},
    {kGraphicsTab, 205.0f, "settingsRenderHighQualityCreatureShadowsText", "settings.renderHQCreatureShadows",
     "settingsRenderHighQualityCreatureShadowsCheckBox", &Settings::mRenderHighQualityCreatureShadows,
     SettingsScreen::OnCreatureShadowsChanged, 248.0f},
    {kGraphicsTab, 256.2f, "settingsRenderCloudShadowsText", "settings.renderCloudShadows",
     "settingsRenderCloudShadowsCheckBox", &Settings::mRenderCloudShadows, SettingsScreen::OnCloudShadowsChanged,
     248.0f},
    {kGraphicsTab, 307.4f, "settingsUseShadowMappingText", "settings.useShadowMapping",
     "settingsUseShadowMappingCheckBox", &Settings::mUseShadowMapping, SettingsScreen::OnShadowMappingChanged, 248.0f},
    {kGraphicsTab, 358.6f, "settingsEnableDOFText", "settings.enableDOF", "settingsEnableDOFCheckBox",
     &Settings::mRenderDOF, nullptr, 248.0f},
    {kGraphicsTab, 390.6f, "settingsVSyncText", "settings.vsync", "settingsVSyncCheckBox", &Settings::mVSync, nullptr,
     248.0f},
    {kGraphicsTab, 422.6f, "settingsFullscreenText", "settings.fullscreen", "settingsFullscreenCheckBox",
     &Settings::mFullScreen, nullptr, 248.0f},
    {kCameraTab, 45.0f, "settingsCameraRotateWithCharacterText", "settings.useFollowCamera",
     "settingsCameraRotateWithCharacterCheckBox", &Settings::mCameraRotateWithCharacter, nullptr, 248.0f},
    {kCameraTab, 77.0f, "settingsCameraTargetLockText", "settings.lockCameraOnTarget",
     "settingsCameraTargetLockCheckBox", &Settings::mCameraTargetLock, nullptr, 248.0f},
    {kCameraTab, 160.2f, "settingsEdgeRotationText", "settings.edgeRotation", "settingsEdgeRotationCheckBox",
     &Settings::mCameraRotateAtScreenEdge, nullptr, 248.0f},
    {kCameraTab, 224.2f, "settingsInvertMouseCameraXText", "settings.invertMouseCameraX",
     "settingsInvertMouseCameraXCheckBox", &Settings::mInvertMouseCameraX, nullptr, 240.0f},
    {kCameraTab, 256.2f, "settingsInvertMouseCameraYText", "settings.invertMouseCameraY",
     "settingsInvertMouseCameraYCheckBox", &Settings::mInvertMouseCameraY, nullptr, 240.0f},
    {kAudioTab, 141.0f, "settingsPlayMusicText", "settings.loadMusic", "settingsPlayMusicCheckBox",
     &Settings::mPlayMusic, nullptr, 248.0f},
    {kMiscTab, 45.0f, "settingsAutoSpawnText", "settings.autoSpawn", "settingsAutoSpawnCheckBox", &Settings::mAutoSpawn,
     nullptr, 248.0f},
    {kMiscTab, 109.0f, "settingsMouseClickDeselectTargetText", "settings.mouseDeselectTarget",
     "settingsMouseClickDeselectTargetCheckBox", &Settings::mMouseClickDeselectTarget, nullptr, 248.0f},
    {kMiscTab, 160.2f, "settingsPathfindWalkingText", "settings.pathfindWalking", "settingsPathfindWalkingCheckBox",
     &Settings::mPathfindWalking, nullptr, 248.0f},
    {kMiscTab, 192.2f, "settingsShowCastingRangeIndicatorText", "settings.showCastingRange",
     "settingsShowCastingRangeIndicatorCheckBox", &Settings::mShowCastingRangeIndicator, nullptr, 248.0f},
    {kMiscTab, 224.2f, "settingsUseDoubleTapForSkillsText", "settings.useDoubleTapForSkills",
     "settingsUseDoubleTapForSkillsCheckBox", &Settings::mUseDoubleTapForSkills, nullptr, 248.0f},
    {kMiscTab, 256.2f, "settingRenderDamageFadeText", "settings.showDamageIndicator", "settingRenderDamageFadeCheckBox",
     &Settings::mRenderDamageFade, nullptr, 248.0f},
    {kMiscTab, 288.2f, "settingsDisplayTutorialPopUpsText", "settings.showTutorialMessages",
     "settingsDisplayTutorialPopUpsCheckBox", &Settings::mDisplayTutorialPopUps, nullptr, 248.0f},
    {kMiscTab, 320.2f, "settingsDisplayQuickSlotHelpText", "settings.showQuickslotHelp",
     "settingsDisplayQuickSlotHelpCheckBox", &Settings::mDisplayQuickSlotHelp, nullptr, 248.0f},
    {kMiscTab, 352.2f, "settingsUseSmallChatFontText", "settings.useSmallChatFont", "settingsUseSmallChatFontCheckBox",
     &Settings::mUseSmallChatFont, nullptr, 248.0f},
};

// The rows of the Keys tab: the label's text key and the working-copy index.
struct KeyRow
{
    const char* mTextKey;
    // Index into gState.mKeys, in the order KeyMapEntry defines. The upper rows use 4 to 15 and
    // the lower rows 0 to 3.
    int mIndex;
};
// Listed in the order shown, which is not the index order: the first row is entry 13, the drop
// key.
const KeyRow kUpperKeyRows[] = {
    {"settings.dropItem", 13},  {"settings.untargetUnqueue", 12}, {"settings.toggleScoreboard", 11},
    {"settings.abort", 14},     {"settings.toggleEngage", 15},    {"settings.stop", 4},
    {"settings.quickslot1", 5}, {"settings.quickslot2", 6},       {"settings.quickslot3", 7},
    {"settings.quickslot4", 8}, {"settings.quickslot5", 9},       {"settings.quickslot6", 10},
};
const KeyRow kLowerKeyRows[] = {
    {"settings.moveForward", 0},
    {"settings.moveBack", 1},
    {"settings.moveLeft", 2},
    {"settings.moveRight", 3},
};

// The working copy's entries in the settings' key map, in copy order.
unsigned* KeyMapEntry(KeyBindings& keys, int index)
{
    // Indexes 0 to 4 are the movement keys and stop, 5 to 10 the quick slots, 11 to 15 the middle
    // group, and 16 upwards the allies. So 7 gives mQuickSlot[2], 13 gives middle[2], which is
    // mDropItem, and 16 gives mTargetAlly[0]. The index is not checked and must lie between 0 and
    // kKeyCount - 1. A change of this order must be matched in both tables of key rows.
    unsigned* const movement[5] = {&keys.mCharacterMoveForward, &keys.mCharacterMoveBackwards, &keys.mCharacterMoveLeft,
                                   &keys.mCharacterMoveRight, &keys.mCharacterStop};
    if (index < 5)
        return movement[index];
    if (index < 11)
        return &keys.mQuickSlot[index - 5];
    unsigned* const middle[5] = {&keys.mToggleGameModeOverlay, &keys.mUnQueueUnTarget, &keys.mDropItem, &keys.mAbort,
                                 &keys.mToggleEngageTarget};
    if (index < 16)
        return middle[index - 11];
    return &keys.mTargetAlly[index - 16];
}

// All that the open window needs. DestroyWindow puts it back to these defaults except for the
// status text and the keys, so a null mWindow means closed.
struct SettingsWindowState
{
    std::string mStatusText;
    GUITabWindow* mWindow = nullptr;
    GUITab* mPages[kTabCount] = {};
    // Every label and control of the window but the key rows, by name.
    std::vector<GUIElement2*> mWidgets;
    // Labels and buttons of the key rows together, kept for destroying them.
    std::vector<GUIElement2*> mKeyRows;
    // The buttons alone, in the order shown, for GetKeyButton.
    std::vector<GUIButton*> mKeyButtons;
    GUIButton* mOk = nullptr;
    GUIButton* mCancel = nullptr;
    GUIBindKeyDialog* mKeyDialog = nullptr;
    // Working copy of the bindings. The key buttons point into this array, and gSettings sees the
    // changes only when Apply copies them back.
    unsigned mKeys[SettingsScreen::kKeyCount] = {};

    GUISelectBox* mResolution = nullptr;
    // The id of the window's own size when no display mode has it, else "".
    std::string mWindowSizeItem;
    GUISelectBox* mShader = nullptr;
    GUISelectBox* mAntiAliasing = nullptr;
    GUISelectBox* mReflection = nullptr;
    // One slot for each entry of kFlagRows at the same index, null until that row's tab is built.
    GUICheckBox* mFlagBoxes[sizeof(kFlagRows) / sizeof(kFlagRows[0])] = {};
    GUISlider* mFollowSpeed = nullptr;
    GUICheckBox* mEdgeInvert = nullptr;
    GUISlider* mMouseRotationSpeed = nullptr;
    GUISlider* mMusicVolume = nullptr;
    GUISlider* mSoundEffectVolume = nullptr;
    GUISlider* mInterfaceVolume = nullptr;
    GUICheckBox* mSimpleControls = nullptr;
    GUICheckBox* mEnableWASD = nullptr;
};
SettingsWindowState gState;

// Finds a box by the setting it stores, so the handlers need not know its place in the table. Null
// for a field without a row and while the window is closed.
GUICheckBox* FlagBox(bool Settings::*field)
{
    for (size_t i = 0; i < sizeof(kFlagRows) / sizeof(kFlagRows[0]); ++i)
    {
        if (kFlagRows[i].mField == field)
            return gState.mFlagBoxes[i];
    }
    return nullptr;
}

// Cloud shadows and shadow mapping are not combined with low quality: turning either on raises LQ
// to MQ. A choice of MQ or HQ stays as it is.
void LiftLowShaderQuality()
{
    if (gState.mShader != nullptr && std::strcmp(gState.mShader->GetSelected(), "LQ") == 0)
        gState.mShader->SetSelected("MQ");
}

GUIText* AddLabel(GUITab* page, const char* name, const char* textKey, float x, float y)
{
    GUIText* label = new GUIText(gGlobalState.guiManager, name, Rect(0.0f, 0.0f, 200.0f, 35.0f), page);
    label->SetFont(gClientFonts.mFont);
    label->SetText(Language::Translate(textKey));
    label->MoveBy(x, y);
    // Entered in mWidgets like the other controls made by these helpers. DestroyWindow destroys
    // what is in there, and FindElement searches it.
    gState.mWidgets.push_back(label);
    return label;
}

GUICheckBox* AddCheckBox(GUITab* page, const char* name, bool checked, float x, float y)
{
    GUICheckBox* box = CreateCheckBox(name, page);
    box->SetChecked(checked);
    box->MoveBy(x, y);
    gState.mWidgets.push_back(box);
    return box;
}

GUISlider* AddSlider(GUITab* page, const char* name, float position, float y)
{
    GUISlider* slider = CreateSlider(name, page);
    // A stored value outside the slider's range is shown at the nearer end, and Apply would then
    // store that end's value.
    slider->SetSliderPosition(std::clamp(position, 0.0f, 1.0f));
    slider->MoveBy(248.0f, y + 2.0f);
    gState.mWidgets.push_back(slider);
    return slider;
}

GUISelectBox* AddSelectBox(GUITab* page, const char* name, float y)
{
    GUISelectBox* box = CreateSelectBox(name, Rect(0.0f, 0.0f, 200.0f, 35.0f), page);
    box->MoveBy(240.0f, y - 5.0f);
    gState.mWidgets.push_back(box);
    return box;
}

std::string Decimal(unsigned value)
{
    return std::to_string(value);
}

void BuildGraphicsTab(GUITab* page)
{
    Device3D* device = gApplication.mDevice;
    AddLabel(page, "settingsResolutionText", "settings.resolution", 20.0f, 45.0f);
    // Its own name: the anti-aliasing box below is found by its name.
    gState.mResolution = AddSelectBox(page, "Resolution", 45.0f);
    if (device != nullptr)
    {
        for (const DisplayMode& mode : device->GetDisplayModes())
        {
            // A mode is dropped when either side is too small, so 1024 by 576 is not offered,
            // while exactly 800 by 600 is.
            if (mode.mWidth < 800 || mode.mHeight < 600)
                continue;
            // The id, such as 1280x720, is the form ParseResolution reads back in Apply. The
            // caption with its spaces is only for show.
            const std::string id = Decimal(mode.mWidth) + "x" + Decimal(mode.mHeight);
            const std::string caption = Decimal(mode.mWidth) + " x " + Decimal(mode.mHeight);
            gState.mResolution->AddItem(id.c_str(), caption.c_str());
        }
        const unsigned width = device->GetViewportWidth(), height = device->GetViewportHeight();
        const std::string current = Decimal(width) + "x" + Decimal(height);
        // A window of a size no display mode has still says its size;
        // keeping that choice keeps the stored size as it is.
        gState.mWindowSizeItem.clear();
        // SetSelected answers false when no item has the id, as for a window dragged to 1003 by
        // 711. The id added for it is remembered so that Apply can tell it from a real display
        // mode.
        if (!gState.mResolution->SetSelected(current.c_str()))
        {
            gState.mResolution->AddItem(current.c_str(), (Decimal(width) + " x " + Decimal(height)).c_str());
            gState.mResolution->SetSelected(current.c_str());
            gState.mWindowSizeItem = current;
        }
    }

    AddLabel(page, "settingsShaderText", "settings.shaderQuality", 20.0f, 77.0f);
    gState.mShader = AddSelectBox(page, "Shader", 77.0f);
    gState.mShader->AddItem("LQ", Language::Translate("settings.lowQuality"));
    gState.mShader->AddItem("MQ", Language::Translate("settings.mediumQuality"));
    gState.mShader->AddItem("HQ", Language::Translate("settings.highQuality"));
    const unsigned quality = gSettings.mShaderQuality;
    // A stored quality above 1 shows as HQ, and Apply in turn stores HQ as 2.
    gState.mShader->SetSelected(quality == 0 ? "LQ" : quality == 1 ? "MQ" : "HQ");
    // Attached after the stored quality is selected, so that filling the box cannot run the
    // handler and replace the player's stored flags.
    gState.mShader->mOnChange = [](GUISelectBox*, const char* id) { SettingsScreen::OnShaderChanged(id); };

    AddLabel(page, "settingsAntiAliasingText", "settings.aa", 20.0f, 109.0f);
    gState.mAntiAliasing = AddSelectBox(page, "AntiAliasing", 109.0f);
    gState.mAntiAliasing->AddItem("0", Language::Translate("settings.none"));
    gState.mAntiAliasing->AddItem("1", "2X");
    gState.mAntiAliasing->AddItem("2", "4X");
    gState.mAntiAliasing->AddItem("3", "8X");
    // The item ids are the stored numbers written as text: a stored 2 selects the item shown as
    // 4X, and Apply reads the number back with atoi.
    gState.mAntiAliasing->SetSelected(Decimal(gSettings.mAntiAliasing).c_str());

    AddLabel(page, "settingsWorldReflectionText", "settings.worldReflection", 20.0f, 141.0f);
    gState.mReflection = AddSelectBox(page, "Reflection", 141.0f);
    gState.mReflection->AddItem("0", Language::Translate("settings.sky"));
    gState.mReflection->AddItem("1", Language::Translate("settings.skyAndTerrain"));
    gState.mReflection->AddItem("2", Language::Translate("settings.everything"));
    gState.mReflection->SetSelected(Decimal(gSettings.mWorldReflection).c_str());
}

// Answers the column the page's check boxes stand in.
float BuildFlagRows(Tab tab)
{
    // Works in two passes. The first makes the labels and finds the widest; the second places the
    // boxes, whose column is known only once each label of the page has been measured.
    GUITab* page = gState.mPages[tab];
    constexpr size_t kRows = sizeof(kFlagRows) / sizeof(kFlagRows[0]);
    // The check boxes of a page stand in one column right of its longest
    // label, so that no text runs under a box in any language.
    float column = 0.0f;
    GUIText* labels[kRows] = {};
    for (size_t i = 0; i < kRows; ++i)
    {
        const FlagRow& row = kFlagRows[i];
        if (row.mTab != tab)
            continue;
        labels[i] = AddLabel(page, row.mLabel, row.mTextKey, 20.0f, row.mY);
        // A label 230 wide ends at 250, and with a gap of 10 the column moves to 260 for the whole
        // page. With short labels the largest mBoxX of the page decides, so on the camera tab the
        // rows that ask for 240 stand at 248 or further right as well.
        column = std::max({column, row.mBoxX, 20.0f + labels[i]->GetTextWidth() + 10.0f});
    }
    for (size_t i = 0; i < kRows; ++i)
    {
        const FlagRow& row = kFlagRows[i];
        if (row.mTab != tab)
            continue;
        GUICheckBox* box = AddCheckBox(page, row.mBox, gSettings.*row.mField, column, row.mY + 2.0f);
        // The handler is attached after the box has its stored state, so building the page does
        // not set off changes in other boxes.
        if (row.mOnChange != nullptr)
            box->mOnChange = [change = row.mOnChange](GUICheckBox*, bool checked) { change(checked); };
        gState.mFlagBoxes[i] = box;
    }
    return column;
}

void BuildCameraTab(GUITab* page)
{
    AddLabel(page, "settingsFollowCameraSpeedText", "settings.followCameraSpeed", 20.0f, 128.2f);
    // Maps speeds 1 to 4 onto the slider's 0 to 1: a speed of 2.5 gives 1.5 / 3 = 0.5. Apply does
    // the reverse with times 3 plus 1, so the two formulas must change together.
    gState.mFollowSpeed = AddSlider(page, "settingsFollowCameraSpeedSlider",
                                    (gSettings.mCameraRotateWithCharacterSpeed - 1.0f) * 0.33333334f, 128.2f);
    GUIText* invert = AddLabel(page, "settingsEdgeRotationInvertText", "settings.edgeRotationInvert", 290.0f, 160.2f);
    // The setting is a factor, -1 for inverted and 1 for normal. Apply writes exactly these two
    // values, which is why an exact comparison works. The box follows the width of its own label,
    // as it stands on the same line as the edge rotation box.
    gState.mEdgeInvert =
        AddCheckBox(page, "settingsEdgeRotationInvertCheckBox", gSettings.mCameraRotateAtScreenEdgeDirection == -1.0f,
                    300.0f + invert->GetTextWidth(), 160.2f + 2.0f);
    AddLabel(page, "settingsMouseCameraRotationSpeedText", "settings.mouseCameraRotationSpeed", 20.0f, 192.2f);
    // Maps 0.25 to 3.25 onto the slider: 1.75 gives 1.5 / 3 = 0.5. Apply holds the reverse of this
    // formula too.
    gState.mMouseRotationSpeed = AddSlider(page, "settingsMouseCameraRotationSpeed",
                                           (gSettings.mMouseCameraRotationSpeed - 0.25f) * 0.33333334f, 192.2f);
}

void BuildAudioTab(GUITab* page)
{
    AddLabel(page, "settingsMusicVolumeText", "settings.musicVolume", 20.0f, 45.0f);
    // Volumes need no scaling: the slider's 0 to 1 is the stored value, and ApplyVolumes reads it
    // back unchanged.
    gState.mMusicVolume = AddSlider(page, "settingsMusicVolumeSlider", gSettings.mMusicVolume, 45.0f);
    AddLabel(page, "settingsSoundEffectVolumeText", "settings.soundEffectsVolume", 20.0f, 77.0f);
    gState.mSoundEffectVolume = AddSlider(page, "settingsSoundEffectVolumeSlider", gSettings.mSoundEffectVolume, 77.0f);
    AddLabel(page, "settingsInterfaceVolumeText", "settings.interfaceSoundVolume", 20.0f, 109.0f);
    gState.mInterfaceVolume = AddSlider(page, "settingsInterfaceVolumeSlider", gSettings.mInterfaceVolume, 109.0f);
}

// The page's other rows: their check boxes stand in the column of its flag rows.
void BuildMiscTab(GUITab* page, float column)
{
    GUIText* label = AddLabel(page, "settingsSimpleControlsText", "settings.useSimpleControls", 20.0f, 77.0f);
    // No flag is stored for this box; its state is worked out from the mouse keys. Move on 1 with
    // select on 0 is the normal set, and any other pair shows as checked. Apply writes the keys
    // back from the box.
    gState.mSimpleControls = AddCheckBox(page, "settingsSimpleControlsCheckBox",
                                         gSettings.mMoveMouseKey != 1 || gSettings.mSelectMouseKey != 0,
                                         std::max({column, 248.0f, 30.0f + label->GetTextWidth()}), 77.0f + 2.0f);
}

void BuildKeysTab(GUITab* page)
{
    // AddKeyRow moves y down by 28 for each row. Twelve upper rows take it from 45 to 381, the gap
    // of 5 puts the WASD line at 386, and the lower rows begin at 414.
    float y = 45.0f;
    for (const KeyRow& row : kUpperKeyRows)
        SettingsScreen::AddKeyRow(page, Language::Translate(row.mTextKey), &gState.mKeys[row.mIndex], y);
    y += 5.0f;
    AddLabel(page, "settingsEnableWASDText", "settings.enableWASD", 20.0f, y);
    gState.mEnableWASD = AddCheckBox(page, "settingsEnableWASDCheckBox", gSettings.mEnableWASD, 248.0f, y + 2.0f);
    y += 28.0f;
    for (const KeyRow& row : kLowerKeyRows)
        SettingsScreen::AddKeyRow(page, Language::Translate(row.mTextKey), &gState.mKeys[row.mIndex], y);
}

GUIButton* CreateKeyButton(const char* label, unsigned* key, Rect rect, GUIElement2* parent)
{
    // The rectangle handed in is 30 high for the label; the button's is cut to 20. It is a copy,
    // so the caller's stays as it was.
    rect.bottom = rect.top + 20.0f;
    GUIRenderFrame* frame = new GUIRenderFrame(gApplication.mDevice);
    frame->FromFile("system/input.xml");
    GUIButton* button = new GUIButton(gGlobalState.guiManager, label, rect, parent);
    button->SetFrame(frame, true);
    button->mFont = gClientFonts.mFont;
    // The caption starts at the left; its height is centred in the box.
    button->mTextOffsetX = 7.0f;
    button->SetCallback(GUIEventType::MouseDown, ButtonClickSound);
    button->SetCallback(GUIEventType::MouseUp, ButtonNoAction);
    button->SetCallback(GUIEventType::Click, [](GUIElement2* element, GUIEvent*)
                        { SettingsScreen::OnKeyButtonClicked(static_cast<GUIButton*>(element)); });
    String caption;
    // Reads the working copy, so the caption shows what Apply would store.
    GUIBindKeyDialog::GetKeyCaption(int(*key), caption);
    button->SetText(caption.GetText());
    // The button keeps a pointer to its entry of the working copy, which OnKeyButtonClicked hands
    // to the dialog. The entry must therefore stay in place for as long as the button lives.
    button->SetUserData("key", key);
    return button;
}

// Measures by the device's viewport, or by the client size when there is no device. Half of the
// height would be 300, so 290 sets the window 10 below the middle: at 1280 by 720 it stands at
// 400, 70. ApplyVolumes calls this on each drawn frame, which keeps the window centred when the
// size changes.
void CentreWindow()
{
    if (gState.mWindow == nullptr)
        return;
    Device3D* device = gApplication.mDevice;
    const unsigned width = device != nullptr ? device->GetViewportWidth() : gApplication.mClientWidth;
    const unsigned height = device != nullptr ? device->GetViewportHeight() : gApplication.mClientHeight;
    gState.mWindow->MoveTo(float(width) / 2.0f - kWindowWidth / 2.0f, float(height) / 2.0f - 290.0f);
}

// Re-creates what the display's mode, size and quality depend on. Our device
// keeps its context across a change of the window, so the resources are let
// go and taken back rather than the device itself made anew.
void RecreateDevice(Device3D* device, bool modeChanged, bool qualityChanged)
{
    // A reference to the device's own settings. They must be filled in before the calls below that
    // act on them.
    RenderSettings& render = device->GetRenderSettings();
    render.mFullScreen = gSettings.mFullScreen;
    render.mVSync = gSettings.mVSync;
    render.mWidth = float(gSettings.mResolutionX);
    render.mHeight = float(gSettings.mResolutionY);
    render.mAntiAliasing = int(gSettings.mAntiAliasing);
    // From here until AcquireDevice has succeeded, nothing may draw with the device.
    device->ReleaseDevice();
    // A window leaves full screen before it takes its new size, and takes
    // the size before it goes to full screen.
    if (modeChanged && !render.mFullScreen)
        device->ApplyRenderSettings();
    gApplication.SetSize(gSettings.mResolutionX, gSettings.mResolutionY);
    // The shell's resize allows a fixed frame; placing the window again
    // sizes it by the frame this desktop measured, so that the drawing area
    // is exactly the size chosen.
    gApplication.SetPosition(gApplication.mWindowX, gApplication.mWindowY);
    if (modeChanged && render.mFullScreen)
        device->ApplyRenderSettings();
    // Without a device the program cannot go on: the reason is logged, the program is marked as
    // ended and the exit hook is called. The return still matters, because it keeps the code below
    // away from a failed device if the hook comes back.
    if (!device->AcquireDevice())
    {
        const char* reason = device->GetLastError();
        LogFatal("The 3D device could not be made again with the new display settings%s%s", reason[0] != 0 ? ": " : "",
                 reason);
        gApplication.mEnded = true;
        gApplication.mExitProcess(1);
        return;
    }
    // The frame's targets follow the new size of the window.
    if (gRecreateRenderTargets != nullptr)
    {
        // No answer is wanted here, hence the null. Apply passes a bool to the same hook to learn
        // whether the targets have changed.
        gRecreateRenderTargets(nullptr);
        if (qualityChanged)
        {
            // The programs of the old quality go: the device must not keep
            // pointing at them.
            device->SetVertexShader(nullptr);
            device->SetPixelShader(nullptr);
            // A failed load is only logged; the new settings stay and the program goes on.
            if (!LoadRendererPrograms(device))
                LogWarning("Some of the renderer's programs have no GPU side; they draw as no program would");
        }
    }
    ApplyMouseCursor(true);
}
} // namespace

namespace SettingsScreen
{
void Enter()
{
    EnterFrontEndScreen();
    Build();
    // Build makes no window when there is no GUI manager.
    if (gState.mWindow != nullptr)
        gState.mWindow->Focus();
}

void Frame()
{
    // OK or Cancel closed the window: back to the start screen.
    if (gState.mWindow == nullptr && gStartScreen != nullptr)
        gPendingScreen = gStartScreen;
    // The check for a closed window stands above this, so that the return to the start screen does
    // not wait for a frame that can draw.
    if (!FrontEndFrameCanDraw())
        return;
    // Stands before the input on purpose. A dialog that finished on an earlier frame is let go
    // here, while one that finishes during this frame's input is not let go by this call until the
    // next. The Escape test below looks only at whether mKeyDialog is set, not at whether the
    // dialog is destroyed.
    ApplyVolumes();
    FrontEndGuiInput();
    // While a key is being bound, every key is the dialog's, Escape too.
    Keyboard* keyboard = gApplication.mKeyboard;
    if (gState.mKeyDialog == nullptr && keyboard != nullptr && keyboard->WasKeyPressed(kEscape) &&
        gStartScreen != nullptr)
        gPendingScreen = gStartScreen;
    FrontEndScreenshotKey();
    DrawFrontEndFrame(gState.mStatusText.c_str());
}

void Leave()
{
    // Needed when Escape ended the screen with the window still open. After OK or Cancel the state
    // is already empty.
    DestroyWindow();
}

bool IsOpen()
{
    return gState.mWindow != nullptr;
}

void Build()
{
    GUIManager2* gui = gGlobalState.guiManager;
    // A second call while the window is open does nothing; otherwise the pointers to the first set
    // of widgets would be overwritten.
    if (gState.mWindow != nullptr || gui == nullptr)
        return;
    gState.mStatusText = Language::Translate("settingsScreen.top");
    // Must come before BuildKeysTab, whose captions are read from the working copy.
    CopyKeysFromSettings();
    gState.mWindow = new GUITabWindow(gui, "settingsWindow", Rect(0.0f, 0.0f, kWindowWidth, kWindowHeight), nullptr);
    // Each pair is a tab's name and the text key of its caption, in the order of Tab.
    const char* const tabs[kTabCount][2] = {{"Settings", "settings.graphics"},
                                            {"Camera", "settings.camera"},
                                            {"Keys", "settings.keys"},
                                            {"Audio", "settings.audio"},
                                            {"Misc", "settings.misc"}};
    for (int i = 0; i < kTabCount; ++i)
        gState.mPages[i] = gState.mWindow->AddTab(tabs[i][0], Language::Translate(tabs[i][1]));

    BuildGraphicsTab(gState.mPages[kGraphicsTab]);
    BuildFlagRows(kGraphicsTab);
    BuildFlagRows(kCameraTab);
    BuildCameraTab(gState.mPages[kCameraTab]);
    BuildAudioTab(gState.mPages[kAudioTab]);
    BuildFlagRows(kAudioTab);
    // The inner call runs first, being an argument: it builds the flag rows and answers the column
    // in which the simple controls box must stand as well.
    BuildMiscTab(gState.mPages[kMiscTab], BuildFlagRows(kMiscTab));
    BuildKeysTab(gState.mPages[kKeysTab]);

    Rect rect(0.0f, 0.0f, 120.0f, 35.0f);
    gState.mOk = CreateButton(Language::Translate("ok"), rect, gState.mWindow);
    gState.mOk->MoveBy(20.0f, 530.0f);
    // OK stores the choices and Cancel drops them, but both close the window, and Frame sees to
    // the change of screen.
    gState.mOk->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { Apply(); });
    rect = Rect(0.0f, 0.0f, 120.0f, 35.0f);
    gState.mCancel = CreateButton(Language::Translate("cancel"), rect, gState.mWindow);
    gState.mCancel->MoveBy(150.0f, 530.0f);
    gState.mCancel->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { Cancel(); });
    CentreWindow();
}

void DestroyWindow()
{
    // The children go before the window that holds them. The loop takes references, so that
    // DestroyElement works on the stored pointers themselves.
    for (GUIElement2*& element : gState.mKeyRows)
        DestroyElement(element);
    gState.mKeyRows.clear();
    gState.mKeyButtons.clear();
    DestroyElement(gState.mKeyDialog);
    for (GUIElement2*& element : gState.mWidgets)
        DestroyElement(element);
    gState.mWidgets.clear();
    DestroyElement(gState.mOk);
    DestroyElement(gState.mCancel);
    DestroyElement(gState.mWindow);
    // The window owned its pages; the pointers into the widgets go with them.
    const std::string status = gState.mStatusText;
    unsigned keys[kKeyCount];
    std::memcpy(keys, gState.mKeys, sizeof(keys));
    // A fresh state clears the widget pointers in one step, so a new pointer member needs no line
    // of its own here. The status text is carried over because Frame can still draw it after the
    // window has closed, and the keys so that GetWorkingKeys keeps its values.
    gState = SettingsWindowState();
    gState.mStatusText = status;
    std::memcpy(gState.mKeys, keys, sizeof(keys));
}

void CopyKeysFromSettings()
{
    for (int i = 0; i < kKeyCount; ++i)
        gState.mKeys[i] = *KeyMapEntry(gSettings.mKeyMap, i);
}

void CopyKeysToSettings()
{
    for (int i = 0; i < kKeyCount; ++i)
        *KeyMapEntry(gSettings.mKeyMap, i) = gState.mKeys[i];
}

unsigned* GetWorkingKeys()
{
    // The live array, not a copy: what is written through this pointer is stored by the next
    // Apply.
    return gState.mKeys;
}

// Adds one label with its button at y and moves y on to the next row. key is kept by the button,
// so it must outlive the row. Both widgets go into mKeyRows rather than mWidgets, which keeps them
// out of FindElement.
void AddKeyRow(GUITab* page, const char* label, unsigned* key, float& y)
{
    const Rect rect(0.0f, 0.0f, 180.0f, 30.0f);
    GUIText* text = new GUIText(gGlobalState.guiManager, "", rect, page);
    text->SetFont(gClientFonts.mFont);
    text->SetText(label);
    text->MoveBy(20.0f, y);
    GUIButton* button = CreateKeyButton(label, key, rect, page);
    button->MoveBy(248.0f, y + 2.0f);
    gState.mKeyRows.push_back(text);
    gState.mKeyRows.push_back(button);
    gState.mKeyButtons.push_back(button);
    y += 28.0f;
}

// Called once for each frame that can draw. Besides the volumes, which are stored at once so that
// a dragged music slider is heard, it lets go of a finished key dialog and centres the window
// again. With the window closed it does nothing, so the volumes keep their last values.
void ApplyVolumes()
{
    if (gState.mWindow == nullptr)
        return;
    if (gState.mMusicVolume != nullptr)
        gSettings.mMusicVolume = gState.mMusicVolume->GetSliderPosition();
    if (gState.mSoundEffectVolume != nullptr)
        gSettings.mSoundEffectVolume = gState.mSoundEffectVolume->GetSliderPosition();
    if (gState.mInterfaceVolume != nullptr)
        gSettings.mInterfaceVolume = gState.mInterfaceVolume->GetSliderPosition();
    // A dialog that bound its key has destroyed itself; it is let go here.
    if (gState.mKeyDialog != nullptr && gState.mKeyDialog->IsDestroyed())
        DestroyElement(gState.mKeyDialog);
    InterfaceSounds::ApplyMusicVolume();
    CentreWindow();
}

bool ParseResolution(const char* id, unsigned& width, unsigned& height)
{
    if (id == nullptr)
        return false;
    // Splits at the first x: for 1280x720 the first atol stops at the x and gives 1280, and the
    // second starts behind it and gives 720. Missing digits read as 0 and are refused below. width
    // and height are written only on success, so on failure the caller's values stay.
    const char* x = std::strchr(id, 'x');
    if (x == nullptr)
        return false;
    const long w = std::atol(id);
    const long h = std::atol(x + 1);
    // A size no window could have is no choice at all.
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535)
        return false;
    width = unsigned(w);
    height = unsigned(h);
    return true;
}

void Apply()
{
    if (gState.mWindow == nullptr)
        return;
    CopyKeysToSettings();
    Settings& s = gSettings;
    // The old values are noted before the widgets overwrite them, because only a difference calls
    // for renewing the device.
    const unsigned oldShaderQuality = s.mShaderQuality;
    const bool oldFullScreen = s.mFullScreen;
    const bool oldVSync = s.mVSync;
    const unsigned oldAntiAliasing = s.mAntiAliasing;
    const unsigned oldWidth = s.mResolutionX;
    const unsigned oldHeight = s.mResolutionY;

    // Without a choice of a display mode (the box still names the window's
    // own size, which no mode has) the stored size stays.
    unsigned width = 0, height = 0;
    // mWindowSizeItem is empty when a display mode matched the window, and then the comparison
    // holds nothing back. If the window was 1003 by 711 and that item is still selected, the size
    // is not stored; picking 1280x720 is.
    if (gState.mResolution != nullptr && gState.mWindowSizeItem != gState.mResolution->GetSelected() &&
        ParseResolution(gState.mResolution->GetSelected(), width, height))
    {
        s.mResolutionX = width;
        s.mResolutionY = height;
    }
    if (gState.mShader != nullptr)
    {
        const char* id = gState.mShader->GetSelected();
        s.mShaderQuality = String::TextEqualsNoCase(id, "LQ") ? 0 : String::TextEqualsNoCase(id, "MQ") ? 1 : 2;
    }
    if (gState.mAntiAliasing != nullptr)
        s.mAntiAliasing = unsigned(std::atoi(gState.mAntiAliasing->GetSelected()));
    if (gState.mReflection != nullptr)
        s.mWorldReflection = unsigned(std::atoi(gState.mReflection->GetSelected()));
    for (size_t i = 0; i < sizeof(kFlagRows) / sizeof(kFlagRows[0]); ++i)
    {
        // A box that was not built leaves its setting alone.
        if (gState.mFlagBoxes[i] != nullptr)
            s.*kFlagRows[i].mField = gState.mFlagBoxes[i]->IsChecked();
    }
    // The reverse of BuildCameraTab: a slider at 0.5 stores 2.5.
    if (gState.mFollowSpeed != nullptr)
        s.mCameraRotateWithCharacterSpeed = gState.mFollowSpeed->GetSliderPosition() * 3.0f + 1.0f;
    if (gState.mEdgeInvert != nullptr)
        s.mCameraRotateAtScreenEdgeDirection = gState.mEdgeInvert->IsChecked() ? -1.0f : 1.0f;
    // A slider at 0.5 stores 1.75 here, as the range begins at 0.25.
    if (gState.mMouseRotationSpeed != nullptr)
        s.mMouseCameraRotationSpeed = gState.mMouseRotationSpeed->GetSliderPosition() * 3.0f + 0.25f;
    if (gState.mSimpleControls != nullptr)
    {
        const bool simple = gState.mSimpleControls->IsChecked();
        // Select is on 0 in both sets. With simple controls move shares 0 with it and rotate is on
        // 1; otherwise move is on 1 and rotate on 2. BuildMiscTab recognises the set by the move
        // and select keys.
        s.mSelectMouseKey = 0;
        s.mMoveMouseKey = simple ? 0 : 1;
        s.mRotateMouseKey = simple ? 1 : 2;
    }
    if (gState.mEnableWASD != nullptr)
        s.mEnableWASD = gState.mEnableWASD->IsChecked();

    // Asked after the new settings are stored, and passed a bool in which the answer comes back.
    bool targetsChanged = false;
    if (gRecreateRenderTargets != nullptr)
        gRecreateRenderTargets(&targetsChanged);
    // Full screen and vertical sync count as the mode and make RecreateDevice call
    // ApplyRenderSettings. A new size or anti-aliasing renews the device without that call.
    const bool modeChanged = s.mFullScreen != oldFullScreen || s.mVSync != oldVSync;
    const bool qualityChanged = s.mShaderQuality != oldShaderQuality;
    const bool changed = modeChanged || qualityChanged || s.mResolutionX != oldWidth || s.mResolutionY != oldHeight ||
                         s.mAntiAliasing != oldAntiAliasing || targetsChanged;
    // Changes to keys, camera or sound alone do not renew the device.
    if (changed && gApplication.mDevice != nullptr)
        RecreateDevice(gApplication.mDevice, modeChanged, qualityChanged);
    // Comes last, since the choices are read from the widgets above.
    DestroyWindow();
}

void Cancel()
{
    // Nothing is read from the widgets. Edited keys need no undoing either, as the next Build
    // copies them from the settings again.
    DestroyWindow();
}

void OnKeyButtonClicked(GUIButton* button)
{
    if (button == nullptr || gState.mWindow == nullptr)
        return;
    // One dialog at a time: a click on another key button replaces the dialog that is still open.
    DestroyElement(gState.mKeyDialog);
    unsigned* key = static_cast<unsigned*>(button->GetUserData("key"));
    if (key == nullptr)
        return;
    GUIBindKeyDialog* dialog =
        new GUIBindKeyDialog(gGlobalState.guiManager, "KeyMap", Rect(0.0f, 0.0f, 400.0f, 300.0f), nullptr);
    gState.mKeyDialog = dialog;
    // key points into the working copy, so a new binding does not touch gSettings before OK.
    dialog->Open(button->GetName(), key, button, &gState.mKeyDialog);
    // Centres the dialog in the client area: 1280 wide gives 440. The casts to int let an area
    // narrower than the dialog give a negative offset, -50 for a width of 300, where unsigned
    // numbers would wrap round.
    dialog->MoveTo(float((int(gApplication.mClientWidth) - 400) / 2),
                   float((int(gApplication.mClientHeight) - 300) / 2));
}

// Sets the boxes that go with a quality. It acts only when all four exist, so it does nothing
// while the window is closed or the page is half built.
void OnShaderChanged(const char* id)
{
    GUICheckBox* grass = FlagBox(&Settings::mRenderGrass);
    GUICheckBox* clouds = FlagBox(&Settings::mRenderCloudShadows);
    GUICheckBox* creatures = FlagBox(&Settings::mRenderHighQualityCreatureShadows);
    GUICheckBox* shadowMapping = FlagBox(&Settings::mUseShadowMapping);
    if (grass == nullptr || clouds == nullptr || creatures == nullptr || shadowMapping == nullptr || id == nullptr)
        return;
    if (std::strcmp(id, "LQ") == 0)
    {
        // Low quality turns off both cloud shadows and shadow mapping, the two whose handlers
        // would raise the quality to MQ again.
        grass->SetChecked(true);
        clouds->SetChecked(false);
        creatures->SetChecked(true);
        shadowMapping->SetChecked(false);
    }
    else if (std::strcmp(id, "MQ") == 0 || std::strcmp(id, "HQ") == 0)
    {
        // Shadow mapping is not set on this path.
        grass->SetChecked(true);
        clouds->SetChecked(true);
        creatures->SetChecked(true);
    }
}

void OnCloudShadowsChanged(bool checked)
{
    // Turning the box off does not lower the quality again.
    if (checked)
        LiftLowShaderQuality();
}

void OnShadowMappingChanged(bool checked)
{
    // Shadow mapping and high-quality creature shadows exclude each other. Each handler unchecks
    // the other box only when its own is turned on, so both may be off. A handler called with
    // false returns at once, so the two cannot call each other back and forth.
    if (!checked)
        return;
    if (GUICheckBox* creatures = FlagBox(&Settings::mRenderHighQualityCreatureShadows))
        creatures->SetChecked(false);
    LiftLowShaderQuality();
}

void OnCreatureShadowsChanged(bool checked)
{
    if (!checked)
        return;
    // The other half of the exclusion in OnShadowMappingChanged. The shader quality is left alone
    // here.
    if (GUICheckBox* shadowMapping = FlagBox(&Settings::mUseShadowMapping))
        shadowMapping->SetChecked(false);
}

GUITabWindow* GetWindow()
{
    return gState.mWindow;
}

GUIElement2* FindElement(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Compares whole names with regard to case and answers the first match in the order of
    // building. OK and Cancel are not in this list; they have getters of their own.
    for (GUIElement2* element : gState.mWidgets)
    {
        if (std::strcmp(element->GetName(), name) == 0)
            return element;
    }
    return nullptr;
}

GUIButton* GetKeyButton(unsigned row)
{
    // Rows count in the order shown, the upper ones first: 0 is the drop key and 12 is move
    // forward. A row past the end gives null, as does any row while the window is closed.
    return row < gState.mKeyButtons.size() ? gState.mKeyButtons[row] : nullptr;
}

unsigned GetKeyButtonCount()
{
    return unsigned(gState.mKeyButtons.size());
}

GUIButton* GetOkButton()
{
    return gState.mOk;
}

GUIButton* GetCancelButton()
{
    return gState.mCancel;
}

bool IsBindingKey()
{
    // A dialog that has finished but has not been let go yet no longer counts as binding, although
    // GetKeyDialog still answers it.
    return gState.mKeyDialog != nullptr && !gState.mKeyDialog->IsDestroyed();
}

GUIBindKeyDialog* GetKeyDialog()
{
    return gState.mKeyDialog;
}
} // namespace SettingsScreen
