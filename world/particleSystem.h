#pragma once

#include "util/array.h"
#include "util/math/matrix.h"
#include "util/math/quaternion.h"
#include "util/math/vector3.h"
#include "util/string.h"
#include "world/compoundObjectPart.h"

#include <cstdint>

class Device3D;
class Texture;
class TriangleList;
class XMLNode;

// One key frame of an emitter's path.
struct EmitterNode
{
    Vector3 mPosition;
    Vector3 mSize;
    Quaternion mRotation;
    float mTime;
    // Time to the next node; 0 for the last.
    float mDuration;
    float mAttractionPower0;
    float mAttractionPower1;
};

// One key frame of a particle's path.
struct ParticleNode
{
    Vector3 mPosition;
    Vector3 mSize;
    Quaternion mRotation;
    // 0xAARRGGBB.
    uint32_t mColor;
    float mTime;
    float mDuration;
    Vector3 mAcceleration;
    // Exactly 1 makes the segment from this node ballistic.
    float mAccelerationPower;
    float mAttractionPower0;
    float mAttractionPower1;
};

// A texture rectangle (0..1) shown from a time on.
struct AnimationFrame
{
    float mTime;
    float mX;
    float mY;
    float mW;
    float mH;
};

// A mesh shown from a time on; the mesh is a counted use of the device's.
struct MorphFrame
{
    float mTime;
    TriangleList* mMesh;
    float mRadius;
};

// One particle slot; alive while mLife is above 0.
struct Particle
{
    Vector3 mPosition;
    // The emitter position the path is relative to.
    Vector3 mOrigin;
    Quaternion mRotation;
    Vector3 mVelocity;
    float mLife;
    float mTotalLife;
    Vector3 mSize;
    // The emitter size at spawn.
    Vector3 mBaseSize;
    uint32_t mColor;
    // Spawn direction times the emitter rotation.
    Matrix mPathMatrix;
    float mPathTime;
    int mPathLoopCount;
    unsigned mCurrentNode;
    unsigned mNextNode;
    float mAnimationTime;
    int mAnimationLoopCount;
    unsigned mAnimationFrame;
    float mMorphTime;
    int mMorphLoopCount;
    unsigned mMorphFrame;
};

// What an emitter spawns: the slots, the path every particle follows and
// how it is drawn.
class ParticleKind
{
public:
    static constexpr int kTypeMesh = 0;
    static constexpr int kTypeBillboard = 1;
    static constexpr int kTypeMeshMorph = 3;
    static constexpr int kTypeDecal = 4;

    ParticleKind() = default;
    ~ParticleKind();
    ParticleKind(const ParticleKind&) = delete;
    ParticleKind& operator=(const ParticleKind&) = delete;

    // Passes along the path before a particle dies (0 in a file is -1:
    // read as unsigned, practically endless).
    int mLoop = 1;
    float mSpawnStartTime = 0.0f;
    float mSpawnEndTime = 0.0f;
    float mSpawnFrequency = 0.0f;
    float mSpawnAccumulator = 0.0f;
    float mPathDuration = 0.0f;
    float mAnimationDuration = 0.0f;
    int mAnimationLoop = 1;
    int mMaxParticles = 0;
    float mMorphDuration = 0.0f;
    int mMorphLoop = 0;
    float mMinVelocity = 0.0f;
    float mMaxVelocity = 0.0f;
    // Radians.
    float mAngleYaw = 0.0f;
    float mAnglePitch = 0.0f;
    float mSpreadYaw = 0.0f;
    float mSpreadPitch = 0.0f;
    Array<ParticleNode> mNodes;
    Array<Particle> mParticles;
    // The device the resources below are counted uses of, while it lives;
    // null once it has gone (it frees them itself).
    Device3D* GetResourceDevice() const;
    void SetResourceDevice(Device3D* device);

    // Counted uses of the device's resources.
    Texture* mTexture = nullptr;
    TriangleList* mMesh = nullptr;
    float mMeshRadius = 1.0f;
    int mBlendMode = 4;
    Array<AnimationFrame> mAnimationFrames;
    Array<MorphFrame> mMorphFrames;
    // Owned texts or null.
    char* mAttractionSource0 = nullptr;
    char* mAttractionSource1 = nullptr;
    // Written by the attraction sources.
    Vector3 mAttractionPoint0;
    Vector3 mAttractionPoint1;
    bool mLockPathsToEmitter = false;
    bool mLockRotationToEmitter = false;
    bool mWriteZ = false;
    bool mIsLit = false;
    int mType = kTypeBillboard;

private:
    Device3D* mDevice = nullptr;
    uint64_t mDeviceSerial = 0;
};

