#pragma once

class Texture;

// The mouse cursors: nine slots of pictures, seven of them filled, and the
// cursor id the screens and the game input choose by.
constexpr int kCursorSlots = 9;
extern Texture* gCursorTextures[kCursorSlots];

// The slot an id shows: the seven known ids have their own, any other id
// the plain pointer of slot 0.
int CursorSlotOfId(int id);

// Loads the seven pictures; false (the caller ends the program) when any is
// missing.
bool LoadCursors();
void ReleaseCursors();

// Makes the device's pointer the picture of the client's cursor id, when it
// changed since the last call or when forced; an unchanged id touches no
// device state.
void ApplyMouseCursor(bool force);
// The number of times ApplyMouseCursor changed the device's pointer.
unsigned GetCursorChanges();
