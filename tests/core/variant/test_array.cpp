#include "core/math/math_funcs.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/a_hash_map.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

#include "tests/test_utils/death_report.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string utf8(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

// A callable made of a C++ function, counting its calls.
class FuncCallable : public CallableCustom {
public:
	typedef std::function<void(const Variant **, int, Variant &, Callable::CallError &)> Func;

	Func func;
	int *calls = nullptr;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

	uint32_t hash() const override { return 7; }
	String get_as_text() const override { return "FuncCallable"; }
	EqualTest get_equal_test() const override { return _equal; }
	LessTest get_less_test() const override { return _less; }
	bool is_valid() const override { return true; }
	StringName get_method() const override { return "test_func"; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		if (calls) {
			(*calls)++;
		}
		r_call_error.error = Callable::CallError::CALL_OK;
		func(p_arguments, p_argcount, r_return_value, r_call_error);
	}
};

Callable make_callable(FuncCallable::Func p_func, int *r_calls = nullptr) {
	FuncCallable *custom = memnew(FuncCallable);
	custom->func = std::move(p_func);
	custom->calls = r_calls;
	return Callable(custom);
}

// A callable of one argument that answers with p_func(argument).
Callable unary(std::function<Variant(const Variant &)> p_func, int *r_calls = nullptr) {
	return make_callable([p_func](const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
		if (p_argcount != 1) {
			r_error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
			r_error.expected = 1;
			return;
		}
		r_ret = p_func(*p_args[0]);
	},
			r_calls);
}

// A callable of two arguments that answers with p_func(a, b).
Callable binary(std::function<Variant(const Variant &, const Variant &)> p_func, int *r_calls = nullptr) {
	return make_callable([p_func](const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
		if (p_argcount != 2) {
			r_error.error = p_argcount < 2 ? Callable::CallError::CALL_TOO_FEW_ARGUMENTS : Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
			r_error.expected = 2;
			return;
		}
		r_ret = p_func(*p_args[0], *p_args[1]);
	},
			r_calls);
}

// A callable that always fails as a call with the wrong argument count.
Callable failing() {
	return make_callable([](const Variant **, int, Variant &, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = 3;
	});
}

Array ints(std::initializer_list<int64_t> p_values) {
	Array result;
	for (int64_t v : p_values) {
		result.push_back(v);
	}
	return result;
}

std::vector<int64_t> to_ints(const Array &p_array) {
	std::vector<int64_t> result;
	for (int i = 0; i < p_array.size(); i++) {
		EXPECT_EQ(p_array[i].get_type(), Variant::INT) << "index " << i;
		result.push_back((int64_t)p_array[i]);
	}
	return result;
}

Array typed(Variant::Type p_type, const StringName &p_class_name = StringName()) {
	Array result;
	result.set_typed(p_type, p_class_name, Variant());
	return result;
}

// The two reports of a refused value: the element-type record's, then the
// operation's own condition.
void expect_refusal(const ErrorCapture &p_cap, const std::string &p_validate_message, const std::string &p_condition, const std::string &p_function) {
	ASSERT_EQ(p_cap.reports().size(), 2u);
	const ErrorCapture::Report &first = p_cap.reports()[0];
	EXPECT_EQ(first.function, "_internal_validate");
	EXPECT_TRUE(first.file.ends_with("core/variant/container_type_validate.cpp")) << first.file;
	EXPECT_EQ(first.error, "Method/function failed. Returning: false");
	EXPECT_EQ(first.message, p_validate_message);
	EXPECT_EQ(first.type, ERR_HANDLER_ERROR);
	const ErrorCapture::Report &second = p_cap.reports()[1];
	EXPECT_EQ(second.function, p_function);
	EXPECT_TRUE(second.file.ends_with("core/variant/array.cpp")) << second.file;
	EXPECT_EQ(second.error, p_condition);
	EXPECT_EQ(second.message, "");
}

// A small class chain for the class checks of typed Arrays.
class ArrayTestShape : public Object {
	NRCLASS(ArrayTestShape, Object);
};

class ArrayTestCircle : public ArrayTestShape {
	NRCLASS(ArrayTestCircle, ArrayTestShape);
};

class ArrayTestSound : public Object {
	NRCLASS(ArrayTestSound, Object);
};

} // namespace

// ---- Handles, sharing and storage ----

TEST(ArrayHandle, CopiesShareOneStorage) {
	Array a;
	Array b = a;
	b.push_back(1);
	EXPECT_EQ(a.size(), 1);
	EXPECT_TRUE(a.is_same_instance(b));
	EXPECT_EQ(a.id(), b.id());

	Array c;
	EXPECT_FALSE(a.is_same_instance(c));
	c = a;
	EXPECT_TRUE(c.is_same_instance(a));
	c = c; // Self-assignment keeps the storage.
	EXPECT_EQ(c.size(), 1);

	// A duplicate is a new storage with the same contents.
	Array d = a.duplicate();
	EXPECT_FALSE(d.is_same_instance(a));
	EXPECT_EQ(d, a);
	d.push_back(2);
	EXPECT_EQ(a.size(), 1);
}

TEST(ArrayHandle, VariantHoldsTheHandle) {
	Array a = ints({ 1, 2 });
	Variant v = a;
	Array back = v;
	back.push_back(3);
	EXPECT_EQ(a.size(), 3);
}

TEST(ArrayHandle, InitializerListAndIteration) {
	Array a = { 1, "two", 3.0 };
	ASSERT_EQ(a.size(), 3);
	EXPECT_EQ(a[1].get_type(), Variant::STRING);

	int n = 0;
	for (Variant &v : a) {
		v = n++;
	}
	EXPECT_EQ(to_ints(a), (std::vector<int64_t>{ 0, 1, 2 }));

	const Array &ca = a;
	int64_t sum = 0;
	for (const Variant &v : ca) {
		sum += (int64_t)v;
	}
	EXPECT_EQ(sum, 3);
	EXPECT_EQ(a.span().size(), 3);
}

// Indexes are the caller's to check: one outside the elements stops the
// process before anything outside them is read or written.
TEST(ArrayDeathTest, IndexOutsideTheElementsIsFatal) {
	Array a = ints({ 1, 2, 3 });
	const Array &ca = a;
	EXPECT_DEATH(
			{
				DeathReport report;
				(void)ca[3];
			},
			DeathReport::line("get", "FATAL: Index p_index = 3 is out of bounds (size() = 3)."));
	EXPECT_DEATH(
			{
				DeathReport report;
				a[-1] = 0;
			},
			DeathReport::line("operator[]", "FATAL: Index p_index = -1 is out of bounds (((Vector<T> *)(this))->_cowdata.size() = 3)."));
	EXPECT_DEATH(
			{
				DeathReport report;
				a.set(3, 0);
			},
			DeathReport::line("operator[]", "FATAL: Index p_index = 3 is out of bounds (((Vector<T> *)(this))->_cowdata.size() = 3)."));
}

// ---- Element-type validation ----

TEST(ArrayTyped, UntypedAcceptsEverythingUnchanged) {
	ErrorCapture cap;
	Array a;
	a.push_back(Variant());
	a.push_back("x");
	a.push_back(StringName("y"));
	a.push_back(2.5);
	EXPECT_TRUE(cap.reports().empty());
	ASSERT_EQ(a.size(), 4);
	EXPECT_EQ(a[0].get_type(), Variant::NIL);
	EXPECT_EQ(a[2].get_type(), Variant::STRING_NAME);
	EXPECT_FALSE(a.is_typed());
	EXPECT_EQ(a.get_typed_builtin(), (uint32_t)Variant::NIL);
}

