#include "tools/content/particleSet.h"

#include "app/application.h"
#include "client/renderer.h"
#include "creatures/actionTarget.h"
#include "creatures/creature.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/window.h"
#include "platform/storage/storage.h"
#include "support/committedContent.h"
#include "support/flatTerrain.h"
#include "support/scratchGameFolder.h"
#include "support/testPaths.h"
#include "util/xmlDocument.h"
#include "world/compoundObject.h"
#include "world/particleSystem.h"
#include "world/particleSystemManager.h"
#include "world/particleSystemObject.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace
{
// The shipped effects as the game uses them: one-shots must be over within
// the given time, looping ones must go on until they are told to stop.
struct ShippedEffect
{
    const char* mName;
    bool mLooping;
    float mMaxSeconds;
};
const ShippedEffect kEffects[] = {
    {"blood_hit.xml", false, 1.5f},        {"spark_hit.xml", false, 1.0f},
    {"footstep_dust.xml", false, 1.5f},    {"cast_light.xml", false, 1.5f},
    {"cast_dark.xml", false, 1.5f},        {"impact_light.xml", false, 1.5f},
    {"impact_dark.xml", false, 1.5f},      {"heal.xml", false, 2.5f},
    {"explosion.xml", false, 2.5f},        {"water_splash.xml", false, 1.5f},
    {"rock_debris.xml", false, 2.0f},      {"torch_fire.xml", true, 0},
    {"chimney_smoke.xml", true, 0},        {"aura_glow.xml", true, 0},
    {"ground_rune.xml", true, 0},          {"leaf_fall.xml", true, 0},
    {"stickyBombProjectile.xml", true, 0},
};

// Where the test plays the effects, and where it pretends the caster's hand
// is for effects bound to a creature.
const Vector3 kPlace(20, 0, 30);
const Vector3 kHand(20.3f, 1.3f, 30.2f);

Vector3 SourcePoint(const char* source)
{
    return std::string(source).rfind("particleSystem", 0) == 0 ? kPlace : kHand;
}

// Binds every attraction point as a carrier would with a creature at hand.
void BindAttractionPoints(ParticleSystem* system)
{
    for (ParticleEmitter* emitter : system->mEmitters)
    {
        if (emitter->mAttractionSource0 != nullptr)
            emitter->mAttractionPoint0 = SourcePoint(emitter->mAttractionSource0);
        if (emitter->mAttractionSource1 != nullptr)
            emitter->mAttractionPoint1 = SourcePoint(emitter->mAttractionSource1);
        for (ParticleKind* kind : emitter->mKinds)
        {
            if (kind->mAttractionSource0 != nullptr)
                kind->mAttractionPoint0 = SourcePoint(kind->mAttractionSource0);
            if (kind->mAttractionSource1 != nullptr)
                kind->mAttractionPoint1 = SourcePoint(kind->mAttractionSource1);
        }
    }
}

// Live particles; fails the test for one that is not finite or strays far
// from where the effect plays.
int CheckedLiveParticles(ParticleSystem* system, const char* name, float time)
{
    int live = 0;
    for (ParticleEmitter* emitter : system->mEmitters)
        for (ParticleKind* kind : emitter->mKinds)
            for (const Particle& particle : kind->mParticles)
            {
                if (particle.mLife <= 0)
                    continue;
                ++live;
                const Vector3 offset = particle.mPosition - kPlace;
                const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
                EXPECT_TRUE(std::isfinite(distance) && distance < 10.0f)
                    << name << ": a particle at " << distance << " from the effect after " << time << " s";
            }
    return live;
}

// Every file name the particle file gives for a texture or a mesh.
std::vector<std::string> NamedFiles(const std::string& path)
{
    std::vector<std::string> names;
    XMLDocument document;
    EXPECT_TRUE(document.Load(path.c_str())) << path;
    for (const char* element : {"texture", "frame", "mesh"})
    {
        XMLNodeList* list = document.GetChildren(element);
        for (int i = 0; i < list->Length(); ++i)
        {
            XMLNode* node = list->Get(i);
            for (const char* key : {"diffuseTexture", "file"})
                if (node->AttributeExists(key))
                    names.push_back(node->GetAttribute(key));
        }
    }
    return names;
}

std::string ReadLog()
{
    std::ifstream file("application.log", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A client world on the null device, reading the game folder of the checkout.
class ShippedParticles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = std::filesystem::current_path();
        std::filesystem::create_directories("shippedParticles");
        std::filesystem::current_path("shippedParticles");
        std::filesystem::remove("application.log");
        // A game folder of its own: the creatures loaded here write their
        // merged textures into its temporary/, where tests running side by
        // side would otherwise write the same files at once.
        MakeScratchFolderOverShippedGame("particles_");
        mWindow = CreateProgramWindow("particles", 0, 0, 32, 32, true);
        ASSERT_NE(mWindow, nullptr);
        mDevice = std::make_unique<Device3D>(mWindow, true);
        gApplication.mDevice = mDevice.get();
    }
    void TearDown() override
    {
        gParticleSystemManager.Clear();
        gApplication.mDevice = nullptr;
        mDevice.reset();
        DestroyProgramWindow(mWindow);
        GetStorage()->SetRoot("");
        std::filesystem::current_path(mPrevious);
    }
    std::filesystem::path mPrevious;
    Window* mWindow = nullptr;
    std::unique_ptr<Device3D> mDevice;
};
} // namespace

