/*
 * Turns a tone description into a single-stream Ogg Vorbis file, built wholly in memory and, if
 * wanted, stored on disk. Samples are generated in chunks, and the encoder turns them into blocks,
 * then packets, then Ogg pages that are appended to the caller's vector. The file writer encodes
 * first and opens its path only after that succeeds, so a refused description leaves an existing
 * file untouched.
 */
#pragma once

// Encodes a synthesised sine tone as Ogg Vorbis. Used by the tone tool and by
// tests that need sample files of their own making.

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct OggToneDescription
{
    float mSeconds = 1.0f;
    int mChannels = 1;
    int mRate = 22050;
    float mFrequency = 440.0f;
    float mAmplitude = 0.5f;
};

// Earlier contents of out are dropped, even when the description is refused. Zero seconds is
// accepted: the result then holds the headers and an ended stream without samples.
inline bool EncodeOggTone(const OggToneDescription& tone, std::vector<unsigned char>* out)
{
    out->clear();
    if (tone.mChannels < 1 || tone.mChannels > 2 || tone.mRate <= 0 || tone.mSeconds < 0.0f)
        return false;

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, tone.mChannels, tone.mRate, 0.1f) != 0)
    {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "Mirelune tone writer");
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4D4C);

    auto appendPage = [out](const ogg_page& page) {
        out->insert(out->end(), page.header, page.header + page.header_len);
        out->insert(out->end(), page.body, page.body + page.body_len);
    };

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces out pages that are not yet full, because Vorbis audio must begin on a fresh
    // page after the three headers.
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(page);

    // A fraction of a frame is cut off. The defaults give 22050 frames: 21 chunks of 1024, then
    // one of 546.
    const long frames = static_cast<long>(tone.mSeconds * tone.mRate);
    const long chunk = 1024;
    long written = 0;
    bool endOfStream = false;
    while (!endOfStream)
    {
        const long count = std::min(chunk, frames - written);
        if (count > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i)
            {
                // Time counts from the start of the tone, not of the chunk, so the wave runs on
                // without a click between chunks.
                const double t = static_cast<double>(written + i) / tone.mRate;
                const float value = tone.mAmplitude * static_cast<float>(std::sin(2.0 * M_PI * tone.mFrequency * t));
                for (int c = 0; c < tone.mChannels; ++c)
                    buffer[c][i] = value;
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            written += count;
        }
        else
        {
            // A count of zero tells the encoder that the input has ended, so it releases its
            // remaining blocks and marks the last packet.
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
            {
                ogg_stream_packetin(&stream, &packet);
                while (!endOfStream && ogg_stream_pageout(&stream, &page) != 0)
                {
                    appendPage(page);
                    if (ogg_page_eos(&page))
                        endOfStream = true;
                }
            }
        }
        if (count <= 0)
        {
            // Everything left in the stream after the last block.
            while (ogg_stream_flush(&stream, &page) != 0)
                appendPage(page);
            endOfStream = true;
        }
    }

    // Torn down in reverse order of setup, as the block depends on the encoder state and that on
    // info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return !out->empty();
}

inline bool WriteOggTone(const char* path, const OggToneDescription& tone)
{
    std::vector<unsigned char> bytes;
    if (!EncodeOggTone(tone, &bytes))
        return false;
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the test so that it happens even after a short write; it can also
    // report a failed flush of buffered bytes.
    return std::fclose(file) == 0 && ok;
}