TEST(ArrayTyped, ConvertibleValuesAreConverted) {
	struct Case {
		Variant::Type type;
		Variant value;
		Variant expected;
	};
	const Case cases[] = {
		{ Variant::FLOAT, 3, 3.0 },
		{ Variant::FLOAT, true, 1.0 },
		{ Variant::INT, 2.5, 2 },
		{ Variant::INT, false, 0 },
		{ Variant::BOOL, 7, true },
		{ Variant::STRING, StringName("name"), "name" },
		{ Variant::STRING_NAME, "text", StringName("text") },
		{ Variant::VECTOR2I, Vector2(1.5, 2.5), Vector2i(1, 2) },
	};
	for (const Case &c : cases) {
		Array a = typed(c.type);
		ErrorCapture cap;
		a.push_back(c.value);
		EXPECT_TRUE(cap.reports().empty()) << Variant::get_type_name(c.type).to_utf8().get_data();
		ASSERT_EQ(a.size(), 1);
		EXPECT_EQ(a[0].get_type(), c.type);
		EXPECT_TRUE(a[0] == c.expected) << Variant::get_type_name(c.type).to_utf8().get_data();
	}

	// Probes are converted before they are compared.
	Array floats = typed(Variant::FLOAT);
	floats.push_back(1.0);
	EXPECT_EQ(floats.find(1), 0);
	EXPECT_TRUE(floats.has(1));
	Array int_array = typed(Variant::INT);
	int_array.append_array(ints({ 1, 2, 2, 3 }));
	EXPECT_EQ(int_array.bsearch(2.0), 1);
	EXPECT_EQ(int_array.count(2.0), 2);

	// A typed source of a convertible type converts every element.
	Array source = typed(Variant::FLOAT);
	source.push_back(1.5);
	source.push_back(-2.0);
	int_array.assign(source);
	EXPECT_EQ(to_ints(int_array), (std::vector<int64_t>{ 1, -2 }));
	Array from_untyped = typed(Variant::FLOAT);
	from_untyped.assign(Array{ 1, 2.5, true });
	ASSERT_EQ(from_untyped.size(), 3);
	EXPECT_EQ(from_untyped[0].get_type(), Variant::FLOAT);
	EXPECT_EQ((double)from_untyped[2], 1.0);
}

TEST(ArrayTyped, RefusalsReportTwiceAndStoreNothing) {
	struct Case {
		Variant::Type type;
		Variant value;
		std::string message;
	};
	const Case cases[] = {
		{ Variant::FLOAT, "3", "Attempted to push_back a variable of type 'String' into a TypedArray of type 'float'." },
		{ Variant::INT, Variant(), "Attempted to push_back a variable of type 'Nil' into a TypedArray of type 'int'." },
		{ Variant::INT, "a", "Attempted to push_back a variable of type 'String' into a TypedArray of type 'int'." },
		{ Variant::DICTIONARY, ints({ 1 }), "Attempted to push_back a variable of type 'Array' into a TypedArray of type 'Dictionary'." },
		{ Variant::OBJECT, 1, "Attempted to push_back a variable of type 'int' into a TypedArray of type 'Object'." },
	};
	for (const Case &c : cases) {
		Array a = typed(c.type);
		ErrorCapture cap;
		a.push_back(c.value);
		EXPECT_EQ(a.size(), 0);
		expect_refusal(cap, c.message, "Condition \"!_p->typed.validate(value, \"push_back\")\" is true.", "push_back");
	}
}

TEST(ArrayTyped, EveryMutatorNamesItsOperation) {
	struct Case {
		std::string operation;
		std::function<void(Array &)> call;
		std::string condition;
	};
	const Case cases[] = {
		{ "push_front", [](Array &a) { a.push_front("s"); }, "Condition \"!_p->typed.validate(value, \"push_front\")\" is true." },
		{ "insert", [](Array &a) { EXPECT_EQ(a.insert(0, "s"), ERR_INVALID_PARAMETER); }, "Condition \"!_p->typed.validate(value, \"insert\")\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ "set", [](Array &a) { a.set(0, "s"); }, "Condition \"!_p->typed.validate(value, \"set\")\" is true." },
		{ "fill", [](Array &a) { a.fill("s"); }, "Condition \"!_p->typed.validate(value, \"fill\")\" is true." },
		{ "erase", [](Array &a) { a.erase("s"); }, "Condition \"!_p->typed.validate(value, \"erase\")\" is true." },
		{ "append_array", [](Array &a) { a.append_array({ 5, "s" }); }, "Condition \"!_p->typed.validate(write[i], \"append_array\")\" is true." },
	};
	for (const Case &c : cases) {
		Array a = typed(Variant::INT);
		a.push_back(1);
		ErrorCapture cap;
		c.call(a);
		expect_refusal(cap, "Attempted to " + c.operation + " a variable of type 'String' into a TypedArray of type 'int'.", c.condition, c.operation);
		EXPECT_EQ(to_ints(a), (std::vector<int64_t>{ 1 })) << c.operation;
	}
}

TEST(ArrayTyped, ObjectElements) {
	Array a = typed(Variant::OBJECT);
	Object *live = memnew(Object);
	Object *freed = memnew(Object);
	const Variant freed_value = freed;
	memdelete(freed);

	ErrorCapture cap;
	a.push_back(Variant()); // Nil stays Nil.
	a.push_back(Variant((const Object *)nullptr));
	a.push_back(live);
	EXPECT_TRUE(cap.reports().empty());
	ASSERT_EQ(a.size(), 3);
	EXPECT_EQ(a[0].get_type(), Variant::NIL);
	EXPECT_EQ(a[1].get_type(), Variant::OBJECT);

	a.push_back(freed_value);
	EXPECT_EQ(a.size(), 3);
	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[0].function, "_internal_validate_object");
	EXPECT_EQ(cap.reports()[0].error, "Method/function failed. Returning: false");
	EXPECT_EQ(cap.reports()[0].message, "Attempted to push_back an invalid (previously freed?) object instance into a 'TypedArray'.");
	EXPECT_EQ(cap.reports()[1].error, "Condition \"!_p->typed.validate(value, \"push_back\")\" is true.");

	a.clear();
	memdelete(live);
}

TEST(ArrayTyped, ObjectClassChecks) {
	ArrayTestShape *shape = memnew(ArrayTestShape);
	ArrayTestCircle *circle = memnew(ArrayTestCircle);
	ArrayTestSound *sound = memnew(ArrayTestSound);
	Object *plain = memnew(Object);

	Array shapes = typed(Variant::OBJECT, "ArrayTestShape");
	ErrorCapture cap;
	shapes.push_back(shape);
	shapes.push_back(circle); // A derived class passes unchanged.
	shapes.push_back(Variant());
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(shapes.size(), 3);

	struct Case {
		Object *object;
		const char *message;
	};
	const Case cases[] = {
		{ sound, "Attempted to push_back an object of type 'ArrayTestSound' into a TypedArray, which does not inherit from 'ArrayTestShape'." },
		{ plain, "Attempted to push_back an object of type 'Object' into a TypedArray, which does not inherit from 'ArrayTestShape'." },
	};
	for (const Case &c : cases) {
		cap.clear();
		shapes.push_back(c.object);
		ASSERT_EQ(cap.reports().size(), 2u);
		EXPECT_EQ(cap.reports()[0].function, "_internal_validate_object");
		EXPECT_EQ(cap.reports()[0].message, c.message);
		EXPECT_EQ(shapes.size(), 3);
	}

	// A typed search converts nothing but still checks the class.
	cap.clear();
	EXPECT_EQ(shapes.find(circle), 1);
	EXPECT_EQ(shapes.find(sound), -1);
	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[1].error, "Condition \"!_p->typed.validate(value, \"find\")\" is true. Returning: -1");

	// assign from an untyped Array checks every object.
	Array circles = typed(Variant::OBJECT, "ArrayTestCircle");
	cap.clear();
	circles.assign(Array{ circle, Variant() });
	EXPECT_EQ(circles.size(), 2);
	circles.assign(Array{ circle, shape });
	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[0].message, "Attempted to assign an object of type 'ArrayTestShape' into a TypedArray, which does not inherit from 'ArrayTestCircle'.");
	EXPECT_EQ(cap.reports()[1].function, "assign");
	EXPECT_EQ(cap.reports()[1].message, "Unable to convert array index 1 from \"Object\" to \"Object\".");
	EXPECT_EQ(circles.size(), 2);

	shapes.clear();
	circles.clear();
	memdelete(shape);
	memdelete(circle);
	memdelete(sound);
	memdelete(plain);
}

