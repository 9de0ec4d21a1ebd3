/*
 * Turns a signed text list into launcher and patch entries, and writes such lists. Parse checks
 * the size, finds the last line, verifies its signature over the bytes before it, and then reads
 * those bytes line by line into local vectors that replace the members on success. The Find
 * methods search what Parse stored. On the writing side WriteManifest builds the lines, in the
 * word order Parse expects, and SignManifestText appends the signature. File digests are compared
 * as hexadecimal text, so both sides keep to one letter case.
 */
#include "launcher/updateManifest.h"

#include <sodium.h>

#include <cstring>
#include <vector>

#include "launcher/stdioFile.h"
#include "util/hexDigits.h"

namespace
{
// Parse compares the whole first line with this and WriteManifest writes it, so changing it makes
// lists already signed unreadable.
constexpr const char* kFirstLine = "mirelune-update 1";
constexpr size_t kDigestSize = 32;
constexpr uint32_t kReadBlock = 64 * 1024;

// The letter case is fixed because digests and hashes are later compared as plain strings, where
// "AB" and "ab" would count as different.
bool IsHexDigits(const std::string& text, size_t length, bool upperCase)
{
    if (text.size() != length)
        return false;
    for (char c : text)
    {
        bool digit = c >= '0' && c <= '9';
        bool letter = upperCase ? (c >= 'A' && c <= 'F') : (c >= 'a' && c <= 'f');
        if (!digit && !letter)
            return false;
    }
    return true;
}

// The digit limit keeps the value from overflowing: 12 digits reach 999999999999, and the 18
// allowed for versions stay below 2^64. value may hold a partial number when this returns false,
// as with "12x", which leaves 12.
bool ParseSize(const std::string& text, uint64_t& value, size_t maxDigits = 12)
{
    if (text.empty() || text.size() > maxDigits)
        return false;
    value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + uint64_t(c - '0');
    }
    return true;
}

// A file name of the installation folder: no folders, nothing hidden, no
// characters a shell or a path would read differently.
bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name.size() > 128 || name[0] == '.')
        return false;
    for (char c : name)
    {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

// An empty line gives one empty word, so words[0] exists for the caller. Two blanks in a row give
// an empty word between them, and Parse then refuses the line for its word count or its empty
// field.
std::vector<std::string> SplitWords(const std::string& line)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at <= line.size())
    {
        size_t blank = line.find(' ', at);
        if (blank == std::string::npos)
            blank = line.size();
        words.push_back(line.substr(at, blank - at));
        at = blank + 1;
    }
    return words;
}

bool Refuse(std::string& error, const char* reason)
{
    error = reason;
    return false;
}
} // namespace

// sodium_init gives 0 the first time, 1 when it has already run and -1 on failure, so repeated
// calls succeed too.
bool InitialiseSignatures()
{
    return sodium_init() >= 0;
}

std::string BytesToHex(const unsigned char* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i)
    {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

bool HexToBytes(const std::string& text, unsigned char* bytes, size_t count)
{
    if (text.size() != count * 2)
        return false;
    // bytes is filled as the pairs are read, so a bad later pair leaves the earlier ones written.
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t byte = 0;
        if (!ReadHexDigits(text.c_str() + 2 * i, 2, byte))
            return false;
        bytes[i] = static_cast<unsigned char>(byte);
    }
    return true;
}

