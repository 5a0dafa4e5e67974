#include "core/variant/dictionary.h"

#include "core/config/engine.h"
#include "core/math/math_defs.h"
#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"
#include "core/version.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

static void PrintTo(const Variant &p_variant, std::ostream *r_os) {
	*r_os << Variant::get_type_name(p_variant.get_type()).to_utf8().get_data() << "(" << p_variant.stringify().to_utf8().get_data() << ")";
}

namespace {

// "<function> | <condition text> | <message>" of every report, in order.
std::vector<std::string> report_lines(const ErrorCapture &p_cap) {
	std::vector<std::string> out;
	for (const ErrorCapture::Report &r : p_cap.reports()) {
		out.push_back(r.function + " | " + r.error + " | " + r.message);
	}
	return out;
}

std::vector<Variant> keys_of(const Dictionary &p_dict) {
	std::vector<Variant> out;
	for (const KeyValue<Variant, Variant> &kv : p_dict) {
		out.push_back(kv.key);
	}
	return out;
}

std::vector<Variant> values_of(const Dictionary &p_dict) {
	std::vector<Variant> out;
	for (const KeyValue<Variant, Variant> &kv : p_dict) {
		out.push_back(kv.value);
	}
	return out;
}

Dictionary typed_dictionary(Variant::Type p_key, Variant::Type p_value) {
	Dictionary d;
	d.set_typed(p_key, StringName(), Variant(), p_value, StringName(), Variant());
	return d;
}

} // namespace

TEST(DictionaryKeys, StringLikeKeysShareOneEntryAndNumbersOfEachKindDoNot) {
	Dictionary d;
	d[String("a")] = 1;
	d[1] = 2;
	d[StringName("a")] = 5;

	ASSERT_EQ(d.size(), 2);
	EXPECT_EQ(d.get_key_at_index(0).get_type(), Variant::STRING); // The first form stays stored.
	EXPECT_EQ(d[String("a")], Variant(5));
	EXPECT_EQ(keys_of(d), (std::vector<Variant>{ String("a"), 1 }));

	d[1.0] = 3;
	EXPECT_EQ(d.size(), 3);
	EXPECT_EQ(d[1], Variant(2));

	d[NAN] = 7;
	EXPECT_TRUE(d.has(-NAN));
	EXPECT_EQ(d.get(std::nan("1"), Variant()), Variant(7));

	d[0.0] = 8;
	d[-0.0] = 9;
	EXPECT_EQ(d.size(), 5);
	EXPECT_EQ(d[0.0], Variant(9));
}

TEST(DictionaryKeys, HandlesShareStorageAndInitializerListKeepsFirstPosition) {
	Dictionary a{ { "x", 1 }, { "y", 2 }, { "x", 3 } };
	EXPECT_EQ(keys_of(a), (std::vector<Variant>{ "x", "y" }));
	EXPECT_EQ(values_of(a), (std::vector<Variant>{ 3, 2 }));

	Dictionary b = a;
	Dictionary c;
	c = b;
	c["z"] = 4;
	EXPECT_EQ(a.size(), 3);
	EXPECT_TRUE(a.is_same_instance(c));
	EXPECT_EQ(a.id(), c.id());
	EXPECT_FALSE(a.is_same_instance(Dictionary()));
	c = c;
	EXPECT_EQ(c.size(), 3);
}

TEST(DictionaryOrder, ErasedKeyInsertedAgainGoesLast) {
	Dictionary d;
	d["a"] = 1;
	d["b"] = 2;
	d["c"] = 3;
	EXPECT_TRUE(d.erase("a"));
	EXPECT_FALSE(d.erase("a"));
	d["a"] = 4;

	EXPECT_EQ(keys_of(d), (std::vector<Variant>{ "b", "c", "a" }));
	EXPECT_EQ(d.get_key_at_index(2), Variant("a"));
	EXPECT_EQ(d.get_value_at_index(2), Variant(4));
	EXPECT_EQ(d.get_key_at_index(3), Variant());
	EXPECT_EQ(d.get_key_at_index(-1), Variant());
	EXPECT_EQ(d.get_value_at_index(3), Variant());

	LocalVector<Variant> list = d.get_key_list();
	ASSERT_EQ(list.size(), 3u);
	EXPECT_EQ(list[0], Variant("b"));
	EXPECT_EQ(list[2], Variant("a"));

	// Keys passed by reference to the dictionary's own stored key.
	d[*d.next()] = 20;
	EXPECT_EQ(d["b"], Variant(20));
	EXPECT_TRUE(d.erase(*d.next()));
	EXPECT_EQ(keys_of(d), (std::vector<Variant>{ "c", "a" }));
}

