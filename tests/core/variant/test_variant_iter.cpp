#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What a for-loop over the value sees.
struct Walk {
	bool valid = true;
	std::vector<Variant> elements;
	Variant iterator_after_init;
};

// Walks the value as the script VM does, with a bound so that a faulty stop
// rule fails the test instead of hanging it.
Walk walk(const Variant &p_value) {
	Walk w;
	Variant iter;
	bool valid = false;
	bool more = p_value.iter_init(iter, valid);
	w.iterator_after_init = iter;
	w.valid = valid;
	while (more && valid && w.elements.size() < 100) {
		w.elements.push_back(p_value.iter_get(iter, valid));
		if (!valid) {
			w.valid = false;
			break;
		}
		more = p_value.iter_next(iter, valid);
		w.valid = valid;
	}
	return w;
}

std::string describe(const std::vector<Variant> &p_values) {
	std::string out;
	for (const Variant &v : p_values) {
		out += std::string(Variant::get_type_name(v.get_type()).to_utf8().get_data()) + ":" + String(v).to_utf8().get_data() + " ";
	}
	return out;
}

// Same values and the same types, element by element.
void expect_elements(const std::vector<Variant> &p_actual, const std::vector<Variant> &p_expected) {
	bool same = p_actual.size() == p_expected.size();
	for (size_t i = 0; same && i < p_actual.size(); i++) {
		same = p_actual[i].get_type() == p_expected[i].get_type() && p_actual[i] == p_expected[i];
	}
	EXPECT_TRUE(same) << "got " << describe(p_actual) << "expected " << describe(p_expected);
}

} // namespace

