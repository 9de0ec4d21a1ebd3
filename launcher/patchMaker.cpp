/*
 * Makes a patch that rebuilds a new file from pieces of an old one, in the format the applier
 * reads. MakePatch indexes the old data by hashes of 16-byte windows, scans the new data once for
 * windows that also occur there, and hands matches and the bytes between them to PatchWriter,
 * which groups them into blocks. The writer fills in counts afterwards, when they are known, so
 * Finish must come last. MakePatchFile wraps this with file reading and writing.
 */
#include "launcher/patchMaker.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "launcher/patchApply.h"
#include "util/log.h"

namespace
{
// WindowHash reads exactly this many bytes, so the two must change together. Matches shorter than
// this are not looked for.
constexpr size_t kWindow = 16;
constexpr uint32_t kOperationsPerBlock = 1024;
constexpr uint32_t kBlockFieldBias = 0x80000000u;

// Copying the bytes allows a load from an unaligned address.
uint64_t Load64(const unsigned char* bytes)
{
    uint64_t value;
    std::memcpy(&value, bytes, 8);
    return value;
}

// Keeps the top bits of the product, so the result is always below 2^bits and fits a table of that
// size. The bit count must lie between 1 and 32; MakePatch uses 10 to 24.
uint32_t WindowHash(const unsigned char* bytes, unsigned bits)
{
    uint64_t mixed = Load64(bytes) * 0x9E3779B97F4A7C15ull ^ Load64(bytes + 8) * 0xC2B2AE3D27D4EB4Full;
    mixed ^= mixed >> 29;
    return static_cast<uint32_t>((mixed * 0x94D049BB133111EBull) >> (64 - bits));
}

class PatchWriter
{
public:
    PatchWriter()
    {
        // The first field is not read by the applier; the block field is
        // filled in when the blocks are known.
        Put(0, 4);
        Put(kBlockFieldBias, 4);
    }

    // Uses the narrowest length that fits: 200 bytes take code 5, 300 take code 6 and 70000 take
    // code 7. An empty run writes no operation.
    void Literal(const unsigned char* bytes, size_t length)
    {
        while (length > 0)
        {
            uint32_t piece = static_cast<uint32_t>(length < 0xFFFFFFFFu ? length : 0xFFFFFFFFu);
            StartOperation(piece <= 0xFF ? 5 : piece <= 0xFFFF ? 6 : 7, piece);
            mBytes.insert(mBytes.end(), bytes, bytes + piece);
            bytes += piece;
            length -= piece;
        }
    }

    // Offset and length are cut to 32 bits, so the old and new data must stay within that;
    // MakePatchFile sees to it through the size limit in ReadWholeFile.
    void Copy(size_t offset, size_t length)
    {
        StartOperation(length <= 0xFF ? 1 : length <= 0xFFFF ? 2 : 3, static_cast<uint32_t>(length));
        Put(static_cast<uint32_t>(offset), 4);
    }

    // Gives the bytes away, so the writer must not be used afterwards.
    std::vector<unsigned char> Finish()
    {
        EndBlock();
        uint32_t field = mBlocks + kBlockFieldBias;
        for (int i = 0; i < 4; ++i)
            mBytes[4 + i] = static_cast<unsigned char>(field >> (8 * i));
        return std::move(mBytes);
    }

private:
    void Put(uint32_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            mBytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }

    void StartOperation(unsigned char code, uint32_t length)
    {
        // A start of 0 can mean "no open block" because the 8-byte header comes first, so no block
        // begins there. With 1025 operations the first block holds 1024 and the second 1.
        if (mBlockStart == 0 || mOperations == kOperationsPerBlock)
        {
            EndBlock();
            mBlockStart = mBytes.size();
            // Operation count, two 16-byte fields and a u32, all but the
            // count unread by the applier.
            mBytes.resize(mBytes.size() + 40, 0);
            ++mBlocks;
        }
        ++mOperations;
        mBytes.push_back(code);
        Put(length, code == 1 || code == 5 ? 1 : code == 2 || code == 6 ? 2 : 4);
    }

    void EndBlock()
    {
        if (mBlockStart == 0)
            return;
        // The count goes into the first four bytes of the block's header, which was reserved with
        // zeros.
        for (int i = 0; i < 4; ++i)
            mBytes[mBlockStart + i] = static_cast<unsigned char>(mOperations >> (8 * i));
        mBlockStart = 0;
        mOperations = 0;
    }

