/*
 * Checks patches from both ends: those of the patch maker must rebuild the new file, and those
 * written by hand pin down the byte format and what is refused. RawPatch builds the bytes by
 * chained calls, and Apply runs them on memory files without touching the disk. The later tests go
 * through real files in a folder of their own, where a refusal must also leave the old file as it
 * was and no output behind.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "launcher/fileHash.h"
#include "launcher/memoryFile.h"
#include "launcher/patchApply.h"
#include "launcher/patchMaker.h"
#include "launcherTestFiles.h"

namespace
{
// Writes patch bytes field by field, independently of the patch maker.
struct RawPatch
{
    Bytes bytes;

    RawPatch& U8(uint32_t v) { return Put(v, 1); }
    RawPatch& U16(uint32_t v) { return Put(v, 2); }
    RawPatch& U32(uint32_t v) { return Put(v, 4); }
    RawPatch& Put(uint32_t value, int size)
    {
        // Least significant byte first: 0x1234 in two bytes is 34 12. A size of 0 appends nothing,
        // which Op relies on for codes without a length.
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
        return *this;
    }
    // The block count is stored with 0x80000000 added, so Header(1) ends in 01 00 00 80.
    RawPatch& Header(uint32_t blocks, uint32_t ignored = 0) { return U32(ignored).U32(blocks + 0x80000000u); }
    // The two 16-byte fields and the ignored u32 take the given filler.
    RawPatch& Block(uint32_t operations, unsigned char filler = 0)
    {
        U32(operations);
        // 36 is the two 16-byte fields and the u32. With the operation count a block header takes
        // 40 bytes.
        bytes.insert(bytes.end(), 36, filler);
        return *this;
    }
    // A code byte, and for the codes that have one, a length of lengthSize bytes.
    RawPatch& Op(uint32_t code, uint32_t length = 0, int lengthSize = 0) { return U8(code).Put(length, lengthSize); }
    // Writes no length; the caller puts the code and length in front, and may make them disagree
    // with the text on purpose.
    RawPatch& Text(const std::string& text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
};

bool Apply(const Bytes& patchBytes, const Bytes& oldBytes, Bytes& result, String& error)
{
    MemoryFile patch(patchBytes.data(), patchBytes.size());
    MemoryFile source(oldBytes.data(), oldBytes.size());
    MemoryFile output;
    bool applied = ApplyPatch(patch, source, output, error);
    // Taken on failure as well, so result then holds whatever was written before the refusal.
    result = output.GetBytes();
    return applied;
}

Bytes FromText(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

std::string HashOf(const std::filesystem::path& path)
{
    String hash;
    EXPECT_TRUE(GetFileHash(path.c_str(), hash));
    return hash.GetText();
}
} // namespace

TEST(Patch, MadePatchesReproduceTheNewFile)
{
    const Bytes base = RandomBytes(50000, 1);
    // Each edit works on its own copy of base, so the cases do not build on one another.
    auto edited = [&](auto change)
    {
        Bytes bytes = base;
        change(bytes);
        return bytes;
    };
    struct Case
    {
        const char* what;
        Bytes oldBytes;
        Bytes newBytes;
    } cases[] = {
        {"both empty", {}, {}},
        {"from nothing", {}, RandomBytes(3000, 2)},
        {"to nothing", base, {}},
        {"unchanged", base, base},
        {"one byte of old", {0x42}, {0x42}},
        {"grown in the middle and at the end", base,
         edited(
             [](Bytes& b)
             {
                 Bytes insert = RandomBytes(777, 3);
                 b.insert(b.begin() + 20000, insert.begin(), insert.end());
                 // 70000 is more than a two-byte length can state (65535), and these bytes follow
                 // the old file's end.
                 b.insert(b.end(), 70000, 0x5A);
             })},
        {"shrunk", base, edited([](Bytes& b) { b.erase(b.begin() + 1000, b.begin() + 31000); })},
        {"pieces moved and repeated", base,
         edited(
             [](Bytes& b)
             {
                 // Old byte 12345 comes first now, and old byte 0 lands at 37655, so copies have
                 // to go backwards in the old file.
                 std::rotate(b.begin(), b.begin() + 12345, b.end());
                 b.insert(b.end(), b.begin() + 100, b.begin() + 5100);
             })},
        {"bytes changed here and there", base,
         edited(
             [](Bytes& b)
             {
                 // With every 31st byte flipped, no unchanged run is longer than 30 bytes.
                 for (size_t i = 7; i < b.size(); i += 31)
                     b[i] ^= 0xFF;
             })},
        {"unrelated", base, RandomBytes(80000, 4)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes patch = MakePatch(c.oldBytes.data(), c.oldBytes.size(), c.newBytes.data(), c.newBytes.size());
        Bytes result;
        String error;
        EXPECT_TRUE(Apply(patch, c.oldBytes, result, error)) << error.GetText();
        EXPECT_EQ(result, c.newBytes);
    }

    // Copies, not literals, carry what the files share.
    Bytes same = MakePatch(base.data(), base.size(), base.data(), base.size());
    // A header of 8 bytes, a block of 40 and one copy with a two-byte length (1 + 2 + 4) make 55.
    // Carrying the 50000 bytes as literals could not come near this.
    EXPECT_LT(same.size(), 64u);
}

// Codes 1, 2 and 3 copy from the old file with a length of 1, 2 or 4 bytes and then an offset; 5,
// 6 and 7 carry literal text with the same length sizes. In the case with every code the copies
// give "789", "01" and "9", the literals "-" and "abc", and codes 0, 4 and 9 give nothing but
// count among the 9 operations. A copy of length 0 may start at 10, the very end of the old file.
TEST(Patch, ReadsTheFormatAsWritten)
{
    // Each digit is its own offset, so the expected text shows which offsets were copied.
    const Bytes old = FromText("0123456789");
    struct Case
    {
        const char* what;
        Bytes patch;
        Bytes old;
        std::string expected;
    } cases[] = {
        {"no blocks", RawPatch().Header(0).bytes, old, ""},
        {"a block without operations before the next",
         RawPatch().Header(2).Block(0).Block(1).U8(5).U8(2).Text("hi").bytes, old, "hi"},
        {"every code, unknown ones counted and skipped",
         // clang-format off
         RawPatch().Header(1, 0xDEADBEEF).Block(9, 0xAB)
             .Op(1, 3, 1).U32(7)
             .Op(0)
             .Op(2, 2, 2).U32(0)
             .Op(4)
             .Op(3, 1, 4).U32(9)
             .Op(5, 1, 1).Text("-")
             .Op(6, 3, 2).Text("abc")
             .Op(7, 0, 4)
             .Op(9)
             .bytes,
         // clang-format on
         old, "789019-abc"},
        {"operation count stops before an unknown code's byte",
         RawPatch().Header(1).Block(1).U8(5).U8(1).Text("x").U8(8).bytes, old, "x"},
        {"one-byte old file copied whole", RawPatch().Header(1).Block(1).U8(1).U8(1).U32(0).bytes, FromText("Q"), "Q"},
        {"copies in any order and more than once",
         RawPatch().Header(1).Block(3).U8(1).U8(2).U32(8).U8(1).U8(2).U32(0).U8(1).U8(2).U32(8).bytes, old, "890189"},
        {"zero-length pieces", RawPatch().Header(1).Block(2).U8(1).U8(0).U32(10).U8(7).U32(0).bytes, old, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes result;
        String error;
        EXPECT_TRUE(Apply(c.patch, c.old, result, error)) << error.GetText();
        EXPECT_EQ(std::string(result.begin(), result.end()), c.expected);
    }
}

// The numbers are picked so that careless 32-bit sums would pass. The offset 0xFFFFFFF8 plus the
// length 16 wraps to 8, which lies inside the ten-byte file, and the stored count 0x7FFFFFFF less
// 0x80000000 wraps to 0xFFFFFFFF blocks. Others miss narrowly: 4 bytes from offset 8 end at 12,
// two past the end.
TEST(Patch, LyingPatchesAreRefusedAndLeaveTheOldFile)
{
    const Bytes old = FromText("0123456789");
    struct Case
    {
        const char* what;
        Bytes patch;
    } cases[] = {
        {"cut inside the header", RawPatch().U32(0).U8(1).bytes},
        {"more blocks than present", RawPatch().Header(5).Block(0).bytes},
        {"block count wrapping to almost 2^32", RawPatch().U32(0).U32(0x7FFFFFFFu).Block(0).bytes},
        {"operation count of 2^32 - 1", RawPatch().Header(1).Block(0xFFFFFFFFu).U8(0).bytes},
        {"more operations than present", RawPatch().Header(1).Block(3).U8(5).U8(1).Text("a").bytes},
        {"cut inside a block header", RawPatch().Header(1).U32(1).U32(0).bytes},
        {"copy starting past the old file", RawPatch().Header(1).Block(1).U8(1).U8(1).U32(10).bytes},
        {"copy running past the old file", RawPatch().Header(1).Block(1).U8(1).U8(4).U32(8).bytes},
        {"copy offset wrapping around 2^32", RawPatch().Header(1).Block(1).U8(3).U32(16).U32(0xFFFFFFF8u).bytes},
        {"copy of 4 GB", RawPatch().Header(1).Block(1).U8(3).U32(0xFFFFFFFFu).U32(0).bytes},
        {"literal of 4 GB", RawPatch().Header(1).Block(1).U8(7).U32(0xFFFFFFFFu).Text("abc").bytes},
        {"literal longer than the patch", RawPatch().Header(1).Block(1).U8(6).U16(10).Text("abc").bytes},
        {"cut inside a copy's offset", RawPatch().Header(1).Block(1).U8(2).U16(1).U16(0).bytes},
        {"cut inside a length", RawPatch().Header(1).Block(1).U8(7).U16(1).bytes},
    };

    auto folder = MakeTestFolder("lying");
    const auto target = folder / "game.bin";
    const auto patchPath = folder / "update.pat";
    WriteBytes(target, old);
    const std::string newHash(48, 'A');
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes result;
        String error;
        // First in memory, where only the patch itself can be at fault, then the same bytes
        // through the files an update uses.
        EXPECT_FALSE(Apply(c.patch, old, result, error));
        EXPECT_FALSE(error.IsEmpty());

        WriteBytes(patchPath, c.patch);
        // Searching from the log's earlier end keeps a refusal logged for a previous case from
        // counting for this one.
        size_t logBefore = ReadApplicationLog().size();
        EXPECT_FALSE(ApplyPatchAndReplace(patchPath.c_str(), target.c_str(), newHash.c_str(), error));
        EXPECT_NE(ReadApplicationLog().find("Patch refused", logBefore), std::string::npos);
        EXPECT_EQ(ReadBytes(target), old);
        EXPECT_FALSE(std::filesystem::exists(folder / "game.bin.new"));
    }
}

TEST(Patch, EveryTruncationOfAPatchIsRefused)
{
    const Bytes old = RandomBytes(4000, 5);
    Bytes changed = old;
    // The insertion comes first, so 2000 is still an offset in the old bytes. The erase then takes
    // out 300 as well, and both files are 4000 bytes long.
    changed.insert(changed.begin() + 2000, 300, 0x11);
    changed.erase(changed.begin() + 100, changed.begin() + 400);
    Bytes patch = MakePatch(old.data(), old.size(), changed.data(), changed.size());
    // Runs from the empty patch to one byte short of the whole. That each is refused means that no
    // byte at the end of a made patch can be missed, not even when the output so far looks
    // complete.
    for (size_t length = 0; length < patch.size(); ++length)
    {
        Bytes cut(patch.begin(), patch.begin() + static_cast<std::ptrdiff_t>(length));
        Bytes result;
        String error;
        EXPECT_FALSE(Apply(cut, old, result, error)) << "cut to " << length << " of " << patch.size();
    }
}

TEST(Patch, ReplacesTheFileOnlyWhenTheResultMatchesTheExpectedHash)
{
    auto folder = MakeTestFolder("replace");
    const auto target = folder / "Mirelune";
    const auto patchPath = folder / "update.pat";
    const Bytes old = RandomBytes(100000, 6);
    Bytes changed = old;
    changed.insert(changed.begin() + 5000, 1000, 0x77);
    WriteBytes(target, old);
    // Set on the old file only; the check at the end finds it on the file that replaced it.
    std::filesystem::permissions(target, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    WriteBytes(folder / "new", changed);
    const std::string newHash = HashOf(folder / "new");

    String error;
    ASSERT_TRUE(MakePatchFile(target.c_str(), (folder / "new").c_str(), patchPath.c_str(), error));

    // A result that is not what the caller expects leaves the old file.
    std::string wrongHash = newHash;
    // Swaps the first digit for another valid one, so the hash keeps its length and form and is
    // wrong in value only.
    wrongHash[0] = wrongHash[0] == '0' ? '1' : '0';
    // One digit off, too short, and the hash of the old file: the last would match if the target
    // were hashed instead of the result.
    for (const std::string& hash : {wrongHash, std::string("00"), HashOf(target)})
    {
        size_t logBefore = ReadApplicationLog().size();
        EXPECT_FALSE(ApplyPatchAndReplace(patchPath.c_str(), target.c_str(), hash.c_str(), error)) << hash;
        EXPECT_NE(ReadApplicationLog().find(target.string(), logBefore), std::string::npos);
        EXPECT_EQ(ReadBytes(target), old);
        EXPECT_FALSE(std::filesystem::exists(folder / "Mirelune.new"));
    }

    // A stale temporary file from an earlier run does not get in the way.
    WriteBytes(folder / "Mirelune.new", {1, 2, 3});
    // The hash is accepted in lower case too, so the comparison must not depend on the case of its
    // letters.
    std::string lowerCase = newHash;
    std::transform(lowerCase.begin(), lowerCase.end(), lowerCase.begin(), ::tolower);
    EXPECT_TRUE(ApplyPatchAndReplace(patchPath.c_str(), target.c_str(), lowerCase.c_str(), error)) << error.GetText();
    EXPECT_EQ(ReadBytes(target), changed);
    EXPECT_FALSE(std::filesystem::exists(folder / "Mirelune.new"));
    // The program stays executable.
    auto permissions = std::filesystem::status(target).permissions();
    EXPECT_NE(permissions & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
}

TEST(Patch, FilesThatCannotBeOpenedAreNamedAndLeaveNoOutput)
{
    auto folder = MakeTestFolder("opening");
    const auto patchPath = folder / "update.pat";
    const auto source = folder / "game.bin";
    const auto output = folder / "game.bin.new";
    // A valid patch without blocks, so that only the paths can make the cases fail.
    WriteBytes(patchPath, RawPatch().Header(0).bytes);
    WriteBytes(source, FromText("old"));

    struct Case
    {
        std::filesystem::path patch;
        std::filesystem::path source;
        std::filesystem::path output;
        std::string message;
    } cases[] = {
        {folder / "absent.pat", source, output, "Failed to open patch file:\n" + (folder / "absent.pat").string()},
        {patchPath, folder / "absent", output, "Failed to open source file:\n" + (folder / "absent").string()},
        {patchPath, source, folder / "no" / "such" / "x.new",
         "Failed to create output file:\n" + (folder / "no" / "such" / "x.new").string()},
        {patchPath, source, source, "Patch output would overwrite its source:\n" + source.string()},
    };
    for (const Case& c : cases)
    {
        String error;
        EXPECT_FALSE(ApplyPatch(c.patch.c_str(), c.source.c_str(), c.output.c_str(), error));
        EXPECT_EQ(std::string(error.GetText()), c.message);
        EXPECT_FALSE(std::filesystem::exists(output));
        // Matters most for the case whose output is the source: opening that for writing would
        // already have emptied it.
        EXPECT_EQ(ReadBytes(source), FromText("old"));
    }

    // With all three there, a patch of no blocks writes an empty file.
    String error;
    EXPECT_TRUE(ApplyPatch(patchPath.c_str(), source.c_str(), output.c_str(), error));
    EXPECT_TRUE(std::filesystem::exists(output));
    EXPECT_EQ(std::filesystem::file_size(output), 0u);
}

TEST(Patch, OutputIsCappedBeforeItIsWritten)
{
    // Small pieces of a small source can add up to far more than either: the
    // cap counts what the patch produces.
    const Bytes old = FromText("0123456789");
    // One block of three copies, each taking the whole ten-byte source: 30 bytes in all.
    RawPatch patch;
    patch.Header(1).Block(3);
    for (int i = 0; i < 3; ++i)
        patch.U8(1).U8(10).U32(0);
    for (uint64_t cap : {29u, 30u})
    {
        MemoryFile patchFile(patch.bytes.data(), patch.bytes.size());
        MemoryFile source(old.data(), old.size());
        MemoryFile output;
        String error;
        EXPECT_EQ(ApplyPatch(patchFile, source, output, error, cap), cap == 30u) << cap;
        // Under a cap of 29 the first two copies fit, and the third would reach 30 and is refused
        // before any of it is written, which leaves 20. A result of exactly the cap is allowed.
        EXPECT_EQ(output.GetBytes().size(), cap == 30u ? 30u : 20u);
    }
}
