#pragma once

#include "util/math/matrix.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class Window;
class Device3DBackend;
class Texture;
class TriangleList;
class VertexBuffer;
class IndexBuffer;
class VertexShader;
class PixelShader;
class Device3DResource;
class Direct3DDevice;

// A rectangle in pixels (or texture coordinates), right and bottom exclusive.
struct FloatRect
{
    float mLeft = 0.0f;
    float mTop = 0.0f;
    float mRight = 0.0f;
    float mBottom = 0.0f;
};

// A colour as four floats in the order alpha, red, green, blue (0 to 1).
struct ColourARGB
{
    float mA = 1.0f;
    float mR = 1.0f;
    float mG = 1.0f;
    float mB = 1.0f;
};

// The numbers the game passes for states, and what they mean here.
namespace BlendMode
{
constexpr int Additive = 1; // source + destination
constexpr int None = 2;     // source replaces destination
constexpr int AddAlpha = 3; // source x alpha + destination
constexpr int Default = 4;  // source x alpha + destination x (1 - alpha)
} // namespace BlendMode

namespace CullMode
{
constexpr int Back = 1;  // faces wound counter-clockwise on screen are dropped
constexpr int Front = 2; // the mirror of 1 (reflections)
constexpr int None = 3;
} // namespace CullMode

namespace TextureOp
{
constexpr int SelectTexture = 1;
constexpr int SelectDiffuse = 2; // the colour from the stage before (the vertex colour at stage 0)
constexpr int Modulate = 3;      // texture x the colour from the stage before
constexpr int Add = 4;
constexpr int Modulate2X = 5;
constexpr int Disable = 6; // this stage and those after it do nothing
} // namespace TextureOp

namespace TextureFilter
{
constexpr int Point = 1;
constexpr int Bilinear = 2;
constexpr int Trilinear = 3;
} // namespace TextureFilter

// Sampler state types and values of SetD3DSamplerState.
namespace SamplerState
{
constexpr int AddressU = 1;
constexpr int AddressV = 2;
constexpr int BorderColour = 4;
constexpr int MagFilter = 5;
constexpr int MinFilter = 6;
constexpr int MipFilter = 7;
constexpr int MipLodBias = 8;
constexpr int AddressWrap = 1;
constexpr int AddressMirror = 2;
constexpr int AddressClamp = 3;
constexpr int AddressBorder = 4;
} // namespace SamplerState

// Render states of SetD3DRenderState that the device honours.
namespace RenderStateId
{
constexpr int AlphaReference = 24;
constexpr int FogColour = 34;
constexpr int Ambient = 139;
constexpr int DiffuseMaterialSource = 145;
constexpr int EmissiveMaterialSource = 148;
constexpr int ClipPlaneEnable = 152;
constexpr int ColourWriteEnable = 168;
constexpr int ScissorTestEnable = 174;
} // namespace RenderStateId

constexpr int kTextureStages = 8;
constexpr int kVertexShaderConstants = 256;
constexpr int kPixelShaderConstants = 32;

struct TextureStageState
{
    Texture* mTexture = nullptr;
    int mColourOp = TextureOp::Disable;
    int mAlphaOp = TextureOp::Disable;
    int mFilter = TextureFilter::Bilinear;
    int mAddressU = SamplerState::AddressWrap;
    int mAddressV = SamplerState::AddressWrap;
    uint32_t mBorderColour = 0;
    float mLodBias = 0.0f;
    int mTexCoordIndex = 0;
};

