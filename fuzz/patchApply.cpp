// Patches come from the network: whatever bytes one holds, applying it must
// stay inside the patch and the old file and never make more than the cap.
#include <cstdint>
#include <cstdlib>

#include "launcher/memoryFile.h"
#include "launcher/patchApply.h"
#include "util/string.h"

namespace
{
// The old file of the seed corpus: 0..255 sixteen times over.
MemoryFile MakeSource()
{
    unsigned char bytes[4096];
    for (int i = 0; i < 4096; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    return MemoryFile(bytes, sizeof(bytes));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    MemoryFile patch(data, size);
    MemoryFile source = MakeSource();
    MemoryFile output;
    String error;
    bool applied = ApplyPatch(patch, source, output, error);
    // Every output byte comes from a literal of the patch or a copy of the
    // source, and copies are bounded by the patch's operation count, each at
    // most the source's size.
    if (output.GetBytes().size() > size * 4096 + size)
        std::abort();
    if (!applied && error.IsEmpty())
        std::abort();
    return 0;
}
