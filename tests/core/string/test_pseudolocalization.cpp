#include "core/string/pseudolocalization.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

std::string utf8(const String &p_str) {
	return p_str.to_utf8().get_data();
}

std::string pseudo(const Pseudolocalization &p_pseudo, const char32_t *p_message) {
	return utf8(String(p_pseudo.pseudolocalize(StringName(String(p_message)))));
}

// Only the step under test: the accent step is on by default.
Pseudolocalization without_accents() {
	Pseudolocalization p;
	p.set_pseudolocalization_accents_enabled(false);
	return p;
}

} // namespace

TEST(Pseudolocalization, DefaultsAndSettersStoreValuesUnchanged) {
	Pseudolocalization p;
	EXPECT_FALSE(p.is_pseudolocalization_enabled());
	EXPECT_TRUE(p.is_pseudolocalization_accents_enabled());
	EXPECT_FALSE(p.is_pseudolocalization_double_vowels_enabled());
	EXPECT_FALSE(p.is_pseudolocalization_fake_bidi_enabled());
	EXPECT_FALSE(p.is_pseudolocalization_override_enabled());
	EXPECT_TRUE(p.is_pseudolocalization_skip_placeholders_enabled());
	EXPECT_EQ(p.get_pseudolocalization_expansion_ratio(), 0.0f);
	EXPECT_EQ(utf8(p.get_pseudolocalization_prefix()), "[");
	EXPECT_EQ(utf8(p.get_pseudolocalization_suffix()), "]");

	// No range check and no clamping.
	p.set_pseudolocalization_expansion_ratio(-3.5f);
	EXPECT_EQ(p.get_pseudolocalization_expansion_ratio(), -3.5f);
	p.set_pseudolocalization_expansion_ratio(1000.25f);
	EXPECT_EQ(p.get_pseudolocalization_expansion_ratio(), 1000.25f);
}

TEST(Pseudolocalization, EnabledSwitchIsNotReadByPseudolocalize) {
	Pseudolocalization p;
	ASSERT_FALSE(p.is_pseudolocalization_enabled());
	EXPECT_EQ(pseudo(p, U"Hello"), utf8(U"[\u0124\u00E9\u0142\u0142\u00F4]"));
	p.set_pseudolocalization_enabled(true);
	EXPECT_EQ(pseudo(p, U"Hello"), utf8(U"[\u0124\u00E9\u0142\u0142\u00F4]"));
}

TEST(Pseudolocalization, EmptyMessageIsReturnedWithoutPrefixOrSuffix) {
	Pseudolocalization p;
	p.set_pseudolocalization_fake_bidi_enabled(true);
	p.set_pseudolocalization_expansion_ratio(2.0f);
	const StringName result = p.pseudolocalize(StringName());
	EXPECT_TRUE(result.is_empty());
}