TEST(ArrayTyped, ContainerTypeRecords) {
	ContainerTypeValidate untyped;
	EXPECT_STREQ(untyped.container_name, "container");

	ContainerTypeValidate a;
	a.type = Variant::INT;
	ContainerTypeValidate b = a;
	b.container_name = "TypedDictionary.Key";
	EXPECT_TRUE(a == b); // The container name takes no part.

	ContainerTypeValidate f;
	f.type = Variant::FLOAT;
	EXPECT_TRUE(a != f);
	EXPECT_TRUE(a.can_reference(b));
	EXPECT_FALSE(a.can_reference(f));
	EXPECT_FALSE(untyped.can_reference(a));

	ContainerTypeValidate any_object;
	any_object.type = Variant::OBJECT;
	ContainerTypeValidate node;
	node.type = Variant::OBJECT;
	node.class_name = "Node";
	EXPECT_TRUE(any_object.can_reference(node)); // No class: any Object record.
	EXPECT_FALSE(node.can_reference(any_object));
	EXPECT_TRUE(node.can_reference(node));
}

TEST(ArrayTyped, ValidateOperationTextIsInsertedUnchanged) {
	Array a = typed(Variant::INT);
	a.push_back(1);
	ErrorCapture cap;
	EXPECT_FALSE(a.has("x"));
	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[0].message, "Attempted to use 'has' a variable of type 'String' into a TypedArray of type 'int'.");
	EXPECT_EQ(cap.reports()[1].error, "Condition \"!_p->typed.validate(value, \"use 'has'\")\" is true. Returning: false");
}

TEST(ArrayTyped, SetTypedChecksInOrder) {
	{
		Array a = ints({ 1 });
		ErrorCapture cap;
		a.set_typed(Variant::INT, StringName(), Variant());
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "set_typed");
		EXPECT_EQ(cap.reports()[0].error, "Condition \"_p->array.size() > 0\" is true.");
		EXPECT_EQ(cap.reports()[0].message, "Type can only be set when array is empty.");
		EXPECT_FALSE(a.is_typed());
	}
	{
		Array a;
		Array other = a;
		ErrorCapture cap;
		a.set_typed(Variant::INT, StringName(), Variant());
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].error, "Condition \"_p->refcount.get() > 1\" is true.");
		EXPECT_EQ(cap.reports()[0].message, "Type can only be set when array has no more than one user.");
	}
	{
		Array a = typed(Variant::INT);
		ErrorCapture cap;
		a.set_typed(Variant::FLOAT, StringName(), Variant());
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].error, "Condition \"_p->typed.type != Variant::NIL\" is true.");
		EXPECT_EQ(cap.reports()[0].message, "Type can only be set once.");
		EXPECT_EQ(a.get_typed_builtin(), (uint32_t)Variant::INT);
	}
	{
		Array a;
		ErrorCapture cap;
		a.set_typed(Variant::INT, "Node", Variant());
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].error, "Condition \"p_class_name != StringName() && p_type != Variant::OBJECT\" is true.");
		EXPECT_EQ(cap.reports()[0].message, "Class names can only be set for type OBJECT");
		EXPECT_FALSE(a.is_typed());
	}
	{
		Array a;
		a.make_read_only();
		ErrorCapture cap;
		a.set_typed(Variant::INT, StringName(), Variant());
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].message, "Array is in read-only state.");
	}
}

TEST(ArrayTyped, ElementTypeQueries) {
	Array a = typed(Variant::OBJECT, "Node");
	EXPECT_TRUE(a.is_typed());
	EXPECT_EQ(a.get_typed_builtin(), (uint32_t)Variant::OBJECT);
	EXPECT_EQ(a.get_typed_class_name(), StringName("Node"));
	const Variant script = a.get_typed_script();
	EXPECT_EQ(script.get_type(), Variant::OBJECT);
	EXPECT_EQ((Object *)script, nullptr);

	const ContainerType type = a.get_element_type();
	EXPECT_EQ(type.builtin_type, Variant::OBJECT);
	EXPECT_EQ(type.class_name, StringName("Node"));

	Array b;
	b.set_typed(type);
	EXPECT_TRUE(b.is_same_typed(a));
	EXPECT_FALSE(b.is_same_typed(typed(Variant::OBJECT)));
}

// ---- Read-only state ----

TEST(ArrayReadOnly, MutatorsRefuse) {
	struct Case {
		const char *function;
		std::function<void(Array &)> call;
		const char *condition;
	};
	const Case cases[] = {
		{ "push_back", [](Array &a) { a.push_back(9); }, "Condition \"_p->read_only\" is true." },
		{ "push_front", [](Array &a) { a.push_front(9); }, "Condition \"_p->read_only\" is true." },
		{ "append_array", [](Array &a) { a.append_array(ints({ 9 })); }, "Condition \"_p->read_only\" is true." },
		{ "fill", [](Array &a) { a.fill(9); }, "Condition \"_p->read_only\" is true." },
		{ "erase", [](Array &a) { a.erase(1); }, "Condition \"_p->read_only\" is true." },
		{ "remove_at", [](Array &a) { a.remove_at(0); }, "Condition \"_p->read_only\" is true." },
		{ "set", [](Array &a) { a.set(0, 9); }, "Condition \"_p->read_only\" is true." },
		{ "clear", [](Array &a) { a.clear(); }, "Condition \"_p->read_only\" is true." },
		{ "sort", [](Array &a) { a.sort(); }, "Condition \"_p->read_only\" is true." },
		{ "sort_custom", [](Array &a) { a.sort_custom(binary([](const Variant &, const Variant &) { return true; })); }, "Condition \"_p->read_only\" is true." },
		{ "shuffle", [](Array &a) { a.shuffle(); }, "Condition \"_p->read_only\" is true." },
		{ "reverse", [](Array &a) { a.reverse(); }, "Condition \"_p->read_only\" is true." },
		{ "resize", [](Array &a) { EXPECT_EQ(a.resize(0), ERR_LOCKED); }, "Condition \"_p->read_only\" is true. Returning: ERR_LOCKED" },
		{ "reserve", [](Array &a) { EXPECT_EQ(a.reserve(10), ERR_LOCKED); }, "Condition \"_p->read_only\" is true. Returning: ERR_LOCKED" },
		{ "insert", [](Array &a) { EXPECT_EQ(a.insert(0, 9), ERR_LOCKED); }, "Condition \"_p->read_only\" is true. Returning: ERR_LOCKED" },
		{ "pop_back", [](Array &a) { EXPECT_EQ(a.pop_back().get_type(), Variant::NIL); }, "Condition \"_p->read_only\" is true. Returning: Variant()" },
		{ "pop_front", [](Array &a) { EXPECT_EQ(a.pop_front().get_type(), Variant::NIL); }, "Condition \"_p->read_only\" is true. Returning: Variant()" },
		{ "pop_at", [](Array &a) { EXPECT_EQ(a.pop_at(0).get_type(), Variant::NIL); }, "Condition \"_p->read_only\" is true. Returning: Variant()" },
	};
	for (const Case &c : cases) {
		Array a = ints({ 2, 1 });
		Array other_handle = a;
		a.make_read_only();
		EXPECT_TRUE(other_handle.is_read_only()); // The state is the storage's.
		ErrorCapture cap;
		c.call(a);
		ASSERT_EQ(cap.reports().size(), 1u) << c.function;
		EXPECT_EQ(cap.reports()[0].function, c.function);
		EXPECT_EQ(cap.reports()[0].error, c.condition) << c.function;
		EXPECT_EQ(cap.reports()[0].message, "Array is in read-only state.") << c.function;
		EXPECT_EQ(to_ints(a), (std::vector<int64_t>{ 2, 1 })) << c.function;
	}
}