// Making twice gives the same bytes, and the files in the game folder are
// what the tool makes now.
TEST(MakeParticles, MakesTheSameBytesTwiceAndTheShippedFilesAreCurrent)
{
    ExpectSameTwiceAndCommitted(ContentParticles::MakeAll, "makeParticles");
}

// Each shipped effect loads without a complaint, with every texture and mesh
// it names, and plays as a believable effect: particles appear near where it
// plays, one-shots end by themselves, looping ones keep going until their
// lifetime is set and then fade out.
TEST_F(ShippedParticles, EveryEffectLoadsAndPlays)
{
    World client(World::kClient);
    std::set<int> types;
    for (const ShippedEffect& effect : kEffects)
    {
        const std::string path = std::string("data/particles/") + effect.mName;
        SCOPED_TRACE(path);
        for (const std::string& named : NamedFiles(path))
            EXPECT_TRUE(GetStorage()->Exists(named.c_str())) << named;

        ParticleSystem* system = gParticleSystemManager.Load(&client, path.c_str(), false);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->IsLooping(), effect.mLooping);
        for (ParticleEmitter* emitter : system->mEmitters)
            for (ParticleKind* kind : emitter->mKinds)
            {
                types.insert(kind->mType);
                EXPECT_NE(kind->mTexture, nullptr);
                EXPECT_GT(kind->mParticles.Size(), 0u);
                if (kind->mType == ParticleKind::kTypeMesh)
                {
                    EXPECT_NE(kind->mMesh, nullptr);
                }
                if (kind->mType == ParticleKind::kTypeMeshMorph)
                {
                    EXPECT_GE(kind->mMorphFrames.Size(), 2u);
                }
            }

        system->SetPosition(kPlace);
        BindAttractionPoints(system);
        const float step = 1.0f / 30.0f;
        const float horizon = effect.mLooping ? 10.0f : effect.mMaxSeconds + 1.0f;
        int mostLive = 0;
        float endedAt = -1;
        for (float time = 0; time < horizon; time += step)
        {
            if (!system->Update(step))
            {
                endedAt = time + step;
                break;
            }
            const int live = CheckedLiveParticles(system, effect.mName, time);
            if (time < 1.0f)
                mostLive = std::max(mostLive, live);
        }
        EXPECT_GT(mostLive, 0) << "no particle in the first second";
        if (!effect.mLooping)
        {
            EXPECT_GE(endedAt, 0.0f) << "a one-shot still playing after " << horizon << " s";
            EXPECT_LE(endedAt, effect.mMaxSeconds) << "a one-shot playing too long";
        }
        else
        {
            EXPECT_LT(endedAt, 0.0f) << "a looping effect ended by itself";
            EXPECT_GT(CheckedLiveParticles(system, effect.mName, horizon), 0) << "nothing left after 10 s";
            // Stopped as a script stops it: half a second of fading, then over.
            system->SetLifetime(0.5f);
            bool running = true;
            for (float left = 0; left < 0.6f && running; left += step)
                running = system->Update(step);
            EXPECT_FALSE(running);
        }
        system->Release();
    }
    const std::set<int> everyType{ParticleKind::kTypeBillboard, ParticleKind::kTypeMesh, ParticleKind::kTypeMeshMorph,
                                  ParticleKind::kTypeDecal};
    EXPECT_EQ(types, everyType);
    const std::string log = ReadLog();
    EXPECT_EQ(log.find(" - WARNING"), std::string::npos) << log;
    EXPECT_EQ(log.find(" - ERROR"), std::string::npos) << log;
}

