/*
 * Turns a server announcement into a world object that carries a particle system from a shooter to
 * its target. The handler checks the message, builds the visual and hands it to the world. The
 * constructor fixes the start point and prepares the carrier, and Update then moves the flight
 * position and copies it into the particle system. The position is kept apart from the carrier, so
 * the flight runs and ends even when nothing is drawn.
 */
#include "client/projectileVisual.h"

#include "client/client.h"
#include "creatures/creature.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "util/mathHelpers.h"
#include "world/liveCounts.h"
#include "world/particleSystem.h"
#include "world/particleSystemManager.h"
#include "world/particleSystemObject.h"
#include "world/world.h"

#include <cmath>
#include <cstring>

namespace
{
// Where on a creature a projectile leaves and lands.
constexpr float kHeightShare = 0.7f;

// A projectile names its particle file in the game's data: nothing outside
// it, however the name is written.
bool IsSafeDataName(const std::string& name)
{
    // Turns down absolute paths in either slash style, and names with a colon, which covers drive
    // letters such as "C:".
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
        return false;
    // Two dots in a row are refused wherever they stand, so "a..b" fails just as "../b" does.
    return name.find("..") == std::string::npos;
}
} // namespace

ProjectileVisual::ProjectileVisual(World* world, Creature* source, const ActionTarget& target, float arrivalTime,
                                   const char* particleFile)
    : WorldObject(world), mSource(source), mTarget(target), mArrivalTime(arrivalTime)
{
    mWorldId.SetType(WorldId::PARTICLE_SYSTEM_OBJECT);
    // Counted before the early return below, because the destructor subtracts one whether or not a
    // carrier was made.
    ++gLiveProjectileVisuals;
    Vector3 start = source != nullptr ? source->GetPosition() : mTarget.GetPosition();
    if (source != nullptr)
        start.y += kHeightShare * source->mAttributes[ATTRIBUTE_HEIGHT];
    mFlightPosition = start;

    ParticleSystem* system = particleFile != nullptr && *particleFile != 0
                                 ? gParticleSystemManager.Load(world, particleFile, false)
                                 : nullptr;
    // The members Update needs are already set, so leaving here gives an unseen projectile that
    // still arrives.
    if (system == nullptr)
        return;
    const Vector3 to = mTarget.GetPosition();
    Vector3 flat(to.x - start.x, 0.0f, to.z - start.z);
    const float length = std::sqrt(flat.x * flat.x + flat.z * flat.z);
    float yaw = 0.0f;
    // With the target straight above, below or at the start, the flat length is 0; skipping the
    // division keeps NaN out of the rotation and leaves the yaw at 0.
    if (length > 0.0f)
    {
        flat /= length;
        yaw = AngleBetween(flat, Vector3(0.0f, 0.0f, 1.0f));
        // The angle to +z is the same on both sides, so the sign of x picks the side: (1, 0, 0)
        // turns a quarter one way, (-1, 0, 0) a quarter the other.
        if (flat.x < 0.0f)
            yaw = -yaw;
    }
    mCarrier = new ParticleSystemObject(world);
    system->SetPosition(start);
    system->SetRotation(Vector3(0.0f, yaw, 0.0f));
    mCarrier->Attach(system, source, &mTarget);
    mCarrier->mBoundingBox = system->mBoundingBox;
    mBoundingBox = system->mBoundingBox;
    system->Release();
}

ProjectileVisual::~ProjectileVisual()
{
    if (mCarrier != nullptr)
        mCarrier->Release();
    --gLiveProjectileVisuals;
}

Vector3 ProjectileVisual::GetAimPoint() const
{
    Vector3 to = mTarget.GetPosition();
    if (Creature* creature = mTarget.GetCreature())
        to.y += kHeightShare * creature->mAttributes[ATTRIBUTE_HEIGHT];
    return to;
}

bool ProjectileVisual::Update(float seconds)
{
    const Vector3 to = GetAimPoint();
    Vector3 at = mFlightPosition;
    // Without a world the time left is 0, so the projectile lands on its first update.
    const float left = mWorld != nullptr ? mArrivalTime - float(mWorld->mTime) : 0.0f;
    // At the present pace it reaches the target exactly at the arrival time.
    if (left <= 0.0f || seconds >= left)
        at = to;
    else
        at = at + (to - at) * (seconds / left);
    mFlightPosition = at;
    bool keep = true;
    if (mCarrier != nullptr && mCarrier->mParticleSystem != nullptr)
    {
        mCarrier->mParticleSystem->SetPosition(at);
        keep = mCarrier->Update(seconds);
        mBoundingBox = mCarrier->mBoundingBox;
    }
    // Exact comparison works here because the landing branch copies the aim point. The carrier has
    // already been updated at that point, so the particle system reaches the target before the
    // object ends.
    if (at.x == to.x && at.y == to.y && at.z == to.z)
        return false;
    return keep;
}

void ProjectileVisual::Render(const RenderContext& context, int pass)
{
    if (mCarrier != nullptr)
        mCarrier->Render(context, pass);
}

void HandleSpawnProjectile(World* world, NetPacket& packet)
{
    if (world == nullptr)
        return;
    SpawnProjectileMessage message;
    if (!message.Read(world, packet))
    {
        LogDroppedServerMessage(PACKET_SPAWN_PROJECTILE, "malformed");
        return;
    }
    // The id's type is checked before the cast to Creature further down, which has no check of its
    // own.
    WorldObject* object = world->GetObject(WorldId(message.mSource));
    if (object == nullptr || object->mWorldId.GetType() != WorldId::CREATURE)
    {
        LogDroppedServerMessage(PACKET_SPAWN_PROJECTILE, "unknown shooter");
        return;
    }
    if (!message.mFile.empty() && !IsSafeDataName(message.mFile))
    {
        LogDroppedServerMessage(PACKET_SPAWN_PROJECTILE, "file outside the game's data");
        return;
    }
    auto* visual = new ProjectileVisual(world, static_cast<Creature*>(object), message.mTarget, message.mArrivalTime,
                                        message.mFile.c_str());
    world->AddObject(visual);
    // Gives up the creator's reference only after the world has been handed the object.
    visual->Release();
}
