#pragma once

#include "util/boundingBox.h"
#include "util/math/matrix.h"
#include "util/math/vector3.h"
#include "world/worldObject.h"

class CompoundObject;
class Creature;
class TriangleList;
class XMLNode;

// One piece of a placed compound object: a mesh, a particle system, a sound,
// an aura, an interaction box or a spawn marker. Parts are world objects of
// their own so that the renderer and the patches can list them, but they are
// never registered in a world: the object that owns them places and updates
// them. The base class is the interaction-box kind itself; the other kinds
// derive from it.
class CompoundObjectPart : public WorldObject
{
public:
    enum Type
    {
        TYPE_UNKNOWN = -1,
        TYPE_MESH = 0,
        TYPE_PARTICLE_SYSTEM = 1,
        TYPE_SOUND_EMITTER = 2,
        TYPE_AURA = 3,
        TYPE_INTERACTION_BOX = 4,
        TYPE_RELIC_CONQUEST_SPAWN_GROUP = 5,
        TYPE_RELIC_CONQUEST_SPAWN_POINT = 6,
    };
    // The kind code of an object file's type text, compared without regard
    // to case; TYPE_UNKNOWN for anything else (also for null).
    static int TypeFromText(const char* text);
    // The text of a kind code; "unknown" for anything else.
    static const char* TypeText(int type);

    explicit CompoundObjectPart(World* world);
    ~CompoundObjectPart() override;

    bool Update(float dt) override;
    Vector3 GetPosition() override { return mWorldPosition; }

    // Reads the kind's own keys; the base kind has none to read.
    virtual bool Load(XMLNode* node);
    // Moves the part and its box by the same amount.
    virtual void SetPosition(Vector3 position);
    // Whether the creature may use the object this part belongs to.
    virtual bool CanInteract(Creature* creature);

    // The part's frame in the world: its own rotation (for kinds that have
    // one), then the owner's rotation, then the part's position.
    void GetWorldMatrix(Matrix* out);
    // The interaction box in the part's frame and the matrix that places it.
    void GetInteractionBox(BoundingBox* box, Matrix* out);

    char* mId;
    int mType;
    // 0 "default" (follows the object), 1 "independent" (snapped to the
    // ground on its own), -1 for any other text.
    int mPositionType;
    // Offset from the object's position in the object's rotated frame.
    Vector3 mRelativePosition;
    CompoundObject* mOwner;
    Vector3 mWorldPosition;
    bool mIsInteractive;
    bool mOcclusionFades;
    Vector3 mInteractionBoxOffset;
    // Full extents.
    Vector3 mInteractionBoxSize;
    // Pitch, yaw, roll in radians.
    Vector3 mInteractionBoxRotation;

protected:
    // The rotation a kind applies before the owner's (a mesh's own angles, a
    // particle system's orientation); false, out untouched, for kinds
    // without one.
    virtual bool GetOwnRotation(Matrix* out);
};

// The box around every vertex position of a mesh, grown from minimum 10000
// and maximum -10000 on every axis (so an empty mesh gives that inverted box).
BoundingBox MeshBoundingBox(const TriangleList* list);
// The largest distance of a vertex from the mesh origin; 0 for no mesh.
float MeshBoundingRadius(const TriangleList* list);
