#include "core/string/fuzzy_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string utf8(const String &p_str) {
	return p_str.to_utf8().get_data();
}

// The settings of the quick-open dialog: targets start with "res://".
FuzzySearch quick_open(const char *p_query, bool p_fuzzy, int p_max_misses = 2) {
	FuzzySearch search;
	search.start_offset = 6;
	search.fuzzy_matching = p_fuzzy;
	search.max_misses = p_fuzzy ? p_max_misses : 0;
	search.set_query(p_query);
	return search;
}

// The score of one target, or nothing when it does not match.
struct Outcome {
	bool matched = false;
	int score = 0;
	FuzzyMatchResult result;
};

Outcome search_one(const FuzzySearch &p_search, const char *p_target) {
	Outcome outcome;
	outcome.matched = p_search.search(p_target, outcome.result);
	outcome.score = outcome.result.score;
	return outcome;
}

std::vector<std::string> ranked(const FuzzySearch &p_search, const std::vector<const char *> &p_targets) {
	Vector<String> targets;
	for (const char *target : p_targets) {
		targets.push_back(target);
	}
	Vector<FuzzyMatchResult> results;
	p_search.search_all(targets, results);
	std::vector<std::string> out;
	for (const FuzzyMatchResult &result : results) {
		EXPECT_EQ(result.target, targets[result.input_index]);
		out.push_back(utf8(result.target) + " " + std::to_string(result.score));
	}
	return out;
}

} // namespace

TEST(FuzzySearchQuery, SplitsAtSpacesAndPlacesLongerTokensFirst) {
	FuzzySearch search;
	search.set_query("ab  xyz cd ");
	ASSERT_EQ(search.tokens.size(), 3);
	EXPECT_EQ(utf8(search.tokens[0].text), "xyz");
	EXPECT_EQ(search.tokens[0].index, 1);
	// Equal lengths keep the order typed.
	EXPECT_EQ(utf8(search.tokens[1].text), "ab");
	EXPECT_EQ(search.tokens[1].index, 0);
	EXPECT_EQ(utf8(search.tokens[2].text), "cd");
	EXPECT_EQ(search.tokens[2].index, 2);
	EXPECT_FALSE(search.case_sensitive);

	search.set_query("   ");
	EXPECT_TRUE(search.tokens.is_empty());
}

TEST(FuzzySearchQuery, UpperCaseLetterMakesTheQueryCaseSensitive) {
	FuzzySearch search;
	search.set_query("Main gd");
	EXPECT_TRUE(search.case_sensitive);
	EXPECT_EQ(utf8(search.tokens[0].text), "Main");

	// The explicit form lower-cases the tokens when case does not matter.
	search.set_query("Main GD", false);
	EXPECT_FALSE(search.case_sensitive);
	EXPECT_EQ(utf8(search.tokens[0].text), "main");
	EXPECT_EQ(utf8(search.tokens[1].text), "gd");

	search.set_query("main", true);
	EXPECT_TRUE(search.case_sensitive);
}

TEST(FuzzySearchScore, RunsScoreByLengthPlaceBoundaryAndWholeToken) {
	struct Case {
		const char *target;
		int score;
	};
	// One token "main", exact matching; every score includes the order bonus.
	const Case cases[] = {
		{ "res://scenes/main.tscn", 16 * 2 + 4 + 100 + 1 }, // in the file name, after "/"
		{ "res://main/scene.tscn", 16 + 4 + 100 + 1 }, // in a folder name
		{ "res://xmain", 16 * 2 + 4 + 100 + 1 }, // ends the target
		{ "res://xmainy", 16 * 2 + 100 + 1 }, // no boundary on either side
		{ "res://x-main-y", 16 * 2 + 4 + 100 + 1 }, // boundaries count once
	};
	const FuzzySearch search = quick_open("main", false);
	for (const Case &c : cases) {
		const Outcome outcome = search_one(search, c.target);
		ASSERT_TRUE(outcome.matched) << c.target;
		EXPECT_EQ(outcome.score, c.score) << c.target;
	}

	const Outcome file_hit = search_one(search, "res://scenes/main.tscn");
	EXPECT_EQ(file_hit.result.dir_index, 12);
	ASSERT_EQ(file_hit.result.token_matches.size(), 1);
	const FuzzyTokenMatch &match = file_hit.result.token_matches[0];
	ASSERT_EQ(match.substrings.size(), 1);
	EXPECT_EQ(match.substrings[0].start, 13);
	EXPECT_EQ(match.substrings[0].length, 4);
	EXPECT_EQ(match.interval.first, 13);
	EXPECT_EQ(match.interval.last, 16);
	EXPECT_EQ(match.score, 136);
}

