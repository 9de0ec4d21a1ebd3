#pragma once

#include "client/screen.h"

// The result of the last benchmark run: its figures from the result file
// (the first frames left out), over the title picture, until Escape or
// Return gives the start screen back.
extern const Screen kBenchmarkScreen;

namespace BenchmarkScreen
{
void Enter();
void Frame();
void Leave();
} // namespace BenchmarkScreen
