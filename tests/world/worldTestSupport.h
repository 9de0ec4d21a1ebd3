#pragma once

#include "creatures/creature.h"
#include "world/compoundObject.h"
#include "world/worldObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A world object of a chosen type whose update answers what the test says
// and which counts its calls.
class ProbeObject : public WorldObject
{
public:
    ProbeObject(World* world, uint8_t type, bool* destroyed = nullptr) : WorldObject(world), mDestroyed(destroyed)
    {
        mWorldId.SetType(type);
    }
    ~ProbeObject() override
    {
        if (mDestroyed != nullptr)
        {
            *mDestroyed = true;
        }
    }
    bool Update(float dt) override
    {
        mSteps.push_back(dt);
        return mStay;
    }
    void OnAddedToWorld() override { ++mAdded; }
    void OnRemovedFromWorld() override { ++mRemoved; }

    bool mStay = true;
    std::vector<float> mSteps;
    int mAdded = 0;
    int mRemoved = 0;
    bool* mDestroyed;
};

// A creature whose update answers what the test says.
class ProbeCreature : public Creature
{
public:
    explicit ProbeCreature(World* world) : Creature(world) {}
    bool Update(float dt) override
    {
        mSteps.push_back(dt);
        return mStay;
    }
    bool mStay = true;
    std::vector<float> mSteps;
};

// Runs each test in a folder of its own, so the program log it reads holds
// only its own lines.
class InScratchFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = std::filesystem::current_path();
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories("scratch_" + name);
        std::filesystem::current_path("scratch_" + name);
        std::filesystem::remove("application.log");
    }
    void TearDown() override { std::filesystem::current_path(mPrevious); }

    static std::string ReadLog()
    {
        std::ifstream file("application.log", std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    static int CountOccurrences(const std::string& text, const std::string& part)
    {
        int count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        {
            ++count;
        }
        return count;
    }

    std::filesystem::path mPrevious;
};