TEST(FuzzySearchScore, LetterCaseDecidesMatchingAndCostsThreePoints) {
	const FuzzySearch lower = quick_open("main", false);
	EXPECT_EQ(search_one(lower, "res://main").score, 137);
	EXPECT_EQ(search_one(lower, "res://MAIN").score, 134);
	EXPECT_EQ(search_one(lower, "res://Main").score, 134);

	const FuzzySearch upper = quick_open("MAIN", false);
	EXPECT_TRUE(search_one(upper, "res://MAIN").matched);
	EXPECT_EQ(search_one(upper, "res://MAIN").score, 137);
	EXPECT_FALSE(search_one(upper, "res://main").matched);
	EXPECT_FALSE(search_one(upper, "res://Main").matched);

	// The popup menu's form: case ignored even for an upper-case query.
	FuzzySearch popup;
	popup.set_query("MAIN", false);
	EXPECT_EQ(search_one(popup, "main").score, 16 * 2 + 4 + 100 + 1);
	EXPECT_EQ(search_one(popup, "MAIN").score, 16 * 2 + 4 + 100 + 1 - 3);
}

TEST(FuzzySearchScore, TokensInQueryOrderEarnOnePoint) {
	const FuzzySearch search = quick_open("foo bar", false);
	const int both = 2 * (9 * 2 + 4 + 100);
	EXPECT_EQ(search_one(search, "res://foo_bar").score, both + 1);
	EXPECT_EQ(search_one(search, "res://bar_foo").score, both);
}

TEST(FuzzySearchPlacement, StartOffsetSkipsThePrefix) {
	EXPECT_FALSE(search_one(quick_open("res", false), "res://x.gd").matched);

	FuzzySearch from_start;
	from_start.fuzzy_matching = false;
	from_start.set_query("res");
	const Outcome outcome = search_one(from_start, "res://x.gd");
	ASSERT_TRUE(outcome.matched);
	EXPECT_EQ(outcome.result.token_matches[0].substrings[0].start, 0);
	EXPECT_EQ(outcome.score, 9 + 4 + 100 + 1);
}

TEST(FuzzySearchPlacement, ExactMatchingNeedsTheWholeToken) {
	const FuzzySearch search = quick_open("mn", false);
	EXPECT_FALSE(search_one(search, "res://main").matched);
	EXPECT_TRUE(search_one(quick_open("ain", false), "res://main").matched);
}

TEST(FuzzySearchPlacement, FuzzyTokensSplitIntoRuns) {
	const Outcome outcome = search_one(quick_open("mn", true), "res://main");
	ASSERT_TRUE(outcome.matched);
	const FuzzyTokenMatch &match = outcome.result.token_matches[0];
	ASSERT_EQ(match.substrings.size(), 2);
	EXPECT_EQ(match.substrings[0].start, 6);
	EXPECT_EQ(match.substrings[0].length, 1);
	EXPECT_EQ(match.substrings[1].start, 9);
	EXPECT_EQ(match.substrings[1].length, 1);
	EXPECT_EQ(match.matched_length, 2);
	EXPECT_EQ(match.interval.first, 6);
	EXPECT_EQ(match.interval.last, 9);
	// Two one-character runs at boundaries, in the file name.
	EXPECT_EQ(match.score, 2 * (1 * 2 + 4));
	EXPECT_EQ(outcome.score, 13);
}