TEST(VariantIteration, RangesOfNumbersAndVectors) {
	struct Case {
		const char *what;
		Variant value;
		std::vector<Variant> expected;
		Variant start;
	};
	const Case cases[] = {
		{ "int 3", Variant(3), { 0, 1, 2 }, 0 },
		{ "int 0", Variant(0), {}, 0 },
		{ "int -2", Variant(-2), {}, 0 },
		{ "float 2.5", Variant(2.5), { 0.0, 1.0, 2.0 }, 0.0 },
		{ "float 0", Variant(0.0), {}, 0.0 },
		{ "Vector2i(2, 5)", Variant(Vector2i(2, 5)), { 2, 3, 4 }, 2 },
		{ "Vector2i(5, 5)", Variant(Vector2i(5, 5)), {}, 5 },
		{ "Vector2(5, 2)", Variant(Vector2(5, 2)), {}, 5.0 },
		{ "Vector2(0.5, 3)", Variant(Vector2(0.5, 3)), { 0.5, 1.5, 2.5 }, 0.5 },
		{ "Vector3i(10, 0, -3)", Variant(Vector3i(10, 0, -3)), { 10, 7, 4, 1 }, 10 },
		{ "Vector3i(0, 10, 0)", Variant(Vector3i(0, 10, 0)), {}, 0 },
		{ "Vector3i(0, 6, 2)", Variant(Vector3i(0, 6, 2)), { 0, 2, 4 }, 0 },
		{ "Vector3i(0, 6, -1)", Variant(Vector3i(0, 6, -1)), {}, 0 },
		{ "Vector3i(4, 4, 1)", Variant(Vector3i(4, 4, 1)), {}, 4 },
		{ "Vector3(0, 1, 0.25)", Variant(Vector3(0, 1, 0.25)), { 0.0, 0.25, 0.5, 0.75 }, 0.0 },
		{ "Vector3(1, 0, -0.5)", Variant(Vector3(1, 0, -0.5)), { 1.0, 0.5 }, 1.0 },
		{ "Vector3(1, 0, 0.5)", Variant(Vector3(1, 0, 0.5)), {}, 1.0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const Walk w = walk(c.value);
		EXPECT_TRUE(w.valid);
		expect_elements(w.elements, c.expected);
		// The start is written even when there is nothing to iterate.
		EXPECT_EQ(w.iterator_after_init.get_type(), c.start.get_type());
		EXPECT_TRUE(w.iterator_after_init == c.start);
	}
}

TEST(VariantIteration, FloatRangesAddInDoublePrecision) {
	// 0.1 as a 32-bit float is not 0.1; the steps add that widened value.
	const Variant range(Vector3(0, 0.35f, 0.1f));
	const Walk w = walk(range);
	ASSERT_EQ(w.elements.size(), 4u);
	const double step = (double)0.1f;
	EXPECT_EQ((double)w.elements[1], step);
	EXPECT_EQ((double)w.elements[3], step + step + step);
}

TEST(VariantIteration, ARangeReadsAReplacedIteratorAsANumber) {
	const Variant range(5);
	bool valid = false;
	Variant iter;
	ASSERT_TRUE(range.iter_init(iter, valid));

	// A script may store anything in the loop variable.
	iter = 2.75;
	EXPECT_TRUE(range.iter_next(iter, valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(iter.get_type(), Variant::INT);
	EXPECT_EQ((int64_t)iter, 3);
	iter = "1";
	EXPECT_EQ(range.iter_get(iter, valid).get_type(), Variant::INT);

	// An iterator at the top of the 64-bit range is past the end.
	iter = INT64_MAX;
	EXPECT_FALSE(range.iter_next(iter, valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ((int64_t)iter, INT64_MAX);

	const Variant stepped(Vector3i(0, 10, 3));
	iter = INT64_MAX - 1;
	EXPECT_FALSE(stepped.iter_next(iter, valid));
	EXPECT_EQ((int64_t)iter, INT64_MAX - 1);
}

TEST(VariantIteration, StringsGiveOneCharacterStrings) {
	const Walk w = walk(Variant(U"ab\u00E9"));
	EXPECT_TRUE(w.valid);
	expect_elements(w.elements, { "a", "b", U"\u00E9" });

	// An empty String leaves the iterator alone.
	Variant iter = Variant("untouched");
	bool valid = false;
	EXPECT_FALSE(Variant(String()).iter_init(iter, valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(String(iter), String("untouched"));

	// A position outside the String gives the empty String without a report.
	ErrorCapture cap;
	EXPECT_EQ(String(Variant("ab").iter_get(5, valid)), String());
	EXPECT_TRUE(valid);
	EXPECT_EQ(String(Variant("ab").iter_get(-1, valid)), String());
	EXPECT_TRUE(cap.reports().empty());
}

TEST(VariantIteration, ArraysGiveCopiesOfTheirElements) {
	Array inner;
	inner.push_back(1);
	Array array;
	array.push_back(7);
	array.push_back("x");
	array.push_back(inner);
	const Walk w = walk(array);
	EXPECT_TRUE(w.valid);
	expect_elements(w.elements, { 7, "x", inner });

	Variant iter = 3;
	bool valid = false;
	EXPECT_FALSE(Variant(Array()).iter_init(iter, valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ((int64_t)iter, 3);

	// The element is a copy: changing the Variant given back leaves the Array.
	Variant element = Variant(array).iter_get(0, valid);
	element = 8;
	EXPECT_EQ((int64_t)array[0], 7);
}

TEST(VariantIteration, AnArrayChangedDuringTheLoopIsReadAfresh) {
	Array array;
	array.push_back(1);
	array.push_back(2);
	array.push_back(3);
	const Variant value(array);

	Variant iter;
	bool valid = false;
	ASSERT_TRUE(value.iter_init(iter, valid));
	ASSERT_TRUE(value.iter_next(iter, valid));
	EXPECT_EQ((int64_t)iter, 1);

	// Shrunk below the next index: the loop ends.
	array.resize(2);
	EXPECT_FALSE(value.iter_next(iter, valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ((int64_t)iter, 1);

	// Grown again: the new elements are visited.
	array.push_back(4);
	EXPECT_TRUE(value.iter_next(iter, valid));
	EXPECT_EQ((int64_t)value.iter_get(iter, valid), 4);

	// A stale index is reported.
	array.clear();
	ErrorCapture cap;
	const Variant element = value.iter_get(iter, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(element.get_type(), Variant::NIL);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "iter_get");
	EXPECT_EQ(cap.reports()[0].text(), "iter_get: Index 2 is out of bounds for Array of size 0.");
	EXPECT_EQ(cap.reports()[0].type, ERR_HANDLER_ERROR);
}

TEST(VariantIteration, DictionariesGiveTheirKeysInInsertionOrder) {
	Dictionary dictionary;
	dictionary[Variant("b")] = 1;
	dictionary[Variant(3)] = 2;
	dictionary[Variant("a")] = 3;
	const Variant value(dictionary);
	const Walk w = walk(value);
	EXPECT_TRUE(w.valid);
	expect_elements(w.elements, { "b", 3, "a" });

	Variant iter = 9;
	bool valid = false;
	EXPECT_FALSE(Variant(Dictionary()).iter_init(iter, valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ((int64_t)iter, 9);

	// The next key is found from the current one in the current order: a key
	// added during the loop is visited, and the loop ends once the current key
	// is gone.
	ASSERT_TRUE(value.iter_init(iter, valid));
	dictionary[Variant("c")] = 4;
	std::vector<Variant> keys{ iter };
	while (value.iter_next(iter, valid)) {
		keys.push_back(value.iter_get(iter, valid));
	}
	expect_elements(keys, { "b", 3, "a", "c" });

	ASSERT_TRUE(value.iter_init(iter, valid));
	dictionary.erase(Variant("b"));
	EXPECT_FALSE(value.iter_next(iter, valid));
	EXPECT_TRUE(valid);
}

TEST(VariantIteration, PackedArraysGiveTheirElementsAsVariants) {
	struct Case {
		const char *what;
		Variant value;
		std::vector<Variant> expected;
	};
	const Case cases[] = {
		{ "PackedByteArray", Variant(PackedByteArray({ 0, 255 })), { 0, 255 } },
		{ "PackedInt32Array", Variant(PackedInt32Array({ -1, 2 })), { -1, 2 } },
		{ "PackedInt64Array", Variant(PackedInt64Array({ INT64_MIN, 5 })), { INT64_MIN, 5 } },
		{ "PackedFloat32Array", Variant(PackedFloat32Array({ 0.5f, -2.0f })), { 0.5, -2.0 } },
		{ "PackedFloat64Array", Variant(PackedFloat64Array({ 0.1, 1e300 })), { 0.1, 1e300 } },
		{ "PackedStringArray", Variant(PackedStringArray({ "x", "" })), { "x", "" } },
		{ "PackedVector2Array", Variant(PackedVector2Array({ Vector2(1, 2) })), { Vector2(1, 2) } },
		{ "PackedVector3Array", Variant(PackedVector3Array({ Vector3(1, 2, 3), Vector3() })), { Vector3(1, 2, 3), Vector3() } },
		{ "PackedColorArray", Variant(PackedColorArray({ Color(1, 0, 0) })), { Color(1, 0, 0) } },
		{ "PackedVector4Array", Variant(PackedVector4Array({ Vector4(1, 2, 3, 4) })), { Vector4(1, 2, 3, 4) } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const Walk w = walk(c.value);
		EXPECT_TRUE(w.valid);
		expect_elements(w.elements, c.expected);

		// Empty: nothing, iterator untouched.
		Variant empty;
		Callable::CallError ce;
		Variant::construct(c.value.get_type(), empty, nullptr, 0, ce);
		Variant iter = "untouched";
		bool valid = false;
		EXPECT_FALSE(empty.iter_init(iter, valid));
		EXPECT_TRUE(valid);
		EXPECT_EQ(String(iter), String("untouched"));

		// Outside the array: reported with the array's type name.
		ErrorCapture cap;
		for (int64_t index : { (int64_t)c.expected.size(), (int64_t)-1 }) {
			const Variant element = c.value.iter_get(index, valid);
			EXPECT_FALSE(valid);
			EXPECT_EQ(element.get_type(), Variant::NIL);
		}
		ASSERT_EQ(cap.reports().size(), 2u);
		EXPECT_EQ(cap.reports()[0].function, "iter_get");
		EXPECT_EQ(cap.reports()[0].text(), "iter_get: Index " + std::to_string(c.expected.size()) + " is out of bounds for " + c.what + " of size " + std::to_string(c.expected.size()) + ".");
		EXPECT_EQ(cap.reports()[1].text(), std::string("iter_get: Index -1 is out of bounds for ") + c.what + " of size " + std::to_string(c.expected.size()) + ".");
	}
}

TEST(VariantIteration, IndexesOfSequencesAre32BitExceptForInt64Arrays) {
	bool valid = false;
	ErrorCapture cap;
	// 2^32 + 1 becomes 1 as a 32-bit int, and stays itself for 64-bit arrays.
	const int64_t wide = (int64_t(1) << 32) + 1;
	EXPECT_EQ((int64_t)Variant(PackedInt32Array({ 10, 11 })).iter_get(wide, valid), 11);
	EXPECT_TRUE(valid);
	EXPECT_EQ(String(Variant("ab").iter_get(wide, valid)), String("b"));

	const Variant longs(PackedInt64Array({ 10, 11 }));
	EXPECT_EQ(longs.iter_get(wide, valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].text(), "iter_get: Index 4294967297 is out of bounds for PackedInt64Array of size 2.");

	Variant iter = wide;
	EXPECT_FALSE(longs.iter_next(iter, valid));
	EXPECT_EQ((int64_t)iter, wide);
	iter = INT64_MAX;
	EXPECT_FALSE(longs.iter_next(iter, valid));
}

TEST(VariantIteration, OtherTypesAreNotIterable) {
	const Variant values[] = {
		Variant(), Variant(true), Variant(Rect2(1, 2, 3, 4)), Variant(Rect2i(1, 2, 3, 4)), Variant(Transform2D()),
		Variant(Vector4(0, 5, 1, 0)), Variant(Vector4i(0, 5, 1, 0)), Variant(Plane(0, 1, 0, 2)), Variant(Quaternion()),
		Variant(AABB()), Variant(Basis()), Variant(Transform3D()), Variant(Projection()), Variant(Color(1, 1, 1)),
		Variant(StringName("name")), Variant(NodePath("a/b")), Variant(RID::from_uint64(3)), Variant(Callable()), Variant(Signal())
	};
	for (const Variant &value : values) {
		SCOPED_TRACE(Variant::get_type_name(value.get_type()).to_utf8().get_data());
		Variant iter = 0;
		bool valid = true;
		EXPECT_FALSE(value.iter_init(iter, valid));
		EXPECT_FALSE(valid);
		valid = true;
		EXPECT_FALSE(value.iter_next(iter, valid));
		EXPECT_FALSE(valid);
		valid = true;
		EXPECT_EQ(value.iter_get(iter, valid).get_type(), Variant::NIL);
		EXPECT_FALSE(valid);
	}
}

// Objects iterate through their "_iter_init", "_iter_next" and "_iter_get"
// methods, which a script would provide; these fixtures answer the calls
// themselves.

namespace {

// Walks 0 .. limit - 1 and gives ten times the iterator.
template <typename Base>
class Countdown : public Base {
public:
	int64_t limit = 3;
	// What "_iter_init" does to the one-element Array it receives.
	enum InitMode {
		SET_START,
		CLEAR_ARRAY,
		ADD_ELEMENT,
		RETURN_NUMBER,
	};
	InitMode init_mode = SET_START;
	std::vector<std::string> calls;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		const std::string method = String(p_method).to_utf8().get_data();
		if (method != "_iter_init" && method != "_iter_next" && method != "_iter_get") {
			return Base::callp(p_method, p_args, p_argcount, r_error);
		}
		calls.push_back(method);
		r_error.error = Callable::CallError::CALL_OK;
		if (p_argcount != 1) {
			r_error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
			return Variant();
		}
		if (method == "_iter_get") {
			return (int64_t)*p_args[0] * 10;
		}
		if (p_args[0]->get_type() != Variant::ARRAY) {
			r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
			return Variant();
		}
		Array state = *p_args[0];
		if (method == "_iter_init") {
			switch (init_mode) {
				case CLEAR_ARRAY:
					state.clear();
					return true;
				case ADD_ELEMENT:
					state.push_back(1);
					return true;
				case RETURN_NUMBER:
					// Not a bool: its truth value decides.
					state[0] = 0;
					return limit;
				case SET_START:
					break;
			}
			state[0] = 0;
			return limit > 0;
		}
		const int64_t next = (int64_t)state[0] + 1;
		state[0] = next;
		return next < limit;
	}
};

} // namespace

TEST(VariantIteration, ObjectsIterateThroughTheirMethods) {
	Countdown<Object> *object = memnew(Countdown<Object>);
	const Variant value(object);
	const Walk w = walk(value);
	EXPECT_TRUE(w.valid);
	expect_elements(w.elements, { 0, 10, 20 });
	const std::vector<std::string> expected_calls = { "_iter_init", "_iter_get", "_iter_next", "_iter_get", "_iter_next", "_iter_get", "_iter_next" };
	EXPECT_EQ(object->calls, expected_calls);

	// The method's answer counts by its truth value.
	object->init_mode = Countdown<Object>::RETURN_NUMBER;
	object->limit = 0;
	Variant iter = "start";
	bool valid = false;
	EXPECT_FALSE(value.iter_init(iter, valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ((int64_t)iter, 0);
	object->limit = 7;
	EXPECT_TRUE(value.iter_init(iter, valid));
	memdelete(object);
}

TEST(VariantIteration, ObjectsThatBreakTheProtocolAreInvalid) {
	Countdown<Object> *object = memnew(Countdown<Object>);
	const Variant value(object);

	// The state Array must come back with exactly one element.
	for (auto mode : { Countdown<Object>::CLEAR_ARRAY, Countdown<Object>::ADD_ELEMENT }) {
		object->init_mode = mode;
		Variant iter = 5;
		bool valid = true;
		EXPECT_FALSE(value.iter_init(iter, valid));
		EXPECT_FALSE(valid);
		EXPECT_EQ((int64_t)iter, 5);
	}

	// An object without the methods: the failed calls make the iteration
	// invalid, quietly.
	Object *plain = memnew(Object);
	const Variant plain_value(plain);
	ErrorCapture cap;
	Variant iter = 0;
	bool valid = true;
	EXPECT_FALSE(plain_value.iter_init(iter, valid));
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_FALSE(plain_value.iter_next(iter, valid));
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(plain_value.iter_get(iter, valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(cap.reports().empty());

	memdelete(plain);
	memdelete(object);
}

TEST(VariantIteration, MissingOrFreedObjectsAreNotIterated) {
	Countdown<Object> *object = memnew(Countdown<Object>);
	const Variant value(object);
	memdelete(object);

	const Variant nothing((Object *)nullptr);
	ErrorCapture cap;
	for (const Variant *v : { &value, &nothing }) {
		Variant iter = 0;
		bool valid = true;
		EXPECT_FALSE(v->iter_init(iter, valid));
		EXPECT_FALSE(valid);
		valid = true;
		EXPECT_FALSE(v->iter_next(iter, valid));
		EXPECT_FALSE(valid);
		valid = true;
		EXPECT_EQ(v->iter_get(iter, valid).get_type(), Variant::NIL);
		EXPECT_FALSE(valid);
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(VariantIteration, ReferenceCountedObjectsIterateWhileHeld) {
	Countdown<RefCounted> *object = memnew(Countdown<RefCounted>);
	const Variant value(object);
	const Walk w = walk(value);
	EXPECT_TRUE(w.valid);
	expect_elements(w.elements, { 0, 10, 20 });
}