// Everything a draw depends on. The device keeps it for both backends; the
// OpenGL backend applies it at each draw.
struct DeviceState
{
    bool mAlphaBlend = false;
    int mBlendMode = BlendMode::Default;
    bool mLighting = false;
    bool mZRead = true;
    bool mZWrite = true;
    bool mAlphaTest = false;
    int mAlphaReference = 0;
    int mCullMode = CullMode::Back;
    bool mWireframe = false;
    bool mFog = false;
    uint32_t mFogColour = 0;
    int mFogMode = 3;
    float mFogStart = 0.0f;
    float mFogEnd = 1.0f;
    float mFogDensity = 0.0f;
    bool mDiffuseFromVertex = true;
    bool mEmissiveFromVertex = false;
    uint32_t mAmbient = 0;
    unsigned mClipPlaneMask = 0;
    float mClipPlanes[3][4] = {};
    unsigned mColourWriteMask = 15;
    bool mScissorTest = false;
    int mScissor[4] = {0, 0, 0, 0}; // left, top, right, bottom in pixels
    Matrix mWorld;
    Matrix mView;
    Matrix mInverseView;
    Matrix mProjection;
    TextureStageState mStages[kTextureStages];
    VertexShader* mVertexShader = nullptr;
    PixelShader* mPixelShader = nullptr;
    float mVertexConstants[kVertexShaderConstants][4] = {};
    float mPixelConstants[kPixelShaderConstants][4] = {};
    // Raised by every change of the registers (change them through the
    // device's setters), so that the backend uploads only what changed.
    uint64_t mVertexConstantsVersion = 0;
    uint64_t mPixelConstantsVersion = 0;
};

// Counters of the drawing since the last ResetStatistics.
struct RenderStatistics
{
    unsigned mDraws = 0;
    unsigned mTriangles = 0;
    unsigned mVertices = 0;
    // The same split by where the vertices come from: memory handed over
    // with the draw (triangle lists, rectangles) or the device's buffers.
    unsigned mDynamicDraws = 0;
    unsigned mDynamicTriangles = 0;
    unsigned mDynamicVertices = 0;
    unsigned mStaticDraws = 0;
    unsigned mStaticTriangles = 0;
    unsigned mStaticVertices = 0;
    // Time-stamp ticks spent handing indices and vertices to the GPU, and
    // presenting.
    uint64_t mIndexTicks = 0;
    uint64_t mVertexTicks = 0;
    uint64_t mPresentTicks = 0;
    // Changes of a stage's texture, of a render state, of a shader program,
    // and writes of shader constants.
    unsigned mTextureSwitches = 0;
    unsigned mStateSwitches = 0;
    unsigned mShaderSwitches = 0;
    unsigned mShaderConstantSwitches = 0;
};

// What the textures of the device's cache and its off-screen targets take
// of video memory, by their sizes and formats.
struct TextureMemory
{
    unsigned mTextures = 0;
    uint64_t mTextureBytes = 0;
    unsigned mRenderTargets = 0;
    uint64_t mRenderTargetBytes = 0;
};

// One resource the device holds, as a listing shows it: registered
// resources by their kind, textures of the cache with their files too.
struct Device3DResourceInfo
{
    const char* mTypeName = "";
    unsigned mSize = 0;
    // The file a texture was loaded from; empty for other resources.
    std::string mFileName;
};

// What the shell and the screens read and write of the display mode. The
// shell writes the width and height (the client size) right after it made
// the device.
struct RenderSettings
{
    bool mFullScreen = false;
    float mWidth = 800.0f;
    float mHeight = 600.0f;
    bool mVSync = false;
    int mAntiAliasing = 0;
    // Kept for the settings; there is no reference rasteriser to switch to.
    bool mReferenceDevice = false;
};

// A display mode of the screen.
struct DisplayMode
{
    unsigned mWidth = 0;
    unsigned mHeight = 0;
    unsigned mRefreshRate = 0;
};

// The game's one 3D device, on the program window. Two backends stand behind
// it: OpenGL 3.3 core on an SDL window, and the null backend for "noDevice",
// servers and headless runs. The null backend keeps every state and loads
// every resource into memory like the other; it only puts nothing on screen.
//
// A frame is SceneBegin, drawing, SceneEnd, ScenePresent. SceneEnd and a
// second SceneBegin inside one frame keep what was drawn (the renderer ends
// the scene to draw into a render target and comes back to it).
class Device3D
{
public:
    enum class Kind
    {
        OpenGL,
        Null,
    };

    // Codes of the exception thrown when no device can be made.
    static constexpr int kErrorNoContext = 1;
    static constexpr int kErrorVersion = 2;

    // Makes the OpenGL device on a window with a display, the null device on
    // a headless window or when noDevice is set. Throws Exception when a
    // device was wanted and none can be made.
    explicit Device3D(Window* window, bool noDevice = false);
    ~Device3D();
    Device3D(const Device3D&) = delete;
    Device3D& operator=(const Device3D&) = delete;

