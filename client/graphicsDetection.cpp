/*
 * Matches an adapter's description against fixed name tables, to refuse an adapter or to pick its
 * graphics settings. Both public functions lower the description once and then look for each table
 * name inside it, so a name also matches longer descriptions. AutoDetectGraphicsSettings writes
 * its result straight into gSettings.
 */
#include "client/graphicsDetection.h"

#include "app/settings.h"

#include <cctype>
#include <string>

namespace
{
// Null becomes an empty string, which contains none of the table names, so both lookups answer
// false for it.
std::string Lower(const char* text)
{
    std::string out = text != nullptr ? text : "";
    // The cast matters: tolower is undefined for a negative char, which a byte above 127 is where
    // char is signed.
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Only the needle is lowered here; the caller must pass a lowered haystack. An empty needle would
// match every adapter, so the tables must not hold one.
bool ContainsNoCase(const std::string& loweredHaystack, const char* needle)
{
    return loweredHaystack.find(Lower(needle)) != std::string::npos;
}

// Adapters without the shader model and texture formats the renderer needs.
const char* const kUnsupported[] = {
    "Radeon 7200 Series",
    "VIA/S3G UniChrome IGP",
    "VIA/S3G UniChrome Pro IGP",
    "Mobile Intel(R) 915GM/GMS,910GML Express Chipset Family",
    "Intel(R) 82852/82855 GM/GME Graphics Controller",
    "Intel(R) 82865G Graphics Controller",
    "Intel(R) 82845G/GL/GE/PE/GV Graphics Controller",
    "Intel(R) 82915G/GV/910GL",
    "MOBILITY RADEON 7500",
    "MOBILITY RADEON 9000",
    "RADEON 8500 Series",
    "RADEON 9000",
    "RADEON 9100",
    "RADEON 9200",
    "RADEON 9200 SE",
    "RADEON 9250",
    "RADEON IGP 320M",
    "RADEON IGP 340M",
    "RADEON IGP 345M",
    "SiS 650_651_M650_M652_740",
    "SiS M741",
    "NVIDIA GeForce2 MX",
    "NVIDIA GeForce4 Ti",
    "NVIDIA GeForce4 MX",
    "NVIDIA RIVA TNT2",
    // A generic driver with no vendor's name.
    "Direct3D HAL",
};

// The rows below fill these fields by position, and the last three share a type, so reordering
// them would swap settings without an error.
struct Detected
{
    const char* const* mNames;
    int mNameCount;
    unsigned mAntiAliasing;
    unsigned mShaderQuality;
    unsigned mWorldReflection;
};

const char* const kHighEnd[] = {
    "GeForce 8800", "GeForce 7950", "GeForce 7900", "GeForce 7800", "GeForce 7600",
    "Radeon X1950", "Radeon X1900", "Radeon X1800", "Radeon X1600", "NVIDIA GeForce 6800 Series"};
const char* const kGeForce6800Le[] = {"GeForce 6800 LE"};
const char* const kAllInWonder[] = {"ALL-IN-WONDER X800"};
const char* const kX700Pro[] = {"RADEON X700 PRO"};

// Rows with a literal 1 need that count raised when their list grows, or the added names are not
// searched.
const Detected kDetected[] = {
    {kHighEnd, int(sizeof kHighEnd / sizeof *kHighEnd), 3, 2, 2},
    {kGeForce6800Le, 1, 1, 1, 2},
    {kAllInWonder, 1, 1, 2, 2},
    {kX700Pro, 1, 0, 1, 2},
};
} // namespace

bool IsUnsupportedAdapter(const char* description)
{
    const std::string lowered = Lower(description);
    for (const char* name : kUnsupported)
    {
        if (ContainsNoCase(lowered, name))
            return true;
    }
    return false;
}

bool AutoDetectGraphicsSettings(const char* description)
{
    const std::string lowered = Lower(description);
    for (const Detected& row : kDetected)
    {
        for (int i = 0; i < row.mNameCount; ++i)
        {
            // The first match wins: "NVIDIA GeForce 7900 GTX" contains "GeForce 7900" from the
            // first row and gets levels 3, 2 and 2.
            if (!ContainsNoCase(lowered, row.mNames[i]))
                continue;
            gSettings.mAntiAliasing = row.mAntiAliasing;
            gSettings.mShaderQuality = row.mShaderQuality;
            gSettings.mWorldReflection = row.mWorldReflection;
            gSettings.mRenderHighQualityCreatureShadows = true;
            return true;
        }
    }
    return false;
}
