#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The list of what the patch server offers, signed by the publisher. Nothing
// downloaded is used unless this list names it with its digest, and the list
// counts only when its signature checks out against the public key the
// launcher was built with.
//
// It is a text of lines ending in "\n":
//
//   mirelune-update 1
//   version <number>
//   launcher <launcher version> <digest> <size>
//   patch <file name> <hash of the old file> <digest of the archive> <archive size> <digest of the new file> <new size>
//   signature <128 hexadecimal digits>
//
// The version line, right after the first, numbers the lists of a publisher:
// every new list has a higher number, so that an older list sent again can
// be told from the current one. A list without it (as every list was before
// lists were numbered) is version 0. The launcher line names the replacement for launchers of that version (at
// most one line per version); a patch line names the archive the server files
// under the old file's hash. Digests are BLAKE2b-256 as 64 lower-case
// hexadecimal digits, hashes the 48-digit names of fileHash.h. The signature is
// Ed25519 over every byte before the signature line, which is the last.

constexpr size_t kUpdatePublicKeySize = 32;
constexpr size_t kUpdateSecretKeySize = 64;
constexpr size_t kMaxManifestSize = 1024 * 1024;
constexpr size_t kMaxManifestEntries = 4096;

struct ManifestLauncher
{
    std::string mVersion;
    std::string mDigest;
    uint64_t mSize = 0;
};

struct ManifestPatch
{
    std::string mFileName;
    std::string mFromHash;
    std::string mArchiveDigest;
    uint64_t mArchiveSize = 0;
    std::string mResultDigest;
    uint64_t mResultSize = 0;
};

class UpdateManifest
{
public:
    // Checks the signature, then reads the entries. False, with the reason in
    // error, for a wrong signature or any line that breaks the form above.
    bool Parse(const unsigned char* data, size_t size, const unsigned char publicKey[kUpdatePublicKeySize],
               std::string& error);
    bool ParseFile(const char* path, const unsigned char publicKey[kUpdatePublicKeySize], std::string& error);

    // Null when the list names none.
    const ManifestLauncher* FindLauncher(const std::string& version) const;
    const ManifestPatch* FindPatch(const std::string& fileName, const std::string& fromHash) const;
    // The patch filed under that hash for any file (archive names carry no file).
    const ManifestPatch* FindPatchByHash(const std::string& fromHash) const;

    // 0 for a list without a version line.
    uint64_t GetVersion() const { return mVersion; }
    const std::vector<ManifestLauncher>& GetLaunchers() const { return mLaunchers; }
    const std::vector<ManifestPatch>& GetPatches() const { return mPatches; }

private:
    uint64_t mVersion = 0;
    std::vector<ManifestLauncher> mLaunchers;
    std::vector<ManifestPatch> mPatches;
};

// The digest the list names files by, over the file read in blocks, and its
// size. False when the file cannot be read.
bool GetFileDigest(const char* path, std::string& digest, uint64_t& size);
// The file exists and has exactly that digest and size.
bool FileMatchesDigest(const char* path, const std::string& digest, uint64_t size);

// Makes libsodium ready; false when it cannot be (then nothing verifies).
bool InitialiseSignatures();

// The publisher's side: a new key pair, and the signed text for the entries.
void MakeUpdateKeyPair(unsigned char publicKey[kUpdatePublicKeySize], unsigned char secretKey[kUpdateSecretKeySize]);
// The text with its signature line appended.
std::string SignManifestText(const std::string& text, const unsigned char secretKey[kUpdateSecretKeySize]);
// A version of 0 writes no version line (the form older launchers read).
std::string WriteManifest(uint64_t version, const std::vector<ManifestLauncher>& launchers,
                          const std::vector<ManifestPatch>& patches,
                          const unsigned char secretKey[kUpdateSecretKeySize]);

// Hexadecimal text of bytes, and back (false for anything but exactly
// 2 * count digits).
std::string BytesToHex(const unsigned char* bytes, size_t count);
bool HexToBytes(const std::string& text, unsigned char* bytes, size_t count);