    Kind GetKind() const { return mKind; }
    bool IsNullDevice() const { return mKind == Kind::Null; }
    Window* GetWindow() const { return mWindow; }

    RenderSettings& GetRenderSettings() { return mRenderSettings; }
    const RenderSettings& GetRenderSettings() const { return mRenderSettings; }
    // Puts the render settings into effect: full screen (at the desktop's
    // mode) or windowed, and v-sync.
    void ApplyRenderSettings();
    // The screen's modes, largest first, without repeats (none headless).
    std::vector<DisplayMode> GetDisplayModes() const;

    // The text of the last failure, for log lines ("" when none).
    const char* GetLastError() const;
    void SetLastError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Size in pixels of what the scene draws into: the window's client area.
    unsigned GetViewportWidth() const;
    unsigned GetViewportHeight() const;
    // False while nothing can be drawn (the window is minimised).
    bool HasDeviceAccess() const;
    // The renderer's name ("null" for the null device).
    const char* GetDeviceDescription() const;
    const char* GetDeviceInfo() const { return GetDeviceDescription(); }
    // "D3DFMT_L8" and so on for a texture format number.
    static const char* GetFormat(uint32_t format);

    bool SceneBegin();
    // Clears what the flags name to the colour (0xAARRGGBB), depth 1 and
    // stencil 0; with the scissor test on (state 174) only the scissor rectangle.
    void SceneClear(uint32_t colour, bool clearColour = true, bool clearDepth = true, bool clearStencil = true);
    void SceneEnd();
    // Shows the frame in the window.
    void ScenePresent();
    bool IsInScene() const { return mInScene; }

    // Reads the scene's pixels as 0xAARRGGBB, the top row first. The null
    // device reads an all-black image of the viewport's size.
    bool ReadPixels(std::vector<uint32_t>& pixels, unsigned& width, unsigned& height);
    // Writes the scene to a 24-bit BMP file. In the name, "%date%" becomes
    // the date and time (YYYY-MM-DD_HH-MM-SS) and "%num3%" the first
    // three-digit number for which no file exists yet.
    bool SaveScreenshot(const char* pattern);
    // The file name SaveScreenshot would write for a pattern.
    static std::string ExpandScreenshotName(const char* pattern);

    // Named resources, shared and counted. The same name and flags give the
    // same object to every caller and thread; a resource lives until its last
    // Release. Null on failure, with the reason in GetLastError.
    Texture* GetTexture(const char* name, unsigned flags = 0);
    TriangleList* GetTriangleList(const char* name, unsigned flags = 0);
    // Drops one use (made textures and lists are deleted) and clears the pointer.
    void Release(Texture*& texture);
    void Release(TriangleList*& list);

    // Geometry buffers the start-up registers (type, two counts, format code,
    // vertex size): capacities of the shared streaming buffers.
    void AddGeometryBuffer(int type, unsigned count1, unsigned count2, uint32_t format, unsigned vertexSize);

    // Resources that must let go of and take back their GPU side when the
    // device is lost. An OpenGL context is not lost; the interface stays for
    // the callers.
    void RegisterDevice3DResource(Device3DResource* resource);
    void UnregisterDevice3DResource(Device3DResource* resource);
    // Lets every registered resource go of its GPU side (before a reset).
    void ReleaseDevice();
    // Gives every registered resource that let go its GPU side back (after
    // a reset, and once at start-up); false when one could not.
    bool AcquireDevice();
    // Shader model of the programs, major x 10 + minor (0 on the null device).
    unsigned GetVertexShaderVersion() const { return IsNullDevice() ? 0 : 30; }
    unsigned GetPixelShaderVersion() const { return IsNullDevice() ? 0 : 30; }
    // The low-level device for the few direct calls of the game; null on the
    // null device.
    Direct3DDevice* GetDirect3DDevice();

