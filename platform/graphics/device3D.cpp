/*
 * Keeps the render state of one graphics device and hands it to a backend with each draw, and
 * caches textures and meshes by file name. Setters only change mState; a draw checks its counts
 * and indices, fills a DrawCall that points at mState, and gives it to mBackend, so changes made
 * between draws cost no backend call here. Named resources are counted: each later request adds a
 * use and the last release deletes the object. Three locks guard separate things, the list of live
 * devices, the registered resources and the name cache, while mState and the statistics have no
 * lock. Screenshots read the pixels back and write them as BMP.
 */
#include "platform/graphics/device3D.h"

#include "platform/graphics/device3DBackend.h"
#include "platform/graphics/device3DResource.h"
#include "platform/graphics/direct3DDevice.h"
#include "platform/graphics/indexBuffer.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/vertexBuffer.h"
#include "platform/graphics/window.h"
#include "platform/storage/storage.h"
#include "util/exception.h"
#include "util/log.h"
#include "util/reportOnce.h"
#include "util/timer.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{
// The last failure of the calling thread: loaders on server threads and the
// render thread each read their own.
thread_local std::string tLastError;

// A device held by another static (the application's) is destroyed among
// the exit handlers, in no order relative to this file's statics: the
// registry is made on first use and never destroyed, so it outlives them all.
std::mutex& LiveDevicesLock()
{
    // Made once, as the language guarantees for a function's static even when threads arrive
    // together.
    static std::mutex* lock = new std::mutex;
    return *lock;
}
std::vector<const Device3D*>& LiveDevices()
{
    static std::vector<const Device3D*>* devices = new std::vector<const Device3D*>;
    return *devices;
}
// Read and raised under LiveDevicesLock. It starts at 1, so the 0 a device holds before its
// constructor draws a number matches no serial given out.
uint64_t gNextSerial = 1;

// Gives each stage its own coordinate set, stage 0 set 0, stage 1 set 1 and so on. Only stage 0
// gets Modulate; the others keep the operations TextureStageState starts with. View and inverse
// view both start as identity, so they agree from the beginning.
void ResetStageDefaults(DeviceState& state)
{
    for (int stage = 0; stage < kTextureStages; ++stage)
    {
        TextureStageState& s = state.mStages[stage];
        s = TextureStageState();
        s.mTexCoordIndex = stage;
        if (stage == 0)
            s.mColourOp = s.mAlphaOp = TextureOp::Modulate;
    }
    MatrixIdentity(&state.mWorld);
    MatrixIdentity(&state.mView);
    MatrixIdentity(&state.mInverseView);
    MatrixIdentity(&state.mProjection);
}
} // namespace