TEST(DictionaryOrder, NextWalksKeysInInsertionOrder) {
	ErrorCapture cap;
	Dictionary empty;
	EXPECT_EQ(empty.next(nullptr), nullptr);

	Dictionary d;
	d[3] = "c";
	d[1] = "a";
	const Variant *k = d.next();
	ASSERT_NE(k, nullptr);
	EXPECT_EQ(*k, Variant(3));
	k = d.next(k);
	ASSERT_NE(k, nullptr);
	EXPECT_EQ(*k, Variant(1));
	EXPECT_EQ(d.next(k), nullptr);
	const Variant missing = 9;
	EXPECT_EQ(d.next(&missing), nullptr);
	EXPECT_TRUE(cap.reports().empty());
}

TEST(DictionaryAccess, WritableIndexAppendsTheValueTypeDefault) {
	Dictionary untyped;
	EXPECT_EQ(untyped["k"].get_type(), Variant::NIL);
	EXPECT_EQ(untyped.size(), 1);

	Dictionary ints = typed_dictionary(Variant::NIL, Variant::INT);
	Variant &slot = ints["k"];
	EXPECT_EQ(slot, Variant(0));
	slot = 5;
	EXPECT_EQ(ints.get("k", Variant()), Variant(5));

	Dictionary transforms = typed_dictionary(Variant::NIL, Variant::TRANSFORM2D);
	EXPECT_EQ(transforms["k"], Variant(Transform2D()));
}

TEST(DictionaryAccess, ConstIndexOfMissingKeyReportsAndGivesNil) {
	Dictionary d;
	d[1] = 2;
	const Dictionary &cd = d;
	ErrorCapture cap;
	EXPECT_EQ(cd[7], Variant());
	EXPECT_EQ(cd[1], Variant(2));
	EXPECT_EQ(d.size(), 1);
	EXPECT_EQ(report_lines(cap), (std::vector<std::string>{
										 R"x(operator[] | Condition "!value" is true. Returning: empty | Bug: Dictionary::operator[] used when there was no value for the given key "7". Please report.)x",
								 }));
	ASSERT_EQ(cap.reports().size(), 1u);
	const std::string &file = cap.reports()[0].file;
	EXPECT_NE(file.find("core/variant/dictionary"), std::string::npos) << file;
}

TEST(DictionaryAccess, GettersAndFindKey) {
	Dictionary d;
	d["a"] = 1;
	d["b"] = NAN;
	d["c"] = 1;

	EXPECT_EQ(d.get_valid("a"), Variant(1));
	EXPECT_EQ(d.get_valid("zz"), Variant());
	EXPECT_EQ(d.get("zz", 42), Variant(42));
	EXPECT_EQ(d.get_or_add("a", 9), Variant(1));
	EXPECT_EQ(d.get_or_add("d", 9), Variant(9));
	EXPECT_EQ(d.get_key_at_index(3), Variant("d"));

	EXPECT_EQ(d.find_key(1), Variant("a")); // The first in insertion order.
	EXPECT_EQ(d.find_key(NAN), Variant("b"));
	EXPECT_EQ(d.find_key(1.0), Variant()); // A float is not an int.

	Variant *p = d.getptr("a");
	ASSERT_NE(p, nullptr);
	*p = 11;
	EXPECT_EQ(d["a"], Variant(11));
	EXPECT_EQ(d.getptr("zz"), nullptr);

	Array probe{ "a", "c" };
	EXPECT_TRUE(d.has_all(probe));
	EXPECT_TRUE(d.has_all(Array()));
	probe.push_back("zz");
	EXPECT_FALSE(d.has_all(probe));
}

TEST(DictionaryAccess, ClearAndReserve) {
	Dictionary d;
	for (int i = 0; i < 50; i++) {
		d[i] = i;
	}
	const Variant *keep = d.getptr(10);
	d.reserve(500); // Entries do not move when the table grows.
	EXPECT_EQ(d.getptr(10), keep);
	d.reserve(3);
	EXPECT_EQ(d.size(), 50);
	d.clear();
	EXPECT_TRUE(d.is_empty());
	d[1] = 1;
	EXPECT_EQ(keys_of(d), (std::vector<Variant>{ 1 }));

	ErrorCapture cap;
	d.reserve(-1);
	EXPECT_EQ(report_lines(cap), (std::vector<std::string>{
										 R"x(reserve | Condition "p_new_capacity < 0" is true. | New capacity must be non-negative.)x",
								 }));
}

