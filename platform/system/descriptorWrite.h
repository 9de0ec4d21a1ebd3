#pragma once

#include <cstddef>

// Writes all size bytes to an open descriptor (a file, a pipe, the standard
// error stream), in as many system writes as it takes: a write may take
// fewer bytes than asked, and one that a signal interrupts before it wrote
// anything is made again rather than losing the rest. False when the system
// reports any other error or takes no byte at all, with error (when given)
// set to the system's error number, EIO for a write that took nothing; what
// was written by then stays written. It calls nothing but write(2), so a
// signal handler may use it.
bool WriteAllToDescriptor(int descriptor, const void* data, size_t size, int* error = nullptr);