// Compares the pointer with the list before reading through it, so a pointer to a destroyed device
// can be asked about. The serial tells apart a new device that was built at the same address as an
// old one: the address matches, mSerial does not.
bool Device3D::IsAlive(const Device3D* device, uint64_t serial)
{
    if (device == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(LiveDevicesLock());
    for (const Device3D* live : LiveDevices())
        if (live == device)
            return device->mSerial == serial;
    return false;
}

// Takes a serial, sets the defaults, then makes a backend. The device enters the live list as the
// last step of either path, so when the OpenGL backend fails and the constructor throws, no
// pointer to the half-built object stays behind. Without a real device mKind stays Null and
// mDirect3DDevice stays empty.
Device3D::Device3D(Window* window, bool noDevice) : mKind(Kind::Null), mWindow(window), mSerial(0)
{
    {
        std::lock_guard<std::mutex> guard(LiveDevicesLock());
        mSerial = gNextSerial++;
    }
    ResetStageDefaults(mState);
    if (window != nullptr)
    {
        unsigned width = 0, height = 0;
        GetWindowClientSize(window, width, height);
        // A window that reports a width or height of 0 leaves the default size of the settings in
        // place.
        if (width > 0 && height > 0)
        {
            mRenderSettings.mWidth = float(width);
            mRenderSettings.mHeight = float(height);
        }
    }
    if (noDevice || IsHeadlessWindow(window))
    {
        mBackend = CreateNullBackend(window);
        std::lock_guard<std::mutex> guard(LiveDevicesLock());
        LiveDevices().push_back(this);
        return;
    }
    std::string error;
    int code = kErrorNoContext;
    mBackend = CreateOpenGLBackend(window, error, code);
    if (!mBackend)
        throw Exception(code, error.c_str(), "", "Device3D");
    mKind = Kind::OpenGL;
    mDirect3DDevice = std::make_unique<Direct3DDevice>(this);
    std::lock_guard<std::mutex> guard(LiveDevicesLock());
    LiveDevices().push_back(this);
}

Device3D::~Device3D()
{
    // Their buffers give their GPU side back through the backend.
    mResidentMeshes.clear();
    {
        // From here on IsAlive answers false for this device, before the cached textures and
        // meshes are deleted below.
        std::lock_guard<std::mutex> guard(LiveDevicesLock());
        for (size_t i = 0; i < LiveDevices().size(); ++i)
            if (LiveDevices()[i] == this)
            {
                LiveDevices().erase(LiveDevices().begin() + long(i));
                break;
            }
    }
    // Resources that outlive the device must not reach back into it.
    {
        std::lock_guard<std::mutex> guard(mResourceLock);
        for (Device3DResource* resource : mResources)
            resource->mDevice = nullptr;
        // Emptied together with the back pointers, while the lock is still held, so no other
        // thread sees a registered resource whose mDevice is already null.
        mResources.clear();
    }
    m2DTriangleList.reset();
    std::lock_guard<std::mutex> guard(mCacheLock);
    // Deletes what is cached whatever its use count, so pointers got from GetTexture or
    // GetTriangleList end with the device.
    for (auto& [key, entry] : mCache)
    {
        if (key.mIsTexture)
            delete static_cast<Texture*>(entry.mResource);
        else
            delete static_cast<TriangleList*>(entry.mResource);
    }
    mCache.clear();
}

// The pointer holds until the same thread sets its next error; a failure on another thread doesn't
// touch it.
const char* Device3D::GetLastError() const
{
    return tLastError.c_str();
}

// Formats into a local buffer first, so an argument may point into the previous error text.
// Messages are cut at 1023 characters.
void Device3D::SetLastError(const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    tLastError = text;
}

// Null for a device on the null backend, since the constructor returns before making one.
Direct3DDevice* Device3D::GetDirect3DDevice()
{
    return mDirect3DDevice.get();
}

// Named resources ------------------------------------------------------------

bool Device3D::CacheKey::operator==(const CacheKey& other) const
{
    // The flags belong to the key: the same file asked for with other flags is loaded and counted
    // as a separate resource.
    return mFlags == other.mFlags && mIsTexture == other.mIsTexture &&
           FileNameCompare(mName.c_str(), other.mName.c_str());
}

size_t Device3D::CacheKeyHash::operator()(const CacheKey& key) const
{
    // Names that FileNameCompare takes as equal must also have equal hashes, or a lookup would
    // miss the entry. Flags and kind are mixed in as one small number: flags 1 adds 3 for a
    // texture and 2 for a mesh.
    return size_t(FileNameTo32BitHash(key.mName.c_str())) * 31 + key.mFlags * 2 + (key.mIsTexture ? 1 : 0);
}

// Finds or loads a resource and counts the use. A hit raises mUses; a fresh load leaves the count
// as the loader set it. The cache lock is held for the lookups but not while the file is read, so
// requests for other names go on meanwhile.
void* Device3D::GetNamedResource(const char* name, unsigned flags, bool isTexture)
{
    if (name == nullptr || name[0] == 0)
    {
        SetLastError("No %s file name given", isTexture ? "texture" : "mesh");
        return nullptr;
    }
    CacheKey key{name, flags, isTexture};
    std::unique_lock<std::mutex> guard(mCacheLock);
    // Looks again after each wake-up, as the wait may end for another name. If the other thread's
    // load failed its entry is gone, so this thread leaves the loop and tries the load itself,
    // which also gives it an error text of its own.
    for (;;)
    {
        auto found = mCache.find(key);
        if (found == mCache.end())
            break;
        if (!found->second.mLoading)
        {
            void* resource = found->second.mResource;
            if (isTexture)
                static_cast<Texture*>(resource)->mUses++;
            else
                static_cast<TriangleList*>(resource)->mUses++;
            return resource;
        }
        // Another thread loads it: wait for its result rather than loading twice.
        mCacheLoaded.wait(guard);
    }
    // A placeholder with no resource and mLoading set. It must be in the map before the lock is
    // dropped, or a second thread would start the same load.
    mCache[key] = CacheEntry{nullptr, true};
    guard.unlock();

    std::string error;
    void* resource = nullptr;
    if (isTexture)
    {
        Texture* texture = Texture::Load(this, name, flags, error);
        if (texture != nullptr)
            texture->mNameHash = FileNameTo32BitHash(name);
        resource = texture;
    }
    else
    {
        TriangleList* list = TriangleList::Load(name, error);
        if (list != nullptr)
        {
            list->mNameHash = FileNameTo32BitHash(name);
            // Render keeps GPU buffers for lists with this mark instead of sending their vertices
            // with each draw.
            list->mDeviceOwned = true;
        }
        resource = list;
    }

    guard.lock();
    // A failed load leaves no entry, so a later request reads the file again. The entry is looked
    // up anew by key because other threads may have changed the map while the lock was open.
    if (resource == nullptr)
        mCache.erase(key);
    else
        mCache[key] = CacheEntry{resource, false};
    guard.unlock();
    // Wakes all waiters, since threads waiting for different names share this one condition.
    mCacheLoaded.notify_all();
    if (resource == nullptr)
    {
        SetLastError("%s", error.c_str());
        // Named once, however often the file is asked for again (a file of
        // another game folder is another file).
        std::string path;
        // The report is keyed by the resolved path, with the plain name as a stand-by when it
        // can't be resolved. The error text is set on each failure; only the log line is held
        // back.
        if (!GetStorage()->ResolvePath(name, path))
            path = name;
        if (IsFirstReport(("load " + path).c_str()))
            LogError("%s", error.c_str());
    }
    return resource;
}

Texture* Device3D::GetTexture(const char* name, unsigned flags)
{
    return static_cast<Texture*>(GetNamedResource(name, flags, true));
}

TriangleList* Device3D::GetTriangleList(const char* name, unsigned flags)
{
    return static_cast<TriangleList*>(GetNamedResource(name, flags, false));
}

// Gives back one use and deletes the object with the last one. A resource that isn't in the cache
// is counted and deleted in the same way.
void Device3D::ReleaseNamedResource(void* resource, bool isTexture)
{
    std::unique_lock<std::mutex> guard(mCacheLock);
    std::atomic<unsigned>& uses =
        isTexture ? static_cast<Texture*>(resource)->mUses : static_cast<TriangleList*>(resource)->mUses;
    // The test and the decrement stay under mCacheLock, so a cache hit in GetNamedResource can't
    // raise the count between them. With 3 uses two calls only count down, and the third goes on
    // to delete.
    if (uses > 1)
    {
        --uses;
        return;
    }
    uses = 0;
    // Searches by address, as the caller has no key. The entry must go before the lock does, or
    // another thread could be handed the object that is about to be deleted.
    for (auto it = mCache.begin(); it != mCache.end(); ++it)
        if (it->second.mResource == resource)
        {
            mCache.erase(it);
            break;
        }
    guard.unlock();
    if (isTexture)
    {
        // A stage that still holds the texture would give the next draw a dangling pointer.
        for (TextureStageState& stage : mState.mStages)
            if (stage.mTexture == resource)
                stage.mTexture = nullptr;
        delete static_cast<Texture*>(resource);
    }
    else
    {
        // The buffers are keyed by the list's address, so they go before the list; a new list at
        // the same address must not find them.
        mResidentMeshes.erase(static_cast<TriangleList*>(resource));
        delete static_cast<TriangleList*>(resource);
    }
}

// Clears the caller's pointer as well, so a second call with the same variable does nothing.
void Device3D::Release(Texture*& texture)
{
    if (texture == nullptr)
        return;
    ReleaseNamedResource(texture, true);
    texture = nullptr;
}

void Device3D::Release(TriangleList*& list)
{
    if (list == nullptr)
        return;
    ReleaseNamedResource(list, false);
    list = nullptr;
}

void Device3D::AddGeometryBuffer(int type, unsigned count1, unsigned count2, uint32_t format, unsigned vertexSize)
{
    // Reserves for the larger of the two counts: with 100 and 200 and a vertexSize of 28 it passes
    // 200 * 28 = 5600 and 200 * 3 = 600. The type plays no part.
    mBackend->ReserveStreaming(format, count1 > count2 ? count1 * vertexSize : count2 * vertexSize,
                               (count1 > count2 ? count1 : count2) * 3);
}

// Stores the bare pointer without owning it. A resource that goes away before the device has to
// unregister itself; one that outlives the device finds its mDevice set to null.
void Device3D::RegisterDevice3DResource(Device3DResource* resource)
{
    std::lock_guard<std::mutex> guard(mResourceLock);
    mResources.push_back(resource);
}

void Device3D::UnregisterDevice3DResource(Device3DResource* resource)
{
    std::lock_guard<std::mutex> guard(mResourceLock);
    // Removes the first match and keeps the order of the rest. An unknown pointer is ignored.
    for (size_t i = 0; i < mResources.size(); ++i)
        if (mResources[i] == resource)
        {
            mResources.erase(mResources.begin() + long(i));
            break;
        }
}

namespace
{
// What a texture takes of video memory, by its size and format; a chain the
// GPU completes counts every level it made.
uint64_t TextureBytes(const Texture& texture)
{
    // A 256 x 256 texture with one stored level counts 9 levels when the GPU made the chain, and 1
    // when it did not.
    const unsigned levels = texture.mGpuHasChain && texture.GetLevelCount() <= 1
                                ? TextureFormat::GetFullChainLength(texture.GetWidth(), texture.GetHeight())
                                : texture.GetLevelCount();
    uint64_t bytes = 0;
    for (unsigned level = 0; level < levels; ++level)
    {
        // Each side stops at 1: level 2 of an 8 x 2 texture shifts to 2 x 0 and is counted as 2 x
        // 1.
        const unsigned w = texture.GetWidth() >> level, h = texture.GetHeight() >> level;
        bytes += TextureFormat::GetLevelBytes(texture.GetFormat(), w > 0 ? w : 1, h > 0 ? h : 1);
    }
    return bytes;
}
} // namespace

std::vector<Device3DResourceInfo> Device3D::ListResources()
{
    // The registered resources come first, then the cached textures. The first lock is released
    // before the second is taken, so the two parts may be from slightly different moments.
    std::vector<Device3DResourceInfo> list;
    {
        std::lock_guard<std::mutex> guard(mResourceLock);
        for (const Device3DResource* resource : mResources)
        {
            Device3DResourceInfo info;
            info.mTypeName = resource->mTypeName;
            info.mSize = resource->mSize;
            list.push_back(std::move(info));
        }
    }
    std::lock_guard<std::mutex> guard(mCacheLock);
    for (auto& [key, entry] : mCache)
    {
        const Texture* texture = static_cast<const Texture*>(entry.mResource);
        // An entry that is still loading has a null resource and is skipped. The cast above is
        // harmless for a mesh, as the pointer is not followed until the key says it is a texture.
        if (!key.mIsTexture || texture == nullptr)
            continue;
        Device3DResourceInfo info;
        info.mTypeName = "Texture";
        info.mSize = unsigned(TextureBytes(*texture));
        info.mFileName = texture->GetName();
        list.push_back(std::move(info));
    }
    return list;
}

TextureMemory Device3D::GetTextureMemory()
{
    TextureMemory memory;
    {
        std::lock_guard<std::mutex> guard(mCacheLock);
        for (auto& [key, entry] : mCache)
        {
            const Texture* texture = static_cast<const Texture*>(entry.mResource);
            if (!key.mIsTexture || texture == nullptr)
                continue;
            ++memory.mTextures;
            memory.mTextureBytes += TextureBytes(*texture);
        }
    }
    std::lock_guard<std::mutex> guard(mResourceLock);
    // Only targets that are acquired at the moment are counted; a released one stays registered
    // but adds nothing.
    for (const Device3DResource* resource : mResources)
        if (std::strcmp(resource->mTypeName, "RenderTarget") == 0 && resource->mAcquired)
        {
            ++memory.mRenderTargets;
            memory.mRenderTargetBytes += resource->mSize;
        }
    return memory;
}

void Device3D::ReleaseDevice()
{
    // Works on a copy so that the lock is free during the calls: a resource that registers or
    // unregisters something from its own release would otherwise block on a mutex its thread
    // already holds.
    std::vector<Device3DResource*> resources;
    {
        std::lock_guard<std::mutex> guard(mResourceLock);
        resources = mResources;
    }
    for (Device3DResource* resource : resources)
        resource->ReleaseDevice3DResource();
}

// Goes on after a failure so that the others still come back, and returns false if one failed.
// Resources already acquired are skipped, so calling it again retries just the failed ones.
bool Device3D::AcquireDevice()
{
    std::vector<Device3DResource*> resources;
    {
        std::lock_guard<std::mutex> guard(mResourceLock);
        resources = mResources;
    }
    bool all = true;
    for (Device3DResource* resource : resources)
        if (!resource->mAcquired && !resource->AcquireDevice3DResource())
            all = false;
    return all;
}

// States ---------------------------------------------------------------------

namespace
{
// Finds the highest index and compares it once: 0, 1, 3 with a limit of 3 fails, with 4 passes.
// With no indices the highest counts as 0, so the answer is true unless limit is 0.
bool IndicesBelow(const uint16_t* indices, size_t count, unsigned limit)
{
    uint16_t highest = 0;
    for (size_t i = 0; i < count; ++i)
        highest = indices[i] > highest ? indices[i] : highest;
    return highest < limit;
}

// The stage setters below use this to ignore a stage out of range without reporting an error.
bool ValidStage(int stage)
{
    return stage >= 0 && stage < kTextureStages;
}
} // namespace

// Sets the values only. Whether fog is applied is the separate mFog flag, which this leaves alone.
void Device3D::SetFog(uint32_t colour, int mode, float start, float end, float density)
{
    mState.mFogColour = colour;
    mState.mFogMode = mode;
    mState.mFogStart = start;
    mState.mFogEnd = end;
    mState.mFogDensity = density;
}

void Device3D::SetTexture(int stage, Texture* texture)
{
    // Binding the texture that is already there is not counted, so mTextureSwitches holds real
    // changes only.
    if (ValidStage(stage) && mState.mStages[stage].mTexture != texture)
    {
        mState.mStages[stage].mTexture = texture;
        ++mStatistics.mTextureSwitches;
    }
}

// Compares addresses without following them, and doesn't count as a texture switch.
void Device3D::ForgetTexture(const Texture* texture)
{
    for (auto& stage : mState.mStages)
        if (stage.mTexture == texture)
            stage.mTexture = nullptr;
}

// Null means either an empty stage or a stage out of range.
Texture* Device3D::GetStageTexture(int stage) const
{
    return ValidStage(stage) ? mState.mStages[stage].mTexture : nullptr;
}

void Device3D::SetTextureStageColorOp(int stage, int op)
{
    if (ValidStage(stage))
        mState.mStages[stage].mColourOp = op;
}

void Device3D::SetTextureStageAlphaOp(int stage, int op)
{
    if (ValidStage(stage))
        mState.mStages[stage].mAlphaOp = op;
}

void Device3D::SetTextureFilterMode(int stage, int mode)
{
    if (ValidStage(stage))
        mState.mStages[stage].mFilter = mode;
}

void Device3D::SetTextureWrap(int stage, bool wrap)
{
    if (!ValidStage(stage))
        return;
    int address = wrap ? SamplerState::AddressWrap : SamplerState::AddressClamp;
    // Sets both directions alike; SetD3DSamplerState can set U and V apart.
    mState.mStages[stage].mAddressU = mState.mStages[stage].mAddressV = address;
}

void Device3D::SetTextureLodBias(int stage, float bias)
{
    if (ValidStage(stage))
        mState.mStages[stage].mLodBias = bias;
}

void Device3D::SetTextureCoordinateIndex(int stage, int index)
{
    if (ValidStage(stage) && index >= 0 && index < 8)
        mState.mStages[stage].mTexCoordIndex = index;
}

// Maps a numbered render state onto mState, cutting the value to the bits the field can use.
// States not listed are ignored.
void Device3D::SetD3DRenderState(int state, uint32_t value)
{
    switch (state)
    {
    case RenderStateId::AlphaReference:
        SwitchState(mState.mAlphaReference, int(value & 0xFF));
        break;
    case RenderStateId::FogColour:
        SwitchState(mState.mFogColour, value);
        break;
    case RenderStateId::Ambient:
        SwitchState(mState.mAmbient, value);
        break;
    case RenderStateId::DiffuseMaterialSource:
        // Only the value 1 takes the colour from the vertex; any other value turns the flag off.
        SwitchState(mState.mDiffuseFromVertex, value == 1);
        break;
    case RenderStateId::EmissiveMaterialSource:
        SwitchState(mState.mEmissiveFromVertex, value == 1);
        break;
    case RenderStateId::ClipPlaneEnable:
        // Three bits, one for each plane that SetClipPlane accepts.
        SwitchState(mState.mClipPlaneMask, value & 7);
        break;
    case RenderStateId::ColourWriteEnable:
        SwitchState(mState.mColourWriteMask, value & 15);
        break;
    case RenderStateId::ScissorTestEnable:
        SwitchState(mState.mScissorTest, value != 0);
        break;
    default:
        break;
    }
}

void Device3D::SetD3DSamplerState(int sampler, int type, uint32_t value)
{
    if (!ValidStage(sampler))
        return;
    TextureStageState& stage = mState.mStages[sampler];
    switch (type)
    {
    case SamplerState::AddressU:
        stage.mAddressU = int(value);
        break;
    case SamplerState::AddressV:
        stage.mAddressV = int(value);
        break;
    case SamplerState::BorderColour:
        stage.mBorderColour = value;
        break;
    case SamplerState::MipLodBias:
    {
        float bias;
        // The value carries the bits of a float, not a whole number: 0xBF000000 means -0.5.
        // Copying the bytes is the defined way to read them; a numeric cast would give a huge
        // bias.
        memcpy(&bias, &value, sizeof bias);
        stage.mLodBias = bias;
        break;
    }
    default:
        break;
    }
}

// Kept even while the scissor test is off; SceneClear looks at it only when mScissorTest is set.
void Device3D::SetScissorRect(int left, int top, int right, int bottom)
{
    mState.mScissor[0] = left;
    mState.mScissor[1] = top;
    mState.mScissor[2] = right;
    mState.mScissor[3] = bottom;
}

// Stores the plane without enabling it; that is done through the ClipPlaneEnable mask.
void Device3D::SetClipPlane(int index, const float plane[4])
{
    if (index < 0 || index >= 3 || plane == nullptr)
        return;
    for (int i = 0; i < 4; ++i)
        mState.mClipPlanes[index][i] = plane[i];
}

// Keeps the inverse in step with the view, so the view should be changed through here. A view that
// can't be inverted gets the identity as its inverse rather than the previous one.
void Device3D::SetTransformationView(const Matrix& view)
{
    mState.mView = view;
    float determinant = 0.0f;
    if (MatrixInverse(&mState.mInverseView, &determinant, &view) == nullptr)
        MatrixIdentity(&mState.mInverseView);
}

void Device3D::SetVertexShaderConstant(unsigned reg, const float* values, unsigned count)
{
    // This check comes first because the subtraction below is unsigned and would wrap for a reg
    // beyond the end.
    if (values == nullptr || reg >= unsigned(kVertexShaderConstants))
        return;
    // Cuts the range at the last register: with reg 3 below the limit and a count of 10, 3
    // registers are copied. Each one takes four floats from values.
    count = count < kVertexShaderConstants - reg ? count : kVertexShaderConstants - reg;
    memcpy(mState.mVertexConstants[reg], values, sizeof(float) * 4 * count);
    // The counter lives outside mState, so DrawRect's restore brings back an old version number
    // along with its old contents, and no number is used again for different constants.
    mState.mVertexConstantsVersion = ++mConstantsCounter;
    ++mStatistics.mShaderConstantSwitches;
}

void Device3D::SetPixelShaderConstant(unsigned reg, const float* values, unsigned count)
{
    if (values == nullptr || reg >= unsigned(kPixelShaderConstants))
        return;
    count = count < kPixelShaderConstants - reg ? count : kPixelShaderConstants - reg;
    memcpy(mState.mPixelConstants[reg], values, sizeof(float) * 4 * count);
    // Shares its counter with the vertex constants, so a version number stands for one change on
    // the device, of either kind.
    mState.mPixelConstantsVersion = ++mConstantsCounter;
    ++mStatistics.mShaderConstantSwitches;
}

// Drawing --------------------------------------------------------------------

bool Device3D::Render(TriangleList* list)
{
    if (list == nullptr)
        return false;
    const VertexLayout& layout = list->GetLayout();
    // Counts beyond the capacity would send the checks and the backend past the end of the list's
    // arrays.
    if (!layout.IsValid() || list->mNumTriangles > list->mMaxTriangles || list->mNumVertices > list->mMaxVertices)
    {
        SetLastError("Render: triangle list \"%s\" has counts beyond its capacity or an unknown format",
                     list->mName.c_str());
        return false;
    }
    // An empty list is a success, not an error, and isn't counted as a draw.
    if (list->mNumTriangles == 0 || list->mNumVertices == 0)
        return true;
    // Lists the device loaded are drawn from buffers kept for them, where RenderBuffers does the
    // index check. If the buffers can't be made, the draw goes on below with the list's own
    // arrays.
    if (list->mDeviceOwned && list->mVertexStride == layout.mStride)
    {
        if (ResidentMesh* resident = GetResidentMesh(list))
            return RenderBuffers(resident->mVertices.get(), resident->mIndices.get(), list->mFormat, 0,
                                 list->mNumVertices, 0, list->mNumTriangles);
    }
    // An index past the used vertices would make the GPU read beyond them.
    if (!IndicesBelow(list->mTriangles, size_t(list->mNumTriangles) * 3, list->mNumVertices))
    {
        SetLastError("Render: triangle list \"%s\" has an index beyond its %u vertices", list->mName.c_str(),
                     list->mNumVertices);
        return false;
    }
    CountDraw(false, list->mNumTriangles, list->mNumVertices);
    DrawCall call;
    call.mStatistics = &mStatistics;
    call.mState = &mState;
    call.mLayout = &layout;
    call.mVertices = list->mVertices;
    call.mVertexCount = list->mNumVertices;
    call.mIndices = list->mTriangles;
    call.mIndexCount = list->mNumTriangles * 3;
    call.mLines = mState.mWireframe;
    return mBackend->Draw(call);
}

// Returns the buffers kept for this list, making them when there are none or when the arrays or
// counts differ from those they were filled from. It compares addresses and counts, not contents,
// so vertices rewritten in place keep the old buffers. Null means they could not be filled.
Device3D::ResidentMesh* Device3D::GetResidentMesh(TriangleList* list)
{
    ResidentMesh& resident = mResidentMeshes[list];
    if (resident.mVertices != nullptr && resident.mVertexData == list->mVertices &&
        resident.mIndexData == list->mTriangles && resident.mNumVertices == list->mNumVertices &&
        resident.mNumTriangles == list->mNumTriangles)
        return &resident;
    // Drops the old buffers before making new ones. The entry gets its fields only after both
    // writes succeed, and a failure removes it, so the next draw starts afresh.
    resident = ResidentMesh();
    auto vertices = std::make_unique<VertexBuffer>(this, list->mVertexStride, list->mNumVertices, 1);
    // The 2 is the size of one index in bytes, matching the list's 16-bit indices.
    auto indices = std::make_unique<IndexBuffer>(this, 2, list->mNumTriangles * 3, 1);
    if (!vertices->Write(0, list->mVertices, list->mNumVertices) ||
        !indices->Write(0, list->mTriangles, list->mNumTriangles * 3))
    {
        mResidentMeshes.erase(list);
        return nullptr;
    }
    resident.mVertices = std::move(vertices);
    resident.mIndices = std::move(indices);
    resident.mVertexData = list->mVertices;
    resident.mIndexData = list->mTriangles;
    resident.mNumVertices = list->mNumVertices;
    resident.mNumTriangles = list->mNumTriangles;
    return &resident;
}

bool Device3D::RenderBuffers(VertexBuffer* vertices, IndexBuffer* indices, uint32_t format, unsigned baseVertex,
                             unsigned vertexCount, unsigned startIndex, unsigned triangleCount)
{
    // Remembers the last format each thread decoded, so a run of draws in one format decodes it
    // once.
    static thread_local VertexLayout layout;
    if (layout.mFormat != format || !layout.IsValid())
        layout = DecodeVertexFormat(format);
    if (vertices == nullptr || indices == nullptr || !layout.IsValid() || layout.mStride != vertices->GetStride())
        return false;
    // Compares by subtraction because a sum could wrap. In a buffer of 100 vertices a base of 90
    // leaves 10, so a vertexCount of 20 is refused. The triangle count is widened before the
    // multiplication for the same reason, and once past this check triangleCount * 3 fits in an
    // unsigned.
    if (baseVertex > vertices->GetCount() || vertexCount > vertices->GetCount() - baseVertex ||
        startIndex > indices->GetCount() || size_t(triangleCount) * 3 > indices->GetCount() - startIndex)
        return false;
    if (triangleCount == 0)
        return true;
    // Checked once per range after each fill of the buffer, not per draw.
    if (!(indices->GetRangeMaximum(startIndex, triangleCount * 3) < vertexCount))
    {
        SetLastError("RenderBuffers: an index of the range drawn lies beyond its %u vertices", vertexCount);
        return false;
    }
    CountDraw(true, triangleCount, vertexCount);
    DrawCall call;
    call.mStatistics = &mStatistics;
    call.mState = &mState;
    call.mLayout = &layout;
    call.mVertexBuffer = vertices;
    call.mIndexBuffer = indices;
    call.mVertexCount = vertexCount;
    // Indices count from the base vertex, which is why they are checked against vertexCount and
    // not the buffer's size: with a base of 90 and 10 vertices they run from 0 to 9.
    call.mBaseVertex = baseVertex;
    call.mStartIndex = startIndex;
    call.mIndexCount = triangleCount * 3;
    call.mLines = mState.mWireframe;
    return mBackend->Draw(call);
}

// Made on first use and owned by the device, so callers must not delete it.
TriangleList* Device3D::Get2DTriangleList()
{
    if (!m2DTriangleList)
        m2DTriangleList = std::make_unique<TriangleList>(6000, 12000, 0x144);
    return m2DTriangleList.get();
}

// Draws one blended rectangle in pixel coordinates by changing mState for a single draw and
// putting it back afterwards. With a vertex shader the corners are turned into clip space here;
// without one they go out as pixels in an already transformed format.
void Device3D::DrawRect(const FloatRect& rect, const ColourARGB& colour, const FloatRect& uv, int blendMode,
                        Texture* texture, PixelShader* pixelShader, VertexShader* vertexShader, int flags)
{
    DeviceState saved = mState;
    // Rounds and clamps: 0.5 becomes 128, 1.2 becomes 255 and a negative value becomes 0. Opaque
    // red packs to 0xFFFF0000.
    auto channel = [](float value)
    {
        int v = int(value * 255.0f + 0.5f);
        return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
    };
    uint32_t packed =
        channel(colour.mA) << 24 | channel(colour.mR) << 16 | channel(colour.mG) << 8 | channel(colour.mB);
    float corners[4][4] = {{rect.mLeft, rect.mTop, uv.mLeft, uv.mTop},
                           {rect.mRight, rect.mTop, uv.mRight, uv.mTop},
                           {rect.mLeft, rect.mBottom, uv.mLeft, uv.mBottom},
                           {rect.mRight, rect.mBottom, uv.mRight, uv.mBottom}};
    // Corners 0 to 3 are top left, top right, bottom left and bottom right. The two triangles
    // share the diagonal from 1 to 2 and wind the same way.
    uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    mState.mAlphaBlend = true;
    mState.mBlendMode = blendMode;
    mState.mZRead = mState.mZWrite = false;
    // With culling off, a rectangle whose edges are swapped to mirror it is still drawn.
    mState.mCullMode = CullMode::None;
    mState.mWireframe = false;
    mState.mFog = false;
    mState.mLighting = false;
    mState.mStages[0].mTexture = texture;
    mState.mStages[0].mColourOp = mState.mStages[0].mAlphaOp = TextureOp::Modulate;
    mState.mStages[0].mTexCoordIndex = 0;
    mState.mStages[1].mColourOp = mState.mStages[1].mAlphaOp = TextureOp::Disable;
    mState.mVertexShader = vertexShader;
    mState.mPixelShader = pixelShader;
    // Sized for the larger layout of 36 bytes a vertex; the other branch uses 28.
    uint8_t vertices[4 * 36];
    VertexLayout layout;
    if (vertexShader != nullptr)
    {
        // Position in clip space, normal, colour, uv (0x152).
        layout = DecodeVertexFormat(0x152);
        float width = float(GetViewportWidth()), height = float(GetViewportHeight());
        for (int i = 0; i < 4; ++i)
        {
            // Maps pixels to -1..1 with y turned upwards: in an 800 x 600 viewport the point (200,
            // 150) becomes (-0.5, 0.5). Only the first six floats, position and normal, are
            // copied; the colour follows at byte 24 and the uv at 28.
            float v[9] = {corners[i][0] / width * 2.0f - 1.0f, 1.0f - corners[i][1] / height * 2.0f, 0.0f, 0, 0, -1};
            memcpy(vertices + i * 36, v, 24);
            memcpy(vertices + i * 36 + 24, &packed, 4);
            memcpy(vertices + i * 36 + 28, &corners[i][2], 8);
        }
    }
    else
    {
        layout = DecodeVertexFormat(0x144);
        for (int i = 0; i < 4; ++i)
        {
            // Plain pixels with a depth of 0 and a w of 1. Sixteen bytes of position, four of
            // colour and eight of uv make the stride of 28.
            float v[4] = {corners[i][0], corners[i][1], 0.0f, 1.0f};
            memcpy(vertices + i * 28, v, 16);
            memcpy(vertices + i * 28 + 16, &packed, 4);
            memcpy(vertices + i * 28 + 20, &corners[i][2], 8);
        }
    }
    DrawCall call;
    call.mState = &mState;
    call.mLayout = &layout;
    call.mVertices = vertices;
    call.mVertexCount = 4;
    call.mIndices = indices;
    call.mIndexCount = 6;
    call.mStatistics = &mStatistics;
    CountDraw(false, 2, 4);
    mBackend->Draw(call);
    // Brings back every field at once, shaders and stage textures included. The statistics are
    // outside mState, so the draw stays counted.
    mState = saved;
    (void)flags;
}

Direct3DDevice::~Direct3DDevice()
{
    if (mCursor != nullptr)
        SDL_FreeCursor(static_cast<SDL_Cursor*>(mCursor));
}

// Builds a colour cursor from the texture's top level. The texture must still have its pixels in
// memory and be at most 256 on a side. On any failure the previous cursor stays in use.
bool Direct3DDevice::SetCursorProperties(unsigned hotX, unsigned hotY, Texture* texture)
{
    if (texture == nullptr || !texture->HasPixels() || texture->GetWidth() > 256 || texture->GetHeight() > 256)
        return false;
    const DdsImage& image = texture->GetImage();
    std::vector<uint32_t> pixels(size_t(image.mWidth) * image.mHeight);
    DecodeToArgb(image.mFormat, image.mWidth, image.mHeight, image.mLevels[0].data(), pixels.data());
    // The surface uses the pixels vector directly instead of copying it, so the vector has to live
    // until the surface is freed.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), int(image.mWidth), int(image.mHeight), 32,
                                                              int(image.mWidth * 4), SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr)
        return false;
    // SDL refuses a hot spot outside the picture, so it is pulled to the edge: 40 on a 32 wide
    // cursor becomes 31.
    unsigned x = hotX < image.mWidth ? hotX : image.mWidth - 1, y = hotY < image.mHeight ? hotY : image.mHeight - 1;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, int(x), int(y));
    SDL_FreeSurface(surface);
    if (cursor == nullptr)
        return false;
    // The new cursor becomes active before the old one is freed, so the one in use is never the
    // one destroyed.
    SDL_SetCursor(cursor);
    if (mCursor != nullptr)
        SDL_FreeCursor(static_cast<SDL_Cursor*>(mCursor));
    mCursor = cursor;
    return true;
}

