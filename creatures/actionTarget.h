#pragma once

#include "util/math/vector3.h"
#include "util/sharedObject.h"

class CompoundObject;
class Creature;
class NetPacket;
class World;

// Kinds of target: what a concrete target is, or, in an action's rule,
// which kinds the action accepts.
enum ActionTargetKind
{
    TARGET_POSITION = 0,
    TARGET_SELF = 1,
    TARGET_FRIEND = 2,
    TARGET_ENEMY = 3,
    // Accepted kinds only.
    TARGET_SELF_OR_FRIEND = 4,
    TARGET_ANY_CREATURE = 5,
    // A ground area: position, radius, optional direction.
    TARGET_AREA = 6,
    // Only on the wire: an area whose direction is not 0.
    TARGET_AREA_DIRECTED = 7,
    TARGET_OBJECT = 8,
};

// What an action is aimed at: the executor, another creature, a compound
// object or a point on the ground with a radius and an optional direction.
// A plain value; the creature and the object are counted.
class ActionTarget
{
public:
    ActionTarget();
    ActionTarget(const ActionTarget& other);
    ActionTarget& operator=(const ActionTarget& other);
    ~ActionTarget();

    // Kind 0 without creature or object; the position, radius and direction
    // keep their values.
    void Clear();

    Creature* GetCreature() const { return mCreature.Get(); }
    CompoundObject* GetObject() const { return mObject.Get(); }
    // The creature's current position when there is one, else mPosition.
    Vector3 GetPosition() const;
    // The creature's current yaw when there is one, else mDirection.
    float GetDirection() const;

    // Appends the wire form: the kind byte (7 for an area with a direction),
    // then the creature's id, else the object's id, else position and
    // radius, and the direction after kind 7.
    void Write(World* world, NetPacket& packet) const;
    // Replaces the target by the wire form; ids are looked up in the world.
    // The bytes come from peers, so they are checked: a packet that ends
    // early, a kind above 8, a float that is not finite is refused (false,
    // logged, the target unchanged), and an id whose object is not of the
    // kind's class (a creature for 1 to 5, a compound object for 8) reads as
    // no object at all. Fields the kind does not carry keep their values.
    bool Read(World* world, NetPacket& packet);

    int mKind;
    SmartPointer<Creature> mCreature;
    SmartPointer<CompoundObject> mObject;
    // Not set by construction.
    float mRadius;
    Vector3 mPosition;
    // Radians; 0 means the target has no direction.
    float mDirection;
};
