#include "core/math/color.h"

#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

const float NANF = std::numeric_limits<float>::quiet_NaN();

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

::testing::AssertionResult near(const Color &p_actual, const Color &p_expected, float p_tolerance = 1e-6f) {
	for (int i = 0; i < 4; i++) {
		if (!(std::fabs(p_actual[i] - p_expected[i]) <= p_tolerance)) {
			return ::testing::AssertionFailure() << text(p_actual) << " is not near " << text(p_expected);
		}
	}
	return ::testing::AssertionSuccess();
}

::testing::AssertionResult same(const Color &p_actual, const Color &p_expected) {
	if (p_actual.is_same(p_expected)) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << text(p_actual) << " is not exactly " << text(p_expected);
}

Color rgba8(int p_r, int p_g, int p_b, int p_a = 255) {
	return Color(p_r / 255.0f, p_g / 255.0f, p_b / 255.0f, p_a / 255.0f);
}

struct ExpectedReport {
	std::string function;
	std::string error;
	std::string message;
};

void expect_reports(const ErrorCapture &p_cap, const std::vector<ExpectedReport> &p_expected, const std::string &p_context) {
	ASSERT_EQ(p_cap.reports().size(), p_expected.size()) << p_context;
	for (size_t i = 0; i < p_expected.size(); i++) {
		const ErrorCapture::Report &r = p_cap.reports()[i];
		EXPECT_EQ(r.function, p_expected[i].function) << p_context;
		EXPECT_EQ(r.file, "core/math/color.cpp") << p_context;
		EXPECT_EQ(r.error, p_expected[i].error) << p_context;
		EXPECT_EQ(r.message, p_expected[i].message) << p_context;
		EXPECT_EQ(r.type, ERR_HANDLER_ERROR) << p_context;
	}
}

} // namespace

TEST(ColorValue, DefaultIsOpaqueBlackAndIndexesChannels) {
	const Color c;
	EXPECT_TRUE(same(c, Color(0, 0, 0, 1)));
	Color d(0.1f, 0.2f, 0.3f, 0.4f);
	EXPECT_EQ(d[0], 0.1f);
	EXPECT_EQ(d[1], 0.2f);
	EXPECT_EQ(d[2], 0.3f);
	EXPECT_EQ(d[3], 0.4f);
	d[3] = 0.9f;
	EXPECT_EQ(d.a, 0.9f);
	EXPECT_TRUE(same(Color(d, 0.5f), Color(0.1f, 0.2f, 0.3f, 0.5f)));
	EXPECT_TRUE(same(Color(2, -1, 0.5f), Color(2, -1, 0.5f, 1))); // nothing clamped
}

TEST(ColorHtml, ReadsEveryFormQuietly) {
	struct Case {
		const char *code;
		Color expected;
	};
	const Case cases[] = {
		{ "#FF8000", Color(1, 128 / 255.0f, 0, 1) },
		{ "ff8000", Color(1, 128 / 255.0f, 0, 1) },
		{ "f80", Color(1, 8 / 15.0f, 0, 1) },
		{ "#f80", Color(1, 8 / 15.0f, 0, 1) },
		{ "F808", Color(1, 8 / 15.0f, 0, 8 / 15.0f) },
		{ "#ff800080", Color(1, 128 / 255.0f, 0, 128 / 255.0f) },
		{ "80ff0080", Color(128 / 255.0f, 1, 0, 128 / 255.0f) },
		{ "F0A", Color(1, 0, 10 / 15.0f, 1) },
		{ "#fff", Color(1, 1, 1, 1) },
		{ "#0A0aA0", Color(10 / 255.0f, 10 / 255.0f, 160 / 255.0f, 1) },
		{ "", Color() }, // empty: Color() without a report
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_TRUE(same(Color::html(c.code), c.expected)) << c.code;
		EXPECT_TRUE(cap.reports().empty()) << c.code;
	}
}

