/*
 * Draws the level from above one square tile at a time, shrinks each screen picture and joins the
 * results into one texture, which is saved as the level's map. RenderMinimap changes global render
 * settings, so it saves them first and afterwards leaves through one lambda that puts them back.
 * The shrunk tiles stay in memory until all are done, so a failed screen read ends the work before
 * the map file is touched. The smaller texture levels are then averaged down from the full
 * picture, and the finished file is put in place last.
 */
#include "client/minimapRender.h"

#include "app/application.h"
#include "client/client.h"
#include "client/renderer.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/system/durableFile.h"
#include "util/file.h"
#include "util/log.h"
#include "world/renderContext.h"
#include "world/terrain.h"
#include "world/textureMerger.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
constexpr unsigned kTile = kMinimapTileSize;
constexpr unsigned kMadeFlags = TextureFlags::Lockable | TextureFlags::ThirtyTwoBit;

// What the map render changes for its tiles, put back afterwards.
struct SavedRenderState
{
    Texture* mCloudTexture;
    float mCullDistance;
    float mProjectionDistance;
    bool mOrthographicView;
    float mFrameTime;
    bool mEditorFog;
    World* mWorld;
    bool mNoSkyDome;

    // The values are read at construction, so the object must exist before the first setting is
    // changed.
    SavedRenderState()
        : mCloudTexture(gCloudTexture), mCullDistance(gRenderList.mCullDistance),
          mProjectionDistance(gRenderList.mProjectionDistance), mOrthographicView(gRendererState.mOrthographicView),
          mFrameTime(gApplication.mLastFrameTime), mEditorFog(gEditorFog), mWorld(gClient.mWorld),
          mNoSkyDome(gClient.mWorld != nullptr && gClient.mWorld->mSkyDome.mNoSkyDome)
    {
    }
    // No destructor does this: it has to be called on each way out. A world that was null at
    // saving has no sky dome flag to put back.
    void Restore() const
    {
        gCloudTexture = mCloudTexture;
        gRenderList.mCullDistance = mCullDistance;
        gRenderList.mProjectionDistance = mProjectionDistance;
        gRendererState.mOrthographicView = mOrthographicView;
        gApplication.mLastFrameTime = mFrameTime;
        gEditorFog = mEditorFog;
        if (mWorld != nullptr)
            mWorld->mSkyDome.mNoSkyDome = mNoSkyDome;
    }
};

// Each level of the chain is the 2 x 2 mean of the one above it.
void FillChain(Texture& texture)
{
    // Runs from large to small, because each level reads the one made in the pass before. Level 0
    // must already be filled and unlocked. If a lock fails, the levels from there on are left as
    // they were.
    for (unsigned level = 1; level < texture.GetLevelCount(); ++level)
    {
        TextureData above, data;
        if (!texture.Lock(above, level - 1))
            return;
        if (!texture.Lock(data, level))
        {
            texture.UnLock(level - 1);
            return;
        }
        for (unsigned y = 0; y < data.mHeight; ++y)
        {
            for (unsigned x = 0; x < data.mWidth; ++x)
            {
                uint32_t sum[4] = {0, 0, 0, 0};
                for (unsigned k = 0; k < 4; ++k)
                {
                    // The clamp matters once a side is down to one pixel: above a 1 x 1 level may
                    // lie one of 2 x 1, where k of 2 or 3 would read row 1, so row 0 is taken
                    // twice.
                    const uint32_t p = GetTexturePixel(above, std::min(2 * x + (k & 1), above.mWidth - 1),
                                                       std::min(2 * y + (k >> 1), above.mHeight - 1));
                    for (unsigned c = 0; c < 4; ++c)
                        sum[c] += (p >> (8 * c)) & 0xFF;
                }
                uint32_t value = 0;
                // Adding 2 rounds to the nearest value instead of down: 10, 10, 11 and 11 sum to
                // 42, and 44 / 4 gives 11.
                for (unsigned c = 0; c < 4; ++c)
                    value |= ((sum[c] + 2) / 4) << (8 * c);
                SetTexturePixel(data, x, y, value);
            }
        }
        texture.UnLock(level);
        texture.UnLock(level - 1);
    }
}
} // namespace

