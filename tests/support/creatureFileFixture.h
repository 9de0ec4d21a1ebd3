/*
 * Builds a complete small creature on disk before each test and puts the process back afterwards.
 * SetUp moves into a folder named after the test, and the writers then fill it through relative
 * paths, so they depend on that move having happened. The XML texts refer to the binary files by
 * those same paths, and a path changed in one place must change in the other. Tests can write
 * further variants with the same helpers and create a NullDevice when loading needs a device.
 * TearDown restores the settings, the device pointer and the current folder.
 */
#pragma once

#include "app/application.h"
#include "app/settings.h"
#include "creatures/creature.h"
#include "platform/graphics/ddsImage.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/window.h"
#include "platform/rigging/riggingFile.h"
#include "support/applicationLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// A creature file the test writes itself, in a scratch game folder of its
// own that is the current folder while the test runs: a two-bone rig with
// idle, walk and swing animations, a skinned torso and a rigid hat, their
// textures, the animation scripts and the common script map beside them.
// The helpers are members, so that a test file including this never meets
// a name of its own.
class CreatureFile : public testing::Test
{
protected:
    static void WriteFile(const std::string& path, const std::string& text)
    {
        // The folder is made first because an ofstream does not create missing directories. The
        // stream is a temporary, so the file is flushed and closed when the statement ends and can
        // be read at once.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    static Quaternion Turn(float degrees)
    {
        // The angle is turned into radians for a rotation about +z: 90 degrees becomes about
        // 1.5708.
        Quaternion q;
        Vector3 axis(0, 0, 1);
        QuaternionRotationAxis(&q, &axis, degrees * 3.14159265f / 180.0f);
        return q;
    }

    // Two bones: a root at the feet and an upper bone one unit up that the walk
    // swings about z from -60 to 60 degrees and back in one second.
    static void WriteRig()
    {
        std::filesystem::create_directories("data/creatures/fixture");
        RiggingSkeletonData skeleton;
        skeleton.mBones.push_back({"Root", -1, Vector3(0, 0, 0), Quaternion(0, 0, 0, 1)});
        skeleton.mBones.push_back({"Upper", 0, Vector3(0, 1, 0), Quaternion(0, 0, 0, 1)});
        ASSERT_TRUE(SaveRiggingFile("data/creatures/fixture/body.skeleton", WriteRiggingSkeleton(skeleton)));

        auto animation = [](float duration, std::vector<float> angles)
        {
            RiggingAnimationData data;
            data.mDuration = duration;
            RiggingTrackData track;
            track.mBoneName = "Upper";
            for (size_t k = 0; k < angles.size(); ++k)
            {
                RiggingKey key;
                // Keys are spread evenly from 0 to the full duration: the walk's five angles over
                // one second land at 0, 0.25, 0.5, 0.75 and 1. At least two angles are needed, as
                // one would divide zero by zero.
                key.mTime = duration * float(k) / float(angles.size() - 1);
                // Each key repeats the bone's own offset from the rig, so along the track only the
                // rotation changes.
                key.mTranslation = Vector3(0, 1, 0);
                key.mRotation = Turn(angles[k]);
                track.mKeys.push_back(key);
            }
            data.mTracks.push_back(track);
            return WriteRiggingAnimation(data);
        };
        // Two equal keys hold the bone upright for two seconds.
        ASSERT_TRUE(SaveRiggingFile("data/creatures/fixture/idle.animation", animation(2.0f, {0, 0})));
        ASSERT_TRUE(SaveRiggingFile("data/creatures/fixture/walk.animation", animation(1.0f, {-60, 0, 60, 0, -60})));
        ASSERT_TRUE(SaveRiggingFile("data/creatures/fixture/swing.animation", animation(0.5f, {0, 90, 0})));
    }

    // A quad two units high facing -z; its lower half follows the root bone and
    // its upper half the upper bone.
    static void WriteMesh(const char* path, float width)
    {
        TriangleList list(4, 6, 0x152);
        struct Vertex
        {
            float position[3];
            float normal[3];
            uint32_t colour;
            float uv[2];
        };
        // The vertices are copied into the list as raw bytes, so this struct has to match the
        // list's own vertex layout exactly: 12 + 12 + 4 + 8 = 36 bytes without padding.
        static_assert(sizeof(Vertex) == 36);
        const float h = width / 2;
        const Vertex vertices[6] = {
            {{-h, 0, 0}, {0, 0, -1}, 0xFFFFFFFF, {0, 1}},    {{h, 0, 0}, {0, 0, -1}, 0xFFFFFFFF, {1, 1}},
            {{-h, 1, 0}, {0, 0, -1}, 0xFFFFFFFF, {0, 0.5f}}, {{h, 1, 0}, {0, 0, -1}, 0xFFFFFFFF, {1, 0.5f}},
            {{-h, 2, 0}, {0, 0, -1}, 0xFFFFFFFF, {0, 0}},    {{h, 2, 0}, {0, 0, -1}, 0xFFFFFFFF, {1, 0}},
        };
        std::memcpy(list.mVertices, vertices, sizeof(vertices));
        list.mNumVertices = 6;
        // The first two triangles make the lower quad and the last two the upper one; both use the
        // middle vertices 2 and 3.
        const uint16_t triangles[12] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};
        std::memcpy(list.mTriangles, triangles, sizeof(triangles));
        list.mNumTriangles = 4;
        list.CreateBoneWeights();
        for (int v = 0; v < 6; ++v)
        {
            // Vertices 0 and 1 at the feet go to bone 0, the other four to bone 1. The shared
            // middle row therefore moves with the upper bone, and the lower quad bends between the
            // two. One influence of full weight per vertex keeps expected positions easy to work
            // out.
            list.mBoneWeights[v].mInfluences[0].mBone = v < 2 ? 0 : 1;
            list.mBoneWeights[v].mInfluences[0].mWeight = 1.0f;
        }
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(list.Save(path));
    }

