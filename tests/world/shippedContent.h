#pragma once

// Helpers of the shipped-content tests: a game folder of the test's own that
// shows the checkout's game folder, and a walk over every file that the
// shipped content names.

#include "app/application.h"
#include "audio/audioManager3.h"
#include "audio/audioSample.h"
#include "client/renderer.h"
#include "creatures/creature.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/window.h"
#include "platform/rigging/riggingFile.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"
#include "util/xmlDocument.h"
#include "world/compoundObject.h"
#include "world/globalState.h"
#include "world/particleSystem.h"
#include "world/particleSystemManager.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The game folder's top-level folders, linked into a folder of the test's
// own: the game reads the shipped files, while what it writes (the texture
// cache in temporary/, the log) stays out of the checkout.
inline std::filesystem::path LinkShippedGameFolder(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const std::filesystem::path shipped(MIRELUNE_TEST_GAME_DIR);
    for (const auto& entry : std::filesystem::directory_iterator(shipped))
    {
        const std::filesystem::path link = folder / entry.path().filename();
        if (entry.is_directory() && !std::filesystem::exists(std::filesystem::symlink_status(link)))
        {
            std::filesystem::create_directory_symlink(std::filesystem::absolute(entry.path()), link);
        }
    }
    return folder;
}

// Every game file below a folder of the shipped game folder whose extension
// is one of those given, as game paths ('/' separators), sorted.
inline std::vector<std::string> ShippedFiles(const std::string& folder, const std::set<std::string>& extensions)
{
    std::vector<std::string> files;
    const std::filesystem::path root(MIRELUNE_TEST_GAME_DIR);
    std::error_code error;
    if (!std::filesystem::is_directory(root / folder, error))
    {
        return files;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder))
    {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (entry.is_regular_file() && extensions.count(extension) != 0)
        {
            files.push_back(std::filesystem::relative(entry.path(), root).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Follows every file name that the content names, from a set of starting
// files, and loads each through the game's loader for its kind: XML files
// parse (compound objects, creatures and particle systems also load as
// such) and their attributes are searched for further names; textures and
// meshes load through the device, sounds through the audio manager, skeletons
// and animations through the rigging reader. Each failure names the file and
// the file that named it.
class ContentReferenceWalk
{
public:
    ContentReferenceWalk(Device3D* device, World* clientWorld, World* serverWorld, AudioManager3* audio)
        : mDevice(device), mClientWorld(clientWorld), mServerWorld(serverWorld), mAudio(audio)
    {
    }

    // A text is taken for a file name when it ends in one of these.
    static const std::set<std::string>& FileExtensions()
    {
        static const std::set<std::string> extensions = {".xml",       ".cmp", ".dds",  ".tga", ".png", ".bmp",
                                                         ".itlb",      ".tl",  ".mesh", ".ogg", ".wav", ".skeleton",
                                                         ".animation", ".hm",  ".ttf",  ".asm", ".glsl"};
        return extensions;
    }

    static std::string Extension(const std::string& name)
    {
        const size_t dot = name.rfind('.');
        const size_t slash = name.find_last_of("/\\");
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        {
            return "";
        }
        std::string extension = name.substr(dot);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        return extension;
    }

    // The file names in an attribute value: the value itself or, for lists
    // such as a map icon's "texture,x,y,w,h", each comma-separated field.
    static std::vector<std::string> NamesIn(const char* value)
    {
        std::vector<std::string> names;
        std::stringstream fields(value != nullptr ? value : "");
        std::string field;
        while (std::getline(fields, field, ','))
        {
            const size_t first = field.find_first_not_of(" \t\r\n");
            const size_t last = field.find_last_not_of(" \t\r\n");
            if (first == std::string::npos)
            {
                continue;
            }
            field = field.substr(first, last - first + 1);
            if (FileExtensions().count(Extension(field)) != 0)
            {
                names.push_back(field);
            }
        }
        return names;
    }

    void Visit(const std::string& name, const std::string& namedBy, const std::string& attribute = "")
    {
        std::string key = name;
        std::replace(key.begin(), key.end(), '\\', '/');
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (!mSeen.insert(key).second)
        {
            return;
        }
        const std::string where =
            namedBy.empty() ? "" : " (named by " + namedBy + (attribute.empty() ? "" : " in " + attribute) + ")";
        if (!GetStorage()->Exists(name.c_str()))
        {
            mFailures.push_back(name + " is missing" + where);
            return;
        }
        std::string problem;
        if (!Load(name, attribute, problem))
        {
            mFailures.push_back(name + " does not load: " + problem + where);
        }
    }

    std::vector<std::string> mFailures;
    std::set<std::string> mSeen;

private:
    bool Load(const std::string& name, const std::string& attribute, std::string& problem)
    {
        const std::string extension = Extension(name);
        if (extension == ".xml" || extension == ".cmp")
        {
            return LoadXml(name, problem);
        }
        if (extension == ".dds" || extension == ".tga" || extension == ".png" || extension == ".bmp")
        {
            Texture* texture = mDevice->GetTexture(name.c_str(), 0);
            if (texture == nullptr)
            {
                problem = mDevice->GetLastError();
                return false;
            }
            mDevice->Release(texture);
            return true;
        }
        if (extension == ".itlb" || extension == ".tl" || extension == ".mesh" || attribute == "mesh" ||
            attribute == "walkableMesh" || attribute == "collisionMesh" || attribute == "triangleList")
        {
            TriangleList* mesh = nullptr;
            try
            {
                mesh = mDevice->GetTriangleList(name.c_str(), 0);
            }
            catch (...)
            {
                mesh = nullptr;
            }
            if (mesh == nullptr)
            {
                problem = "not a mesh file";
                return false;
            }
            mDevice->Release(mesh);
            return true;
        }
        if (extension == ".ogg")
        {
            return LoadSound(name, problem);
        }
        if (extension == ".skeleton")
        {
            problem = "not a skeleton file";
            return LoadRiggingSkeleton(name.c_str(), false) != nullptr;
        }
        if (extension == ".animation")
        {
            problem = "not an animation file";
            return LoadRiggingAnimation(name.c_str(), false) != nullptr;
        }
        // Other kinds (fonts, shader sources, height maps) are read by loaders
        // tested on their own; here they only have to be there.
        return true;
    }

    bool LoadSound(const std::string& name, std::string& problem)
    {
        if (mAudio != nullptr && mAudio->HasDevice())
        {
            AudioSample* sample = mAudio->LoadSample(name.c_str(), 12);
            if (sample == nullptr)
            {
                problem = "not a usable Ogg Vorbis sound";
                return false;
            }
            sample->Release();
            return true;
        }
        // Without a playback device the decoder is not reached: the stream
        // must at least start as Ogg.
        std::unique_ptr<File> file(GetStorage()->OpenFile(name.c_str(), "rb"));
        char magic[4] = {};
        if (file == nullptr || file->Read(magic, 4) != 4 || std::string(magic, 4) != "OggS")
        {
            problem = "not an Ogg stream";
            return false;
        }
        return true;
    }

    bool LoadXml(const std::string& name, std::string& problem)
    {
        XMLDocument document;
        if (!document.Load(name.c_str()))
        {
            problem = "not XML";
            return false;
        }
        const std::vector<XMLEntry>& entries = document.GetParser().GetEntries();
        std::string root;
        for (const XMLEntry& entry : entries)
        {
            if (entry.mType == XMLEntry::Element)
            {
                root = entry.mName != nullptr ? entry.mName : "";
                break;
            }
        }
        bool loaded = true;
        if (Extension(name) == ".cmp" || root == "compoundObject")
        {
            CompoundObject* object = new CompoundObject(mClientWorld);
            loaded = object->LoadFile(name.c_str());
            object->Release();
            problem = "the compound object does not load";
        }
        else if (root == "creature")
        {
            Creature* creature = new Creature(mServerWorld);
            loaded = creature->Load(name.c_str());
            // A loaded creature's own actions hold it until it leaves its world.
            creature->OnRemovedFromWorld();
            creature->Release();
            problem = "the creature does not load";
        }
        else if (root == "particleSystem")
        {
            ParticleSystem* system = gParticleSystemManager.Load(mClientWorld, name.c_str(), false);
            loaded = system != nullptr;
            if (system != nullptr)
            {
                system->Release();
            }
            problem = "the particle system does not load";
        }
        // The names it holds are followed whether or not it loaded, so that
        // one broken file does not hide the state of the files it names.
        for (const XMLEntry& entry : entries)
        {
            if (entry.mType != XMLEntry::Attribute)
            {
                continue;
            }
            for (const std::string& named : NamesIn(entry.mValue))
            {
                Visit(named, name, entry.mName != nullptr ? entry.mName : "");
            }
        }
        return loaded;
    }

    Device3D* mDevice;
    World* mClientWorld;
    World* mServerWorld;
    AudioManager3* mAudio;
};
