// Mesh files (levels, creatures, downloads): a broken file is refused, never
// crashes, and a loaded one has every index inside its vertices.
#include "platform/graphics/triangleList.h"

#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    std::unique_ptr<TriangleList> list(TriangleList::FromMemory(data, size, error));
    if (!list)
        return 0;
    for (unsigned i = 0; i < list->mNumTriangles * 3; ++i)
        if (list->mTriangles[i] >= list->mNumVertices)
            __builtin_trap();
    list->GetBoundingRadius();
    return 0;
}