    // States.
    void Alpha(bool on) { SwitchState(mState.mAlphaBlend, on); }
    void Lighting(bool on) { SwitchState(mState.mLighting, on); }
    void ZRead(bool on) { SwitchState(mState.mZRead, on); }
    void ZWrite(bool on) { SwitchState(mState.mZWrite, on); }
    // 0 turns the alpha test off; any other value turns it on (pixels pass
    // whose alpha is greater than the reference).
    void SetAlphaCompare(int mode) { SwitchState(mState.mAlphaTest, mode != 0); }
    void SetAlphaReference(int reference) { SwitchState(mState.mAlphaReference, reference); }
    void SetBlendMode(int mode) { SwitchState(mState.mBlendMode, mode); }
    void SetCullMode(int mode) { SwitchState(mState.mCullMode, mode); }
    // Wireframe draws the edges of every triangle, degenerate ones too.
    void RenderWireframe() { SwitchState(mState.mWireframe, true); }
    void RenderSolid() { SwitchState(mState.mWireframe, false); }
    void Fog(bool on) { SwitchState(mState.mFog, on); }
    // Linear fog (mode 3) from start to end in view depth, in the colour.
    void SetFog(uint32_t colour, int mode, float start, float end, float density);
    void SetTexture(int stage, Texture* texture);
    // A texture being deleted leaves every stage it is bound to, so that the
    // next draw reads no freed texture (a render target remade mid-game while
    // its texture is still bound, say).
    void ForgetTexture(const Texture* texture);
    Texture* GetStageTexture(int stage) const;
    void SetTextureStageColorOp(int stage, int op);
    void SetTextureStageAlphaOp(int stage, int op);
    void SetTextureFilterMode(int stage, int mode);
    // Wrap (true) or clamp (false) in both directions.
    void SetTextureWrap(int stage, bool wrap);
    void SetTextureLodBias(int stage, float bias);
    void SetTextureCoordinateIndex(int stage, int index);
    void SetD3DRenderState(int state, uint32_t value);
    void SetD3DSamplerState(int sampler, int type, uint32_t value);
    void SetScissorRect(int left, int top, int right, int bottom);
    // A clip plane in clip space (a, b, c, d); the mask of state 152 turns it on.
    void SetClipPlane(int index, const float plane[4]);

    void SetTransformationWorld(const Matrix& world) { mState.mWorld = world; }
    void SetTransformationView(const Matrix& view);
    void SetTransformationProjection(const Matrix& projection) { mState.mProjection = projection; }
    const Matrix& GetWorldMatrix() const { return mState.mWorld; }
    const Matrix& GetViewMatrix() const { return mState.mView; }
    const Matrix& GetInverseViewMatrix() const { return mState.mInverseView; }
    const Matrix& GetProjectionMatrix() const { return mState.mProjection; }

    void SetVertexShader(VertexShader* shader) { SwitchShader(mState.mVertexShader, shader); }
    void SetPixelShader(PixelShader* shader) { SwitchShader(mState.mPixelShader, shader); }
    VertexShader* GetVertexShader() const { return mState.mVertexShader; }
    PixelShader* GetPixelShader() const { return mState.mPixelShader; }
    // Constants by register, count registers of four floats each.
    void SetVertexShaderConstant(unsigned reg, const float* values, unsigned count = 1);
    void SetPixelShaderConstant(unsigned reg, const float* values, unsigned count = 1);

    const DeviceState& GetState() const { return mState; }
    DeviceState& GetMutableState() { return mState; }

    // Draws the used triangles of the list with the current state; false
    // when the list's counts do not fit its capacity, its format is unknown
    // or an index lies past its used vertices. A list of the device's own
    // (GetTriangleList, read-only to those who share it) is drawn from GPU
    // buffers filled at its first draw, where its indices are checked once;
    // others are sent and checked with every draw.
    bool Render(TriangleList* list);
    // Draws triangles of GPU buffers: triangleCount triangles from index
    // startIndex, the indices counting from baseVertex, vertices of format.
    bool RenderBuffers(VertexBuffer* vertices, IndexBuffer* indices, uint32_t format, unsigned baseVertex,
                       unsigned vertexCount, unsigned startIndex, unsigned triangleCount);
    // A screen rectangle in pixels with texture coordinates uv, in the
    // colour, with the blend mode and texture on stage 0. Without shaders it
    // draws pre-transformed; with a vertex shader the shader gets the
    // corners in clip space (x, y from -1 to 1, z 0, w 1) as position and uv
    // as texture coordinate 0. Depth and culling are off for it; every state
    // is as before afterwards.
    void DrawRect(const FloatRect& rect, const ColourARGB& colour, const FloatRect& uv, int blendMode, Texture* texture,
                  PixelShader* pixelShader = nullptr, VertexShader* vertexShader = nullptr, int flags = 0);
    // The device's list for screen-space drawing (format 0x144): callers
    // empty it, fill it and hand it to Render.
    TriangleList* Get2DTriangleList();