TEST(DictionaryReadOnly, MutatorsRefuseAndWritableAccessStoresNothing) {
	Dictionary d;
	d[1] = 5;
	Dictionary other = d;
	d.make_read_only();
	EXPECT_TRUE(other.is_read_only());

	ErrorCapture cap;
	EXPECT_FALSE(d.set(2, 3));
	EXPECT_FALSE(d.erase(1));
	d.clear();
	d.reserve(100);
	d.merge(Dictionary{ { 9, 9 } });
	d.sort();
	EXPECT_EQ(report_lines(cap), (std::vector<std::string>{
										 R"x(set | Condition "_p->read_only" is true. Returning: false | Dictionary is in read-only state.)x",
										 R"x(erase | Condition "_p->read_only" is true. Returning: false | Dictionary is in read-only state.)x",
										 R"x(clear | Condition "_p->read_only" is true. | Dictionary is in read-only state.)x",
										 R"x(reserve | Condition "_p->read_only" is true. | Dictionary is in read-only state.)x",
										 R"x(merge | Condition "_p->read_only" is true. | Dictionary is in read-only state.)x",
										 R"x(sort | Condition "_p->read_only" is true. | Dictionary is in read-only state.)x",
								 }));
	cap.clear();

	d[1] = 3;
	d[2] = 3;
	*d.getptr(1) = 4;
	EXPECT_EQ(d.get_or_add(7, 8), Variant(8));
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(keys_of(d), (std::vector<Variant>{ 1 }));
	EXPECT_EQ(d.get(1, Variant()), Variant(5));

	Dictionary copy = d.duplicate();
	EXPECT_FALSE(copy.is_read_only());
	EXPECT_TRUE(copy.set(2, 2));
}

TEST(DictionaryReadOnly, PlaceholderResetsToTheValueTypeDefault) {
	Dictionary d = typed_dictionary(Variant::NIL, Variant::INT);
	d[1] = 5;
	d.make_read_only();
	EXPECT_EQ(d[1], Variant(5));
	EXPECT_EQ(d[2], Variant(0));
	EXPECT_EQ(d.size(), 1);
}

TEST(DictionaryTyped, RefusedKeysAndValuesMakeTwoReports) {
	Dictionary d = typed_dictionary(Variant::STRING, Variant::INT);
	d["k"] = 1;

	const std::string key_refusal = "_internal_validate | Method/function failed. Returning: false | Attempted to %s a variable of type 'int' into a TypedDictionary.Key of type 'String'.";
	auto key_report = [&](const char *p_operation) {
		std::string s = key_refusal;
		s.replace(s.find("%s"), 2, p_operation);
		return s;
	};

	struct Case {
		const char *operation;
		std::function<void()> call;
		std::string own_report;
	};
	const std::vector<Case> cases = {
		{ "set", [&] { EXPECT_FALSE(d.set(5, 1)); }, R"x(set | Condition "!_p->typed_key.validate(key, "set")" is true. Returning: false | )x" },
		{ "use 'has'", [&] { EXPECT_FALSE(d.has(5)); }, R"x(has | Condition "!_p->typed_key.validate(key, "use 'has'")" is true. Returning: false | )x" },
		{ "erase", [&] { EXPECT_FALSE(d.erase(5)); }, R"x(erase | Condition "!_p->typed_key.validate(key, "erase")" is true. Returning: false | )x" },
		{ "get", [&] { EXPECT_EQ(d.get(5, 77), Variant(77)); }, R"x(get | Condition "!_p->typed_key.validate(key, "get")" is true. Returning: p_default | )x" },
		{ "get_valid", [&] { EXPECT_EQ(d.get_valid(5), Variant()); }, R"x(get_valid | Condition "!_p->typed_key.validate(key, "get_valid")" is true. Returning: Variant() | )x" },
		{ "get", [&] { EXPECT_EQ(d.get_or_add(5, 77), Variant(77)); }, R"x(get_or_add | Condition "!_p->typed_key.validate(key, "get")" is true. Returning: p_default | )x" },
		{ "next", [&] { const Variant k = 5; EXPECT_EQ(d.next(&k), nullptr); }, R"x(next | Condition "!_p->typed_key.validate(key, "next")" is true. Returning: nullptr | )x" },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		c.call();
		EXPECT_EQ(report_lines(cap), (std::vector<std::string>{ key_report(c.operation), c.own_report })) << c.operation;
	}

	// The index operators and getptr report only the record's refusal.
	{
		ErrorCapture cap;
		d[5] = 9;
		EXPECT_EQ(d.getptr(5), nullptr);
		EXPECT_EQ(report_lines(cap), (std::vector<std::string>{ key_report("use `operator[]`"), key_report("getptr") }));
	}

	const std::string value_refusal = "_internal_validate | Method/function failed. Returning: false | Attempted to %s a variable of type 'String' into a TypedDictionary.Value of type 'int'.";
	auto value_report = [&](const char *p_operation) {
		std::string s = value_refusal;
		s.replace(s.find("%s"), 2, p_operation);
		return s;
	};
	{
		ErrorCapture cap;
		EXPECT_FALSE(d.set("k", "text"));
		EXPECT_EQ(d.get_or_add("new", "text"), Variant("text"));
		EXPECT_EQ(d.find_key("text"), Variant());
		EXPECT_EQ(report_lines(cap), (std::vector<std::string>{
											 value_report("set"),
											 R"x(set | Condition "!_p->typed_value.validate(value, "set")" is true. Returning: false | )x",
											 value_report("add"),
											 R"x(get_or_add | Condition "!_p->typed_value.validate(value, "add")" is true. Returning: value | )x",
											 value_report("find_key"),
											 R"x(find_key | Condition "!_p->typed_value.validate(value, "find_key")" is true. Returning: Variant() | )x",
									 }));
	}
	EXPECT_EQ(keys_of(d), (std::vector<Variant>{ "k" }));
	EXPECT_EQ(d["k"], Variant(1));
}

