/*
 * Assembles little-endian numbers byte by byte, whatever the machine's own order; the buffers
 * start zeroed so that a short Read leaves zeros.
 */
#include "launcher/launcherFile.h"

uint8_t LauncherFile::ReadU8()
{
    uint8_t bytes[1] = {0};
    Read(bytes, 1);
    return bytes[0];
}

uint16_t LauncherFile::ReadU16()
{
    uint8_t bytes[2] = {0, 0};
    Read(bytes, 2);
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t LauncherFile::ReadU32()
{
    uint8_t bytes[4] = {0, 0, 0, 0};
    Read(bytes, 4);
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}
