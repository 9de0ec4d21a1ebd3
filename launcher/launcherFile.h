#pragma once

#include <cstdint>

// A file the launcher reads or writes as a stream: the patch applier and the
// hashes work through this, so that they run over a disk file or over bytes in
// memory alike. The position is the one the object counts (start 0), not one
// read back from the system.
class LauncherFile
{
public:
    virtual ~LauncherFile() = default;

    virtual uint32_t GetPosition() = 0;
    // Seconds since 1970-01-01 UTC of the last write, kept to 32 bits; -1
    // (all bits set) when unknown.
    virtual uint32_t GetModificationTime() = 0;
    // The length in bytes, -1 when it cannot be taken.
    virtual int32_t GetSize() = 0;
    // Reads length bytes; the position moves by length whatever was read. The
    // value is the number of bytes that came from the file, so a caller can
    // tell a short read from a whole one.
    virtual uint32_t Read(void* buffer, uint32_t length) = 0;
    // Writes length bytes; the position moves by length. False when not all
    // were written.
    virtual bool Write(const void* buffer, uint32_t length) = 0;
    // Mode 0: to offset from the start; 1: forward by offset; 2: backward by
    // offset; 3: to GetSize() - offset from the start. Other modes do nothing.
    virtual void Seek(uint32_t offset, int mode) = 0;

    // Little-endian numbers read through Read; 0 for bytes that were not there.
    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
};