// The casts gather at the hand of a shipped caster: the bone they name is in
// its skeleton, so the carrier binds it without a warning and the emitter
// stands at the hand, not at the world's origin.
TEST_F(ShippedParticles, CastsGatherAtTheCastersHand)
{
    World client(World::kClient);
    Creature* caster = new Creature(&client);
    ASSERT_TRUE(caster->Load("data/creatures/witch.xml"));
    caster->SetPosition(kPlace);
    for (const char* name : {"data/particles/cast_light.xml", "data/particles/cast_dark.xml"})
    {
        SCOPED_TRACE(name);
        ParticleSystem* system = gParticleSystemManager.Load(&client, name, false);
        ASSERT_NE(system, nullptr);
        system->SetPosition(kPlace);
        ParticleSystemObject* carrier = new ParticleSystemObject(&client);
        carrier->Attach(system, caster, nullptr);
        EXPECT_EQ(carrier->mAttractionSources.Size(), 1u);
        EXPECT_TRUE(carrier->Update(0.05f));
        const Vector3 offset = system->mEmitters[0]->mPosition - kPlace;
        EXPECT_LT(std::fabs(offset.x), 1.0f);
        EXPECT_LT(std::fabs(offset.z), 1.0f);
        EXPECT_GT(offset.y, 0.6f) << "the hand is above the caster's feet";
        EXPECT_LT(offset.y, 2.2f);
        carrier->Release();
        system->Release();
    }
    caster->OnRemovedFromWorld();
    caster->Release();
    const std::string log = ReadLog();
    EXPECT_EQ(log.find(" - WARNING"), std::string::npos) << log;
}

namespace
{
// The attraction-source texts of a system: its attachTo and those of every
// emitter and particle kind.
unsigned SourceTexts(const ParticleSystem* system)
{
    unsigned count = system->mAttachTo != nullptr && system->mAttachTo[0] != 0 ? 1 : 0;
    for (const ParticleEmitter* emitter : system->mEmitters)
    {
        count += (emitter->mAttractionSource0 != nullptr) + (emitter->mAttractionSource1 != nullptr);
        for (const ParticleKind* kind : emitter->mKinds)
            count += (kind->mAttractionSource0 != nullptr) + (kind->mAttractionSource1 != nullptr);
    }
    return count;
}
} // namespace

