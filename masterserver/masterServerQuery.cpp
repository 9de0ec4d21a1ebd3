/*
 * Builds and checks the text of master-server queries. Values pass through PercentEncodeQueryValue
 * before AppendQueryValue joins them to the query, and the number overloads go the same way as
 * text. The remaining functions check a finished query or session key, or extract the command
 * name, without changing their input.
 */
#include "masterserver/masterServerQuery.h"

#include "util/string.h"

#include <cstring>

namespace
{
bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

bool IsAlphanumeric(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
} // namespace

bool PercentEncodeQueryValue(const char* value, String& out)
{
    // Null counts as an empty value, so AppendQueryValue then adds the key with nothing after the
    // equals sign.
    if (value == nullptr)
        return true;
    // The whole value is checked before the first append, so a refusal leaves out untouched.
    for (const char* p = value; *p != 0; ++p)
        if (IsControl(static_cast<unsigned char>(*p)))
            return false;
    static const char kHex[] = "0123456789ABCDEF";
    for (const char* p = value; *p != 0; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (IsUnreserved(c))
        {
            out.AppendChar(static_cast<char>(c));
            continue;
        }
        // Byte 0xE9 gives indexes 14 and 9, hence "%E9"; a signed negative value would index
        // outside the table.
        const char escaped[4] = {'%', kHex[c >> 4], kHex[c & 15], 0};
        out.Append(escaped);
    }
    return true;
}

bool AppendQueryValue(String& query, const char* key, const char* value)
{
    String encoded;
    if (!PercentEncodeQueryValue(value, encoded))
        return false;
    query.Append("&");
    // The key is appended as it stands, so it must already be fit for a query.
    query.Append(key);
    query.Append("=");
    query.Append(encoded);
    return true;
}

bool AppendQueryValue(String& query, const char* key, int value)
{
    String text;
    text.AppendInt(value);
    return AppendQueryValue(query, key, text.GetText());
}

bool AppendQueryValue(String& query, const char* key, unsigned value)
{
    String text;
    text.AppendUnsigned(value);
    return AppendQueryValue(query, key, text.GetText());
}

bool IsSendableQuery(const char* query)
{
    if (query == nullptr)
        return false;
    for (const char* p = query; *p != 0; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        // Unlike IsControl this also refuses the blank, 0x20. Bytes from 0x80 up and an empty
        // query pass.
        if (c <= 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

void GetQueryCommandName(const char* query, String& name)
{
    name.Set("");
    if (query == nullptr)
        return;
    const char* start = query;
    // Without the prefix the name is taken from the start of the query.
    if (std::strncmp(start, "command=", 8) == 0)
        start += 8;
    size_t length = 0;
    while (start[length] != 0 && start[length] != '&' && length < 64)
        ++length;
    name.AppendRange(start, 0, static_cast<int>(length));
}

bool IsValidSessionKey(const char* key)
{
    if (key == nullptr || key[0] == 0)
        return false;
    size_t length = 0;
    // The length test comes first, so a 64-character key passes and the 65th character refuses it.
    for (const char* p = key; *p != 0; ++p, ++length)
        if (length >= 64 || !IsAlphanumeric(static_cast<unsigned char>(*p)))
            return false;
    return true;
}
