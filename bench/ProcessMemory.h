#pragma once
// The process's resident memory as the kernel counts it, for benchmarks that report what a piece
// of work keeps and what it peaks at.
#include <malloc.h>

#include <cstdio>
#include <cstring>

namespace benchmem {

// "VmRSS" or "VmHWM" of /proc/self/status, in bytes.
inline double statusBytes(const char* key)
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    const std::size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0 && line[n] == ':') {
            std::sscanf(line + n + 1, "%lf", &kb);
            break;
        }
    std::fclose(f);
    return kb * 1024;
}

inline double residentBytes() { return statusBytes("VmRSS"); }
inline double peakBytes() { return statusBytes("VmHWM"); }

// Gives freed heap back and starts a new peak at the present size, so that a peak read afterwards
// belongs to the work measured in between.
inline void startPeak()
{
    malloc_trim(0);
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

constexpr double MB = 1024.0 * 1024.0;

} // namespace benchmem
