#pragma once
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>

namespace benchsupport {

// One iteration per benchmark iteration of: `prepare` (not timed), `ours`,
// then the shell `command` as the reference doing the same work. Sets the
// counters "ours_ms", "<reference>_ms" and "ratio" (ours over the command)
// and answers the ratio.
inline double AgainstCommand(benchmark::State& state, const std::function<void()>& prepare,
                             const std::function<void()>& ours, const std::string& command,
                             const std::string& reference) {
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double oursTotal = 0;
    double theirsTotal = 0;
    for (auto _ : state) {
        prepare();
        auto start = Clock::now();
        ours();
        oursTotal += seconds(start);
        start = Clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError((reference + " failed").c_str());
        theirsTotal += seconds(start);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = oursTotal * 1000 / n;
    state.counters[reference + "_ms"] = theirsTotal * 1000 / n;
    const double ratio = theirsTotal > 0 ? oursTotal / theirsTotal : 0;
    state.counters["ratio"] = ratio;
    return ratio;
}

}  // namespace benchsupport