    std::vector<unsigned char> mBytes;
    size_t mBlockStart = 0;
    uint32_t mOperations = 0;
    uint32_t mBlocks = 0;
};

bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes, String& error)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
    {
        error = "cannot open ";
        error.Append(path);
        return false;
    }
    unsigned char block[64 * 1024];
    size_t got;
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0)
    {
        bytes.insert(bytes.end(), block, block + got);
        // Stops soon after the limit is passed, so a huge file is not read into memory whole.
        if (bytes.size() > kMaxPatchedFileSize)
            break;
    }
    std::fclose(file);
    if (bytes.size() > kMaxPatchedFileSize)
    {
        error = "too large for a patch: ";
        error.Append(path);
        return false;
    }
    return true;
}
} // namespace

std::vector<unsigned char> MakePatch(const unsigned char* oldData, size_t oldSize, const unsigned char* newData,
                                     size_t newSize)
{
    PatchWriter writer;

    // Positions + 1 of the old file's windows by hash; a later window of the
    // same hash takes the slot, which only costs a missed match.
    unsigned bits = 10;
    // Picks the smallest power of two not below the old size, between 1024 and 16777216 slots:
    // 5000 bytes give 13 bits, or 8192 slots.
    while (bits < 24 && (size_t(1) << bits) < oldSize)
        ++bits;
    std::vector<uint32_t> table(size_t(1) << bits, 0);
    // The size is tested first because the subtraction would wrap for data shorter than a window.
    for (size_t at = 0; oldSize >= kWindow && at <= oldSize - kWindow; ++at)
        table[WindowHash(oldData + at, bits)] = static_cast<uint32_t>(at + 1);

    size_t literalStart = 0;
    size_t at = 0;
    while (newSize >= kWindow && at <= newSize - kWindow)
    {
        uint32_t slot = table[WindowHash(newData + at, bits)];
        // Slot 0 is empty, as positions are stored plus one. Different windows can share a hash,
        // so the bytes themselves are compared.
        if (slot == 0 || std::memcmp(oldData + slot - 1, newData + at, kWindow) != 0)
        {
            ++at;
            continue;
        }
        size_t from = slot - 1;
        size_t length = kWindow;
        while (from + length < oldSize && at + length < newSize && oldData[from + length] == newData[at + length])
            ++length;
        // Grow the run backwards into the pending literal bytes.
        while (from > 0 && at > literalStart && oldData[from - 1] == newData[at - 1])
        {
            // Both positions step back together, so the pair stays aligned. Stopping at
            // literalStart keeps the run from covering new bytes that an earlier copy already
            // produces.
            --from;
            --at;
            ++length;
        }
        // The literal must go out before the copy, since the output follows the order of
        // operations. A match found at 20 and grown back by 3 leaves 17 literal bytes when
        // literalStart is 0.
        writer.Literal(newData + literalStart, at - literalStart);
        writer.Copy(from, length);
        at += length;
        literalStart = at;
    }
    // Writes the tail after the last match. New data shorter than a window comes out here whole,
    // and empty data leaves a patch of just the 8-byte header.
    writer.Literal(newData + literalStart, newSize - literalStart);
    return writer.Finish();
}

bool MakePatchFile(const char* oldPath, const char* newPath, const char* patchPath, String& error)
{
    std::vector<unsigned char> oldBytes;
    std::vector<unsigned char> newBytes;
    if (!ReadWholeFile(oldPath, oldBytes, error) || !ReadWholeFile(newPath, newBytes, error))
    {
        LogError("Cannot make a patch: %s", error.GetText());
        return false;
    }
    std::vector<unsigned char> patch = MakePatch(oldBytes.data(), oldBytes.size(), newBytes.data(), newBytes.size());
    FILE* file = std::fopen(patchPath, "wb");
    bool written = file != nullptr && std::fwrite(patch.data(), 1, patch.size(), file) == patch.size();
    // The file is closed even after a short write, and a failed close turns the result into a
    // failure, so the incomplete patch is removed below.
    if (file != nullptr && std::fclose(file) != 0)
        written = false;
    if (!written)
    {
        std::remove(patchPath);
        error = "cannot write ";
        error.Append(patchPath);
        LogError("Cannot make a patch: %s", error.GetText());
        return false;
    }
    return true;
}
