#include "core/string/string_name.h"

#include "core/core_globals.h"
#include "core/os/os.h"
#include "tests/test_utils/core_environment.h"
#include "tests/test_utils/death_report.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// Reads the entry behind a name, which the tests need to see counts and
// identity that the interface does not show.
class StringNameTestAccess {
public:
	static const void *entry(const StringName &p_name) { return p_name._data; }
	static uint32_t refcount(const StringName &p_name) { return p_name._data->refcount.load(); }
	static uint32_t static_count(const StringName &p_name) { return p_name._data->static_count.load(); }
};

using Access = StringNameTestAccess;

namespace {

class LeakReportingScope {
	bool saved = CoreGlobals::leak_reporting_enabled;

public:
	explicit LeakReportingScope(bool p_enabled) { CoreGlobals::leak_reporting_enabled = p_enabled; }
	~LeakReportingScope() { CoreGlobals::leak_reporting_enabled = saved; }
};

String latin1_high_half() {
	String s;
	for (char32_t c = 0x80; c <= 0xFF; c++) {
		s += c;
	}
	return s;
}

} // namespace

TEST(StringName, EmptyTextsGiveTheEmptyName) {
	ErrorCapture cap;
	const StringName names[] = { StringName(""), StringName((const char *)nullptr), StringName(String()), StringName() };
	for (const StringName &name : names) {
		EXPECT_TRUE(name.is_empty());
		EXPECT_EQ(Access::entry(name), nullptr);
		EXPECT_EQ(name.length(), 0);
		EXPECT_EQ(name.hash(), 5381u);
		EXPECT_EQ(StringName::get_empty_hash(), 5381u);
		EXPECT_TRUE(name == "");
		EXPECT_TRUE(name == String());
		EXPECT_TRUE("" == name);
		EXPECT_TRUE(String() == name);
		EXPECT_TRUE(name != "x");
		EXPECT_TRUE(String(name).is_empty());
		EXPECT_TRUE(name == StringName());
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(StringName, SameTextFromCStringAndStringSharesOneEntry) {
	const StringName a("sn_intern_abc");
	const StringName b(String("sn_intern_abc"));
	EXPECT_EQ(Access::entry(a), Access::entry(b));
	EXPECT_TRUE(a == b);
	EXPECT_EQ(a.hash(), b.hash());
	EXPECT_EQ(a.hash(), String("sn_intern_abc").hash());
	EXPECT_EQ(Access::refcount(a), 2u);
	EXPECT_EQ(Access::static_count(a), 0u);
	EXPECT_EQ(a.length(), 13);

	const StringName other("sn_intern_abd");
	EXPECT_FALSE(a == other);
	EXPECT_TRUE(a != other);
}

TEST(StringName, StringFormSharesTheStringsBuffer) {
	const String text = "sn_shared_buffer";
	const StringName name(text);
	EXPECT_EQ(String(name).get_data(), text.get_data());
}

TEST(StringName, HighBytesOfACStringAreLatin1) {
	char bytes[129];
	for (int i = 0; i < 128; i++) {
		bytes[i] = (char)(0x80 + i);
	}
	bytes[128] = 0;

	const String expected = latin1_high_half();
	const StringName from_bytes(bytes);
	const StringName from_string(expected);

	EXPECT_EQ(Access::entry(from_bytes), Access::entry(from_string));
	EXPECT_EQ(from_bytes.hash(), expected.hash());
	EXPECT_EQ(from_bytes.length(), 128);
	EXPECT_EQ(from_bytes[0], U'\u0080');
	EXPECT_EQ(from_bytes[127], U'\u00FF');
	EXPECT_TRUE(String(from_bytes) == expected);
	EXPECT_TRUE(from_bytes == bytes);
}

TEST(StringName, TextComparisons) {
	const StringName name("sn_cmp");
	struct Case {
		const char *text;
		bool equal;
	};
	const Case cases[] = {
		{ "sn_cmp", true },
		{ "sn_cm", false },
		{ "sn_cmpx", false },
		{ "SN_CMP", false },
		{ "", false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const String s = c.text;
		EXPECT_EQ(name == c.text, c.equal);
		EXPECT_EQ(name != c.text, !c.equal);
		EXPECT_EQ(name == s, c.equal);
		EXPECT_EQ(name != s, !c.equal);
		EXPECT_EQ(c.text == name, c.equal);
		EXPECT_EQ(c.text != name, !c.equal);
		EXPECT_EQ(s == name, c.equal);
		EXPECT_EQ(s != name, !c.equal);
	}
	EXPECT_FALSE(name == (const char *)nullptr);
}

TEST(StringName, ReleasingTheLastReferenceFreesTheEntry) {
	StringName a("sn_release");
	StringName b = a;
	EXPECT_EQ(Access::refcount(a), 2u);
	b.unref();
	EXPECT_TRUE(b.is_empty());
	EXPECT_EQ(Access::refcount(a), 1u);

	const void *old_entry = Access::entry(a);
	a.unref();
	EXPECT_TRUE(a.is_empty());

	// The pool hands the most recently freed slot out first: a new text lands
	// in the released entry's slot, so the entry went back to the pool.
	const StringName reuse("sn_release_other_text");
	EXPECT_EQ(Access::entry(reuse), old_entry);

	// The old text gets a fresh entry of its own.
	const StringName again("sn_release");
	EXPECT_NE(Access::entry(again), Access::entry(reuse));
	EXPECT_EQ(Access::refcount(again), 1u);
	EXPECT_TRUE(again == "sn_release");
	EXPECT_TRUE(reuse == "sn_release_other_text");
}

TEST(StringName, CollidingTextsInOneBucketAreAllFoundAndUnlinked) {
	// h * 33 + c: these three texts have the same full hash.
	const char *same_hash[] = { "ab", "bA", "c " };
	ASSERT_EQ(String::hash("ab"), String::hash("bA"));
	ASSERT_EQ(String::hash("ab"), String::hash("c "));

	// And one whose hash differs but falls into the same bucket.
	const uint32_t bucket = String::hash("ab") & 0xFFFF;
	std::string same_bucket;
	char text[5] = {};
	for (int i = 0; i < 26 * 26 * 26 * 26 && same_bucket.empty(); i++) {
		text[0] = (char)('a' + i % 26);
		text[1] = (char)('a' + i / 26 % 26);
		text[2] = (char)('a' + i / 676 % 26);
		text[3] = (char)('a' + i / 17576);
		if ((String::hash(text) & 0xFFFF) == bucket && String::hash(text) != String::hash("ab")) {
			same_bucket = text;
		}
	}
	ASSERT_FALSE(same_bucket.empty());

	// Chain order, head first: d, c, b, a.
	StringName a(same_hash[0]);
	StringName b(same_hash[1]);
	StringName c(same_hash[2]);
	StringName d(same_bucket.c_str());
	const StringName *all[] = { &a, &b, &c, &d };
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			EXPECT_EQ(*all[i] == *all[j], i == j);
		}
	}

	// A lookup of each finds its own entry.
	auto found = [](const StringName &p_name, const char *p_text) {
		const StringName again(p_text);
		return Access::entry(again) == Access::entry(p_name) && Access::refcount(p_name) == 2;
	};
	EXPECT_TRUE(found(a, "ab"));
	EXPECT_TRUE(found(b, "bA"));
	EXPECT_TRUE(found(c, "c "));
	EXPECT_TRUE(found(d, same_bucket.c_str()));

	// Unlink from the middle, the head and the tail; the rest stay reachable.
	c.unref();
	EXPECT_TRUE(found(a, "ab"));
	EXPECT_TRUE(found(b, "bA"));
	EXPECT_TRUE(found(d, same_bucket.c_str()));
	d.unref();
	EXPECT_TRUE(found(a, "ab"));
	EXPECT_TRUE(found(b, "bA"));
	a.unref();
	EXPECT_TRUE(found(b, "bA"));

	const StringName fresh("ab");
	EXPECT_EQ(Access::refcount(fresh), 1u);
	EXPECT_NE(Access::entry(fresh), Access::entry(b));
}

TEST(StringName, StaticNamesCountTheirReferences) {
	StringName s1("sn_static", true);
	StringName s2("sn_static", true);
	EXPECT_EQ(Access::entry(s1), Access::entry(s2));
	EXPECT_EQ(Access::static_count(s1), 2u);
	EXPECT_EQ(Access::refcount(s1), 2u);

	{
		const StringName plain(String("sn_static"));
		EXPECT_EQ(Access::static_count(s1), 2u);
		EXPECT_EQ(Access::refcount(s1), 3u);
	}
	EXPECT_EQ(Access::refcount(s1), 2u);

	ErrorCapture cap;
	s1.unref();
	EXPECT_TRUE(cap.reports().empty());
	s2.unref();
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "BUG: Unreferenced static string to 0: sn_static");
	EXPECT_EQ(cap.reports()[0].function, "unref");
}

