/*
 * Loads particle effects from XML, copies them, and steps them through time. A system owns
 * emitters, an emitter owns particle kinds, and a kind owns a fixed set of particle slots that are
 * reused. Load or Clone builds this tree; then Update cuts time into steps, Step runs
 * UpdateEmitter for each emitter, and UpdateBounds fits the box round the living particles.
 * Emitters and particles both follow timed nodes, with the same helpers to wrap a clock, pick two
 * nodes and blend them. Systems share one triangle batch, counted under a lock.
 */
#include "world/particleSystem.h"

#include "app/application.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"
#include "platform/system/time.h"
#include "util/log.h"
#include "util/mathHelpers.h"
#include "util/random.h"
#include "util/xmlDocument.h"
#include "world/renderContext.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace
{
// Angles in the content are in degrees and are converted once at load: 90 becomes about 1.5708.
constexpr float kDegreesToRadians = 0.017453292f;

// Guards both the batch pointer and its user count. The batch exists exactly while the count is
// above zero.
std::mutex gBatchLock;
TriangleList* gBatch = nullptr;
unsigned gBatchUsers = 0;

Device3D* GetDevice()
{
    return gApplication.mDevice;
}

// A device that has gone has freed its resources itself; they are only
// forgotten then.
void ReleaseMesh(Device3D* device, TriangleList*& mesh)
{
    if (mesh != nullptr && device != nullptr)
    {
        device->Release(mesh);
    }
    mesh = nullptr;
}

// One more counted use of a shared mesh, through its name as the device
// files it.
TriangleList* AcquireMeshAgain(Device3D* device, const TriangleList* mesh)
{
    if (mesh == nullptr || device == nullptr)
    {
        return nullptr;
    }
    return device->GetTriangleList(mesh->mName.c_str(), 0);
}

// The copy belongs to the caller, who frees it with delete[]. Null stays null, which the update
// code reads as having no attraction source.
char* CopyText(const char* text)
{
    return text != nullptr ? StringDuplicate(text) : nullptr;
}

// Gives the first node of that name, or null when there is none, so callers can treat the element
// as optional.
XMLNode* FirstDescendant(XMLNode* node, const char* name)
{
    XMLNodeList* list = node->GetChildren(name);
    return list->Length() > 0 ? list->Get(0) : nullptr;
}

// Tells a missing attribute from one set to zero: an absent sizeX gives the fallback 1, while a
// written 0 stays 0.
float FloatOr(XMLNode* node, const char* key, float fallback)
{
    return node->AttributeExists(key) ? node->GetAttributeFloat(key) : fallback;
}

int IntOr(XMLNode* node, const char* key, int fallback)
{
    return node->AttributeExists(key) ? node->GetAttributeInt(key) : fallback;
}

uint8_t ColorByte(XMLNode* node, const char* key)
{
    // Stored in one byte, as the file format has it: 256 wraps to 0.
    return uint8_t(unsigned(IntOr(node, key, 255)));
}

// The share of the way from the current node to the next. Two nodes at the
// same time would divide by zero: the segment is then complete at once.
float SegmentFactor(float time, float nodeTime, float duration)
{
    // Written as a negated test so that a NaN duration also ends here, along with zero and
    // negative ones.
    if (!(duration > 0.0f))
    {
        return 1.0f;
    }
    return std::min((time - nodeTime) / duration, 1.0f);
}

// Takes the whole passes out of a clock. Counts them, and answers how many;
// the clock ends inside (0, duration]. Done in one step, so that a tiny path
// duration cannot keep the update looping.
int WrapClock(float& clock, float duration)
{
    // A clock exactly at the duration has not passed yet. With a duration of 1, a clock of 1.0
    // gives no pass, and 2.5 gives two passes and leaves 0.5.
    if (!(clock > duration))
    {
        return 0;
    }
    double rest = std::fmod(double(clock), double(duration));
    // An exact multiple ends at the duration, as repeated subtraction does.
    if (!(rest > 0.0))
    {
        // With a duration of 1, a clock of 2.0 has remainder 0, so it ends at 1.0 with one pass
        // counted. The next step then completes the second pass.
        rest += double(duration);
    }
    // The quotient is whole except for rounding error, so it is rounded rather than cut; 1.9999999
    // must count as two passes.
    const double passes = std::round((double(clock) - rest) / double(duration));
    clock = float(rest);
    // The clock was above the duration, so at least one pass is reported even if rounding hides
    // it.
    if (!(passes >= 1.0))
    {
        return 1;
    }
    // Keeps the conversion to int in range when the duration is tiny compared with the clock.
    return passes > 1e9 ? 1000000000 : int(passes);
}

template <class Node> void ChooseNodes(const Array<Node>& nodes, float time, unsigned* current, unsigned* next)
{
    const unsigned count = nodes.Size();
    for (unsigned k = 0; k < count && time >= nodes[k].mTime; ++k)
    {
        *current = k;
        *next = k + 1 < count ? k + 1 : k;
    }
}

// Nodes at 0, 1 and 3 get durations 1, 2 and 0, and the path lasts 3. A single node gives a path
// duration of 0, which the update code takes as no path to run. Nothing sorts the nodes, so the
// content must list them by time.
template <class Node> void SetDurations(Array<Node>& nodes, float* pathDuration)
{
    const unsigned count = nodes.Size();
    for (unsigned k = 0; k < count; ++k)
    {
        nodes[k].mDuration = k + 1 < count ? nodes[k + 1].mTime - nodes[k].mTime : 0.0f;
    }
    *pathDuration = count > 1 ? nodes[count - 1].mTime : 0.0f;
}

// Does not limit t itself. SegmentFactor caps it at 1 but lets it go below 0, which extends the
// line backwards before the first node.
Vector3 Lerp(const Vector3& a, const Vector3& b, float t)
{
    return a * (1.0f - t) + b * t;
}

// Factors before the first node or content numbers that are not finite
// could leave the byte range.
uint8_t ToByte(float value)
{
    return uint8_t(ClampToUnsigned(value, 255.0f));
}

uint8_t LerpChannel(uint32_t a, uint32_t b, int shift, float ta, float tb)
{
    // Going from 200 to 100 with weights 0.75 and 0.25 gives 175. The weights come in separately
    // and are not checked to add up to 1.
    const float value = float((a >> shift) & 0xFF) * ta + float((b >> shift) & 0xFF) * tb;
    return ToByte(value);
}

// Each of the four bytes is blended by itself, so that no channel can carry into its neighbour.
uint32_t LerpColor(uint32_t a, uint32_t b, float ta, float tb)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        result |= uint32_t(LerpChannel(a, b, shift, ta, tb)) << shift;
    }
    return result;
}

float Random01()
{
    // For a 15-bit value the largest result is 32767 / 32768, so 1 itself is not reached.
    return float(Rand15()) / 32768.0f;
}