void ShrinkScreenToTile(const std::vector<uint32_t>& pixels, unsigned width, unsigned height,
                        std::vector<uint32_t>& tile)
{
    // Opaque black first, so a picture that is empty or shorter than its stated size still leaves
    // a tile of full size.
    tile.assign(size_t(kTile) * kTile, 0xFF000000u);
    if (width == 0 || height == 0 || pixels.size() < size_t(width) * height)
        return;
    // A 1024 x 768 picture gives off 128, side 768 and scale 12, so tile column 0 averages screen
    // columns 128 to 139.
    const unsigned off = width > height ? (width - height) / 2 : 0;
    const unsigned side = std::min(width, height);
    const float scale = float(side) / float(kTile);
    for (unsigned v = 0; v < kTile; ++v)
    {
        // One row's end is computed just as the next row's start. With a scale of 9.375, row 0
        // takes screen rows 0 to 8 and row 1 takes 9 to 17, so none between them is skipped or
        // counted twice.
        unsigned y0 = unsigned(scale * float(v)), y1 = unsigned(scale * float(v + 1));
        y1 = std::min(y1, height);
        y0 = std::min(y0, height - 1);
        // A screen lower than the tile still gives every tile pixel one
        // screen pixel.
        if (y1 <= y0)
            y1 = y0 + 1;
        for (unsigned u = 0; u < kTile; ++u)
        {
            unsigned x0 = off + unsigned(scale * float(u)), x1 = off + unsigned(scale * float(u + 1));
            x1 = std::min(x1, width);
            x0 = std::min(x0, width - 1);
            if (x1 <= x0)
                x1 = x0 + 1;
            uint64_t r = 0, g = 0, b = 0;
            for (unsigned y = y0; y < y1; ++y)
            {
                for (unsigned x = x0; x < x1; ++x)
                {
                    const uint32_t p = pixels[size_t(y) * width + x];
                    r += (p >> 16) & 0xFF;
                    g += (p >> 8) & 0xFF;
                    b += p & 0xFF;
                }
            }
            // Both ranges hold at least one pixel by now, so n cannot be zero.
            const uint64_t n = uint64_t(y1 - y0) * (x1 - x0);
            tile[size_t(v) * kTile + u] = 0xFF000000u | uint32_t(r / n) << 16 | uint32_t(g / n) << 8 | uint32_t(b / n);
        }
    }
}