TEST(DictionaryTyped, AcceptedKeysAreConverted) {
	Dictionary d = typed_dictionary(Variant::FLOAT, Variant::NIL);
	d[1] = "one";
	EXPECT_EQ(d.get_key_at_index(0).get_type(), Variant::FLOAT);
	EXPECT_TRUE(d.has(1));
	EXPECT_TRUE(d.set(1, "uno"));
	EXPECT_EQ(d.size(), 1);
	EXPECT_EQ(d.find_key("uno"), Variant(1.0));
}

TEST(DictionaryTyped, HasAllStopsAtTheFirstRefusedKey) {
	Dictionary d = typed_dictionary(Variant::STRING, Variant::NIL);
	d["a"] = 1;
	ErrorCapture cap;
	EXPECT_FALSE(d.has_all(Array({ "a", 5, 6 })));
	EXPECT_EQ(report_lines(cap), (std::vector<std::string>{
										 "_internal_validate | Method/function failed. Returning: false | Attempted to use 'has_all' a variable of type 'int' into a TypedDictionary.Key of type 'String'.",
										 R"x(has_all | Condition "!_p->typed_key.validate(key, "use 'has_all'")" is true. Returning: false | )x",
								 }));
}

TEST(DictionaryCompare, EqualityIgnoresOrderAndMatchesStringLikeKeys) {
	Dictionary a{ { 1, "x" }, { "a", 2 } };
	Dictionary b{ { "a", 2 }, { 1, "x" } };
	EXPECT_TRUE(a == b);
	EXPECT_FALSE(a != b);
	EXPECT_NE(a.hash(), b.hash()); // The hash follows insertion order.

	Dictionary by_name{ { StringName("a"), 2 }, { 1, "x" } };
	EXPECT_TRUE(a == by_name);

	Dictionary c{ { 1, "x" }, { "a", 3 } };
	EXPECT_FALSE(a == c);
	Dictionary d{ { 1, "x" } };
	EXPECT_FALSE(a == d);
	Dictionary e{ { 1, "x" }, { "b", 2 } };
	EXPECT_FALSE(a == e);

	Dictionary nan1{ { "n", NAN } };
	Dictionary nan2{ { "n", NAN } };
	Dictionary same = nan1;
	EXPECT_TRUE(nan1 == same);
	EXPECT_FALSE(nan1 == nan2);
}

TEST(DictionaryCompare, HashOfEmptyAndOfEqualContents) {
	EXPECT_EQ(Dictionary().hash(), 0xA0C1B158u);
	Dictionary a{ { 1, Array{ 1, 2 } } };
	Dictionary b{ { 1, Array{ 1, 2 } } };
	EXPECT_EQ(a.hash(), b.hash());
	b[2] = 0;
	EXPECT_NE(a.hash(), b.hash());
}

