/*
 * Checks the helpers that build and read request queries. Values are appended percent-encoded, or
 * refused with the query left as it was; the command name is read back without the parameters
 * after it, and session keys are checked for length and characters.
 */
#include "masterserver/masterServerQuery.h"
#include "util/string.h"

#include <gtest/gtest.h>

TEST(MasterServerQuery, ValuesArePercentEncoded)
{
    struct Case
    {
        const char* value;
        const char* encoded;
    };
    // Encoding goes byte by byte, so the two UTF-8 bytes of one letter give "%C3%A9". An empty
    // value still appends "&user=".
    const Case cases[] = {
        {"plain-Name_1.~", "plain-Name_1.~"}, {"two words", "two%20words"}, {"a&b=c", "a%26b%3Dc"},
        {"100%#?+/", "100%25%23%3F%2B%2F"},   {"\xC3\xA9", "%C3%A9"},       {"", ""},
    };
    for (const Case& c : cases)
    {
        String query("command=playerLogin");
        ASSERT_TRUE(AppendQueryValue(query, "user", c.value)) << c.value;
        EXPECT_STREQ(query.GetText(), (std::string("command=playerLogin&user=") + c.encoded).c_str());
    }
    String numbers("command=serverGetCharacter");
    AppendQueryValue(numbers, "serverId", -3);
    AppendQueryValue(numbers, "characterId", 12u);
    EXPECT_STREQ(numbers.GetText(), "command=serverGetCharacter&serverId=-3&characterId=12");
}

TEST(MasterServerQuery, ControlCharactersAreRefused)
{
    for (const char* value : {"a\r\nHost: x", "tab\there", "bell\x7F"})
    {
        String query("command=playerLogin");
        EXPECT_FALSE(AppendQueryValue(query, "password", value));
        // A refused value leaves no half-written "&password=" behind.
        EXPECT_STREQ(query.GetText(), "command=playerLogin");
    }
}

TEST(MasterServerQuery, CommandNameAndKeys)
{
    String name;
    GetQueryCommandName("command=playerLogin&user=a&password=secret", name);
    EXPECT_STREQ(name.GetText(), "playerLogin");
    GetQueryCommandName("command=serverStart", name);
    EXPECT_STREQ(name.GetText(), "serverStart");

    EXPECT_TRUE(IsValidSessionKey("5fd02b61ce83a4f7905dbe1a6c27f348"));
    EXPECT_FALSE(IsValidSessionKey(""));
    EXPECT_FALSE(IsValidSessionKey("abc&characterId=3"));
    // 64 characters are the longest key accepted; one more is refused.
    EXPECT_FALSE(IsValidSessionKey(std::string(65, 'a').c_str()));
    EXPECT_TRUE(IsValidSessionKey(std::string(64, 'a').c_str()));
}