TEST(ArrayReadOnly, WritesThroughAccessAreLostReadsAndCopiesWork) {
	Array a = ints({ 1, 2, 3 });
	a.make_read_only();
	a.make_read_only(); // A second call changes nothing.

	a[0] = 100;
	EXPECT_EQ((int64_t)a[0], 1);
	for (Variant &v : a) {
		v = 7;
	}
	EXPECT_EQ(to_ints(a), (std::vector<int64_t>{ 1, 2, 3 }));

	ErrorCapture cap;
	EXPECT_EQ(a.find(2), 1);
	EXPECT_EQ(a.size(), 3);
	Array copy = a.duplicate();
	EXPECT_FALSE(copy.is_read_only());
	copy.push_back(4);
	EXPECT_EQ(copy.size(), 4);
	EXPECT_FALSE(a.slice(0, 2).is_read_only());

	// assign replaces even a read-only storage's contents.
	a.assign(ints({ 9 }));
	EXPECT_EQ(to_ints(a), (std::vector<int64_t>{ 9 }));
	EXPECT_TRUE(cap.reports().empty());

	Array empty = Array::create_read_only();
	EXPECT_TRUE(empty.is_read_only());
	EXPECT_TRUE(empty.is_empty());
}

// ---- Changing elements ----

TEST(ArrayElements, InsertPositions) {
	struct Case {
		int pos;
		std::vector<int64_t> expected;
	};
	const Case ok[] = {
		{ -1, { 1, 2, 9, 3 } },
		{ 0, { 9, 1, 2, 3 } },
		{ 3, { 1, 2, 3, 9 } },
		{ -3, { 9, 1, 2, 3 } },
	};
	for (const Case &c : ok) {
		Array a = ints({ 1, 2, 3 });
		EXPECT_EQ(a.insert(c.pos, 9), OK);
		EXPECT_EQ(to_ints(a), c.expected) << c.pos;
	}

	struct Bad {
		int pos;
		const char *index_text;
		const char *message;
	};
	const Bad bad[] = {
		{ 4, "Index p_pos = 4 is out of bounds (_p->array.size() + 1 = 4).", "The calculated index 4 is out of bounds (the array has 3 elements). Leaving the array untouched." },
		{ -5, "Index p_pos = -2 is out of bounds (_p->array.size() + 1 = 4).", "The calculated index -2 is out of bounds (the array has 3 elements). Leaving the array untouched." },
	};
	for (const Bad &c : bad) {
		Array a = ints({ 1, 2, 3 });
		ErrorCapture cap;
		EXPECT_EQ(a.insert(c.pos, 9), ERR_INVALID_PARAMETER);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "insert");
		EXPECT_EQ(cap.reports()[0].error, c.index_text);
		EXPECT_EQ(cap.reports()[0].message, c.message);
		EXPECT_EQ(a.size(), 3);
	}

	Array empty;
	EXPECT_EQ(empty.insert(0, 1), OK);
	Array empty2;
	ErrorCapture cap;
	EXPECT_EQ(empty2.insert(-1, 1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(cap.reports().size(), 1u);
}

TEST(ArrayElements, RemoveAndPop) {
	Array a = ints({ 1, 2, 3 });
	a.remove_at(-1);
	EXPECT_EQ(to_ints(a), (std::vector<int64_t>{ 1, 2 }));

	{
		Array b = ints({ 1, 2, 3 });
		ErrorCapture cap;
		b.remove_at(3);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "remove_at");
		EXPECT_EQ(cap.reports()[0].error, "Index p_pos = 3 is out of bounds (_p->array.size() = 3).");
		EXPECT_EQ(cap.reports()[0].message, "The calculated index 3 is out of bounds (the array has 3 elements). Leaving the array untouched.");
		EXPECT_EQ(b.size(), 3);
	}
	{
		Array b = ints({ 1, 2, 3 });
		ErrorCapture cap;
		EXPECT_EQ(b.pop_at(5).get_type(), Variant::NIL);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "pop_at");
		EXPECT_EQ(cap.reports()[0].error, "Index p_pos = 5 is out of bounds (_p->array.size() = 3).");
		EXPECT_EQ(cap.reports()[0].message, "The calculated index 5 is out of bounds (the array has 3 elements). Leaving the array untouched and returning `null`.");
		EXPECT_EQ((int64_t)b.pop_at(-2), 2);
		EXPECT_EQ((int64_t)b.pop_front(), 1);
		EXPECT_EQ((int64_t)b.pop_back(), 3);
		EXPECT_TRUE(b.is_empty());
	}

	// Empty Arrays pop Nil silently; front and back report.
	Array empty;
	ErrorCapture cap;
	EXPECT_EQ(empty.pop_at(0).get_type(), Variant::NIL);
	EXPECT_EQ(empty.pop_back().get_type(), Variant::NIL);
	EXPECT_EQ(empty.pop_front().get_type(), Variant::NIL);
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(empty.front().get_type(), Variant::NIL);
	EXPECT_EQ(empty.back().get_type(), Variant::NIL);
	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[0].function, "front");
	EXPECT_EQ(cap.reports()[1].function, "back");
	for (const ErrorCapture::Report &r : cap.reports()) {
		EXPECT_EQ(r.error, "Condition \"_p->array.is_empty()\" is true. Returning: Variant()");
		EXPECT_EQ(r.message, "Can't take value from empty array.");
	}
}

TEST(ArrayElements, EraseMatchesExactlyOnce) {
	Array a;
	a.push_back(StringName("x"));
	a.push_back(1);
	a.push_back(2);
	a.push_back(1);
	a.erase("x"); // A String does not erase a StringName.
	EXPECT_EQ(a.size(), 4);
	a.erase(1);
	ASSERT_EQ(a.size(), 3);
	EXPECT_EQ((int64_t)a[1], 2);
	EXPECT_EQ((int64_t)a[2], 1);
	a.erase(42); // No match: nothing happens.
	EXPECT_EQ(a.size(), 3);
}

TEST(ArrayElements, FillSetAndClear) {
	Array a = ints({ 1, 2, 3 });
	a.fill(5);
	EXPECT_EQ(to_ints(a), (std::vector<int64_t>{ 5, 5, 5 }));
	a.set(1, 6);
	EXPECT_EQ((int64_t)a.get(1), 6);
	a.clear();
	EXPECT_TRUE(a.is_empty());
}

