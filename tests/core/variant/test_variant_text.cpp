#include "core/variant/variant.h"

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant_print.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string str(const String &p_str) {
	return std::string(p_str.to_utf8().get_data());
}

std::string repeat(const std::string &p_text, int p_count) {
	std::string out;
	for (int i = 0; i < p_count; i++) {
		out += p_text;
	}
	return out;
}

class NamedObject : public Object {
public:
	String default_string_form() const override { return "named object"; }
};

class NamedRefCounted : public RefCounted {
public:
	String default_string_form() const override { return "named ref"; }
};

} // namespace

TEST(VariantText, EveryType) {
	struct Case {
		Variant value;
		const char *expected;
	};
	Dictionary one_entry;
	one_entry["a"] = 1;
	Array mixed;
	mixed.push_back(1);
	mixed.push_back("a");
	mixed.push_back(StringName("n"));
	mixed.push_back(NodePath("p/q"));
	mixed.push_back(Variant());

	ErrorCapture cap;
	const Case cases[] = {
		{ Variant(), "<null>" },
		{ true, "true" },
		{ false, "false" },
		{ -7, "-7" },
		{ std::numeric_limits<int64_t>::min(), "-9223372036854775808" },
		{ 2.0, "2.0" },
		{ -0.0, "0.0" },
		{ 0.5, "0.5" },
		{ 1.0 / 3.0, "0.33333333333333" },
		{ 123.456, "123.456" },
		{ 1e20, "100000000000000000000.0" },
		{ -2.5e-5, "-0.000025" },
		{ std::nan(""), "nan" },
		{ std::numeric_limits<double>::infinity(), "inf" },
		{ -std::numeric_limits<double>::infinity(), "-inf" },
		{ String("plain \"text\""), "plain \"text\"" },
		{ Vector2(1, 2.5), "(1.0, 2.5)" },
		{ Vector2i(1, -2), "(1, -2)" },
		{ Rect2(1, 2, 3, 4), "[P: (1.0, 2.0), S: (3.0, 4.0)]" },
		{ Rect2i(1, 2, 3, 4), "[P: (1, 2), S: (3, 4)]" },
		{ Vector3(1, 2, 3), "(1.0, 2.0, 3.0)" },
		{ Vector3i(1, 2, 3), "(1, 2, 3)" },
		{ Transform2D(), "[X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)]" },
		{ Vector4(1, 2, 3, 4), "(1.0, 2.0, 3.0, 4.0)" },
		{ Vector4i(1, 2, 3, 4), "(1, 2, 3, 4)" },
		{ Plane(0, 1, 0, 2), "[N: (0.0, 1.0, 0.0), D: 2]" },
		{ Quaternion(), "(0, 0, 0, 1)" },
		{ ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), "[P: (1.0, 2.0, 3.0), S: (4.0, 5.0, 6.0)]" },
		{ Basis(), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0)]" },
		{ Transform3D(), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0), O: (0.0, 0.0, 0.0)]" },
		{ Projection(), "[X: (1.0, 0.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0, 0.0), Z: (0.0, 0.0, 1.0, 0.0), W: (0.0, 0.0, 0.0, 1.0)]" },
		{ Color(1, 0.5, 0, 1), "(1.0, 0.5, 0.0, 1.0)" },
		// Names and paths are plain at the top level.
		{ StringName("abc"), "abc" },
		{ StringName(), "" },
		{ NodePath("a/b"), "a/b" },
		{ ::RID::from_uint64(5), "RID(5)" },
		{ ::RID::from_uint64(std::numeric_limits<uint64_t>::max()), "RID(18446744073709551615)" },
		{ Variant((Object *)nullptr), "<Object#null>" },
		{ Callable(), "null::null" },
		{ Signal(), "null::[signal]" },
		{ one_entry, "{ \"a\": 1 }" },
		{ Dictionary(), "{  }" },
		{ Array(), "[]" },
		{ mixed, "[1, \"a\", &\"n\", ^\"p/q\", <null>]" },
		{ PackedByteArray({ 1, 255 }), "[1, 255]" },
		{ PackedInt32Array({ -1, 2 }), "[-1, 2]" },
		{ PackedInt64Array({ std::numeric_limits<int64_t>::max() }), "[9223372036854775807]" },
		{ PackedFloat32Array({ 0.1f, 2.0f }), "[0.10000000149012, 2.0]" },
		{ PackedFloat64Array({ 0.5, -3.0 }), "[0.5, -3.0]" },
		{ PackedStringArray({ "a", "b" }), "[\"a\", \"b\"]" },
		{ PackedVector2Array({ Vector2(1, 2) }), "[(1.0, 2.0)]" },
		{ PackedVector3Array({ Vector3(1, 2, 3) }), "[(1.0, 2.0, 3.0)]" },
		{ PackedColorArray({ Color(0, 0, 0, 1) }), "[(0.0, 0.0, 0.0, 1.0)]" },
		{ PackedVector4Array({ Vector4(1, 2, 3, 4) }), "[(1.0, 2.0, 3.0, 4.0)]" },
		{ PackedStringArray(), "[]" },
	};
	std::vector<bool> seen(Variant::VARIANT_MAX, false);
	for (const Case &c : cases) {
		seen[c.value.get_type()] = true;
		EXPECT_EQ(str(c.value.stringify()), c.expected) << str(Variant::get_type_name(c.value.get_type()));
		EXPECT_EQ(str(c.value.operator String()), c.expected);
	}
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		EXPECT_TRUE(seen[t]) << "no case for type " << t;
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(VariantText, StringSharesItsData) {
	const String text = "shared";
	const Variant v = text;
	EXPECT_EQ(v.operator String().ptr(), text.ptr());
}