    // Writes a 4 x 4 texture of one colour with a single level. The fills are in stored byte
    // order, and a format of one byte per pixel uses fill0 alone.
    static void WriteTexture(const char* path, uint32_t format, unsigned bytesPerPixel, uint8_t fill0, uint8_t fill1,
                             uint8_t fill2)
    {
        DdsImage image;
        image.mFormat = format;
        image.mWidth = 4;
        image.mHeight = 4;
        // 16 is the texel count, 4 x 4, so three bytes per pixel give 48 bytes.
        std::vector<uint8_t> level(16 * bytesPerPixel);
        for (size_t i = 0; i < level.size(); i += bytesPerPixel)
        {
            const uint8_t fills[3] = {fill0, fill1, fill2};
            for (unsigned b = 0; b < bytesPerPixel; ++b)
                level[i + b] = fills[b % 3];
        }
        image.mLevels.push_back(level);
        WriteBytes(path, WriteDds(image));
    }

    // Some entries are there for edge cases: "lost" names a file that SetUp does not write,
    // "Cycle" and "cycle" differ in case, and "pose" reuses the swing file with isBlocking turned
    // off.
    static constexpr const char* kSkeletonFile = R"(<skeletonFile>
  <skeleton file="data/creatures/fixture/body.skeleton"/>
  <animation name="idle" file="data/creatures/fixture/idle.animation" type="Cycle"/>
  <animation name="walk" file="data/creatures/fixture/walk.animation" type="cycle"/>
  <animation name="swing" file="data/creatures/fixture/swing.animation" type="Action"/>
  <animation name="lost" file="data/creatures/fixture/lost.animation" type="Cycle"/>
  <animation name="pose" file="data/creatures/fixture/swing.animation" type="Action" isBlocking="false"/>
  <animationScriptMap>
    <Idle><default><variation animationScript="data/creatures/fixture/idle.xml"/></default></Idle>
    <Move><default><variation animationScript="data/creatures/fixture/walk.xml"/></default></Move>
  </animationScriptMap>
</skeletonFile>)";

    // The version and extra are pasted in unescaped. The extra text lands inside the opening
    // creature tag, so it must be attributes, such as name="value", and not child elements. The
    // part "broken" points at a mesh that SetUp does not write, and the second body has no
    // skeleton attribute although its hat names the bone Upper.
    static std::string CreatureText(const std::string& version = "4.0", const std::string& extra = "")
    {
        return R"(<creature version=")" + version + R"(" id="fixture" name="Fixture" ai="melee" radii="0.5" height="2"
    rotationSpeed="360" movementSpeed="4" health="120" faction="Light" )" +
               extra + R"(>
  <body id="Light" skeleton="data/creatures/fixture/skeleton.xml">
    <bodyPart bone="none" name="torso" triangleList="data/creatures/fixture/torso.tl"
              shaderDiffuse="data/creatures/fixture/skin.dds" shaderNormal="data/creatures/fixture/normal.dds"
              shaderSpecular="data/creatures/fixture/specular.dds"/>
    <bodyPart bone="Root" name="broken" triangleList="data/creatures/fixture/missing.tl"/>
  </body>
  <item type="weapon" src="data/items/none.xml" equipped="weaponRight0"/>
  <item type="shield" src="data/items/other.xml"/>
  <skill id="Agility" level="2" src="data/skills/Agility.xml"/>
  <body id="rigid">
    <bodyPart bone="Upper" name="hat" triangleList="data/creatures/fixture/hat.tl"
              shaderDiffuse="data/creatures/fixture/skin.dds" shaderNormal="data/creatures/fixture/normal.dds"
              shaderSpecular="data/creatures/fixture/specular.dds"/>
  </body>