void AddParticleTicks(uint64_t start)
{
    // Adds to a running total. Timed stretches must not overlap, or the same ticks would be
    // counted twice.
    gRendererStatistics.mParticleTicks += ReadTimeStampCounter() - start;
}

// Advances a frame clock (animation or morph) and picks the frame it shows.
template <class Frame>
void AdvanceFrames(const Array<Frame>& frames, float duration, int loop, float dt, float& clock, int& loopCount,
                   unsigned& frame)
{
    // Zero duration means a single fixed frame: the clock and the frame index are left alone.
    if (!(duration > 0.0f) || frames.IsEmpty())
    {
        return;
    }
    clock += dt;
    // The set number of passes is done, so the last frame stays on show. An endless loop is stored
    // as -1, which a count that starts at 0 and grows does not equal.
    if (loopCount == loop)
    {
        return;
    }
    int passes = WrapClock(clock, duration);
    bool finished = false;
    if (passes > 0)
    {
        // With loop 2 and one pass already counted, one more pass finishes it. A long step may
        // bring several passes at once, so the count is set to the limit instead of going beyond
        // it, and the equality test above still holds next time.
        if (loop > 0 && loopCount + passes >= loop)
        {
            loopCount = loop;
            finished = true;
        }
        else
        {
            loopCount += passes;
        }
    }
    if (finished)
    {
        // The wrapped clock would point near the start again, so the final frame is set directly.
        frame = frames.Size() - 1;
        return;
    }
    unsigned chosen = 0;
    // Looks for the last entry whose time has been reached. Frames at 0, 0.1 and 0.2 with a clock
    // of 0.15 give frame 1; before the first time, frame 0 is used.
    for (unsigned k = 0; k < frames.Size(); ++k)
    {
        if (clock >= frames[k].mTime)
        {
            chosen = k;
        }
    }
    frame = chosen;
}