TEST(VariantText, NestedFormQuotesAndEscapes) {
	struct Case {
		Variant value;
		const char *top;
		const char *nested;
	};
	const Case cases[] = {
		{ String("say \"hi\"\n"), "say \"hi\"\n", "\"say \\\"hi\\\"\\n\"" },
		{ StringName("abc"), "abc", "&\"abc\"" },
		{ StringName("a\tb"), "a\tb", "&\"a\\tb\"" },
		{ NodePath("a/b"), "a/b", "^\"a/b\"" },
		{ String(), "", "\"\"" },
		{ 3, "3", "3" },
		{ Vector2i(1, 2), "(1, 2)", "(1, 2)" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(c.value.stringify()), c.top);
		EXPECT_EQ(str(stringify_nested(c.value, 0)), c.nested);
	}

	Dictionary d;
	d[NodePath("a/b")] = String("q\"");
	d[StringName("k")] = 2.0;
	EXPECT_EQ(str(Variant(d).stringify()), "{ ^\"a/b\": \"q\\\"\", &\"k\": 2.0 }");

	// Packed strings are quoted like any nested String.
	EXPECT_EQ(str(Variant(PackedStringArray({ "x\"y" })).stringify()), "[\"x\\\"y\"]");
}

TEST(VariantText, EntriesKeepInsertionOrder) {
	Dictionary d;
	d["z"] = 1;
	d[2] = Array();
	d[Vector2i(1, 1)] = Dictionary();
	EXPECT_EQ(str(Variant(d).stringify()), "{ \"z\": 1, 2: [], (1, 1): {  } }");
}

TEST(VariantText, SelfContainingArrayStopsAtTheLimit) {
	ErrorCapture cap;
	Array a;
	a.push_back(a);
	const std::string text = str(Variant(a).stringify());
	EXPECT_EQ(text, repeat("[", 101) + "[...]" + repeat("]", 101));

	ASSERT_EQ(cap.reports().size(), 1u);
	const ErrorCapture::Report &r = cap.reports()[0];
	EXPECT_EQ(r.function, "stringify");
	EXPECT_EQ(r.error, "Condition \"recursion_count > 100\" is true. Returning: \"[...]\"");
	EXPECT_EQ(r.message, "Maximum array recursion reached!");
	EXPECT_EQ(r.type, ERR_HANDLER_ERROR);

	a.clear(); // Breaks the cycle so the storage can be freed.
}

TEST(VariantText, SelfContainingDictionaryStopsAtTheLimit) {
	ErrorCapture cap;
	Dictionary d;
	d["self"] = d;
	const std::string text = str(Variant(d).stringify());
	EXPECT_EQ(text, repeat("{ \"self\": ", 101) + "{ ... }" + repeat(" }", 101));

	ASSERT_EQ(cap.reports().size(), 1u);
	const ErrorCapture::Report &r = cap.reports()[0];
	EXPECT_EQ(r.function, "stringify");
	EXPECT_EQ(r.error, "Condition \"recursion_count > 100\" is true. Returning: \"{ ... }\"");
	EXPECT_EQ(r.message, "Maximum dictionary recursion reached!");

	d.clear();
}