bool Direct3DDevice::ShowCursor(bool show)
{
    // Without a picture of its own the device has nothing to show, and the
    // system's arrow must not stand in for it.
    const bool shown = show && mCursor != nullptr;
    if (shown)
        SDL_SetCursor(static_cast<SDL_Cursor*>(mCursor));
    ShowSystemCursor(shown);
    // Hiding succeeds with or without a picture; showing returns false when no cursor has been
    // set.
    return shown == show;
}

void Direct3DDevice::SetClipPlane(unsigned index, const float* plane)
{
    // An index too large for an int turns negative in the cast and is refused there, like any
    // other index outside 0 to 2.
    mDevice->SetClipPlane(int(index), plane);
}

unsigned Device3D::GetViewportWidth() const
{
    unsigned width = 0, height = 0;
    mBackend->GetViewportSize(width, height);
    return width;
}

unsigned Device3D::GetViewportHeight() const
{
    unsigned width = 0, height = 0;
    mBackend->GetViewportSize(width, height);
    return height;
}

bool Device3D::HasDeviceAccess() const
{
    // A minimised window is the one case reported as no access.
    return !IsWindowMinimized(mWindow);
}

const char* Device3D::GetDeviceDescription() const
{
    return mBackend->GetDescription();
}

void Device3D::ApplyRenderSettings()
{
    // Passes on full screen and vertical sync only; a changed mWidth or mHeight is not sent from
    // here.
    mBackend->ApplySettings(mRenderSettings.mFullScreen, mRenderSettings.mVSync);
}

