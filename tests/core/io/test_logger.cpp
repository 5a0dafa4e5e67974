#include "core/core_globals.h"
#include "core/io/logger.h"

#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Keeps every text it is handed, formatted, with its stream.
class RecordingLogger : public Logger {
public:
	struct Entry {
		std::string text;
		bool error;
	};
	std::vector<Entry> *entries;
	int *destroyed;

	RecordingLogger(std::vector<Entry> *p_entries, int *p_destroyed = nullptr) :
			entries(p_entries), destroyed(p_destroyed) {}

	void logv(const char *p_format, va_list p_list, bool p_err) override {
		if (!should_log(p_err)) {
			return;
		}
		char buf[1024];
		vsnprintf(buf, sizeof(buf), p_format, p_list);
		entries->push_back({ buf, p_err });
	}

	~RecordingLogger() override {
		if (destroyed) {
			(*destroyed)++;
		}
	}
};

// Restores the process-wide switches a test changes.
struct SwitchesGuard {
	bool out = CoreGlobals::print_to_stdout;
	bool err = CoreGlobals::print_error_messages;
	~SwitchesGuard() {
		CoreGlobals::print_to_stdout = out;
		CoreGlobals::print_error_messages = err;
		Logger::set_flush_stdout_on_print(true);
	}
};

void log_to(Logger &p_logger, bool p_err, const char *p_format, ...) __attribute__((format(printf, 3, 4)));
void log_to(Logger &p_logger, bool p_err, const char *p_format, ...) {
	va_list list;
	va_start(list, p_format);
	p_logger.logv(p_format, list, p_err);
	va_end(list);
}

} // namespace

TEST(Logger, ErrorLayout) {
	SwitchesGuard guard;
	std::vector<RecordingLogger::Entry> entries;
	RecordingLogger logger(&entries);
	logger.log_error("my_function", "core/io/thing.cpp", 42, "code text", "the rationale", false, Logger::ERROR_TYPE_WARNING);
	logger.log_error("f", "file.cpp", 7, "only the code", "", false, Logger::ERROR_TYPE_ERROR);
	logger.log_error("f", "file.cpp", 7, "c", nullptr, false, Logger::ERROR_TYPE_SCRIPT);
	logger.log_error("f", "file.cpp", 7, "c", "r", false, Logger::ERROR_TYPE_SHADER);
	logger.log_error("f", "file.cpp", 7, "c", "r", false, (Logger::ErrorType)9);
	const std::vector<std::string> expected = {
		"WARNING: the rationale\n",
		"   at: my_function (core/io/thing.cpp:42)\n",
		"ERROR: only the code\n",
		"   at: f (file.cpp:7)\n",
		"SCRIPT ERROR: c\n",
		"   at: f (file.cpp:7)\n",
		"SHADER ERROR: r\n",
		"   at: f (file.cpp:7)\n",
		"UNKNOWN ERROR: r\n",
		"   at: f (file.cpp:7)\n",
	};
	ASSERT_EQ(entries.size(), expected.size());
	for (size_t i = 0; i < expected.size(); i++) {
		EXPECT_EQ(entries[i].text, expected[i]);
		EXPECT_TRUE(entries[i].error);
	}

	// Silenced errors write nothing; ordinary output still goes through.
	entries.clear();
	CoreGlobals::print_error_messages = false;
	logger.log_error("f", "file.cpp", 1, "c", "r");
	logger.logf_error("x");
	logger.logf("ordinary %d", 5);
	ASSERT_EQ(entries.size(), 1u);
	EXPECT_EQ(entries[0].text, "ordinary 5");
	EXPECT_FALSE(entries[0].error);

	CoreGlobals::print_error_messages = true;
	CoreGlobals::print_to_stdout = false;
	entries.clear();
	logger.logf("hidden");
	logger.logf_error("shown");
	ASSERT_EQ(entries.size(), 1u);
	EXPECT_EQ(entries[0].text, "shown");
}