TEST(ArrayElements, ResizeGivesTypedDefaults) {
	{
		Array a = typed(Variant::COLOR);
		EXPECT_EQ(a.resize(3), OK);
		ASSERT_EQ(a.size(), 3);
		for (int i = 0; i < 3; i++) {
			ASSERT_EQ(a[i].get_type(), Variant::COLOR);
			EXPECT_EQ((Color)a[i], Color(0, 0, 0, 1));
		}
	}
	{
		Array a = typed(Variant::ARRAY);
		a.resize(2);
		Array first = a[0];
		Array second = a[1];
		EXPECT_FALSE(first.is_same_instance(second)); // One new Array each.
		EXPECT_FALSE(first.is_typed());
	}
	{
		Array a = typed(Variant::OBJECT, "Node");
		a.resize(2);
		EXPECT_EQ(a[0].get_type(), Variant::NIL);
	}
	{
		Array a = typed(Variant::INT);
		a.resize(2);
		EXPECT_EQ(to_ints(a), (std::vector<int64_t>{ 0, 0 }));
		a.resize(1); // Shrinking constructs nothing.
		EXPECT_EQ(a.size(), 1);
	}
	{
		Array a;
		a.resize(2);
		EXPECT_EQ(a[1].get_type(), Variant::NIL);
		ErrorCapture cap;
		EXPECT_EQ(a.resize(-1), ERR_INVALID_PARAMETER);
		EXPECT_EQ(a.size(), 2);
		EXPECT_EQ(cap.reports().size(), 1u);
	}
}

TEST(ArrayElements, ReserveRefusesNegativeCapacity) {
	Array a;
	EXPECT_EQ(a.reserve(8), OK);
	EXPECT_TRUE(a.is_empty());

	ErrorCapture cap;
	EXPECT_EQ(a.reserve(-1), ERR_INVALID_PARAMETER);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "reserve");
	EXPECT_TRUE(cap.reports()[0].file.ends_with("core/templates/vector.h")) << cap.reports()[0].file;
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");
}

TEST(ArrayElements, AppendArray) {
	{
		Array a = typed(Variant::INT);
		a.push_back(1);
		Array b = typed(Variant::INT);
		b.push_back(2);
		a.append_array(b);
		EXPECT_EQ(to_ints(a), (std::vector<int64_t>{ 1, 2 }));
	}
	{
		// A refused element: nothing is appended, the other stays as it is.
		Array a = typed(Variant::INT);
		Array b = { 1, "a" };
		ErrorCapture cap;
		a.append_array(b);
		EXPECT_TRUE(a.is_empty());
		EXPECT_EQ(b.size(), 2);
		EXPECT_EQ(cap.reports().size(), 2u);
	}
	{
		// Appending an Array to itself doubles it.
		Array a = ints({ 1, 2 });
		a.append_array(a);
		EXPECT_EQ(to_ints(a), (std::vector<int64_t>{ 1, 2, 1, 2 }));
	}
	{
		// Untyped elements of the right type pass one by one.
		Array a = typed(Variant::INT);
		a.append_array(ints({ 3, 4 }));
		EXPECT_EQ(to_ints(a), (std::vector<int64_t>{ 3, 4 }));
	}
}

TEST(ArrayElements, Assign) {
	{
		// Untyped target: shares the other's elements copy-on-write.
		Array a;
		Array b = ints({ 1, 2 });
		a.assign(b);
		EXPECT_FALSE(a.is_same_instance(b));
		a.push_back(3);
		EXPECT_EQ(b.size(), 2);
		EXPECT_EQ(a.size(), 3);
	}
	{
		Array a = typed(Variant::INT);
		a.push_back(7);
		Array b = { 1, "a" };
		ErrorCapture cap;
		a.assign(b);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "assign");
		EXPECT_EQ(cap.reports()[0].error, "Method/function failed.");
		EXPECT_EQ(cap.reports()[0].message, "Unable to convert array index 1 from \"String\" to \"int\".");
		EXPECT_EQ(to_ints(a), (std::vector<int64_t>{ 7 }));
	}
	{
		Array a = typed(Variant::INT);
		Array b = typed(Variant::OBJECT, "Node");
		ErrorCapture cap;
		a.assign(b);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].error, "Method/function failed.");
		EXPECT_EQ(cap.reports()[0].message, "Cannot assign contents of \"Array[Object]\" to \"Array[int]\".");
	}
	{
		Array a = typed(Variant::INT);
		Array b = typed(Variant::DICTIONARY);
		ErrorCapture cap;
		a.assign(b);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].message, "Cannot assign contents of \"Array[Dictionary]\" to \"Array[int]\".");
	}
	{
		// Untyped source into an Object target: Nil and live objects pass.
		Object *o = memnew(Object);
		Array a = typed(Variant::OBJECT);
		Array b = { Variant(), Variant(o) };
		a.assign(b);
		EXPECT_EQ(a.size(), 2);
		Array c = { Variant(o), 5 };
		ErrorCapture cap;
		a.assign(c);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].message, "Unable to convert array index 1 from \"int\" to \"Object\".");
		EXPECT_EQ(a.size(), 2);
		a.clear();
		memdelete(o);
	}
	{
		// Same element type: shared without checks.
		Array a = typed(Variant::INT);
		Array b = typed(Variant::INT);
		b.push_back(4);
		a.assign(b);
		EXPECT_EQ(to_ints(a), (std::vector<int64_t>{ 4 }));
	}
}

TEST(ArrayElements, TypedConstructor) {
	Array base = ints({ 1, 2 });
	Array a(base, Variant::INT, StringName(), Variant());
	EXPECT_TRUE(a.is_typed());
	EXPECT_EQ(to_ints(a), (std::vector<int64_t>{ 1, 2 }));
	EXPECT_FALSE(a.is_same_instance(base));

	// A class name for a non-Object type: untyped, sharing base's elements.
	ErrorCapture cap;
	Array b(base, Variant::INT, "Node", Variant());
	EXPECT_FALSE(b.is_typed());
	EXPECT_EQ(b.size(), 2);
	EXPECT_EQ(cap.reports().size(), 1u);
}

// ---- Queries ----

TEST(ArrayQueries, FindAndRfind) {
	Array a = ints({ 1, 2, 3, 2, 5 });
	EXPECT_EQ(a.find(2), 1);
	EXPECT_EQ(a.find(2, 2), 3);
	EXPECT_EQ(a.find(5, -1), -1); // A negative start does not count from the end.
	EXPECT_EQ(a.find(9), -1);
	EXPECT_EQ(a.rfind(2), 3);
	EXPECT_EQ(a.rfind(5, -1), 4);
	EXPECT_EQ(a.rfind(2, 100), 3); // Past the end starts at the last index.
	EXPECT_EQ(a.rfind(5, -10), 4);
	EXPECT_EQ(a.rfind(2, 2), 1);
	EXPECT_EQ(a.count(2), 2);
	EXPECT_TRUE(a.has(3));
	EXPECT_FALSE(a.has(4));

	// Strings and StringNames of one text match in searches.
	Array s = { "a", StringName("b") };
	EXPECT_EQ(s.find(StringName("a")), 0);
	EXPECT_EQ(s.find("b"), 1);
	EXPECT_EQ(s.count(StringName("a")), 1);
}