TEST(DictionaryCompare, SelfContainingDictionaryStopsAtTheRecursionLimit) {
	Dictionary d;
	d["self"] = d;
	{
		ErrorCapture cap;
		d.hash();
		EXPECT_EQ(report_lines(cap), (std::vector<std::string>{ "recursive_hash | Max recursion reached | " }));
	}
	{
		ErrorCapture cap;
		Dictionary copy = d.duplicate(true);
		EXPECT_EQ(report_lines(cap), (std::vector<std::string>{ "recursive_duplicate | Max recursion reached | " }));
		// Walk down to the innermost copy: 101 levels, the last one empty.
		int depth = 0;
		Dictionary level = copy;
		while (level.has("self")) {
			Dictionary inner = level["self"];
			EXPECT_FALSE(inner.is_same_instance(level));
			level = inner;
			depth++;
		}
		EXPECT_EQ(depth, 101);
		EXPECT_TRUE(level.is_empty());
	}
	{
		Dictionary other;
		other["self"] = other;
		ErrorCapture cap;
		EXPECT_TRUE(d == other);
		EXPECT_EQ(report_lines(cap), (std::vector<std::string>{ "recursive_equal | Max recursion reached | " }));
		other.clear();
	}
	d.clear(); // Breaks the cycle.
}

TEST(DictionaryCopy, ShallowSharesNestedContainersDeepDoesNot) {
	Array nested{ 1 };
	Dictionary inner{ { "i", 1 } };
	Dictionary d = typed_dictionary(Variant::STRING, Variant::NIL);
	d["arr"] = nested;
	d["dict"] = inner;
	d.make_read_only();

	Dictionary shallow = d.duplicate();
	Dictionary deep = d.duplicate(true);
	for (const Dictionary &copy : { shallow, deep }) {
		EXPECT_FALSE(copy.is_same_instance(d));
		EXPECT_FALSE(copy.is_read_only());
		EXPECT_TRUE(copy.is_same_typed(d));
		EXPECT_TRUE(copy == d);
		EXPECT_EQ(keys_of(copy), (std::vector<Variant>{ "arr", "dict" }));
	}
	EXPECT_TRUE(Array(shallow["arr"]).is_same_instance(nested));
	EXPECT_TRUE(Dictionary(shallow["dict"]).is_same_instance(inner));
	EXPECT_FALSE(Array(deep["arr"]).is_same_instance(nested));
	EXPECT_FALSE(Dictionary(deep["dict"]).is_same_instance(inner));
	EXPECT_FALSE(Dictionary(d.duplicate_deep(Variant::DEEP_DUPLICATE_ALL)["dict"]).is_same_instance(inner));
}

TEST(DictionaryMerge, OverwriteKeepsPositionsAndNewKeysComeLast) {
	const Dictionary base{ { "a", 1 }, { "b", 2 } };
	const Dictionary other{ { "c", 30 }, { "b", 20 }, { "d", 40 } };

	Dictionary kept = base.merged(other);
	EXPECT_EQ(keys_of(kept), (std::vector<Variant>{ "a", "b", "c", "d" }));
	EXPECT_EQ(values_of(kept), (std::vector<Variant>{ 1, 2, 30, 40 }));

	Dictionary replaced = base.duplicate();
	replaced.merge(other, true);
	EXPECT_EQ(keys_of(replaced), (std::vector<Variant>{ "a", "b", "c", "d" }));
	EXPECT_EQ(values_of(replaced), (std::vector<Variant>{ 1, 20, 30, 40 }));
	EXPECT_EQ(base.size(), 2); // merged() leaves its source alone.

	Dictionary self{ { "a", 1 }, { "b", 2 } };
	self.merge(self);
	self.merge(self, true);
	EXPECT_EQ(keys_of(self), (std::vector<Variant>{ "a", "b" }));
	EXPECT_EQ(values_of(self), (std::vector<Variant>{ 1, 2 }));

	Dictionary locked = base.duplicate();
	locked.make_read_only();
	Dictionary result = locked.merged(other);
	EXPECT_FALSE(result.is_read_only());
	EXPECT_EQ(result.size(), 4);
	EXPECT_EQ(locked.size(), 2);
}

