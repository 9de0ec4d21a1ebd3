/*
 * Fits shadow projections to what the camera sees and draws creature outlines into a shared atlas.
 * Split depths cut the view distance into four ranges; a range's corners go from view space
 * through world space into light space, where they are boxed together with the casters. An
 * inverted box stands for nothing found. The atlas pass sorts visible casters by distance, records
 * a cell in each of the nearest sixteen, then puts the transforms and the render pass back.
 */
#include "app/settings.h"
#include "client/renderer.h"
#include "creatures/creature.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/renderTarget.h"
#include "util/math/vector3.h"
#include "world/renderContext.h"
#include "world/world.h"

#include <cmath>

ShadowState gShadowState;

// Each inner split is the mean of a logarithmic and an even division. From 1 to 16 the logarithmic
// depths are 2, 4, 8 and the even ones 4.75, 8.5, 12.25, giving 3.375, 6.25, 10.125 and 16. The
// near depth must be above zero.
void ComputeShadowSplits(float out[4], float nearDepth, float farDepth)
{
    const float ratio = farDepth / nearDepth;
    out[3] = farDepth;
    for (int k = 1; k <= 3; ++k)
    {
        const float fraction = float(k) / 4.0f;
        const float logarithmic = nearDepth * std::pow(ratio, fraction);
        const float even = nearDepth + (farDepth - nearDepth) * fraction;
        out[k - 1] = (logarithmic + even) * 0.5f;
    }
}

// The corners are in view space, looking along +z: four near, then four far, each set running
// clockwise from the top left. With fov at a quarter pi and depth 10, the half height is 7.07 and
// the half width 9.43.
void GetFrustumSliceCorners(float fov, float, float nearDepth, float farDepth, Vector3 out[8])
{
    // The height is that of the unit forward vector pitched up by the whole
    // angle, and the width always 4/3 of it.
    const float s = std::sin(fov);
    const float depths[2] = {nearDepth, farDepth};
    for (int i = 0; i < 2; ++i)
    {
        const float d = depths[i];
        const float h = s * d, w = 4.0f / 3.0f * s * d;
        out[4 * i + 0] = Vector3(-w, h, d);
        out[4 * i + 1] = Vector3(w, h, d);
        out[4 * i + 2] = Vector3(w, -h, d);
        out[4 * i + 3] = Vector3(-w, -h, d);
    }
}

BoundingBox EmptyBox()
{
    return BoundingBox(Vector3(1e9f, 1e9f, 1e9f), Vector3(-1e9f, -1e9f, -1e9f));
}

void ExpandBoxByPoint(BoundingBox& box, const Vector3& point)
{
    box.min.x = std::fmin(box.min.x, point.x);
    box.min.y = std::fmin(box.min.y, point.y);
    box.min.z = std::fmin(box.min.z, point.z);
    box.max.x = std::fmax(box.max.x, point.x);
    box.max.y = std::fmax(box.max.y, point.y);
    box.max.z = std::fmax(box.max.z, point.z);
}

// The other box must hold something: the corners of an empty one would stretch this box to 1e9
// both ways.
void ExpandBoxByBox(BoundingBox& box, const BoundingBox& other)
{
    ExpandBoxByPoint(box, other.min);
    ExpandBoxByPoint(box, other.max);
}