// Every source a shipped effect names binds when a shipped caster plays it
// at a shipped creature: the bones are in their skeletons. Played at a place
// instead, as the objects' scripts play them, with no creature at all, the
// effect binds as well and stays at the place rather than at the origin.
TEST_F(ShippedParticles, EverySourceBindsOnCreaturesAndAtAPlace)
{
    World client(World::kClient);
    Creature* caster = new Creature(&client);
    ASSERT_TRUE(caster->Load("data/creatures/witch.xml"));
    caster->SetPosition(kPlace + Vector3(4, 0, 0));
    Creature* victim = new Creature(&client);
    ASSERT_TRUE(victim->Load("data/creatures/templar.xml"));
    victim->SetPosition(kPlace + Vector3(-4, 0, 0));
    ActionTarget target;
    target.mKind = TARGET_ENEMY;
    target.mCreature = victim;
    unsigned named = 0;
    for (const ShippedEffect& effect : kEffects)
    {
        const std::string path = std::string("data/particles/") + effect.mName;
        SCOPED_TRACE(path);
        for (bool atPlace : {false, true})
        {
            SCOPED_TRACE(atPlace ? "at a place" : "by a caster");
            ParticleSystem* system = gParticleSystemManager.Load(&client, path.c_str(), false);
            ASSERT_NE(system, nullptr);
            system->SetPosition(kPlace);
            ParticleSystemObject* carrier = new ParticleSystemObject(&client);
            carrier->Attach(system, atPlace ? nullptr : caster, atPlace ? nullptr : &target);
            const unsigned texts = SourceTexts(system);
            named += texts;
            EXPECT_EQ(carrier->mAttractionSources.Size(), texts);
            carrier->Update(0.05f);
            if (atPlace)
                for (const ParticleEmitter* emitter : system->mEmitters)
                {
                    const Vector3 offset = emitter->mPosition - kPlace;
                    EXPECT_LT(std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z), 3.0f)
                        << "an emitter away from where the effect was played";
                }
            carrier->Release();
            system->Release();
        }
    }
    EXPECT_GT(named, 0u) << "no shipped effect names a source";
    target.mCreature = nullptr;
    for (Creature* creature : {caster, victim})
    {
        creature->OnRemovedFromWorld();
        creature->Release();
    }
    const std::string log = ReadLog();
    EXPECT_EQ(log.find(" - WARNING"), std::string::npos) << log;
}

// An object's effect parts stand where the object puts them: nothing binds
// their sources, and a point left unbound must not pull them elsewhere.
TEST_F(ShippedParticles, AnObjectsEffectPartsStandAtTheObject)
{
    World client(World::kClient);
    for (const char* name :
         {"data/objects/netherGate.cmp", "data/objects/netherRift.cmp", "data/objects/pillarOfLight_01.cmp"})
    {
        SCOPED_TRACE(name);
        CompoundObject* object = new CompoundObject(&client);
        ASSERT_TRUE(object->LoadFile(name));
        object->SetPosition(kPlace.x, kPlace.y, kPlace.z);
        int emitters = 0;
        for (CompoundObjectPart* part : object->mParts)
        {
            ParticleSystem* system = dynamic_cast<ParticleSystem*>(part);
            if (system == nullptr)
                continue;
            system->Update(0.05f);
            for (const ParticleEmitter* emitter : system->mEmitters)
            {
                ++emitters;
                const Vector3 offset = emitter->mPosition - kPlace;
                EXPECT_LT(std::sqrt(offset.x * offset.x + offset.z * offset.z), 3.0f) << system->mFileName.GetText();
                EXPECT_LT(std::fabs(offset.y), 10.0f) << system->mFileName.GetText();
            }
        }
        EXPECT_GT(emitters, 0);
        object->Release();
    }
}