std::vector<DisplayMode> Device3D::GetDisplayModes() const
{
    return ListDisplayModes(mWindow);
}

const char* Device3D::GetFormat(uint32_t format)
{
    return TextureFormat::GetName(format);
}

bool Device3D::SceneBegin()
{
    if (!mBackend->BeginScene())
    {
        SetLastError("The scene could not begin");
        return false;
    }
    mInScene = true;
    return true;
}

void Device3D::SceneClear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil)
{
    // The scissor rectangle limits the clear only while the scissor test is on; otherwise the
    // backend gets null.
    mBackend->Clear(colour, clearColour, clearDepth, clearStencil, mState.mScissorTest ? mState.mScissor : nullptr);
}

void Device3D::SceneEnd()
{
    mBackend->EndScene();
    mInScene = false;
}

void Device3D::ScenePresent()
{
    const uint64_t start = Timer::ReadCounter();
    mBackend->Present();
    // Adds up in the raw ticks of Timer's counter, covering just the backend's Present call.
    mStatistics.mPresentTicks += Timer::ReadCounter() - start;
}

// Adds a draw to the totals and to either the static or the dynamic half. The callers count after
// their own checks but before the backend draws, so a refused range isn't counted while a draw the
// backend fails still is.
void Device3D::CountDraw(bool fromBuffers, unsigned triangles, unsigned vertices)
{
    RenderStatistics& s = mStatistics;
    ++s.mDraws;
    s.mTriangles += triangles;
    s.mVertices += vertices;
    (fromBuffers ? s.mStaticDraws : s.mDynamicDraws)++;
    (fromBuffers ? s.mStaticTriangles : s.mDynamicTriangles) += triangles;
    (fromBuffers ? s.mStaticVertices : s.mDynamicVertices) += vertices;
}

