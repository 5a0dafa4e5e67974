#include "core/io/json.h"

#include "core/variant/variant.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

std::string str(const String &p_str) {
	return std::string(p_str.to_utf8().get_data());
}

std::string compact(const Variant &p_value, bool p_sort_keys = true, bool p_full_precision = false) {
	return str(JSON::stringify(p_value, "", p_sort_keys, p_full_precision));
}

} // namespace

TEST(JSONStringify, Scalars) {
	struct Case {
		Variant value;
		const char *expected;
		const char *expected_full_precision;
	};
	ErrorCapture cap;
	const Case cases[] = {
		{ Variant(), "null", "null" },
		{ true, "true", "true" },
		{ -7, "-7", "-7" },
		{ 1.0, "1.0", "1.0" },
		{ -0.0, "0.0", "0.0" },
		{ 0.1, "0.1", "0.1" },
		{ 1.0 / 3.0, "0.333333333333333", "0.3333333333333333" },
		{ 123.456, "123.456", "123.456" },
		{ 1e20, "100000000000000000000.0", "1e+20" },
		{ 1e-40, "0.0", "1e-40" },
		{ std::numeric_limits<double>::infinity(), "1e99999", "1e99999" },
		{ -std::numeric_limits<double>::infinity(), "-1e99999", "-1e99999" },
		// Everything else is its text form as a JSON string.
		{ String(U"q\"b\\n\n/\u00e9"), "\"q\\\"b\\\\n\\n/\xc3\xa9\"", nullptr },
		{ StringName("name"), "\"name\"", nullptr },
		{ Vector2(1, 2), "\"(1.0, 2.0)\"", nullptr },
		{ PackedByteArray({ 1, 2 }), "\"[1, 2]\"", nullptr },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(compact(c.value), c.expected);
		if (c.expected_full_precision) {
			EXPECT_EQ(compact(c.value, true, true), c.expected_full_precision);
		}
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(JSONStringify, NaNIsNullWithOneWarningPerProcess) {
	ErrorCapture cap;
	EXPECT_EQ(compact(std::nan("")), "null");
	EXPECT_EQ(compact(std::nan("")), "null");
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(cap.reports()[0].function, "_stringify");
	EXPECT_EQ(cap.reports()[0].error, "`NaN` (\"Not a Number\") found in argument passed to JSON.stringify(). `NaN` cannot be represented in JSON, so the value has been replaced with `null`. This warning will not be printed for any later NaN occurrences.");
}

TEST(JSONStringify, ContainersAndKeyOrder) {
	ErrorCapture cap;
	Dictionary d;
	d["b"] = 1;
	d["a"] = 2;
	EXPECT_EQ(compact(d), "{\"a\":2,\"b\":1}");
	EXPECT_EQ(compact(d, false), "{\"b\":1,\"a\":2}");

	Dictionary keys;
	keys[1] = true;
	EXPECT_EQ(compact(keys), "{\"1\":true}");

	EXPECT_EQ(compact(PackedInt32Array({ 1, 2 })), "[1,2]");
	EXPECT_EQ(compact(PackedFloat32Array({ 0.5f })), "[0.5]");
	EXPECT_EQ(compact(PackedStringArray({ "x" })), "[\"x\"]");

	Array list;
	list.push_back(1);
	list.push_back(2);
	Dictionary nested;
	nested["a"] = list;
	EXPECT_EQ(compact(nested), "{\"a\":[1,2]}");
	EXPECT_EQ(str(JSON::stringify(nested, "\t")), "{\n\t\"a\": [\n\t\t1,\n\t\t2\n\t]\n}");

	// Empty containers stay on one line even with an indent.
	EXPECT_EQ(str(JSON::stringify(Dictionary(), "\t")), "{}");
	EXPECT_EQ(str(JSON::stringify(Array(), "  ")), "[]");
	EXPECT_TRUE(cap.reports().empty());
}

TEST(JSONStringify, CyclesAreCutAndRepeatsAreNot) {
	ErrorCapture cap;
	Array shared;
	shared.push_back(1);
	Array twice;
	twice.push_back(shared);
	twice.push_back(shared);
	EXPECT_EQ(compact(twice), "[[1],[1]]");
	EXPECT_TRUE(cap.reports().empty());

	Dictionary self;
	self["me"] = self;
	EXPECT_EQ(compact(self), "{\"me\":\"{...}\"}");
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "_stringify");
	EXPECT_EQ(cap.reports()[0].error, "Method/function failed.");
	EXPECT_EQ(cap.reports()[0].message, "Converting circular structure to JSON.");
	self.clear();

	cap.clear();
	Array loop;
	loop.push_back(loop);
	EXPECT_EQ(compact(loop), "[\"[...]\"]");
	EXPECT_EQ(cap.reports().size(), 1u);
	loop.clear();
}

TEST(JSONStringify, TooDeepIsCut) {
	// 1026 nested arrays: the innermost sits at level 1025.
	Array outer;
	for (int i = 0; i < 1025; i++) {
		Array wrapper;
		wrapper.push_back(outer);
		outer = wrapper;
	}
	ErrorCapture cap;
	const std::string text = compact(outer);
	EXPECT_EQ(text, std::string(1025, '[') + "..." + std::string(1025, ']'));
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].message, "JSON structure is too deep. Bailing.");

	// One level less is written whole.
	cap.clear();
	EXPECT_EQ(compact(outer[0]), std::string(1024, '[') + "[]" + std::string(1024, ']'));
	EXPECT_TRUE(cap.reports().empty());
}
