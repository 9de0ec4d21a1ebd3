/*
 * Rebuilds a new file from an old one and a patch, and can put the result in the old file's place.
 * The work is layered: ApplyPatchAndReplace checks the hash and swaps the files, the overload
 * taking paths opens them and cleans up, and Applier walks the blocks and operations in a single
 * pass. Counts and lengths are held against what the patch, the source and the output limit allow
 * before bytes are copied. A failure sets the error text, logs it and travels up as false.
 */
#include "launcher/patchApply.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "launcher/fileHash.h"
#include "launcher/stdioFile.h"
#include "util/log.h"

namespace
{
constexpr uint32_t kBlockFieldBias = 0x80000000u;
constexpr uint32_t kHeaderSize = 8;
constexpr uint32_t kBlockHeaderSize = 40;
// Pieces move through a buffer of this size, so that a length named by the
// patch never decides how much memory is taken.
constexpr uint32_t kCopyChunk = 64 * 1024;

// Returns false so that a caller can report and leave in one statement.
bool Fail(String& error, const char* text)
{
    error = text;
    LogError("Patch refused: %s", text);
    return false;
}

// Works from the last byte down, so the bytes 34 12 (hex) give 0x1234. The result holds at most
// four bytes.
uint32_t LittleEndian(const unsigned char* bytes, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// Good for one Run: the count of produced bytes and the patch position carry on from operation to
// operation and are not reset. The files and the error text are borrowed and must outlive it.
class Applier
{
public:
    Applier(LauncherFile& patch, LauncherFile& source, LauncherFile& output, String& error, uint64_t maxOutputSize)
        : mPatch(patch), mSource(source), mOutput(output), mError(error), mBuffer(kCopyChunk),
          mMaxOutputSize(maxOutputSize)
    {
    }

    bool Run()
    {
        int32_t patchSize = mPatch.GetSize();
        int32_t sourceSize = mSource.GetSize();
        if (patchSize < 0)
            return Fail(mError, "the size of the patch cannot be taken");
        if (sourceSize < 0)
            return Fail(mError, "the size of the source cannot be taken");
        mPatchEnd = uint64_t(mPatch.GetPosition()) + uint64_t(patchSize);
        mSourceSize = uint64_t(sourceSize);

        unsigned char header[kHeaderSize];
        if (!ReadPatch(header, kHeaderSize))
            return Fail(mError, "the patch ends inside its header");
        // Unsigned subtraction wraps modulo 2^32, so a stored 0x80000003 means 3 blocks.
        uint32_t blockCount = LittleEndian(header + 4, 4) - kBlockFieldBias;
        // The product is taken in 64 bits, as a large count times 40 would wrap in 32. With 1000
        // bytes left, at most 25 blocks pass.
        if (uint64_t(blockCount) * kBlockHeaderSize > PatchLeft())
            return Fail(mError, "the patch names more blocks than it holds");

        for (uint32_t block = 0; block < blockCount; ++block)
        {
            unsigned char blockHeader[kBlockHeaderSize];
            if (!ReadPatch(blockHeader, kBlockHeaderSize))
                return Fail(mError, "the patch ends inside a block header");
            uint32_t operations = LittleEndian(blockHeader, 4);
            // Every operation takes at least its code byte.
            if (operations > PatchLeft())
                return Fail(mError, "a block names more operations than the patch holds");
            for (uint32_t i = 0; i < operations; ++i)
                if (!Operation())
                    return false;
        }
        return true;
    }

private:
    // A read that came up short may have moved the position beyond the end (MemoryFile does so);
    // the comparison then gives 0 instead of a huge wrapped difference.
    uint64_t PatchLeft() const
    {
        uint64_t at = mPatch.GetPosition();
        return at < mPatchEnd ? mPatchEnd - at : 0;
    }

    bool ReadPatch(void* buffer, uint32_t length) { return mPatch.Read(buffer, length) == length; }

    // The size must be 1, 2 or 4, since the bytes land in a buffer of four.
    bool ReadLength(int size, uint32_t& length)
    {
        unsigned char bytes[4];
        if (!ReadPatch(bytes, static_cast<uint32_t>(size)))
            return false;
        length = LittleEndian(bytes, size);
        return true;
    }

    // Called before an operation writes its bytes, so an oversized result is refused without that
    // operation's output. The total runs over all blocks, and a refused length is not added to it.
    bool Produce(uint32_t length)
    {
        if (mProduced + length > mMaxOutputSize)
            return Fail(mError, "the patch makes a file larger than allowed");
        mProduced += length;
        return true;
    }

    // Reads the code, then the length whose width the code decides. A copy's offset or the literal
    // bytes follow and are left for Copy or Literal to read.
    bool Operation()
    {
        unsigned char code = 0;
        if (!ReadPatch(&code, 1))
            return Fail(mError, "the patch ends before an operation");
        int lengthSize = 0;
        switch (code)
        {
        case 1:
        case 5:
            lengthSize = 1;
            break;
        case 2:
        case 6:
            lengthSize = 2;
            break;
        case 3:
        case 7:
            lengthSize = 4;
            break;
        default:
            // Unknown codes carry nothing and produce nothing.
            return true;
        }
        uint32_t length = 0;
        if (!ReadLength(lengthSize, length))
            return Fail(mError, "the patch ends inside an operation");
        // Only 1 to 3 and 5 to 7 get this far, so whatever is above 3 is a literal.
        return code <= 3 ? Copy(length) : Literal(length);
    }

    bool Copy(uint32_t length)
    {
        uint32_t offset = 0;
        if (!ReadLength(4, offset))
            return Fail(mError, "the patch ends inside a copy operation");
        // The sum needs 64 bits: offset 0xFFFFFFF0 with length 0x20 would wrap to 0x10 in 32 bits
        // and pass.
        if (uint64_t(offset) + length > mSourceSize)
            return Fail(mError, "a copy reaches past the end of the source");
        if (!Produce(length))
            return false;
        for (uint32_t done = 0; done < length;)
        {
            // A length of 150000 goes in pieces of 65536, 65536 and 18928 bytes; a length of 0
            // writes nothing.
            uint32_t piece = length - done < kCopyChunk ? length - done : kCopyChunk;
            // The range check above keeps this sum below the source size, so it cannot wrap.
            mSource.Seek(offset + done, 0);
            if (mSource.Read(mBuffer.data(), piece) != piece)
                return Fail(mError, "the source could not be read");
            if (!mOutput.Write(mBuffer.data(), piece))
                return Fail(mError, "the output could not be written");
            done += piece;
        }
        return true;
    }

    bool Literal(uint32_t length)
    {
        // Checked before anything is written. The pieces below need no seek, because the literal
        // bytes lie right at the patch's current position.
        if (length > PatchLeft())
            return Fail(mError, "literal bytes reach past the end of the patch");
        if (!Produce(length))
            return false;
        for (uint32_t done = 0; done < length;)
        {
            uint32_t piece = length - done < kCopyChunk ? length - done : kCopyChunk;
            if (!ReadPatch(mBuffer.data(), piece))
                return Fail(mError, "the patch ends inside literal bytes");
            if (!mOutput.Write(mBuffer.data(), piece))
                return Fail(mError, "the output could not be written");
            done += piece;
        }
        return true;
    }

    LauncherFile& mPatch;
    LauncherFile& mSource;
    LauncherFile& mOutput;
    String& mError;
    std::vector<unsigned char> mBuffer;
    uint64_t mPatchEnd = 0;
    uint64_t mSourceSize = 0;
    uint64_t mProduced = 0;
    uint64_t mMaxOutputSize;
};

// The text must not be empty, as its last character is cut off for the log line. The error keeps
// the whole text with the path behind it.
bool FailOpen(String& error, const char* what, const char* path)
{
    error = what;
    error.Append(path);
    // The text ends in a newline before the path (it is made for a message
    // box); the log line keeps to one line.
    LogError("%.*s %s", static_cast<int>(String::TextLength(what)) - 1, what, path);
    return false;
}
} // namespace

bool ApplyPatch(LauncherFile& patch, LauncherFile& source, LauncherFile& output, String& error, uint64_t maxOutputSize)
{
    return Applier(patch, source, output, error, maxOutputSize).Run();
}

bool ApplyPatch(const char* patchPath, const char* sourcePath, const char* outputPath, String& error)
{
    // Opening the output for writing would empty the source first.
    if (std::strcmp(sourcePath, outputPath) == 0)
        return FailOpen(error, "Patch output would overwrite its source:\n", sourcePath);
    bool applied = false;
    {
        // The inner scope ends the lifetime of all three files before the result is removed below;
        // some platforms do not remove a file that is still open.
        StdioFile patch(patchPath, "rb");
        StdioFile source(sourcePath, "rb");
        StdioFile output(outputPath, "wb");
        if (!patch.IsOpen())
            FailOpen(error, "Failed to open patch file:\n", patchPath);
        else if (!source.IsOpen())
            FailOpen(error, "Failed to open source file:\n", sourcePath);
        else if (!output.IsOpen())
            return FailOpen(error, "Failed to create output file:\n", outputPath);
        else if (ApplyPatch(patch, source, output, error))
        {
            // Closing is part of the success: buffered bytes may reach the disk only here, so a
            // full disk can show up this late.
            applied = output.Close();
            if (!applied)
                FailOpen(error, "Failed to write output file:\n", outputPath);
        }
    }
    // A half-written or empty result must not be mistaken for a patched file.
    if (!applied)
        std::remove(outputPath);
    return applied;
}

// The order matters: the hash is checked on the finished temporary file, then the permissions are
// carried over, and the rename comes last, so the steps that can fail before it touch only the
// temporary file.
bool ApplyPatchAndReplace(const char* patchPath, const char* filePath, const char* expectedHash, String& error)
{
    // Refused before any work is done, so a missing or wrongly sized hash does not even create the
    // temporary file.
    if (expectedHash == nullptr || String::TextLength(expectedHash) != 48)
        return FailOpen(error, "No valid expected hash for:\n", filePath);
    String temporary(filePath);
    temporary.Append(".new");
    if (!ApplyPatch(patchPath, filePath, temporary, error))
        return false;

    String actual;
    // A hash that cannot be computed counts as a mismatch. Upper and lower case hex digits are
    // taken as equal.
    if (!GetFileHash(temporary, actual) || !actual.EqualsNoCase(expectedHash))
    {
        std::remove(temporary);
        return FailOpen(error, "Patched file does not match its expected hash:\n", filePath);
    }
    // The new file keeps what the old one was allowed (the program must stay
    // executable).
    std::error_code permissionError;
    auto permissions = std::filesystem::status(filePath, permissionError).permissions();
    if (!permissionError)
        std::filesystem::permissions(temporary.GetText(), permissions, permissionError);
    // Holds the failure of either step: reading the old permissions, or setting them on the new
    // file.
    if (permissionError)
    {
        std::remove(temporary);
        return FailOpen(error, "Failed to carry the permissions over to:\n", temporary);
    }
    // One rename over the old file: at every moment either the old or the
    // new file is in place under the name.
    if (std::rename(temporary, filePath) != 0)
    {
        std::remove(temporary);
        return FailOpen(error, "Failed to replace file:\n", filePath);
    }
    return true;
}
