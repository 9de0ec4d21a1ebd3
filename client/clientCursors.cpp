/*
 * Loads the pointer pictures into a table of slots and gives the device the one that the client's
 * cursor id picks. LoadCursors has to fill the table first, since an empty slot leaves the
 * device's pointer as it was. The last applied id is remembered, so repeated calls cost one
 * comparison while the id stays the same.
 */
#include "client/clientCursors.h"

#include "app/application.h"
#include "client/client.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/direct3DDevice.h"

Texture* gCursorTextures[kCursorSlots] = {};

namespace
{
// Slots 2 and 7 hold no picture.
const char* const kSlotFiles[kCursorSlots] = {
    "system/textures/cursor_select_0.dds",
    "system/textures/cursor_select_1.dds",
    nullptr,
    "system/textures/cursor_select_3.dds",
    "system/textures/cursor_target_0.dds",
    "system/textures/cursor_target_1.dds",
    "system/textures/cursor_target_2.dds",
    nullptr,
    "system/textures/cursor_interact.dds",
};
// Pixels kept for the pointer's picture.
constexpr unsigned kCursorTextureFlags = 65;
constexpr unsigned kHotSpot = 15;

// Differs from the client's initial id 0, so the first call is not skipped.
int gAppliedCursorId = -1;
unsigned gCursorChanges = 0;
} // namespace

int CursorSlotOfId(int id)
{
    switch (id)
    {
    case 1:
        return 1;
    case 2:
        return 3;
    case 3:
        return 5;
    case 4:
        return 6;
    case 5:
        return 4;
    case 6:
        return 8;
    default:
        return 0;
    }
}

void ReleaseCursors()
{
    for (Texture*& texture : gCursorTextures)
    {
        if (texture != nullptr && gApplication.mDevice != nullptr)
            gApplication.mDevice->Release(texture);
        texture = nullptr;
    }
}

bool LoadCursors()
{
    ReleaseCursors();
    Device3D* device = gApplication.mDevice;
    if (device == nullptr)
        return false;
    for (int slot = 0; slot < kCursorSlots; ++slot)
    {
        if (kSlotFiles[slot] == nullptr)
            continue;
        gCursorTextures[slot] = device->GetTexture(kSlotFiles[slot], kCursorTextureFlags);
        // Slots loaded so far stay filled; the next LoadCursors or ReleaseCursors gives them back.
        if (gCursorTextures[slot] == nullptr)
            return false;
    }
    // Forced, because the id may be unchanged while the texture behind it is new.
    ApplyMouseCursor(true);
    return true;
}

void ApplyMouseCursor(bool force)
{
    if (gClient.mCursorId == gAppliedCursorId && !force)
        return;
    // Noted before the checks below: an id that finds no device or picture is tried again only
    // when forced or after a change.
    gAppliedCursorId = gClient.mCursorId;
    Device3D* device = gApplication.mDevice;
    Direct3DDevice* direct = device != nullptr ? device->GetDirect3DDevice() : nullptr;
    Texture* texture = gCursorTextures[CursorSlotOfId(gClient.mCursorId)];
    if (direct == nullptr || texture == nullptr)
        return;
    ++gCursorChanges;
    if (direct->SetCursorProperties(kHotSpot, kHotSpot, texture))
        direct->ShowCursor(true);
}

unsigned GetCursorChanges()
{
    return gCursorChanges;
}