TEST(Logger, CompositeFansOutAndOwnsItsLoggers) {
	SwitchesGuard guard;
	std::vector<RecordingLogger::Entry> a;
	std::vector<RecordingLogger::Entry> b;
	int destroyed = 0;
	{
		Vector<Logger *> loggers;
		loggers.push_back(memnew(RecordingLogger(&a, &destroyed)));
		CompositeLogger composite(loggers);
		composite.add_logger(memnew(RecordingLogger(&b, &destroyed)));

		log_to(composite, false, "value %d and %s\n", 12, "text");
		composite.log_error("fn", "f.cpp", 3, "code", "why", false, Logger::ERROR_TYPE_ERROR);
		ASSERT_EQ(a.size(), 3u);
		ASSERT_EQ(b.size(), 3u);
		for (const auto *entries : { &a, &b }) {
			EXPECT_EQ((*entries)[0].text, "value 12 and text\n");
			EXPECT_EQ((*entries)[1].text, "ERROR: why\n");
			EXPECT_EQ((*entries)[2].text, "   at: fn (f.cpp:3)\n");
		}

		CoreGlobals::print_to_stdout = false;
		log_to(composite, false, "dropped");
		log_to(composite, true, "kept");
		EXPECT_EQ(a.back().text, "kept");
		EXPECT_EQ(a.size(), 4u);
		EXPECT_EQ(destroyed, 0);
	}
	EXPECT_EQ(destroyed, 2);
}

TEST(Logger, StdLoggerWritesTheStreamsUnchanged) {
	SwitchesGuard guard;
	StdLogger logger;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	log_to(logger, false, "\x1b[1;31mred\x1b[0m %d\n", 1);
	log_to(logger, true, "to stderr\n");
	CoreGlobals::print_to_stdout = false;
	log_to(logger, false, "silenced\n");
	fflush(stderr);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "\x1b[1;31mred\x1b[0m 1\n");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");
}

