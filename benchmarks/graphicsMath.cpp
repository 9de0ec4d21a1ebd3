/*
 * Times single matrix, quaternion and timer operations on fixed starting values. Inputs are built
 * ahead of the timing loop, except in the world matrix benchmark, where building them is the work
 * measured. Results go to DoNotOptimize, because the compiler could otherwise drop calculations
 * nobody reads. Where one input changes from pass to pass, it moves by a small step, so runs stay
 * repeatable.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "util/math/graphicsMath.h"
#include "util/mathHelpers.h"
#include "util/timer.h"

// A mesh's vertex cache rebuilt with a part's world matrix.
static void BM_TransformCoordMesh(benchmark::State& state)
{
    std::vector<Vector3> in(size_t(state.range(0)));
    // The remainders vary y and z independently of x: i = 15 gives (15, 1, -2).
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = Vector3(float(i), float(i % 7), -float(i % 13));
    std::vector<Vector3> out(in.size());
    Matrix rotation, translation, world;
    MatrixRotationYawPitchRoll(&rotation, 0.3f, 0.1f, 0.0f);
    MatrixTranslation(&translation, 100, 2, -50);
    MatrixMultiply(&world, &rotation, &translation);
    for (auto _ : state)
    {
        for (size_t i = 0; i < in.size(); ++i)
            Vec3TransformCoord(&out[i], &in[i], &world);
        benchmark::DoNotOptimize(out.data());
    }
    // One pass transforms the whole array, so the reported rate is vertices per second, not
    // passes.
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TransformCoordMesh)->Arg(1024);

// Composing a part's world matrix: rotation, quaternion, translation.
static void BM_ComposeWorldMatrix(benchmark::State& state)
{
    Quaternion q;
    QuaternionRotationYawPitchRoll(&q, 0.5f, 0.2f, 0.1f);
    float yaw = 0;
    for (auto _ : state)
    {
        Matrix orientation, rotation, translation, world;
        MatrixRotationQuaternion(&rotation, &q);
        MatrixRotationYawPitchRoll(&orientation, yaw, 0.0f, 0.0f);
        MatrixTranslation(&translation, 10, 0, -10);
        world = rotation * orientation * translation;
        benchmark::DoNotOptimize(world);
        // The yaw moves on each pass, so the orientation can't be worked out once and reused.
        yaw += 0.001f;
    }
}
BENCHMARK(BM_ComposeWorldMatrix);

// The perspective part makes this a general 4x4 inverse; the shortcut for rotation and translation
// alone would not do.
static void BM_MatrixInverse(benchmark::State& state)
{
    Matrix view, projection, viewProjection, inverse;
    const Vector3 eye(10, 20, -30), at(0, 0, 0), up(0, 1, 0);
    MatrixLookAtLH(&view, &eye, &at, &up);
    MatrixPerspectiveFovLH(&projection, 0.785f, 1.333f, 1.0f, 1000.0f);
    MatrixMultiply(&viewProjection, &view, &projection);
    for (auto _ : state)
    {
        MatrixInverse(&inverse, nullptr, &viewProjection);
        benchmark::DoNotOptimize(inverse);
    }
}
BENCHMARK(BM_MatrixInverse);

// Particle rotations blend between nodes every frame.
static void BM_QuaternionSlerp(benchmark::State& state)
{
    Quaternion a, b, out;
    QuaternionRotationYawPitchRoll(&a, 0.1f, 0.2f, 0.3f);
    QuaternionRotationYawPitchRoll(&b, 1.1f, -0.4f, 0.9f);
    float t = 0;
    for (auto _ : state)
    {
        QuaternionSlerp(&out, &a, &b, t);
        benchmark::DoNotOptimize(out);
        // The blend factor sweeps from 0 to 1 in about a thousand steps. The test comes before the
        // increment, so one value just above 1 is used before it returns to 0.
        t = t > 1.0f ? 0.0f : t + 0.001f;
    }
}
BENCHMARK(BM_QuaternionSlerp);

// Profiling reads the counter and converts ticks around every update.
static void BM_TimerElapsed(benchmark::State& state)
{
    Timer timer;
    // Started once, so a pass measures only the reading of the elapsed time.
    timer.Start();
    for (auto _ : state)
        benchmark::DoNotOptimize(timer.GetElapsed());
}
BENCHMARK(BM_TimerElapsed);
