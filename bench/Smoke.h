#pragma once
// The test run starts every benchmark program once on its smallest case (bench/CMakeLists.txt), to
// see it run and exit cleanly, with NORIX_BENCH_SMOKE set; a program whose smallest case still
// takes long runs a smaller one then. Such a run measures nothing.
#include <cstdlib>

namespace bench {

inline bool smokeRun() { return std::getenv("NORIX_BENCH_SMOKE") != nullptr; }

} // namespace bench