bool UpdateManifest::Parse(const unsigned char* data, size_t size, const unsigned char publicKey[kUpdatePublicKeySize],
                           std::string& error)
{
    // Cleared before the checks, so a failed Parse leaves an empty list of version 0 rather than
    // the previous one.
    mVersion = 0;
    mLaunchers.clear();
    mPatches.clear();
    if (!InitialiseSignatures())
        return Refuse(error, "The signature library cannot start");
    if (data == nullptr || size == 0 || size > kMaxManifestSize)
        return Refuse(error, "The update list is empty or too large");
    if (data[size - 1] != '\n')
        return Refuse(error, "The update list does not end with its signature line");
    // The signature line is the last one.
    size_t lastStart = size - 1;
    // Stops just after the newline that precedes the last line. With "ab\ncd\n" lastStart goes
    // from 5 to 3, the last line is "cd" and the signed part is "ab\n".
    while (lastStart > 0 && data[lastStart - 1] != '\n')
        --lastStart;
    std::string lastLine(reinterpret_cast<const char*>(data) + lastStart, size - 1 - lastStart);
    if (lastLine.compare(0, 10, "signature ") != 0)
        return Refuse(error, "The update list is not signed");
    unsigned char signature[crypto_sign_BYTES];
    // The comparison above has passed, so the line has at least 10 characters and substr cannot
    // throw.
    if (!HexToBytes(lastLine.substr(10), signature, sizeof(signature)))
        return Refuse(error, "The update list's signature is malformed");
    // Verifies exactly the bytes before the signature line, their final newline included; the
    // entries are not looked at until this passes.
    if (crypto_sign_verify_detached(signature, data, lastStart, publicKey) != 0)
        return Refuse(error, "The update list's signature is wrong");

    // Signed by the publisher from here on, but still read strictly: a
    // mistake in publishing must not turn into a wrong path.
    std::vector<ManifestLauncher> launchers;
    std::vector<ManifestPatch> patches;
    uint64_t version = 0;
    std::string text(reinterpret_cast<const char*>(data), lastStart);
    size_t at = 0;
    bool first = true;
    bool second = false;
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (first)
        {
            if (line != kFirstLine)
                return Refuse(error, "The update list has an unknown form");
            first = false;
            second = true;
            continue;
        }
        std::vector<std::string> words = SplitWords(line);
        const bool versionLine = words[0] == "version";
        // A version line is accepted just once, straight after the first line; a later one fails
        // because second is false by then.
        if (versionLine && (!second || words.size() != 2 || !ParseSize(words[1], version, 18)))
            return Refuse(error, "The update list has a malformed version line");
        second = false;
        if (versionLine)
            continue;
        if (launchers.size() + patches.size() >= kMaxManifestEntries)
            return Refuse(error, "The update list has too many entries");
        if (words[0] == "launcher" && words.size() == 4)
        {
            ManifestLauncher entry;
            entry.mVersion = words[1];
            entry.mDigest = words[2];
            // The launcher version is held to the file name rules because the publisher makes it
            // part of a file name.
            if (!IsPlainFileName(entry.mVersion) || !IsHexDigits(entry.mDigest, 2 * kDigestSize, false) ||
                !ParseSize(words[3], entry.mSize))
                return Refuse(error, "The update list has a malformed launcher line");
            for (const ManifestLauncher& other : launchers)
                if (other.mVersion == entry.mVersion)
                    return Refuse(error, "The update list names a launcher twice");
            launchers.push_back(entry);
        }
        else if (words[0] == "patch" && words.size() == 7)
        {
            ManifestPatch entry;
            entry.mFileName = words[1];
            entry.mFromHash = words[2];
            entry.mArchiveDigest = words[3];
            entry.mResultDigest = words[5];
            if (!IsPlainFileName(entry.mFileName) || !IsHexDigits(entry.mFromHash, 48, true) ||
                !IsHexDigits(entry.mArchiveDigest, 2 * kDigestSize, false) ||
                !IsHexDigits(entry.mResultDigest, 2 * kDigestSize, false) || !ParseSize(words[4], entry.mArchiveSize) ||
                !ParseSize(words[6], entry.mResultSize))
                return Refuse(error, "The update list has a malformed patch line");
            // Uniqueness goes by the old hash alone, whatever the file name, since archives are
            // filed and looked up by it.
            for (const ManifestPatch& other : patches)
                if (other.mFromHash == entry.mFromHash)
                    return Refuse(error, "The update list names a patch twice");
            patches.push_back(entry);
        }
        else
            return Refuse(error, "The update list has an unknown line");
    }
    // Still set when nothing stands before the signature line. A first line with no entries after
    // it is accepted as an empty list.
    if (first)
        return Refuse(error, "The update list has an unknown form");
    mVersion = version;
    mLaunchers = std::move(launchers);
    mPatches = std::move(patches);
    return true;
}