TEST(VariantText, DepthLimitIsExactAndReportedPerPlace) {
	// A chain of arrays whose innermost one sits at depth p_depth.
	auto chain = [](int p_depth) {
		Array inner;
		inner.push_back(1);
		for (int i = 0; i < p_depth; i++) {
			Array outer;
			outer.push_back(inner);
			inner = outer;
		}
		return inner;
	};

	ErrorCapture cap;
	// Depth 100 is still written in full.
	EXPECT_EQ(str(Variant(chain(100)).stringify()), repeat("[", 101) + "1" + repeat("]", 101));
	EXPECT_TRUE(cap.reports().empty());

	// Depth 101 is replaced, the text around it stays whole.
	EXPECT_EQ(str(Variant(chain(101)).stringify()), repeat("[", 101) + "[...]" + repeat("]", 101));
	EXPECT_EQ(cap.reports().size(), 1u);
	cap.clear();

	// Two places past the limit give two reports.
	Array pair;
	pair.push_back(chain(100));
	pair.push_back(chain(100));
	const std::string branch = repeat("[", 100) + "[...]" + repeat("]", 100);
	EXPECT_EQ(str(Variant(pair).stringify()), "[" + branch + ", " + branch + "]");
	EXPECT_EQ(cap.reports().size(), 2u);
	cap.clear();

	// A Dictionary past the limit inside arrays.
	Array holder = chain(100);
	Array deepest = holder;
	for (int i = 0; i < 100; i++) {
		deepest = deepest[0];
	}
	Dictionary too_deep;
	too_deep["x"] = 1;
	deepest[0] = too_deep;
	EXPECT_EQ(str(Variant(holder).stringify()), repeat("[", 101) + "{ ... }" + repeat("]", 101));
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].message, "Maximum dictionary recursion reached!");

	// Packed arrays hold no containers: one at depth 101 is still written.
	cap.clear();
	Array packed_holder = chain(100);
	Array last = packed_holder;
	for (int i = 0; i < 100; i++) {
		last = last[0];
	}
	last[0] = PackedInt32Array({ 4 });
	EXPECT_EQ(str(Variant(packed_holder).stringify()), repeat("[", 101) + "[4]" + repeat("]", 101));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(VariantText, Objects) {
	ErrorCapture cap;

	NamedObject *object = memnew(NamedObject);
	Variant v = object;
	EXPECT_EQ(str(v.stringify()), "named object");
	memdelete(object);
	EXPECT_EQ(str(v.stringify()), "<Freed Object>");

	Variant ref;
	{
		NamedRefCounted *counted = memnew(NamedRefCounted);
		ref = Variant(counted);
	}
	EXPECT_EQ(str(ref.stringify()), "named ref");
	// Inside a container the object text is unchanged.
	Array holder;
	holder.push_back(ref);
	EXPECT_EQ(str(Variant(holder).stringify()), "[named ref]");
	EXPECT_TRUE(cap.reports().empty());
}

TEST(VariantText, JsonText) {
	ErrorCapture cap;
	Dictionary d;
	d["b"] = 1;
	d["a"] = Vector2(1, 2);
	// Keys sorted, compact, values that JSON cannot hold written as text.
	EXPECT_EQ(str(Variant(d).to_json_text()), "{\"a\":\"(1.0, 2.0)\",\"b\":1}");
	EXPECT_EQ(str(Variant(0.1).to_json_text()), "0.1");
	EXPECT_EQ(str(Variant().to_json_text()), "null");
	EXPECT_TRUE(cap.reports().empty());
}

/*************************************************************************/
/* Printing                                                              */
/*************************************************************************/

TEST(VariantPrint, StringifyVariantsJoinsWithSpaces) {
	const Variant values[] = { 1, "text", 2.5, Variant() };
	EXPECT_EQ(str(stringify_variants(Span<Variant>(values, 4))), "1 text 2.5 <null>");
	EXPECT_EQ(str(stringify_variants(Span<Variant>(values, 1))), "1");
	EXPECT_EQ(str(stringify_variants(Span<Variant>())), "");
}

TEST(VariantPrint, PrintLineJoinsItsValues) {
	ErrorCapture cap;
	print_line(1, "a", 2.5, Vector2i(1, 2));
	print_line(String("single"));
	print_line();
	ASSERT_EQ(cap.printed().size(), 3u);
	EXPECT_EQ(cap.printed()[0].text, "1 a 2.5 (1, 2)");
	EXPECT_FALSE(cap.printed()[0].error);
	EXPECT_FALSE(cap.printed()[0].rich);
	EXPECT_EQ(cap.printed()[1].text, "single");
	EXPECT_EQ(cap.printed()[2].text, "");

	cap.clear();
	CoreGlobals::print_to_stdout = false;
	print_line("silenced");
	CoreGlobals::print_to_stdout = true;
	EXPECT_TRUE(cap.printed().empty());
}

TEST(VariantPrint, VerboseOnlyWhenEnabled) {
	ErrorCapture cap;
	OS *os = OS::get_singleton();
	ASSERT_NE(os, nullptr);
	const bool was_verbose = os->is_stdout_verbose();

	os->set_verbose_stdout(false);
	print_verbose("hidden", 1);
	EXPECT_TRUE(cap.printed().empty());

	os->set_verbose_stdout(true);
	print_verbose("shown", 1);
	os->set_verbose_stdout(was_verbose);
	ASSERT_EQ(cap.printed().size(), 1u);
	EXPECT_EQ(cap.printed()[0].text, "shown 1");
}