// The thrown bomb's glob stays on the system as the projectile carries it
// along, and its smoke stays behind as a trail.
TEST_F(ShippedParticles, StickyBombGlobRidesItsSystemAndLeavesATrail)
{
    World client(World::kClient);
    ParticleSystem* system = gParticleSystemManager.Load(&client, "data/particles/stickyBombProjectile.xml", false);
    ASSERT_NE(system, nullptr);
    system->SetPosition(kPlace);
    ParticleSystemObject* carrier = new ParticleSystemObject(&client);
    carrier->Attach(system, nullptr, nullptr);
    ASSERT_EQ(carrier->mAttractionSources.Size(), 1u);
    const float step = 1.0f / 30.0f;
    Vector3 at = kPlace;
    float farthest = 0;
    for (int i = 0; i < 30; ++i)
    {
        at = at + Vector3(8.0f * step, 1.0f * step, 0);
        system->SetPosition(at);
        ASSERT_TRUE(carrier->Update(step));
        const Particle& glob = system->mEmitters[0]->mKinds[0]->mParticles[0];
        ASSERT_GT(glob.mLife, 0.0f);
        const Vector3 off = glob.mPosition - at;
        EXPECT_LT(off.x * off.x + off.y * off.y + off.z * off.z, 1e-4f) << "step " << i;
        for (const Particle& smoke : system->mEmitters[0]->mKinds[1]->mParticles)
            if (smoke.mLife > 0)
                farthest = std::max(farthest, at.x - smoke.mPosition.x);
    }
    EXPECT_GT(farthest, 2.0f) << "the smoke flies along with the bomb instead of trailing";
    carrier->Release();
    system->Release();
}

// The morphing leaf blends vertex for vertex: a frame that does not match the
// others in layout, vertices and triangles would not morph at all.
TEST_F(ShippedParticles, LeafFramesMorphIntoEachOther)
{
    std::string error;
    std::unique_ptr<TriangleList> leaf(TriangleList::Load("data/particles/meshes/leaf_1.itlb", error));
    ASSERT_NE(leaf, nullptr) << error;
    for (const char* other : {"data/particles/meshes/leaf_2.itlb", "data/particles/meshes/leaf_3.itlb"})
    {
        std::unique_ptr<TriangleList> frame(TriangleList::Load(other, error));
        ASSERT_NE(frame, nullptr) << other << ": " << error;
        EXPECT_EQ(frame->mFormat, leaf->mFormat) << other;
        EXPECT_EQ(frame->mNumVertices, leaf->mNumVertices) << other;
        ASSERT_EQ(frame->mNumTriangles, leaf->mNumTriangles) << other;
        EXPECT_EQ(0, memcmp(frame->mTriangles, leaf->mTriangles, leaf->mNumTriangles * 6u)) << other;
    }
}

