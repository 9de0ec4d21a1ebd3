/*
 * Offers a dead player the places to come back at and reports the pick to the server. The row's
 * Update runs once a frame: it drops the buttons while the creature lives, builds them sorted by
 * distance after a death, then places each one and sets its look from the current owner. A click
 * travels from one of a button's four framed looks through its callback to the row's OnButton,
 * which either withdraws the choice or makes a new one, and both paths end in Send. The row's
 * choice and its active flag outlive the buttons, so the last pick can still be marked after the
 * next death.
 */
#include "interface/guiRespawnPointButton.h"

#include "app/settings.h"
#include "client/client.h"
#include "creatures/creature.h"
#include "interface/interfaceButtons.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiElement2.h"
#include "server/packetType.h"
#include "world/worldObject.h"

#include <algorithm>
#include <cmath>

namespace
{
// Indexed by Look. The first two looks share a frame and differ only by the dimming colour set in
// the constructor.
constexpr const char* kLookFrames[GUIRespawnPointButton::kLookCount] = {
    "system/buttonActive.xml", "system/buttonActive.xml", "system/buttonSelected.xml", "system/buttonEngaged.xml"};
} // namespace

// All four looks are built at once on the same spot and start hidden, so nothing shows until the
// first SetLook.
GUIRespawnPointButton::GUIRespawnPointButton(GUIManager2* manager, const char* caption, const Rect& rect,
                                             GUIElement2* parent)
    : GUIElement2(manager, caption, rect, parent)
{
    SetFlags(false, true, false);
    const Rect local(0.0f, 0.0f, rect.right - rect.left, rect.bottom - rect.top);
    for (int look = 0; look < kLookCount; ++look)
    {
        GUIButton* button = CreateFramedButton(caption, kLookFrames[look], local, this);
        button->MoveTo(rect.left, rect.top);
        button->Hide();
        // The row is assigned only after construction and is taken away again before the row
        // destroys the button, so a click outside that span is dropped here.
        button->SetCallback(GUIEventType::Click,
                            [this](GUIElement2* element, GUIEvent*)
                            {
                                if (mRow != nullptr)
                                    mRow->OnButton(this, static_cast<GUIButton*>(element));
                            });
        mLooks[look] = button;
    }
    // An unavailable point is shown dimmed.
    mLooks[kUnavailable]->mColour = 0x77FFFFFFu;
    mLooks[kUnavailable]->mColourFlag = true;
}

GUIRespawnPointButton::~GUIRespawnPointButton()
{
    for (GUIButton*& button : mLooks)
        DestroyElement(button);
}

// The looks are ended before the base class's own Destroy runs.
void GUIRespawnPointButton::Destroy()
{
    for (GUIButton*& button : mLooks)
        DestroyElement(button);
    GUIElement2::Destroy();
}

// Hides every other look in the same pass, which is what keeps the four buttons on one spot from
// showing together.
void GUIRespawnPointButton::SetLook(Look look)
{
    for (int i = 0; i < kLookCount; ++i)
    {
        if (mLooks[i] == nullptr)
            continue;
        if (i == look)
            mLooks[i]->Show();
        else
            mLooks[i]->Hide();
    }
}

namespace
{
constexpr float kButtonWidth = 150.0f;
// A button is 35 high; the rows keep a little room between them.
constexpr float kRowStep = 40.0f;
} // namespace

void RespawnPointRow::Clear()
{
    for (GUIRespawnPointButton*& button : mButtons)
    {
        // Cutting the link first keeps a click that arrives during the teardown from reaching the
        // row. The choice itself is left as it is.
        button->mRow = nullptr;
        DestroyElement(button);
    }
    mButtons.clear();
}