TEST(ArrayQueries, TypedProbes) {
	Array a = typed(Variant::INT);
	{
		ErrorCapture cap;
		EXPECT_EQ(a.find("a"), -1); // Empty: no validation, no report.
		EXPECT_EQ(a.rfind("a"), -1);
		EXPECT_TRUE(cap.reports().empty());
		EXPECT_EQ(a.count("a"), 0); // count validates even when empty.
		ASSERT_EQ(cap.reports().size(), 2u);
		EXPECT_EQ(cap.reports()[1].error, "Condition \"!_p->typed.validate(value, \"count\")\" is true. Returning: 0");
	}
	a.push_back(1);
	struct Case {
		std::function<void()> call;
		const char *condition;
	};
	const Case cases[] = {
		{ [&]() { EXPECT_EQ(a.find("a"), -1); }, "Condition \"!_p->typed.validate(value, \"find\")\" is true. Returning: -1" },
		{ [&]() { EXPECT_EQ(a.rfind("a"), -1); }, "Condition \"!_p->typed.validate(value, \"rfind\")\" is true. Returning: -1" },
		{ [&]() { EXPECT_EQ(a.bsearch("a"), -1); }, "Condition \"!_p->typed.validate(value, \"binary search\")\" is true. Returning: -1" },
		{ [&]() { EXPECT_EQ(a.bsearch_custom("a", binary([](const Variant &, const Variant &) { return false; })), -1); }, "Condition \"!_p->typed.validate(value, \"custom binary search\")\" is true. Returning: -1" },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		c.call();
		ASSERT_EQ(cap.reports().size(), 2u) << c.condition;
		EXPECT_EQ(cap.reports()[1].error, c.condition);
	}
}

TEST(ArrayQueries, FindCustom) {
	Array a = ints({ 1, 4, 6, 7 });
	Callable even = unary([](const Variant &v) { return (int64_t)v % 2 == 0; });
	EXPECT_EQ(a.find_custom(even), 1);
	EXPECT_EQ(a.find_custom(even, 2), 2);
	EXPECT_EQ(a.find_custom(even, -1), -1);
	EXPECT_EQ(a.rfind_custom(even), 2);
	EXPECT_EQ(a.rfind_custom(even, 1), 1);
	EXPECT_EQ(a.rfind_custom(even, -4), -1);

	{
		ErrorCapture cap;
		EXPECT_EQ(a.find_custom(unary([](const Variant &v) { return v; })), -1);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "find_custom");
		EXPECT_EQ(cap.reports()[0].error, "Condition \"res.get_type() != Variant::Type::BOOL\" is true. Returning: ret");
		EXPECT_EQ(cap.reports()[0].message, "Error on method from 'find_custom': Return type of callable must be boolean.");
	}
	{
		ErrorCapture cap;
		EXPECT_EQ(a.rfind_custom(unary([](const Variant &v) { return v; })), -1);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].error, "Condition \"res.get_type() != Variant::Type::BOOL\" is true. Returning: -1");
		EXPECT_EQ(cap.reports()[0].message, "Error on method from 'rfind_custom': Return type of callable must be boolean.");
	}
	{
		ErrorCapture cap;
		EXPECT_EQ(a.find_custom(failing()), -1);
		EXPECT_EQ(a.rfind_custom(failing()), -1);
		ASSERT_EQ(cap.reports().size(), 2u);
		EXPECT_EQ(cap.reports()[0].error, "Method/function failed. Returning: ret");
		EXPECT_EQ(cap.reports()[0].message, "Error calling method from 'find_custom': 'test_func': Method expected 3 argument(s), but called with 1.");
		EXPECT_EQ(cap.reports()[1].error, "Method/function failed. Returning: -1");
		EXPECT_EQ(cap.reports()[1].message, "Error calling method from 'rfind_custom': 'test_func': Method expected 3 argument(s), but called with 1.");
	}
}

TEST(ArrayQueries, EqualityAndOrdering) {
	EXPECT_TRUE(Array() == Array());
	EXPECT_TRUE(ints({ 1, 2 }) == ints({ 1, 2 }));
	EXPECT_TRUE(ints({ 1, 2 }) != ints({ 1, 2, 3 }));
	EXPECT_TRUE(ints({ 1, 2 }) != ints({ 1, 3 }));
	// Element types play no part.
	Array t = typed(Variant::INT);
	t.push_back(1);
	EXPECT_TRUE(t == ints({ 1 }));
	EXPECT_EQ(t.hash(), ints({ 1 }).hash());

	EXPECT_TRUE(ints({ 1, 2 }) < ints({ 1, 2, 0 }));
	EXPECT_TRUE(ints({ 1, 3 }) > ints({ 1, 2, 9 }));
	EXPECT_TRUE(Array() < ints({ 0 }));
	EXPECT_TRUE(ints({ 1 }) <= ints({ 1 }));
	EXPECT_TRUE(ints({ 1 }) >= ints({ 1 }));
	EXPECT_FALSE(ints({ 1 }) < ints({ 1 }));
	EXPECT_TRUE((Array{ 1 }) < (Array{ "a" })); // int before String by type number.

	// An Array that contains itself still equals itself.
	Array self;
	self.push_back(self);
	EXPECT_TRUE(self == self);
	self.clear();
}

TEST(ArrayQueries, HashOfEmptyArray) {
	uint32_t h = 0x4516F40Eu;
	h ^= h >> 16;
	h *= 0x85EBCA6Bu;
	h ^= h >> 13;
	h *= 0xC2B2AE35u;
	h ^= h >> 16;
	EXPECT_EQ(Array().hash(), h);
	EXPECT_NE(ints({ 1 }).hash(), ints({ 2 }).hash());
	EXPECT_EQ(ints({ 1, 2 }).hash(), ints({ 1, 2 }).hash());
}

TEST(ArrayQueries, RecursionLimits) {
	Array self;
	self.push_back(self);
	{
		ErrorCapture cap;
		self.hash();
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].error, "Max recursion reached");
		EXPECT_EQ(cap.reports()[0].message, "");
		EXPECT_EQ(cap.reports()[0].function, "recursive_hash");
	}
	{
		Array other;
		other.push_back(other);
		ErrorCapture cap;
		EXPECT_TRUE(self == other); // Equal at the limit.
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].error, "Max recursion reached");
		EXPECT_EQ(cap.reports()[0].function, "recursive_equal");
		other.clear();
	}
	{
		ErrorCapture cap;
		Array copy = self.duplicate(true);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].error, "Max recursion reached");
		EXPECT_EQ(cap.reports()[0].function, "recursive_duplicate");
		// The copy is a chain of new Arrays ending in an empty one.
		int depth = 0;
		Array walk = copy;
		while (!walk.is_empty()) {
			EXPECT_FALSE(walk.is_same_instance(self));
			walk = walk[0];
			depth++;
		}
		EXPECT_EQ(depth, 101);
	}
	self.clear();
}

TEST(ArrayQueries, Duplicate) {
	Array inner = ints({ 1 });
	Array a = typed(Variant::ARRAY);
	a.push_back(inner);

	Array shallow = a.duplicate();
	EXPECT_TRUE(shallow.is_same_typed(a));
	EXPECT_TRUE(Array(shallow[0]).is_same_instance(inner));

	Array deep = a.duplicate(true);
	EXPECT_TRUE(deep.is_same_typed(a));
	Array deep_inner = deep[0];
	EXPECT_FALSE(deep_inner.is_same_instance(inner));
	EXPECT_EQ(deep_inner, inner);

	Array deep2 = a.duplicate_deep(Variant::DEEP_DUPLICATE_NONE);
	EXPECT_FALSE(Array(deep2[0]).is_same_instance(inner));

	// The shallow copy shares the element block copy-on-write.
	shallow.push_back(Array());
	EXPECT_EQ(a.size(), 1);
}

