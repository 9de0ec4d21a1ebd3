/*
 * Draws creatures into a texture of its own, which a screen shows in a rectangle and can pick from
 * with the mouse. AddClass loads figures into a private world, Update animates them and Render
 * fills the picture. Draw puts that picture on the screen, while Project and Pick use the matrix
 * Render stored, so they answer for its view. Each Figure keeps class, name, team and place apart
 * from its creature, so FollowDevice can drop everything tied to an old device and load the
 * creatures again under the same indices.
 */
#include "client/characterPreview.h"

#include "app/application.h"
#include "app/settings.h"
#include "client/renderer.h"
#include "creatures/creature.h"
#include "platform/graphics/renderTarget.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"
#include "util/log.h"
#include "util/string.h"
#include "world/renderContext.h"
#include "world/sortedRenderList.h"
#include "world/world.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <cstring>

namespace
{
// Class names come from the master server's replies and become a file
// name: only a plain word may, so that no reply reaches another folder.
bool IsPlainClassName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || std::strlen(name) > 64)
        return false;
    // Dots and slashes fail here, so "../x" is refused. The cast matters because isalnum is
    // undefined for negative char values.
    for (const char* c = name; *c != '\0'; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_')
            return false;
    return true;
}

// The light of the settings, or where a program runs without settings
// (all zero), a plain white light over a soft ambience.
void PreviewLight(float light[4], float ambience[4])
{
    bool unlit = true;
    // Only the three colour channels decide; the fourth is not looked at, yet it is copied with
    // the others when the settings are used.
    for (int i = 0; i < 3; ++i)
        unlit = unlit && gSettings.mLightColor[i] == 0.0f && gSettings.mAmbience[i] == 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        light[i] = unlit ? 1.0f : gSettings.mLightColor[i];
        ambience[i] = unlit ? (i == 3 ? 1.0f : 0.4f) : gSettings.mAmbience[i];
    }
}

// What the preview changes of the renderer's shared state while it draws,
// put back afterwards so that the game's frame finds its own.
struct SavedRendererState
{
    explicit SavedRendererState(Device3D* device)
        : mDevice(device), mView(device->GetViewMatrix()), mProjection(device->GetProjectionMatrix()),
          mState(gRendererState)
    {
    }
    // Puts back just the fields that Render sets, not the whole state. Whoever makes Render change
    // another field has to add it here, or the change leaks into the game's frame.
    ~SavedRendererState()
    {
        RendererState& r = gRendererState;
        r.mPreview = mState.mPreview;
        r.mCameraPosition = mState.mCameraPosition;
        r.mCloudShadowTexture = mState.mCloudShadowTexture;
        r.mSceneShadowMap = mState.mSceneShadowMap;
        r.mRenderPass = mState.mRenderPass;
        r.mMirrored = mState.mMirrored;
        r.mNoCulling = mState.mNoCulling;
        mDevice->SetTransformationView(mView);
        mDevice->SetTransformationProjection(mProjection);
    }
    // A copy would put the state back a second time, at a moment of its own.
    SavedRendererState(const SavedRendererState&) = delete;
    SavedRendererState& operator=(const SavedRendererState&) = delete;

    Device3D* mDevice;
    Matrix mView;
    Matrix mProjection;
    RendererState mState;
};
} // namespace

CharacterPreview::CharacterPreview(unsigned pictureSize) : mPictureSize(pictureSize)
{
    assert(pictureSize > 0 && "a preview needs a picture of some size");
    // Project then has a defined matrix even before the first Render.
    MatrixIdentity(&mViewProjection);
}

CharacterPreview::~CharacterPreview()
{
    Release();
    // The disc is not among the resources dropped with a device; it is kept across device changes
    // and freed only here.
    delete mShadowDisc;
}

int CharacterPreview::AddClass(const char* className, const char* name, const char* teamName)
{
    if (!IsPlainClassName(className))
    {
        LogWarning("A character's class \"%s\" is not a class name; it has no figure",
                   className != nullptr ? className : "");
        return -1;
    }
    Device3D* device = gApplication.mDevice;
    if (device == nullptr)
        return -1;
    // Has to come before the loading: it may delete the world, and a creature not yet listed in
    // mFigures would be left behind in it.
    FollowDevice(device);
    Figure figure;
    figure.mClassName = className;
    figure.mName = name != nullptr ? name : "";
    figure.mTeamName = teamName != nullptr ? teamName : "";
    figure.mCreature = LoadFigure(figure);
    // A figure that fails at first gets no slot. One that fails when loaded again keeps its slot
    // with a null creature, so the other indices do not shift.
    if (figure.mCreature == nullptr)
        return -1;
    mFigures.push_back(figure);
    return int(mFigures.size()) - 1;
}

