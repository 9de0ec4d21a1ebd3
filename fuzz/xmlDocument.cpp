// Parses arbitrary bytes as a document (master-server replies arrive this way)
// and walks everything a caller could read from the result.
#include "util/xmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A failed parse ends the run here, so everything below reads only a document that was
    // accepted.
    XMLDocument document;
    if (!document.ParseText(reinterpret_cast<const char*>(data), size))
        return 0;

    // strlen needs a real terminated string, so each of these calls also tests that the accessor
    // gives one, even for an absent attribute.
    size_t total = std::strlen(document.GetName()) + std::strlen(document.GetText());
    XMLNodeList* all = document.GetChildren(document.GetName());
    for (int i = 0; i < all->Length(); ++i)
    {
        XMLNode* node = all->Get(i);
        total += std::strlen(node->GetText());
        total += std::strlen(node->GetAttribute("id"));
        // Masking to the lowest bit adds 0 or 1 whatever the sign of the parsed number.
        total += static_cast<size_t>(node->GetAttributeInt("value") & 1);
        total += node->GetAttributeBool("enabled") ? 1 : 0;
        total += static_cast<size_t>(node->GetAttributeFloat("x") > 0.0f);
        XMLNodeList* children = node->GetChildren();
        for (int j = 0; j < children->Length(); ++j)
            total += std::strlen(children->Get(j)->GetName());
        total += static_cast<size_t>(node->GetChildren("item")->Length());
    }
    // Entries are checked for null first, as either pointer may be unset.
    for (const XMLEntry& entry : document.GetParser().GetEntries())
    {
        if (entry.mName)
            total += std::strlen(entry.mName);
        if (entry.mValue)
            total += std::strlen(entry.mValue);
    }
    // The result depends on total, so the compiler cannot drop the reads that feed it.
    return total == static_cast<size_t>(-1) ? 1 : 0;
}