TEST(StringName, StaticNameReleasedToZeroIsSilentWithoutLeakReporting) {
	LeakReportingScope scope(false);
	ErrorCapture cap;
	StringName s("sn_static_quiet", true);
	s.unref();
	EXPECT_TRUE(cap.reports().empty());
	// Freed all the same.
	const StringName again("sn_static_quiet");
	EXPECT_EQ(Access::static_count(again), 0u);
	EXPECT_EQ(Access::refcount(again), 1u);
}

TEST(StringName, CopyAndAssignmentMoveReferences) {
	StringName a("sn_assign_a");
	StringName b("sn_assign_b");

	StringName &self = a;
	a = self;
	EXPECT_EQ(Access::refcount(a), 1u);

	StringName c = a;
	EXPECT_EQ(Access::refcount(a), 2u);
	c = b;
	EXPECT_EQ(Access::refcount(a), 1u);
	EXPECT_EQ(Access::refcount(b), 2u);
	EXPECT_TRUE(c == b);

	c = StringName();
	EXPECT_TRUE(c.is_empty());
	EXPECT_EQ(Access::refcount(b), 1u);

	const StringName empty;
	const StringName copy_of_empty = empty;
	EXPECT_TRUE(copy_of_empty.is_empty());
}

TEST(StringName, MovingANameInTakesOverItsReference) {
	StringName a("sn_move_a");
	const StringName b_holder("sn_move_b");
	StringName target("sn_move_b");
	ASSERT_EQ(Access::refcount(b_holder), 2u);

	// Another entry: the old reference is released, the new one taken over.
	StringName fresh("sn_move_a");
	target = std::move(fresh);
	EXPECT_EQ(Access::entry(target), Access::entry(a));
	EXPECT_TRUE(fresh.is_empty());
	EXPECT_EQ(Access::refcount(a), 2u);
	EXPECT_EQ(Access::refcount(b_holder), 1u);

	// The same entry: the incoming reference is the one released.
	StringName same("sn_move_a");
	EXPECT_EQ(Access::refcount(a), 3u);
	target = std::move(same);
	EXPECT_EQ(Access::entry(target), Access::entry(a));
	EXPECT_TRUE(same.is_empty());
	EXPECT_EQ(Access::refcount(a), 2u);

	// Moving a name onto itself changes nothing.
	StringName &alias = a;
	a = std::move(alias);
	EXPECT_EQ(Access::entry(a), Access::entry(target));
	EXPECT_EQ(Access::refcount(a), 2u);

	target = StringName();
	EXPECT_TRUE(target.is_empty());
	EXPECT_EQ(Access::refcount(a), 1u);
}

