#pragma once
// A benchmark program's shared fixture (a database, most often), made when a benchmark first asks
// for it and ended by bench::run before main returns. Left in a static to end at exit, a database
// session would end after the engine's statics that it still uses (statics end in the reverse
// order of their first use, and a fixture made in the middle of a run does not keep that order),
// and the program would crash on its way out.
//
//     bench::Fixture<Base> base;                       // at namespace scope
//     Base& b = base.get([&] { return makeBase(rows); }, rows);   // remade when the key changes
//     int main(int argc, char** argv) { return bench::run(argc, argv); }
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace bench {

namespace detail {
inline std::vector<std::function<void()>>& enders()
{
    static std::vector<std::function<void()>> all;
    return all;
}
} // namespace detail

// Ends every fixture, the last made first.
inline void endFixtures()
{
    auto& all = detail::enders();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        (*it)();
}

template <class T>
class Fixture {
public:
    Fixture()
    {
        detail::enders().push_back([this] { end(); });
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    // The fixture `make` returns (a std::unique_ptr<T>) for `key`; the one made for another key
    // ends first, so that two large ones are never held at once.
    template <class Make>
    T& get(Make&& make, long long key = 0)
    {
        if (!held_ || key_ != key) {
            end();
            held_ = make();
            key_ = key;
        }
        return *held_;
    }
    T& get()
    {
        return get([] { return std::make_unique<T>(); });
    }
    bool made(long long key = 0) const { return held_ && key_ == key; }
    void end()
    {
        held_.reset();
        key_.reset();
    }

private:
    std::unique_ptr<T> held_;
    std::optional<long long> key_;
};

// What BENCHMARK_MAIN does, then the fixtures end while main is still running.
inline int run(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    endFixtures();
    return 0;
}

} // namespace bench
