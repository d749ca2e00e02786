#pragma once
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace benchsupport {

// Console output plus the adjusted real time of every run, by name, so a
// program can print its ratio to the reference it measured alongside.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Without colour: the output is read by scripts/run-benchmarks and logs.
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;

    // The time of the benchmark `function`, whatever the suffixes its
    // settings add to the name ("/iterations:5", "/manual_time"); 0 when it
    // did not run.
    double Time(const std::string& function) const {
        for (const auto& [name, time] : times)
            if (name == function || name.rfind(function + "/", 0) == 0) return time;
        return 0;
    }
};

// The marker that starts every figure line; scripts/run-benchmarks collects
// these lines from each program's output into the summary table.
inline constexpr const char* kFigureMarker = "bench-figure";

// One figure against its aim, in the bounds [low, high]. The first line is
// for a person, the second (tab-separated) for the summary.
// A figure that is not finite or not above 0 comes from a run that is
// missing or failed; the line says "none" and the summary counts it as no
// figure at all.
inline bool ReportFigure(const std::string& name, double figure, double low, double high, const char* unit) {
    const bool measured = std::isfinite(figure) && figure > 0;
    const bool met = measured && figure >= low && figure <= high;
    std::string aim;
    char bound[64];
    if (std::isfinite(low) && std::isfinite(high)) {
        std::snprintf(bound, sizeof bound, "%g..%g", low, high);
        aim = bound;
    } else if (std::isfinite(high)) {
        std::snprintf(bound, sizeof bound, "<= %g", high);
        aim = bound;
    } else if (std::isfinite(low)) {
        std::snprintf(bound, sizeof bound, ">= %g", low);
        aim = bound;
    } else {
        aim = "none, shown for reference";
    }
    aim += unit;
    char value[64] = "none";
    if (measured) std::snprintf(value, sizeof value, "%.4g%s", figure, unit);
    std::printf("ratio: %s = %s (aim: %s): %s\n", name.c_str(), value, aim.c_str(),
                met ? "met" : (measured ? "MISSED" : "NOT MEASURED"));
    std::printf("%s\t%s\t%s\t%s\t%s\n", kFigureMarker, name.c_str(), value, aim.c_str(),
                met ? "met" : "missed");
    std::fflush(stdout);
    return met;
}

// A ratio to the reference measured in the same process, against its aim:
// at most `aim` when lower is better, at least `aim` otherwise.
inline bool ReportRatio(const std::string& name, double ratio, double aim, bool lowerIsBetter = true) {
    return lowerIsBetter ? ReportFigure(name, ratio, -INFINITY, aim, "")
                         : ReportFigure(name, ratio, aim, INFINITY, "");
}

// A ratio that must stay within [low, high] (an accuracy, not a speed).
inline bool ReportRatioWithin(const std::string& name, double ratio, double low, double high) {
    return ReportFigure(name, ratio, low, high, "");
}

// An absolute figure (a time per call or per frame) against its budget.
inline bool ReportBudget(const std::string& name, double value, double budget, const char* unit) {
    return ReportFigure(name, value, -INFINITY, budget, unit);
}

// True in CI's quick pass (scripts/run-benchmarks --quick): programs with a
// fixed long window of their own shorten it, since that pass checks that
// each program runs and prints its figures, not the figures.
inline bool QuickRun() {
    const char* quick = std::getenv("LUMARA_BENCH_QUICK");
    return quick && *quick && std::string(quick) != "0";
}

// Said once by every program whose reference runs a command: the child
// process's start and exit are part of the reference's time.
inline void ReferenceStartsAProcess(const char* command) {
    std::printf("reference: starts a process (%s) on every run; its start-up and exit count in its time\n",
                command);
}

}  // namespace benchsupport