uint64_t Device3D::GetAvailableTextureMemory() const
{
    return mBackend->GetAvailableTextureMemory();
}

bool Device3D::ReadPixels(std::vector<uint32_t>& pixels, unsigned& width, unsigned& height)
{
    return mBackend->ReadPixels(pixels, width, height);
}

namespace
{
// True for a folder as well as a file; any failure of stat counts as not there.
bool FileExists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// Goes on searching behind the text just inserted, so a replacement that contains the searched
// text isn't replaced again. The searched text must not be empty, or the loop would never end.
std::string ReplaceAll(std::string text, const char* what, const std::string& with)
{
    size_t length = strlen(what);
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, length, with);
    return text;
}
} // namespace

// Turns a pattern into a file name: backslashes become slashes, %date% the local time and %num3% a
// three-digit number. The date goes in first, so the search for a free number looks at names that
// already contain it.
std::string Device3D::ExpandScreenshotName(const char* pattern)
{
    std::string name = pattern != nullptr ? pattern : "";
    for (char& c : name)
        if (c == '\\')
            c = '/';
    std::string resolved;
    if (name.find("%date%") != std::string::npos)
    {
        time_t now = time(nullptr);
        struct tm local;
        localtime_r(&now, &local);
        char date[32];
        strftime(date, sizeof date, "%Y-%m-%d_%H-%M-%S", &local);
        name = ReplaceAll(name, "%date%", date);
    }
    if (name.find("%num3%") != std::string::npos)
    {
        std::string candidate;
        // Takes the first number whose file doesn't exist: with 000 and 001 present the name gets
        // 002. If all thousand are taken it ends with 999. A name that can't be resolved stops the
        // search at once and is left for SaveScreenshot to report.
        for (int number = 0; number < 1000; ++number)
        {
            char digits[16];
            snprintf(digits, sizeof digits, "%03d", number);
            candidate = ReplaceAll(name, "%num3%", digits);
            if (!GetStorage()->ResolvePath(candidate.c_str(), resolved) || !FileExists(resolved))
                break;
        }
        name = candidate;
    }
    return name;
}