Creature* CharacterPreview::LoadFigure(const Figure& figure)
{
    // The first figure creates the world and later ones share it; after DropResources the next
    // load makes a new one.
    if (mWorld == nullptr)
        mWorld = new World(World::kClient);
    const std::string file = "data/creatures/" + figure.mClassName + ".xml";
    Creature* creature = new Creature(mWorld);
    // A creature that fails to load is not in the world yet, so releasing it is enough.
    if (!creature->Load(file.c_str()))
    {
        LogWarning("The figure of class \"%s\" cannot be loaded from %s", figure.mClassName.c_str(), file.c_str());
        creature->Release();
        return nullptr;
    }
    if (!figure.mTeamName.empty())
        creature->SetTeam(mWorld->GetTeam(figure.mTeamName.c_str()));
    // The creature's name is a heap array, so the old one is freed before the duplicate takes its
    // place.
    delete[] creature->mName;
    creature->mName = StringDuplicate(figure.mName.c_str());
    // Taken from the figure, so one loaded again stands where Place last put it.
    creature->SetPosition(figure.mPosition);
    creature->SetRotation(figure.mYaw);
    mWorld->AddObject(creature);
    // Once posed, so that its first picture is not the bind pose.
    creature->Update(0.1f);
    return creature;
}

Creature* CharacterPreview::GetCreature(unsigned index) const
{
    // Null stands both for an index past the end and for a figure whose creature could not be
    // loaded again.
    return index < mFigures.size() ? mFigures[index].mCreature : nullptr;
}

const std::string& CharacterPreview::GetClassName(unsigned index) const
{
    // Static because a reference is returned; a local string would be gone by the time the caller
    // reads it.
    static const std::string kNone;
    return index < mFigures.size() ? mFigures[index].mClassName : kNone;
}

void CharacterPreview::Place(unsigned index, const Vector3& position, float yaw)
{
    if (index >= mFigures.size())
        return;
    Figure& figure = mFigures[index];
    // Stored even without a creature: Update puts figures back to these values, and LoadFigure
    // starts from them.
    figure.mPosition = position;
    figure.mYaw = yaw;
    if (figure.mCreature != nullptr)
    {
        figure.mCreature->SetPosition(position);
        figure.mCreature->SetRotation(yaw);
    }
}

void CharacterPreview::SetOpacity(unsigned index, float opacity)
{
    // Anything below 1 makes the figure see-through, which also moves it behind the opaque ones in
    // Render's order. An opacity of 1.7 becomes 1, and an unknown index is ignored.
    if (index < mFigures.size())
        mFigures[index].mOpacity = std::clamp(opacity, 0.0f, 1.0f);
}

void CharacterPreview::SetHighlighted(unsigned index, bool highlighted)
{
    if (index < mFigures.size())
        mFigures[index].mHighlighted = highlighted;
}

void CharacterPreview::SetGroundShadow(const Vector3& centre, float radius)
{
    // Only x and z are used, since the disc always lies at height 0. A radius of 0 or less turns
    // the shadow off.
    mShadowCentre = centre;
    mShadowRadius = std::max(radius, 0.0f);
}