TEST(FuzzySearchPlacement, MissesCostTwentyAndAreLimited) {
	// m, then two missing q, then "ain" continues the run at "m".
	const Outcome two = search_one(quick_open("mqqain", true, 2), "res://main.gd");
	ASSERT_TRUE(two.matched);
	const FuzzyTokenMatch &match = two.result.token_matches[0];
	EXPECT_EQ(match.matched_length, 4);
	EXPECT_EQ(match.token_length, 6);
	ASSERT_EQ(match.substrings.size(), 1);
	EXPECT_EQ(match.substrings[0].length, 4);
	EXPECT_EQ(match.score, -40 + 16 * 2 + 4);
	EXPECT_EQ(two.result.miss_budget, 0);

	EXPECT_FALSE(search_one(quick_open("mqqqain", true, 2), "res://main.gd").matched);
	EXPECT_FALSE(search_one(quick_open("mqqain", true, 1), "res://main.gd").matched);
	EXPECT_FALSE(search_one(quick_open("mqqain", false), "res://main.gd").matched);
}

TEST(FuzzySearchPlacement, TokenWithinTheBudgetMatchesWithNothingFound) {
	// "main" goes first (longer) and keeps the budget; "zz" then uses it up.
	const Outcome outcome = search_one(quick_open("zz main", true, 2), "res://main.gd");
	ASSERT_TRUE(outcome.matched);
	ASSERT_EQ(outcome.result.token_matches.size(), 2);
	const FuzzyTokenMatch &zz = outcome.result.token_matches[1];
	EXPECT_EQ(zz.token_index, 0);
	EXPECT_EQ(zz.matched_length, 0);
	EXPECT_FALSE(zz.interval.is_valid());
	EXPECT_TRUE(zz.substrings.is_empty());
	EXPECT_EQ(zz.score, -40);
	EXPECT_EQ(outcome.result.miss_budget, 0);
	EXPECT_EQ(outcome.score, 136 - 40 + 1);

	EXPECT_FALSE(search_one(quick_open("zzz main", true, 2), "res://main.gd").matched);
	// Placed first, "qq" leaves "ma" no miss for its missing "a".
	EXPECT_FALSE(search_one(quick_open("qq ma", true, 2), "res://m").matched);
	EXPECT_TRUE(search_one(quick_open("qq m", true, 2), "res://m").matched);
}

TEST(FuzzySearchPlacement, TokensCannotShareTargetPositions) {
	const FuzzySearch search = quick_open("main main", false);
	EXPECT_FALSE(search_one(search, "res://main.gd").matched);

	// Both places are used; the first token takes the better one (the file
	// name), so the tokens appear in reverse order: no order bonus.
	const Outcome outcome = search_one(search, "res://main/main.gd");
	ASSERT_TRUE(outcome.matched);
	EXPECT_EQ(outcome.result.token_matches[0].interval.first, 11);
	EXPECT_EQ(outcome.result.token_matches[1].interval.first, 6);
	EXPECT_EQ(outcome.score, (16 * 2 + 4 + 100) + (16 + 4 + 100));
	EXPECT_EQ(outcome.result.interval.first, 6);
	EXPECT_EQ(outcome.result.interval.last, 14);
}

TEST(FuzzySearchIntervals, IntersectOnlyWhenBothValidAndOverlapping) {
	struct Case {
		FuzzyInterval a;
		FuzzyInterval b;
		bool intersects;
	};
	const Case cases[] = {
		{ { 2, 4 }, { 4, 6 }, true },
		{ { 2, 4 }, { 5, 6 }, false },
		{ { 3, 3 }, { 0, 9 }, true },
		{ { -1, -1 }, { 0, 9 }, false },
		{ { 5, 4 }, { 0, 9 }, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.a.intersects(c.b), c.intersects) << c.a.first << "," << c.a.last;
		EXPECT_EQ(c.b.intersects(c.a), c.intersects) << c.a.first << "," << c.a.last;
	}

	FuzzyTokenMatch match;
	match.add_substring(4, 2);
	match.add_substring(9, 0);
	match.add_substring(1, 1);
	EXPECT_EQ(match.substrings.size(), 3);
	EXPECT_EQ(match.matched_length, 3);
	EXPECT_EQ(match.interval.first, 1);
	EXPECT_EQ(match.interval.last, 5);
}

