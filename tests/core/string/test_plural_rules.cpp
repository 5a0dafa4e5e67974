#include "core/string/plural_rules.h"

#include "core/string/translation_server.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

struct RulesDeleter {
	void operator()(PluralRules *p_rules) const { memdelete(p_rules); }
};
typedef std::unique_ptr<PluralRules, RulesDeleter> RulesPtr;

RulesPtr parse(const char *p_text) {
	return RulesPtr(PluralRules::parse(String(p_text)));
}

std::string utf8(const String &p_text) {
	return p_text.to_utf8().get_data();
}

} // namespace

TEST(PluralRulesParse, MalformedRulesAreRefusedWithTheirReport) {
	struct Case {
		const char *rules;
		const char *condition;
		const char *message;
	};
	const Case cases[] = {
		{ "nplurals 2; plural 0;", "Condition \"nplurals_eq == -1\" is true. Returning: nullptr", "Invalid plural rules format. Missing equal sign for `nplurals`." },
		{ "nplurals=2 plural=(n != 1)", "Condition \"nplurals_semi_col == -1\" is true. Returning: nullptr", "Invalid plural rules format. Missing semicolon for `nplurals`." },
		// Without the ";" after the count, the text up to the final ";" is
		// taken for the count.
		{ "nplurals=2 plural=(n != 1);", "Condition \"!nplurals_str.is_valid_int()\" is true. Returning: nullptr", "Invalid plural rules format. `nplurals` should be an integer." },
		{ "nplurals=x; plural=(n != 1);", "Condition \"!nplurals_str.is_valid_int()\" is true. Returning: nullptr", "Invalid plural rules format. `nplurals` should be an integer." },
		// Only the plural part: its "=" is taken for the count's.
		{ "plural=(n != 1);", "Condition \"!nplurals_str.is_valid_int()\" is true. Returning: nullptr", "Invalid plural rules format. `nplurals` should be an integer." },
		{ "nplurals=0; plural=0;", "Condition \"nplurals < 1\" is true. Returning: nullptr", "Invalid plural rules format. `nplurals` should be at least 1." },
		{ "nplurals=-3; plural=0;", "Condition \"nplurals < 1\" is true. Returning: nullptr", "Invalid plural rules format. `nplurals` should be at least 1." },
		{ "nplurals=2; plural 0;", "Condition \"expression_eq == -1\" is true. Returning: nullptr", "Invalid plural rules format. Missing equal sign for `plural`." },
		{ "nplurals=2; plural=;", "Condition \"expression_end <= expression_start\" is true. Returning: nullptr", "Invalid plural rules format. `plural` expression is empty." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.rules);
		ErrorCapture cap;
		EXPECT_EQ(parse(c.rules), nullptr);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "parse");
		EXPECT_EQ(cap.reports()[0].error, c.condition);
		EXPECT_EQ(cap.reports()[0].message, c.message);
	}
}

TEST(PluralRulesParse, CountAndExpressionAreTakenBetweenThePunctuation) {
	ErrorCapture cap;
	const RulesPtr two = parse("nplurals = 2 ; plural = ( n != 1 ) ;");
	ASSERT_NE(two, nullptr);
	EXPECT_EQ(two->get_nplurals(), 2);
	EXPECT_EQ(utf8(two->get_rule_text()), "( n != 1 )");

	// The names before the equal signs are not read.
	const RulesPtr renamed = parse("forms=2; choose=(n != 1);");
	ASSERT_NE(renamed, nullptr);
	EXPECT_EQ(renamed->get_nplurals(), 2);
	EXPECT_EQ(utf8(renamed->get_rule_text()), "(n != 1)");
	EXPECT_TRUE(cap.reports().empty());
}

TEST(PluralRulesParse, MissingFinalSemicolonWarnsAndRunsToTheEnd) {
	ErrorCapture cap;
	const RulesPtr rules = parse("nplurals=2; plural=(n != 1)");
	ASSERT_NE(rules, nullptr);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(cap.reports()[0].text(), "Invalid plural rules format. Missing semicolon at the end of `plural` expression. Assuming ends at the end of the string.");
	EXPECT_EQ(utf8(rules->get_rule_text()), "(n != 1)");
	EXPECT_EQ(rules->evaluate(0), 1);
	EXPECT_EQ(rules->evaluate(1), 0);
	EXPECT_EQ(rules->evaluate(2), 1);
}