// Reads a particle element into a kind; false (with a log line) for content
// that cannot be played.
bool LoadKind(ParticleKind* kind, XMLNode* element, const char* fileName, int* slotsLeft)
{
    // A missing loop means one pass. A written 0 means endless and is stored as -1, which becomes
    // the largest unsigned value where the particle's life is worked out.
    kind->mLoop = IntOr(element, "loop", 1);
    if (kind->mLoop == 0)
    {
        kind->mLoop = -1;
    }
    kind->mSpawnStartTime = element->GetAttributeFloat("spawnStartTime");
    kind->mSpawnEndTime = element->GetAttributeFloat("spawnEndTime");
    kind->mSpawnFrequency = element->GetAttributeFloat("spawnFrequency");
    kind->mMinVelocity = element->GetAttributeFloat("minVelocity");
    kind->mMaxVelocity = element->GetAttributeFloat("maxVelocity");
    kind->mAngleYaw = element->GetAttributeFloat("angleYaw") * kDegreesToRadians;
    kind->mAnglePitch = element->GetAttributeFloat("anglePitch") * kDegreesToRadians;
    kind->mSpreadYaw = element->GetAttributeFloat("spreadYaw") * kDegreesToRadians;
    kind->mSpreadPitch = element->GetAttributeFloat("spreadPitch") * kDegreesToRadians;
    kind->mLockPathsToEmitter = element->GetAttributeBool("lockPathsToEmitter");
    kind->mWriteZ = element->GetAttributeBool("writeZ");
    kind->mIsLit = element->GetAttributeBool("isLit");
    // Falls back to the path lock, so mLockPathsToEmitter has to be read before this.
    kind->mLockRotationToEmitter = element->AttributeExists("lockRotationToEmitter")
                                       ? element->GetAttributeBool("lockRotationToEmitter")
                                       : kind->mLockPathsToEmitter;
    // Without the attribute the pointer stays null, and UpdateEmitter skips the attraction when
    // both sources are null.
    if (element->AttributeExists("attractionPoint0Source"))
    {
        kind->mAttractionSource0 = CopyText(element->GetAttribute("attractionPoint0Source"));
    }
    if (element->AttributeExists("attractionPoint1Source"))
    {
        kind->mAttractionSource1 = CopyText(element->GetAttribute("attractionPoint1Source"));
    }
    const char* type = element->GetAttribute("type");
    if (strcmp(type, "mesh") == 0)
    {
        kind->mType = ParticleKind::kTypeMesh;
    }
    else if (strcmp(type, "meshMorph") == 0)
    {
        kind->mType = ParticleKind::kTypeMeshMorph;
    }
    else if (strcmp(type, "decal") == 0)
    {
        kind->mType = ParticleKind::kTypeDecal;
    }
    else
    {
        kind->mType = ParticleKind::kTypeBillboard;
    }

    int slots = element->GetAttributeInt("maxNumParticles");
    // A count out of range is bounded with a warning and loading goes on. Going over the budget of
    // the whole system, tested next, makes the load fail.
    if (slots < 0 || slots > ParticleSystem::kMaxParticlesPerKind)
    {
        const int bounded = std::clamp(slots, 0, ParticleSystem::kMaxParticlesPerKind);
        LogWarning("ParticleSystem \"%s\": maxNumParticles %d bounded to %d", fileName, slots, bounded);
        slots = bounded;
    }
    // The budget is shared by the kinds of every emitter in the system, so each kind takes its
    // slots out of what earlier ones left. It is checked before any slot is made.
    if (slots > *slotsLeft)
    {
        LogError("ParticleSystem \"%s\": more than %d particles in one system", fileName,
                 ParticleSystem::kMaxParticlesPerSystem);
        return false;
    }
    *slotsLeft -= slots;
    kind->mMaxParticles = slots;
    if (slots > 0)
    {
        // The slots are all made here. Spawning later reuses one whose life has run out, so the
        // array does not grow during play.
        kind->mParticles.SetCapacity(unsigned(slots), false);
        const Particle dead{};
        for (int i = 0; i < slots; ++i)
        {
            kind->mParticles.Add(dead);
        }
    }

    XMLNodeList* nodes = element->GetChildren("particleNode");
    for (int i = 0; i < nodes->Length(); ++i)
    {
        XMLNode* node = nodes->Get(i);
        ParticleNode value{};
        value.mTime = node->GetAttributeFloat("time");
        value.mPosition = Vector3(node->GetAttributeFloat("positionX"), node->GetAttributeFloat("positionY"),
                                  node->GetAttributeFloat("positionZ"));
        // Sizes are factors on the emitter's size at spawn time, so a missing one must be 1 to
        // leave that size unchanged.
        value.mSize = Vector3(FloatOr(node, "sizeX", 1.0f), FloatOr(node, "sizeY", 1.0f), FloatOr(node, "sizeZ", 1.0f));
        // Packed with alpha in the top byte, then red, green and blue. Absent channels are 255, so
        // a node without colour attributes is 0xFFFFFFFF, opaque white. UpdateEmitter relies on
        // alpha being at bit 24 when it applies the fade.
        value.mColor = uint32_t(ColorByte(node, "a")) << 24 | uint32_t(ColorByte(node, "r")) << 16 |
                       uint32_t(ColorByte(node, "g")) << 8 | uint32_t(ColorByte(node, "b"));
        value.mAcceleration =
            Vector3(node->GetAttributeFloat("accelerationX"), node->GetAttributeFloat("accelerationY"),
                    node->GetAttributeFloat("accelerationZ"));
        value.mAccelerationPower = node->GetAttributeFloat("accelerationPower");
        value.mAttractionPower0 = node->GetAttributeFloat("attractionPoint0Power");
        value.mAttractionPower1 = node->GetAttributeFloat("attractionPoint1Power");
        QuaternionRotationYawPitchRoll(&value.mRotation, node->GetAttributeFloat("rotationY") * kDegreesToRadians,
                                       node->GetAttributeFloat("rotationX") * kDegreesToRadians,
                                       node->GetAttributeFloat("rotationZ") * kDegreesToRadians);
        kind->mNodes.Add(value);
    }
    // Spawning reads node 0 without a check, so a kind with no nodes is refused here.
    if (kind->mNodes.IsEmpty())
    {
        LogError("ParticleSystem \"%s\": a particle without particleNode", fileName);
        return false;
    }
    SetDurations(kind->mNodes, &kind->mPathDuration);

    XMLNode* render = FirstDescendant(element, "render");
    XMLNode* texture = render != nullptr ? FirstDescendant(render, "texture") : nullptr;
    if (texture == nullptr)
    {
        LogError("ParticleSystem \"%s\": a particle without render and texture elements", fileName);
        return false;
    }
    // The attribute is optional; leaving it out gives the same result as writing "default".
    const char* blend = render->AttributeExists("blendMode") ? render->GetAttribute("blendMode") : "default";
    if (strcmp(blend, "additive") == 0)
    {
        kind->mBlendMode = 1;
    }
    else if (strcmp(blend, "none") == 0)
    {
        kind->mBlendMode = 2;
    }
    else if (strcmp(blend, "addAlpha") == 0)
    {
        kind->mBlendMode = 3;
    }
    else
    {
        // "default", "" and any text the game does not know blend normally.
        kind->mBlendMode = 4;
    }

    Device3D* device = GetDevice();
    // Recorded before anything is fetched, because the destructor gives resources back through
    // this device, even when loading stops halfway.
    kind->SetResourceDevice(device);
    // Stand in for the texture's size when there is no device, no texture or a zero dimension, so
    // that the frame rectangles below can still be divided by them.
    float width = 512.0f;
    float height = 512.0f;
    if (device != nullptr && texture->AttributeExists("diffuseTexture"))
    {
        kind->mTexture = device->GetTexture(texture->GetAttribute("diffuseTexture"), 0);
        if (kind->mTexture != nullptr && kind->mTexture->GetWidth() > 0 && kind->mTexture->GetHeight() > 0)
        {
            width = float(kind->mTexture->GetWidth());
            height = float(kind->mTexture->GetHeight());
        }
    }

    if (XMLNode* morph = FirstDescendant(render, "morphFrames"))
    {
        XMLNodeList* frames = morph->GetChildren("frame");
        for (int i = 0; i < frames->Length(); ++i)
        {
            XMLNode* frame = frames->Get(i);
            TriangleList* mesh = device != nullptr ? device->GetTriangleList(frame->GetAttribute("file"), 0) : nullptr;
            if (mesh == nullptr)
            {
                // A frame whose mesh cannot be had is left out, so the morph runs on the remaining
                // ones, and its duration below comes from the last frame that was kept.
                continue;
            }
            kind->mMorphFrames.Add(MorphFrame{frame->GetAttributeFloat("time"), mesh, MeshBoundingRadius(mesh)});
        }
        kind->mMorphDuration =
            kind->mMorphFrames.IsEmpty() ? 0.0f : kind->mMorphFrames[kind->mMorphFrames.Size() - 1].mTime;
        kind->mMorphLoop = IntOr(morph, "loop", 1);
        // Endless, stored in the form AdvanceFrames can tell from a finished count.
        if (kind->mMorphLoop == 0)
        {
            kind->mMorphLoop = -1;
        }
    }
    if (XMLNode* animation = FirstDescendant(render, "animationFrames"))
    {
        XMLNodeList* frames = animation->GetChildren("frame");
        for (int i = 0; i < frames->Length(); ++i)
        {
            XMLNode* frame = frames->Get(i);
            // Frame rectangles are given in texture pixels and stored as fractions: x 128 in a
            // texture 512 wide becomes 0.25. The texture must therefore be loaded before this.
            kind->mAnimationFrames.Add(
                AnimationFrame{frame->GetAttributeFloat("time"), frame->GetAttributeFloat("x") / width,
                               frame->GetAttributeFloat("y") / height, frame->GetAttributeFloat("w") / width,
                               frame->GetAttributeFloat("h") / height});
        }
        kind->mAnimationDuration =
            kind->mAnimationFrames.IsEmpty() ? 0.0f : kind->mAnimationFrames[kind->mAnimationFrames.Size() - 1].mTime;
        kind->mAnimationLoop = IntOr(animation, "loop", 1);
        if (kind->mAnimationLoop == 0)
        {
            kind->mAnimationLoop = -1;
        }
    }
    // Every kind ends up with at least one frame, so a particle's frame index 0 is valid. This one
    // covers the whole texture, and its zero duration makes AdvanceFrames leave it in place.
    if (kind->mAnimationFrames.IsEmpty())
    {
        kind->mAnimationFrames.Add(AnimationFrame{0.0f, 0.0f, 0.0f, 1.0f, 1.0f});
        kind->mAnimationDuration = 0.0f;
        kind->mAnimationLoop = 1;
    }
    // Only the plain mesh type takes its shape from here; a morphing kind has its meshes in the
    // morph frames.
    if (kind->mType == ParticleKind::kTypeMesh && device != nullptr)
    {
        if (XMLNode* mesh = FirstDescendant(render, "mesh"))
        {
            kind->mMesh = device->GetTriangleList(mesh->GetAttribute("file"), 0);
            if (kind->mMesh != nullptr)
            {
                // Measured once at load, because UpdateBounds needs it for each living particle on
                // every step.
                kind->mMeshRadius = MeshBoundingRadius(kind->mMesh);
            }
        }
    }
    return true;
}
} // namespace