bool UpdateManifest::ParseFile(const char* path, const unsigned char publicKey[kUpdatePublicKeySize],
                               std::string& error)
{
    StdioFile file(path, "rb");
    int32_t size = file.IsOpen() ? file.GetSize() : -1;
    if (size < 0)
        return Refuse(error, "The update list cannot be read");
    if (size_t(size) > kMaxManifestSize)
        return Refuse(error, "The update list is empty or too large");
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (file.Read(bytes.data(), static_cast<uint32_t>(size)) != static_cast<uint32_t>(size))
        return Refuse(error, "The update list cannot be read");
    return Parse(bytes.data(), bytes.size(), publicKey, error);
}

// The pointer leads into mLaunchers, so it holds at most until the next Parse or the end of this
// object.
const ManifestLauncher* UpdateManifest::FindLauncher(const std::string& version) const
{
    for (const ManifestLauncher& entry : mLaunchers)
        if (entry.mVersion == version)
            return &entry;
    return nullptr;
}

// One lookup is enough: Parse lets an old hash appear once, so a different file name means there
// is no match.
const ManifestPatch* UpdateManifest::FindPatch(const std::string& fileName, const std::string& fromHash) const
{
    const ManifestPatch* entry = FindPatchByHash(fromHash);
    return entry != nullptr && entry->mFileName == fileName ? entry : nullptr;
}

const ManifestPatch* UpdateManifest::FindPatchByHash(const std::string& fromHash) const
{
    for (const ManifestPatch& entry : mPatches)
        if (entry.mFromHash == fromHash)
            return &entry;
    return nullptr;
}

bool GetFileDigest(const char* path, std::string& digest, uint64_t& size)
{
    StdioFile file(path, "rb");
    if (!file.IsOpen())
        return false;
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, kDigestSize);
    std::vector<unsigned char> block(kReadBlock);
    size = 0;
    for (;;)
    {
        uint32_t got = file.Read(block.data(), kReadBlock);
        crypto_generichash_update(&state, block.data(), got);
        size += got;
        // A block that is not full ends the loop: 150000 bytes come as 65536, 65536 and 18928. A
        // file of exactly 65536 bytes takes a second read, which gives 0.
        if (got < kReadBlock)
            break;
    }
    unsigned char out[kDigestSize];
    crypto_generichash_final(&state, out, kDigestSize);
    digest = BytesToHex(out, kDigestSize);
    return true;
}

bool FileMatchesDigest(const char* path, const std::string& digest, uint64_t size)
{
    std::string actual;
    uint64_t actualSize = 0;
    if (!GetFileDigest(path, actual, actualSize))
        return false;
    // The lengths are compared first because sodium_memcmp reads digest.size() bytes from both
    // texts.
    return actualSize == size && actual.size() == digest.size() &&
           sodium_memcmp(actual.data(), digest.data(), digest.size()) == 0;
}

void MakeUpdateKeyPair(unsigned char publicKey[kUpdatePublicKeySize], unsigned char secretKey[kUpdateSecretKeySize])
{
    InitialiseSignatures();
    crypto_sign_keypair(publicKey, secretKey);
}

std::string WriteManifest(uint64_t version, const std::vector<ManifestLauncher>& launchers,
                          const std::vector<ManifestPatch>& patches,
                          const unsigned char secretKey[kUpdateSecretKeySize])
{
    InitialiseSignatures();
    std::string text = std::string(kFirstLine) + "\n";
    if (version != 0)
        text += "version " + std::to_string(version) + "\n";
    // The words stand in the order Parse indexes them. Entries are not checked here, so they must
    // already meet Parse's rules: a blank inside a name would split it into two words.
    for (const ManifestLauncher& entry : launchers)
        text += "launcher " + entry.mVersion + " " + entry.mDigest + " " + std::to_string(entry.mSize) + "\n";
    for (const ManifestPatch& entry : patches)
        text += "patch " + entry.mFileName + " " + entry.mFromHash + " " + entry.mArchiveDigest + " " +
                std::to_string(entry.mArchiveSize) + " " + entry.mResultDigest + " " +
                std::to_string(entry.mResultSize) + "\n";
    return SignManifestText(text, secretKey);
}

// text must end with a newline; otherwise "signature " would continue its last line and Parse
// would not find it at the start of one.
std::string SignManifestText(const std::string& text, const unsigned char secretKey[kUpdateSecretKeySize])
{
    InitialiseSignatures();
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                         secretKey);
    return text + "signature " + BytesToHex(signature, sizeof(signature)) + "\n";
}