TEST(StringName, IndexReadsCharactersAndTwoTerminators) {
	const StringName name("sn_idx");
	const char *text = "sn_idx";
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(name[i], (char32_t)text[i]);
	}
	EXPECT_EQ(name[6], 0u);
	EXPECT_EQ(name[7], 0u);
}

TEST(StringNameDeathTest, IndexOutsideTheTextIsFatal) {
	const StringName empty;
	EXPECT_DEATH(
			{
				DeathReport report;
				(void)empty[0];
			},
			DeathReport::line("operator[]", "FATAL: Index p_index = 0 is out of bounds (0 = 0)."));

	const StringName name("sn_idx_fatal");
	EXPECT_DEATH(
			{
				DeathReport report;
				(void)name[-1];
			},
			DeathReport::line("get", "FATAL: Index p_index = -1 is out of bounds (size() = 13)."));
	EXPECT_DEATH(
			{
				DeathReport report;
				(void)name[14];
			},
			DeathReport::line("get", "FATAL: Index p_index = 14 is out of bounds (size() = 13)."));
}

TEST(StringName, SetupWhileConfiguredIsReportedAndChangesNothing) {
	const StringName before("sn_setup_twice");
	ErrorCapture cap;
	StringName::setup();
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"configured\" is true.");
	EXPECT_EQ(cap.reports()[0].function, "setup");

	// The table was not emptied: the same text still finds its entry.
	const StringName after("sn_setup_twice");
	EXPECT_EQ(Access::entry(after), Access::entry(before));
}

