#pragma once

#include "client/clientTextures.h"
#include "world/renderContext.h"

#include <gtest/gtest.h>

// Textures and meshes that the program keeps in process-wide pointers
// belong to the device they were loaded from, and a test's device goes with
// the test (or, for a suite that shares one, with the suite). A pointer left
// set would be handed to the next suite's device as its own, which then
// reads or frees memory that is gone. This listener fails the program,
// naming the suite that left one, and puts back what the suite found, so the
// next suite starts as it would in a process of its own.
class DeviceTablesKeeper : public testing::EmptyTestEventListener
{
public:
    void OnTestSuiteStart(const testing::TestSuite&) override { mFound = Tables::Read(); }

    void OnTestSuiteEnd(const testing::TestSuite& suite) override
    {
        const Tables left = Tables::Read();
        const auto check = [&suite](const void* found, const void* now, const char* name)
        {
            if (now != found)
                ADD_FAILURE() << suite.name() << " left " << name << " pointing at a resource of its device";
        };
        check(mFound.mTitle, left.mTitle, "gClientTextures.mTitle");
        check(mFound.mPublisherLogo, left.mPublisherLogo, "gClientTextures.mPublisherLogo");
        check(mFound.mSkyDomeTexture, left.mSkyDomeTexture, "gSkyDomeTexture");
        check(mFound.mCloudTexture, left.mCloudTexture, "gCloudTexture");
        check(mFound.mSkyDomeMesh, left.mSkyDomeMesh, "gSkyDomeMesh");
        mFound.PutBack();
    }

private:
    struct Tables
    {
        Texture* mTitle = nullptr;
        Texture* mPublisherLogo = nullptr;
        Texture* mSkyDomeTexture = nullptr;
        Texture* mCloudTexture = nullptr;
        TriangleList* mSkyDomeMesh = nullptr;

        static Tables Read()
        {
            return {gClientTextures.mTitle, gClientTextures.mPublisherLogo, gSkyDomeTexture, gCloudTexture,
                    gSkyDomeMesh};
        }
        void PutBack() const
        {
            gClientTextures.mTitle = mTitle;
            gClientTextures.mPublisherLogo = mPublisherLogo;
            gSkyDomeTexture = mSkyDomeTexture;
            gCloudTexture = mCloudTexture;
            gSkyDomeMesh = mSkyDomeMesh;
        }
    };

    Tables mFound;
};