    // Counted since the device was made (or since ResetStatistics): a
    // frame's figures are the difference of two readings.
    const RenderStatistics& GetStatistics() const { return mStatistics; }
    TextureMemory GetTextureMemory();
    // Bytes of video memory the driver says are free for textures; 0 when
    // the driver does not tell.
    uint64_t GetAvailableTextureMemory() const;
    // The resources the device holds now: the registered ones in the order
    // they were registered, then the textures of the cache. A copy, so the
    // device's own lists stay closed to the caller.
    std::vector<Device3DResourceInfo> ListResources();
    void ResetStatistics() { mStatistics = RenderStatistics(); }

    Device3DBackend* GetBackend() const { return mBackend.get(); }
    // True while the device exists (textures may outlive it); the serial
    // tells a new device at the same address from an old one.
    static bool IsAlive(const Device3D* device, uint64_t serial);
    uint64_t GetSerial() const { return mSerial; }

private:
    // Setters count a change, not a call that leaves the state as it was.
    template <class T, class U> void SwitchState(T& field, U value)
    {
        if (field != T(value))
        {
            field = T(value);
            ++mStatistics.mStateSwitches;
        }
    }
    void CountDraw(bool fromBuffers, unsigned triangles, unsigned vertices);
    template <class T> void SwitchShader(T*& field, T* shader)
    {
        if (field != shader)
        {
            field = shader;
            ++mStatistics.mShaderSwitches;
        }
    }

    struct CacheEntry
    {
        void* mResource = nullptr;
        bool mLoading = false;
    };
    struct CacheKey
    {
        std::string mName;
        unsigned mFlags;
        bool mIsTexture;
        bool operator==(const CacheKey& other) const;
    };
    struct CacheKeyHash
    {
        size_t operator()(const CacheKey& key) const;
    };
    void* GetNamedResource(const char* name, unsigned flags, bool isTexture);
    void ReleaseNamedResource(void* resource, bool isTexture);

    // A loaded list's copy on the GPU, with what the list held when it was
    // made: a list whose counts or arrays have changed since is copied anew.
    struct ResidentMesh
    {
        std::unique_ptr<VertexBuffer> mVertices;
        std::unique_ptr<IndexBuffer> mIndices;
        const uint8_t* mVertexData = nullptr;
        const uint16_t* mIndexData = nullptr;
        unsigned mNumVertices = 0;
        unsigned mNumTriangles = 0;
    };
    ResidentMesh* GetResidentMesh(TriangleList* list);

    Kind mKind;
    Window* mWindow;
    uint64_t mSerial;
    RenderSettings mRenderSettings;
    bool mInScene = false;
    std::unique_ptr<Device3DBackend> mBackend;
    DeviceState mState;
    // Versions of the registers come from one counter, so a state restored
    // from a copy never repeats a version with other contents.
    uint64_t mConstantsCounter = 0;
    RenderStatistics mStatistics;
    std::unique_ptr<TriangleList> m2DTriangleList;
    std::vector<Device3DResource*> mResources;
    std::mutex mResourceLock;
    std::unique_ptr<Direct3DDevice> mDirect3DDevice;

    std::mutex mCacheLock;
    std::condition_variable mCacheLoaded;
    std::unordered_map<CacheKey, CacheEntry, CacheKeyHash> mCache;
    // Drawn on the render thread only.
    std::unordered_map<const TriangleList*, ResidentMesh> mResidentMeshes;
};

// Writes 0xAARRGGBB pixels (top row first) as a 24-bit BMP file.
bool WriteBmpFile(const char* path, const uint32_t* pixels, unsigned width, unsigned height);
