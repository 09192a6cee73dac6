// A console reporter that also keeps each benchmark's time per iteration, so a program can print ratios
// against a reference measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints "name / reference = ratio" for each pair whose both times were measured.
    void PrintRatios(const std::vector<std::pair<std::string, std::string>>& pairs) const {
        std::printf("\nratios (time per iteration):\n");
        for (const auto& [name, reference] : pairs) {
            auto a = m_seconds.find(name), b = m_seconds.find(reference);
            if (a == m_seconds.end() || b == m_seconds.end() || b->second <= 0)
                continue;
            std::printf("  %-40s / %-40s = %8.3f\n", name.c_str(), reference.c_str(), a->second / b->second);
        }
    }

private:
    std::map<std::string, double> m_seconds;
};

// Runs every registered benchmark with the reporter, then prints the ratios.
inline int RunWithRatios(int argc, char** argv,
                         const std::vector<std::pair<std::string, std::string>>& pairs) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    return 0;
}
