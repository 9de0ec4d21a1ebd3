#pragma once

class GUIBindKeyDialog;
class GUIButton;
class GUIElement2;
class GUITab;
class GUITabWindow;
struct Screen;

// The window that edits the player's settings: display and graphics
// quality, camera, key bindings, volumes and gameplay options, on five tabs.
// One window serves the front end's settings screen and the in-game menu,
// which opens it over a running game. The settings change in memory only;
// settings.xml is written when the program quits.
namespace SettingsScreen
{
// The screen: Enter builds the window, Frame draws it over the front end's
// backdrop and returns to the start screen once OK or Cancel closed it,
// Leave destroys it.
void Enter();
void Frame();
void Leave();

// Builds the window from the settings (only while it is closed) and takes a
// working copy of the key map, which reaches the settings only with OK.
void Build();
// Destroys the window with every row, and an open key-binding dialog. The
// settings and the working copy are not touched.
void DestroyWindow();
bool IsOpen();
// Whether a key-binding dialog waits for its key.
bool IsBindingKey();

// The working copy of the key map: 24 codes, in this order: the five
// movement keys, quick slots 1 to 6, the overlay, untarget, drop, abort and
// engage keys, and the eight ally keys (which have no row and go back as
// they came).
constexpr int kKeyCount = 24;
void CopyKeysFromSettings();
void CopyKeysToSettings();
unsigned* GetWorkingKeys();

// The label and key button of one key row on a page, at y (which moves on
// to the next row).
void AddKeyRow(GUITab* page, const char* label, unsigned* key, float& y);

// Every frame while the window exists, on the front end and over a game:
// the three volume sliders go into the settings and the music follows at
// once (so Cancel keeps them); a key-binding dialog that has bound its key
// is let go; the window stays centred.
void ApplyVolumes();
// OK: the key map and every control into the settings, the display changed
// in place when its mode, resolution or quality changed, the window closed.
void Apply();
// Cancel: the window closes; the controls are forgotten (the volumes stay).
void Cancel();
// A key button: opens the key-binding dialog for its function, closing one
// that was open.
void OnKeyButtonClicked(GUIButton* button);

// The graphics options that depend on each other.
void OnShaderChanged(const char* id);
void OnCloudShadowsChanged(bool checked);
void OnShadowMappingChanged(bool checked);
void OnCreatureShadowsChanged(bool checked);

// The resolution an item id names ("1280x1024"); false, with nothing
// written, for an id that names no usable size.
bool ParseResolution(const char* id, unsigned& width, unsigned& height);

GUITabWindow* GetWindow();
// A control or label of the window by its element name; null when none.
GUIElement2* FindElement(const char* name);
// The key buttons in the order of their rows.
GUIButton* GetKeyButton(unsigned row);
unsigned GetKeyButtonCount();
GUIButton* GetOkButton();
GUIButton* GetCancelButton();
GUIBindKeyDialog* GetKeyDialog();
} // namespace SettingsScreen

extern const Screen kSettingsScreen;
