/*
 * Draws a floating plate with a name and up to three bars at a screen point, anew on each Render.
 * Render settles what to show, builds the name, takes the fixed position or asks ProjectAnchor for
 * one, then queues background, bars and name. The plate's rectangle and mDrawn carry the outcome
 * over to ContainsPoint, so pointer tests between two frames match what was last drawn.
 */
#include "interface/guiCreatureOver.h"

#include "client/clientFonts.h"
#include "client/clientText.h"
#include "creatures/creature.h"
#include "interface/hudSheet.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiManager2.h"
#include "util/math/matrix.h"
#include "world/compoundObject.h"
#include "world/compoundObjectPart.h"
#include "world/globalState.h"

#include <algorithm>

// The constructor and destructor leave both pointers alone, so the code that makes or deletes a
// label has to keep them current.
GUICreatureOver* gGUICreatureOver = nullptr;
GUICreatureOver* gGUICreatureOverTarget = nullptr;

namespace
{
// A plate is 156 pixels wide: its centre stays this far from the sides.
constexpr float kSideMargin = 80.0f;
// This limits the anchor, not the plate's top edge. With a name 14 pixels high an anchor at 20
// puts the hover plate's top at 20 - 7 - 6 = 7.
constexpr float kTopMargin = 20.0f;

// A pool without a maximum counts as empty, which avoids a division by zero and makes Render leave
// the bar out.
float Fraction(const Pool& pool)
{
    return pool.maximum > 0.0f ? pool.current / pool.maximum : 0.0f;
}
} // namespace

GUICreatureOver::GUICreatureOver(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(false, true, false);
    mTexture = AcquireHudSheet();
}

// The sheet taken in the constructor is given back here, once per label.
GUICreatureOver::~GUICreatureOver()
{
    mCreature = nullptr;
    mObject = nullptr;
    ReleaseHudSheet(mTexture);
}

bool GUICreatureOver::ProjectAnchor(const Matrix& view, const Matrix& projection, float w, float h,
                                    const Vector3& point, float* x, float* y)
{
    // View comes before projection because points are multiplied as row vectors.
    // Vec3TransformCoord also divides by w, so x and y end up in -1 to 1 on screen and z in 0 to 1
    // between the planes.
    Matrix viewProjection;
    MatrixMultiply(&viewProjection, &view, &projection);
    Vector3 p;
    Vec3TransformCoord(&p, &point, &viewProjection);
    if (p.z > 1.0f || p.z < 0.0f)
        return false;
    // On an 800 x 600 viewport the centre (0, 0) lands at (400, 260). A point at the top left
    // corner (-1, 1) gives (0, -40) and is held at (80, 20). The bottom has no limit. On failure x
    // and y are left untouched.
    float sx = w / 2.0f + p.x * w / 2.0f;
    float sy = h / 2.0f - p.y * h / 2.0f - 40.0f;
    sx = std::max(std::min(sx, w - kSideMargin), kSideMargin);
    sy = std::max(sy, kTopMargin);
    *x = sx;
    *y = sy;
    return true;
}

bool GUICreatureOver::ContainsPoint(float x, float y)
{
    return mDrawn && GUIElement2::ContainsPoint(x, y);
}