TEST(PluralRulesParse, ConditionWithoutElsePartIsAFormatError) {
	ErrorCapture cap;
	EXPECT_EQ(parse("nplurals=2; plural=n == 1 ? 0;"), nullptr);
	EXPECT_EQ(parse("nplurals=3; plural=n == 1 ? 0 : n == 2 ? 1;"), nullptr);
	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"colon < question\" is true. Returning: false");
	EXPECT_EQ(cap.reports()[0].message, "Invalid plural rules format. Missing `:` for the condition \"n == 1\".");
	EXPECT_EQ(cap.reports()[1].message, "Invalid plural rules format. Missing `:` for the condition \"n == 2\".");
}

TEST(PluralRulesEvaluate, SmallRulesFromTheirDefinitions) {
	struct Case {
		const char *rules;
		int n;
		int index;
	};
	const Case cases[] = {
		{ "nplurals=2; plural=(n != 1);", 0, 1 },
		{ "nplurals=2; plural=(n != 1);", 1, 0 },
		{ "nplurals=2; plural=(n != 1);", 2, 1 },
		{ "nplurals=1; plural=0;", 0, 0 },
		{ "nplurals=1; plural=0;", 1, 0 },
		{ "nplurals=1; plural=0;", 77, 0 },
		// Without outer parentheses the chain still nests after ":".
		{ "nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;", 1, 0 },
		{ "nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;", 2, 1 },
		{ "nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;", 5, 2 },
		// "(n==1)" stays the first condition: the first "(" and the last ")"
		// belong to different groups.
		{ "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;", 1, 0 },
		{ "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;", 3, 1 },
		{ "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;", 7, 2 },
		// A parenthesized middle branch may hold a chain of its own.
		{ "nplurals=4; plural=n < 10 ? (n == 1 ? 0 : 1) : n < 100 ? 2 : 3;", 1, 0 },
		{ "nplurals=4; plural=n < 10 ? (n == 1 ? 0 : 1) : n < 100 ? 2 : 3;", 9, 1 },
		{ "nplurals=4; plural=n < 10 ? (n == 1 ? 0 : 1) : n < 100 ? 2 : 3;", 50, 2 },
		{ "nplurals=4; plural=n < 10 ? (n == 1 ? 0 : 1) : n < 100 ? 2 : 3;", 500, 3 },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.rules) + " n=" + std::to_string(c.n));
		const RulesPtr rules = parse(c.rules);
		ASSERT_NE(rules, nullptr);
		EXPECT_EQ(rules->evaluate(c.n), c.index);
	}
	EXPECT_TRUE(cap.reports().empty());
}

// The rules of the locale table against the same rules written in C++.
TEST(PluralRulesEvaluate, RulesOfRealLanguagesMatchTheirFormulas) {
	TranslationServer server;
	struct Case {
		const char *locale;
		int nplurals;
		std::function<int(int)> formula;
	};
	const Case cases[] = {
		{ "en", 2, [](int n) { return n != 1 ? 1 : 0; } },
		{ "fr", 2, [](int n) { return n > 1 ? 1 : 0; } },
		{ "ja", 1, [](int) { return 0; } },
		{ "ru", 3, [](int n) {
			 if (n % 10 == 1 && n % 100 != 11) {
				 return 0;
			 }
			 if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20)) {
				 return 1;
			 }
			 return 2;
		 } },
		{ "ar", 6, [](int n) {
			 if (n == 0) {
				 return 0;
			 }
			 if (n == 1) {
				 return 1;
			 }
			 if (n == 2) {
				 return 2;
			 }
			 if (n % 100 >= 3 && n % 100 <= 10) {
				 return 3;
			 }
			 if (n % 100 >= 11 && n % 100 <= 99) {
				 return 4;
			 }
			 return 5;
		 } },
		{ "cs", 3, [](int n) {
			 if (n == 1) {
				 return 0;
			 }
			 return (n >= 2 && n <= 4) ? 1 : 2;
		 } },
		{ "ro", 3, [](int n) {
			 if (n == 1) {
				 return 0;
			 }
			 return (n == 0 || (n % 100 > 0 && n % 100 < 20)) ? 1 : 2;
		 } },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.locale);
		const RulesPtr rules(PluralRules::parse(server.get_plural_rules(c.locale)));
		ASSERT_NE(rules, nullptr);
		EXPECT_EQ(rules->get_nplurals(), c.nplurals);
		for (int n = 0; n <= 200; n++) {
			ASSERT_EQ(rules->evaluate(n), c.formula(n)) << "n = " << n;
		}
	}
	EXPECT_TRUE(cap.reports().empty());
}

