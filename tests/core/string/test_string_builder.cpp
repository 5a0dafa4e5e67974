#include "core/string/string_builder.h"

#include <gtest/gtest.h>

TEST(StringBuilder, NothingOrOnlyEmptyTextGivesTheEmptyString) {
	StringBuilder nothing;
	EXPECT_TRUE(nothing.as_string().is_empty());

	StringBuilder only_empty;
	only_empty.append(String());
	only_empty.append("");
	only_empty.append(String(""));
	const String joined = only_empty.as_string();
	EXPECT_TRUE(joined.is_empty());
	EXPECT_EQ(joined, String());
}

TEST(StringBuilder, JoinsStringsAndCStringsInAppendOrder) {
	StringBuilder sb;
	sb.append(String("ab"));
	sb.append("c");
	sb.append("");
	sb.append(String());
	sb.append(String("d"));
	const String joined = sb.as_string();
	EXPECT_EQ(joined, "abcd");
	EXPECT_EQ(joined.length(), 4);
	EXPECT_EQ(joined.get_data()[4], U'\0');

	// Interleaving with several of each kind keeps the order of appends, not
	// of kinds.
	StringBuilder mixed;
	mixed.append("1");
	mixed.append("2");
	mixed.append(String(U"\u03B1\u03B2"));
	mixed.append("3");
	mixed.append(String(U"\U0001F600"));
	mixed.append(String("4"));
	EXPECT_EQ(mixed.as_string(), String(U"12\u03B1\u03B23\U0001F6004"));
}

TEST(StringBuilder, CStringBytesBecomeCharactersOfTheSameValue) {
	StringBuilder sb;
	sb.append("caf\xE9 \xFF\x80");
	EXPECT_EQ(sb.as_string(), String(U"caf\u00E9 \u00FF\u0080"));
}

TEST(StringBuilder, JoiningTwiceOrAfterMoreAppendsKeepsEverything) {
	String shared = "shared";
	StringBuilder sb;
	sb.append(shared);
	sb.append("-lit");
	const String first = sb.as_string();
	EXPECT_EQ(first, "shared-lit");
	EXPECT_EQ(sb.as_string(), first);

	// The builder shares the String: changing the caller's copy afterwards
	// must not reach the builder's.
	shared += "!";
	sb.append(String("+more"));
	EXPECT_EQ(sb.as_string(), "shared-lit+more");
	EXPECT_EQ(first, "shared-lit");
}

TEST(StringBuilder, ManyAppendsGrowTheVectors) {
	StringBuilder sb;
	String expected;
	for (int i = 0; i < 1000; i++) {
		if (i % 3 == 0) {
			sb.append("x");
			expected += "x";
		} else {
			const String n = String::num_int64(i);
			sb.append(n);
			expected += n;
		}
	}
	EXPECT_EQ(sb.as_string(), expected);
}