TEST(ArrayQueries, Slice) {
	const Array a = { "a", "b", "c", "d" };
	auto text = [](const Array &p_array) {
		std::string s;
		for (int i = 0; i < p_array.size(); i++) {
			s += utf8(p_array[i]);
		}
		return s;
	};
	struct Case {
		int begin, end, step;
		const char *expected;
	};
	const Case cases[] = {
		{ 1, 3, 1, "bc" },
		{ -1, 0, -1, "dcb" },
		{ 0, 4, 3, "ad" },
		{ 1, 1, 1, "" },
		{ 0, INT_MAX, 1, "abcd" },
		{ -1, -5, -1, "dcba" },
		{ 4, 10, 1, "" },
		{ -5, 0, -1, "" },
		{ -10, 2, 1, "ab" },
		{ 3, 0, -2, "db" },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_EQ(text(a.slice(c.begin, c.end, c.step)), c.expected) << c.begin << " " << c.end << " " << c.step;
		EXPECT_TRUE(cap.reports().empty());
	}

	struct Bad {
		int begin, end, step;
		const char *condition;
		const char *message;
	};
	const Bad bad[] = {
		{ 0, 4, 0, "Condition \"p_step == 0\" is true. Returning: result", "Slice step cannot be zero." },
		{ 3, 1, 1, "Condition \"p_step > 0 && begin > end\" is true. Returning: result", "Slice step is positive, but bounds are decreasing." },
		{ 1, 3, -1, "Condition \"p_step < 0 && begin < end\" is true. Returning: result", "Slice step is negative, but bounds are increasing." },
	};
	for (const Bad &c : bad) {
		ErrorCapture cap;
		EXPECT_TRUE(a.slice(c.begin, c.end, c.step).is_empty());
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "slice");
		EXPECT_EQ(cap.reports()[0].error, c.condition);
		EXPECT_EQ(cap.reports()[0].message, c.message);
	}

	// The slice keeps the element type; a deep slice duplicates elements.
	Array nested = typed(Variant::ARRAY);
	nested.push_back(ints({ 1 }));
	Array shallow = nested.slice(0, 1);
	Array deep = nested.slice(0, 1, 1, true);
	EXPECT_TRUE(shallow.is_same_typed(nested));
	EXPECT_TRUE(Array(shallow[0]).is_same_instance(nested[0]));
	EXPECT_FALSE(Array(deep[0]).is_same_instance(nested[0]));
	EXPECT_TRUE(nested.slice(5, 6).is_same_typed(nested));
}

TEST(ArrayQueries, FilterMapReduceAnyAll) {
	Array t = typed(Variant::INT);
	t.append_array(ints({ 1, 2, 3, 4 }));
	Callable even = unary([](const Variant &v) { return (int64_t)v % 2 == 0; });
	Array filtered = t.filter(even);
	EXPECT_EQ(to_ints(filtered), (std::vector<int64_t>{ 2, 4 }));
	EXPECT_TRUE(filtered.is_same_typed(t));

	Array mapped = t.map(unary([](const Variant &v) { return (int64_t)v * 10; }));
	EXPECT_EQ(to_ints(mapped), (std::vector<int64_t>{ 10, 20, 30, 40 }));
	EXPECT_FALSE(mapped.is_typed());

	int calls = 0;
	Callable sum = binary([](const Variant &a, const Variant &b) { return (int64_t)a + (int64_t)b; }, &calls);
	EXPECT_EQ((int64_t)ints({ 1, 2, 3 }).reduce(sum, Variant()), 6);
	EXPECT_EQ(calls, 2);
	calls = 0;
	EXPECT_EQ((int64_t)ints({ 1, 2, 3 }).reduce(sum, 10), 16);
	EXPECT_EQ(calls, 3);
	calls = 0;
	EXPECT_EQ(Array().reduce(sum, Variant()).get_type(), Variant::NIL);
	EXPECT_EQ(calls, 0);

	// Any truthy result counts, not only bools.
	EXPECT_TRUE(ints({ 0, 0, 3 }).any(unary([](const Variant &v) { return v; })));
	EXPECT_FALSE(ints({ 0, 0 }).any(unary([](const Variant &v) { return v; })));
	EXPECT_TRUE((Array{ "x", "y" }).all(unary([](const Variant &v) { return v; })));
	EXPECT_FALSE((Array{ "x", "" }).all(unary([](const Variant &v) { return v; })));
	EXPECT_TRUE(Array().all(unary([](const Variant &) { return false; })));

	struct Bad {
		const char *function;
		std::function<void()> call;
		const char *condition;
	};
	const Array a = ints({ 1, 2 });
	const Bad bad[] = {
		{ "filter", [&]() { Array r = a.filter(failing()); EXPECT_TRUE(r.is_empty()); EXPECT_FALSE(r.is_typed()); }, "Method/function failed. Returning: Array()" },
		{ "map", [&]() { EXPECT_TRUE(a.map(failing()).is_empty()); }, "Method/function failed. Returning: Array()" },
		{ "reduce", [&]() { EXPECT_EQ(a.reduce(failing(), Variant()).get_type(), Variant::NIL); }, "Method/function failed. Returning: Variant()" },
		{ "any", [&]() { EXPECT_FALSE(a.any(failing())); }, "Method/function failed. Returning: false" },
		{ "all", [&]() { EXPECT_FALSE(a.all(failing())); }, "Method/function failed. Returning: false" },
	};
	for (const Bad &c : bad) {
		ErrorCapture cap;
		c.call();
		ASSERT_EQ(cap.reports().size(), 1u) << c.function;
		EXPECT_EQ(cap.reports()[0].function, c.function);
		EXPECT_EQ(cap.reports()[0].error, c.condition);
		const int argcount = std::string(c.function) == "reduce" ? 2 : 1;
		EXPECT_EQ(cap.reports()[0].message, std::string("Error calling method from '") + c.function + "': 'test_func': Method expected 3 argument(s), but called with " + std::to_string(argcount) + ".");
	}
}

TEST(ArrayQueries, CallablesChangingTheArray) {
	// A Callable that empties the Array ends the scan early, safely.
	Array a = ints({ 1, 2, 3, 4 });
	Array handle = a;
	int calls = 0;
	Callable clearing = unary([handle](const Variant &) mutable {
		handle.clear();
		return true;
	},
			&calls);
	Array kept = a.filter(clearing);
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(kept.size(), 1);

	// One that lengthens it writes nothing outside the new Array.
	Array b = ints({ 1, 2 });
	Array grow = b;
	Callable growing = unary([grow](const Variant &v) mutable {
		if (grow.size() < 4) {
			grow.push_back(v);
		}
		return v;
	});
	Array mapped = b.map(growing);
	EXPECT_EQ(to_ints(mapped), (std::vector<int64_t>{ 1, 2, 1, 2 }));
}

TEST(ArrayQueries, MinMaxPickRandom) {
	EXPECT_EQ((int64_t)ints({ 3, 1, 2 }).min(), 1);
	EXPECT_EQ((int64_t)ints({ 3, 1, 2 }).max(), 3);
	EXPECT_EQ((double)(Array{ 1, 0.5, 2 }).min(), 0.5); // Numbers compare across int and float.
	EXPECT_EQ(Array().min().get_type(), Variant::NIL);

	// The first of equal largest elements wins.
	Array inner_a = ints({ 3 });
	Array inner_b = ints({ 3 });
	Array arrays = { inner_a, inner_b };
	EXPECT_TRUE(Array(arrays.max()).is_same_instance(inner_a));

	ErrorCapture cap;
	EXPECT_EQ((Array{ 1, "a" }).min().get_type(), Variant::NIL); // Cannot compare: no report.
	EXPECT_EQ((Array{ Color(), Color() }).max().get_type(), Variant::NIL);
	EXPECT_TRUE(cap.reports().empty());

	Math::seed(12345);
	const uint32_t draw = Math::rand();
	Math::seed(12345);
	const Array a = ints({ 10, 20, 30 });
	EXPECT_EQ((int64_t)a.pick_random(), (int64_t)a[draw % 3]);

	EXPECT_EQ(Array().pick_random().get_type(), Variant::NIL);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "pick_random");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"_p->array.is_empty()\" is true. Returning: Variant()");
	EXPECT_EQ(cap.reports()[0].message, "Can't take value from empty array.");
}

