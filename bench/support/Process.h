#pragma once

// Figures read from the process itself, and the main of the benchmarks that start the engine.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace BenchSupport {

// User and system time of every thread of the process, the rasterizer's threads included.
inline double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A field of /proc/self/status in KiB.
inline double StatusKiB(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1));
    }
    return -1;
}

// Process CPU (all threads) per iteration in milliseconds: on a shared machine wall time also
// measures the neighbours, this figure only the work done.
class CpuPerIteration {
public:
    CpuPerIteration() : start_(CpuSeconds()) {}
    void Report(benchmark::State& state) const
    {
        if (state.iterations() == 0) return;
        state.counters["cpu_ms"] = (CpuSeconds() - start_) * 1000.0 / static_cast<double>(state.iterations());
    }

private:
    double start_;
};

// Headless unless the environment says otherwise.
inline int RunBenchmarks(int argc, char** argv)
{
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace BenchSupport