void RespawnPointRow::Update(GUIElement2* parent, Creature* player, const std::vector<RespawnPointEntry>& entries,
                             const Vector3& base, float width, float height)
{
    // Reset before the early returns, so the flag never carries over from an earlier call.
    mJustBuilt = false;
    if (player == nullptr)
        return;
    if (player->IsAlive())
    {
        // The choice made while dead is kept as the point chosen before.
        mChoiceActive = false;
        // Emptying the list is also what makes the next death build fresh buttons. Nothing is sent
        // to the server here.
        Clear();
        return;
    }
    if (mButtons.empty())
    {
        // A point held by the other team still gets a button if it can be conquered, because it
        // may change hands while the player is dead. Later changes of owner alter only the looks,
        // not the set of buttons.
        for (const RespawnPointEntry& entry : entries)
        {
            // The other team's base is never a place to come back at.
            if (entry.point == nullptr || !(entry.canBeConquered || entry.owner != 2))
                continue;
            GUIRespawnPointButton* button =
                new GUIRespawnPointButton(parent->GetManager(), entry.caption != nullptr ? entry.caption : "",
                                          Rect(0, 0, kButtonWidth, 35), parent);
            button->mRow = this;
            button->mPoint = entry.point;
            const Vector3 offset = entry.point->GetPosition() - base;
            button->mDistance = std::sqrt(Vec3LengthSq(&offset));
            // Keeps the list sorted while it grows. Equal distances stay in the order of the
            // entries: 30, 10, 30 becomes 10, 30, 30 with the later 30 last.
            const auto at = std::upper_bound(mButtons.begin(), mButtons.end(), button->mDistance,
                                             [](float distance, const GUIRespawnPointButton* other)
                                             { return distance < other->mDistance; });
            mButtons.insert(at, button);
        }
        // The automatic choice is the nearest point the team holds: a point
        // it does not hold could not be chosen by a click either.
        if (gSettings.mAutoSpawn)
        {
            // The buttons are already sorted, so the first held one is the nearest. With an enemy
            // point at 10 and a held one at 25, the one at 25 is chosen and sent at once.
            for (GUIRespawnPointButton* button : mButtons)
            {
                const auto held = std::find_if(entries.begin(), entries.end(),
                                               [button](const RespawnPointEntry& e)
                                               { return e.point == button->mPoint && e.owner == 1; });
                if (held != entries.end())
                {
                    Choose(button->mPoint);
                    break;
                }
            }
        }
        mJustBuilt = true;
    }
    // As many buttons to a row as the viewport is wide enough for, each row
    // centred, further rows under the first.
    const size_t perRow = std::max<size_t>(1, size_t(width / kButtonWidth));
    // Runs on every call, so a captured or lost point changes its look and a resized viewport
    // moves the buttons. The lower limit of one button per row prevents a division by zero on a
    // viewport narrower than a button.
    for (const RespawnPointEntry& entry : entries)
    {
        GUIRespawnPointButton::Look look = GUIRespawnPointButton::kUnavailable;
        if (entry.owner == 1)
        {
            // The remembered point shows as chosen only while the choice is active; after a new
            // death or a withdrawal it shows as chosen before.
            if (entry.point != mChoice)
                look = GUIRespawnPointButton::kAvailable;
            else
                look = mChoiceActive ? GUIRespawnPointButton::kChosen : GUIRespawnPointButton::kChosenBefore;
        }
        for (size_t i = 0; i < mButtons.size(); ++i)
        {
            GUIRespawnPointButton* button = mButtons[i];
            if (button->mPoint != entry.point)
                continue;
            // With a width of 800 there are five to a row. Of seven buttons, the second row holds
            // two, so it starts at (800 - 300) / 2 = 250, while the full first row starts at 25.
            const size_t row = i / perRow, column = i % perRow;
            const float inRow = float(std::min(perRow, mButtons.size() - row * perRow));
            const float x = float(column) * kButtonWidth + (width - inRow * kButtonWidth) * 0.5f;
            button->MoveTo(x, height - 300.0f + float(row) * kRowStep);
            button->SetLook(look);
        }
    }
}

void RespawnPointRow::OnButton(GUIRespawnPointButton* button, GUIButton* clicked)
{
    if (button == nullptr || clicked == button->GetLookButton(GUIRespawnPointButton::kUnavailable))
        return;
    if (mChoiceActive && mChoice == button->mPoint)
    {
        // The point stays remembered; only the active flag falls, and id 0 tells the server that
        // no point is chosen.
        mChoiceActive = false;
        Send(0);
        return;
    }
    Choose(button->mPoint);
}

// Shared by clicks and the automatic choice, so both set the same state and send the same message.
void RespawnPointRow::Choose(WorldObject* point)
{
    mChoice = point;
    mChoiceActive = true;
    Send(point != nullptr ? point->mWorldId.GetValue() : 0);
}

void RespawnPointRow::Send(uint32_t id)
{
    // The reader must take the fields in this order: one byte for the mode's message, then four
    // bytes for the point's id.
    NetPacket packet(PACKET_GAME_MODE);
    packet.WriteUInt8(mSubType);
    packet.WriteUInt32(id);
    gClient.Send(packet);
}