</creature>)";
    }

    // A loaded creature's own actions hold it until it leaves its world.
    static void Drop(Creature* creature)
    {
        creature->OnRemovedFromWorld();
        creature->Release();
    }

    // Members are initialised in the order they are declared, so the window must stay above the
    // device that is built on it. The global pointer is set only once both exist.
    struct NullDevice
    {
        Window* mWindow = CreateProgramWindow("creature", 0, 0, 64, 64, true);
        std::unique_ptr<Device3D> mDevice = std::make_unique<Device3D>(mWindow, true);
        NullDevice() { gApplication.mDevice = mDevice.get(); }
        ~NullDevice()
        {
            gApplication.mDevice = nullptr;
            // The device is freed by hand because members are destroyed after this body has run,
            // which would be after its window had gone.
            mDevice.reset();
            DestroyProgramWindow(mWindow);
        }
    };

    void SetUp() override
    {
        // Saved before the folder changes below, or TearDown would have nowhere to return to.
        mPrevious = std::filesystem::current_path();
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // Files left by an earlier run of the same test would otherwise mix with the new ones.
        std::filesystem::remove_all("creature_" + name);
        // The temporary folder has to exist even if nothing is cached, since CachedFiles iterates
        // it and a missing directory throws.
        std::filesystem::create_directories("creature_" + name + "/temporary");
        std::filesystem::current_path("creature_" + name);
        // A failed ASSERT in a writer leaves only that writer; SetUp carries on and the test is
        // marked as failed.
        WriteRig();
        WriteMesh("data/creatures/fixture/torso.tl", 1.0f);
        WriteMesh("data/creatures/fixture/hat.tl", 0.4f);
        WriteTexture("data/creatures/fixture/skin.dds", TextureFormat::R8G8B8, 3, 40, 200, 90);
        WriteTexture("data/creatures/fixture/normal.dds", TextureFormat::R8G8B8, 3, 255, 128, 128);
        WriteTexture("data/creatures/fixture/specular.dds", TextureFormat::L8, 1, 77, 77, 77);
        WriteFile("data/creatures/fixture/skeleton.xml", kSkeletonFile);
        WriteFile("data/creatures/fixture/idle.xml",
                  "<animationScript loop=\"0\"><event time=\"0\" type=\"cycle\" name=\"idle\"/></animationScript>");
        WriteFile("data/creatures/fixture/walk.xml",
                  "<animationScript loop=\"0\"><event time=\"0\" type=\"cycle\" name=\"walk\"/></animationScript>");
        WriteFile("data/creatures/fixture/dead.xml",
                  "<animationScript><event time=\"0\" type=\"animation\" name=\"swing\"/></animationScript>");
        // The common Idle must not replace the creature's own.
        WriteFile(
            "data/creatures/commonAnimationScriptMap.xml",
            "<map><Idle><default><variation animationScript=\"data/creatures/fixture/dead.xml\"/></default></Idle>"
            "<Dead><default><variation animationScript=\"data/creatures/fixture/dead.xml\"/></default></Dead></map>");
        WriteFile("data/creatures/fixture.xml", CreatureText());
        // The settings are global to the process, so the values are kept here for TearDown, before
        // the light is moved.
        mQuality = gSettings.mShaderQuality;
        std::memcpy(mLight, gSettings.mLightPosition, sizeof(mLight));
        // Towards the camera, which looks along +z.
        gSettings.mLightPosition[0] = 0.3f;
        gSettings.mLightPosition[1] = 0.0f;
        gSettings.mLightPosition[2] = -1.0f;
    }

    // Runs after a failed test too, so later tests find the settings and folder as they were. The
    // scratch folder stays on disk until the same test runs again.
    void TearDown() override
    {
        gSettings.mShaderQuality = mQuality;
        std::memcpy(gSettings.mLightPosition, mLight, sizeof(mLight));
        gApplication.mDevice = nullptr;
        std::filesystem::current_path(mPrevious);
    }

    // Gives bare file names without their folder, in a sorted set, so two listings can be compared
    // whatever order the directory returns them in.
    static std::set<std::string> CachedFiles()
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator("temporary"))
            names.insert(entry.path().filename().string());
        return names;
    }

    // What SetUp found, for TearDown to put back.
    std::filesystem::path mPrevious;
    unsigned mQuality = 0;
    float mLight[3] = {};
};
