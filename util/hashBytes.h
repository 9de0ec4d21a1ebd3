#pragma once

// Bob Jenkins' lookup2 hash: a 32-bit identity for a block of bytes.
unsigned HashBytes(const void* data, unsigned length, unsigned initialValue);
