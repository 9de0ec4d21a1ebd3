/*
 * Checks three parts of updating: parsing a signed update list, comparing a file with a digest and
 * size, and extracting one named entry from an archive. The manifest tests sign text with the
 * fixture's secret key and parse it with the matching public key, while the other tests write real
 * files into test folders. Refusals are listed in tables that pair an input with a fragment of the
 * expected error, so an input turned down for a different reason still fails the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "launcher/patchArchive.h"
#include "launcher/updateManifest.h"
#include "launcherTestFiles.h"

namespace
{
class UpdateManifestTest : public ::testing::Test
{
protected:
    // Googletest builds a new fixture for each test, so every test has its own key pair and starts
    // with an unparsed manifest.
    void SetUp() override { MakeUpdateKeyPair(mPublicKey, mSecretKey); }

    // The manifest is a member and is kept between calls, so a second Parse in one test also shows
    // what happens to the values of the first.
    bool Parse(const std::string& text, std::string& error)
    {
        return mManifest.Parse(reinterpret_cast<const unsigned char*>(text.data()), text.size(), mPublicKey, error);
    }

    unsigned char mPublicKey[kUpdatePublicKeySize];
    unsigned char mSecretKey[kUpdateSecretKeySize];
    UpdateManifest mManifest;
};

// A patch line takes 48 hex digits here and 64 for a digest; the malformed cases below keep these
// lengths, so that something else is at fault.
const std::string kHash = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
const std::string kDigest(64, 'a');

TEST_F(UpdateManifestTest, ReadsWhatThePublisherSigned)
{
    ManifestLauncher launcher{"2007.06.05", kDigest, 5000};
    ManifestPatch patch{"Mirelune", kHash, std::string(64, 'b'), 300, std::string(64, 'c'), 34000};
    std::string error;
    ASSERT_TRUE(Parse(WriteManifest(7, {launcher}, {patch}, mSecretKey), error)) << error;
    EXPECT_EQ(mManifest.GetVersion(), 7u);
    ASSERT_NE(mManifest.FindLauncher("2007.06.05"), nullptr);
    EXPECT_EQ(mManifest.FindLauncher("2007.06.05")->mSize, 5000u);
    // One digit away from the listed version: the lookup wants the exact text, not the nearest
    // entry.
    EXPECT_EQ(mManifest.FindLauncher("2007.06.06"), nullptr);
    const ManifestPatch* found = mManifest.FindPatch("Mirelune", kHash);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->mArchiveSize, 300u);
    EXPECT_EQ(found->mResultDigest, std::string(64, 'c'));
    // A hash names a patch for its own file only.
    EXPECT_EQ(mManifest.FindPatch("notes.txt", kHash), nullptr);

    // A list from before lists were numbered is version 0, and as good.
    const std::string unnumbered = WriteManifest(0, {launcher}, {patch}, mSecretKey);
    // WriteManifest leaves the version line out for 0, which gives the older form of the list.
    EXPECT_EQ(unnumbered.find("version"), std::string::npos);
    ASSERT_TRUE(Parse(unnumbered, error)) << error;
    // The same manifest held version 7 a moment ago, so 0 shows that parsing replaces the number
    // even when the text has none.
    EXPECT_EQ(mManifest.GetVersion(), 0u);
    EXPECT_NE(mManifest.FindPatch("Mirelune", kHash), nullptr);
}

TEST_F(UpdateManifestTest, RefusesListsThatAreNotSignedOrNotWellFormed)
{
    const std::string good = WriteManifest(3, {}, {{"Mirelune", kHash, kDigest, 1, kDigest, 2}}, mSecretKey);
    std::string flipped = good;
    // Changes one letter of the patch name. The first line spells its word with a small m, so find
    // lands on the patch line; length and form stay valid and only the signature can give the
    // change away.
    flipped[good.find("Mirelune")] = 'm';
    std::string cut = good.substr(0, good.size() - 1);
    unsigned char otherPublic[kUpdatePublicKeySize], otherSecret[kUpdateSecretKeySize];
    MakeUpdateKeyPair(otherPublic, otherSecret);
    // Splicing in "version 9" skips 9 characters, the length of "version 3". The patch line with
    // the shifted hash still has 48 digits, so its size of -2 is what makes it malformed. The
    // 19-digit version is refused although it would fit in 64 bits.
    struct Case
    {
        std::string text;
        const char* reason;
    } cases[] = {
        {flipped, "signature is wrong"},
        {cut, "does not end"},
        {good.substr(0, good.find("signature")), "not signed"},
        {WriteManifest(3, {}, {}, otherSecret), "signature is wrong"},
        // The version is part of what is signed.
        {good.substr(0, good.find("version 3")) + "version 9" + good.substr(good.find("version 3") + 9),
         "signature is wrong"},
        // Signed, but naming what must never be a path or a hash.
        {SignManifestText("mirelune-update 1\npatch ../Launcher " + kHash + " " + kDigest + " 1 " + kDigest + " 2\n",
                          mSecretKey),
         "malformed patch line"},
        {SignManifestText("mirelune-update 1\npatch Mirelune " + kHash.substr(1) + "0 " + kDigest + " 1 " + kDigest +
                              " -2\n",
                          mSecretKey),
         "malformed patch line"},
        {SignManifestText("mirelune-update 2\n", mSecretKey), "unknown form"},
        // One version, right after the first line, of digits only.
        {SignManifestText("mirelune-update 1\nversion 2\nversion 3\n", mSecretKey), "malformed version line"},
        {SignManifestText("mirelune-update 1\nlauncher 1 " + kDigest + " 5\nversion 3\n", mSecretKey),
         "malformed version line"},
        {SignManifestText("mirelune-update 1\nversion -1\n", mSecretKey), "malformed version line"},
        {SignManifestText("mirelune-update 1\nversion\n", mSecretKey), "malformed version line"},
        {SignManifestText("mirelune-update 1\nversion 1234567890123456789\n", mSecretKey), "malformed version line"},
        {SignManifestText("mirelune-update 1\nrun /bin/sh\n", mSecretKey), "unknown line"},
        {SignManifestText("mirelune-update 1\nlauncher 1 " + kDigest + " 5\nlauncher 1 " + kDigest + " 6\n",
                          mSecretKey),
         "twice"},
    };
    for (const Case& c : cases)
    {
        // A new string for each case, so a reason left by an earlier one cannot satisfy the
        // search.
        std::string error;
        EXPECT_FALSE(Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
        // Several of the refused texts hold a well-formed patch line or version, so these two
        // checks show that nothing from a refused list is kept.
        EXPECT_TRUE(mManifest.GetPatches().empty());
        EXPECT_EQ(mManifest.GetVersion(), 0u);
    }
}

TEST(FileDigest, MatchesOnlyTheSameBytesAndSize)
{
    auto folder = MakeTestFolder("digest");
    WriteBytes(folder / "a", RandomBytes(200000, 9));
    std::string digest;
    uint64_t size = 0;
    ASSERT_TRUE(GetFileDigest((folder / "a").c_str(), digest, size));
    EXPECT_EQ(size, 200000u);
    EXPECT_EQ(digest.size(), 64u);
    EXPECT_TRUE(FileMatchesDigest((folder / "a").c_str(), digest, size));
    // The digest is right and only the size is off by one, so the size has to be compared too.
    EXPECT_FALSE(FileMatchesDigest((folder / "a").c_str(), digest, size + 1));
    Bytes changed = RandomBytes(200000, 9);
    // Index 199999 is the last byte: the size stays 200000 and the digest has to cover the file to
    // its very end.
    changed[199999] ^= 1;
    WriteBytes(folder / "a", changed);
    EXPECT_FALSE(FileMatchesDigest((folder / "a").c_str(), digest, size));
    EXPECT_FALSE(FileMatchesDigest((folder / "none").c_str(), digest, size));
    // A digest of 63 characters is no match, even though it is the tail of a right one.
    EXPECT_FALSE(FileMatchesDigest((folder / "a").c_str(), digest.substr(1), size));
}

TEST(PatchArchive, ExtractsTheOneExpectedEntryAndNothingElse)
{
    auto folder = MakeTestFolder("archive");
    const Bytes patch = RandomBytes(5000, 8);
    const auto out = folder / "out.part";
    struct Case
    {
        const char* name;
        std::vector<ArchiveEntry> entries;
        // Limit on the unpacked entry in bytes: the patch has 5000, so 4999 is one too few, while
        // 1 << 20 (1048576) leaves ample room.
        uint64_t maxSize;
        const char* reason; // null: extracted
    } cases[] = {
        {"one entry", {{"AB.pat", patch}}, 1 << 20, nullptr},
        {"another name", {{"CD.pat", patch}}, 1 << 20, "unexpected entry"},
        {"in a folder", {{"x/AB.pat", patch}}, 1 << 20, "unexpected entry"},
        {"climbing", {{"../AB.pat", patch}}, 1 << 20, "unexpected entry"},
        {"two entries", {{"AB.pat", patch}, {"Launcher", {1}}}, 1 << 20, "more than its patch"},
        {"empty", {}, 1 << 20, "empty"},
        {"too large", {{"AB.pat", patch}}, 4999, "larger than allowed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto archive = folder / "a.7z";
        std::string error;
        ASSERT_TRUE(WriteArchive(archive.c_str(), c.entries, error)) << error;
        bool extracted = ExtractPatchEntry(archive.c_str(), "AB.pat", out.c_str(), c.maxSize, error);
        EXPECT_EQ(extracted, c.reason == nullptr);
        if (c.reason == nullptr)
        {
            EXPECT_EQ(ReadBytes(out), patch);
            // Later cases expect this file to be absent, so the extracted one must go before the
            // next round.
            std::filesystem::remove(out);
            continue;
        }
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(out));
        // Where "../AB.pat" would land if the name stored in the archive were followed from the
        // test folder.
        EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "AB.pat"));
    }
    // Something that is no archive at all.
    WriteBytes(folder / "b.7z", RandomBytes(100, 1));
    std::string error;
    EXPECT_FALSE(ExtractPatchEntry((folder / "b.7z").c_str(), "AB.pat", out.c_str(), 1 << 20, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(out));
}
} // namespace