bool RenderMinimap()
{
    Device3D* device = gApplication.mDevice;
    World* world = gClient.mWorld;
    if (device == nullptr || world == nullptr || world->mTerrain == nullptr || world->mLevelName == nullptr ||
        !World::IsValidLevelName(world->mLevelName))
    {
        LogError("No map rendered: there is no level to render");
        return false;
    }
    // The division drops the patches that do not fill a tile: 35 patches give 8 tiles.
    const unsigned tilesX = world->mTerrain->mPatchesX / 4;
    const unsigned tilesZ = world->mTerrain->mPatchesZ / 4;
    if (tilesX == 0 || tilesZ == 0)
    {
        LogError("No map rendered: the level %s is smaller than one map tile", world->mLevelName);
        return false;
    }

    // Taken after the early returns above and before the first change below; from here on, each
    // return has to go through finish.
    const SavedRenderState saved;
    // No cloud shadows fall on the map.
    Texture* white = device->GetTexture("system/textures/white.dds", 0);
    gCloudTexture = white;
    // Both distances have to exceed the camera's height of 10000 set below, or the ground would
    // lie beyond them.
    gRenderList.mCullDistance = 100000.0f;
    gRenderList.mProjectionDistance = 100000.0f;
    gRendererState.mOrthographicView = true;
    gApplication.mLastFrameTime = 0.0f;
    // Seen from high above, the fog would hide the whole level and the sky
    // dome would lie between the camera and the ground.
    gEditorFog = false;
    world->mSkyDome.mNoSkyDome = true;

    auto finish = [&](bool result)
    {
        if (white != nullptr)
            device->Release(white);
        saved.Restore();
        return result;
    };

    std::vector<std::vector<uint32_t>> tiles(size_t(tilesX) * tilesZ);
    std::vector<uint32_t> screen;
    for (unsigned i = 0; i < tilesX; ++i)
    {
        // j grows towards -z, which is down the picture: the tile with i 2 and j 1 has its centre
        // at x 160, z -96.
        for (unsigned j = 0; j < tilesZ; ++j)
        {
            // Straight down onto the tile's centre, the level's -z towards
            // the bottom of the picture.
            const Vector3 centre(float(i * 64 + 32), 0.0f, -float(j * 64) - 32.0f);
            FrameCamera camera;
            camera.mEye = Vector3(centre.x, 10000.0f, centre.z);
            camera.mTarget = centre;
            // The view runs along the y axis, so y cannot serve as the up direction; with z, the
            // level's +z side is at the top.
            camera.mUp = Vector3(0.0f, 0.0f, 1.0f);
            RenderFrame(device, world, camera, true);
            // Every object is queued again for the next tile.
            world->mFrameCounter += 1;

            unsigned width = 0, height = 0;
            if (!device->ReadPixels(screen, width, height))
            {
                LogError("No map rendered: the screen could not be read");
                return finish(false);
            }
            std::vector<uint32_t>& tile = tiles[size_t(j) * tilesX + i];
            ShrinkScreenToTile(screen, width, height, tile);

            // Each tile is also saved by itself, as temporary/mapRender_2_1.dds for i 2 and j 1.
            // The map is put together from the vectors and not from these files, so a failed lock
            // here does not stop it.
            Texture tileTexture(kTile, kTile, device, kMadeFlags);
            TextureData data;
            if (tileTexture.Lock(data, 0))
            {
                for (unsigned v = 0; v < kTile; ++v)
                    for (unsigned u = 0; u < kTile; ++u)
                        SetTexturePixel(data, u, v, tile[size_t(v) * kTile + u]);
                tileTexture.UnLock();
                char name[96];
                snprintf(name, sizeof(name), "temporary/mapRender_%u_%u.dds", i, j);
                tileTexture.Save(name);
            }
        }
    }

    Texture map(tilesX * kTile, tilesZ * kTile, device, kMadeFlags | TextureFlags::FullChain);
    TextureData data;
    if (!map.Lock(data, 0))
    {
        LogError("No map rendered: the map texture could not be made");
        return finish(false);
    }
    for (unsigned j = 0; j < tilesZ; ++j)
        for (unsigned i = 0; i < tilesX; ++i)
        {
            const std::vector<uint32_t>& tile = tiles[size_t(j) * tilesX + i];
            // Pixel (5, 10) of the tile with i 2 and j 1 lands at (133, 74) of the map.
            for (unsigned v = 0; v < kTile; ++v)
                for (unsigned u = 0; u < kTile; ++u)
                    SetTexturePixel(data, i * kTile + u, j * kTile + v, tile[size_t(v) * kTile + u]);
        }
    // FillChain locks level 0 again to read it, so this lock has to end first.
    map.UnLock();
    FillChain(map);

    // Written beside the old map and renamed over it, so a reader never
    // finds half a map.
    const std::string path = std::string("levels/") + world->mLevelName + "/map.dds";
    const std::string temporary = path + ".rendering.dds";
    // A failed save skips the replacement, and the old map stays in place.
    const bool written = map.Save(temporary.c_str()) &&
                         ReplaceFileDurably(NativePath(temporary.c_str()).c_str(), NativePath(path.c_str()).c_str());
    if (!written)
    {
        LogError("The map of %s could not be written", world->mLevelName);
        return finish(false);
    }
    LogInfo("Rendered the map of %s: %u x %u tiles", world->mLevelName, tilesX, tilesZ);
    return finish(true);
}
