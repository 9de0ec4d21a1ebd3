#include "world/terrainTextures.h"

#include "app/settings.h"
#include "platform/graphics/device3D.h"
#include "util/log.h"
#include "world/textureMerger.h"

namespace
{
// The cached texture of (colour, alpha), made again when stale. A failed
// merge leaves the cache as it was: whatever file is there gets loaded.
String RefreshMergedTexture(Device3D* device, const char* colourName, const char* alphaName)
{
    String cache = GeneratedTextureFileName(colourName, alphaName);
    if (IsGeneratedFileStale(cache.GetText(), colourName, alphaName))
        MergeTextureRGBAlpha(device, alphaName, colourName, cache.GetText());
    return cache;
}

// The device names a file that does not load.
Texture* LoadGenerated(Device3D* device, const String& cache)
{
    return device->GetTexture(cache.GetText(), 0);
}
} // namespace

void CreateTerrainTextures(Device3D* device, const char* diffuseName, const char* specularName, const char* normalName,
                           Texture*& diffuseSpecular, Texture*& normalMap)
{
    diffuseSpecular = nullptr;
    normalMap = nullptr;
    if (device == nullptr)
        return;
    const String diffuseCache = RefreshMergedTexture(device, diffuseName, specularName);
    const String normalCache = RefreshMergedTexture(device, normalName, kBlackTextureName);
    diffuseSpecular = LoadGenerated(device, diffuseCache);
    if (gSettings.mShaderQuality != 0)
        normalMap = LoadGenerated(device, normalCache);
}