TEST(ColorHtml, RefusesBadCodesWithTheirReports) {
	const std::string length = "Method/function failed. Returning: Color()";
	struct Case {
		String code;
		std::string error;
	};
	const Case cases[] = {
		{ "#", length },
		{ "#12", length },
		{ "12345", length },
		{ "#12345", length },
		{ "1234567", length },
		{ "#123456789", length },
		{ "##fff", "Condition \"r < 0.0f\" is true. Returning: Color()" }, // the second "#" is a digit
		{ "#1z0000", "Condition \"r < 0.0f\" is true. Returning: Color()" },
		{ "#1g0000", "Condition \"r < 0.0f\" is true. Returning: Color()" },
		{ "#fg0", "Condition \"g < 0.0f\" is true. Returning: Color()" },
		{ "#f0g0", "Condition \"b < 0.0f\" is true. Returning: Color()" },
		{ "fffg", "Condition \"a < 0.0f\" is true. Returning: Color()" },
		{ "00ff000g", "Condition \"a < 0.0f\" is true. Returning: Color()" },
		{ "00gg0000", "Condition \"g < 0.0f\" is true. Returning: Color()" },
		{ "0g0000", "Condition \"r < 0.0f\" is true. Returning: Color()" }, // a half-bad pair
		// Characters outside ASCII are never digits, whatever their low byte
		// (U+0141 ends in the code of "A", U+0146 in that of "F").
		{ String(U"\u0141A0000"), "Condition \"r < 0.0f\" is true. Returning: Color()" },
		{ String(U"ff\u0146"), "Condition \"b < 0.0f\" is true. Returning: Color()" },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_TRUE(same(Color::html(c.code), Color())) << text(c.code);
		expect_reports(cap, { { "html", c.error, "Invalid color code: " + text(c.code) + "." } }, text(c.code));
	}
}

TEST(ColorHtml, ValidityMatchesWhatHtmlAccepts) {
	struct Case {
		String code;
		bool valid;
	};
	const Case cases[] = {
		{ "#abc", true },
		{ "ABCD", true },
		{ "#a1b2c3", true },
		{ "A1B2C3D4", true },
		{ "", false },
		{ "#", false },
		{ "abcde", false },
		{ "#abcdef1", false },
		{ "#ggg", false },
		{ "##abc", false },
		{ " abc", false },
		{ String(U"\u0141BC"), false },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_EQ(Color::html_is_valid(c.code), c.valid) << text(c.code);
		EXPECT_TRUE(cap.reports().empty()) << text(c.code);
		// A valid code reads without a report, and only a valid one does.
		(void)Color::html(c.code);
		EXPECT_EQ(cap.reports().empty(), c.valid || c.code.is_empty()) << text(c.code);
	}
}

