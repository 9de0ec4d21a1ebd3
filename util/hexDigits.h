#pragma once

#include <cstdint>

// Hexadecimal digits as every reader of the program takes them from text:
// '0'-'9', 'a'-'f' and 'A'-'F', and nothing else, whatever the locale. The
// readers of outside text (colour codes in chat lines, percent-escapes in a
// query, chunk sizes of an HTTP reply, signatures of an update manifest) all
// go through these, so that one character is a digit for all of them or for
// none.

// The value 0..15 of c as a hexadecimal digit, -1 for any other character:
// a caller always tells a non-digit from '0'.
int HexDigitValue(char c);

// True when the first count characters of text are all hexadecimal digits;
// value is then their number, most significant digit first (count at most
// 8). A terminating zero is not a digit, so a text shorter than count is
// refused without being read past its end. value is untouched on false.
bool ReadHexDigits(const char* text, int count, uint32_t& value);

// Reads the run of hexadecimal digits that starts at c and stops at end or
// at the first other character, as one number, and leaves c there. No digit
// reads 0; a run of more than sixteen digits keeps the low 64 bits.
uint64_t ReadHexNumber(const char*& c, const char* end);
