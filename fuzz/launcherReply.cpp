// What the launcher reads from the patch server: reply heads and bodies, and
// the update list. The first byte picks which; for the list the rest is
// signed here with a fixed key, so that the fuzzer reaches the reading of its
// lines and not only the signature check.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/httpReply.h"
#include "launcher/updateManifest.h"
#include "platform/socket/byteBuffer.h"

namespace
{
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void Reply(const uint8_t* data, size_t size)
{
    const int64_t maxLength = 1 << 20;
    HttpReplyHead head;
    std::string error;
    ReplyHeadState state = ParseReplyHead(reinterpret_cast<const char*>(data), size, maxLength, head, error);
    if (state == ReplyHeadState::Refused)
    {
        Check(!error.empty());
        return;
    }
    if (state == ReplyHeadState::Incomplete)
        return;
    Check(head.mStatus >= 0 && head.mStatus <= 999);
    Check(head.mContentLength <= maxLength);
    Check(head.mHeadLength <= size);
    ByteBuffer reply;
    reply.Append(data, static_cast<uint32_t>(size));
    ByteBuffer body;
    bool decoded = DecodeReply(reply, head, body, error);
    Check(body.GetLength() <= size);
    if (decoded && head.mContentLength >= 0)
        Check(int64_t(body.GetLength()) == head.mContentLength);
}

void Manifest(const uint8_t* data, size_t size)
{
    static unsigned char publicKey[kUpdatePublicKeySize];
    static unsigned char secretKey[kUpdateSecretKeySize];
    static bool made = false;
    if (!made)
    {
        MakeUpdateKeyPair(publicKey, secretKey);
        made = true;
    }
    UpdateManifest manifest;
    std::string error;
    // The raw bytes as received, signature line and all.
    if (!manifest.Parse(data, size, publicKey, error))
        Check(!error.empty());
    // The same bytes signed with the key.
    std::string signedList = SignManifestText(std::string(reinterpret_cast<const char*>(data), size), secretKey);
    if (manifest.Parse(reinterpret_cast<const unsigned char*>(signedList.data()), signedList.size(), publicKey, error))
    {
        Check(manifest.GetLaunchers().size() + manifest.GetPatches().size() <= kMaxManifestEntries);
        for (const ManifestPatch& patch : manifest.GetPatches())
            Check(patch.mFileName.find('/') == std::string::npos && patch.mFromHash.size() == 48);
    }
    else
        Check(!error.empty());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    if (data[0] & 1)
        Manifest(data + 1, size - 1);
    else
        Reply(data + 1, size - 1);
    return 0;
}
