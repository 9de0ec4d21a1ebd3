/*
 * Checks the launcher's file and package digests against a second implementation written here.
 * ReferenceHash does its own padding and byte placing and leaves only the block step to
 * TigerCompress; its text is compared with the results of GetFileHash, TigerStream and TigerHash.
 * For packages, AddEntry and AddCentralDirectory build small archives in memory, and
 * HashPackageEntries has to give the digest of the entries' CRC fields alone. Digests are compared
 * as text of 48 upper-case hex digits.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "launcher/fileHash.h"
#include "launcher/memoryFile.h"
#include "launcher/tigerStream.h"
#include "launcherTestFiles.h"
#include "util/tiger.h"

namespace
{
// The digest as the hash is defined, built here without the code under test:
// pad the message with 0x01 and zeros up to a whole 8-byte word, place every
// byte of that at its index XOR 7 within its block, then zeros directly up to
// the last 8 bytes of a block and the bit length little-endian.
std::string ReferenceHash(const Bytes& message)
{
    // For the message "abc" this gives 61 62 63 01 00 00 00 00, one whole word.
    Bytes placed = message;
    placed.push_back(0x01);
    while (placed.size() % 8 != 0)
        placed.push_back(0);
    // Bytes before this index are placed by XOR 7; the zeros and the length added after it are
    // not.
    size_t placedLength = placed.size();
    Bytes padded = placed;
    if (padded.size() % 64 > 56)
        padded.resize((padded.size() / 64 + 1) * 64, 0);
    // Fills up to the last 8 bytes of a block. A 55-byte message is 56 bytes with its pad byte and
    // ends in one block of 64; a 56-byte message grows to 64, is filled to 120 and needs a second
    // block for the length.
    padded.resize((padded.size() / 64) * 64 + 56, 0);
    // The length counts the message alone, without padding: 24 bits for "abc".
    uint64_t bits = uint64_t(message.size()) * 8;
    for (int i = 0; i < 8; ++i)
        padded.push_back(static_cast<unsigned char>(bits >> (8 * i)));

    // Tiger's standard starting values. The state is carried from block to block, so the blocks
    // must be compressed in order.
    uint64_t state[3] = {0x0123456789ABCDEFull, 0xFEDCBA9876543210ull, 0xF096A5B4C3B2E187ull};
    for (size_t start = 0; start < padded.size(); start += 64)
    {
        unsigned char block[64];
        // XOR 7 reverses the bytes of each 8-byte word: index 0 goes to 7, index 9 to 14. As
        // placedLength is a multiple of 8, a word is either wholly reversed or wholly direct, and
        // each place in the block is written once.
        for (size_t j = 0; j < 64; ++j)
            block[start + j < placedLength ? (j ^ 7) : j] = padded[start + j];
        TigerCompress(block, state);
    }
    std::string text;
    static const char kDigits[] = "0123456789ABCDEF";
    for (int word = 0; word < 3; ++word)
        for (int i = 0; i < 8; ++i)
        {
            // Each word is written lowest byte first, so 0x0123456789ABCDEF would read
            // EFCDAB8967452301.
            unsigned byte = (state[word] >> (8 * i)) & 0xFF;
            text += kDigits[byte >> 4];
            text += kDigits[byte & 0xF];
        }
    return text;
}

std::string DigestText(const uint64_t digest[3])
{
    // Uses the same byte order as ReferenceHash, so that the two texts can be compared.
    unsigned char bytes[24];
    for (int word = 0; word < 3; ++word)
        for (int i = 0; i < 8; ++i)
            bytes[word * 8 + i] = static_cast<unsigned char>(digest[word] >> (8 * i));
    String text(HexEncode(bytes, 24), String::kAdopt);
    return text.GetText();
}

// EXPECT is used because ASSERT cannot stand in a function that returns a value; after a failure
// the text left in out is still returned and compared.
std::string FileHashOf(const std::filesystem::path& path)
{
    String out;
    EXPECT_TRUE(GetFileHash(path.c_str(), out));
    return out.GetText();
}
} // namespace

TEST(FileHash, EmptyFileHasTheKnownDigest)
{
    auto folder = MakeTestFolder("emptyHash");
    WriteBytes(folder / "empty", {});
    EXPECT_EQ(FileHashOf(folder / "empty"), "9C7B07BC0D6CEF60258C007177FB5F17AB019D4C02EAAC3B");
    // Holds the reference itself to the fixed text, so that it is not only compared with the code
    // it is meant to check.
    EXPECT_EQ(ReferenceHash({}), "9C7B07BC0D6CEF60258C007177FB5F17AB019D4C02EAAC3B");
}

TEST(FileHash, MatchesTheDefinitionAcrossBlockBoundariesAndStreamedPieces)
{
    auto folder = MakeTestFolder("sizes");
    // Around the pad byte's word, the length word and whole blocks, and past
    // the block the file is read in.
    for (size_t size : {1, 7, 8, 55, 56, 57, 63, 64, 65, 120, 128, 1000, 65536, 65537, 200000})
    {
        SCOPED_TRACE(size);
        Bytes message = RandomBytes(size, static_cast<unsigned>(size));
        std::string expected = ReferenceHash(message);

        WriteBytes(folder / "file", message);
        std::string fromFile = FileHashOf(folder / "file");
        EXPECT_EQ(fromFile, expected);
        EXPECT_EQ(fromFile.size(), 48u);

        // Pieces of uneven length give the digest of the whole.
        TigerStream stream;
        size_t at = 0;
        // The pieces run 1, 4, 13, 40, 24, 73 and so on. The remainder plus one lies between 1 and
        // 97, so the loop always advances, and pieces both shorter and longer than a 64-byte block
        // occur.
        for (size_t piece = 1; at < message.size(); piece = piece * 3 % 97 + 1)
        {
            size_t length = std::min(piece, message.size() - at);
            stream.Add(message.data() + at, length);
            at += length;
        }
        uint64_t digest[3];
        stream.Finish(digest);
        EXPECT_EQ(DigestText(digest), expected);

        // The whole-buffer digest of util is the same function.
        uint64_t whole[3];
        TigerHash(message.data(), message.size(), whole);
        EXPECT_EQ(DigestText(whole), expected);
    }
}

TEST(FileHash, MissingFileGetsTheFailureHash)
{
    auto folder = MakeTestFolder("missing");
    String out;
    EXPECT_FALSE(GetFileHash((folder / "absent").c_str(), out));
    EXPECT_STREQ(out.GetText(), kFailureHash);
    // The failure text is as long as a real digest, so callers have to go by the return value or
    // compare with kFailureHash, not look at the length.
    EXPECT_EQ(String::TextLength(kFailureHash), 48u);
    EXPECT_FALSE(GetPackageHash((folder / "absent.pkg").c_str(), out));
    EXPECT_STREQ(out.GetText(), kFailureHash);
    // A file not there yet is how a new installation starts, no error.
    const std::string log = ReadApplicationLog();
    EXPECT_NE(log.find("INFO : " + (folder / "absent.pkg").string() + " is not installed yet"), std::string::npos);
    // The path searched for is also the beginning of the .pkg path, so this covers the failure
    // lines of both calls above.
    EXPECT_EQ(log.find("failed for: " + (folder / "absent").string()), std::string::npos) << log;

    // One that is there and cannot be read is.
    std::filesystem::create_symlink(folder / "nowhere", folder / "broken.pkg");
    // The link's name exists but its target does not, so opening fails although there is something
    // in the folder. That is what separates this case from a package not installed.
    EXPECT_FALSE(GetPackageHash((folder / "broken.pkg").c_str(), out));
    EXPECT_STREQ(out.GetText(), kFailureHash);
    EXPECT_NE(ReadApplicationLog().find("ERROR : GetPackageHash failed for: " + (folder / "broken.pkg").string()),
              std::string::npos);
}

TEST(FileHash, HexText)
{
    // The values show that leading zeros are kept and letters are upper case; a length of zero
    // gives an empty text.
    const unsigned char bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    String text(HexEncode(bytes, 4), String::kAdopt);
    EXPECT_STREQ(text.GetText(), "000FA5FF");
    String none(HexEncode(bytes, 0), String::kAdopt);
    EXPECT_STREQ(none.GetText(), "");
}

namespace
{
// A ZIP local file header with its name, extra field and data.
void AddEntry(Bytes& archive, uint32_t crc, const std::string& name, const Bytes& data, uint16_t extraLength = 0,
              uint32_t claimedSize = 0xFFFFFFFFu)
{
    auto put = [&](uint32_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            archive.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    // The default 0xFFFFFFFF stands for the real data size, so that one value cannot itself be
    // claimed.
    uint32_t size = claimedSize != 0xFFFFFFFFu ? claimedSize : static_cast<uint32_t>(data.size());
    // The fields follow the ZIP local header of 30 bytes: the CRC is at offset 14, the compressed
    // size at 18, the name length at 26 and the extra length at 28. A claimed size goes only into
    // the field at 18.
    put(0x04034B50u, 4);
    put(20, 2);
    put(0, 2);
    put(0, 2);
    put(0x1234, 2);
    put(0x5678, 2);
    // The CRC is written as given, not computed from the data, so a test can vary the two
    // independently.
    put(crc, 4);
    put(size, 4);
    put(static_cast<uint32_t>(data.size()), 4);
    put(static_cast<uint32_t>(name.size()), 2);
    put(extraLength, 2);
    archive.insert(archive.end(), name.begin(), name.end());
    archive.insert(archive.end(), extraLength, 0xEE);
    archive.insert(archive.end(), data.begin(), data.end());
}

void AddCentralDirectory(Bytes& archive)
{
    // Begins with the central directory's signature, and the local header's signature follows at
    // offset 6. A search through the bytes would take that for another entry; a check at the
    // expected position stops here.
    const unsigned char central[] = {0x50, 0x4B, 0x01, 0x02, 0x14, 0x00, 0x50, 0x4B, 0x03, 0x04};
    archive.insert(archive.end(), std::begin(central), std::end(central));
}

// Writes the CRCs as they stand in the headers, low byte first: 0x11223344 becomes 44 33 22 11.
Bytes Crcs(std::initializer_list<uint32_t> crcs)
{
    Bytes bytes;
    for (uint32_t crc : crcs)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(crc >> (8 * i)));
    return bytes;
}

std::string PackageHashOf(const Bytes& archive)
{
    MemoryFile file(archive.data(), archive.size());
    uint64_t digest[3];
    // True is expected even for an empty or cut archive: the digest then covers the CRCs read up
    // to that point, which may be none.
    EXPECT_TRUE(HashPackageEntries(file, digest));
    return DigestText(digest);
}
} // namespace

TEST(PackageHash, CoversTheEntriesCrcFieldsInOrder)
{
    const Bytes dataA = {'a', 'b', 'c'};
    const Bytes dataB(300, 'x');
    Bytes whole;
    AddEntry(whole, 0x11223344u, "one.txt", dataA);
    AddEntry(whole, 0xA1B2C3D4u, "folder/two.bin", dataB);
    AddCentralDirectory(whole);

    struct Case
    {
        const char* what;
        Bytes archive;
        Bytes crcs;
    };
    std::vector<Case> cases;
    cases.push_back({"two entries and the directory", whole, Crcs({0x11223344u, 0xA1B2C3D4u})});
    {
        Bytes other;
        AddEntry(other, 0x11223344u, "one.txt", {'z', 'z', 'z'});
        AddEntry(other, 0xA1B2C3D4u, "folder/two.bin", Bytes(300, 'y'));
        AddCentralDirectory(other);
        cases.push_back({"other data under the same CRCs", other, Crcs({0x11223344u, 0xA1B2C3D4u})});
    }
    cases.push_back({"no signature at the start", Bytes{'P', 'K', 5, 6, 0x50, 0x4B, 3, 4}, {}});
    cases.push_back({"an empty file", {}, {}});
    {
        Bytes extra;
        AddEntry(extra, 0x01010101u, "a", {'1', '2'});
        // This entry starts at 33 and is 30 + 1 + 6 + 2 = 39 bytes long, so the third starts at
        // 72. A step that leaves out the 6 extra bytes ends at 66, within the filler.
        AddEntry(extra, 0x02020202u, "b", {'3', '4'}, 6);
        AddEntry(extra, 0x03030303u, "c", {'5', '6'});
        AddCentralDirectory(extra);
        // The walk passes over the extra field's length only, so it lands
        // inside the second entry and stops after it.
        cases.push_back({"an entry with an extra field", extra, Crcs({0x01010101u, 0x02020202u})});
    }
    {
        Bytes ends;
        AddEntry(ends, 0x11223344u, "one.txt", dataA);
        cases.push_back({"the file ends right after an entry", ends, Crcs({0x11223344u})});
    }
    {
        // Keeps the whole first entry, 30 + 7 + 3 bytes, and 20 bytes of the next header. The
        // second CRC, at offsets 14 to 17, is present, but an incomplete header must not count.
        Bytes cut(whole.begin(), whole.begin() + 30 + 7 + 3 + 20);
        cases.push_back({"a second header cut short", cut, Crcs({0x11223344u})});
    }
    {
        Bytes huge;
        // The first CRC still counts, but the step past the claimed data leaves the file, so the
        // second entry is not reached.
        AddEntry(huge, 0x11223344u, "one.txt", dataA, 0, 0xFFFFFFF0u);
        AddEntry(huge, 0xA1B2C3D4u, "two", dataA);
        cases.push_back({"a size far past the end", huge, Crcs({0x11223344u})});
    }

    for (const Case& c : cases)
        EXPECT_EQ(PackageHashOf(c.archive), ReferenceHash(c.crcs)) << c.what;
}

TEST(PackageHash, HashChoiceFollowsTheCaseSensitiveSuffix)
{
    auto folder = MakeTestFolder("packages");
    Bytes archive;
    AddEntry(archive, 0xCAFEBABEu, "x", {'q'});
    AddCentralDirectory(archive);
    // Both files have the same bytes, so only the spelling of the suffix can make the digests
    // differ: .pkg gives that of the CRC fields, .PKG that of the whole file.
    WriteBytes(folder / "content.pkg", archive);
    WriteBytes(folder / "content.PKG", archive);

    String packageHash;
    EXPECT_TRUE(GetHash((folder / "content.pkg").c_str(), packageHash));
    EXPECT_EQ(std::string(packageHash.GetText()), ReferenceHash(Crcs({0xCAFEBABEu})));
    String plainHash;
    EXPECT_TRUE(GetHash((folder / "content.PKG").c_str(), plainHash));
    EXPECT_EQ(std::string(plainHash.GetText()), ReferenceHash(archive));
}