void ComputeLightMatrices(const Matrix& inverseView, const BoundingBox& casters, float nearDepth, float farDepth,
                          Matrix* view, Matrix* projection, Matrix* viewProjection)
{
    Vector3 light(-gSettings.mLightPosition[0], -gSettings.mLightPosition[1], -gSettings.mLightPosition[2]);
    if (Vec3Length(&light) < 1e-6f)
        light = Vector3(0, -1, 0);
    Vec3Normalize(&light, &light);
    // Any axis across the light gives an up vector; x unless the light runs
    // along it, where the cross product would vanish.
    Vector3 across(1, 0, 0), a, b, up;
    if (std::fabs(light.x) > 0.99f)
        across = Vector3(0, 0, 1);
    // The up vector comes out as -a. Light straight down gives a = (0, 0, 1), b = (1, 0, 0) and up
    // = (0, 0, -1).
    Vec3Cross(&a, &light, &across);
    Vec3Normalize(&a, &a);
    Vec3Cross(&b, &a, &light);
    Vec3Cross(&up, &b, &light);
    const Vector3 eye(-light.x, -light.y, -light.z), at(0, 0, 0);
    MatrixLookAtLH(view, &eye, &at, &up);

    Vector3 corners[8];
    GetFrustumSliceCorners(3.14159265f / 4.0f, 4.0f / 3.0f, nearDepth, farDepth, corners);
    BoundingBox slice = EmptyBox();
    for (const Vector3& corner : corners)
    {
        Vector3 world, inLight;
        Vec3TransformCoord(&world, &corner, &inverseView);
        Vec3TransformCoord(&inLight, &world, view);
        ExpandBoxByPoint(slice, inLight);
    }
    BoundingBox box = slice;
    // Without a caster the slice alone decides: the intersection with an
    // empty box would turn the projection inside out.
    if (casters.min.x <= casters.max.x && casters.min.y <= casters.max.y && casters.min.z <= casters.max.z)
    {
        Vector3 casterCorners[8];
        casters.GetCorners(casterCorners);
        BoundingBox inLightBox = EmptyBox();
        for (const Vector3& corner : casterCorners)
        {
            Vector3 inLight;
            Vec3TransformCoord(&inLight, &corner, view);
            ExpandBoxByPoint(inLightBox, inLight);
        }
        // Sideways the box shrinks to the overlap, so the map's resolution goes where a shadow can
        // fall. In depth it holds both, since a caster nearer the light still shades the slice.
        // Slice x -10 to 10 with casters -4 to 20 gives -4 to 10; slice z 5 to 30 with casters -2
        // to 12 gives -2 to 30.
        box.min.x = std::fmax(slice.min.x, inLightBox.min.x);
        box.min.y = std::fmax(slice.min.y, inLightBox.min.y);
        box.max.x = std::fmin(slice.max.x, inLightBox.max.x);
        box.max.y = std::fmin(slice.max.y, inLightBox.max.y);
        box.min.z = std::fmin(slice.min.z, inLightBox.min.z);
        box.max.z = std::fmax(slice.max.z, inLightBox.max.z);
        // Casters and slice apart: nothing can shadow the slice, keep the
        // slice's own box rather than an inverted one.
        if (box.min.x >= box.max.x || box.min.y >= box.max.y)
            box = slice;
    }
    MatrixOrthoOffCenterLH(projection, box.min.x, box.max.x, box.min.y, box.max.y, box.min.z, box.max.z);
    MatrixMultiply(viewProjection, view, projection);
}

Array<Creature*> gShadowAtlasCreatures;

