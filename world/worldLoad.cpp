/*
 * Turns a level folder into a filled World and writes the world's state back as world.xml.
 * World::Load runs its stages in an order that later ones rely on: the terrain gives the
 * walkability grid its size and unlocked objects their height, and the settings give the grass its
 * light. Most helpers answer bad input by logging it and falling back or leaving the item out, so
 * a load fails just for a refused name or an unloadable terrain. BuildWorldXml writes the keys
 * that ReadSettings, SetTextureName, LoadObject and LoadCreature read, so a key must change on
 * both sides together.
 */
#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "creatures/controllerFactory.h"
#include "creatures/creature.h"
#include "creatures/walkableGrid.h"
#include "platform/graphics/device3D.h"
#include "platform/storage/storage.h"
#include "platform/system/debug.h"
#include "util/file.h"
#include "util/log.h"
#include "util/string.h"
#include "util/timer.h"
#include "util/xmlDocument.h"
#include "world/compoundObject.h"
#include "world/editorLevelFiles.h"
#include "world/renderContext.h"
#include "world/terrain.h"
#include "world/terrainPatch.h"
#include "world/terrainTextures.h"
#include "world/world.h"
#include "world/worldMusic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace
{
// BuildWorldXml leaves the sky keys out when they equal these names, and a level without the keys
// keeps what the SkyDomeSettings constructor set. Both places must therefore name the same files,
// or a saved level would come back with another sky.
const char* const kDefaultSkyDome = "system/meshes/skyDome.itlb";
const char* const kDefaultSkyDomeTexture = "system/textures/skyDome.dds";

// A walkability image is a DDS file of four bytes per pixel after its
// 128-byte header; its height and width are the header's fourth and fifth
// words.
constexpr unsigned kDdsHeaderSize = 128;

// Seconds per timed stage, in the order of the report.
enum Stage
{
    // These values index both the seconds array and kLabels in World::Load, so a new stage needs
    // its label at the same position, and kNumStages has to stay last.
    kMusic,
    kCreatures,
    kObjects,
    kSky,
    kColors,
    kTerrain,
    kNumStages
};

// Replaces an owned text by a copy of another. The old buffer goes before the copy is made, so
// text must not point into target.
void ReplaceText(char*& target, const char* text)
{
    delete[] target;
    target = StringDuplicate(text);
}

// A text attribute as it was before saving escaped it: a quote, an ampersand
// or an angle bracket in a file name or a game variant comes back as written.
const char* TextAttribute(XMLNode* element, const char* key, String& decoded)
{
    decoded.Set("");
    XMLDecodeText(element->GetAttribute(key), decoded);
    // The result points into decoded and lasts until that string changes or ends. ReadSettings can
    // use one string for several keys because ReplaceText copies each text before the next is
    // decoded.
    return decoded.GetText();
}

// One of the terrain's texture names: the attribute when it names a file,
// else the default. An empty name would leave the terrain untextured, and a
// level saved without a name would never get one back.
void SetTextureName(char*& target, XMLNode* settings, const char* key, const char* fallback)
{
    String decoded;
    // Settings is null when world.xml or its settings element is missing; the empty text then
    // selects the fallback. The decoded string is declared outside this expression because value
    // may point into it.
    const char* value = settings != nullptr ? TextAttribute(settings, key, decoded) : "";
    ReplaceText(target, value[0] != '\0' ? value : fallback);
}

void StageText(World* world, const char* id)
{
    const char* text = Language::Translate(id);
    // Client and editor worlds show nothing here; their progress goes through the load callback.
    if (world->mMode == World::kServer)
    {
        DrawStatusScreen(nullptr, text);
    }
}

void Progress(World* world, World::LoadCallback callback)
{
    if (callback != nullptr)
    {
        callback(world);
    }
}

// The palette the renderer tints objects and the terrain with: 256 colours
// of four bytes right after the header of system/textures/palette.dds.
void LoadTerrainPalette(Terrain* terrain)
{
    File* file = GetStorage()->OpenFile("system/textures/palette.dds", "rb");
    if (file == nullptr)
    {
        LogError("Failed to open palette file");
        return;
    }
    uint8_t bytes[1024];
    // The file needs at least 128 + 1024 = 1152 bytes. The tests run from left to right, so
    // nothing is read unless the size fits and the seek worked. On failure the terrain keeps the
    // palette it had and the load goes on.
    if (file->Size() < kDdsHeaderSize + sizeof(bytes) || !file->Seek(kDdsHeaderSize, SEEK_SET) ||
        file->Read(bytes, sizeof(bytes)) != sizeof(bytes))
    {
        LogError("The palette file is too short");
    }
    else
    {
        for (int i = 0; i < 256; ++i)
        {
            // The first byte of an entry becomes the lowest of the colour: the bytes 10 20 30 FF
            // (hex) give 0xFF302010.
            terrain->mPalette[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 |
                                   uint32_t(bytes[4 * i + 2]) << 16 | uint32_t(bytes[4 * i + 3]) << 24;
        }
    }
    delete file;
}

// Puts the number together byte by byte, so the result depends neither on the machine's byte order
// nor on the alignment of p. The bytes 00 02 00 00 give 512.
uint32_t ReadLittleEndian(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Fills the grid from walkable.dds; every cell walkable when there is none.
// The image comes with the level, so its header is checked against the file:
// only pixels that are in the file and on the grid are read.
void LoadWalkability(WalkableGrid* grid, const std::string& path)
{
    File* file = GetStorage()->OpenFile(path.c_str(), "rb");
    if (file == nullptr)
    {
        grid->FillAll(255);
        return;
    }
    uint8_t header[kDdsHeaderSize];
    const unsigned fileSize = file->Size();
    if (fileSize < kDdsHeaderSize || file->Read(header, kDdsHeaderSize) != kDdsHeaderSize)
    {
        LogError("%s is too short to be an image; every cell is walkable", path.c_str());
        delete file;
        grid->FillAll(255);
        return;
    }
    const uint32_t height = ReadLittleEndian(header + 12);
    const uint32_t width = ReadLittleEndian(header + 16);
    if (uint64_t(kDdsHeaderSize) + uint64_t(width) * height * 4 > fileSize)
    {
        LogError("%s says %u x %u pixels but holds fewer; every cell is walkable", path.c_str(), width, height);
        delete file;
        grid->FillAll(255);
        return;
    }
    if (width > grid->GetWidth() || height > grid->GetHeight())
    {
        LogWarning("The walkability image is %u x %u, the terrain %u x %u samples: the part beyond the terrain is "
                   "ignored",
                   width, height, grid->GetWidth(), grid->GetHeight());
    }
    // Only the part that image and grid have in common is kept. The values are packed at usedWidth
    // per row, which is also the width FillFromImage is told.
    const uint32_t usedWidth = std::min(width, grid->GetWidth());
    const uint32_t usedHeight = std::min(height, grid->GetHeight());
    std::vector<uint8_t> values(size_t(usedWidth) * usedHeight);
    std::vector<uint8_t> row(size_t(usedWidth) * 4);
    bool complete = true;
    for (uint32_t r = 0; r < usedHeight && complete; ++r)
    {
        // The step from row to row uses the image's full width even when fewer pixels are wanted,
        // or every row after the first would start in the wrong place. With a width of 600, row 2
        // starts at 128 + 2 * 600 * 4 = 4928.
        const uint64_t offset = kDdsHeaderSize + uint64_t(r) * width * 4;
        complete = file->Seek(long(offset), SEEK_SET) && file->Read(row.data(), unsigned(row.size())) == row.size();
        for (uint32_t c = 0; c < usedWidth && complete; ++c)
        {
            // The second of a pixel's four bytes is its walkability value; the other three are
            // ignored.
            values[c + size_t(r) * usedWidth] = row[size_t(c) * 4 + 1];
        }
    }
    delete file;
    // One failed row discards the whole image, so the grid is never filled from a half-read one.
    if (!complete)
    {
        LogError("%s could not be read; every cell is walkable", path.c_str());
        grid->FillAll(255);
        return;
    }
    grid->FillFromImage(values.data(), usedWidth, usedHeight);
}

// Fetches the sky texture, cloud texture and dome mesh that the world's settings name. They are
// held in globals rather than in the world, so loading a level replaces the sky for everything
// drawn from them; each old one is released before its successor is fetched. A resource that
// cannot be loaded is logged and does not stop the level.
void LoadSky(World* world, Device3D* device)
{
    SkyDomeSettings& sky = world->mSkyDome;
    device->Release(gSkyDomeTexture);
    gSkyDomeTexture = device->GetTexture(sky.mSkyDomeTexture, 4);
    if (gSkyDomeTexture == nullptr)
    {
        LogLine("ERROR", "Could not load skydome texture \"%s\"", sky.mSkyDomeTexture);
    }
    device->Release(gCloudTexture);
    // A level without clouds gets a plain white texture instead of none, so the cloud texture is
    // requested either way.
    gCloudTexture =
        device->GetTexture(sky.mNoClouds ? "system/textures/white.dds" : "system/textures/cloudShadow.dds", 0);
    if (gCloudTexture == nullptr)
    {
        LogLine("ERROR", "Could not load clouds");
    }
    device->Release(gSkyDomeMesh);
    if (!sky.mNoSkyDome)
    {
        // An exception from the mesh loader is turned into a null mesh, so it is reported like any
        // other missing dome and does not leave World::Load halfway.
        try
        {
            gSkyDomeMesh = device->GetTriangleList(sky.mSkyDome, 0);
        }
        catch (const std::exception&)
        {
            gSkyDomeMesh = nullptr;
        }
        if (gSkyDomeMesh == nullptr)
        {
            LogLine("ERROR", "Could not load skydome \"%s\"", sky.mSkyDome);
        }
    }
}

// Overwrites just the settings whose keys are present; an absent key leaves the value the world
// already has.
void ReadSettings(World* world, XMLNode* settings)
{
    String decoded;
    if (settings->AttributeExists("gameVariant"))
    {
        ReplaceText(world->mGameVariant, TextAttribute(settings, "gameVariant", decoded));
    }
    SkyDomeSettings& sky = world->mSkyDome;
    const char* const fogKeys[3] = {"fogColorR", "fogColorG", "fogColorB"};
    for (int i = 0; i < 3; ++i)
    {
        if (settings->AttributeExists(fogKeys[i]))
        {
            // Red, green and blue sit at shifts 16, 8 and 0, and the alpha byte is left alone.
            // With 0xFF102030 and fogColorG = 128 the colour becomes 0xFF108030. Values above 255
            // keep their low byte, so 300 counts as 44.
            const int shift = 16 - 8 * i;
            const uint32_t byte = uint32_t(settings->GetAttributeInt(fogKeys[i])) & 0xFF;
            sky.mFogColor = (sky.mFogColor & ~(0xFFu << shift)) | byte << shift;
        }
    }
    // A value too large for a float (or "inf", "nan") would be drawn as no
    // fog or no light and saved as a text that reads back differently; the
    // setting keeps its value, as an unusable position leaves an object out.
    auto readFloat = [settings](const char* key, float& target)
    {
        if (settings->AttributeExists(key))
        {
            const float value = settings->GetAttributeFloat(key);
            if (std::isfinite(value))
            {
                target = value;
            }
            else
            {
                LogLine("ERROR", "The level's setting %s is no usable number; it is left as it was", key);
            }
        }
    };
    auto readBool = [settings](const char* key, bool& target)
    {
        if (settings->AttributeExists(key))
        {
            target = settings->GetAttributeBool(key);
        }
    };
    readFloat("fogStart", sky.mFogStart);
    readFloat("fogEnd", sky.mFogEnd);
    // The fourth component of both colours has no key here and is not saved either; it keeps its
    // value from the world's construction or later code.
    readFloat("ambienceR", sky.mAmbience[0]);
    readFloat("ambienceG", sky.mAmbience[1]);
    readFloat("ambienceB", sky.mAmbience[2]);
    readFloat("lightColorR", sky.mLightColor[0]);
    readFloat("lightColorG", sky.mLightColor[1]);
    readFloat("lightColorB", sky.mLightColor[2]);
    readBool("noWater", sky.mNoWater);
    readBool("noSkyDome", sky.mNoSkyDome);
    readBool("noClouds", sky.mNoClouds);
    if (settings->AttributeExists("skyDomeTexture"))
    {
        ReplaceText(sky.mSkyDomeTexture, TextAttribute(settings, "skyDomeTexture", decoded));
    }
    if (settings->AttributeExists("skyDome"))
    {
        ReplaceText(sky.mSkyDome, TextAttribute(settings, "skyDome", decoded));
    }
}

// Places one object element. Each failure logs the file name, drops the one reference held here
// and returns, so a bad element costs the level just that object.
void LoadObject(World* world, XMLNode* element)
{
    String decoded;
    const char* src = TextAttribute(element, "src", decoded);
    CompoundObject* object = new CompoundObject(world);
    if (!object->LoadFile(src))
    {
        LogLine("ERROR", "Failed to load CompoundObject \"%s\"", src);
        object->Release();
        return;
    }
    float z = element->GetAttributeFloat("positionZ");
    float y = element->GetAttributeFloat("positionY");
    float x = element->GetAttributeFloat("positionX");
    // The height is checked even for an unlocked object whose y is about to be replaced, so an
    // unusable positionY leaves that object out as well.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
    {
        LogLine("ERROR", "CompoundObject \"%s\" has no usable position; it is left out", src);
        object->Release();
        return;
    }
    const Vector3 rotation(element->GetAttributeFloat("rotationX"), element->GetAttributeFloat("rotationY"),
                           element->GetAttributeFloat("rotationZ"));
    if (!std::isfinite(rotation.x) || !std::isfinite(rotation.y) || !std::isfinite(rotation.z))
    {
        LogLine("ERROR", "CompoundObject \"%s\" has no usable rotation; it is left out", src);
        object->Release();
        return;
    }
    object->mPositionLocked = element->GetAttributeBool("positionLocked");
    // An unlocked object stands on the ground: its saved y gives way to the terrain height at x
    // and z, or to 0 where the terrain has none. A locked one keeps its saved y.
    if (!object->mPositionLocked)
    {
        const Vector3 point(x, y, z);
        float height = 0.0f;
        y = world->mTerrain->GetHeight(&point, &height) ? height : 0.0f;
    }
    object->mRotation = rotation;
    object->SetPosition(x, y, z);
    if (element->AttributeExists("color"))
    {
        // The index is one byte, so 256 wraps to 0. Without the attribute the object keeps the
        // index it already has.
        object->mColorIndex = uint8_t(element->GetAttributeInt("color"));
    }
    // AddObject files the object into the terrain patches its box covers, so position and rotation
    // have to be set before it. It also takes the world's own reference, which keeps the object
    // alive after the Release below.
    world->AddObject(object);
    object->Release();
}
// A placed creature: its file, its position (used as it stands, also as
// where it is headed), its yaw and the controller its file asks for.
void LoadCreature(World* world, XMLNode* element)
{
    String decoded;
    const char* src = TextAttribute(element, "src", decoded);
    Creature* creature = new Creature(world);
    // A creature's own actions hold it until it leaves a world; one that
    // never enters a world lets them go before its last reference.
    auto discard = [creature]()
    {
        creature->OnRemovedFromWorld();
        creature->Release();
    };
    if (!creature->Load(src))
    {
        LogLine("ERROR", "Failed to load creature \"%s\"", src);
        discard();
        return;
    }
    const Vector3 position(element->GetAttributeFloat("positionX"), element->GetAttributeFloat("positionY"),
                           element->GetAttributeFloat("positionZ"));
    const float rotation = element->GetAttributeFloat("rotation");
    // An unusable yaw leaves the creature out just as an unusable position does, before either
    // value reaches it.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
        !std::isfinite(rotation))
    {
        LogLine("ERROR", "Creature \"%s\" has no usable position; it is left out", src);
        discard();
        return;
    }
    creature->SetPosition(position);
    creature->mDestination = position;
    creature->SetRotation(rotation);
    creature->mController = CreateController(creature->mAi, creature);
    world->AddObject(creature);
    // The world holds its own reference by now, so dropping the local one is enough. The discard
    // above would be wrong here, since it also tells the creature that it has left the world.
    creature->Release();
}
} // namespace

bool World::IsValidLevelName(const char* name)
{
    // The null test has to come first, as the others read the text. Refusing a leading dot rules
    // out "." and "..", and the length limit is 64 characters.
    if (name == nullptr || name[0] == '\0' || name[0] == '.' || strlen(name) > 64)
    {
        return false;
    }
    for (const char* c = name; *c != '\0'; ++c)
    {
        // The ranges are spelled out so that the answer does not depend on the locale. Slashes,
        // backslashes, colons and bytes outside ASCII all fail: "my level.2" passes, "a/b" does
        // not.
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                           *c == '_' || *c == '-' || *c == ' ' || *c == '.';
        if (!plain)
        {
            return false;
        }
    }
    return true;
}

bool World::Load(const char* levelName, LoadCallback callback)
{
    if (!IsValidLevelName(levelName))
    {
        LogError("Refused to load the level \"%s\": not a plain folder name", levelName != nullptr ? levelName : "");
        return false;
    }
    const bool drawing = mMode != kServer;
    // Stages that are skipped, such as the music of a server world, stay at zero and are reported
    // so.
    double seconds[kNumStages] = {};
    Timer timer;

    mObjectsLoadTime = mMusicLoadTime = mTerrainLoadTime = 0.0f;
    // While this is set, AddObject does not mark objects as added at run time, so a server does
    // not broadcast the level's own objects as newly created ones.
    mLoading = true;
    const std::string name = levelName;
    const std::string folder = "levels/" + name;

    if (drawing && gRecreateRenderTargets != nullptr)
    {
        // An exception from recreating the render targets is swallowed here and the load carries
        // on.
        try
        {
            gRecreateRenderTargets(nullptr);
        }
        catch (...)
        {
        }
    }

    // The global light position is the renderer's; a server thread keeps
    // its world's own.
    mLightPosition = Vector3(0.0f, 6000.0f, 4500.0f);
    if (drawing)
    {
        gSettings.mLightPosition[0] = mLightPosition.x;
        gSettings.mLightPosition[1] = mLightPosition.y;
        gSettings.mLightPosition[2] = mLightPosition.z;
    }
    // Despite its name this vector points from the light to the origin. The light is 7500 units
    // away, so the direction becomes (0, -0.8, -0.6). It has to be ready before ComputeShadows
    // uses it further down.
    Vector3 towardsLight = -mLightPosition;
    Vec3Normalize(&mLightDirection, &towardsLight);

    if (mMusic != nullptr)
    {
        timer.Start();
        // When the music does not load, the world goes on without it; Update tests mMusic for
        // null.
        if (!mMusic->Load((folder + "/music.xml").c_str()))
        {
            delete mMusic;
            mMusic = nullptr;
        }
        seconds[kMusic] = timer.GetElapsed();
    }

    StageText(this, "game.ui.loadingTerrain");
    Progress(this, callback);

    delete mTerrain;
    mTerrain = new Terrain(this);
    if (drawing)
    {
        timer.Start();
        LoadTerrainPalette(mTerrain);
        seconds[kColors] = timer.GetElapsed();
    }
    Progress(this, callback);

    // This timing runs on until after the shadows, so the terrain's figure also includes reading
    // world.xml and, when drawing, making the grass and the graphics.
    timer.Start();
    // The half-loaded terrain is deleted and the pointer cleared, so that SaveWorldXml refuses to
    // write it. The level name is replaced further down, after the terrain has loaded.
    if (!mTerrain->Load(folder.c_str()))
    {
        delete mTerrain;
        mTerrain = nullptr;
        return false;
    }
    Progress(this, callback);
    ReplaceText(mLevelName, levelName);

    XMLDocument document;
    // An unreadable world.xml is no failure: the terrain still stands, the settings keep their
    // values and the creature and object stages are skipped.
    const bool haveXml = document.Load((folder + "/world.xml").c_str());
    XMLNode* settings = nullptr;
    if (!haveXml)
    {
        LogError("Could not read %s/world.xml; the level has its default settings and no objects", folder.c_str());
    }
    else
    {
        // Only the first settings element counts.
        XMLNodeList* list = document.GetChildren("settings");
        if (list->Length() > 0)
        {
            settings = list->Get(0);
            ReadSettings(this, settings);
        }
    }
    SetTextureName(mTerrain->mDiffuseTextureName, settings, "diffuseTextureName", kDefaultTerrainDiffuseTextureName);
    SetTextureName(mTerrain->mNormalTextureName, settings, "normalTextureName", kDefaultTerrainNormalTextureName);
    SetTextureName(mTerrain->mSpecularTextureName, settings, "specularTextureName", kDefaultTerrainSpecularTextureName);

    if (drawing)
    {
        // The grass tufts take their colour from the level's light, which the
        // settings have only now given, so they are made here and only here.
        for (TerrainPatch* patch : mTerrain->mPatches)
            patch->GenerateDetails();
        mTerrain->CreateGraphics(gApplication.mDevice);
        Progress(this, callback);
        mTerrain->ComputeShadows(0, mTerrain->sizeX, mLightDirection);
    }
    seconds[kTerrain] = timer.GetElapsed();
    Progress(this, callback);

    delete mWalkableGrid;
    // The grid takes its size from the terrain, so it can be made only after the terrain has
    // loaded. LoadWalkability fills it on each of its paths, also when the image is missing or
    // unusable.
    mWalkableGrid = new WalkableGrid(mTerrain->sizeX, mTerrain->sizeZ);
    LoadWalkability(mWalkableGrid, folder + "/walkable.dds");
    Progress(this, callback);

    if (drawing && gApplication.mDevice != nullptr)
    {
        timer.Start();
        LoadSky(this, gApplication.mDevice);
        seconds[kSky] = timer.GetElapsed();
    }

    if (haveXml)
    {
        Progress(this, callback);
        // A client world places no creatures from the file. Elsewhere they come before the
        // objects, and as a server's AddObject numbers things in the order of registration,
        // swapping the two stages would change their ids.
        if (mMode != kClient)
        {
            timer.Start();
            StageText(this, "game.ui.loadingCreatures");
            XMLNodeList* creatures = document.GetChildren("creature");
            for (int i = 0; i < creatures->Length(); ++i)
            {
                Progress(this, callback);
                LoadCreature(this, creatures->Get(i));
            }
            seconds[kCreatures] = timer.GetElapsed();
        }

        StageText(this, "game.ui.loadingMeshes");
        timer.Start();
        XMLNodeList* objects = document.GetChildren("object");
        for (int i = 0; i < objects->Length(); ++i)
        {
            Progress(this, callback);
            LoadObject(this, objects->Get(i));
        }
        seconds[kObjects] = timer.GetElapsed();

        Progress(this, callback);
        StageText(this, "game.ui.done");
    }

    static const char* const kLabels[kNumStages] = {"Music: \t\t\t\t\t", "Creatures: \t\t\t\t",
                                                    "Objects: \t\t\t\t", "Sky Dome And Clouds: \t",
                                                    "Colors: \t\t\t\t",  "Terrain: \t\t\t\t"};
    double total = 0.0;
    for (double s : seconds)
    {
        total += s;
    }
    String report;
    report.Append("\nLoading Times\n--------------------------------------------------\n");
    for (int i = 0; i < kNumStages; ++i)
    {
        char line[128];
        // The total is zero when no stage took measurable time, and the test avoids dividing by
        // it. A stage of 2 s in a total of 8 s shows as 25%.
        snprintf(line, sizeof(line), "%s%f s (%f%%)\n", kLabels[i], seconds[i],
                 total > 0.0 ? 100.0 * seconds[i] / total : 0.0);
        report.Append(line);
    }
    report.Append("--------------------------------------------------\n\n");
    OutputDebugText(report.GetText());

    mObjectsLoadTime = float(seconds[kObjects]);
    mMusicLoadTime = float(seconds[kMusic]);
    // The palette and the sky count towards the terrain's time here. The creatures' time appears
    // in the report alone.
    mTerrainLoadTime = float(seconds[kTerrain] + seconds[kColors] + seconds[kSky]);
    mLoading = false;
    return true;
}

// Appends the text to out without clearing it first. The settings come first, then the compound
// objects, then the creatures, each in the order of the world's lists.
void World::BuildWorldXml(String& out) const
{
    const SkyDomeSettings& sky = mSkyDome;
    auto setting = [&out](const char* key)
    {
        out.Append("\t\t");
        out.Append(key);
        out.Append(" = \"");
    };
    auto endSetting = [&out]() { out.Append("\"\n"); };
    auto textSetting = [&](const char* key, const char* value)
    {
        setting(key);
        XMLEscapeText(value != nullptr ? value : "", out);
        endSetting();
    };

    out.Append("<world>\n");
    out.Append("\n\t<settings\n\n");
    const char* const fogKeys[3] = {"fogColorR", "fogColorG", "fogColorB"};
    for (int i = 0; i < 3; ++i)
    {
        setting(fogKeys[i]);
        // Takes the colour apart with the same shifts ReadSettings uses: 0xFF108030 is written as
        // 16, 128 and 48.
        out.AppendUnsigned((sky.mFogColor >> (16 - 8 * i)) & 0xFF);
        endSetting();
    }
    const std::pair<const char*, float> floats[] = {
        {"fogStart", sky.mFogStart},         {"fogEnd", sky.mFogEnd},
        {"ambienceR", sky.mAmbience[0]},     {"ambienceG", sky.mAmbience[1]},
        {"ambienceB", sky.mAmbience[2]},     {"lightColorR", sky.mLightColor[0]},
        {"lightColorG", sky.mLightColor[1]}, {"lightColorB", sky.mLightColor[2]},
    };
    for (const auto& [key, value] : floats)
    {
        setting(key);
        out.AppendFloat(value);
        endSetting();
    }
    const std::pair<const char*, bool> bools[] = {
        {"noWater", sky.mNoWater}, {"noSkyDome", sky.mNoSkyDome}, {"noClouds", sky.mNoClouds}};
    for (const auto& [key, value] : bools)
    {
        setting(key);
        out.AppendBool(value);
        endSetting();
    }
    // The comparison ignores case because the SkyDomeSettings constructor spells the mesh
    // "skydome.itlb" and the constant "skyDome.itlb"; an exact one would write the key into levels
    // that use the default.
    if (sky.mSkyDome != nullptr && !String::TextEqualsNoCase(sky.mSkyDome, kDefaultSkyDome))
    {
        textSetting("skyDome", sky.mSkyDome);
    }
    if (sky.mSkyDomeTexture != nullptr && !String::TextEqualsNoCase(sky.mSkyDomeTexture, kDefaultSkyDomeTexture))
    {
        textSetting("skyDomeTexture", sky.mSkyDomeTexture);
    }
    if (mGameVariant != nullptr)
    {
        textSetting("gameVariant", mGameVariant);
    }
    // These keys are written even without a terrain, then with an empty text, which SetTextureName
    // turns into the default name on loading.
    textSetting("diffuseTextureName", mTerrain != nullptr ? mTerrain->mDiffuseTextureName : nullptr);
    textSetting("normalTextureName", mTerrain != nullptr ? mTerrain->mNormalTextureName : nullptr);
    textSetting("specularTextureName", mTerrain != nullptr ? mTerrain->mSpecularTextureName : nullptr);
    out.Append("\t/>\n");
    out.Append("\n");

    auto attribute = [&out](const char* key)
    {
        out.Append(" ");
        out.Append(key);
        out.Append("=\"");
    };
    auto endAttribute = [&out]() { out.Append("\""); };
    for (WorldObject* worldObject : mObjects)
    {
        // The list holds other kinds of object too, and the cast below is valid for compound
        // objects alone.
        if (worldObject->mWorldId.GetType() != WorldId::COMPOUND_OBJECT)
        {
            continue;
        }
        const CompoundObject* object = static_cast<const CompoundObject*>(worldObject);
        out.Append("\t<object");
        const std::pair<const char*, float> values[] = {
            {"positionX", object->mPosition.x}, {"positionY", object->mPosition.y}, {"positionZ", object->mPosition.z}};
        for (const auto& [key, value] : values)
        {
            attribute(key);
            out.AppendFloat(value);
            endAttribute();
        }
        attribute("positionLocked");
        out.AppendBool(object->mPositionLocked);
        endAttribute();
        const std::pair<const char*, float> rotations[] = {
            {"rotationX", object->mRotation.x}, {"rotationY", object->mRotation.y}, {"rotationZ", object->mRotation.z}};
        for (const auto& [key, value] : rotations)
        {
            attribute(key);
            out.AppendFloat(value);
            endAttribute();
        }
        attribute("color");
        out.AppendUnsigned(object->mColorIndex);
        endAttribute();
        attribute("src");
        // File names are escaped here and decoded by TextAttribute, so a quote or an ampersand
        // survives saving and loading.
        XMLEscapeText(object->mFileName != nullptr ? object->mFileName : "", out);
        endAttribute();
        out.Append(" />\n");
    }
    out.Append("\n");
    // No creature in the list is left out, so one added at run time is saved like one placed by
    // the level, at the position it has now.
    for (Creature* creature : mCreatures)
    {
        out.Append("\t<creature");
        const Vector3 position = creature->GetPosition();
        const std::pair<const char*, float> values[] = {{"positionX", position.x},
                                                        {"positionY", position.y},
                                                        {"positionZ", position.z},
                                                        {"rotation", creature->mRotation}};
        for (const auto& [key, value] : values)
        {
            attribute(key);
            out.AppendFloat(value);
            endAttribute();
        }
        attribute("src");
        XMLEscapeText(creature->mFileName != nullptr ? creature->mFileName : "", out);
        endAttribute();
        out.Append(" />\n");
    }
    out.Append("\n");
    out.Append("</world>");
}

bool World::SaveWorldXml()
{
    // The name becomes part of the path below, so it is checked again here and not just when the
    // level was loaded.
    if (mTerrain == nullptr || !IsValidLevelName(mLevelName))
    {
        LogError("There is no loaded level to save");
        return false;
    }
    // The terrain is written first, and when that fails world.xml stays untouched. When world.xml
    // fails afterwards, the new terrain file is already in place although the result is false.
    if (!mTerrain->Save())
    {
        return false;
    }
    String text;
    BuildWorldXml(text);
    const std::string path = std::string("levels\\") + mLevelName + "\\world.xml";
    return WriteLevelFileSafely(path.c_str(), text.GetText(), text.GetLength());
}