// ---- Sorting and reordering ----

TEST(ArraySort, SortsByTheLessThanOperator) {
	Array a = ints({ 3, 1, 2 });
	a.sort();
	EXPECT_EQ(to_ints(a), (std::vector<int64_t>{ 1, 2, 3 }));

	Array s = { "b", "a" };
	s.sort();
	EXPECT_EQ(utf8(s[0]), "a");

	// Many elements, past the insertion-sort threshold, against std::sort.
	Math::seed(7);
	std::vector<int64_t> expected;
	Array big;
	for (int i = 0; i < 1000; i++) {
		const int64_t v = Math::rand() % 100;
		expected.push_back(v);
		big.push_back(v);
	}
	std::sort(expected.begin(), expected.end());
	big.sort();
	EXPECT_EQ(to_ints(big), expected);

	// Ints and Strings are not compared with each other; all stay present.
	Array mixed = { 3, "b", 1, "a", 2 };
	mixed.sort();
	ASSERT_EQ(mixed.size(), 5);
	int ints_seen = 0;
	int strings_seen = 0;
	for (int i = 0; i < mixed.size(); i++) {
		ints_seen += mixed[i].get_type() == Variant::INT;
		strings_seen += mixed[i].get_type() == Variant::STRING;
	}
	EXPECT_EQ(ints_seen, 3);
	EXPECT_EQ(strings_seen, 2);
}

TEST(ArraySort, ManyEqualElementsSortWithoutReports) {
	Array a;
	a.resize(100000);
	a.fill(1);
	ErrorCapture cap;
	a.sort();
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(a.size(), 100000);
}

TEST(ArraySort, SortCustom) {
	Array a = ints({ 1, 5, 3, 4, 2 });
	int calls = 0;
	a.sort_custom(binary([](const Variant &l, const Variant &r) { return (int64_t)l > (int64_t)r; }, &calls));
	EXPECT_EQ(to_ints(a), (std::vector<int64_t>{ 5, 4, 3, 2, 1 }));
	EXPECT_GT(calls, 0);

	// A comparator that always answers true: reported, nothing lost.
	Array b;
	for (int i = 0; i < 40; i++) {
		b.push_back(i);
	}
	{
		ErrorCapture cap;
		b.sort_custom(binary([](const Variant &, const Variant &) { return true; }));
		bool bad_compare = false;
		for (const ErrorCapture::Report &r : cap.reports()) {
			bad_compare |= r.error == "bad comparison function; sorting will be broken";
		}
		EXPECT_TRUE(bad_compare);
		std::vector<int64_t> values = to_ints(b);
		std::sort(values.begin(), values.end());
		for (int i = 0; i < 40; i++) {
			EXPECT_EQ(values[i], i);
		}
	}

	// A failing comparator is reported at each call and counts as false.
	Array c = ints({ 2, 1, 3 });
	{
		ErrorCapture cap;
		c.sort_custom(failing());
		ASSERT_FALSE(cap.reports().empty());
		for (const ErrorCapture::Report &r : cap.reports()) {
			EXPECT_EQ(r.message, "Error calling compare method: 'test_func': Method expected 3 argument(s), but called with 2");
		}
		std::vector<int64_t> values = to_ints(c);
		std::sort(values.begin(), values.end());
		EXPECT_EQ(values, (std::vector<int64_t>{ 1, 2, 3 }));
	}
}

TEST(ArraySort, SortingSharedStorageAndSharedElements) {
	Array a = ints({ 3, 1, 2 });
	Array handle = a;
	a.sort();
	EXPECT_EQ(to_ints(handle), (std::vector<int64_t>{ 1, 2, 3 }));

	// After assign, the element block is shared between two storages: the
	// sort copies it first.
	Array b = ints({ 3, 1, 2 });
	Array c;
	c.assign(b);
	c.sort();
	EXPECT_EQ(to_ints(c), (std::vector<int64_t>{ 1, 2, 3 }));
	EXPECT_EQ(to_ints(b), (std::vector<int64_t>{ 3, 1, 2 }));
}

TEST(ArraySort, Bsearch) {
	const Array a = ints({ 1, 2, 2, 3 });
	EXPECT_EQ(a.bsearch(2, true), 1);
	EXPECT_EQ(a.bsearch(2, false), 3);
	EXPECT_EQ(a.bsearch(0), 0);
	EXPECT_EQ(a.bsearch(9), 4);
	EXPECT_EQ(Array().bsearch(1), 0);

	// Descending order through a custom comparator.
	const Array d = ints({ 9, 7, 7, 1 });
	Callable greater = binary([](const Variant &l, const Variant &r) { return (int64_t)l > (int64_t)r; });
	EXPECT_EQ(d.bsearch_custom(7, greater, true), 1);
	EXPECT_EQ(d.bsearch_custom(7, greater, false), 3);
	EXPECT_EQ(d.bsearch_custom(0, greater), 4);
}

TEST(ArraySort, ShuffleDrawsOneNumberPerStep) {
	const int n = 10;
	Array a;
	for (int i = 0; i < n; i++) {
		a.push_back(i);
	}
	Math::seed(99);
	std::vector<uint32_t> draws;
	for (int i = 0; i < n; i++) {
		draws.push_back(Math::rand());
	}
	// The permutation the draws give, swapping i and draw % (i + 1) from the
	// end down.
	std::vector<int64_t> expected;
	for (int i = 0; i < n; i++) {
		expected.push_back(i);
	}
	for (int i = n - 1, d = 0; i >= 1; i--, d++) {
		std::swap(expected[i], expected[draws[d] % (uint32_t)(i + 1)]);
	}

	Math::seed(99);
	a.shuffle();
	EXPECT_EQ(to_ints(a), expected);
	EXPECT_EQ(Math::rand(), draws[n - 1]); // Exactly n - 1 numbers drawn.

	// Fewer than two elements draw nothing.
	Math::seed(99);
	Array one = ints({ 1 });
	one.shuffle();
	Array().shuffle();
	EXPECT_EQ(Math::rand(), draws[0]);
}

TEST(ArraySort, Reverse) {
	Array a = ints({ 1, 2, 3 });
	a.reverse();
	EXPECT_EQ(to_ints(a), (std::vector<int64_t>{ 3, 2, 1 }));
	Array b = ints({ 1, 2 });
	b.reverse();
	EXPECT_EQ(to_ints(b), (std::vector<int64_t>{ 2, 1 }));
	Array empty;
	empty.reverse();
	EXPECT_TRUE(empty.is_empty());
}

// ---- Hash map of names to Variants ----

TEST(AHashMapVariantValues, EraseReleasesTheValue) {
	AHashMap<StringName, Variant> map;
	Array shared = ints({ 1 });
	map.insert("a", shared);
	map.insert("b", 2);
	map.insert("c", "three");
	EXPECT_TRUE(map.has("a"));
	EXPECT_EQ(map.get_index("c"), 2);
	EXPECT_EQ((int64_t)*map.getptr("b"), 2);

	// Erasing the first moves the last into its place.
	EXPECT_TRUE(map.erase("a"));
	EXPECT_FALSE(map.erase("a"));
	EXPECT_EQ(map.get_index("c"), 0);
	EXPECT_EQ(utf8(*map.getptr("c")), "three");

	// The map held a handle on the Array: after the erase, ours is the only one
	// and typing is allowed again.
	ErrorCapture cap;
	shared.clear();
	shared.set_typed(Variant::INT, StringName(), Variant());
	EXPECT_TRUE(cap.reports().empty());
}