void CharacterPreview::DrawGroundShadow(Device3D* device)
{
    if (mShadowRadius <= 0.0f)
        return;
    // A fan of wedges: the centre dark and two thirds opaque, the rim clear.
    constexpr unsigned kWedges = 64;
    struct Vertex
    {
        float mX, mY, mZ;
        uint32_t mColour;
    };
    // Made at the first use and kept, while its vertices are written anew for each picture because
    // centre and radius may have changed. 64 wedges need 64 rim vertices and the centre.
    if (mShadowDisc == nullptr)
        mShadowDisc = new TriangleList(kWedges, kWedges + 1, 0x42);
    // The cast below relies on this layout of three floats and a colour, 16 bytes in all.
    assert(mShadowDisc->mVertexStride == sizeof(Vertex) && "the shadow's vertices are a position and a colour");
    Vertex* vertices = reinterpret_cast<Vertex*>(mShadowDisc->mVertices);
    vertices[0] = Vertex{mShadowCentre.x, 0.0f, mShadowCentre.z, 0xAA000000u};
    for (unsigned i = 0; i < kWedges; ++i)
    {
        const float angle = 6.2831855f * float(i) / float(kWedges);
        vertices[i + 1] = Vertex{mShadowCentre.x + mShadowRadius * std::sin(angle), 0.0f,
                                 mShadowCentre.z + mShadowRadius * std::cos(angle), 0x00000000u};
        mShadowDisc->mTriangles[3 * i] = 0;
        mShadowDisc->mTriangles[3 * i + 1] = uint16_t(i + 1);
        // The remainder closes the circle: wedge 63 joins vertex 64 to 64 % 64 + 1 = 1, the first
        // on the rim.
        mShadowDisc->mTriangles[3 * i + 2] = uint16_t((i + 1) % kWedges + 1);
    }
    mShadowDisc->mNumVertices = kWedges + 1;
    mShadowDisc->mNumTriangles = kWedges;
    Matrix identity;
    MatrixIdentity(&identity);
    device->SetTransformationWorld(identity);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetTexture(0, nullptr);
    // Remembered and put back at the end, because the figures are drawn right after with the same
    // texture stages.
    const int colourOps[2] = {device->GetState().mStages[0].mColourOp, device->GetState().mStages[1].mColourOp};
    device->SetTextureStageColorOp(0, TextureOp::SelectDiffuse);
    device->SetTextureStageColorOp(1, TextureOp::Disable);
    device->SetCullMode(CullMode::None);
    device->Alpha(true);
    device->SetAlphaCompare(0);
    device->SetBlendMode(BlendMode::Default);
    // The figures stand on it, so it hides nothing of them.
    device->ZWrite(false);
    device->Render(mShadowDisc);
    device->ZWrite(true);
    device->SetTextureStageColorOp(0, colourOps[0]);
    device->SetTextureStageColorOp(1, colourOps[1]);
}

bool CharacterPreview::PlayPose(unsigned index, const char* scriptName)
{
    Creature* creature = GetCreature(index);
    // Looked up before anything is stopped, so an unknown pose leaves the figure as it is.
    if (creature == nullptr || scriptName == nullptr || creature->GetAnimationScript(scriptName, false) == nullptr)
        return false;
    // Stopped first, so that a pose still running starts over.
    creature->StopAnimationScript(scriptName);
    creature->PlayAnimationScriptByName(scriptName, 1.0f);
    return true;
}

void CharacterPreview::Update(float dt)
{
    if (mWorld == nullptr)
        return;
    mWorld->Update(dt);
    // The tick may have turned or moved them (a pose that steps): they stand
    // where the screen put them.
    for (Figure& figure : mFigures)
        if (figure.mCreature != nullptr)
        {
            figure.mCreature->SetPosition(figure.mPosition);
            figure.mCreature->SetRotation(figure.mYaw);
        }
}

void CharacterPreview::FollowDevice(Device3D* device)
{
    // The pointer alone is not enough, as a new device can be given the address of a deleted one;
    // the serial tells them apart.
    const bool same = mDevice == device && Device3D::IsAlive(mDevice, mDeviceSerial);
    if (same)
        return;
    if (mDevice != nullptr)
    {
        DropResources(Device3D::IsAlive(mDevice, mDeviceSerial));
        if (device != nullptr)
            LogInfo("The character previews load their figures again for a new device");
    }
    mDevice = device;
    mDeviceSerial = device != nullptr ? device->GetSerial() : 0;
    // Figures are loaded only on the application's own device. With another one their creatures
    // stay null, and drawing and picking pass over them.
    if (device == nullptr || device != gApplication.mDevice)
        return;
    for (Figure& figure : mFigures)
        figure.mCreature = LoadFigure(figure);
}

void CharacterPreview::DropResources(bool deviceAlive)
{
    for (Figure& figure : mFigures)
    {
        if (figure.mCreature == nullptr)
            continue;
        // The world must still exist for this, so it is deleted after the loop. A creature is only
        // ever made together with a world, so mWorld is not null here.
        mWorld->RemoveObject(figure.mCreature);
        figure.mCreature->Release();
        figure.mCreature = nullptr;
    }
    delete mWorld;
    mWorld = nullptr;
    // A target outlives its device safely: the device let go of its side.
    delete mTarget;
    mTarget = nullptr;
    // The texture goes back through the device it came from, which is possible only while that
    // device lives; the pointer is cleared in both cases.
    if (mWhite != nullptr && deviceAlive)
        mDevice->Release(mWhite);
    mWhite = nullptr;
}

void CharacterPreview::Release()
{
    DropResources(mDevice != nullptr && Device3D::IsAlive(mDevice, mDeviceSerial));
    // Unlike a device change, this forgets the figures themselves, so indices handed out before no
    // longer hold.
    mFigures.clear();
    mDevice = nullptr;
    mDeviceSerial = 0;
}