// A node that does not parse reports each time its count is computed, so
// the reports show which counts the cache still holds.
TEST(PluralRulesEvaluate, CacheKeepsTheMostRecentlyUsedCounts) {
	ErrorCapture cap;
	const RulesPtr rules = parse("nplurals=2; plural=n $ 1;");
	ASSERT_NE(rules, nullptr);

	for (int n = 0; n < PluralRules::RESULT_CACHE_CAPACITY; n++) {
		EXPECT_EQ(rules->evaluate(n), 0);
	}
	EXPECT_EQ(cap.reports().size(), 64u);
	cap.clear();

	// Cached: no report; 0 becomes the most recently used.
	EXPECT_EQ(rules->evaluate(0), 0);
	EXPECT_TRUE(cap.reports().empty());

	// The 65th count evicts the least recently used one, which is now 1.
	rules->evaluate(64);
	EXPECT_EQ(cap.reports().size(), 1u);
	cap.clear();
	rules->evaluate(0);
	rules->evaluate(64);
	EXPECT_TRUE(cap.reports().empty());
	rules->evaluate(1);
	EXPECT_EQ(cap.reports().size(), 1u);
}

TEST(PluralRulesEvaluate, FailingNodeYieldsZeroForTheCountsThatReachIt) {
	ErrorCapture cap;
	const RulesPtr rules = parse("nplurals=3; plural=n==1 ? 2 : n==2 ? (1 $ 1) : 1;");
	ASSERT_NE(rules, nullptr);

	EXPECT_EQ(rules->evaluate(1), 2);
	EXPECT_EQ(rules->evaluate(5), 1);
	EXPECT_TRUE(cap.reports().empty());

	EXPECT_EQ(rules->evaluate(2), 0);
	ASSERT_FALSE(cap.reports().empty());
	const ErrorCapture::Report &report = cap.reports().back();
	EXPECT_EQ(report.function, "_eq_test");
	EXPECT_EQ(report.error, "Condition \"err != OK\" is true. Returning: 0");
	// The branch's own parentheses are dropped before it is parsed.
	EXPECT_EQ(report.message.rfind("Cannot parse expression \"1 $ 1\". Error: ", 0), 0u) << report.message;
	EXPECT_GT(report.message.size(), std::string("Cannot parse expression \"1 $ 1\". Error: ").size());

	// The failed result is cached like any other: no second report.
	cap.clear();
	EXPECT_EQ(rules->evaluate(2), 0);
	EXPECT_TRUE(cap.reports().empty());
}

TEST(PluralRulesEvaluate, NodeThatFailsToExecuteYieldsZero) {
	ErrorCapture cap;
	const RulesPtr rules = parse("nplurals=2; plural=n==1 ? 1 : n.no_such_member;");
	ASSERT_NE(rules, nullptr);

	EXPECT_EQ(rules->evaluate(1), 1);
	EXPECT_TRUE(cap.reports().empty());

	EXPECT_EQ(rules->evaluate(3), 0);
	ASSERT_FALSE(cap.reports().empty());
	const ErrorCapture::Report &report = cap.reports().back();
	EXPECT_EQ(report.error, "Condition \"expr->has_execute_failed()\" is true. Returning: 0");
	EXPECT_EQ(report.message, "Cannot evaluate expression \"n.no_such_member\".");
}
