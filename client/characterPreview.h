#pragma once

#include "platform/graphics/device3D.h"
#include "util/math/matrix.h"
#include "util/math/vector3.h"

#include <cstdint>
#include <string>
#include <vector>

class Creature;
struct RenderContext;
class RenderTarget;
class Texture;
class TriangleList;
class World;

// Where a preview looks from, and how it projects: a perspective with a
// vertical field of view, or (field of view 0) an orthographic view of the
// given width. The aspect is that of the screen rectangle the picture is
// shown in, so that the figures keep their proportions there.
struct PreviewView
{
    Vector3 mEye = Vector3(0, 1, 5);
    Vector3 mTarget = Vector3(0, 1, 0);
    Vector3 mUp = Vector3(0, 1, 0);
    float mFieldOfView = 0.7853982f;
    float mOrthographicWidth = 10.0f;
    float mAspect = 1.0f;
    float mNear = 0.1f;
    float mFar = 100.0f;
};

// A few characters drawn lit, away from any game: each figure is a class's
// creature file (its mesh, skeleton, idle animation and the equipment the
// file gives it), in a world of the preview's own without level or server.
// The figures are drawn into a picture of the preview's own, which the
// screen then shows in a rectangle of its choice.
//
// Everything it holds came from one device. When that device has gone (or
// another has taken its place) the picture and the figures' meshes and
// textures are forgotten, never given back to it, and the figures are
// loaded again for the device of the day when they are next drawn.
class CharacterPreview
{
public:
    // The picture is size x size pixels.
    explicit CharacterPreview(unsigned pictureSize = 1024);
    ~CharacterPreview();
    CharacterPreview(const CharacterPreview&) = delete;
    CharacterPreview& operator=(const CharacterPreview&) = delete;

    // A figure of the class (its file is data/creatures/<className>.xml)
    // with the name, in the team of that name. Its index; -1 when there is
    // no device to draw with, and -1 with a log line when the class name is
    // not a plain word or the file does not load.
    int AddClass(const char* className, const char* name, const char* teamName);
    unsigned GetCount() const { return unsigned(mFigures.size()); }
    // Null while the figure has no creature (between a device change and
    // the next drawing).
    Creature* GetCreature(unsigned index) const;
    const std::string& GetClassName(unsigned index) const;

    // Where the figure stands and which way it faces (0: towards +z).
    void Place(unsigned index, const Vector3& position, float yaw);
    // 1 opaque; below, the figure is drawn see-through after the opaque ones.
    void SetOpacity(unsigned index, float opacity);
    // A highlighted figure is lit evenly and a little brighter.
    void SetHighlighted(unsigned index, bool highlighted);
    // A dark round shadow on the ground (y 0) under the figures, strongest
    // at its centre and gone at its rim; radius 0 (the default) for none.
    void SetGroundShadow(const Vector3& centre, float radius);
    // Plays the figure's animation script of that name once; false when the
    // figure has none.
    bool PlayPose(unsigned index, const char* scriptName);

    // Runs the world's tick: the figures' animations and what they started.
    void Update(float dt);
    // Draws the figures into the picture as the view sees them; false when
    // nothing could be drawn (no device, or its target cannot be drawn into).
    bool Render(Device3D* device, const PreviewView& view);
    // Shows the picture last drawn in the screen rectangle, its alpha scaled.
    void Draw(Device3D* device, const FloatRect& rect, float alpha);

    // The screen point, in the rectangle the picture is shown in, of a point
    // of the preview's world as the last Render saw it; false behind the eye.
    bool Project(const Vector3& point, const FloatRect& rect, float& x, float& y) const;
    // The nearest figure whose drawn box covers the screen point, or -1.
    int Pick(const FloatRect& rect, float x, float y) const;

    // The picture's target (null before the first Render), for its pixels.
    RenderTarget* GetTarget() const { return mTarget; }
    World* GetWorld() const { return mWorld; }

    // Lets go of the figures, their world and the picture.
    void Release();

private:
    struct Figure
    {
        std::string mClassName;
        std::string mName;
        std::string mTeamName;
        Creature* mCreature = nullptr;
        Vector3 mPosition = Vector3(0, 0, 0);
        float mYaw = 0.0f;
        float mOpacity = 1.0f;
        bool mHighlighted = false;
    };

    Creature* LoadFigure(const Figure& figure);
    // Forgets what a device that is not this one gave, and reloads the
    // figures for this one.
    void FollowDevice(Device3D* device);
    void DropResources(bool deviceAlive);
    void DrawFigure(const RenderContext& context, Figure& figure);
    void DrawGroundShadow(Device3D* device);

    unsigned mPictureSize;
    std::vector<Figure> mFigures;
    World* mWorld = nullptr;
    RenderTarget* mTarget = nullptr;
    // The white picture the lit programs read where a level would cast its
    // clouds' shadows.
    Texture* mWhite = nullptr;
    Device3D* mDevice = nullptr;
    uint64_t mDeviceSerial = 0;
    Matrix mViewProjection;
    Vector3 mShadowCentre = Vector3(0, 0, 0);
    float mShadowRadius = 0.0f;
    // The shadow's triangles, made on first use (plain memory, no device's).
    TriangleList* mShadowDisc = nullptr;
};