TEST(ColorHtml, WritesRoundedClampedLowerCaseDigits) {
	struct Case {
		Color color;
		const char *with_alpha;
		const char *without_alpha;
	};
	const Case cases[] = {
		{ Color(1, 0.5f, 0, 1), "ff8000ff", "ff8000" },
		{ Color(1.2f, -0.1f, 0.5f, 1), "ff0080ff", "ff0080" }, // 127.5 rounds up
		{ Color(1.5f, -1, 0, 0), "ff000000", "ff0000" },
		{ Color(NANF, 0.2f, 0.8f, 0.4f), "0033cc66", "0033cc" },
		{ Color(), "000000ff", "000000" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(text(c.color.to_html()), c.with_alpha);
		EXPECT_EQ(text(c.color.to_html(false)), c.without_alpha);
	}

	// Every 8-bit colour survives the trip through its code.
	for (int v = 0; v < 256; v += 5) {
		const Color c = rgba8(v, 255 - v, (v * 7) % 256, (v * 3) % 256);
		EXPECT_TRUE(same(Color::html(c.to_html()), c)) << v;
		EXPECT_TRUE(same(Color::html("#" + c.to_html(false)), Color(c, 1.0f))) << v;
	}
}

TEST(ColorNamed, FindsNamesWhateverTheirSpelling) {
	const int alice_blue = 0;
	const int dark_olive_green = 28;
	const int rebecca_purple = 113;
	const int web_gray = 137;
	struct Case {
		const char *name;
		int index;
	};
	const Case cases[] = {
		{ "ALICE_BLUE", alice_blue },
		{ "alice blue", alice_blue },
		{ "Alice-Blue", alice_blue },
		{ "aliceblue", alice_blue },
		{ "ALICE-BLUE", alice_blue },
		{ "a.l'i_c-e b l u e", alice_blue },
		{ "dark olive-green", dark_olive_green },
		{ "DARKOLIVEGREEN", dark_olive_green },
		{ "Rebecca Purple.", rebecca_purple },
		{ "web gray", web_gray },
		{ "lightgoldenrodyellow", -1 },
		{ "", -1 },
		{ "alice  blue!", -1 },
		{ "ALICE_BLUE_", alice_blue },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_EQ(Color::find_named_color(c.name), c.index) << c.name;
		EXPECT_TRUE(cap.reports().empty()) << c.name;
	}
	EXPECT_EQ(text(Color::get_named_color_name(dark_olive_green)), "DARK_OLIVE_GREEN");
	EXPECT_EQ(text(Color::get_named_color_name(rebecca_purple)), "REBECCA_PURPLE");
	EXPECT_EQ(text(Color::get_named_color_name(web_gray)), "WEB_GRAY");
}

TEST(ColorNamed, TableHoldsTheFixedColours) {
	ASSERT_EQ(Color::get_named_color_count(), 146);
	EXPECT_EQ(text(Color::get_named_color_name(0)), "ALICE_BLUE");
	EXPECT_EQ(text(Color::get_named_color_name(145)), "YELLOW_GREEN");

	struct Case {
		const char *name;
		uint32_t rgba;
	};
	const Case cases[] = {
		{ "ALICE_BLUE", 0xF0F8FFFF },
		{ "GRAY", 0xBEBEBEFF },
		{ "WEB_GRAY", 0x808080FF },
		{ "GREEN", 0x00FF00FF },
		{ "WEB_GREEN", 0x008000FF },
		{ "MAROON", 0xB03060FF },
		{ "WEB_MAROON", 0x800000FF },
		{ "PURPLE", 0xA020F0FF },
		{ "TRANSPARENT", 0xFFFFFF00 },
		{ "REBECCA_PURPLE", 0x663399FF },
		{ "YELLOW_GREEN", 0x9ACD32FF },
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(same(Color::named(c.name), Color::hex(c.rgba))) << c.name;
	}

	for (int i = 0; i < Color::get_named_color_count(); i++) {
		const String name = Color::get_named_color_name(i);
		// Every entry is found under its own name, and every channel is
		// exactly an 8-bit value over 255.
		EXPECT_EQ(Color::find_named_color(name), i) << text(name);
		const Color c = Color::get_named_color(i);
		EXPECT_TRUE(same(Color::hex(c.to_rgba32()), c)) << text(name);
		EXPECT_TRUE(same(Color::named(name), c)) << text(name);
		if (i > 0) {
			EXPECT_NE(text(name), text(Color::get_named_color_name(i - 1)));
		}
	}
}

TEST(ColorNamed, UnknownNamesAndIndicesAreReported) {
	{
		ErrorCapture cap;
		EXPECT_TRUE(same(Color::named("not-a colour"), Color()));
		expect_reports(cap, { { "named", "Method/function failed. Returning: Color()", "Invalid color name: not-a colour." } }, "named");
	}
	{
		ErrorCapture cap;
		const Color red = Color::named("RED");
		EXPECT_TRUE(same(Color::named("not a colour", red), red));
		EXPECT_TRUE(same(Color::named("dark olive-green", red), Color::hex(0x556B2FFF)));
		EXPECT_TRUE(cap.reports().empty());
	}
	struct Case {
		int index;
	};
	const Case cases[] = { { 146 }, { -1 }, { 1000 } };
	for (const Case &c : cases) {
		const std::string expected = "Index p_idx = " + std::to_string(c.index) + " is out of bounds (get_named_color_count() = 146).";
		{
			ErrorCapture cap;
			EXPECT_TRUE(same(Color::get_named_color(c.index), Color())) << c.index;
			expect_reports(cap, { { "get_named_color", expected, "" } }, "get_named_color");
		}
		{
			ErrorCapture cap;
			EXPECT_TRUE(Color::get_named_color_name(c.index).is_empty()) << c.index;
			expect_reports(cap, { { "get_named_color_name", expected, "" } }, "get_named_color_name");
		}
	}
}

TEST(ColorFromString, CodeThenNameThenDefaultWithoutReports) {
	const Color black = Color::named("BLACK");
	const Color fallback(0.25f, 0.5f, 0.75f, 0.125f);
	struct Case {
		const char *text;
		Color def;
		Color expected;
	};
	const Case cases[] = {
		{ "#FF0000", black, Color(1, 0, 0, 1) },
		{ "red", black, Color::hex(0xFF0000FF) },
		{ "Alice-Blue", black, Color::hex(0xF0F8FFFF) },
		{ "add", black, Color(10 / 15.0f, 13 / 15.0f, 13 / 15.0f, 1) }, // a code, not a name
		{ "neither", black, black },
		{ "#ggg", fallback, fallback },
		{ "#12345", fallback, fallback },
		{ "", fallback, fallback },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_TRUE(same(Color::from_string(c.text, c.def), c.expected)) << c.text;
		EXPECT_TRUE(cap.reports().empty()) << c.text;
	}
}

TEST(ColorPacking, EveryLayoutPlacesItsFields) {
	struct Case {
		Color color;
		uint32_t rgba32, argb32, abgr32;
		uint64_t rgba64, argb64, abgr64;
	};
	const Case cases[] = {
		{ Color(1, 0, 0, 1), 0xFF0000FF, 0xFFFF0000, 0xFF0000FF, 0xFFFF00000000FFFF, 0xFFFFFFFF00000000, 0xFFFF00000000FFFF },
		{ Color(0.2f, 0.4f, 0.6f, 0.8f), 0x336699CC, 0xCC336699, 0xCC996633, 0x333366669999CCCC, 0xCCCC333366669999, 0xCCCC999966663333 },
		{ Color(1, 1, 1, 1), 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF },
		// Halves round away from zero: 0.5 * 255 = 127.5 and 0.5 * 65535 = 32767.5.
		{ Color(0.5f, 0, 0, 0), 0x80000000, 0x00800000, 0x00000080, 0x8000000000000000, 0x0000800000000000, 0x0000000000008000 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text(c.color));
		EXPECT_EQ(c.color.to_rgba32(), c.rgba32);
		EXPECT_EQ(c.color.to_argb32(), c.argb32);
		EXPECT_EQ(c.color.to_abgr32(), c.abgr32);
		EXPECT_EQ(c.color.to_rgba64(), c.rgba64);
		EXPECT_EQ(c.color.to_argb64(), c.argb64);
		EXPECT_EQ(c.color.to_abgr64(), c.abgr64);
	}

	// A channel outside 0..1 stays in its own field.
	const Color over(2.0f, -1.0f, NANF, 1.0f);
	EXPECT_EQ(over.to_rgba32() & 0x0000FFFF, 0x000000FFu);
	EXPECT_EQ(over.to_rgba64() & 0xFFFFFFFF, 0x0000FFFFu);
}

TEST(ColorPacking, IntegerSourcesReadTheirFields) {
	EXPECT_TRUE(same(Color::hex(0xFF0000FF), Color(1, 0, 0, 1)));
	EXPECT_TRUE(same(Color::hex(0x336699CC), rgba8(0x33, 0x66, 0x99, 0xCC)));
	EXPECT_TRUE(same(Color::hex64(0xFFFF00008000FFFF), Color(1, 0, 32768 / 65535.0f, 1)));
	EXPECT_TRUE(same(Color::from_rgba8(0x33, 0x66, 0x99, 0xCC), rgba8(0x33, 0x66, 0x99, 0xCC)));
	EXPECT_TRUE(same(Color::from_rgba8(300, 0, 0), Color(300 / 255.0f, 0, 0, 1))); // not clamped
	EXPECT_TRUE(same(Color::from_rgba8(-255, 0, 0, 0), Color(-1, 0, 0, 0)));

	// Every 8-bit and 16-bit value comes back from its packing.
	for (uint32_t v = 0; v < 256; v++) {
		const Color c = rgba8(v, 255 - v, v ^ 0x5A, (v * 7) & 0xFF);
		ASSERT_TRUE(same(Color::hex(c.to_rgba32()), c)) << v;
	}
	for (uint64_t v = 0; v < 65536; v += 257 * 3) {
		const uint64_t packed = (v << 48) | ((65535 - v) << 32) | (v << 16) | 0x1234;
		EXPECT_EQ(Color::hex64(packed).to_rgba64(), packed) << v;
	}

	struct Rgbe {
		uint32_t r, g, b, e;
		Color expected;
	};
	const Rgbe rgbe[] = {
		{ 256, 0, 0, 15, Color(0.5f, 0, 0, 1) },
		{ 1, 2, 3, 24, Color(1, 2, 3, 1) },
		{ 511, 511, 511, 31, Color(511 * 128.0f, 511 * 128.0f, 511 * 128.0f, 1) },
		{ 1, 0, 0, 0, Color(std::ldexp(1.0f, -24), 0, 0, 1) },
		{ 0, 0, 0, 31, Color(0, 0, 0, 1) },
	};
	for (const Rgbe &c : rgbe) {
		const uint32_t packed = c.r | (c.g << 9) | (c.b << 18) | (c.e << 27);
		EXPECT_TRUE(same(Color::from_rgbe9995(packed), c.expected)) << packed;
	}
}

TEST(ColorHsv, ReadsAndBuildsHueSaturationValue) {
	struct Read {
		Color color;
		float h, s, v;
	};
	const Read reads[] = {
		{ Color(1, 0, 0), 0, 1, 1 },
		{ Color(0, 1, 0), 1 / 3.0f, 1, 1 },
		{ Color(0, 0, 1), 2 / 3.0f, 1, 1 },
		{ Color(1, 0, 1), 5 / 6.0f, 1, 1 }, // red is the maximum, negative raw hue
		{ Color(0, 0, 0), 0, 0, 0 },
		{ Color(0.5f, 0.5f, 0.5f), 0, 0, 0.5f },
		{ Color(0.5f, 0.25f, 0), 1 / 12.0f, 1, 0.5f },
	};
	for (const Read &r : reads) {
		SCOPED_TRACE(text(r.color));
		EXPECT_NEAR(r.color.get_h(), r.h, 1e-6f);
		EXPECT_NEAR(r.color.get_s(), r.s, 1e-6f);
		EXPECT_NEAR(r.color.get_v(), r.v, 1e-6f);
	}

	struct Build {
		float h, s, v, alpha;
		Color expected;
	};
	const Build builds[] = {
		{ 0, 0, 0.5f, 1, Color(0.5f, 0.5f, 0.5f, 1) },
		{ 0.7f, 0, 0.25f, 0.5f, Color(0.25f, 0.25f, 0.25f, 0.5f) }, // grey whatever the hue
		{ 1, 1, 1, 1, Color(1, 0, 0, 1) }, // hue 1 wraps to 0
		{ 1 / 6.0f, 1, 1, 1, Color(1, 1, 0, 1) },
		{ 0.5f, 1, 1, 1, Color(0, 1, 1, 1) },
		{ 0.75f, 0.5f, 0.8f, 0.3f, Color(0.6f, 0.4f, 0.8f, 0.3f) },
		{ 11 / 12.0f, 1, 1, 1, Color(1, 0, 0.5f, 1) },
		// A negative hue takes the last sector with its own fraction.
		{ -0.25f, 1, 1, 1, Color(1, 0, 0.5f, 1) },
	};
	for (const Build &b : builds) {
		SCOPED_TRACE(b.h);
		EXPECT_TRUE(near(Color::from_hsv(b.h, b.s, b.v, b.alpha), b.expected, 1e-6f));
		Color c(9, 9, 9, 9);
		c.set_hsv(b.h, b.s, b.v, b.alpha);
		EXPECT_TRUE(near(c, b.expected, 1e-6f));
	}

	const Color round_trip[] = { Color(0.8f, 0.3f, 0.2f, 0.5f), Color(0.1f, 0.6f, 0.9f), Color(0.5f, 0.5f, 0.1f), Color(0.3f, 0.2f, 0.7f), Color(0.9f, 0.1f, 0.6f, 0) };
	for (const Color &c : round_trip) {
		EXPECT_TRUE(near(Color::from_hsv(c.get_h(), c.get_s(), c.get_v(), c.a), c, 1e-6f));
	}
}

TEST(ColorOkHsl, ReadsBuildsAndRoundTrips) {
	// Reference points of the Okhsl space.
	struct Read {
		Color color;
		float h, s, l;
	};
	const Read reads[] = {
		{ Color(1, 0, 0), 0.081205f, 1, 0.568085f },
		{ Color(0, 0, 1), 0.733478f, 1, 0.366565f },
		{ Color(0, 0, 0), 0, 0, 0 },
		{ Color(1, 1, 1), 0, 0, 1 },
		{ Color(0.5f, 0.5f, 0.5f), 0, 0, 0.533760f },
	};
	for (const Read &r : reads) {
		SCOPED_TRACE(text(r.color));
		ErrorCapture cap;
		// Grey hues are meaningless: only check they stay in range.
		if (r.color.get_s() != 0.0f) {
			EXPECT_NEAR(r.color.get_ok_hsl_h(), r.h, 1e-4f);
		} else {
			EXPECT_GE(r.color.get_ok_hsl_h(), 0.0f);
			EXPECT_LE(r.color.get_ok_hsl_h(), 1.0f);
		}
		EXPECT_NEAR(r.color.get_ok_hsl_s(), r.s, 1e-3f);
		EXPECT_NEAR(r.color.get_ok_hsl_l(), r.l, 1e-4f);
		EXPECT_TRUE(cap.reports().empty());
	}

	// Lightness 1 and 0 are exactly white and black; results are clamped.
	EXPECT_TRUE(same(Color::from_ok_hsl(0.3f, 0.7f, 1.0f, 0.5f), Color(1, 1, 1, 0.5f)));
	EXPECT_TRUE(same(Color::from_ok_hsl(0.3f, 0.7f, 0.0f), Color(0, 0, 0, 1)));
	EXPECT_TRUE(same(Color::from_ok_hsl(0.3f, 0.7f, 0.5f, 2.0f).clamp(), Color::from_ok_hsl(0.3f, 0.7f, 0.5f, 2.0f)));
	EXPECT_EQ(Color::from_ok_hsl(0.3f, 0.7f, 0.5f, 2.0f).a, 1.0f);
	EXPECT_EQ(Color::from_ok_hsl(0.3f, 0.7f, 0.5f, -1.0f).a, 0.0f);
	const Color over = Color::from_ok_hsl(0.1f, 5.0f, 0.5f); // saturation past the gamut
	EXPECT_TRUE(same(over.clamp(), over));

	const Color round_trip[] = { Color(0.8f, 0.3f, 0.2f, 0.5f), Color(0.1f, 0.6f, 0.9f), Color(0.5f, 0.5f, 0.1f), Color(0.3f, 0.2f, 0.7f), Color(1, 0, 0), Color(0.05f, 0.1f, 0.02f) };
	for (const Color &c : round_trip) {
		Color back(0, 0, 0, 0);
		back.set_ok_hsl(c.get_ok_hsl_h(), c.get_ok_hsl_s(), c.get_ok_hsl_l(), c.a);
		EXPECT_TRUE(near(back, c, 2e-3f));
	}
}

TEST(ColorOkHsv, BuildsFromHueSaturationValue) {
	const float red_hue = Color(1, 0, 0).get_ok_hsl_h();
	EXPECT_TRUE(near(Color::from_ok_hsv(red_hue, 1, 1), Color(1, 0, 0), 2e-3f));
	EXPECT_TRUE(near(Color::from_ok_hsv(0.4f, 0, 1, 0.25f), Color(1, 1, 1, 0.25f), 1e-5f));
	// Value 0 is black whatever the hue and saturation.
	const float hues[] = { 0.0f, 0.3f, 0.9f };
	for (float h : hues) {
		EXPECT_TRUE(same(Color::from_ok_hsv(h, 0.6f, 0.0f), Color(0, 0, 0, 1))) << h;
		Color c;
		c.set_ok_hsv(h, 1.0f, 0.0f, 0.5f);
		EXPECT_TRUE(same(c, Color(0, 0, 0, 0.5f))) << h;
	}
	// Lower value darkens along the same hue.
	const Color dim = Color::from_ok_hsv(0.6f, 0.8f, 0.5f);
	const Color bright = Color::from_ok_hsv(0.6f, 0.8f, 1.0f);
	EXPECT_LT(dim.get_v(), bright.get_v());
	EXPECT_NEAR(dim.get_ok_hsl_h(), bright.get_ok_hsl_h(), 1e-3f);
	EXPECT_TRUE(same(bright.clamp(), bright));
}

TEST(ColorSrgb, TransferFunctionsAndTheirInverse) {
	struct Case {
		float srgb;
		float linear;
	};
	const Case cases[] = {
		{ 0, 0 },
		{ 1, 1 },
		{ 0.04f, 0.04f / 12.92f }, // linear segment
		{ 0.04045f, 0.0031308f }, // where the segments meet
		{ 0.5f, 0.21404114f },
		{ 0.2f, 0.033104767f },
		{ 0.8f, 0.6038274f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.srgb);
		const Color lin = Color(c.srgb, c.srgb, c.srgb, 0.3f).srgb_to_linear();
		EXPECT_NEAR(lin.r, c.linear, 2e-6f);
		EXPECT_EQ(lin.a, 0.3f);
		const Color back = Color(c.linear, 0, 1, 0.7f).linear_to_srgb();
		EXPECT_NEAR(back.r, c.srgb, 2e-6f);
		EXPECT_EQ(back.a, 0.7f);
	}
	for (int i = 0; i <= 100; i++) {
		const float v = i / 100.0f;
		const Color c(v, 1 - v, v * v, 1);
		EXPECT_TRUE(near(c.srgb_to_linear().linear_to_srgb(), c, 2e-6f)) << v;
	}
}

TEST(ColorArithmetic, InterpolationBlendingAndInversion) {
	const Color from(0.2f, 0.4f, 0.6f, 0.8f);
	const Color to(1, 0, 1, 0);
	EXPECT_TRUE(near(from.lerp(to, 0.5f), Color(0.6f, 0.2f, 0.8f, 0.4f)));
	EXPECT_TRUE(near(from.lerp(to, 2.0f), Color(1.8f, -0.4f, 1.4f, -0.8f))); // extrapolates
	EXPECT_TRUE(same(from.lerp(to, 0.0f), from));

	EXPECT_TRUE(near(from.darkened(0.5f), Color(0.1f, 0.2f, 0.3f, 0.8f)));
	EXPECT_TRUE(near(from.lightened(0.5f), Color(0.6f, 0.7f, 0.8f, 0.8f)));
	EXPECT_TRUE(near(from.darkened(-1.0f), Color(0.4f, 0.8f, 1.2f, 0.8f))); // not clamped

	struct Blend {
		Color under, over, expected;
	};
	const Blend blends[] = {
		{ Color(1, 0, 0, 1), Color(0, 0, 1, 0.5f), Color(0.5f, 0, 0.5f, 1) },
		{ Color(1, 0, 0, 0), Color(0, 0, 1, 0), Color(0, 0, 0, 0) },
		{ Color(1, 0, 0, 0.5f), Color(0, 1, 0, 0.5f), Color(1 / 3.0f, 2 / 3.0f, 0, 0.75f) },
		{ Color(1, 1, 1, 1), Color(0.2f, 0.3f, 0.4f, 1), Color(0.2f, 0.3f, 0.4f, 1) },
		{ Color(0.2f, 0.3f, 0.4f, 0.6f), Color(1, 1, 1, 0), Color(0.2f, 0.3f, 0.4f, 0.6f) },
	};
	for (const Blend &b : blends) {
		EXPECT_TRUE(near(b.under.blend(b.over), b.expected)) << text(b.under) << " under " << text(b.over);
	}

	EXPECT_TRUE(near(from.inverted(), Color(0.8f, 0.6f, 0.4f, 0.8f)));
	Color in_place = from;
	in_place.invert();
	EXPECT_TRUE(same(in_place, from.inverted()));
	EXPECT_TRUE(same(-Color(0.25f, 0.5f, 0.75f, 1), Color(0.75f, 0.5f, 0.25f, 0))); // alpha too
	EXPECT_TRUE(same(-Color(2, -1, 0, 1), Color(-1, 2, 1, 0)));

	EXPECT_TRUE(same(Color(1.5f, -0.5f, 0.5f, 2).clamp(), Color(1, 0, 0.5f, 1)));
	EXPECT_TRUE(same(Color(0.1f, 0.9f, 0.5f, 0.5f).clamp(Color(0.2f, 0.2f, 0.2f, 0.2f), Color(0.8f, 0.8f, 0.8f, 0.8f)), Color(0.2f, 0.8f, 0.5f, 0.5f)));
	// The low bound is tested first, so it wins when the bounds cross.
	EXPECT_TRUE(same(Color(0.5f, 0.5f, 0.5f, 0.5f).clamp(Color(0.9f, 0.9f, 0.9f, 0.9f), Color(0.1f, 0.1f, 0.1f, 0.1f)), Color(0.9f, 0.9f, 0.9f, 0.9f)));

	EXPECT_FLOAT_EQ(Color(1, 1, 1, 0).get_luminance(), 1.0f);
	EXPECT_FLOAT_EQ(Color(0, 1, 0).get_luminance(), 0.7152f);
	EXPECT_FLOAT_EQ(Color(0.5f, 0.2f, 1).get_luminance(), 0.2126f * 0.5f + 0.7152f * 0.2f + 0.0722f);

	EXPECT_TRUE(same(Color(1, 1, 1, 1) + Color(0.5f, 0, 0, 0.5f), Color(1.5f, 1, 1, 1.5f)));
	EXPECT_TRUE(same(Color(0, 0, 0, 1) - Color(1, 1, 1, 1), Color(-1, -1, -1, 0)));
	EXPECT_TRUE(same(Color(1, 1, 1, 1) * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f)));
	EXPECT_TRUE(same(0.5f * Color(1, 1, 1, 1), Color(0.5f, 0.5f, 0.5f, 0.5f)));
	EXPECT_TRUE(same(Color(0.5f, 1, 1, 0.5f) * Color(0.5f, 0.5f, 1, 0.5f), Color(0.25f, 0.5f, 1, 0.25f)));
	EXPECT_TRUE(same(Color(1, 1, 1, 1) / 2.0f, Color(0.5f, 0.5f, 0.5f, 0.5f)));
	EXPECT_TRUE(same(Color(1, 1, 1, 1) / Color(2, 4, 1, 0.5f), Color(0.5f, 0.25f, 1, 2)));
	Color acc(0.5f, 0.5f, 0.5f, 0.5f);
	acc += Color(0.5f, 0, 0, 0);
	acc -= Color(0, 0.5f, 0, 0);
	acc *= 2.0f;
	acc /= Color(1, 1, 2, 1);
	EXPECT_TRUE(same(acc, Color(2, 0, 0.5f, 1)));
}

