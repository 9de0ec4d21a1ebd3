#pragma once

#include "client/screen.h"

// The level editor's screen: the edited level from the editor camera with
// the editor's windows over it. It is current from StartEditSession until
// F10 or another screen's request; leaving it takes the editing session
// down (the editor's windows, the ghosts, the world).
extern const Screen kEditorScreen;
// Where the editor goes back to when the session ends and where the
// new-level window returns: the editor's level list when the program was
// started for editing, else the front end's start screen.
extern const Screen* gEditorHomeScreen;

namespace EditorScreen
{
void Frame();
void Leave();
} // namespace EditorScreen

// Enters the editing of a level. In client mode 0 the level is loaded into
// an editor world under the camera of system/cameraEdit.xml, the editor's
// windows are built and the editor screen is asked for; a level that does
// not load leaves the editor without a world. In client mode 1 the player's
// first hosted server starts and serves the level (the network game takes
// over from there). Always true.
bool StartEditSession(const char* levelName);

// One frame of the editor: the scene from the camera with the previews and
// debug lines, the windows, the message log and the cursor, the present.
void RenderEditorFrame();