void RenderCreatureShadowAtlas(const RenderContext& context, World* world, const Vector3& eye)
{
    Device3D* device = context.mDevice;
    gShadowAtlasCreatures.Clear();
    RenderTarget* atlas = gFrameTargets.mCreatureShadows;
    if (world == nullptr || atlas == nullptr)
        return;
    Creature* player = context.mPlayer;
    const SortedRenderList& list = gRenderList;
    auto distance2 = [&](const Creature* c)
    {
        const Vector3 d = c->mPosition - eye;
        return d.x * d.x + d.y * d.y + d.z * d.z;
    };
    for (Creature* creature : world->mCreatures)
    {
        const bool visible = player != nullptr ? player->CanSee(creature) : creature->mInvisible == 0;
        if (!creature->mCastsShadow)
        {
            // A negative top marks a creature without a cell; real cells have tops from 0 to 0.75.
            creature->mShadowMapRegion[1] = -1.0f;
            continue;
        }
        // The frustum is the last frame's: the visible set comes after.
        if (!visible || (list.mHasFrustum && list.mFrustum.ClassifyBox(creature->mBoundingBox) == Frustum::kOutside))
            continue;
        // Insertion keeps the nearest first, which decides who gets a cell below. Equal distances
        // go after those already there.
        unsigned at = 0;
        while (at < gShadowAtlasCreatures.Size() && distance2(gShadowAtlasCreatures[at]) <= distance2(creature))
            ++at;
        gShadowAtlasCreatures.Insert(at, creature);
    }
    const Matrix view = device->GetViewMatrix(), projection = device->GetProjectionMatrix();
    if (!atlas->SceneBegin())
        return;
    device->SceneClear(0, true, false, false);
    Vector3 light = world->mLightDirection, a, b;
    if (Vec3Length(&light) < 1e-6f)
        light = Vector3(0, -1, 0);
    Vec3Normalize(&light, &light);
    const Vector3 across(-1, 0, 0);
    // In the cell views a is the up axis and b the right axis. Light along x leaves a without
    // length, so z replaces it.
    Vec3Cross(&a, &light, &across);
    if (Vec3Length(&a) < 1e-6f)
        a = Vector3(0, 0, 1);
    Vec3Normalize(&a, &a);
    Vec3Cross(&b, &a, &light);
    RendererState& r = context.Renderer();
    const int pass = r.mRenderPass;
    r.mRenderPass = RENDER_PASS_CREATURE_SHADOW_CASTERS;
    device->SetD3DRenderState(RenderStateId::ScissorTestEnable, 1);
    // Only the alpha holds the creatures' outlines.
    device->SetD3DRenderState(RenderStateId::ColourWriteEnable, 8);
    const float size = float(atlas->GetWidth());
    for (unsigned k = 0; k < gShadowAtlasCreatures.Size(); ++k)
    {
        Creature* creature = gShadowAtlasCreatures[k];
        if (k >= 16)
        {
            creature->mShadowMapRegion[1] = -1.0f;
            continue;
        }
        const float left = float(k % 4) * 0.25f, top = float(k / 4) * 0.25f;
        creature->mShadowMapRegion[0] = left;
        creature->mShadowMapRegion[1] = top;
        creature->mShadowMapRegion[2] = left + 0.25f;
        creature->mShadowMapRegion[3] = top + 0.25f;
        const BoundingBox& box = creature->mBoundingBox;
        Vector3 centre;
        box.GetCenter(&centre);
        // These are the cell centre's offsets from the atlas centre. Cell 6 has left 0.5 and top
        // 0.25, so cu is 0.125 and cv is -0.125.
        const float cu = left + 0.125f - 0.5f, cv = top + 0.125f - 0.5f;
        const float dy = box.max.y - box.min.y, dz = box.max.z - box.min.z;
        // The view spans four times the creature's size, so the creature takes about one cell. A
        // box 2 wide gives w2 = 8; height 3 and depth 4 have the diagonal 5 and give w1 = 20. The
        // floor keeps a flat box from making a projection without size.
        const float w1 = std::fmax(std::sqrt(dy * dy + dz * dz) / 0.25f, 0.01f);
        const float w2 = std::fmax((box.max.x - box.min.x) / 0.25f, 0.01f);
        // The point the atlas centre looks at, so that the creature falls
        // into its own cell.
        const Vector3 target = centre + a * (cv * w1) - b * (cu * w2);
        // The target moved only across the light, so the creature's centre stays at depth 50, the
        // middle of the projection's range.
        const Vector3 from = target - light * 50.0f;
        Matrix cellView, cellProjection;
        MatrixOrthoLH(&cellProjection, w2, w1, 0.1f, 100.0f);
        MatrixLookAtLH(&cellView, &from, &target, &a);
        device->SetTransformationView(cellView);
        device->SetTransformationProjection(cellProjection);
        // One texel is left out on each side to keep neighbouring outlines apart. In an atlas 1024
        // wide, cell 0 is drawn from 1 to 255.
        const float inset = 1.0f / size;
        device->SetScissorRect(int((left + inset) * size), int((top + inset) * size),
                               int((left + 0.25f - inset) * size), int((top + 0.25f - inset) * size));
        creature->Render(context, RENDER_PASS_CREATURE_SHADOW_CASTERS);
    }
    device->SetD3DRenderState(RenderStateId::ColourWriteEnable, 15);
    device->SetD3DRenderState(RenderStateId::ScissorTestEnable, 0);
    atlas->SceneEnd();
    r.mRenderPass = pass;
    device->SetTransformationView(view);
    device->SetTransformationProjection(projection);
}
