#include "core/io/json.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/variant/dictionary.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An OS whose clock the test sets, printing nothing itself.
class ClockOS : public FolderTestOS {
public:
	uint64_t now = 0;
	uint64_t get_ticks_usec() const override { return now; }
};

class OSBenchmarkTest : public FileSystemFixture {
protected:
	ClockOS *clock = nullptr;

	void SetUp() override {
		FileSystemFixture::SetUp();
		// The fixture's OS steps aside for one whose clock the test drives.
		delete os;
		os = clock = new ClockOS;
		os->user_data_dir = path("user");
		os->temp_dir = path("tmp");
	}

	void measure(const char *p_context, const char *p_what, uint64_t p_usec) {
		clock->benchmark_begin_measure(p_context, p_what);
		clock->now += p_usec;
		clock->benchmark_end_measure(p_context, p_what);
	}

	std::vector<std::string> printed_lines(const ErrorCapture &p_capture) {
		std::vector<std::string> lines;
		for (const ErrorCapture::Printed &printed : p_capture.printed()) {
			lines.push_back(printed.text);
		}
		return lines;
	}
};

class CountingMainLoop : public MainLoop {
	NRCLASS(CountingMainLoop, MainLoop);

public:
	int *deleted = nullptr;
	~CountingMainLoop() override { (*deleted)++; }
};

} // namespace

TEST_F(OSBenchmarkTest, TheMainLoopSlotOwnsWhatItIsGiven) {
	EXPECT_EQ(os->get_main_loop(), nullptr);
	int deleted = 0;
	CountingMainLoop *loop = memnew(CountingMainLoop);
	loop->deleted = &deleted;
	os->set_main_loop(loop);
	EXPECT_EQ(os->get_main_loop(), loop);
	os->delete_main_loop();
	EXPECT_EQ(deleted, 1);
	EXPECT_EQ(os->get_main_loop(), nullptr);
	// An empty slot is no error.
	os->delete_main_loop();
	EXPECT_EQ(deleted, 1);
}

TEST_F(OSBenchmarkTest, DuplicateAndMissingKeysAreReportedAndChangeNothing) {
	ErrorCapture capture;
	clock->now = 1000;
	clock->benchmark_begin_measure("Core", "Register Types");
	clock->now = 5000;
	// The second beginning keeps the first start mark.
	clock->benchmark_begin_measure("Core", "Register Types");
	clock->benchmark_end_measure("Core", "Never Begun");
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"benchmark_marks_from.has(mark_key)\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "Benchmark key 'Core:Register Types' already exists.");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"!benchmark_marks_from.has(mark_key)\" is true.");
	EXPECT_EQ(capture.reports()[1].message, "Benchmark key 'Core:Never Begun' doesn't exist.");

	// Ending twice keeps the second duration, measured from the first mark.
	clock->now = 3000;
	clock->benchmark_end_measure("Core", "Register Types");
	clock->now = 9000;
	clock->benchmark_end_measure("Core", "Register Types");
	// The start mark stays, so beginning again is reported.
	capture.clear();
	clock->benchmark_begin_measure("Core", "Register Types");
	EXPECT_EQ(capture.reports().size(), 1u);

	clock->set_use_benchmark(true);
	capture.clear();
	clock->benchmark_dump();
	EXPECT_EQ(printed_lines(capture), (std::vector<std::string>{ "BENCHMARK:", "\t[Core]\n\t\t- Register Types: 8.000 msec.\n" }));
}

TEST_F(OSBenchmarkTest, TheConsoleDumpGroupsByContextWithStartupFirst) {
	measure("Core", "Register Types", 1500);
	measure("Startup", "Setup", 250);
	measure("Core", "Register Extensions", 2);
	measure("Startup", "Main Loop", 12345);
	measure("Servers", "Rendering", 1000);

	ErrorCapture capture;
	// Nothing is written or printed unless benchmarking was asked for.
	clock->benchmark_dump();
	EXPECT_TRUE(capture.printed().empty());

	clock->set_use_benchmark(true);
	EXPECT_TRUE(clock->is_use_benchmark_set());
	clock->benchmark_dump();
	EXPECT_EQ(printed_lines(capture), (std::vector<std::string>{
											  "BENCHMARK:",
											  "\t[Startup]\n\t\t- Setup: 0.250 msec.\n\t\t- Main Loop: 12.345 msec.\n",
											  "\t[Core]\n\t\t- Register Types: 1.500 msec.\n\t\t- Register Extensions: 0.002 msec.\n",
											  "\t[Servers]\n\t\t- Rendering: 1.000 msec.\n",
									  }));
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(OSBenchmarkTest, TheFileDumpWritesTheResultsAsJsonInMeasuringOrder) {
	measure("Core", "Register Types", 1500000);
	measure("Startup", "Setup", 250);

	const String file = path("bench.json");
	clock->set_benchmark_file(file);
	EXPECT_EQ(clock->get_benchmark_file(), file);
	clock->benchmark_dump();
	EXPECT_FALSE(exists("bench.json"));

	ErrorCapture capture;
	clock->set_use_benchmark(true);
	clock->benchmark_dump();
	EXPECT_TRUE(capture.printed().empty());
	EXPECT_EQ(read_bytes("bench.json"), "{\n\t\"[Core] Register Types\": 1.5,\n\t\"[Startup] Setup\": 0.00025\n}");

	// A file that cannot be opened is skipped.
	clock->set_benchmark_file(path("missing/folder/bench.json"));
	capture.clear();
	clock->benchmark_dump();
	EXPECT_FALSE(exists("missing"));
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_TRUE(capture.printed().empty());
}
