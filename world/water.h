#pragma once

class Device3D;
class PixelShader;
struct RenderContext;
class Texture;
class TriangleList;
class VertexShader;
class World;

// The water plane of a drawing world: one quad over the whole level a
// little below height 0, showing the reflection the renderer drew of the
// mirrored scene, rippled by two bump maps, its height bobbing with the
// wave phase. Client and editor worlds make one; a server world has none.
// Its programs and textures are taken from the device at the first drawing,
// so that a world made before the device (or without one) costs nothing.
class Water
{
public:
    static constexpr float kRestHeight = -0.1f;
    // The phase starts again after this many seconds.
    static constexpr float kPhasePeriod = 2.2f;

    explicit Water(World* world);
    ~Water();
    Water(const Water&) = delete;
    Water& operator=(const Water&) = delete;

    // Advances the phase by the world's step and draws the quad over what
    // the scene holds (blended, without writing depth).
    void Render(const RenderContext& context);
    // The height of the plane at the current phase.
    float GetSurfaceHeight() const;

    float mPhase = 0.0f;
    float mHeight = kRestHeight;
    Texture* mBump1 = nullptr;
    Texture* mBump2 = nullptr;
    VertexShader* mVertexShader = nullptr;
    PixelShader* mPixelShader = nullptr;
    TriangleList* mQuad = nullptr;

private:
    void Acquire(Device3D* device);

    World* mWorld;
    Device3D* mDevice = nullptr;
};
