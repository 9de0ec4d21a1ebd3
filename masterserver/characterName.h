#pragma once

// What a character may be called. The front end checks a typed name with
// this before it asks for the character, and the offline master server
// checks it again before it makes the file, so that a name one accepts the
// other never refuses.

// At most this many characters; the name input takes no more.
constexpr unsigned kMaxCharacterNameLength = 15;

// 1 to kMaxCharacterNameLength ASCII letters and digits, with single blanks
// between words (none first or last). False for null.
bool IsValidCharacterName(const char* name);
