/*
 * Load works in a fixed order: it turns away server worlds, drops entries of another device,
 * searches the cache and only then reads the file. Each entry owns one reference on its prototype
 * and its own copy of the name, and Clear gives both back.
 */
#include "world/particleSystemManager.h"

#include "app/application.h"
#include "app/settings.h"
#include "platform/graphics/device3D.h"
#include "platform/storage/storage.h"
#include "util/log.h"
#include "util/string.h"
#include "world/particleSystem.h"
#include "world/world.h"

ParticleSystemManager gParticleSystemManager;

ParticleSystemManager::~ParticleSystemManager()
{
    Clear();
    mEntries.FreeBuffer();
}

void ParticleSystemManager::Clear()
{
    for (Entry& entry : mEntries)
    {
        entry.mSystem->Release();
        delete[] entry.mName;
    }
    mEntries.Clear();
}

ParticleSystem* ParticleSystemManager::Load(World* world, const char* fileName, bool cacheOnly)
{
    if (world != nullptr && world->mMode == World::kServer)
    {
        return nullptr;
    }
    if (fileName == nullptr)
    {
        fileName = "";
    }
    const unsigned hash = FileNameTo32BitHash(fileName);
    const bool useCache = gSettings.mUseParticleSystemCache;
    Device3D* device = gApplication.mDevice;
    // The pointer alone is not enough, since a new device may get the address of an old one; the
    // serial tells them apart.
    if (!mEntries.IsEmpty() && !(device == mDevice && Device3D::IsAlive(mDevice, mDeviceSerial)))
    {
        Clear();
    }
    if (useCache)
    {
        for (Entry& entry : mEntries)
        {
            if (entry.mHash == hash && FileNameCompare(entry.mName, fileName))
            {
                // Warming a file that is already cached costs no clone.
                return cacheOnly ? nullptr : entry.mSystem->Clone(world);
            }
        }
    }
    ParticleSystem* loaded = new ParticleSystem(nullptr);
    if (!loaded->LoadFile(fileName))
    {
        LogError("Failed to load ParticleSystem \"%s\"", fileName);
        loaded->Release();
        return nullptr;
    }
    if (!useCache)
    {
        ParticleSystem* clone = loaded->Clone(world);
        loaded->Release();
        return clone;
    }
    // One device is recorded for the whole cache: entries of another were cleared above, so later
    // additions share it.
    if (mEntries.IsEmpty())
    {
        mDevice = device;
        mDeviceSerial = device != nullptr ? device->GetSerial() : 0;
    }
    mEntries.Add(Entry{loaded, StringDuplicate(fileName), hash});
    return cacheOnly ? nullptr : loaded->Clone(world);
}