TEST(FuzzySearchAll, RanksByScoreThenLengthThenText) {
	const std::vector<const char *> paths = {
		"res://scenes/main.gd", // 137
		"res://main/player.gd", // 121: hit in a folder
		"res://icon.png", // fuzzy only: -27
		"res://main.tscn", // 137
		"res://m_a_i_n.txt", // fuzzy only: 25
		"res://domain.gd", // 137
	};
	const std::vector<std::string> exact_order = {
		"res://domain.gd 137",
		"res://main.tscn 137",
		"res://scenes/main.gd 137",
		"res://main/player.gd 121",
	};
	EXPECT_EQ(ranked(quick_open("main", false), paths), exact_order);
	// The two weak fuzzy matches fall under the cutoff (capped at 30).
	EXPECT_EQ(ranked(quick_open("main", true), paths), exact_order);
}

TEST(FuzzySearchAll, CutoffFollowsAverageAndTopScore) {
	const FuzzySearch search = quick_open("main", true);
	// Average -1, top 25: cutoff 1.6.
	EXPECT_EQ(ranked(search, { "res://icon.png", "res://m_a_i_n.txt" }), std::vector<std::string>{ "res://m_a_i_n.txt 25" });
	// A score at the average is not enough: -1 against a cutoff of 1.6.
	EXPECT_EQ(ranked(search, { "res://icon.png", "res://xmaix", "res://m_a_i_n.txt" }), std::vector<std::string>{ "res://m_a_i_n.txt 25" });
	// A tenth of the way to the top is: 3 against a cutoff of 2.8.
	EXPECT_EQ(ranked(search, { "res://icon.png", "res://mai", "res://m_a_i_n.txt" }), (std::vector<std::string>{ "res://m_a_i_n.txt 25", "res://mai 3" }));
	// A lone negative score: the top counts as 0, so the cutoff is above it.
	EXPECT_TRUE(ranked(search, { "res://icon.png" }).empty());
}

TEST(FuzzySearchAll, EmptyQueryMatchesEverythingWithScoreOne) {
	FuzzySearch search;
	search.set_query("");
	EXPECT_EQ(ranked(search, { "res://bb", "res://a", "res://ab" }), (std::vector<std::string>{ "res://a 1", "res://ab 1", "res://bb 1" }));
	EXPECT_TRUE(ranked(search, {}).empty());
}

TEST(FuzzySearchAll, KeepsOnlyTheBestMaxResultsInOrder) {
	// Scores tie, so shorter targets rank first; the input order is scrambled.
	Vector<String> targets;
	for (int i = 0; i < 150; i++) {
		const int k = (i * 7) % 150;
		targets.push_back(String("res://") + String("x").repeat(k) + String("a"));
	}
	FuzzySearch search = quick_open("a", false);
	search.max_results = 100;
	Vector<FuzzyMatchResult> results;
	search.search_all(targets, results);
	ASSERT_EQ(results.size(), 100);
	for (int k = 0; k < 100; k++) {
		EXPECT_EQ(results[k].target.length(), 7 + k) << k;
		EXPECT_EQ(results[k].target, targets[results[k].input_index]);
	}

	// The same ranking as sorting everything and cutting the list.
	Vector<String> mixed;
	for (int i = 0; i < 150; i++) {
		const char *folders[] = { "res://a/", "res://b_", "res://", "res://c/d/" };
		mixed.push_back(String(folders[i % 4]) + String("y").repeat((i * 11) % 13) + String(i % 3 ? "a" : "ax"));
	}
	search.max_results = 1000;
	Vector<FuzzyMatchResult> all;
	search.search_all(mixed, all);
	ASSERT_GT(all.size(), 100);
	search.max_results = 100;
	Vector<FuzzyMatchResult> best;
	search.search_all(mixed, best);
	ASSERT_EQ(best.size(), 100);
	for (int i = 0; i < 100; i++) {
		EXPECT_EQ(best[i].target, all[i].target) << i;
		EXPECT_EQ(best[i].score, all[i].score) << i;
	}

	search.max_results = 0;
	search.search_all(mixed, best);
	EXPECT_TRUE(best.is_empty());
}