// Resolves the name, reads the pixels, makes the folders and writes the file, in that order, so a
// bad name or a failed read creates nothing on disk.
bool Device3D::SaveScreenshot(const char* pattern)
{
    std::string name;
    if (!GetStorage()->ResolvePath(ExpandScreenshotName(pattern).c_str(), name))
    {
        SetLastError("The screenshot name \"%s\" is outside the game folder", pattern != nullptr ? pattern : "");
        return false;
    }
    std::vector<uint32_t> pixels;
    unsigned width = 0, height = 0;
    if (!ReadPixels(pixels, width, height))
    {
        SetLastError("Could not read the scene for the screenshot \"%s\"", name.c_str());
        return false;
    }
    // The folder of the screenshots may not exist yet.
    size_t slash = name.rfind('/');
    if (slash != std::string::npos && slash > 0)
    {
        std::string folder = name.substr(0, slash);
        // Makes each folder from the top down: for a/b/c it makes a, a/b and a/b/c, the last when
        // no slash is left. The results are ignored because most folders already exist; if one
        // really can't be made, opening the file fails below.
        for (size_t at = folder.find('/');; at = folder.find('/', at + 1))
        {
            mkdir(folder.substr(0, at).c_str(), 0755);
            if (at == std::string::npos)
                break;
        }
    }
    if (!WriteBmpFile(name.c_str(), pixels.data(), width, height))
    {
        SetLastError("Could not write the screenshot \"%s\"", name.c_str());
        return false;
    }
    return true;
}