TEST(StringName, ConcurrentConstructionCopyAndRelease) {
	constexpr int THREADS = 8;
	constexpr int ROUNDS = 4000;
	constexpr int TEXTS = 16;

	std::vector<std::string> c_texts;
	std::vector<String> texts;
	for (int i = 0; i < TEXTS; i++) {
		c_texts.push_back("sn_mt_" + std::to_string(i));
		texts.push_back(String(c_texts.back().c_str()));
	}

	std::vector<int> mismatches(THREADS, 0);
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t]() {
			for (int r = 0; r < ROUNDS; r++) {
				const String &text = texts[(r + t) % TEXTS];
				const char *c_text = c_texts[(r + t) % TEXTS].c_str();
				// Names are made and dropped to zero all the time, so lookups
				// race with releases of the same text.
				const StringName a(text);
				const StringName b = a;
				const StringName c(c_text);
				if (!(a == b) || !(a == c) || !(a == text)) {
					mismatches[t]++;
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}

	for (int t = 0; t < THREADS; t++) {
		EXPECT_EQ(mismatches[t], 0);
	}
	// Every reference was given back: each text is found fresh, once.
	for (const String &text : texts) {
		const StringName name(text);
		EXPECT_EQ(Access::refcount(name), 1u);
		const StringName again(text);
		EXPECT_EQ(Access::entry(again), Access::entry(name));
	}
}

// Tear-down empties the shared table for good, so each of these runs in a
// child process. The child prints what did not match and exits with the
// number of mismatches.
namespace {

class Checker {
	int failures = 0;

public:
	void expect(bool p_ok, const std::string &p_what) {
		if (!p_ok) {
			fprintf(stderr, "MISMATCH: %s\n", p_what.c_str());
			failures++;
		}
	}
	void expect_lines(const std::vector<std::string> &p_actual, const std::vector<std::string> &p_expected) {
		expect(p_actual.size() == p_expected.size(), "line count " + std::to_string(p_actual.size()));
		for (size_t i = 0; i < p_actual.size() && i < p_expected.size(); i++) {
			expect(p_actual[i] == p_expected[i], "line '" + p_actual[i] + "', expected '" + p_expected[i] + "'");
		}
	}
	int result() const { return failures; }
};

std::vector<std::string> printed_lines(const ErrorCapture &p_cap) {
	std::vector<std::string> lines;
	for (const ErrorCapture::Printed &p : p_cap.printed()) {
		lines.push_back(p.text);
	}
	return lines;
}

int run_cleanup_with_orphans() {
	core_environment_release_names();
	Checker check;
	ErrorCapture cap;
	OS::get_singleton()->set_verbose_stdout(true);

	StringName static_only("sn_cleanup_static", true);
	StringName static_again("sn_cleanup_static", true);
	StringName orphan("sn_cleanup_orphan");
	StringName mixed_static("sn_cleanup_mixed", true);
	StringName mixed_plain("sn_cleanup_mixed");
	StringName mixed_copy = mixed_plain;

	StringName::cleanup();

	// Orphans come in bucket order, which the hashes decide; the summary is last.
	std::vector<std::string> lines = printed_lines(cap);
	if (lines.size() == 3) {
		std::sort(lines.begin(), lines.begin() + 2);
	}
	check.expect_lines(lines, {
									  "Orphan StringName: sn_cleanup_mixed (static: 1, total: 3)",
									  "Orphan StringName: sn_cleanup_orphan (static: 0, total: 1)",
									  "StringName: 2 unclaimed string names at exit.",
							  });
	check.expect(cap.reports().empty(), "no error report at tear-down");

	// Unconfigured from here on.
	cap.clear();
	{
		const StringName made("sn_after_cleanup");
		check.expect(made.is_empty(), "construction after tear-down gives the empty name");
		const StringName copy = orphan;
		check.expect(copy.is_empty(), "copy after tear-down gives the empty name");
		orphan.unref();
		check.expect(!orphan.is_empty(), "release after tear-down leaves the value");

		const std::vector<std::string> texts = cap.report_texts();
		check.expect_lines(texts, {
										  "Condition \"!configured\" is true.",
										  "Condition \"!configured\" is true.",
										  "Condition \"!configured\" is true.",
								  });
		if (cap.reports().size() == 3) {
			check.expect(cap.reports()[0].function == "StringName", "construction reports from StringName");
			check.expect(cap.reports()[2].function == "unref", "release reports from unref");
		}
		cap.clear();
	}
	{
		const StringName from_string(String("sn_after_cleanup"));
		check.expect(from_string.is_empty(), "construction from a String after tear-down gives the empty name");

		// Moving into a name that holds another entry releases the old one
		// through unref, which refuses; the reference is taken over anyway.
		const void *entry = Access::entry(orphan);
		StringName target;
		target = std::move(orphan);
		check.expect(Access::entry(target) == entry && orphan.is_empty(), "a move after tear-down hands the entry over");
		// Onto the same entry nothing is released and nothing is reported.
		StringName empty_a;
		StringName empty_b;
		empty_a = std::move(empty_b);

		check.expect_lines(cap.report_texts(), {
													   "Condition \"!configured\" is true.",
													   "Condition \"!configured\" is true.",
											   });
		if (cap.reports().size() == 2) {
			check.expect(cap.reports()[0].function == "StringName", "construction from a String reports from StringName");
			check.expect(cap.reports()[1].function == "unref", "the move reports from unref");
		}
		cap.clear();
	}
	// Leftover names are destroyed at the end of this scope too.
	return check.result();
}

// Runs in a fresh process, where only the static names hold entries, so that
// the names made here are sure to need a second page of entries.
int run_names_past_the_first_page() {
	Checker check;
	constexpr int COUNT = 4097;
	std::vector<std::string> texts;
	std::vector<StringName> names;
	texts.reserve(COUNT);
	names.reserve(COUNT);
	for (int i = 0; i < COUNT; i++) {
		texts.push_back("sn_page_" + std::to_string(i));
		names.emplace_back(texts.back().c_str());
	}

	std::vector<const void *> entries;
	for (int i = 0; i < COUNT; i++) {
		const StringName again(texts[i].c_str());
		if (Access::entry(again) != Access::entry(names[i]) || !(names[i] == texts[i].c_str()) || Access::refcount(names[i]) != 2) {
			check.expect(false, "name " + texts[i] + " changed after the pool grew");
		}
		entries.push_back(Access::entry(names[i]));
	}
	std::sort(entries.begin(), entries.end());
	check.expect(std::adjacent_find(entries.begin(), entries.end()) == entries.end(), "every name has an entry of its own");
	return check.result();
}

int run_cleanup_with_ranking() {
	core_environment_release_names();
	Checker check;
	ErrorCapture cap;
	OS::get_singleton()->set_verbose_stdout(true);
	StringName::debug_stringnames = true;

	{
		const StringName a("sn_rank_a");
		// The extra reference that keeps it until tear-down counts as static.
		check.expect(Access::refcount(a) == 2 && Access::static_count(a) == 1, "debug names hold an extra static reference");
	}
	for (int i = 0; i < 3; i++) {
		const StringName b("sn_rank_b");
	}
	for (int i = 0; i < 6; i++) {
		const StringName c(String("sn_rank_c"));
	}

	StringName::cleanup();

	// Every name was released before tear-down, yet all are ranked; none is
	// an orphan.
	check.expect_lines(printed_lines(cap), {
												   "\nStringName reference ranking (from most to least referenced):\n",
												   "1: sn_rank_c - 5",
												   "2: sn_rank_b - 2",
												   "3: sn_rank_a - 0",
												   "\nOut of 3 StringNames, 1 StringNames were never referenced during this run (0 times) (33.33%).",
												   "Out of 3 StringNames, 1 StringNames were rarely referenced during this run (1-4 times) (33.33%).",
										   });
	check.expect(cap.reports().empty(), "no error report at tear-down");
	return check.result();
}

int run_cleanup_ranking_of_an_empty_table() {
	core_environment_release_names();
	Checker check;
	ErrorCapture cap;
	StringName::debug_stringnames = true;
	StringName::cleanup();
	check.expect_lines(printed_lines(cap), {
												   "\nStringName reference ranking (from most to least referenced):\n",
												   "\nOut of 0 StringNames, 0 StringNames were never referenced during this run (0 times) (0.00%).",
												   "Out of 0 StringNames, 0 StringNames were rarely referenced during this run (1-4 times) (0.00%).",
										   });
	return check.result();
}

int run_cleanup_of_static_names_only() {
	core_environment_release_names();
	Checker check;
	ErrorCapture cap;
	OS::get_singleton()->set_verbose_stdout(true);
	static const StringName kept("sn_cleanup_kept", true);
	const StringName held_static("sn_cleanup_held", true);
	StringName::cleanup();
	check.expect(cap.printed().empty(), "entries held only by static names are freed silently");
	check.expect(cap.reports().empty(), "no error report at tear-down");
	return check.result();
}

} // namespace

TEST(StringNameDeathTest, CleanupReportsOrphansAndDisablesTheTable) {
	EXPECT_EXIT(std::exit(run_cleanup_with_orphans()), testing::ExitedWithCode(0), "");
}

TEST(StringNameDeathTest, NamesStayValidWhenThePoolAddsAPage) {
	EXPECT_EXIT(std::exit(run_names_past_the_first_page()), testing::ExitedWithCode(0), "");
}

TEST(StringNameDeathTest, CleanupFreesStaticOnlyEntriesSilently) {
	EXPECT_EXIT(std::exit(run_cleanup_of_static_names_only()), testing::ExitedWithCode(0), "");
}

TEST(StringNameDeathTest, DebugStringNamesRanksEveryNameAtCleanup) {
	EXPECT_EXIT(std::exit(run_cleanup_with_ranking()), testing::ExitedWithCode(0), "");
}

TEST(StringNameDeathTest, RankingOfAnEmptyTableReadsZeroPercent) {
	EXPECT_EXIT(std::exit(run_cleanup_ranking_of_an_empty_table()), testing::ExitedWithCode(0), "");
}
