#pragma once

// Number and time formatting for texts shown to players and file names. No
// function keeps state between calls, so every thread may format at once.

class String;

// Appends the value with at most two decimals, cut (not rounded), without
// trailing zeros or a trailing point: 2.5 -> "2.5", 3.0 -> "3", 1.999 -> "1.99".
void FormatNumber(float value, String& out);
// Appends hh:mm:ss.mmm (hours may have more digits); a negative value appends
// "00:00:00".
void FormatTime(float seconds, String& out);
// Sets out to the pattern with its %...% fields expanded: "%date%" becomes
// the local date as yyyy-mm-dd, "%numN%" the first number, N digits wide, for
// which no file exists, and any other field disappears. A '%' without a
// closing one stays.
void ExpandFileNamePattern(const char* pattern, String& out);
