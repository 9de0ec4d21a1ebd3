#include "creatures/actionTarget.h"

#include "creatures/creature.h"
#include "platform/net/netPacket.h"
#include "util/log.h"
#include "world/compoundObject.h"
#include "world/terrain.h"
#include "world/world.h"
#include "world/worldId.h"

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>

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
// Targets come from peers, so a peer sending bad ones by the thousand must
// not flood the log: the first 20 refusals are logged, then every 1000th.
// Every world's thread reads targets, hence one shared atomic count.
std::atomic<unsigned> gRefusedTargets{0};

void LogRefused(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogRefused(const char* format, ...)
{
    const unsigned refused = ++gRefusedTargets;
    if (refused > 20 && refused % 1000 != 0)
    {
        return;
    }
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    LogWarning("%s%s", text, refused >= 20 ? " (further refusals are logged every 1000th)" : "");
}

// Ground areas are a few units across; anything far larger is not a
// target a player could have aimed.
constexpr float kMaxRadius = 100.0f;
// Without a level to measure by, a point stays within this of the origin;
// heights of a level lie well inside it too.
constexpr float kMaxCoordinate = 100000.0f;
constexpr float kMaxHeight = 1000.0f;

// A point a player could have aimed at: on the level's ground area (its
// terrain's extent, x from 0 and z from 0 downwards) at a sane height.
bool IsOnLevel(World* world, const Vector3& position)
{
    if (!(std::fabs(position.x) <= kMaxCoordinate && std::fabs(position.z) <= kMaxCoordinate &&
          std::fabs(position.y) <= kMaxHeight))
    {
        return false;
    }
    const Terrain* terrain = world != nullptr ? world->mTerrain : nullptr;
    if (terrain == nullptr)
    {
        return true;
    }
    const float width = 2.0f * float(terrain->sizeX);
    const float depth = 2.0f * float(terrain->sizeZ);
    return position.x >= 0.0f && position.x <= width && position.z <= 0.0f && position.z >= -depth;
}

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
        LogRefused("ActionTarget: message ends before the target");
        return false;
    }
    if (kind > TARGET_OBJECT)
    {
        LogRefused("ActionTarget: unknown target kind %u refused", unsigned(kind));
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
            LogRefused("ActionTarget: message ends inside the target");
            return false;
        }
        if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
            !std::isfinite(radius) || !std::isfinite(direction))
        {
            LogRefused("ActionTarget: target with a value that is not a finite number refused");
            packet.SetError();
            return false;
        }
        if (!IsOnLevel(world, position) || !(radius >= 0.0f && radius <= kMaxRadius))
        {
            LogRefused("ActionTarget: target at (%.1f, %.1f, %.1f) with radius %.1f off the level or too wide refused",
                       double(position.x), double(position.y), double(position.z), double(radius));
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
        LogRefused("ActionTarget: message ends inside the target");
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