TEST(ColorCompare, ApproximateExactAndNanAware) {
	const Color c(0.5f, 0.25f, 1, 1);
	EXPECT_TRUE(c.is_equal_approx(Color(0.500004f, 0.25f, 1, 1)));
	EXPECT_FALSE(c.is_equal_approx(Color(0.5f, 0.25f, 1, 0.9999f)));
	EXPECT_FALSE(c.is_equal_approx(Color(0.5f, 0.2501f, 1, 1)));
	EXPECT_TRUE(c == Color(0.5f, 0.25f, 1, 1));
	EXPECT_TRUE(c != Color(0.5f, 0.25f, 1, 0.5f));

	const Color n(NANF, 0, 0, 1);
	EXPECT_FALSE(n == n);
	EXPECT_TRUE(n.is_same(n));
	EXPECT_FALSE(n.is_equal_approx(n));
	EXPECT_FALSE(n.is_same(Color(0, 0, 0, 1)));
	EXPECT_FALSE(Color(0, 0, 0, 1).is_same(n));
}

TEST(ColorText, FourDecimalsWithOneKept) {
	struct Case {
		Color color;
		const char *expected;
	};
	const Case cases[] = {
		{ Color(1, 0.5f, 0.25f, 1), "(1.0, 0.5, 0.25, 1.0)" },
		{ Color(), "(0.0, 0.0, 0.0, 1.0)" },
		{ Color(0.123456f, -0.5f, 2, 0.00004f), "(0.1235, -0.5, 2.0, 0.0)" },
		{ Color(1 / 3.0f, 255, -1, 0.99996f), "(0.3333, 255.0, -1.0, 1.0)" },
		{ Color(NANF, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 0.1f), "(nan, inf, -inf, 0.1)" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(text(c.color), c.expected);
	}
}