TEST(PseudolocalizationAccents, EveryAsciiLetterHasItsReplacement) {
	Pseudolocalization p;
	const std::string expected = utf8(String(
			U"[\u00C5\u00DF\u00C7\u00D0\u00C9F\u0301\u011C\u0124\u0128\u0134\u0138\u0141\u1E3E"
			U"\u0439\u00D6\u1E54Q\u0301\u0158\u015C\u0166\u0168\u1E7C\u0174X\u0301\u0178\u017D"
			U"\u00E1\u1E05\u0107d\u0301\u00E9f\u0301\u01F5h\u0300\u00ED\u01F0\u1E31\u0142m\u0300"
			U"\u1F75\u00F4\u1E55q\u0301\u0155\u0161\u0167\u00FC\u1E7D\u0175x\u0301\u00FD\u017A]"));
	EXPECT_EQ(pseudo(p, U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"), expected);
}

TEST(PseudolocalizationAccents, OtherCharactersAndPlaceholdersAreKept) {
	Pseudolocalization p;
	EXPECT_EQ(pseudo(p, U"Hello"), utf8(U"[\u0124\u00E9\u0142\u0142\u00F4]"));
	EXPECT_EQ(pseudo(p, U"Open %s"), utf8(U"[\u00D6\u1E55\u00E9\u1F75 %s]"));
	// Digits, punctuation, already accented and non-Latin letters have no row.
	EXPECT_EQ(pseudo(p, U"1.5! \u00E9\u03B1@[`{"), utf8(U"[1.5! \u00E9\u03B1@[`{]"));
	// Each of the seven placeholder letters; "%%", "%5d" and "{0}" are text.
	EXPECT_EQ(pseudo(p, U"%s%c%d%o%x%X%f"), "[%s%c%d%o%x%X%f]");
	EXPECT_EQ(pseudo(p, U"%% %5d {0} %a"), utf8(U"[%% %5d\u0301 {0} %\u00E1]"));
	// A "%" at the very end has nothing after it.
	EXPECT_EQ(pseudo(p, U"s%"), utf8(U"[\u0161%]"));

	p.set_pseudolocalization_skip_placeholders_enabled(false);
	EXPECT_EQ(pseudo(p, U"%s"), utf8(U"[%\u0161]"));
}

TEST(PseudolocalizationMasking, EverythingButPlaceholdersBecomesStars) {
	Pseudolocalization p = without_accents();
	p.set_pseudolocalization_override_enabled(true);
	EXPECT_EQ(pseudo(p, U"100%"), "[****]");
	EXPECT_EQ(pseudo(p, U"%d%"), "[%d*]");
	EXPECT_EQ(pseudo(p, U"a\nb \u00E9"), "[*****]");

	p.set_pseudolocalization_skip_placeholders_enabled(false);
	EXPECT_EQ(pseudo(p, U"%s"), "[**]");

	// The stars are no letters: with accents on too only placeholders survive.
	Pseudolocalization with_accents;
	with_accents.set_pseudolocalization_override_enabled(true);
	EXPECT_EQ(pseudo(with_accents, U"Hi %s!"), "[***%s*]");
}

TEST(PseudolocalizationVowels, AsciiVowelsAreDoubled) {
	Pseudolocalization p = without_accents();
	p.set_pseudolocalization_double_vowels_enabled(true);
	EXPECT_EQ(pseudo(p, U"Audio"), "[AAuudiioo]");
	EXPECT_EQ(pseudo(p, U"yes EIOU"), "[yees EEIIOOUU]");
	EXPECT_EQ(pseudo(p, U"\u00E9t\u00E9"), utf8(U"[\u00E9t\u00E9]"));
	EXPECT_EQ(pseudo(p, U"%o %a"), "[%o %aa]");

	p.set_pseudolocalization_skip_placeholders_enabled(false);
	EXPECT_EQ(pseudo(p, U"%o"), "[%oo]");
}

TEST(PseudolocalizationBidi, TextIsWrappedInOverridesPerLineAndAroundPlaceholders) {
	Pseudolocalization p = without_accents();
	p.set_pseudolocalization_fake_bidi_enabled(true);
	EXPECT_EQ(pseudo(p, U"ab"), utf8(U"[\u202Eab\u202C]"));
	EXPECT_EQ(pseudo(p, U"a\nb"), utf8(U"[\u202Ea\u202C\n\u202Eb\u202C]"));
	EXPECT_EQ(pseudo(p, U"x%sy"), utf8(U"[\u202Ex\u202C%s\u202Ey\u202C]"));
	EXPECT_EQ(pseudo(p, U"%d\n"), utf8(U"[\u202E\u202C%d\u202E\u202C\n\u202E\u202C]"));

	p.set_pseudolocalization_skip_placeholders_enabled(false);
	EXPECT_EQ(pseudo(p, U"x%sy"), utf8(U"[\u202Ex%sy\u202C]"));
}

TEST(PseudolocalizationPadding, UnderscoresFollowTheLengthOfTheMessageAsGiven) {
	struct Case {
		float ratio;
		const char32_t *message;
		bool double_vowels;
		const char *expected;
	};
	const Case cases[] = {
		{ 0.5f, U"Hello", false, "[_Hello_]" }, // 1.25 -> 1
		{ 1.0f, U"Hello", false, "[__Hello__]" }, // 2.5 -> 2
		{ 0.3f, U"Hello", false, "[Hello]" }, // 0.75 -> 0
		{ 2.0f, U"ab", false, "[__ab__]" },
		// 5 characters given, 9 after doubling: the padding follows the 5.
		{ 1.0f, U"Audio", true, "[__AAuudiioo__]" },
	};
	for (const Case &c : cases) {
		Pseudolocalization p = without_accents();
		p.set_pseudolocalization_expansion_ratio(c.ratio);
		p.set_pseudolocalization_double_vowels_enabled(c.double_vowels);
		EXPECT_EQ(pseudo(p, c.message), c.expected) << "ratio " << c.ratio;
	}
}

TEST(PseudolocalizationPadding, PrefixAndSuffixAreTheCallersTexts) {
	Pseudolocalization p = without_accents();
	p.set_pseudolocalization_prefix(String(U"\u00AB "));
	p.set_pseudolocalization_suffix("");
	p.set_pseudolocalization_expansion_ratio(1.0f);
	EXPECT_EQ(pseudo(p, U"Quit"), utf8(U"\u00AB __Quit__"));
}

TEST(PseudolocalizationPadding, NegativeRatioReportsAndAddsNoPadding) {
	Pseudolocalization p = without_accents();
	p.set_pseudolocalization_expansion_ratio(-1.0f);
	ErrorCapture cap;
	EXPECT_EQ(pseudo(p, U"Hello"), "[Hello]");
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].message, "Parameter count should be a positive number.");
}

TEST(PseudolocalizationPadding, NotANumberRatioAddsNoPadding) {
	Pseudolocalization p = without_accents();
	p.set_pseudolocalization_expansion_ratio(std::nanf(""));
	ErrorCapture cap;
	EXPECT_EQ(pseudo(p, U"Hello"), "[Hello]");
	EXPECT_TRUE(cap.reports().empty());
}

TEST(Pseudolocalization, AllStepsTogetherRunInOrder) {
	Pseudolocalization p;
	p.set_pseudolocalization_double_vowels_enabled(true);
	p.set_pseudolocalization_fake_bidi_enabled(true);
	p.set_pseudolocalization_expansion_ratio(1.0f); // 11 characters: 5 underscores a side
	EXPECT_EQ(pseudo(p, U"Audio %d\nok"),
			utf8(U"[_____\u202E\u00C5\u00C5\u00FC\u00FCd\u0301\u00ED\u00ED\u00F4\u00F4 \u202C%d\u202E\u202C\n"
				 U"\u202E\u00F4\u00F4\u1E31\u202C_____]"));

	// Masking runs first, so the line feed is gone before the bidi step.
	p.set_pseudolocalization_override_enabled(true);
	EXPECT_EQ(pseudo(p, U"Audio %d\nok"), utf8(U"[_____\u202E******\u202C%d\u202E***\u202C_____]"));
}