// The first user creates the batch and later users share it. Each call must be matched by one
// ReleaseParticleBatch, or the batch is never freed.
TriangleList* AcquireParticleBatch()
{
    std::lock_guard<std::mutex> guard(gBatchLock);
    if (gBatch == nullptr)
    {
        gBatch = new TriangleList(kParticleBatchTriangles, kParticleBatchVertices, kParticleBatchFormat);
    }
    ++gBatchUsers;
    return gBatch;
}

void ReleaseParticleBatch()
{
    std::lock_guard<std::mutex> guard(gBatchLock);
    // A release without a user is ignored; the unsigned count would otherwise wrap to its largest
    // value.
    if (gBatchUsers == 0)
    {
        return;
    }
    // The last user deletes the batch. Clearing the pointer lets the next acquire build a fresh
    // one.
    if (--gBatchUsers == 0)
    {
        delete gBatch;
        gBatch = nullptr;
    }
}

bool ParticleBatchExists()
{
    std::lock_guard<std::mutex> guard(gBatchLock);
    return gBatch != nullptr;
}

Device3D* ParticleKind::GetResourceDevice() const
{
    // The serial is checked along with the pointer, since a newer device could sit at the address
    // of an old one. Null means there is nobody left to give the resources back to.
    return Device3D::IsAlive(mDevice, mDeviceSerial) ? mDevice : nullptr;
}

void ParticleKind::SetResourceDevice(Device3D* device)
{
    mDevice = device;
    mDeviceSerial = device != nullptr ? device->GetSerial() : 0;
}

// Texture and meshes go back to the device they came from. If it is no longer alive the pointers
// are only cleared, while the source texts are freed in either case.
ParticleKind::~ParticleKind()
{
    delete[] mAttractionSource0;
    delete[] mAttractionSource1;
    Device3D* device = GetResourceDevice();
    if (mTexture != nullptr && device != nullptr)
    {
        device->Release(mTexture);
    }
    mTexture = nullptr;
    ReleaseMesh(device, mMesh);
    for (MorphFrame& frame : mMorphFrames)
    {
        ReleaseMesh(device, frame.mMesh);
    }
}

// The emitter owns its kinds, so deleting it also frees their slots, nodes and device resources.
ParticleEmitter::~ParticleEmitter()
{
    delete[] mAttractionSource0;
    delete[] mAttractionSource1;
    for (ParticleKind* kind : mKinds)
    {
        delete kind;
    }
}

// The quaternion (0, 0, 0, 1) is the identity, so an unturned part adds no rotation.
ParticleSystemBase::ParticleSystemBase(World* world) : CompoundObjectPart(world), mOrientation(0, 0, 0, 1) {}

// The base class plays nothing: updating and loading answer false, cloning gives null, and the
// derived system overrides what it needs.
bool ParticleSystemBase::Update(float)
{
    return false;
}

bool ParticleSystemBase::Load(XMLNode*)
{
    return false;
}

void ParticleSystemBase::SetPosition(Vector3) {}

void ParticleSystemBase::Render(Device3D*) {}

bool ParticleSystemBase::IsLooping()
{
    return false;
}

ParticleSystemBase* ParticleSystemBase::Clone(World*)
{
    return nullptr;
}

bool ParticleSystemBase::GetOwnRotation(Matrix* out)
{
    MatrixRotationQuaternion(out, &mOrientation);
    return true;
}

// A lifetime of -1 means no time limit, and Step tests for exactly that value. The fade starts at
// 1, which leaves particle alpha unchanged.
ParticleSystem::ParticleSystem(World* world)
    : ParticleSystemBase(world), mBatch(nullptr), mAttachTo(nullptr), mAttachToInfluencesRotation(false),
      mIsLooping(false), mFade(1.0f), mLifetime(-1.0f), mScale(1.0f)
{
    mWorldId.SetType(WorldId::PARTICLE_SYSTEM);
    mType = TYPE_PARTICLE_SYSTEM;
    mIsTranslucent = true;
}

ParticleSystem::~ParticleSystem()
{
    for (ParticleEmitter* emitter : mEmitters)
    {
        delete emitter;
    }
    mEmitters.Clear();
    // A system holds at most one use of the shared batch, so it gives back one, and only if it
    // ever took it.
    if (mBatch != nullptr)
    {
        ReleaseParticleBatch();
        mBatch = nullptr;
    }
    delete[] mAttachTo;
}

bool ParticleSystem::CanInteract(Creature*)
{
    return true;
}

bool ParticleSystem::LoadFile(const char* fileName)
{
    // Stored before loading because Load puts this name into its error messages. A null name is
    // stored as empty text, and the call then fails.
    mFileName.Set(fileName != nullptr ? fileName : "");
    XMLDocument document;
    if (fileName == nullptr || !document.Load(fileName))
    {
        return false;
    }
    return Load(&document);
}