// Moves along its own timed path and spawns the particles of its kinds.
class ParticleEmitter
{
public:
    ParticleEmitter() = default;
    ~ParticleEmitter();
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    // Passes along the path before the emitter stops; 0 is endless.
    int mLoop = 1;
    int mLoopCount = 0;
    Vector3 mPosition;
    Vector3 mSize;
    float mTime = 0.0f;
    float mPathDuration = 0.0f;
    unsigned mCurrentNode = 0;
    unsigned mNextNode = 0;
    bool mActive = true;
    bool mLockRotationToSystem = false;
    bool mUseRelativeVectorForRotation = false;
    Quaternion mRotation = Quaternion(0, 0, 0, 1);
    // Owned texts or null.
    char* mAttractionSource0 = nullptr;
    char* mAttractionSource1 = nullptr;
    // Written by the attraction sources.
    Vector3 mAttractionPoint0;
    Vector3 mAttractionPoint1;
    Quaternion mAttractionRotation0 = Quaternion(0, 0, 0, 1);
    Quaternion mAttractionRotation1 = Quaternion(0, 0, 0, 1);
    Array<ParticleKind*> mKinds;
    Array<EmitterNode> mNodes;
};

// The part base of particle effects: an orientation and the file they came
// from, and the operations the carriers and the renderer call.
class ParticleSystemBase : public CompoundObjectPart
{
public:
    explicit ParticleSystemBase(World* world);

    using CompoundObjectPart::Render;
    bool Update(float dt) override;
    bool Load(XMLNode* node) override;
    void SetPosition(Vector3 position) override;
    // Draws the system in the renderer's current pass.
    virtual void Render(Device3D* device);
    virtual bool IsLooping();
    // A new system for that world with this one's definition, not yet in
    // any world; null when this kind cannot be cloned.
    virtual ParticleSystemBase* Clone(World* world);

    Quaternion mOrientation;
    String mFileName;

protected:
    bool GetOwnRotation(Matrix* out) override;
};

// A particle effect loaded from a particle-system file (type letter 'A'). It
// runs on clients and in the editor only; a server world keeps at most a
// bare one that stands for an interactive particle part.
class ParticleSystem : public ParticleSystemBase
{
public:
    // Counts a file may ask for. A billboard takes four vertices and two
    // triangles of the shared batch, so one kind must fit the batch; the
    // total bounds what one file can make the game allocate.
    static constexpr int kMaxParticlesPerKind = 15000;
    static constexpr int kMaxParticlesPerSystem = 100000;
    // Larger steps are cut into steps of this length.
    static constexpr float kStep = 0.099f;
    static constexpr int kMaxSteps = 2000;

    explicit ParticleSystem(World* world);
    ~ParticleSystem() override;

    // False when the system has ended: its lifetime ran out, or no emitter
    // is active and no particle alive.
    bool Update(float dt) override;
    // Reads a particle-system document's root element.
    bool Load(XMLNode* node) override;
    // Recomputes the box only when the position changed.
    void SetPosition(Vector3 position) override;
    bool CanInteract(Creature* creature) override;
    bool IsLooping() override { return mIsLooping; }
    using ParticleSystemBase::Render;
    // Draws the live particles of the pass, each kind with one draw through
    // the shared batch: billboards in the translucent pass, meshes in the
    // scene pass when they write depth and in the translucent pass if not,
    // decals in the scene pass with one draw each. The time it takes counts
    // to the renderer's particle ticks.
    void Render(const RenderContext& context, int pass) override;
    ParticleSystem* Clone(World* world) override;

    // Loads a file; false when it is not XML or its content is refused.
    bool LoadFile(const char* fileName);
    // Every emitter to its first node's position, with size 0.
    void Reset();
    // Seconds the whole system still lives (-1 endless); the particles fade
    // out over the last half second.
    bool SetLifetime(float lifetime);
    // The box around every live particle; the unit cube above the position
    // when none is alive.
    void UpdateBounds();
    // Angles in radians: yaw from y, pitch from x, roll from z.
    void SetRotation(Vector3 angles);
    // Scales the sizes later spawns take; live particles keep theirs.
    void SetScale(float scale);
    // For a system no carrier binds (a part of a placed object): every
    // attraction point rests at the system's own position, so that what its
    // file pulls towards a creature or a target stays at the system.
    void HoldAttractionPointsAtSystem();

    Array<ParticleEmitter*> mEmitters;
    // One counted use of the shared batch.
    TriangleList* mBatch;
    // Owned text or null.
    char* mAttachTo;
    bool mAttachToInfluencesRotation;
    bool mIsLooping;
    // Multiplies every particle's alpha.
    float mFade;
    float mLifetime;
    float mScale;

private:
    void RenderKinds(const RenderContext& context, int pass);
    bool Step(float dt);
    void UpdateEmitter(ParticleEmitter* emitter, float dt, bool* someActive, bool* someAlive);
};

// The geometry batch every particle system draws through: made on first use,
// destroyed with its last user.
static constexpr unsigned kParticleBatchTriangles = 30000;
static constexpr unsigned kParticleBatchVertices = 60000;
static constexpr uint32_t kParticleBatchFormat = 0x152;
TriangleList* AcquireParticleBatch();
void ReleaseParticleBatch();
// Whether a batch exists now (for the tests of its lifetime).
bool ParticleBatchExists();
