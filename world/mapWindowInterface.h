#pragma once

#include <cstdint>

class Creature;
struct TextureRect;

// What the world's map objects and the game modes see of the in-game map
// window while it collects the markers of a frame. The interface provides
// the window; a server process has none, and the world is never handed one.
class MapWindowInterface
{
public:
    virtual ~MapWindowInterface() = default;

    // Queues one marker for the map's next draw. The icon and the text are
    // the caller's and must live until the next frame; creature may be null.
    virtual void AddPing(float x, float y, float z, const TextureRect* icon, float size, float weight, uint32_t colour,
                         Creature* creature, const char* text) = 0;

    // The creatures whose players have a live ping on the map.
    virtual int GetPingedCreatureCount() const = 0;
    virtual Creature* GetPingedCreature(int index) const = 0;
};