// Writes a 24-bit BMP from 0xAARRGGBB pixels given top row first; the alpha is dropped. A write
// that fails part way returns false and leaves the partial file in place.
bool WriteBmpFile(const char* path, const uint32_t* pixels, unsigned width, unsigned height)
{
    if (path == nullptr || width == 0 || height == 0 || width > 65536 || height > 65536)
        return false;
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and is stored as 16, a
    // width of 4 stays at 12.
    unsigned rowBytes = (width * 3 + 3) & ~3u;
    unsigned imageBytes = rowBytes * height;
    unsigned char header[54] = {};
    // Stores the low byte first, as BMP requires, whatever the byte order of the machine: 54
    // becomes 36 00 in hex.
    auto put16 = [&](int at, unsigned value)
    {
        header[at] = uint8_t(value);
        header[at + 1] = uint8_t(value >> 8);
    };
    auto put32 = [&](int at, unsigned value)
    {
        put16(at, value & 0xFFFF);
        put16(at + 2, value >> 16);
    };
    header[0] = 'B';
    header[1] = 'M';
    // The 54 bytes are the 14 of the file header and the 40 of the info header, so the pixels
    // start at offset 54.
    put32(2, 54 + imageBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height); // positive: the bottom row comes first
    put16(26, 1);
    put16(28, 24);
    put32(34, imageBytes);
    put32(38, 2835);
    put32(42, 2835);

    FILE* file = fopen(path, "wb");
    if (file == nullptr)
        return false;
    bool written = fwrite(header, 1, sizeof header, file) == sizeof header;
    // Starts as zeros, and the loop writes only width * 3 bytes, so the padding stays zero in each
    // row.
    std::vector<unsigned char> row(rowBytes, 0);
    for (unsigned y = 0; written && y < height; ++y)
    {
        // Reads from the last row upwards to match the bottom-first order: y = 0 takes row height
        // - 1.
        const uint32_t* source = pixels + size_t(height - 1 - y) * width;
        for (unsigned x = 0; x < width; ++x)
        {
            // BMP stores blue, green, red: 0xFF112233 is written as 33 22 11.
            row[x * 3 + 0] = uint8_t(source[x]);
            row[x * 3 + 1] = uint8_t(source[x] >> 8);
            row[x * 3 + 2] = uint8_t(source[x] >> 16);
        }
        written = fwrite(row.data(), 1, rowBytes, file) == rowBytes;
    }
    // Buffered data may reach the disk only on closing, so a failure here counts as a failed
    // write.
    if (fclose(file) != 0)
        written = false;
    return written;
}