void CharacterPreview::DrawFigure(const RenderContext& context, Figure& figure)
{
    Creature* creature = figure.mCreature;
    if (creature == nullptr)
        return;
    float light[4], ambience[4];
    // Worked out for each figure and written into the shared sky dome before its drawing, so the
    // highlight of one does not carry over to the next.
    PreviewLight(light, ambience);
    if (figure.mHighlighted)
        for (int i = 0; i < 4; ++i)
            light[i] = ambience[i] = i == 3 ? 1.0f : 0.9f;
    std::memcpy(mWorld->mSkyDome.mLightColor, light, sizeof(light));
    std::memcpy(mWorld->mSkyDome.mAmbience, ambience, sizeof(ambience));
    creature->mFade = figure.mOpacity;
    creature->mIsTranslucent = figure.mOpacity < 1.0f;
    creature->Render(context, RENDER_PASS_SCENE);
}

bool CharacterPreview::Render(Device3D* device, const PreviewView& view)
{
    if (device == nullptr)
        return false;
    // Comes before the target and the texture are made, because a change of device throws both
    // away.
    FollowDevice(device);
    if (mTarget == nullptr)
        mTarget = new RenderTarget(device, mPictureSize, mPictureSize, RenderTarget::kColour);
    if (mWhite == nullptr)
        mWhite = device->GetTexture("system/textures/white.dds");

    Matrix viewMatrix, projection;
    MatrixLookAtLH(&viewMatrix, &view.mEye, &view.mTarget, &view.mUp);
    const float aspect = view.mAspect > 0.0f ? view.mAspect : 1.0f;
    // A field of view above 0 gives perspective. Otherwise the view is orthographic and its height
    // follows from the width: width 4 at aspect 2 is 2 high.
    if (view.mFieldOfView > 0.0f)
        MatrixPerspectiveFovLH(&projection, view.mFieldOfView, aspect, view.mNear, view.mFar);
    else
        MatrixOrthoLH(&projection, view.mOrthographicWidth, view.mOrthographicWidth / aspect, view.mNear, view.mFar);
    // Kept in the object for Project and Pick, which have to place points as the picture shows
    // them.
    MatrixMultiply(&mViewProjection, &viewMatrix, &projection);
    if (!mTarget->SceneBegin())
        return false;

    // Has to stand before the first change below. Its destructor runs when the function returns,
    // so the old state is back only after SceneEnd.
    SavedRendererState saved(device);
    RenderContext context = MakeRenderContext(device);
    // Without settings (a program that read none) the light comes from
    // above and in front, as the shipped settings have it.
    if (context.mLightPosition == Vector3(0, 0, 0))
        context.mLightPosition = Vector3(0, 0.8f, 0.6f);
    RendererState& r = context.Renderer();
    // No culling, no shadow map and no clouds' shadows: the figures stand
    // in a light of their own.
    r.mPreview = true;
    r.mNoCulling = true;
    r.mCameraPosition = view.mEye;
    r.mCloudShadowTexture = mWhite;
    r.mSceneShadowMap = nullptr;
    r.mRenderPass = RENDER_PASS_SCENE;
    r.mMirrored = false;
    device->SetTransformationView(viewMatrix);
    device->SetTransformationProjection(projection);
    device->SceneClear(0, true, true, true);
    device->SetD3DRenderState(RenderStateId::ClipPlaneEnable, 0);
    device->Fog(false);
    for (int stage = 0; stage < 5; ++stage)
        device->SetTextureFilterMode(stage, TextureFilter::Trilinear);

    // Drawn first: it writes no depth, so the figures that follow simply cover it.
    DrawGroundShadow(device);
    // Opaque figures first; see-through ones after them, the farthest first,
    // so that they blend over what stands behind them.
    std::vector<Figure*> order;
    // Pointers are sorted instead of mFigures, because the callers' indices are positions in it.
    for (Figure& figure : mFigures)
        order.push_back(&figure);
    // The squared distance gives the same order without a square root.
    auto depth = [&](const Figure* figure)
    {
        const Vector3 d = figure->mPosition - view.mEye;
        return d.x * d.x + d.y * d.y + d.z * d.z;
    };
    // Two opaque figures compare as equal, so the stable sort leaves them in the order they were
    // added. A near one at 0.5, an opaque one and a far one at 0.5 are drawn as opaque, far, near.
    std::stable_sort(order.begin(), order.end(),
                     [&](const Figure* a, const Figure* b)
                     {
                         const bool aSeeThrough = a->mOpacity < 1.0f, bSeeThrough = b->mOpacity < 1.0f;
                         if (aSeeThrough != bSeeThrough)
                             return bSeeThrough;
                         return aSeeThrough && depth(a) > depth(b);
                     });
    for (Figure* figure : order)
        DrawFigure(context, *figure);

    // What the figures started (the particles of a pose) draws over them.
    if (mWorld != nullptr)
    {
        SortedRenderList list;
        list.mNoCulling = true;
        list.SetView(viewMatrix);
        list.mOutlinesObjects = r.mBoundingVolumeDebugMode == 2;
        for (WorldObject* object : mWorld->mObjects)
            object->QueueForRender(&list);
        list.Render(context, RENDER_PASS_SCENE);
        list.Clear();
    }
    mTarget->SceneEnd();
    return true;
}

