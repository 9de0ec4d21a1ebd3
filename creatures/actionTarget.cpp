#include "creatures/actionTarget.h"

#include "util/log.h"
#include "creatures/creature.h"
#include "net/netPacket.h"
#include "world/compoundObject.h"
#include "world/world.h"
#include "world/worldId.h"

#include <cmath>

ActionTarget::ActionTarget() : mKind(TARGET_POSITION), mRadius(0.0f), mDirection(0.0f) {}

ActionTarget::ActionTarget(const ActionTarget& other)
    : mKind(other.mKind), mCreature(other.mCreature), mObject(other.mObject), mRadius(other.mRadius),
      mPosition(other.mPosition), mDirection(other.mDirection)
{
}

ActionTarget& ActionTarget::operator=(const ActionTarget& other)
{
    mKind = other.mKind;
    mCreature = other.mCreature;
    mObject = other.mObject;
    mRadius = other.mRadius;
    mPosition = other.mPosition;
    mDirection = other.mDirection;
    return *this;
}

ActionTarget::~ActionTarget() = default;

void ActionTarget::Clear()
{
    mKind = TARGET_POSITION;
    mCreature = nullptr;
    mObject = nullptr;
}

Vector3 ActionTarget::GetPosition() const
{
    if (mCreature.Get() != nullptr)
    {
        return mCreature->GetPosition();
    }
    return mPosition;
}

float ActionTarget::GetDirection() const
{
    if (mCreature.Get() != nullptr)
    {
        return mCreature->mRotation;
    }
    return mDirection;
}

void ActionTarget::Write(World*, NetPacket& packet) const
{
    const bool directed = mKind == TARGET_AREA && mDirection != 0.0f;
    packet.WriteUInt8(uint8_t(directed ? TARGET_AREA_DIRECTED : mKind));
    if (mCreature.Get() != nullptr)
    {
        packet.WriteUInt32(mCreature->mWorldId.GetValue());
    }
    else if (mObject.Get() != nullptr)
    {
        packet.WriteUInt32(mObject->mWorldId.GetValue());
    }
    else
    {
        packet.WriteVector3(mPosition);
        packet.WriteFloat(mRadius);
    }
    if (directed)
    {
        packet.WriteFloat(mDirection);
    }
}

namespace
{
// The registered object of that id when it is of the expected type; null
// otherwise, so that an id of another class never poses as this one.
WorldObject* FindTyped(World* world, uint32_t id, uint8_t type)
{
    if (world == nullptr || WorldId(id).GetType() != type)
    {
        return nullptr;
    }
    WorldObject* object = world->GetObject(WorldId(id));
    if (object == nullptr || object->mWorldId.GetType() != type)
    {
        return nullptr;
    }
    return object;
}
} // namespace

bool ActionTarget::Read(World* world, NetPacket& packet)
{
    const uint8_t kind = packet.ReadUInt8();
    if (packet.HasError())
    {
        LogWarning("ActionTarget: message ends before the target");
        return false;
    }
    if (kind > TARGET_OBJECT)
    {
        LogWarning("ActionTarget: unknown target kind %u refused", unsigned(kind));
        packet.SetError();
        return false;
    }
    if (kind == TARGET_POSITION || kind == TARGET_AREA || kind == TARGET_AREA_DIRECTED)
    {
        Vector3 position;
        packet.ReadVector3(position);
        const float radius = packet.ReadFloat();
        float direction = mDirection;
        if (kind == TARGET_AREA_DIRECTED)
        {
            direction = packet.ReadFloat();
        }
        if (packet.HasError())
        {
            LogWarning("ActionTarget: message ends inside the target");
            return false;
        }
        if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
            !std::isfinite(radius) || !std::isfinite(direction))
        {
            LogWarning("ActionTarget: target with a value that is not a finite number refused");
            packet.SetError();
            return false;
        }
        mKind = kind == TARGET_AREA_DIRECTED ? int(TARGET_AREA) : int(kind);
        mPosition = position;
        mRadius = radius;
        mDirection = direction;
        return true;
    }
    const uint32_t id = packet.ReadUInt32();
    if (packet.HasError())
    {
        LogWarning("ActionTarget: message ends inside the target");
        return false;
    }
    mKind = kind;
    if (kind == TARGET_OBJECT)
    {
        mObject = static_cast<CompoundObject*>(FindTyped(world, id, WorldId::COMPOUND_OBJECT));
    }
    else
    {
        mCreature = static_cast<Creature*>(FindTyped(world, id, WorldId::CREATURE));
    }
    return true;
}
