#include "masterserver/characterName.h"

#include <gtest/gtest.h>

#include <utility>

// The one rule the front end's name input and the offline master server
// both apply.
TEST(CharacterName, LettersAndDigitsWithSingleBlanksUpToFifteen)
{
    const std::pair<const char*, bool> names[] = {
        {"Wren", true},
        {"Wren Smith 2", true},
        {"A", true},
        {"abcdefghijklmno", true},
        {"abcdefghijklmnop", false},
        {"", false},
        {" Wren", false},
        {"Wren ", false},
        {"Wren  Smith", false},
        {"../etc", false},
        {"Wr\xc3\xa9n", false},
        {"Wren\tSmith", false},
        {"Wr%en", false},
        {nullptr, false},
    };
    for (const auto& [name, valid] : names)
        EXPECT_EQ(IsValidCharacterName(name), valid) << (name != nullptr ? name : "null");
}