namespace
{
// The colour of the scene round a point of the world, over the 5 x 5 pixels
// about where it is drawn: their mean, or the brightest of them for thin
// lines.
struct Seen
{
    int r, g, b;
};
Seen SeenAround(const std::vector<uint32_t>& pixels, unsigned width, unsigned height, const Matrix& viewProjection,
                Vector3 point, bool brightest)
{
    Vector3 clip;
    Vec3TransformCoord(&clip, &point, &viewProjection);
    const int cx = int((clip.x + 1) * 0.5f * float(width)), cy = int((1 - clip.y) * 0.5f * float(height));
    Seen sum{0, 0, 0}, best{0, 0, 0};
    int n = 0;
    for (int y = cy - 2; y <= cy + 2; ++y)
        for (int x = cx - 2; x <= cx + 2; ++x)
        {
            if (x < 0 || y < 0 || x >= int(width) || y >= int(height))
                continue;
            const uint32_t p = pixels[size_t(y) * width + size_t(x)];
            const Seen seen{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
            if (seen.r + seen.g + seen.b > best.r + best.g + best.b)
                best = seen;
            sum = {sum.r + seen.r, sum.g + seen.g, sum.b + seen.b};
            ++n;
        }
    if (brightest || n == 0)
        return best;
    return {sum.r / n, sum.g / n, sum.b / n};
}
} // namespace

// Drawn through the particle path of the renderer, a torch burns orange at
// its flame, the heal glows green round its target and the rune lies gold on
// the ground, on a black scene that stays black away from them.
TEST(ShippedParticlesOnScreen, TorchHealAndRuneShowTheirColours)
{
    if (!WindowSystemAvailable())
        GTEST_SKIP() << "no display";
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    const unsigned size = 128;
    Window* window = CreateProgramWindow("particles", 0, 0, size, size, false);
    ASSERT_NE(window, nullptr);
    {
        std::unique_ptr<Device3D> device = std::make_unique<Device3D>(window, false);
        ASSERT_FALSE(device->IsNullDevice());
        gApplication.mDevice = device.get();
        LoadRendererPrograms(device.get(), false);
        World client(World::kClient);
        // Decals are laid on the ground; the ground runs from the origin to -z.
        MakeFlatWalkableTerrain(client, 4, 4);
        const Vector3 place(8, 0, -8);
        struct Shot
        {
            const char* mName;
            float mSeconds;
            int mPass;
            Vector3 mEye;   // from the effect's place
            Vector3 mShows; // a point of the effect, from its place
            bool mGreen;    // green rather than warm
            bool mThin;     // a line: look at the brightest pixel near it
        };
        const Shot shots[] = {
            {"data/particles/torch_fire.xml", 1.0f, RENDER_PASS_GROUND_DECALS, Vector3(0, 1.1f, -3),
             Vector3(0, 0.2f, 0), false, false},
            {"data/particles/heal.xml", 0.5f, RENDER_PASS_GROUND_DECALS, Vector3(0, 1.7f, -3), Vector3(0, 0.9f, 0),
             true, false},
            {"data/particles/ground_rune.xml", 0.5f, RENDER_PASS_SCENE, Vector3(0, 2.2f, -1.8f),
             Vector3(1.0f, 0.02f, 0), false, true},
        };
        for (const Shot& shot : shots)
        {
            SCOPED_TRACE(shot.mName);
            ParticleSystem* system = gParticleSystemManager.Load(&client, shot.mName, false);
            ASSERT_NE(system, nullptr);
            system->SetPosition(place);
            for (float time = 0; time < shot.mSeconds; time += 1.0f / 30)
                system->Update(1.0f / 30);
            Matrix view, projection, viewProjection;
            const Vector3 eye = place + shot.mEye, look = place + Vector3(0, shot.mShows.y, 0), up(0, 1, 0);
            MatrixLookAtLH(&view, &eye, &look, &up);
            MatrixPerspectiveFovLH(&projection, 1.0f, 1.0f, 0.1f, 50.0f);
            MatrixMultiply(&viewProjection, &view, &projection);
            device->SetTransformationView(view);
            device->SetTransformationProjection(projection);
            ASSERT_TRUE(device->SceneBegin());
            device->SceneClear(0xFF000000);
            system->Render(MakeRenderContext(device.get()), shot.mPass);
            device->SceneEnd();
            std::vector<uint32_t> pixels;
            unsigned width = 0, height = 0;
            ASSERT_TRUE(device->ReadPixels(pixels, width, height));
            ASSERT_EQ(pixels.size(), size_t(width) * height);
            const Seen effect = SeenAround(pixels, width, height, viewProjection, place + shot.mShows, shot.mThin);
            const Seen corner = SeenAround(pixels, width, height, viewProjection, place + Vector3(-3, 3, 0), true);
            EXPECT_EQ(corner.r + corner.g + corner.b, 0) << "the effect reaches the corner";
            const std::string colour =
                std::to_string(effect.r) + " " + std::to_string(effect.g) + " " + std::to_string(effect.b);
            if (shot.mGreen)
            {
                EXPECT_GT(effect.g, 60) << colour;
                EXPECT_GT(effect.g, effect.r + 20) << colour;
                EXPECT_GT(effect.g, effect.b + 20) << colour;
            }
            else
            {
                EXPECT_GT(effect.r, 120) << colour;
                EXPECT_GT(effect.r, effect.b + 50) << colour;
            }
            system->Release();
        }
        gParticleSystemManager.Clear();
        ReleaseRendererPrograms();
        gRendererState = RendererState();
        gApplication.mDevice = nullptr;
    }
    DestroyProgramWindow(window);
    GetStorage()->SetRoot("");
}
