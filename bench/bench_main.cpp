// Shared main of the benchmark programs. Benchmarks come in pairs named
// "<operation>/engine" and "<operation>/anchor": the engine's operation and
// the same work done by a well-known implementation, measured in one process.
// After the run, one line per pair gives the ratio engine time / anchor time.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
	std::map<std::string, double> times;

	void ReportRuns(const std::vector<Run> &p_runs) override {
		ConsoleReporter::ReportRuns(p_runs);
		for (const Run &run : p_runs) {
			if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
				times[run.benchmark_name()] = run.GetAdjustedCPUTime();
			}
		}
	}

	void print_ratios() const {
		bool header = false;
		for (const auto &[name, time] : times) {
			const std::string suffix = "/engine";
			if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
				continue;
			}
			const std::string op = name.substr(0, name.size() - suffix.size());
			auto anchor = times.find(op + "/anchor");
			if (anchor == times.end() || anchor->second <= 0) {
				continue;
			}
			if (!header) {
				printf("\nratio engine/anchor (below 1: the engine is faster)\n");
				header = true;
			}
			printf("  %-40s %6.2f\n", op.c_str(), time / anchor->second);
		}
	}
};

} // namespace

int main(int argc, char **argv) {
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
		return 1;
	}
	RatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	reporter.print_ratios();
	benchmark::Shutdown();
	return 0;
}
