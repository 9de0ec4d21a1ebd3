// Reads action targets from outside bytes the way the server reads a
// client's request: whatever the bytes, a target that is accepted names a
// creature only by a creature, an object only by a compound object, and
// carries only finite numbers; one that is refused is left as it was.
#include "creatures/actionTarget.h"
#include "creatures/creature.h"
#include "platform/net/netPacket.h"
#include "world/compoundObject.h"
#include "world/world.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
void Check(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}

bool Same(const ActionTarget& a, const ActionTarget& b)
{
    return a.mKind == b.mKind && a.GetCreature() == b.GetCreature() && a.GetObject() == b.GetObject() &&
           a.mPosition.x == b.mPosition.x && a.mPosition.y == b.mPosition.y && a.mPosition.z == b.mPosition.z &&
           a.mRadius == b.mRadius && a.mDirection == b.mDirection;
}

// One server world with a creature and a compound object, so that ids of
// either type can be found; built once for the whole run.
struct Fixture
{
    Fixture() : world(World::kServer)
    {
        Creature* creature = new Creature(&world);
        world.AddObject(creature);
        creature->Release();
        CompoundObject* object = new CompoundObject(&world);
        world.AddObject(object);
        object->Release();
    }
    World world;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
    {
        return 0;
    }
    static Fixture* fixture = new Fixture();
    NetPacket packet;
    // Byte 0 is the message's type; the targets follow it.
    packet.SetBytes(data, unsigned(size));
    ActionTarget target;
    target.mPosition = Vector3(1.0f, 2.0f, 3.0f);
    target.mRadius = 4.0f;
    for (int i = 0; i < 8 && !packet.HasError() && !packet.IsAtEnd(); ++i)
    {
        const ActionTarget before = target;
        if (!target.Read(&fixture->world, packet))
        {
            Check(Same(before, target));
            break;
        }
        Check(target.mKind >= 0 && target.mKind <= TARGET_OBJECT && target.mKind != TARGET_AREA_DIRECTED);
        Check(target.GetCreature() == nullptr || target.GetCreature()->mWorldId.GetType() == WorldId::CREATURE);
        Check(target.GetObject() == nullptr || target.GetObject()->mWorldId.GetType() == WorldId::COMPOUND_OBJECT);
        Check(std::isfinite(target.mPosition.x) && std::isfinite(target.mPosition.y) &&
              std::isfinite(target.mPosition.z) && std::isfinite(target.mRadius) && std::isfinite(target.mDirection));
        // What was read writes back and reads again to the same target, as
        // long as the target holds what its kind says (fields a kind does not
        // carry keep older values, and the writer goes by what is held).
        const bool holdsItsKind = (target.mKind == TARGET_OBJECT)
                                      ? target.GetObject() != nullptr && target.GetCreature() == nullptr
                                  : (target.mKind >= TARGET_SELF && target.mKind <= TARGET_ANY_CREATURE)
                                      ? target.GetCreature() != nullptr
                                      : target.GetCreature() == nullptr && target.GetObject() == nullptr;
        if (!holdsItsKind)
        {
            continue;
        }
        NetPacket echo;
        target.Write(&fixture->world, echo);
        echo.MarkReceived();
        ActionTarget again = target;
        Check(again.Read(&fixture->world, echo) && Same(again, target));
    }
    return 0;
}
