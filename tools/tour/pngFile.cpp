/*
 * Builds a whole PNG in memory, then writes it out in one call. Pixels become rows of bytes, the
 * rows become a zlib stream, and that stream is the body of the single IDAT chunk between IHDR and
 * IEND. Put32 and PutChunk append to the vector they are given, so the order of calls is the order
 * of bytes in the file.
 */
#include "tools/tour/pngFile.h"

#include "util/crc32.h"

#include <cstdio>
#include <memory>

namespace
{
void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

// A chunk: its length, then the type and body, which the CRC covers.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body)
{
    Put32(out, uint32_t(body.size()));
    // Exactly four characters are taken, leaving out the string's terminator.
    std::vector<uint8_t> covered(type, type + 4);
    covered.insert(covered.end(), body.begin(), body.end());
    out.insert(out.end(), covered.begin(), covered.end());
    Put32(out, Crc32(covered.data(), unsigned(covered.size())));
}

uint32_t Adler32(const std::vector<uint8_t>& data)
{
    // Reducing at every byte keeps both sums below 65521. Bytes 1, 2 give a = 2, 4 and b = 2, 6,
    // so 0x00060004.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data)
    {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

// A zlib stream of stored deflate blocks (at most 65535 bytes each).
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t at = 0;
    // Runs at least once, so empty data still gets its final block. 70000 bytes make blocks of
    // 65535 and 4465.
    do
    {
        const size_t length = std::min<size_t>(data.size() - at, 65535);
        const bool last = at + length == data.size();
        out.push_back(last ? 1 : 0);
        // Deflate wants the length low byte first, unlike Put32, then its complement as a check.
        out.push_back(uint8_t(length));
        out.push_back(uint8_t(length >> 8));
        out.push_back(uint8_t(~length));
        out.push_back(uint8_t(~length >> 8));
        out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + length));
        at += length;
    } while (at < data.size());
    Put32(out, Adler32(data));
    return out;
}
} // namespace

bool WritePngFile(const char* path, const uint32_t* pixels, unsigned width, unsigned height)
{
    // The size limit keeps the image data near 805 MB at most, within a chunk's 32-bit length.
    if (path == nullptr || pixels == nullptr || width == 0 || height == 0 || width > 16384 || height > 16384)
        return false;
    std::vector<uint8_t> rows;
    rows.reserve((size_t(width) * 3 + 1) * height);
    for (unsigned y = 0; y < height; ++y)
    {
        rows.push_back(0); // no filter
        for (unsigned x = 0; x < width; ++x)
        {
            const uint32_t pixel = pixels[size_t(y) * width + x];
            rows.push_back(uint8_t(pixel >> 16));
            rows.push_back(uint8_t(pixel >> 8));
            rows.push_back(uint8_t(pixel));
        }
    }
    std::vector<uint8_t> header;
    Put32(header, width);
    Put32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter choice, no interlace

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", StoredZlib(rows));
    PutChunk(file, "IEND", {});

    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path, "wb"), std::fclose);
    if (!out)
        return false;
    return std::fwrite(file.data(), 1, file.size(), out.get()) == file.size();
}

bool IsBlankPicture(const std::vector<uint32_t>& pixels)
{
    // An empty picture never reaches front() and counts as blank.
    for (uint32_t pixel : pixels)
        if ((pixel & 0xFFFFFFu) != (pixels.front() & 0xFFFFFFu))
            return false;
    return true;
}