TEST(DictionaryMerge, RefusedValueStopsTheMerge) {
	Dictionary d = typed_dictionary(Variant::NIL, Variant::INT);
	ErrorCapture cap;
	d.merge(Dictionary{ { "a", 1 }, { "b", "x" }, { "c", 2 } });
	EXPECT_EQ(keys_of(d), (std::vector<Variant>{ "a" }));
	EXPECT_EQ(report_lines(cap), (std::vector<std::string>{
										 "_internal_validate | Method/function failed. Returning: false | Attempted to merge a variable of type 'String' into a TypedDictionary.Value of type 'int'.",
										 R"x(merge | Condition "!_p->typed_value.validate(value, "merge")" is true. | )x",
								 }));
}

TEST(DictionarySort, OrdersKeysStablyAndLeavesEntriesInPlace) {
	Dictionary d{ { 3, "c" }, { 1, "a" }, { 2.5, "h" }, { 2, "b" } };
	const Variant *value_of_3 = d.getptr(3);
	d.sort();
	EXPECT_EQ(keys_of(d), (std::vector<Variant>{ 1, 2, 2.5, 3 }));
	EXPECT_EQ(values_of(d), (std::vector<Variant>{ "a", "b", "h", "c" }));
	EXPECT_EQ(d.getptr(3), value_of_3);

	// Keys that the less-than operator does not order keep their order.
	Dictionary mixed{ { 2, 0 }, { Vector2(1, 1), 0 }, { 1, 0 } };
	mixed.sort();
	EXPECT_EQ(keys_of(mixed), (std::vector<Variant>{ 2, Vector2(1, 1), 1 }));

	Dictionary strings{ { "b", 0 }, { "a", 1 }, { "c", 2 }, { Variant(), 3 }, { "a2", 4 } };
	strings.sort();
	EXPECT_EQ(keys_of(strings), (std::vector<Variant>{ "a", "b", "c", Variant(), "a2" }));

	Dictionary many;
	for (int i = 0; i < 100; i++) {
		many[(i * 37) % 100] = i;
	}
	many.sort();
	std::vector<Variant> expected;
	for (int i = 0; i < 100; i++) {
		expected.push_back(i);
	}
	EXPECT_EQ(keys_of(many), expected);
	// The backward links and both ends follow the new order: erasing at
	// either end and appending use them.
	EXPECT_TRUE(many.erase(99));
	EXPECT_TRUE(many.erase(0));
	many[100] = 0;
	expected.erase(expected.begin());
	expected.back() = 100;
	EXPECT_EQ(keys_of(many), expected);
}

TEST(DictionaryKeysValues, ArraysFollowInsertionOrderAndCarryTheTypes) {
	Dictionary d = typed_dictionary(Variant::STRING, Variant::INT);
	Array empty_keys = d.keys();
	EXPECT_TRUE(empty_keys.is_empty());
	EXPECT_EQ(empty_keys.get_typed_builtin(), (uint32_t)Variant::STRING);

	d["b"] = 2;
	d["a"] = 1;
	Array keys = d.keys();
	Array values = d.values();
	EXPECT_EQ(keys.get_typed_builtin(), (uint32_t)Variant::STRING);
	EXPECT_EQ(values.get_typed_builtin(), (uint32_t)Variant::INT);
	ASSERT_EQ(keys.size(), 2);
	EXPECT_EQ(keys[0], Variant("b"));
	EXPECT_EQ(values[1], Variant(1));

	EXPECT_FALSE((Dictionary{ { 1, 2 } }).keys().is_typed());
}

