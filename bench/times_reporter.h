// A console reporter that also keeps each run's time, for the figures a
// benchmark prints after its table.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// Keeps the per-iteration time of each run (the median when repetitions are asked for).
class TimesReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Iteration || median) {
                const std::string key = r.run_name.str();
                if (median || !medians_.count(key)) times_[key] = r.GetAdjustedRealTime();
                if (median) medians_[key] = true;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::optional<double> time(const std::string& key) const {
        const auto it = times_.find(key);
        if (it == times_.end()) return std::nullopt;
        return it->second;
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, bool> medians_;
};

}  // namespace bench