TEST(Logger, StripsTerminalSequences) {
	const struct {
		const char *in;
		const char *out;
	} cases[] = {
		{ "\x1b[1;31mword\x1b[0m", "word" },
		{ "plain", "plain" },
		{ "a\x1b[mb", "ab" },
		{ "\x1b[12;34;56Hx", "x" },
		// Not sequences: no bracket, no final letter.
		{ "\x1bXy", "\x1bXy" },
		{ "\x1b[12", "\x1b[12" },
		{ "\x1b[1;2~z", "\x1b[1;2~z" },
		{ "\x1b\x1b[0mq", "\x1bq" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(to_std(RotatedFileLogger::strip_ansi_sequences(to_engine(c.in))), c.out) << c.in;
	}
}

class RotatedFileLoggerTest : public FileSystemFixture {};

TEST_F(RotatedFileLoggerTest, WritesTextWithoutSequencesAndCreatesTheFolder) {
	SwitchesGuard guard;
	{
		RotatedFileLogger logger(path("logs/sub/../game.log"));
		log_to(logger, false, "\x1b[1;31mword\x1b[0m\n");
		log_to(logger, true, "error %s\n", "line");
		logger.log_error("fn", "file.cpp", 9, "code", "");
		// Longer than the stack buffer: formatted again, nothing cut.
		const std::string long_text(600, 'x');
		log_to(logger, false, "%s|", long_text.c_str());
		const std::string exact(511, 'y');
		log_to(logger, false, "%s|", exact.c_str());
		CoreGlobals::print_to_stdout = false;
		log_to(logger, false, "silenced\n");
	}
	EXPECT_EQ(read_bytes("logs/game.log"), "word\nerror line\nERROR: code\n   at: fn (file.cpp:9)\n" + std::string(600, 'x') + "|" + std::string(511, 'y') + "|");
}

TEST_F(RotatedFileLoggerTest, RotationKeepsMaxFilesMinusOneBackups) {
	SwitchesGuard guard;
	write_bytes("logs/game.log", "previous run\n");
	// Seven earlier backups, and files that never count as backups.
	for (int i = 1; i <= 7; i++) {
		write_bytes("logs/game2020-01-0" + std::to_string(i) + "T00.00.00.log", "old");
	}
	write_bytes("logs/game-notes.txt", "other extension");
	write_bytes("logs/other.log", "other stem");
	std::filesystem::create_directories(root / "logs/game_dir.log");
	{
		RotatedFileLogger logger(path("logs/game.log"), 5);
		log_to(logger, false, "fresh\n");
	}
	EXPECT_EQ(read_bytes("logs/game.log"), "fresh\n");
	std::vector<std::string> backups;
	for (const auto &entry : std::filesystem::directory_iterator(root / "logs")) {
		const std::string name = entry.path().filename().string();
		if (name.rfind("game2", 0) == 0) {
			backups.push_back(name);
		}
	}
	std::sort(backups.begin(), backups.end());
	// The four newest remain: three old ones and the copy of the last run.
	ASSERT_EQ(backups.size(), 4u);
	EXPECT_EQ(backups[0], "game2020-01-05T00.00.00.log");
	EXPECT_EQ(backups[2], "game2020-01-07T00.00.00.log");
	const std::string made = backups[3];
	ASSERT_EQ(made.size(), std::string("game2025-01-31T09.05.07.log").size()) << made;
	EXPECT_EQ(made[14], 'T');
	EXPECT_EQ(made.find(':'), std::string::npos);
	EXPECT_EQ(read_bytes("logs/" + made), "previous run\n");
	EXPECT_TRUE(exists("logs/game-notes.txt"));
	EXPECT_TRUE(exists("logs/other.log"));
	EXPECT_TRUE(exists("logs/game_dir.log"));
}

TEST_F(RotatedFileLoggerTest, OneFileOrLessKeepsNoBackup) {
	SwitchesGuard guard;
	for (int max_files : { 1, 0, -3 }) {
		write_bytes("logs/plain", "previous\n");
		write_bytes("logs/plain2020-01-01T00.00.00", "old backup");
		{
			RotatedFileLogger logger(path("logs/plain"), max_files);
			log_to(logger, false, "new\n");
		}
		EXPECT_EQ(read_bytes("logs/plain"), "new\n");
		int count = 0;
		for (const auto &entry : std::filesystem::directory_iterator(root / "logs")) {
			(void)entry;
			count++;
		}
		// Nothing copied and nothing pruned.
		EXPECT_EQ(count, 2) << max_files;
	}
}

TEST_F(RotatedFileLoggerTest, BackupsWithoutExtension) {
	SwitchesGuard guard;
	write_bytes("logs/plain", "previous\n");
	write_bytes("logs/plain2019-01-02T00.00.00.log", "has an extension");
	{
		RotatedFileLogger logger(path("logs/plain"), 2);
	}
	std::vector<std::string> made;
	for (const auto &entry : std::filesystem::directory_iterator(root / "logs")) {
		const std::string name = entry.path().filename().string();
		if (name.rfind("plain2", 0) == 0 && name != "plain2019-01-02T00.00.00.log") {
			made.push_back(name);
		}
	}
	// The stem and the time stamp, nothing appended; a file with an extension
	// is not a backup of an extension-less log and stays.
	ASSERT_EQ(made.size(), 1u);
	EXPECT_EQ(made[0].size(), std::string("plain2025-01-31T09.05.07").size()) << made[0];
	EXPECT_EQ(read_bytes("logs/" + made[0]), "previous\n");
	EXPECT_TRUE(exists("logs/plain2019-01-02T00.00.00.log"));
}

TEST_F(RotatedFileLoggerTest, UnwritableLogReportsOnceThenStaysSilent) {
	SwitchesGuard guard;
	// A folder where the log file should be.
	std::filesystem::create_directories(root / "logs/game.log");
	ErrorCapture capture;
	RotatedFileLogger logger(path("logs/game.log"), 1);
	bool found = false;
	for (const ErrorCapture::Report &r : capture.reports()) {
		if (r.message == "Failed to open log file for writing: " + to_std(path("logs/game.log"))) {
			EXPECT_EQ(r.error, "Condition \"file.is_null()\" is true.");
			EXPECT_EQ(r.function, "rotate_file");
			found = true;
		}
	}
	EXPECT_TRUE(found);
	capture.clear();
	log_to(logger, true, "dropped\n");
	EXPECT_TRUE(capture.reports().empty());
}

TEST(Logger, OsRoutesOutputThroughItsLoggers) {
	SwitchesGuard guard;
	std::vector<RecordingLogger::Entry> entries;
	OS os;
	os.add_logger(memnew(RecordingLogger(&entries)));
	testing::internal::CaptureStdout();
	os.print("through %s\n", "the composite");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "through the composite\n");
	testing::internal::CaptureStderr();
	os.log_error("fn", "f.cpp", 1, "code", "why", false, ERR_HANDLER_WARNING);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: why\n   at: fn (f.cpp:1)\n");
	ASSERT_EQ(entries.size(), 3u);
	EXPECT_EQ(entries[0].text, "through the composite\n");
	EXPECT_EQ(entries[1].text, "WARNING: why\n");

	// A replacement composite takes over.
	std::vector<RecordingLogger::Entry> replaced;
	Vector<Logger *> loggers;
	loggers.push_back(memnew(RecordingLogger(&replaced)));
	os.set_logger(memnew(CompositeLogger(loggers)));
	testing::internal::CaptureStdout();
	os.print("only here\n");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	ASSERT_EQ(replaced.size(), 1u);
	EXPECT_EQ(entries.size(), 3u);
}
