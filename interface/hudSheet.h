#pragma once

#include "app/application.h"
#include "creatures/creature.h"
#include "platform/graphics/device3D.h"
#include "platform/gui/rect.h"
#include "world/worldObject.h"

// Cells of the HUD sheet (system/textures/gameGUI.dds, 1024 pixels square)
// as texture coordinates, from a pixel rectangle x, y, width, height.
inline Rect HudSheetCell(float x, float y, float width, float height)
{
    constexpr float kSize = 1024.0f;
    return Rect(x / kSize, y / kSize, (x + width) / kSize, (y + height) / kSize);
}

// A widget's own use of the HUD sheet; null without a device.
inline Texture* AcquireHudSheet()
{
    Device3D* device = gApplication.mDevice;
    return device != nullptr ? device->GetTexture("system/textures/gameGUI.dds", 4) : nullptr;
}

inline void ReleaseHudSheet(Texture*& texture)
{
    if (texture != nullptr && gApplication.mDevice != nullptr)
        gApplication.mDevice->Release(texture);
    texture = nullptr;
}

// The creature a world object is, or null for anything else.
inline Creature* HudCreatureOf(WorldObject* object)
{
    if (object == nullptr || object->mWorldId.GetType() != 'C')
        return nullptr;
    return static_cast<Creature*>(object);
}
