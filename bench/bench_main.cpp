// Shared main of the benchmark programs. Benchmarks come in pairs named
// "<operation>/engine" and "<operation>/anchor": the engine's operation and
// the same work done by a well-known implementation, measured in one process.
// After the run, one line per pair gives the ratio engine time / anchor time.
// An operation may have further anchors, "<operation>/anchor_<name>"; each
// gets a line of its own, "<operation> vs <name>".

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/thread.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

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
			// "/anchor" sorts first, then every "/anchor_<name>".
			const std::string prefix = op + "/anchor";
			for (auto anchor = times.lower_bound(prefix); anchor != times.end() && anchor->first.compare(0, prefix.size(), prefix) == 0; ++anchor) {
				const std::string rest = anchor->first.substr(prefix.size());
				if ((!rest.empty() && rest[0] != '_') || rest == "_" || anchor->second <= 0) {
					continue;
				}
				if (!header) {
					printf("\nratio engine/anchor (below 1: the engine is faster)\n");
					header = true;
				}
				const std::string label = rest.empty() ? op : op + " vs " + rest.substr(1);
				printf("  %-40s %6.2f\n", label.c_str(), time / anchor->second);
			}
		}
	}
};

} // namespace

int main(int argc, char **argv) {
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
		return 1;
	}
	// The core comes up once, as its registration does, before any
	// benchmark runs, and goes down in the reverse order: the tables and
	// class records let go of their names before the name table goes.
	// The thread that starts the engine is its main thread; class set-up
	// checks for it.
	Thread::make_main_thread();
	StringName::setup();
	Variant::register_types();

	RatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	reporter.print_ratios();
	benchmark::Shutdown();

	Variant::unregister_types();
	ObjectDB::cleanup();
	ClassDB::cleanup_defaults();
	ClassDB::cleanup();
	StringName::cleanup();
	return 0;
}
