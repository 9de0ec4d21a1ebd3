#pragma once

#include "platform/gui/guiElement2.h"
#include "util/math/vector3.h"
#include "util/sharedObject.h"
#include "util/string.h"

class CompoundObject;
class Creature;
class Texture;
struct Matrix;

// A name plate with bars floating over a creature or an interactive object
// in the 3D view. The hover label shows what lies under the mouse pointer
// (set from outside); the target label shows the player's target and greys
// the name while the target is not engaged.
class GUICreatureOver : public GUIElement2
{
public:
    GUICreatureOver(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUICreatureOver() override;

    void Render() override;
    // The label takes the pointer only over the plate it drew in the last
    // frame: before its first plate, and once it stops drawing one, clicks
    // pass to what lies below (the allies list, the 3D view).
    bool ContainsPoint(float x, float y) override;

    // Where a world point lands on a viewport of w x h pixels, lifted 40
    // pixels and held inside the screen's margins; false when it lies
    // before the near or beyond the far plane.
    static bool ProjectAnchor(const Matrix& view, const Matrix& projection, float w, float h, const Vector3& point,
                              float* x, float* y);

    const String& GetNameText() const { return mNameText; }

    SmartPointer<Creature> mCreature;
    SmartPointer<CompoundObject> mObject;
    bool mTarget = false;
    // The label stands at a screen point its owner gives (the big map's
    // label at the pointer) instead of over its creature in the 3D view.
    bool mFixedPosition = false;
    float mFixedX = 0.0f;
    float mFixedY = 0.0f;

private:
    // The HUD sheet, taken from the device for the element's life.
    Texture* mTexture = nullptr;
    Rect mNameClip;
    String mNameText;
    bool mDrawn = false;
};

// The HUD's two creature labels while a game runs; null otherwise.
extern GUICreatureOver* gGUICreatureOver;
extern GUICreatureOver* gGUICreatureOverTarget;
