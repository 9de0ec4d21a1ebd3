#pragma once

class Camera;
class Keyboard;
class Mouse;

// The game camera's mouse and keyboard control for one frame: turning at
// the screen's edges, mouse look, the editor's panning, the wheel zoom and
// the rotate keys (which wait while the chat line is open). Nothing happens
// without a game camera.
void UpdateCameraInput(Camera* camera, Mouse* mouse, Keyboard* keyboard, float dt);

// Turns the game camera towards where the player's creature is heading: its
// travel, its engaged target or its ordered target, else its facing.
void TurnCameraBehindCharacter(Camera* camera, float frameTime);