bool ParticleSystem::Load(XMLNode* root)
{
    // Only the first load takes a use of the batch, which matches the single release in the
    // destructor.
    if (mBatch == nullptr)
    {
        mBatch = AcquireParticleBatch();
    }
    XMLNode* element = root;
    const char* fileName = mFileName.GetText();
    delete[] mAttachTo;
    // The old text is freed just above, so loading into the same system again does not leak it.
    mAttachTo = CopyText(element->GetAttribute("attachTo"));
    if (element->AttributeExists("attachToInfluencesRotation"))
    {
        mAttachToInfluencesRotation = element->GetAttributeBool("attachToInfluencesRotation");
    }

    // One budget for the whole system, passed by pointer so that each LoadKind call lowers it for
    // the next.
    int slotsLeft = kMaxParticlesPerSystem;
    XMLNodeList* emitters = element->GetChildren("emitter");
    for (int e = 0; e < emitters->Length(); ++e)
    {
        XMLNode* emitterElement = emitters->Get(e);
        ParticleEmitter* emitter = new ParticleEmitter();
        // Added before it is filled, so the system owns it and the destructor frees it even if the
        // load fails further down. The kinds are handled the same way.
        mEmitters.Add(emitter);
        emitter->mLoop = IntOr(emitterElement, "loop", 1);
        // Falls back to the setting of the whole system, which is why that attribute is read
        // before the emitters.
        emitter->mLockRotationToSystem = emitterElement->AttributeExists("lockRotationToParticleSystem")
                                             ? emitterElement->GetAttributeBool("lockRotationToParticleSystem")
                                             : mAttachToInfluencesRotation;
        emitter->mUseRelativeVectorForRotation =
            emitterElement->GetAttributeBool("attractionUseRelativeVectorForRotation");
        // An emitter keeps its 0 for endless, unlike a particle kind, because UpdateEmitter tests
        // its limit with mLoop > 0. One endless emitter marks the whole system as looping.
        if (emitter->mLoop == 0)
        {
            mIsLooping = true;
        }
        if (emitterElement->AttributeExists("attractionPoint0Source"))
        {
            emitter->mAttractionSource0 = CopyText(emitterElement->GetAttribute("attractionPoint0Source"));
        }
        if (emitterElement->AttributeExists("attractionPoint1Source"))
        {
            emitter->mAttractionSource1 = CopyText(emitterElement->GetAttribute("attractionPoint1Source"));
        }

        XMLNodeList* nodes = emitterElement->GetChildren("emitterNode");
        for (int i = 0; i < nodes->Length(); ++i)
        {
            XMLNode* node = nodes->Get(i);
            EmitterNode value{};
            value.mTime = node->GetAttributeFloat("time");
            value.mPosition = Vector3(node->GetAttributeFloat("positionX"), node->GetAttributeFloat("positionY"),
                                      node->GetAttributeFloat("positionZ"));
            value.mSize =
                Vector3(FloatOr(node, "sizeX", 1.0f), FloatOr(node, "sizeY", 1.0f), FloatOr(node, "sizeZ", 1.0f));
            value.mAttractionPower0 = node->GetAttributeFloat("attractionPoint0Power");
            value.mAttractionPower1 = node->GetAttributeFloat("attractionPoint1Power");
            QuaternionRotationYawPitchRoll(&value.mRotation, node->GetAttributeFloat("yaw") * kDegreesToRadians,
                                           node->GetAttributeFloat("pitch") * kDegreesToRadians,
                                           node->GetAttributeFloat("roll") * kDegreesToRadians);
            emitter->mNodes.Add(value);
        }
        // UpdateEmitter indexes the node list directly, so an emitter without nodes fails the
        // load.
        if (emitter->mNodes.IsEmpty())
        {
            LogError("ParticleSystem \"%s\": an emitter without emitterNode", fileName);
            return false;
        }
        SetDurations(emitter->mNodes, &emitter->mPathDuration);

        XMLNodeList* kinds = emitterElement->GetChildren("particle");
        for (int k = 0; k < kinds->Length(); ++k)
        {
            ParticleKind* kind = new ParticleKind();
            emitter->mKinds.Add(kind);
            // A single bad kind fails the whole load. What has been built so far stays in the tree
            // and goes with the system.
            if (!LoadKind(kind, kinds->Get(k), fileName, &slotsLeft))
            {
                return false;
            }
        }
        emitter->mTime = 0.0f;
        emitter->mCurrentNode = 0;
        // Starts between the first two nodes; a lone node is blended with itself.
        emitter->mNextNode = emitter->mNodes.Size() >= 2 ? 1 : 0;
    }
    return true;
}

// Builds a separate tree with its own nodes, slots and texts, while textures and meshes are shared
// through further uses on the device. Clocks, loop counts and living particles come along, so a
// copy made in mid-play continues from that point. Position, orientation, lifetime and fade are
// not copied and start as in a new system.
ParticleSystem* ParticleSystem::Clone(World* world)
{
    ParticleSystem* clone = new ParticleSystem(world);
    clone->mFileName.Set(mFileName.GetText());
    clone->mAttachTo = CopyText(mAttachTo);
    clone->mAttachToInfluencesRotation = mAttachToInfluencesRotation;
    clone->mIsLooping = mIsLooping;
    clone->mType = mType;
    // Taken directly, without the check in Load, because a new system cannot have a batch yet.
    clone->mBatch = AcquireParticleBatch();
    Device3D* device = GetDevice();
    for (ParticleEmitter* emitter : mEmitters)
    {
        ParticleEmitter* copy = new ParticleEmitter();
        copy->mLoop = emitter->mLoop;
        copy->mLoopCount = emitter->mLoopCount;
        copy->mPosition = emitter->mPosition;
        copy->mSize = emitter->mSize;
        copy->mTime = emitter->mTime;
        copy->mPathDuration = emitter->mPathDuration;
        copy->mCurrentNode = emitter->mCurrentNode;
        copy->mNextNode = emitter->mNextNode;
        copy->mActive = emitter->mActive;
        copy->mLockRotationToSystem = emitter->mLockRotationToSystem;
        copy->mUseRelativeVectorForRotation = emitter->mUseRelativeVectorForRotation;
        copy->mRotation = emitter->mRotation;
        copy->mAttractionSource0 = CopyText(emitter->mAttractionSource0);
        copy->mAttractionSource1 = CopyText(emitter->mAttractionSource1);
        copy->mAttractionPoint0 = emitter->mAttractionPoint0;
        copy->mAttractionPoint1 = emitter->mAttractionPoint1;
        copy->mAttractionRotation0 = emitter->mAttractionRotation0;
        copy->mAttractionRotation1 = emitter->mAttractionRotation1;
        copy->mNodes = emitter->mNodes;
        for (ParticleKind* kind : emitter->mKinds)
        {
            ParticleKind* k = new ParticleKind();
            k->mLoop = kind->mLoop;
            k->mSpawnStartTime = kind->mSpawnStartTime;
            k->mSpawnEndTime = kind->mSpawnEndTime;
            k->mSpawnFrequency = kind->mSpawnFrequency;
            k->mSpawnAccumulator = kind->mSpawnAccumulator;
            k->mPathDuration = kind->mPathDuration;
            k->mAnimationDuration = kind->mAnimationDuration;
            k->mAnimationLoop = kind->mAnimationLoop;
            k->mMaxParticles = kind->mMaxParticles;
            k->mMorphDuration = kind->mMorphDuration;
            k->mMorphLoop = kind->mMorphLoop;
            k->mMinVelocity = kind->mMinVelocity;
            k->mMaxVelocity = kind->mMaxVelocity;
            k->mAngleYaw = kind->mAngleYaw;
            k->mAnglePitch = kind->mAnglePitch;
            k->mSpreadYaw = kind->mSpreadYaw;
            k->mSpreadPitch = kind->mSpreadPitch;
            k->mNodes = kind->mNodes;
            // Copies the slots with their state, so particles alive in the source are alive in the
            // copy too.
            k->mParticles = kind->mParticles;
            // Resources of another device, or of one that has gone, cannot
            // be shared: the copy draws without them.
            k->SetResourceDevice(device);
            Device3D* shared = kind->GetResourceDevice() == device ? device : nullptr;
            if (kind->mTexture != nullptr && shared != nullptr)
            {
                // Fetched again by name rather than copied as a pointer, since both kinds will
                // release their texture when destroyed.
                k->mTexture = shared->GetTexture(kind->mTexture->GetName(), 0);
            }
            k->mMesh = AcquireMeshAgain(shared, kind->mMesh);
            k->mMeshRadius = kind->mMeshRadius;
            k->mBlendMode = kind->mBlendMode;
            k->mAnimationFrames = kind->mAnimationFrames;
            for (const MorphFrame& frame : kind->mMorphFrames)
            {
                MorphFrame again = frame;
                again.mMesh = AcquireMeshAgain(shared, frame.mMesh);
                // Without a shared device no mesh comes back and the frame is dropped, so the list
                // holds only frames that can be drawn.
                if (again.mMesh != nullptr)
                {
                    k->mMorphFrames.Add(again);
                }
            }
            k->mAttractionSource0 = CopyText(kind->mAttractionSource0);
            k->mAttractionSource1 = CopyText(kind->mAttractionSource1);
            k->mAttractionPoint0 = kind->mAttractionPoint0;
            k->mAttractionPoint1 = kind->mAttractionPoint1;
            k->mLockPathsToEmitter = kind->mLockPathsToEmitter;
            k->mLockRotationToEmitter = kind->mLockRotationToEmitter;
            k->mWriteZ = kind->mWriteZ;
            k->mIsLit = kind->mIsLit;
            k->mType = kind->mType;
            copy->mKinds.Add(k);
        }
        clone->mEmitters.Add(copy);
    }
    return clone;
}

