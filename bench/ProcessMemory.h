#pragma once
// The process's resident memory as the kernel counts it, for benchmarks that report what a piece
// of work keeps and what it peaks at.
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// The peak resident memory of process `pid` so far ("VmHWM"), in bytes; 0 once it has gone.
// (What wait4 reports for a spawned child also counts its parent's memory when it was spawned.)
inline double childPeakBytes(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", int(pid));
    std::FILE* f = std::fopen(path, "r");
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            std::sscanf(line + 6, "%lf", &kb);
            break;
        }
    std::fclose(f);
    return kb * 1024;
}

// A program run to its end, its standard input and output files (empty: none), as the kernel
// counted it: processor time (user and system) and peak resident memory (the last reading of
// its own peak, taken every few milliseconds while it runs).
struct ChildRun {
    double cpuSeconds = 0;
    double peakBytes = 0;
    int exitCode = -1;
};

inline ChildRun runChild(const std::vector<std::string>& argv, const std::string& input = {},
                         const std::string& output = "/dev/null")
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!input.empty())
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ChildRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        while (wait4(pid, &status, WNOHANG, &usage) == 0) {
            if (const double peak = childPeakBytes(pid); peak > run.peakBytes)
                run.peakBytes = peak;
            usleep(2000);
        }
        run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
                         + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

} // namespace benchmem
