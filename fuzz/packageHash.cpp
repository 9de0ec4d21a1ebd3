// A content package on disk may be corrupt: the walk over its entry headers
// must end inside the file whatever the headers claim.
#include <cstdint>
#include <cstdlib>

#include "launcher/fileHash.h"
#include "launcher/memoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile package(data, size);
    uint64_t digest[3];
    if (!HashPackageEntries(package, digest))
        std::abort();
    return 0;
}
