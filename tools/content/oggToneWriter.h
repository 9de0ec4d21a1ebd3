#pragma once

// Encodes PCM as Ogg Vorbis: a synthesised sine tone for the tone tool and for
// tests that need sample files of their own making, and any interleaved float
// PCM for the sound tool. The same PCM and settings always give the same
// bytes: the stream serial number is fixed and nothing depends on the time.

#include <vector>

struct OggPcmDescription
{
    int mChannels = 1;
    int mRate = 22050;
    // Vorbis variable-bit-rate quality, -0.1 (smallest) .. 1.0.
    float mQuality = 0.1f;
    int mSerial = 0x4D4C;
    const char* mEncoderTag = "Mirelune tone writer";
    // A loop is encoded with some of its own end before its start and some of
    // its start after its end, and the stream's granule positions tell the
    // decoder to drop both: the codec then sees the signal run on across the
    // seam instead of stopping at silence, and the decoded loop joins itself
    // without the step that the codec's edge errors would leave. A decoder
    // can drop at most the output of the first packet at the start, so the
    // loop may come out turned round by a few hundred samples; it still has
    // its exact length and joins itself.
    bool mLoop = false;
};

// Context a loop gets before its start and after its end, in samples.
constexpr long kOggLoopLeadIn = 512;

constexpr long kOggLoopTail = 2048;

// The lead-in rises from silence over its first samples, fewer than the first
// packet that gives samples ever yields (half a short block): the decoder
// always drops the whole rise, whatever it keeps of the rest.
constexpr long kOggLoopRise = 64;

// Shorter loops are encoded plainly: the start and the end must lie on
// different pages, or a decoder trims the end where the start was meant.
constexpr long kOggLoopMinimumFrames = 4 * kOggLoopTail;

// Encodes frames x channels interleaved samples, nominally in -1..1 (callers
// keep their peaks below full scale: the decoder clips what lies beyond).
bool EncodeOggPcm(const OggPcmDescription& format, const float* interleaved, long frames,
                  std::vector<unsigned char>* out);

struct OggToneDescription
{
    float mSeconds = 1.0f;
    int mChannels = 1;
    int mRate = 22050;
    float mFrequency = 440.0f;
    float mAmplitude = 0.5f;
};

bool EncodeOggTone(const OggToneDescription& tone, std::vector<unsigned char>* out);

bool WriteOggBytes(const char* path, const std::vector<unsigned char>& bytes);

bool WriteOggTone(const char* path, const OggToneDescription& tone);
