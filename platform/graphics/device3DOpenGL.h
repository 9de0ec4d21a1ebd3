/*
 * Holds the state and operations of a renderer built on one OpenGL context, reached through the
 * Device3DBackend interface. A scene has its own framebuffer with colour and depth objects, and
 * the bound size follows whichever target draws go to now. Linked programs and sampler settings
 * are remembered beside the GL names they describe, so that unchanged state can be recognised. GL
 * names given up on another thread wait in lists under a mutex until the context's thread can
 * delete them.
 */
#pragma once

#include "platform/graphics/device3DBackend.h"

#include <epoxy/gl.h>

#include <map>
#include <mutex>
#include <thread>
#include <utility>

// These types appear here just as pointers and references, so a declaration is enough; code that
// looks inside them needs their full headers.
struct SDL_Window;
class Texture;
struct TextureStageState;

// The OpenGL 3.3 core backend. Its context belongs to the thread that made
// the device; everything that touches GL runs there, and GPU objects of
// resources destroyed on other threads are deleted there later.
class OpenGLBackend : public Device3DBackend
{
public:
    // Stores the window and makes no GL call: the context is still null and no thread owns the
    // device yet.
    explicit OpenGLBackend(Window* window) : mWindow(window) {}
    ~OpenGLBackend() override;

    bool Initialise(std::string& error, int& code);

    // The pointer stays valid until mDescription changes or the backend is destroyed, so a caller
    // that needs the text for longer must copy it.
    const char* GetDescription() const override { return mDescription.c_str(); }
    void GetViewportSize(unsigned& width, unsigned& height) const override;
    bool BeginScene() override;
    void Clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil, const int* scissor) override;
    void EndScene() override;
    void Present() override;
    bool ReadPixels(std::vector<uint32_t>& pixels, unsigned& width, unsigned& height) override;

    void ReleaseTextureObject(unsigned name) override;
    void ReleaseBufferObject(unsigned name) override;
    void ReleaseShaderObject(unsigned name) override;
    unsigned CompileShader(bool vertex, const std::string& source, std::string& log) override;
    bool Draw(const DrawCall& call) override;
    uint64_t GetAvailableTextureMemory() const override;
    void ReserveStreaming(uint32_t format, unsigned vertexBytes, unsigned indexCount) override;
    // A default-constructed thread id matches no running thread, so this is false on every thread
    // until mThread has been set.
    bool IsDeviceThread() const override { return std::this_thread::get_id() == mThread; }
    void ApplySettings(bool fullScreen, bool vSync) override;
    bool CreateRenderTarget(unsigned width, unsigned height, bool floatColour, RenderTargetObjects& out) override;
    void DeleteRenderTarget(RenderTargetObjects& objects) override;
    bool BeginRenderTarget(const RenderTargetObjects& objects, unsigned width, unsigned height) override;
    void EndRenderTarget() override;
    bool CopySceneToRenderTarget(const RenderTargetObjects& objects, unsigned width, unsigned height) override;
    bool ReadRenderTarget(const RenderTargetObjects& objects, unsigned width, unsigned height, bool floatColour,
                          std::vector<uint32_t>& pixels) override;

    void MakeCurrent();

private:
    // A linked pair of stages and where its uniforms are.
    struct Program
    {
        GLuint mProgram = 0;
        bool mFixedVertex = false;
        // Location -1 means the program has no such active uniform. GL silently ignores a
        // glUniform call on -1, so a missing uniform is no error.
        GLint mVertexConstants = -1;
        GLint mPixelConstants = -1;
        GLint mClipPlanes = -1;
        GLint mClipDepthFix = -1;
        GLint mFlipY = -1;
        GLint mAlphaTest = -1;
        GLint mAlphaReference = -1;
        GLint mFog = -1;
        GLint mFogColour = -1;
        GLint mFogRange = -1;
        // Fixed-function uniforms (-1 in programs of the game).
        GLint mWorldViewProjection = -1;
        GLint mWorldView = -1;
        GLint mPreTransformed = -1;
        GLint mViewportSize = -1;
        GLint mHasDiffuse = -1;
        GLint mLighting = -1;
        GLint mEmissiveFromVertex = -1;
        GLint mDiffuseFromVertex = -1;
        GLint mColourOp = -1;
        GLint mAlphaOp = -1;
        GLint mTexCoordIndex = -1;
        // The largest 64-bit value stands for "nothing uploaded yet": a counter that starts low
        // will not match it, so a new program looks out of date.
        uint64_t mVertexConstantsVersion = ~uint64_t(0);
        uint64_t mPixelConstantsVersion = ~uint64_t(0);
    };

    struct SamplerSettings
    {
        bool mValid = false;
        GLint mMinFilter = 0, mMagFilter = 0, mWrapS = 0, mWrapT = 0;
        uint32_t mBorderColour = 0;
        float mLodBias = 0.0f;
        // mValid is left out of the comparison, so two records can be equal while one was never
        // filled in. Test mValid first before trusting a match.
        bool operator==(const SamplerSettings& other) const
        {
            return mMinFilter == other.mMinFilter && mMagFilter == other.mMagFilter && mWrapS == other.mWrapS &&
                   mWrapT == other.mWrapT && mBorderColour == other.mBorderColour && mLodBias == other.mLodBias;
        }
    };

    bool EnsureSceneTarget();
    void DestroySceneTarget();
    void DeletePending();
    Program* GetProgram(GLuint vertexShader, GLuint pixelShader, bool fixedVertex);
    void ApplyState(const DeviceState& state, const VertexLayout& layout, Program& program);
    void BindTexture(int unit, Texture* texture, const TextureStageState& stage);
    void UploadTexture(Texture& texture);
    void SetVertexAttributes(const VertexLayout& layout, const uint8_t* base);

    Window* mWindow;
    SDL_Window* mSdlWindow = nullptr;
    void* mContext = nullptr;
    std::thread::id mThread;
    std::string mDescription;
    bool mClipControl = false;
    bool mCompressedTextures = false;
    GLuint mVertexArray = 0;
    GLuint mStreamVertices = 0;
    GLuint mStreamIndices = 0;
    GLuint mWhiteTexture = 0;
    // Entry i of mSamplerSettings describes sampler i, so the two arrays must keep the same length
    // and be changed together.
    GLuint mSamplers[8] = {};
    SamplerSettings mSamplerSettings[8];
    GLuint mFixedVertexShader = 0;
    GLuint mFixedPixelShader = 0;
    // Keyed by a pair of shader names. A std::map does not move its elements on insertion, so a
    // Program pointer stays good until that entry is erased.
    std::map<std::pair<GLuint, GLuint>, Program> mPrograms;
    std::vector<uint16_t> mLineIndices;
    std::vector<uint8_t> mConvertedPixels;

    // Guards the pending lists below: a vector cannot take an addition from one thread while
    // another empties it.
    std::mutex mPendingLock;
    std::vector<GLuint> mPendingTextures;
    std::vector<GLuint> mPendingBuffers;
    std::vector<GLuint> mPendingShaders;

    // Zero means not created. For a framebuffer it is also GL's name for the window's own, so
    // binding 0 selects that instead of a scene.
    GLuint mSceneFramebuffer = 0;
    GLuint mSceneColour = 0;
    GLuint mSceneDepth = 0;
    unsigned mSceneWidth = 0;
    unsigned mSceneHeight = 0;
    // The size of what draws go to now: the scene or an off-screen target.
    unsigned mBoundWidth = 0;
    unsigned mBoundHeight = 0;
    // True while an off-screen target is bound: its rows run top first.
    bool mTargetBound = false;
};
