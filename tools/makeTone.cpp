// makeTone <out.ogg> [seconds] [frequency] [channels] [rate]: writes a sine
// tone as an Ogg Vorbis sample.

#include "tools/content/oggToneWriter.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: makeTone <out.ogg> [seconds] [frequency] [channels] [rate]\n");
        return 2;
    }
    OggToneDescription tone;
    if (argc > 2)
        tone.mSeconds = static_cast<float>(std::atof(argv[2]));
    if (argc > 3)
        tone.mFrequency = static_cast<float>(std::atof(argv[3]));
    if (argc > 4)
        tone.mChannels = std::atoi(argv[4]);
    if (argc > 5)
        tone.mRate = std::atoi(argv[5]);
    if (!WriteOggTone(argv[1], tone))
    {
        std::fprintf(stderr, "makeTone: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
