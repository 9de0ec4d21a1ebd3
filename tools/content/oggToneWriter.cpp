/*
 * Turns interleaved float samples into a complete Ogg Vorbis stream in memory, and writes such
 * bytes to disk. Control runs downwards: the file-writing tone call synthesises a sine, which goes
 * through the general PCM encoder, and the finished bytes are then saved in one go. In the
 * encoder, samples pass through analysis into blocks, packets and finally pages, which are
 * appended to the output vector. Plain and looped sounds share this path, but a loop is fed extra
 * context and has its packet positions rewritten. No state is kept between calls.
 */
#include "tools/content/oggToneWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Replaces whatever out held; a false result leaves it empty. Samples may be null only when frames
// is zero.
bool EncodeOggPcm(const OggPcmDescription& format, const float* interleaved, long frames,
                  std::vector<unsigned char>* out)
{
    out->clear();
    if (format.mChannels < 1 || format.mChannels > 2 || format.mRate <= 0 || frames < 0 || (frames > 0 && !interleaved))
        return false;

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, format.mChannels, format.mRate, format.mQuality) != 0)
    {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", format.mEncoderTag);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, format.mSerial);

    // The page only points into memory owned by the stream, so its bytes are copied before the
    // next stream call.
    auto appendPage = [out](const ogg_page& page)
    {
        out->insert(out->end(), page.header, page.header + page.header_len);
        out->insert(out->end(), page.body, page.body + page.body_len);
    };

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing closes the header pages here, so audio starts on a fresh page. The trimming of a
    // loop relies on that.
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(page);

    // Frames fed to the encoder: a loop's run from its lead-in to its tail.
    const bool loop = format.mLoop && frames >= kOggLoopMinimumFrames;
    const long leadIn = loop ? kOggLoopLeadIn : 0;
    // For 8192 frames this is 512 + 8192 + 2048 = 10752.
    const long fed = frames + (loop ? kOggLoopLeadIn + kOggLoopTail : 0);
    auto source = [&](long frame, int channel)
    {
        if (!loop)
            return interleaved[frame * format.mChannels + channel];
        // The remainder of a negative number is negative in C++, hence the second wrap. With 8192
        // frames, frame 0 reads sample 7680, frame 512 reads sample 0 and frame 8704 reads sample
        // 0 again.
        const long wrapped = ((frame - leadIn) % frames + frames) % frames;
        float value = interleaved[wrapped * format.mChannels + channel];
        if (frame < kOggLoopRise)
            value *= 0.5f - 0.5f * std::cos(static_cast<float>(M_PI) * frame / kOggLoopRise);
        return value;
    };
    // For a loop: the samples dropped at the start (known once the first
    // audio packet that gives samples is out) and the audio packets so far.
    long dropped = -1;
    int audioPackets = 0;
    bool lastPacketIn = false;

    const long chunk = 1024;
    long written = 0;
    bool endOfStream = false;
    while (!endOfStream)
    {
        const long count = std::min(chunk, fed - written);
        if (count > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i)
                for (int c = 0; c < format.mChannels; ++c)
                    buffer[c][i] = source(written + i, c);
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            written += count;
        }
        else
        {
            // Zero samples tell the encoder that the input has ended, so it releases the blocks it
            // still holds.
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
            {
                if (loop)
                {
                    // Everything after the packet that completes the loop is
                    // context only.
                    if (lastPacketIn)
                        continue;
                    ++audioPackets;
                    // The first audio packet only primes the decoder's overlap, so the second
                    // one's position counts the first samples decoded. At 128, all 128 are dropped
                    // and the loop starts at sample frames - 384; at 576, the limit of 512 applies
                    // and it starts at sample 0.
                    if (audioPackets == 2)
                        dropped = std::min<long>(leadIn, static_cast<long>(packet.granulepos));
                    if (audioPackets >= 2)
                    {
                        // Positions must change before the packet enters the stream, which takes
                        // the page position from them.
                        packet.granulepos -= dropped;
                        if (packet.granulepos >= frames)
                        {
                            // A final position below the number of decoded samples makes the
                            // decoder cut the surplus, giving exactly frames samples.
                            packet.granulepos = frames;
                            packet.e_o_s = 1;
                            lastPacketIn = true;
                        }
                    }
                    ogg_stream_packetin(&stream, &packet);
                    // The first audio page ends with the first packet that
                    // gives samples: its position is what trims the start.
                    if (audioPackets == 1)
                        continue;
                    if (audioPackets == 2 || lastPacketIn)
                    {
                        while (ogg_stream_flush(&stream, &page) != 0)
                            appendPage(page);
                        endOfStream = lastPacketIn;
                        continue;
                    }
                }
                else
                {
                    ogg_stream_packetin(&stream, &packet);
                }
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

    // The info goes last because the analysis state refers to it until it is cleared.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return !out->empty();
}

bool EncodeOggTone(const OggToneDescription& tone, std::vector<unsigned char>* out)
{
    out->clear();
    if (tone.mChannels < 1 || tone.mChannels > 2 || tone.mRate <= 0 || tone.mSeconds < 0.0f)
        return false;
    // The fraction of a frame is cut off: 0.0001 s at 22050 Hz gives 2 frames.
    const long frames = static_cast<long>(tone.mSeconds * tone.mRate);
    std::vector<float> pcm(static_cast<size_t>(frames) * tone.mChannels);
    for (long i = 0; i < frames; ++i)
    {
        // Time comes from the index, not from a running sum, so rounding errors do not build up
        // over a long tone.
        const double t = static_cast<double>(i) / tone.mRate;
        const float value = tone.mAmplitude * static_cast<float>(std::sin(2.0 * M_PI * tone.mFrequency * t));
        for (int c = 0; c < tone.mChannels; ++c)
            pcm[i * tone.mChannels + c] = value;
    }
    // Quality, serial number, tag and the loop switch keep their defaults, so a tone is encoded
    // plainly.
    OggPcmDescription format;
    format.mChannels = tone.mChannels;
    format.mRate = tone.mRate;
    return EncodeOggPcm(format, pcm.data(), frames, out);
}

bool WriteOggBytes(const char* path, const std::vector<unsigned char>& bytes)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the condition so that it happens even after a short write; it can
    // also report buffered data that failed to reach the disk.
    return std::fclose(file) == 0 && ok;
}

// Encodes before opening the path, so a rejected tone leaves an existing file untouched.
bool WriteOggTone(const char* path, const OggToneDescription& tone)
{
    std::vector<unsigned char> bytes;
    if (!EncodeOggTone(tone, &bytes))
        return false;
    return WriteOggBytes(path, bytes);
}