void CharacterPreview::Draw(Device3D* device, const FloatRect& rect, float alpha)
{
    // Nothing is shown before the first Render, nor on a device other than the one the picture was
    // drawn with.
    if (device == nullptr || mTarget == nullptr || !mTarget->IsValid() || device != mDevice)
        return;
    device->SetTextureFilterMode(0, TextureFilter::Bilinear);
    const ColourARGB colour{std::clamp(alpha, 0.0f, 1.0f), 1.0f, 1.0f, 1.0f};
    device->DrawRect(rect, colour, FloatRect{0.0f, 0.0f, 1.0f, 1.0f}, BlendMode::Default, mTarget->GetTexture(),
                     nullptr, nullptr, 0);
}

bool CharacterPreview::Project(const Vector3& point, const FloatRect& rect, float& x, float& y) const
{
    Vector4 clip;
    Vec3Transform(&clip, &point, &mViewProjection);
    // A point level with the eye or behind it has no place in the picture; x and y then keep the
    // caller's values.
    if (clip.w <= 0.0f)
        return false;
    // Maps -1 to 1 onto the rectangle: 0.5 between 100 and 300 becomes 0.75 of the width, so 250.
    // The y axis is turned over, because clip space points up and the screen down.
    x = rect.mLeft + (clip.x / clip.w * 0.5f + 0.5f) * (rect.mRight - rect.mLeft);
    y = rect.mTop + (0.5f - clip.y / clip.w * 0.5f) * (rect.mBottom - rect.mTop);
    return true;
}

// Expects the rectangle that Draw was given, or the figures are looked for where they are not
// shown. The result is -1 when none is hit.
int CharacterPreview::Pick(const FloatRect& rect, float x, float y) const
{
    int best = -1;
    float bestDepth = 0.0f;
    for (size_t i = 0; i < mFigures.size(); ++i)
    {
        const Creature* creature = mFigures[i].mCreature;
        if (creature == nullptr)
            continue;
        // The walking cylinder, not the drawn box: that one has room for
        // raised weapons and would take clicks meant for a neighbour.
        const Vector3& at = mFigures[i].mPosition;
        const float radius = creature->mAttributes[ATTRIBUTE_RADIUS];
        const float height = creature->mAttributes[ATTRIBUTE_HEIGHT];
        const BoundingBox box(Vector3(at.x - radius, at.y, at.z - radius),
                              Vector3(at.x + radius, at.y + height, at.z + radius));
        // The limits start inside out, so the first corner sets all four.
        float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
        bool seen = true;
        for (int corner = 0; corner < 8 && seen; ++corner)
        {
            // Each bit of the number picks one side: corner 5, binary 101, is the greatest x, the
            // least y and the greatest z.
            const Vector3 point((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                                (corner & 4) ? box.max.z : box.min.z);
            float px = 0.0f, py = 0.0f;
            // One corner that cannot be projected ends the loop and rules the figure out, so the
            // zeros mixed into the limits then do no harm.
            seen = Project(point, rect, px, py);
            left = std::min(left, px);
            right = std::max(right, px);
            top = std::min(top, py);
            bottom = std::max(bottom, py);
        }
        // Left and top belong to the box, right and bottom do not, so a point on the border
        // between two touching boxes hits just one.
        if (!seen || x < left || x >= right || y < top || y >= bottom)
            continue;
        Vector4 clip;
        Vec3Transform(&clip, &mFigures[i].mPosition, &mViewProjection);
        // Where boxes overlap, the smaller w at the feet wins, which in perspective is the nearer
        // figure. On a tie the lower index stays, as in an orthographic view, where w is 1
        // throughout.
        if (best == -1 || clip.w < bestDepth)
        {
            best = int(i);
            bestDepth = clip.w;
        }
    }
    return best;
}