TEST(DictionarySetTyped, ChecksRunInOrderAndTypesAreSetOnce) {
	struct Case {
		std::function<void(Dictionary &)> prepare;
		uint32_t key_type;
		StringName key_class;
		Variant key_script;
		uint32_t value_type;
		std::string report;
	};
	const std::vector<Case> cases = {
		{ [](Dictionary &d) { d.make_read_only(); }, Variant::INT, StringName(), Variant(), Variant::NIL,
				R"x(set_typed | Condition "_p->read_only" is true. | Dictionary is in read-only state.)x" },
		{ [](Dictionary &d) { d[1] = 1; }, Variant::INT, StringName(), Variant(), Variant::NIL,
				R"x(set_typed | Condition "_p->variant_map.size() > 0" is true. | Type can only be set when dictionary is empty.)x" },
		{ [](Dictionary &d) { d.set_typed(Variant::NIL, StringName(), Variant(), Variant::INT, StringName(), Variant()); }, Variant::INT, StringName(), Variant(), Variant::NIL,
				R"x(set_typed | Condition "_p->typed_key.type != Variant::NIL || _p->typed_value.type != Variant::NIL" is true. | Type can only be set once.)x" },
		{ nullptr, Variant::INT, StringName("Object"), Variant(), Variant::NIL,
				R"x(set_typed | Condition "(p_key_class_name != StringName() && p_key_type != Variant::OBJECT) || (p_value_class_name != StringName() && p_value_type != Variant::OBJECT)" is true. | Class names can only be set for type OBJECT.)x" },
	};
	for (const Case &c : cases) {
		Dictionary d;
		if (c.prepare) {
			c.prepare(d);
		}
		const bool was_typed = d.is_typed();
		ErrorCapture cap;
		d.set_typed(c.key_type, c.key_class, c.key_script, c.value_type, StringName(), Variant());
		EXPECT_EQ(report_lines(cap), (std::vector<std::string>{ c.report }));
		EXPECT_EQ(d.is_typed(), was_typed);
	}

	Dictionary shared;
	Dictionary second_handle = shared;
	ErrorCapture cap;
	shared.set_typed(Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	EXPECT_EQ(report_lines(cap), (std::vector<std::string>{
										 R"x(set_typed | Condition "_p->refcount.get() > 1" is true. | Type can only be set when dictionary has no more than one user.)x",
								 }));
	EXPECT_FALSE(shared.is_typed());
}

TEST(DictionarySetTyped, QueriesReportTheRecords) {
	Dictionary untyped;
	EXPECT_EQ(untyped.get_typed_key_builtin(), 0u);
	EXPECT_EQ(untyped.get_typed_key_class_name(), StringName());
	const Variant no_script = untyped.get_typed_key_script();
	EXPECT_EQ(no_script.get_type(), Variant::OBJECT);
	EXPECT_EQ(no_script.get_live_object(), nullptr);
	EXPECT_FALSE(untyped.is_typed());

	ContainerType key_type;
	key_type.builtin_type = Variant::OBJECT;
	key_type.class_name = "Object";
	ContainerType value_type;
	value_type.builtin_type = Variant::OBJECT;
	value_type.class_name = "RefCounted";

	Dictionary d;
	d.set_typed(key_type, value_type);
	EXPECT_TRUE(d.is_typed_key());
	EXPECT_TRUE(d.is_typed_value());
	EXPECT_EQ(d.get_typed_key_builtin(), (uint32_t)Variant::OBJECT);
	EXPECT_EQ(d.get_typed_key_class_name(), StringName("Object"));
	EXPECT_EQ(d.get_typed_value_class_name(), StringName("RefCounted"));
	EXPECT_EQ(d.get_value_type().class_name, StringName("RefCounted"));
	EXPECT_EQ(d.get_key_type_record().container_name, std::string("TypedDictionary.Key"));
	EXPECT_EQ(d.get_value_type_record().container_name, std::string("TypedDictionary.Value"));

	Dictionary same;
	same.set_typed(key_type, value_type);
	EXPECT_TRUE(d.is_same_typed(same));
	Dictionary other_value;
	other_value.set_typed(key_type, key_type);
	EXPECT_TRUE(d.is_same_typed_key(other_value));
	EXPECT_FALSE(d.is_same_typed_value(other_value));
	EXPECT_FALSE(d.is_same_typed(other_value));
	EXPECT_FALSE(d.is_same_typed(untyped));
}

TEST(DictionaryAssign, RefusesWhatDoesNotConvertAndChangesNothing) {
	{
		Dictionary target = typed_dictionary(Variant::INT, Variant::INT);
		target[7] = 7;
		ErrorCapture cap;
		target.assign(Dictionary{ { 1, 2 }, { "x", 3 } });
		EXPECT_EQ(report_lines(cap), (std::vector<std::string>{ R"x(assign | Method/function failed. | Unable to convert key from "String" to "int".)x" }));
		EXPECT_EQ(keys_of(target), (std::vector<Variant>{ 7 }));
	}
	{
		Dictionary source = typed_dictionary(Variant::STRING, Variant::INT);
		source["a"] = 1;
		Dictionary target = typed_dictionary(Variant::VECTOR2, Variant::INT);
		ErrorCapture cap;
		target.assign(source);
		EXPECT_EQ(report_lines(cap), (std::vector<std::string>{ R"x(assign | Method/function failed. | Cannot assign contents of "Dictionary[String, int]" to "Dictionary[Vector2, int]".)x" }));
		EXPECT_TRUE(target.is_empty());
	}
	{
		Dictionary target = typed_dictionary(Variant::STRING, Variant::INT);
		ErrorCapture cap;
		target.assign(Dictionary{ { "a", 1 }, { "b", Vector2() } });
		EXPECT_EQ(report_lines(cap), (std::vector<std::string>{ R"x(assign | Method/function failed. | Unable to convert value at key "b" from "Vector2" to "int".)x" }));
		EXPECT_TRUE(target.is_empty());
	}
	{
		// An untyped target takes any source over, read-only or not, and
		// keeps its own (absent) types.
		Dictionary source = typed_dictionary(Variant::STRING, Variant::INT);
		source["a"] = 1;
		Dictionary target{ { 5, 5 } };
		target.make_read_only();
		target.assign(source);
		EXPECT_EQ(keys_of(target), (std::vector<Variant>{ "a" }));
		EXPECT_FALSE(target.is_typed());
		EXPECT_FALSE(target.is_same_instance(source));
	}
}

TEST(DictionaryAssign, ObjectValuesAreCheckedOneByOne) {
	Dictionary target = typed_dictionary(Variant::NIL, Variant::OBJECT);
	Object live;
	Object *gone = memnew(Object);
	const Variant gone_variant(gone);
	memdelete(gone);

	target.assign(Dictionary{ { "nil", Variant() }, { "null", Variant((const Object *)nullptr) }, { "live", Variant(&live) } });
	EXPECT_EQ(target.size(), 3);

	ErrorCapture cap;
	target.assign(Dictionary{ { "ok", Variant() }, { "gone", gone_variant } });
	EXPECT_EQ(report_lines(cap), (std::vector<std::string>{
										 "_internal_validate_object | Method/function failed. Returning: false | Attempted to assign an invalid (previously freed?) object instance into a 'TypedDictionary.Value'.",
										 R"x(assign | Method/function failed. | Unable to convert value at key "gone" from "Object" to "Object".)x",
								 }));
	EXPECT_EQ(target.size(), 3);
}

TEST(DictionaryAssign, ConvertsKeysAndValuesToTheTargetTypes) {
	{
		Dictionary target = typed_dictionary(Variant::INT, Variant::INT);
		target.assign(Dictionary{ { 1, 2.0 } });
		EXPECT_EQ(keys_of(target), (std::vector<Variant>{ 1 }));
		EXPECT_EQ(values_of(target), (std::vector<Variant>{ 2 }));
	}
	{
		// 1.0 and 1.25 both become 1: one entry, first position, later value.
		Dictionary source = typed_dictionary(Variant::FLOAT, Variant::NIL);
		source[1.0] = "a";
		source[2.0] = "b";
		source[1.25] = "c";
		Dictionary target = typed_dictionary(Variant::INT, Variant::NIL);
		target.assign(source);
		EXPECT_EQ(keys_of(target), (std::vector<Variant>{ 1, 2 }));
		EXPECT_EQ(values_of(target), (std::vector<Variant>{ "c", "b" }));
	}
	{
		Dictionary converted(Dictionary{ { 1.0, 2 } }, Variant::INT, StringName(), Variant(), Variant::FLOAT, StringName(), Variant());
		EXPECT_EQ(keys_of(converted), (std::vector<Variant>{ 1 }));
		EXPECT_EQ(values_of(converted), (std::vector<Variant>{ 2.0 }));
	}
}

TEST(DictionaryAssign, TypedConstructorWithARefusedBaseStaysEmpty) {
	ErrorCapture cap;
	Dictionary refused(Dictionary{ { 1, "x" } }, Variant::INT, StringName(), Variant(), Variant::INT, StringName(), Variant());
	EXPECT_TRUE(refused.is_empty());
	EXPECT_TRUE(refused.is_typed_value());
	EXPECT_EQ(report_lines(cap), (std::vector<std::string>{ R"x(assign | Method/function failed. | Unable to convert value at key "1" from "String" to "int".)x" }));
}

TEST(EngineVersion, InfoHoldsNineKeysInOrder) {
	Engine engine;
	const Dictionary info = Engine::get_singleton()->get_version_info();
	EXPECT_EQ(keys_of(info), (std::vector<Variant>{ "major", "minor", "patch", "hex", "status", "build", "hash", "timestamp", "string" }));
	EXPECT_EQ(values_of(info), (std::vector<Variant>{ 4, 7, 2, 0x040702, "stable", "official", "unknown", 0, "4.7.2-stable (official)" }));
	EXPECT_EQ((int64_t)info["hex"], (int64_t)info["major"] * 65536 + (int64_t)info["minor"] * 256 + (int64_t)info["patch"]);
}
