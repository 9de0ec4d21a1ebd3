/*
 * Gives object parts their shared behaviour: the type names of the object file, a position that
 * carries the bounding box along, and the matrices that put a part and its interaction box into
 * the world. The defaults keep a part alive, let creatures interact and refuse to load, so a
 * loadable kind has to override Load. Two free functions measure a mesh's vertices.
 */
#include "world/compoundObjectPart.h"

#include "platform/graphics/triangleList.h"
#include "util/string.h"
#include "world/compoundObject.h"
#include "world/liveCounts.h"

#include <cmath>
#include <cstring>

namespace
{
// The index is the type value, so the order must match the TYPE_ constants: "aura" is 3.
const char* const kTypeTexts[] = {"mesh",           "particleSystem",          "soundEmitter",           "aura",
                                  "interactionBox", "relicConquestSpawnGroup", "relicConquestSpawnPoint"};
}

int CompoundObjectPart::TypeFromText(const char* text)
{
    if (text == nullptr)
    {
        return TYPE_UNKNOWN;
    }
    for (int i = 0; i < int(sizeof(kTypeTexts) / sizeof(kTypeTexts[0])); ++i)
    {
        if (String::TextEqualsNoCase(text, kTypeTexts[i]))
        {
            return i;
        }
    }
    return TYPE_UNKNOWN;
}

const char* CompoundObjectPart::TypeText(int type)
{
    if (type < 0 || type >= int(sizeof(kTypeTexts) / sizeof(kTypeTexts[0])))
    {
        return "unknown";
    }
    return kTypeTexts[type];
}

CompoundObjectPart::CompoundObjectPart(World* world)
    : WorldObject(world), mId(nullptr), mType(TYPE_UNKNOWN), mPositionType(-1), mRelativePosition(0, 0, 0),
      mOwner(nullptr), mWorldPosition(0, 0, 0), mIsInteractive(false), mOcclusionFades(false),
      mInteractionBoxOffset(0, 0, 0), mInteractionBoxSize(0, 0, 0), mInteractionBoxRotation(0, 0, 0)
{
    ++gLiveCompoundObjectParts;
}

CompoundObjectPart::~CompoundObjectPart()
{
    delete[] mId;
    --gLiveCompoundObjectParts;
}

bool CompoundObjectPart::Update(float)
{
    return true;
}

bool CompoundObjectPart::Load(XMLNode*)
{
    return false;
}

// Moves the box by the same step, so it has to fit the old position already. Going from x 2 to x 5
// turns a box of 1 to 3 into 4 to 6.
void CompoundObjectPart::SetPosition(Vector3 position)
{
    Vector3 delta = position - mWorldPosition;
    mWorldPosition = position;
    mBoundingBox.min += delta;
    mBoundingBox.max += delta;
}

bool CompoundObjectPart::CanInteract(Creature*)
{
    return true;
}

bool CompoundObjectPart::GetOwnRotation(Matrix*)
{
    return false;
}

// Applies the part's own rotation, then the owner's, then the move. mWorldPosition is already in
// world space, so the owner's position is not added.
void CompoundObjectPart::GetWorldMatrix(Matrix* out)
{
    Matrix owner;
    if (mOwner != nullptr)
    {
        MatrixRotationYawPitchRoll(&owner, mOwner->mRotation.y, mOwner->mRotation.x, mOwner->mRotation.z);
    }
    else
    {
        MatrixIdentity(&owner);
    }
    Matrix translation;
    MatrixTranslation(&translation, mWorldPosition.x, mWorldPosition.y, mWorldPosition.z);

    Matrix own;
    if (GetOwnRotation(&own))
    {
        Matrix rotated;
        MatrixMultiply(&rotated, &own, &owner);
        MatrixMultiply(out, &rotated, &translation);
    }
    else
    {
        MatrixMultiply(out, &owner, &translation);
    }
}

// The box is returned unrotated in its own space, and the matrix takes it to the world. Offset (0,
// 1, 0) with size (2, 2, 2) gives (-1, 0, -1) to (1, 2, 1). The offset turns with the box.
void CompoundObjectPart::GetInteractionBox(BoundingBox* box, Matrix* out)
{
    Matrix boxRotation;
    MatrixRotationYawPitchRoll(&boxRotation, mInteractionBoxRotation.y, mInteractionBoxRotation.x,
                               mInteractionBoxRotation.z);
    Matrix world;
    GetWorldMatrix(&world);
    MatrixMultiply(out, &boxRotation, &world);
    Vector3 half = mInteractionBoxSize * 0.5f;
    box->min = mInteractionBoxOffset - half;
    box->max = mInteractionBoxOffset + half;
}

BoundingBox MeshBoundingBox(const TriangleList* list)
{
    // Starts inside out so that the first vertex sets both ends; coordinates must stay within
    // 10000 of the origin. Without vertices the box stays inside out, with min above max.
    BoundingBox box(Vector3(10000, 10000, 10000), Vector3(-10000, -10000, -10000));
    if (list == nullptr || list->mVertices == nullptr)
    {
        return box;
    }
    for (unsigned i = 0; i < list->mNumVertices; ++i)
    {
        float position[3];
        // Each vertex must begin with its three position floats; copying them works for any
        // alignment.
        memcpy(position, list->mVertices + size_t(i) * list->mVertexStride, sizeof(position));
        for (int axis = 0; axis < 3; ++axis)
        {
            box.min[axis] = std::fmin(box.min[axis], position[axis]);
            box.max[axis] = std::fmax(box.max[axis], position[axis]);
        }
    }
    return box;
}

// Measured from the mesh's origin, not its centre. Squares are compared and one root is taken at
// the end: (3, 4, 0) gives 25, then 5.
float MeshBoundingRadius(const TriangleList* list)
{
    if (list == nullptr || list->mVertices == nullptr)
    {
        return 0.0f;
    }
    float largest = 0.0f;
    for (unsigned i = 0; i < list->mNumVertices; ++i)
    {
        float p[3];
        memcpy(p, list->mVertices + size_t(i) * list->mVertexStride, sizeof(p));
        largest = std::fmax(largest, p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    }
    return std::sqrt(largest);
}