// Puts each emitter at its first node's offset with no size. Clocks and particles are untouched,
// and the next update of an active emitter works out both values anew.
void ParticleSystem::Reset()
{
    for (ParticleEmitter* emitter : mEmitters)
    {
        if (!emitter->mNodes.IsEmpty())
        {
            emitter->mPosition = emitter->mNodes[0].mPosition;
        }
        emitter->mSize = Vector3(0, 0, 0);
    }
}

bool ParticleSystem::SetLifetime(float lifetime)
{
    mLifetime = lifetime;
    return true;
}

void ParticleSystem::SetRotation(Vector3 angles)
{
    // The angles arrive as x pitch, y yaw and z roll, while the call expects yaw first.
    QuaternionRotationYawPitchRoll(&mOrientation, angles.y, angles.x, angles.z);
}

void ParticleSystem::SetScale(float scale)
{
    // Node sizes already contain the previous scale, so only the change is applied. Scaling to 2
    // and then to 3 multiplies by 2 and then by 1.5, which makes 3 in total.
    const float ratio = scale / mScale;
    mScale = scale;
    // An old scale of 0 would give an infinite or NaN ratio and spoil every node size for good.
    if (!std::isfinite(ratio))
    {
        return;
    }
    for (ParticleEmitter* emitter : mEmitters)
    {
        for (EmitterNode& node : emitter->mNodes)
        {
            // Changes only emitter nodes. Particles already in flight keep the base size they took
            // at spawn; later ones pick up the new size.
            node.mSize *= ratio;
        }
    }
}

// Gives every attraction point a defined value at the system's position. It copies the position
// once, so it has to be called again if the system moves and the points should follow.
void ParticleSystem::HoldAttractionPointsAtSystem()
{
    for (ParticleEmitter* emitter : mEmitters)
    {
        emitter->mAttractionPoint0 = mWorldPosition;
        emitter->mAttractionPoint1 = mWorldPosition;
        for (ParticleKind* kind : emitter->mKinds)
        {
            kind->mAttractionPoint0 = mWorldPosition;
            kind->mAttractionPoint1 = mWorldPosition;
        }
    }
}

void ParticleSystem::SetPosition(Vector3 position)
{
    // Skips the walk over all particles when nothing has moved.
    if (position == mWorldPosition)
    {
        return;
    }
    mWorldPosition = position;
    UpdateBounds();
}

void ParticleSystem::UpdateBounds()
{
    const uint64_t start = ReadTimeStampCounter();
    // Starts inside out, with the minimum above the maximum, so the first living particle sets
    // both ends.
    BoundingBox box(Vector3(100000, 100000, 100000), Vector3(-100000, -100000, -100000));
    bool any = false;
    for (ParticleEmitter* emitter : mEmitters)
    {
        for (ParticleKind* kind : emitter->mKinds)
        {
            for (const Particle& particle : kind->mParticles)
            {
                // Dead slots still hold their last position and must not stretch the box.
                if (!(particle.mLife > 0.0f))
                {
                    continue;
                }
                Vector3 half;
                switch (kind->mType)
                {
                case ParticleKind::kTypeDecal:
                    half = particle.mSize * 0.5f;
                    break;
                case ParticleKind::kTypeMesh:
                    // The particle's size scales the mesh, so a mesh of radius 2 at size 1.5
                    // reaches 3 from its centre.
                    half = particle.mSize * kind->mMeshRadius;
                    break;
                case ParticleKind::kTypeMeshMorph:
                    half = Vector3(0, 0, 0);
                    break;
                default:
                    half = particle.mSize;
                    break;
                }
                for (int axis = 0; axis < 3; ++axis)
                {
                    // A negative size would turn the extent round and shrink the box, so its
                    // absolute value is used.
                    const float extent = std::fabs(half[axis]);
                    box.min[axis] = std::min(box.min[axis], particle.mPosition[axis] - extent);
                    box.max[axis] = std::max(box.max[axis], particle.mPosition[axis] + extent);
                }
                any = true;
            }
        }
    }
    if (!any)
    {
        // With nothing alive the inside-out box must not get out, so a box one unit wide at the
        // system's position takes its place.
        box = BoundingBox(mWorldPosition, mWorldPosition + Vector3(1, 1, 1));
    }
    mBoundingBox = box;
    AddParticleTicks(start);
}

// Moves the system on by dt and answers whether it should go on living. Short steps are passed
// straight to Step; longer ones are cut into pieces of kStep so that spawning and paths stay
// fine-grained.
bool ParticleSystem::Update(float dt)
{
    // A server does not simulate particles; there the answer depends only on whether the system
    // can be interacted with.
    if (mWorld != nullptr && mWorld->mMode == World::kServer)
    {
        return mIsInteractive;
    }
    // Long steps are cut before the lifetime counts down, so that each
    // piece of time is taken from the lifetime once.
    // A stall of more than a few minutes is not replayed step by step.
    for (int steps = 0; dt > 0.105f; ++steps)
    {
        if (steps == kMaxSteps)
        {
            // The rest of an overlong stall is thrown away, and one ordinary step finishes the
            // call.
            dt = kStep;
            break;
        }
        // Once the system has ended, the remaining time is not played.
        if (!Step(kStep))
        {
            return false;
        }
        dt -= kStep;
    }
    return Step(dt);
}

bool ParticleSystem::Step(float dt)
{
    // Any other value counts down, and the system ends when it falls below zero, whatever its
    // emitters and particles are doing.
    if (mLifetime != -1.0f)
    {
        mLifetime -= dt;
        if (mLifetime < 0.0f)
        {
            return false;
        }
        if (mLifetime < 0.5f)
        {
            // Fades out over the last half second: 0.25 seconds left gives 0.5. Taking the minimum
            // means the fade can only go down.
            mFade = std::min(mFade, 2.0f * mLifetime);
        }
        if (mFade < 0.0f)
        {
            mFade = 0.0f;
        }
    }
    const uint64_t start = ReadTimeStampCounter();
    bool someActive = false;
    bool someAlive = false;
    for (ParticleEmitter* emitter : mEmitters)
    {
        UpdateEmitter(emitter, dt, &someActive, &someAlive);
    }
    // The total is taken before UpdateBounds, which adds its own ticks, so that time is not
    // counted twice.
    AddParticleTicks(start);
    UpdateBounds();
    // The system lives while an emitter is running or a particle is still in the air, so the last
    // particles can finish after the emitters stop.
    return someActive || someAlive;
}

