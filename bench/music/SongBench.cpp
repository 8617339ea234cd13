// Placeholder until whole-song rendering can be measured.
#include <benchmark/benchmark.h>
BENCHMARK_MAIN();