void GUICreatureOver::Render()
{
    // Cleared before any early return, so a frame without a plate leaves nothing for the pointer
    // to hit.
    mDrawn = false;
    Creature* player = gGlobalState.playerCharacter;
    Creature* creature = mCreature.Get();
    CompoundObject* object = mObject.Get();
    // The fallback fills the local pointers, not mCreature or mObject, so the label follows a
    // change of target on the next frame.
    if (creature == nullptr && object == nullptr && mTarget)
    {
        if (player == nullptr)
            return;
        WorldObject* target = player->mTarget.Get();
        if (Creature* c = HudCreatureOf(target))
            creature = c;
        else if (target != nullptr && target->mWorldId.GetType() == 'O')
            object = static_cast<CompoundObject*>(target);
    }
    // The player's target has the target label.
    if (!mTarget && player != nullptr && player->mTarget.Get() != nullptr &&
        (player->mTarget.Get() == creature || player->mTarget.Get() == object))
        return;
    if (creature == nullptr && object == nullptr)
        return;

    // The colour code has to stand before the name, as it tints the text that follows it.
    mNameText = mTarget && player != nullptr && !player->mAttackTarget ? "|cffaaaaaa" : "";
    // Names come from other players: their markup is not drawn.
    if (creature != nullptr && creature->mName != nullptr)
        mNameText.Append(StripChatMarkup(creature->mName).c_str());
    if (object != nullptr && object->mName != nullptr)
        mNameText.Append(StripChatMarkup(object->mName).c_str());
    FontDescription2* font = gClientFonts.mSmallFont;
    GUIManager2* manager = GetManager();
    Device3D* device = gApplication.mDevice;
    if (font == nullptr || device == nullptr)
        return;
    const Vector2 size = font->GetStringSize(mNameText.GetText());

    // These values stand when the position is fixed; otherwise ProjectAnchor overwrites both or
    // the method returns.
    float x = mFixedX, y = mFixedY;
    if (!mFixedPosition)
    {
        Vector3 anchor;
        if (creature != nullptr)
        {
            anchor = creature->GetPosition();
            anchor.y += creature->mAttributes[ATTRIBUTE_HEIGHT];
        }
        else
        {
            // Each interactive part raises the anchor by its box height and offset; an object
            // without such parts is labelled at its own position.
            anchor = object->GetPosition();
            for (CompoundObjectPart* part : object->mParts)
                if (part->mIsInteractive)
                    anchor.y += part->mInteractionBoxSize.y + part->mInteractionBoxOffset.y;
        }
        const float w = float(device->GetViewportWidth()), h = float(device->GetViewportHeight());
        if (!ProjectAnchor(device->GetViewMatrix(), device->GetProjectionMatrix(), w, h, anchor, &x, &y))
            return;
    }
    // Cutting to whole pixels keeps the glyphs sharp: a name 61 wide centred on 400 starts at 369,
    // not 369.5.
    const float nx = float(int(x - size.x / 2.0f));
    const float ny = float(int(y - size.y / 2.0f));

    // Both plates have the size of their sheet cells, 158 x 52 and 156 x 34, so the art is drawn
    // unscaled.
    const Rect plate =
        mTarget ? Rect(x - 79.0f, ny - 4.0f, x + 79.0f, ny + 48.0f) : Rect(x - 78.0f, ny - 6.0f, x + 78.0f, ny + 28.0f);
    mRect = plate;
    mDrawn = true;
    manager->AddRenderItem(plate, mTexture, GUIBlend::Alpha,
                           mTarget ? HudSheetCell(384, 643, 158, 52) : HudSheetCell(544, 262, 156, 34), 0xFFFFFFFF,
                           nullptr, GUIFilter::Linear);
    mNameClip = Rect(plate.left + 12.0f, plate.top, plate.right - 12.0f, plate.bottom);

    if (creature != nullptr)
    {
        const float pl = plate.left, pt = plate.top;
        const float health = Fraction(creature->mHealth);
        const bool ally = player != nullptr && player->IsAlly(creature);
        // The width follows the fraction while the sheet cell stays whole, so the art is squeezed,
        // not cut: half health gives 70.5 pixels.
        if (health > 0.0f)
            manager->AddRenderItem(
                Rect(pl + 7.0f, pt + 6.0f, pl + 7.0f + 141.0f * health, pt + (mTarget ? 19.0f : 21.0f)), mTexture,
                GUIBlend::Alpha, ally ? HudSheetCell(531, 302, 140, 18) : HudSheetCell(384, 350, 140, 18), 0xFFFFFFFF,
                nullptr, GUIFilter::Linear);
        const float mana = Fraction(creature->mMana), stamina = Fraction(creature->mStamina);
        if (mana > 0.0f)
            manager->AddRenderItem(Rect(pl + 7.0f, pt + 22.0f, pl + 7.0f + 70.0f * mana, pt + 25.0f), mTexture,
                                   GUIBlend::Alpha, HudSheetCell(701, 262, 70, 3), 0xFFFFFFFF, nullptr,
                                   GUIFilter::Linear);
        if (stamina > 0.0f)
            manager->AddRenderItem(Rect(pl + 78.0f, pt + 22.0f, pl + 78.0f + 70.0f * stamina, pt + 25.0f), mTexture,
                                   GUIBlend::Alpha, HudSheetCell(701, 267, 70, 3), 0xFFFFFFFF, nullptr,
                                   GUIFilter::Linear);
    }
    // A name wider than the clip starts at its left edge, so its beginning stays readable and its
    // end is cut.
    manager->AddRenderItem(font, mNameText.GetText(), std::max(nx, mNameClip.left), ny, 0xFFFFFFFF, &mNameClip);
}