// First moves the emitter along its nodes and settles its position and rotation, then spawns and
// moves the particles of each kind from that result. The order matters because new particles and
// locked ones copy the emitter's state of this same step. A finished emitter skips the first part
// but still moves its living particles.
void ParticleSystem::UpdateEmitter(ParticleEmitter* e, float dt, bool* someActive, bool* someAlive)
{
    if (e->mActive && !e->mNodes.IsEmpty())
    {
        *someActive = true;
        e->mTime += dt;
        // Without a path duration the clock just grows, no pass is counted, and the emitter stays
        // active until something else ends the system.
        if (e->mPathDuration > 0.0f)
        {
            const int passes = WrapClock(e->mTime, e->mPathDuration);
            if (passes > 0)
            {
                // Stops at the largest int instead of overflowing, which an endless emitter could
                // otherwise reach.
                e->mLoopCount = e->mLoopCount > INT32_MAX - passes ? INT32_MAX : e->mLoopCount + passes;
                if (e->mLoop > 0 && e->mLoopCount >= e->mLoop)
                {
                    // Takes effect for spawning in this same step, as the spawn test below reads
                    // mActive again.
                    e->mActive = false;
                }
            }
            ChooseNodes(e->mNodes, e->mTime, &e->mCurrentNode, &e->mNextNode);
        }
        const EmitterNode& cur = e->mNodes[e->mCurrentNode];
        const EmitterNode& next = e->mNodes[e->mNextNode];
        const float t = SegmentFactor(e->mTime, cur.mTime, cur.mDuration);
        e->mPosition = Lerp(cur.mPosition, next.mPosition, t);
        e->mSize = Lerp(cur.mSize, next.mSize, t);
        QuaternionSlerp(&e->mRotation, &cur.mRotation, &next.mRotation, t);
        // Node positions are offsets, so the system's position is added after blending and before
        // the attraction, whose points are in world space.
        e->mPosition += mWorldPosition;
        if (e->mLockRotationToSystem)
        {
            Quaternion rotation = e->mRotation;
            QuaternionMultiply(&e->mRotation, &rotation, &mOrientation);
        }
        if (e->mAttractionSource0 != nullptr || e->mAttractionSource1 != nullptr)
        {
            const float a0 = (1.0f - t) * cur.mAttractionPower0 + t * next.mAttractionPower0;
            const float a1 = (1.0f - t) * cur.mAttractionPower1 + t * next.mAttractionPower1;
            // The three weights add up to 1. With powers 0.25 and 0.25 half of the path position
            // remains; with 1 and 0 the emitter sits on point 0.
            e->mPosition = e->mPosition * (1.0f - a0 - a1) + e->mAttractionPoint0 * a0 + e->mAttractionPoint1 * a1;
            if (e->mUseRelativeVectorForRotation)
            {
                const Vector3 v =
                    a0 != 0.0f ? e->mAttractionPoint1 - e->mAttractionPoint0 : e->mAttractionPoint1 - e->mPosition;
                // Points this close give no usable direction, and normalizing could divide by
                // almost zero, so the rotation from the nodes is kept.
                if (Vec3Length(&v) > 0.01f)
                {
                    Vector3 d;
                    Vec3Normalize(&d, &v);
                    const Vector3 worldUp(0, 1, 0);
                    Vector3 right;
                    Vec3Cross(&right, &d, &worldUp);
                    Vector3 up;
                    Vec3Cross(&up, &right, &d);
                    const Vector3 eye(0, 0, 0);
                    Matrix look;
                    MatrixLookAtLH(&look, &eye, &d, &up);
                    Matrix turned;
                    // A view matrix with its eye at the origin is a pure rotation from world to
                    // view. Its transpose is the inverse, the rotation that turns the forward axis
                    // towards d.
                    MatrixTranspose(&turned, &look);
                    QuaternionRotationMatrix(&e->mRotation, &turned);
                }
            }
            else
            {
                Quaternion first;
                // Turns first towards the rotation of point 0 and then, from that result, towards
                // that of point 1. With full power on point 1 the first turn no longer shows.
                QuaternionSlerp(&first, &e->mRotation, &e->mAttractionRotation0, a0);
                QuaternionSlerp(&e->mRotation, &first, &e->mAttractionRotation1, a1);
            }
        }
    }

    Matrix emitterMatrix;
    // Built after all changes to the rotation, since spawning and path locking below both use it.
    MatrixRotationQuaternion(&emitterMatrix, &e->mRotation);

    for (ParticleKind* q : e->mKinds)
    {
        // The window opens one step early so that a step crossing the start is not missed: with
        // start 0.5 and dt 0.1, a clock of 0.42 already counts. An emitter without a path has no
        // window and spawns all the time.
        if ((q->mSpawnStartTime - dt <= e->mTime && e->mTime <= q->mSpawnEndTime) || e->mPathDuration == 0.0f)
        {
            // Collects fractions of a particle: 25 a second over 0.1 seconds adds 2.5, which
            // spawns two and carries 0.5 to the next step.
            q->mSpawnAccumulator += dt * q->mSpawnFrequency;
        }
        else if (e->mTime > q->mSpawnEndTime)
        {
            // What is left when the window closes is dropped, so the next pass of a looping
            // emitter does not begin with a burst.
            q->mSpawnAccumulator = 0.0f;
        }
        // At most one spawn per slot and update; the accumulator keeps what
        // is owed beyond that.
        int owed = 0;
        if (e->mActive && q->mSpawnAccumulator >= 1.0f)
        {
            // Compared as floats before the conversion, so that a huge accumulator is never cast
            // to an int it does not fit.
            owed = q->mSpawnAccumulator >= float(q->mMaxParticles) ? q->mMaxParticles : int(q->mSpawnAccumulator);
        }
        for (Particle& p : q->mParticles)
        {
            // Counted down before the spawn test, so a particle that runs out in this step frees
            // its slot for a new one at once.
            p.mLife -= dt;
            if (!(p.mLife > 0.0f) && owed > 0)
            {
                --owed;
                // Taken off only when a slot is really filled; with all slots busy the debt stays
                // in the accumulator.
                q->mSpawnAccumulator -= 1.0f;
                const float speed = q->mMinVelocity + Random01() * (q->mMaxVelocity - q->mMinVelocity);
                // Spreads evenly to both sides of the angle. In degrees, an angle of 90 with a
                // spread of 30 runs from 60 up to 120, and a random value of 0.5 gives 90.
                const float yaw = q->mAngleYaw - q->mSpreadYaw + Random01() * 2.0f * q->mSpreadYaw;
                const float pitch = q->mAnglePitch - q->mSpreadPitch + Random01() * 2.0f * q->mSpreadPitch;
                p.mOrigin = e->mPosition;
                p.mPosition = e->mPosition;
                Matrix spawn;
                MatrixRotationYawPitchRoll(&spawn, yaw, pitch, 0.0f);
                // The particle's own random direction is applied first and the emitter's rotation
                // after it, so the spread cone turns with the emitter.
                MatrixMultiply(&p.mPathMatrix, &spawn, &emitterMatrix);
                const Vector3 ahead(0, 0, 1);
                // The matrix holds no translation, so this turns the forward axis into a unit
                // direction, which the next line scales by the speed.
                Vec3TransformCoord(&p.mVelocity, &ahead, &p.mPathMatrix);
                p.mVelocity *= speed;
                // Loop 3 over a path of 2 seconds lives 6 seconds. The endless -1 becomes
                // 4294967295 passes, and at a path of 1 second a float that large no longer
                // changes when a short step is subtracted, so the particle stays alive.
                p.mLife = float(double(unsigned(q->mLoop)) * double(q->mPathDuration));
                p.mTotalLife = p.mLife;
                p.mSize = e->mSize;
                // Kept apart from mSize, which is worked out anew each step as the node factor
                // times this base.
                p.mBaseSize = e->mSize;
                p.mColor = q->mNodes[0].mColor;
                p.mRotation = q->mNodes[0].mRotation;
                // The slot may have been used before, so every clock, counter and index goes back
                // to zero. The particle then moves on by this step's dt in the block below.
                p.mPathTime = 0.0f;
                p.mPathLoopCount = 0;
                p.mCurrentNode = 0;
                p.mNextNode = 0;
                p.mAnimationTime = 0.0f;
                p.mAnimationLoopCount = 0;
                p.mAnimationFrame = 0;
                p.mMorphTime = 0.0f;
                p.mMorphLoopCount = 0;
                p.mMorphFrame = 0;
            }
            if (p.mLife > 0.0f)
            {
                *someAlive = true;
                if (q->mPathDuration > 0.0f)
                {
                    p.mPathTime += dt;
                    const int passes = WrapClock(p.mPathTime, q->mPathDuration);
                    if (passes > 0)
                    {
                        p.mPathLoopCount =
                            p.mPathLoopCount > INT32_MAX - passes ? INT32_MAX : p.mPathLoopCount + passes;
                        // Compared as unsigned so that the endless -1 is out of reach: the count
                        // stops at 2147483647, below 4294967295.
                        if (unsigned(p.mPathLoopCount) >= unsigned(q->mLoop))
                        {
                            // Ends the particle by passes even if rounding left some life on its
                            // timer. The slot can be filled again from the next step.
                            p.mLife = 0.0f;
                        }
                    }
                    ChooseNodes(q->mNodes, p.mPathTime, &p.mCurrentNode, &p.mNextNode);
                    const ParticleNode& cur = q->mNodes[p.mCurrentNode];
                    const ParticleNode& next = q->mNodes[p.mNextNode];
                    const float t = SegmentFactor(p.mPathTime, cur.mTime, cur.mDuration);
                    // At exactly 1 the particle flies freely: its velocity and the blended
                    // acceleration move it, and node positions and attraction points are not used.
                    // The choice follows the current node alone, so it can change from segment to
                    // segment.
                    if (cur.mAccelerationPower == 1.0f)
                    {
                        const Vector3 a = Lerp(cur.mAcceleration, next.mAcceleration, t);
                        // Velocity is updated first and the new value moves the particle: from
                        // rest, an acceleration of 10 over 0.1 seconds gives speed 1 and a move of
                        // 0.1.
                        p.mVelocity += a * dt;
                        p.mPosition += p.mVelocity * dt;
                    }
                    else
                    {
                        if (q->mLockPathsToEmitter)
                        {
                            // Locked paths take the emitter's rotation and position at every step,
                            // which replaces the random direction given at spawn. Unlocked ones
                            // keep the values from their birth.
                            p.mPathMatrix = emitterMatrix;
                            p.mOrigin = e->mPosition;
                        }
                        const Vector3 along = Lerp(cur.mPosition, next.mPosition, t);
                        // Node positions are turned by the path matrix around the origin first;
                        // the origin of the path is added afterwards.
                        Vec3TransformCoord(&p.mPosition, &along, &p.mPathMatrix);
                        p.mPosition += p.mOrigin;
                        if (q->mAttractionSource0 != nullptr || q->mAttractionSource1 != nullptr)
                        {
                            const float a0 = (1.0f - t) * cur.mAttractionPower0 + t * next.mAttractionPower0;
                            const float a1 = (1.0f - t) * cur.mAttractionPower1 + t * next.mAttractionPower1;
                            // The same weighting as for the emitter, here with the kind's own
                            // points, and applied last so that full power overrides the path.
                            p.mPosition =
                                p.mPosition * (1.0f - a0 - a1) + q->mAttractionPoint0 * a0 + q->mAttractionPoint1 * a1;
                        }
                    }
                    const Vector3 factor = Lerp(cur.mSize, next.mSize, t);
                    p.mSize = Vector3(factor.x * p.mBaseSize.x, factor.y * p.mBaseSize.y, factor.z * p.mBaseSize.z);
                    uint32_t color = LerpColor(cur.mColor, next.mColor, 1.0f - t, t);
                    // Only alpha takes the system's fade: 200 at a fade of 0.5 becomes 100, and
                    // the three colour bytes pass unchanged.
                    p.mColor = (color & 0x00FFFFFF) | uint32_t(ToByte(float(color >> 24) * mFade)) << 24;
                    QuaternionSlerp(&p.mRotation, &cur.mRotation, &next.mRotation, t);
                    if (q->mLockRotationToEmitter)
                    {
                        // A copy is multiplied so that the result is not written over its own
                        // input.
                        Quaternion rotation = p.mRotation;
                        QuaternionMultiply(&p.mRotation, &rotation, &e->mRotation);
                    }
                }
            }
            // Runs for dead slots as well, which does no harm because a spawn resets both clocks,
            // counts and frames.
            AdvanceFrames(q->mAnimationFrames, q->mAnimationDuration, q->mAnimationLoop, dt, p.mAnimationTime,
                          p.mAnimationLoopCount, p.mAnimationFrame);
            AdvanceFrames(q->mMorphFrames, q->mMorphDuration, q->mMorphLoop, dt, p.mMorphTime, p.mMorphLoopCount,
                          p.mMorphFrame);
        }
    }
}
