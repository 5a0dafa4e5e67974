#include "core/variant/variant_construct_objects.h"

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant_internal.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

typedef Callable::CallError CallError;
typedef void (*CheckedForm)(Variant &r_ret, const Variant **p_args, CallError &r_error);

// Argument Variants with the pointer array that the forms take.
struct Args {
	std::vector<Variant> values;
	std::vector<const Variant *> pointers;

	Args(std::initializer_list<Variant> p_values) :
			values(p_values) {}
	// Rebuilt on each call: copies of Args hold values of their own.
	const Variant **get() {
		pointers.clear();
		for (const Variant &v : values) {
			pointers.push_back(&v);
		}
		return pointers.empty() ? nullptr : pointers.data();
	}
	int count() const { return (int)values.size(); }
};

// A record that no form writes as it stands, so that untouched fields show.
CallError untouched_record() {
	CallError record;
	record.error = CallError::CALL_INSTANCE_NULL;
	record.argument = -7;
	record.expected = -7;
	return record;
}

struct Record {
	int error;
	int argument;
	int expected;
};

constexpr Record UNTOUCHED = { CallError::CALL_INSTANCE_NULL, -7, -7 };
constexpr Record OK_ONLY = { CallError::CALL_OK, -7, -7 };
constexpr Record NO_MATCH = { CallError::CALL_METHOD_NOT_FOUND, -7, -7 };

constexpr Record refused(int p_argument, Variant::Type p_expected) {
	return { CallError::CALL_BAD_ARGUMENT_TYPE, p_argument, p_expected };
}

std::string text(const Variant &p_value) {
	return std::string(p_value.operator String().to_utf8().get_data());
}

std::string type_text(Variant::Type p_type) {
	return std::string(Variant::get_type_name(p_type).to_utf8().get_data());
}

// Same type and equal value: an Object Variant without object equals Nil,
// so the type is compared on its own.
void expect_same(const Variant &p_actual, const Variant &p_expected) {
	EXPECT_EQ(type_text(p_actual.get_type()), type_text(p_expected.get_type()));
	EXPECT_TRUE(p_actual == p_expected) << text(p_actual) << " != " << text(p_expected);
}

void expect_record(const CallError &p_record, const Record &p_expected) {
	EXPECT_EQ((int)p_record.error, p_expected.error);
	EXPECT_EQ(p_record.argument, p_expected.argument);
	EXPECT_EQ(p_record.expected, p_expected.expected);
}

// The count of the name entry behind a StringName: the entry keeps it as
// its first field.
uint32_t name_refcount(const StringName &p_name) {
	const std::atomic<uint32_t> *entry;
	memcpy(&entry, &p_name, sizeof(entry));
	return entry->load();
}

// Where an argument's bare value lives, as the pointer forms take it: an
// Object as a pointer to the object pointer (none for Nil), an argument
// declared Nil as the Variant itself, anything else as the value in place.
const void *bare_argument(const Variant &p_arg, Variant::Type p_declared, Object **r_object) {
	switch (p_declared) {
		case Variant::NIL:
			return &p_arg;
		case Variant::OBJECT:
			if (p_arg.get_type() == Variant::NIL) {
				return nullptr;
			}
			*r_object = VariantInternal::get_object(&p_arg);
			return r_object;
		case Variant::INT:
			return VariantConstructAccess::get<int64_t>(&p_arg);
		case Variant::STRING:
			return VariantConstructAccess::get<String>(&p_arg);
		case Variant::STRING_NAME:
			return VariantConstructAccess::get<StringName>(&p_arg);
		case Variant::NODE_PATH:
			return VariantConstructAccess::get<NodePath>(&p_arg);
		case Variant::RID:
			return VariantConstructAccess::get<::RID>(&p_arg);
		case Variant::CALLABLE:
			return VariantConstructAccess::get<Callable>(&p_arg);
		case Variant::SIGNAL:
			return VariantConstructAccess::get<Signal>(&p_arg);
		case Variant::DICTIONARY:
			return VariantConstructAccess::get<Dictionary>(&p_arg);
		case Variant::ARRAY:
			return VariantConstructAccess::get<Array>(&p_arg);
		case Variant::PACKED_BYTE_ARRAY:
			return VariantConstructAccess::get<PackedByteArray>(&p_arg);
		case Variant::PACKED_INT32_ARRAY:
			return VariantConstructAccess::get<PackedInt32Array>(&p_arg);
		case Variant::PACKED_INT64_ARRAY:
			return VariantConstructAccess::get<PackedInt64Array>(&p_arg);
		case Variant::PACKED_FLOAT32_ARRAY:
			return VariantConstructAccess::get<PackedFloat32Array>(&p_arg);
		case Variant::PACKED_FLOAT64_ARRAY:
			return VariantConstructAccess::get<PackedFloat64Array>(&p_arg);
		case Variant::PACKED_STRING_ARRAY:
			return VariantConstructAccess::get<PackedStringArray>(&p_arg);
		case Variant::PACKED_VECTOR2_ARRAY:
			return VariantConstructAccess::get<PackedVector2Array>(&p_arg);
		case Variant::PACKED_VECTOR3_ARRAY:
			return VariantConstructAccess::get<PackedVector3Array>(&p_arg);
		case Variant::PACKED_COLOR_ARRAY:
			return VariantConstructAccess::get<PackedColorArray>(&p_arg);
		case Variant::PACKED_VECTOR4_ARRAY:
			return VariantConstructAccess::get<PackedVector4Array>(&p_arg);
		default:
			ADD_FAILURE() << "no bare form for " << type_text(p_declared);
			return nullptr;
	}
}

// A Variant of a bare result.
Variant from_bare(Variant::Type p_type, const void *p_base) {
	switch (p_type) {
		case Variant::STRING_NAME:
			return *static_cast<const StringName *>(p_base);
		case Variant::NODE_PATH:
			return *static_cast<const NodePath *>(p_base);
		case Variant::RID:
			return *static_cast<const ::RID *>(p_base);
		case Variant::OBJECT:
			return Variant(*static_cast<Object *const *>(p_base));
		case Variant::CALLABLE:
			return *static_cast<const Callable *>(p_base);
		case Variant::SIGNAL:
			return *static_cast<const Signal *>(p_base);
		case Variant::DICTIONARY:
			return *static_cast<const Dictionary *>(p_base);
		case Variant::ARRAY:
			return *static_cast<const Array *>(p_base);
		case Variant::PACKED_BYTE_ARRAY:
			return *static_cast<const PackedByteArray *>(p_base);
		case Variant::PACKED_INT32_ARRAY:
			return *static_cast<const PackedInt32Array *>(p_base);
		case Variant::PACKED_INT64_ARRAY:
			return *static_cast<const PackedInt64Array *>(p_base);
		case Variant::PACKED_FLOAT32_ARRAY:
			return *static_cast<const PackedFloat32Array *>(p_base);
		case Variant::PACKED_FLOAT64_ARRAY:
			return *static_cast<const PackedFloat64Array *>(p_base);
		case Variant::PACKED_STRING_ARRAY:
			return *static_cast<const PackedStringArray *>(p_base);
		case Variant::PACKED_VECTOR2_ARRAY:
			return *static_cast<const PackedVector2Array *>(p_base);
		case Variant::PACKED_VECTOR3_ARRAY:
			return *static_cast<const PackedVector3Array *>(p_base);
		case Variant::PACKED_COLOR_ARRAY:
			return *static_cast<const PackedColorArray *>(p_base);
		case Variant::PACKED_VECTOR4_ARRAY:
			return *static_cast<const PackedVector4Array *>(p_base);
		default:
			ADD_FAILURE() << "no bare form for " << type_text(p_type);
			return Variant();
	}
}

// Runs the pointer form of a constructor into bare storage and gives the
// result as a Variant; the bare value is then released through the
// destructor table, as compiled code releases it.
Variant construct_bare(Variant::Type p_type, int p_index, Args &p_args) {
	std::vector<Object *> objects(p_args.values.size(), nullptr);
	std::vector<const void *> bare;
	for (int i = 0; i < p_args.count(); i++) {
		bare.push_back(bare_argument(p_args.values[i], Variant::get_constructor_argument_type(p_type, p_index, i), &objects[i]));
	}
	PointerConstructFunction ptr_construct = Variant::get_ptr_constructor(p_type, p_index);
	if (ptr_construct == nullptr) {
		ADD_FAILURE() << "no pointer form";
		return Variant();
	}
	alignas(16) unsigned char storage[64];
	memset(storage, 0xCD, sizeof(storage));
	ptr_construct(storage, bare.empty() ? nullptr : bare.data());
	Variant result = from_bare(p_type, storage);
	if (Variant::has_destructor(p_type)) {
		Variant::get_ptr_destructor(p_type)(storage);
	}
	return result;
}

Array array_of(std::initializer_list<Variant> p_values) {
	return Array(p_values);
}

// The samples of each packed type and the Array that holds the same values.
struct PackedSample {
	Variant::Type type;
	Variant packed;
	Array elements;
	Variant empty;
};

std::vector<PackedSample> packed_samples() {
	return {
		{ Variant::PACKED_BYTE_ARRAY, PackedByteArray({ 255, 0 }), array_of({ 255, 0 }), PackedByteArray() },
		{ Variant::PACKED_INT32_ARRAY, PackedInt32Array({ -1, INT32_MAX }), array_of({ -1, INT32_MAX }), PackedInt32Array() },
		{ Variant::PACKED_INT64_ARRAY, PackedInt64Array({ INT64_MIN, 3 }), array_of({ INT64_MIN, 3 }), PackedInt64Array() },
		// The 32-bit value widened exactly, not the nearest double to 0.1.
		{ Variant::PACKED_FLOAT32_ARRAY, PackedFloat32Array({ 0.1f, -2.5f }), array_of({ (double)0.1f, -2.5 }), PackedFloat32Array() },
		{ Variant::PACKED_FLOAT64_ARRAY, PackedFloat64Array({ 0.1, 1e300 }), array_of({ 0.1, 1e300 }), PackedFloat64Array() },
		{ Variant::PACKED_STRING_ARRAY, PackedStringArray({ "one", "" }), array_of({ "one", "" }), PackedStringArray() },
		{ Variant::PACKED_VECTOR2_ARRAY, PackedVector2Array({ Vector2(1, 2) }), array_of({ Vector2(1, 2) }), PackedVector2Array() },
		{ Variant::PACKED_VECTOR3_ARRAY, PackedVector3Array({ Vector3(1, 2, 3) }), array_of({ Vector3(1, 2, 3) }), PackedVector3Array() },
		{ Variant::PACKED_COLOR_ARRAY, PackedColorArray({ Color(1, 0.5, 0, 1) }), array_of({ Color(1, 0.5, 0, 1) }), PackedColorArray() },
		{ Variant::PACKED_VECTOR4_ARRAY, PackedVector4Array({ Vector4(1, 2, 3, 4) }), array_of({ Vector4(1, 2, 3, 4) }), PackedVector4Array() },
	};
}

class VariantConstructObjectsTest : public testing::Test {
protected:
	Object *object = nullptr;

	void SetUp() override { object = memnew(Object); }
	void TearDown() override { memdelete(object); }

	Variant object_variant() const { return Variant(static_cast<const Object *>(object)); }
};

} // namespace

// ---- The lists ----

TEST(VariantConstructObjectsLists, EveryConstructorHasItsIndexNamesAndTypes) {
	typedef std::vector<std::pair<const char *, Variant::Type>> Arguments;
	struct TypeList {
		Variant::Type type;
		std::vector<Arguments> constructors;
	};
	std::vector<TypeList> lists = {
		{ Variant::STRING_NAME, { {}, { { "from", Variant::STRING_NAME } }, { { "from", Variant::STRING } } } },
		{ Variant::NODE_PATH, { {}, { { "from", Variant::NODE_PATH } }, { { "from", Variant::STRING } } } },
		{ Variant::RID, { {}, { { "from", Variant::RID } } } },
		{ Variant::OBJECT, { {}, { { "from", Variant::OBJECT } }, { { "from", Variant::NIL } } } },
		{ Variant::CALLABLE, { {}, { { "from", Variant::CALLABLE } }, { { "object", Variant::OBJECT }, { "method", Variant::STRING_NAME } } } },
		{ Variant::SIGNAL, { {}, { { "from", Variant::SIGNAL } }, { { "object", Variant::OBJECT }, { "signal", Variant::STRING_NAME } } } },
		{ Variant::DICTIONARY, { {}, { { "from", Variant::DICTIONARY } }, { { "base", Variant::DICTIONARY }, { "key_type", Variant::INT }, { "key_class_name", Variant::STRING_NAME }, { "key_script", Variant::NIL }, { "value_type", Variant::INT }, { "value_class_name", Variant::STRING_NAME }, { "value_script", Variant::NIL } } } },
	};
	TypeList array_list = { Variant::ARRAY, { {}, { { "from", Variant::ARRAY } }, { { "base", Variant::ARRAY }, { "type", Variant::INT }, { "class_name", Variant::STRING_NAME }, { "script", Variant::NIL } } } };
	for (int t = Variant::PACKED_BYTE_ARRAY; t <= Variant::PACKED_VECTOR4_ARRAY; t++) {
		const Variant::Type packed = Variant::Type(t);
		array_list.constructors.push_back({ { "from", packed } });
		lists.push_back({ packed, { {}, { { "from", packed } }, { { "from", Variant::ARRAY } } } });
	}
	lists.push_back(array_list);

	for (const TypeList &list : lists) {
		SCOPED_TRACE(type_text(list.type));
		ASSERT_EQ(Variant::get_constructor_count(list.type), (int)list.constructors.size());
		for (int c = 0; c < (int)list.constructors.size(); c++) {
			SCOPED_TRACE(c);
			const Arguments &arguments = list.constructors[c];
			ASSERT_EQ(Variant::get_constructor_argument_count(list.type, c), (int)arguments.size());
			for (int a = 0; a < (int)arguments.size(); a++) {
				EXPECT_EQ(text(Variant::get_constructor_argument_name(list.type, c, a)), arguments[a].first);
				EXPECT_EQ(type_text(Variant::get_constructor_argument_type(list.type, c, a)), type_text(arguments[a].second));
			}
		}
	}
}

TEST(VariantConstructObjectsLists, ArgumentTypesPastTheLastArgument) {
	struct Case {
		Variant::Type type;
		int constructor;
		int argument;
		Variant::Type expected;
	};
	const Case cases[] = {
		{ Variant::STRING_NAME, 0, 0, Variant::NIL },
		{ Variant::STRING_NAME, 2, 1, Variant::NIL },
		{ Variant::RID, 1, 1, Variant::NIL },
		{ Variant::OBJECT, 1, 1, Variant::OBJECT },
		{ Variant::OBJECT, 1, 5, Variant::OBJECT },
		{ Variant::OBJECT, 2, 3, Variant::NIL },
		{ Variant::CALLABLE, 1, 1, Variant::NIL },
		{ Variant::CALLABLE, 2, 4, Variant::STRING_NAME },
		{ Variant::SIGNAL, 2, 2, Variant::STRING_NAME },
		{ Variant::DICTIONARY, 2, 7, Variant::NIL },
		{ Variant::ARRAY, 2, 4, Variant::NIL },
		{ Variant::ARRAY, 3, 1, Variant::PACKED_BYTE_ARRAY },
		{ Variant::ARRAY, 12, 9, Variant::PACKED_VECTOR4_ARRAY },
		{ Variant::PACKED_INT32_ARRAY, 1, 1, Variant::NIL },
		{ Variant::PACKED_INT32_ARRAY, 2, 1, Variant::ARRAY },
		{ Variant::PACKED_COLOR_ARRAY, 2, 3, Variant::ARRAY },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(type_text(Variant::get_constructor_argument_type(c.type, c.constructor, c.argument)), type_text(c.expected))
				<< type_text(c.type) << " " << c.constructor << " argument " << c.argument;
	}
}

// ---- Construction by argument list ----

TEST_F(VariantConstructObjectsTest, ConstructPicksTheFirstConstructorThatAccepts) {
	const Callable callable(object, "method_name");
	const Signal signal(object, "signal_name");
	const Dictionary dictionary({ { 1, "one" } });
	const PackedInt32Array ints({ 1, -1 });
	struct Case {
		const char *name;
		Variant::Type type;
		Args args;
		Variant expected;
		Record record;
	};
	std::vector<Case> cases = {
		{ "name from nothing", Variant::STRING_NAME, {}, StringName(), OK_ONLY },
		{ "name from String", Variant::STRING_NAME, { "abc" }, StringName("abc"), OK_ONLY },
		{ "name from name", Variant::STRING_NAME, { StringName("abc") }, StringName("abc"), OK_ONLY },
		{ "name from path takes the text", Variant::STRING_NAME, { NodePath("a/b:c") }, StringName("a/b:c"), OK_ONLY },
		{ "name from int", Variant::STRING_NAME, { 5 }, Variant(), NO_MATCH },
		{ "path from nothing", Variant::NODE_PATH, {}, NodePath(), OK_ONLY },
		{ "path from String", Variant::NODE_PATH, { "/root/a:b" }, NodePath("/root/a:b"), OK_ONLY },
		{ "path from name takes the text", Variant::NODE_PATH, { StringName("x/y") }, NodePath("x/y"), OK_ONLY },
		{ "RID from nothing", Variant::RID, {}, ::RID(), OK_ONLY },
		{ "RID from RID", Variant::RID, { ::RID::from_uint64(0x1234) }, ::RID::from_uint64(0x1234), OK_ONLY },
		{ "RID from an object without one", Variant::RID, { object_variant() }, ::RID(), OK_ONLY },
		{ "RID from float", Variant::RID, { 1.5 }, Variant(), NO_MATCH },
		{ "object from nothing", Variant::OBJECT, {}, Variant((Object *)nullptr), OK_ONLY },
		{ "object from Nil", Variant::OBJECT, { Variant() }, Variant((Object *)nullptr), OK_ONLY },
		{ "object from object", Variant::OBJECT, { object_variant() }, object_variant(), OK_ONLY },
		// Taken by the constructor whose declared Nil accepts everything.
		{ "object from int", Variant::OBJECT, { 3 }, Variant((Object *)nullptr), refused(0, Variant::NIL) },
		{ "callable from nothing", Variant::CALLABLE, {}, Callable(), OK_ONLY },
		{ "callable from callable", Variant::CALLABLE, { callable }, callable, OK_ONLY },
		{ "callable from Nil", Variant::CALLABLE, { Variant() }, Variant(), NO_MATCH },
		{ "callable on no object", Variant::CALLABLE, { Variant(), "foo" }, Callable(ObjectID(), "foo"), UNTOUCHED },
		{ "callable on an object", Variant::CALLABLE, { object_variant(), StringName("method_name") }, callable, UNTOUCHED },
		{ "signal from nothing", Variant::SIGNAL, {}, Signal(), OK_ONLY },
		{ "signal from signal", Variant::SIGNAL, { signal }, signal, OK_ONLY },
		{ "signal from Nil", Variant::SIGNAL, { Variant() }, Variant(), NO_MATCH },
		{ "signal without object or name", Variant::SIGNAL, { Variant(), StringName() }, Signal(), UNTOUCHED },
		{ "signal on an object", Variant::SIGNAL, { object_variant(), "signal_name" }, signal, UNTOUCHED },
		{ "dictionary from nothing", Variant::DICTIONARY, {}, Dictionary(), OK_ONLY },
		{ "dictionary from dictionary", Variant::DICTIONARY, { dictionary }, dictionary, OK_ONLY },
		{ "dictionary from array", Variant::DICTIONARY, { Array() }, Variant(), NO_MATCH },
		{ "array from nothing", Variant::ARRAY, {}, Array(), OK_ONLY },
		{ "array from packed ints", Variant::ARRAY, { ints }, array_of({ 1, -1 }), OK_ONLY },
		{ "packed ints from nothing", Variant::PACKED_INT32_ARRAY, {}, PackedInt32Array(), OK_ONLY },
		{ "packed ints from packed ints", Variant::PACKED_INT32_ARRAY, { ints }, ints, OK_ONLY },
		{ "packed ints from array", Variant::PACKED_INT32_ARRAY, { array_of({ 1, 2.9, "7" }) }, PackedInt32Array({ 1, 2, 7 }), OK_ONLY },
		// Another packed type passes the strict test for Array, so the
		// constructor from an Array takes it, refuses it and leaves the result.
		{ "packed ints from packed int64s", Variant::PACKED_INT32_ARRAY, { PackedInt64Array({ 1 }) }, Variant(), refused(0, Variant::ARRAY) },
		{ "packed strings from int", Variant::PACKED_STRING_ARRAY, { 1 }, Variant(), NO_MATCH },
	};
	for (Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture cap;
		Variant result;
		CallError record = untouched_record();
		Variant::construct(c.type, result, c.args.get(), c.args.count(), record);
		expect_record(record, c.record);
		expect_same(result, c.expected);
		EXPECT_TRUE(cap.reports().empty());
	}
}

// ---- Refusals of the checked forms ----

TEST_F(VariantConstructObjectsTest, CheckedFormsReportTheRefusedArgument) {
	const Array probe = array_of({ "probe" });
	// Whether the result kept the probe it held before the call.
	const Variant untouched = probe;
	struct Case {
		const char *name;
		CheckedForm form;
		Args args;
		Record record;
		Variant result; // `untouched`: still the probe
	};
	std::vector<Case> cases = {
		{ "name from name, int", &VariantConstructor<StringName, StringName>::construct, { 5 }, refused(0, Variant::STRING_NAME), StringName() },
		{ "name from String, int", &VariantConstructor<StringName, String>::construct, { 42 }, refused(0, Variant::STRING), StringName("42") },
		{ "name from String, path", &VariantConstructor<StringName, String>::construct, { NodePath("a/b") }, OK_ONLY, StringName("a/b") },
		{ "path from path, int", &VariantConstructor<NodePath, NodePath>::construct, { 5 }, refused(0, Variant::NODE_PATH), NodePath() },
		{ "path from String, int", &VariantConstructor<NodePath, String>::construct, { 7 }, refused(0, Variant::STRING), NodePath("7") },
		{ "RID from RID, float", &VariantConstructor<::RID, ::RID>::construct, { 2.5 }, refused(0, Variant::RID), ::RID() },
		// A refused object copy leaves Nil, not an Object Variant.
		{ "object copy, int", &VariantConstructObjectCopy::construct, { 3 }, refused(0, Variant::OBJECT), Variant() },
		{ "object from Nil, int", &VariantConstructObjectFromNil::construct, { 3 }, refused(0, Variant::NIL), Variant((Object *)nullptr) },
		{ "object from Nil, Nil", &VariantConstructObjectFromNil::construct, { Variant() }, UNTOUCHED, Variant((Object *)nullptr) },
		{ "callable copy, Nil", &VariantConstructor<Callable, Callable>::construct, { Variant() }, refused(0, Variant::CALLABLE), Callable() },
		{ "callable, int object", &VariantConstructObjectAndName<Callable>::construct, { 5, StringName("m") }, refused(0, Variant::OBJECT), untouched },
		{ "callable, int method", &VariantConstructObjectAndName<Callable>::construct, { object_variant(), 5 }, refused(1, Variant::STRING_NAME), untouched },
		{ "callable, both wrong", &VariantConstructObjectAndName<Callable>::construct, { 1.5, 5 }, refused(0, Variant::OBJECT), untouched },
		{ "signal copy, Nil", &VariantConstructor<Signal, Signal>::construct, { Variant() }, refused(0, Variant::SIGNAL), Signal() },
		{ "signal, int object", &VariantConstructObjectAndName<Signal>::construct, { 5, "s" }, refused(0, Variant::OBJECT), untouched },
		{ "signal, path as name", &VariantConstructObjectAndName<Signal>::construct, { Variant(), NodePath("s") }, refused(1, Variant::STRING_NAME), untouched },
		{ "dictionary copy, array", &VariantConstructor<Dictionary, Dictionary>::construct, { Array() }, refused(0, Variant::DICTIONARY), Dictionary() },
		{ "typed dictionary, array base", &VariantConstructTypedDictionary::construct, { Array(), 2, StringName(), Variant(), 2, StringName(), Variant() }, refused(0, Variant::DICTIONARY), untouched },
		{ "typed dictionary, float key type", &VariantConstructTypedDictionary::construct, { Dictionary(), 2.0, StringName(), Variant(), 2, StringName(), Variant() }, refused(1, Variant::INT), untouched },
		{ "typed dictionary, String key class", &VariantConstructTypedDictionary::construct, { Dictionary(), 24, "Node", Variant(), 2, StringName(), Variant() }, refused(2, Variant::STRING_NAME), untouched },
		{ "typed dictionary, bool value type", &VariantConstructTypedDictionary::construct, { Dictionary(), 2, StringName(), Variant(), true, StringName(), Variant() }, refused(4, Variant::INT), untouched },
		{ "typed dictionary, String value class", &VariantConstructTypedDictionary::construct, { Dictionary(), 2, StringName(), Variant(), 24, "Node", Variant() }, refused(5, Variant::STRING_NAME), untouched },
		{ "array copy, int", &VariantConstructor<Array, Array>::construct, { 1 }, refused(0, Variant::ARRAY), Array() },
		{ "typed array, dictionary base", &VariantConstructTypedArray::construct, { Dictionary(), 2, StringName(), Variant() }, refused(0, Variant::ARRAY), untouched },
		{ "typed array, float type", &VariantConstructTypedArray::construct, { Array(), 2.0, StringName(), Variant() }, refused(1, Variant::INT), untouched },
		{ "typed array, int class", &VariantConstructTypedArray::construct, { Array(), 24, 1, Variant() }, refused(2, Variant::STRING_NAME), untouched },
		{ "array from int32s, int64s", &VariantConstructArrayFromPacked<int32_t>::construct, { PackedInt64Array({ 1 }) }, refused(0, Variant::PACKED_INT32_ARRAY), untouched },
		{ "array from bytes, array", &VariantConstructArrayFromPacked<uint8_t>::construct, { Array() }, refused(0, Variant::PACKED_BYTE_ARRAY), untouched },
		// Another packed array is still converted element by element.
		{ "packed copy, other packed", &VariantConstructPackedCopy<int32_t>::construct, { PackedInt64Array({ 4, -5 }) }, refused(0, Variant::PACKED_INT32_ARRAY), PackedInt32Array({ 4, -5 }) },
		{ "packed copy, int", &VariantConstructPackedCopy<Vector3>::construct, { 1 }, refused(0, Variant::PACKED_VECTOR3_ARRAY), PackedVector3Array() },
		{ "packed from array, dictionary", &VariantConstructPackedFromArray<double>::construct, { Dictionary() }, refused(0, Variant::ARRAY), untouched },
		{ "packed from array, packed", &VariantConstructPackedFromArray<double>::construct, { PackedFloat64Array({ 1 }) }, refused(0, Variant::ARRAY), untouched },
	};
	for (Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture cap;
		Variant result = probe;
		CallError record = untouched_record();
		c.form(result, c.args.get(), record);
		expect_record(record, c.record);
		if (c.result.get_type() == Variant::ARRAY && Array(c.result).is_same_instance(probe)) {
			ASSERT_EQ(result.get_type(), Variant::ARRAY);
			EXPECT_TRUE(Array(result).is_same_instance(probe)) << "the result was replaced";
		} else {
			expect_same(result, c.result);
		}
		EXPECT_TRUE(cap.reports().empty());
	}
	EXPECT_EQ(probe.size(), 1);
}

// ---- Validated and pointer forms ----

TEST_F(VariantConstructObjectsTest, ValidatedAndPointerFormsBuildTheSameValues) {
	const Callable callable(object->get_instance_id(), "method_name");
	const Dictionary dictionary({ { 1, "one" } });
	const Array array = array_of({ 1, "two" });
	struct Case {
		Variant::Type type;
		int constructor;
		Args args;
		Variant expected;
	};
	std::vector<Case> cases = {
		{ Variant::STRING_NAME, 0, {}, StringName() },
		{ Variant::STRING_NAME, 1, { StringName("n") }, StringName("n") },
		{ Variant::STRING_NAME, 2, { "n" }, StringName("n") },
		{ Variant::NODE_PATH, 0, {}, NodePath() },
		{ Variant::NODE_PATH, 1, { NodePath("a/b:c") }, NodePath("a/b:c") },
		{ Variant::NODE_PATH, 2, { "/r/a:b" }, NodePath("/r/a:b") },
		{ Variant::RID, 0, {}, ::RID() },
		{ Variant::RID, 1, { ::RID::from_uint64(5) }, ::RID::from_uint64(5) },
		{ Variant::OBJECT, 0, {}, Variant((Object *)nullptr) },
		{ Variant::OBJECT, 1, { object_variant() }, object_variant() },
		{ Variant::OBJECT, 2, { Variant() }, Variant((Object *)nullptr) },
		{ Variant::CALLABLE, 0, {}, Callable() },
		{ Variant::CALLABLE, 1, { callable }, callable },
		{ Variant::CALLABLE, 2, { object_variant(), StringName("method_name") }, callable },
		{ Variant::SIGNAL, 0, {}, Signal() },
		{ Variant::SIGNAL, 1, { Signal(object, "s") }, Signal(object, "s") },
		{ Variant::SIGNAL, 2, { object_variant(), StringName("s") }, Signal(object, "s") },
		{ Variant::DICTIONARY, 0, {}, Dictionary() },
		{ Variant::DICTIONARY, 1, { dictionary }, dictionary },
		{ Variant::DICTIONARY, 2, { dictionary, Variant::INT, StringName(), Variant(), Variant::STRING, StringName(), Variant() }, dictionary },
		{ Variant::ARRAY, 0, {}, Array() },
		{ Variant::ARRAY, 1, { array }, array },
		{ Variant::ARRAY, 2, { array_of({ 1, 2.5 }), Variant::INT, StringName(), Variant() }, array_of({ 1, 2 }) },
	};
	int array_constructor = 3;
	for (const PackedSample &sample : packed_samples()) {
		cases.push_back({ Variant::ARRAY, array_constructor++, { sample.packed }, sample.elements });
		cases.push_back({ sample.type, 0, {}, sample.empty });
		cases.push_back({ sample.type, 1, { sample.packed }, sample.packed });
		cases.push_back({ sample.type, 2, { sample.elements }, sample.packed });
	}

	for (Case &c : cases) {
		SCOPED_TRACE(type_text(c.type) + " constructor " + std::to_string(c.constructor));
		ErrorCapture cap;
		ValidatedConstructFunction validated_construct = Variant::get_validated_constructor(c.type, c.constructor);
		ASSERT_NE(validated_construct, nullptr);
		// First over a value of another type that owns memory, then over a
		// value of the type itself.
		Variant result = String("a previous value that owns a block");
		validated_construct(&result, c.args.get());
		expect_same(result, c.expected);
		validated_construct(&result, c.args.get());
		expect_same(result, c.expected);

		expect_same(construct_bare(c.type, c.constructor, c.args), c.expected);
		EXPECT_TRUE(cap.reports().empty());
	}
}

// ---- Names, paths and object references ----

TEST(VariantConstructObjectsNames, ConstructorsKeepNameReferencesBalanced) {
	const StringName name("construct reference probe");
	const uint32_t base = name_refcount(name);
	CallError record;

	// The empty-name constructor drops the reference the result held.
	Variant result = name;
	EXPECT_EQ(name_refcount(name), base + 1);
	Args none = {};
	Variant::construct(Variant::STRING_NAME, result, none.get(), 0, record);
	EXPECT_EQ(name_refcount(name), base);
	expect_same(result, StringName());

	// Storing the entry the result already holds leaves the count as it was,
	// in the checked and the validated form.
	result = name;
	Args same = { name };
	Variant::construct(Variant::STRING_NAME, result, same.get(), 1, record);
	EXPECT_EQ(name_refcount(name), base + 2);
	Variant::get_validated_constructor(Variant::STRING_NAME, 1)(&result, same.get());
	EXPECT_EQ(name_refcount(name), base + 2);

	// Interning from a String finds the same entry through either
	// constructor, and replacing it releases the old one.
	Args text = { String("construct reference probe") };
	Variant from_text;
	Variant::get_validated_constructor(Variant::STRING_NAME, 2)(&from_text, text.get());
	Variant through_copy;
	Variant::construct(Variant::STRING_NAME, through_copy, text.get(), 1, record);
	EXPECT_TRUE(StringName(from_text) == name);
	EXPECT_TRUE(StringName(through_copy) == name);
	EXPECT_EQ(name_refcount(name), base + 4);
	Args other = { StringName("another name") };
	Variant::construct(Variant::STRING_NAME, through_copy, other.get(), 1, record);
	EXPECT_EQ(name_refcount(name), base + 3);
}

TEST(VariantConstructObjectsNames, PointerFormsConstructWithoutReleasing) {
	const StringName name("bare name probe");
	const uint32_t base = name_refcount(name);
	Args args = { name };
	// Storage that holds garbage: the pointer form must construct, never
	// assign (assigning would release a pointer that is not a name).
	alignas(StringName) unsigned char storage[sizeof(StringName)];
	memset(storage, 0xCD, sizeof(storage));
	const void *bare[] = { VariantConstructAccess::get<StringName>(&args.values[0]) };
	Variant::get_ptr_constructor(Variant::STRING_NAME, 1)(storage, bare);
	EXPECT_EQ(name_refcount(name), base + 2);
	EXPECT_TRUE(*reinterpret_cast<StringName *>(storage) == name);
	Variant::get_ptr_destructor(Variant::STRING_NAME)(storage);
	EXPECT_EQ(name_refcount(name), base + 1);
}

TEST_F(VariantConstructObjectsTest, ObjectConstructorsTakeAndReleaseReferences) {
	Ref<RefCounted> first;
	first.instantiate();
	Ref<RefCounted> second;
	second.instantiate();
	ASSERT_EQ(first->get_reference_count(), 1);

	CallError record;
	Args from_first = { Variant(static_cast<const Object *>(first.ptr())) };
	EXPECT_EQ(first->get_reference_count(), 2);
	Variant result;
	Variant::construct(Variant::OBJECT, result, from_first.get(), 1, record);
	EXPECT_EQ(first->get_reference_count(), 3);
	EXPECT_EQ(result.get_live_object(), first.ptr());

	// Constructing into a result that held the first object releases it.
	Args from_second = { Variant(static_cast<const Object *>(second.ptr())) };
	VariantConstructObjectCopy::construct(result, from_second.get(), record);
	EXPECT_EQ(first->get_reference_count(), 2);
	EXPECT_EQ(second->get_reference_count(), 3);
	Variant::get_validated_constructor(Variant::OBJECT, 1)(&result, from_first.get());
	EXPECT_EQ(first->get_reference_count(), 3);
	EXPECT_EQ(second->get_reference_count(), 2);

	// So do the constructors that give no object, and a refused copy.
	VariantConstructObjectFromNil::construct(result, from_second.get(), record);
	EXPECT_EQ(first->get_reference_count(), 2);
	result = first.ptr();
	Args number = { 5 };
	VariantConstructObjectCopy::construct(result, number.get(), record);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(first->get_reference_count(), 2);

	// Bare object pointers carry no reference.
	Object *bare = nullptr;
	Object *argument = first.ptr();
	const void *bare_args[] = { &argument };
	Variant::get_ptr_constructor(Variant::OBJECT, 1)(&bare, bare_args);
	EXPECT_EQ(bare, first.ptr());
	EXPECT_EQ(first->get_reference_count(), 2);
	const void *missing[] = { nullptr };
	Variant::get_ptr_constructor(Variant::OBJECT, 1)(&bare, missing);
	EXPECT_EQ(bare, nullptr);
}

TEST_F(VariantConstructObjectsTest, CallableAndSignalFromObjectAndName) {
	struct Case {
		const char *name;
		Variant::Type type;
		Args args;
		Variant expected;
		const char *message; // reported by the value's own constructor
	};
	std::vector<Case> cases = {
		{ "no object", Variant::CALLABLE, { Variant(), "foo" }, Callable(ObjectID(), "foo"), nullptr },
		{ "empty String", Variant::CALLABLE, { object_variant(), "" }, Callable(), "Method argument to Callable constructor must be a non-empty string." },
		{ "empty name", Variant::CALLABLE, { Variant(), StringName() }, Callable(), "Method argument to Callable constructor must be a non-empty string." },
		{ "signal with empty name", Variant::SIGNAL, { object_variant(), StringName() }, Signal(object->get_instance_id(), StringName()), nullptr },
		{ "signal on no object", Variant::SIGNAL, { Variant(), "s" }, Signal(ObjectID(), "s"), nullptr },
	};
	for (Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture cap;
		Variant result = array_of({ 1 });
		CallError record = untouched_record();
		Variant::construct(c.type, result, c.args.get(), 2, record);
		expect_record(record, UNTOUCHED);
		expect_same(result, c.expected);
		if (c.message) {
			ASSERT_EQ(cap.reports().size(), 1u);
			EXPECT_EQ(cap.reports()[0].message, c.message);
		} else {
			EXPECT_TRUE(cap.reports().empty());
		}
	}

	// The id is taken as stored: an object freed since still gives its id.
	Object *doomed = memnew(Object);
	const ObjectID doomed_id = doomed->get_instance_id();
	Args stale = { Variant(static_cast<const Object *>(doomed)), StringName("m") };
	memdelete(doomed);
	Variant result;
	CallError record;
	Variant::construct(Variant::CALLABLE, result, stale.get(), 2, record);
	EXPECT_EQ(Callable(result).get_object_id(), doomed_id);
	Variant::construct(Variant::SIGNAL, result, stale.get(), 2, record);
	EXPECT_EQ(Signal(result).get_object_id(), doomed_id);
}

TEST_F(VariantConstructObjectsTest, PointerFormsRefuseAMissingObject) {
	const StringName method("m");
	const StringName empty;
	struct Case {
		const char *name;
		Variant::Type type;
		Object *object;
		const StringName *name_arg;
		std::vector<std::string> messages;
		Variant expected;
	};
	std::vector<Case> cases = {
		{ "callable, no object", Variant::CALLABLE, nullptr, &method, { "Object argument to Callable constructor must be non-null." }, Callable() },
		// The name is tested first, and alone reported.
		{ "callable, no object and no name", Variant::CALLABLE, nullptr, &empty, { "Method argument to Callable constructor must be a non-empty string." }, Callable() },
		{ "callable on an object", Variant::CALLABLE, object, &method, {}, Callable(object, method) },
		{ "signal, no object", Variant::SIGNAL, nullptr, &method, { "Object argument to Signal constructor must be non-null." }, Signal() },
		{ "signal with empty name", Variant::SIGNAL, object, &empty, {}, Signal(object->get_instance_id(), empty) },
	};
	for (Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture cap;
		Object *object_arg = c.object;
		const void *args[] = { c.object ? &object_arg : nullptr, c.name_arg };
		alignas(16) unsigned char storage[16];
		memset(storage, 0xCD, sizeof(storage));
		Variant::get_ptr_constructor(c.type, 2)(storage, args);
		expect_same(from_bare(c.type, storage), c.expected);
		Variant::get_ptr_destructor(c.type)(storage);
		std::vector<std::string> messages;
		for (const ErrorCapture::Report &report : cap.reports()) {
			messages.push_back(report.message);
		}
		EXPECT_EQ(messages, c.messages);
	}
}

// ---- Containers ----

TEST(VariantConstructObjectsContainers, CopiesShareAndNewContainersReplace) {
	CallError record;
	Array shared = array_of({ 1 });
	Args from_shared = { shared };
	Variant result;
	Variant::construct(Variant::ARRAY, result, from_shared.get(), 1, record);
	Array(result).push_back(2);
	EXPECT_EQ(shared.size(), 2) << "the copy shares the storage";

	// The no-argument constructor replaces the storage, it does not clear it.
	Args none = {};
	Variant::construct(Variant::ARRAY, result, none.get(), 0, record);
	EXPECT_EQ(Array(result).size(), 0);
	EXPECT_EQ(shared.size(), 2);

	Dictionary dictionary({ { "k", 1 } });
	Variant held = dictionary;
	Variant::construct(Variant::DICTIONARY, held, none.get(), 0, record);
	EXPECT_EQ(Dictionary(held).size(), 0);
	EXPECT_EQ(dictionary.size(), 1);
}

TEST(VariantConstructObjectsContainers, TypedArrays) {
	struct Case {
		const char *name;
		Args args;
		Variant::Type typed;
		Variant elements;
		std::vector<std::string> messages;
	};
	std::vector<Case> cases = {
		{ "empty base", { Array(), 2, StringName(), Variant() }, Variant::INT, Array(), {} },
		{ "converted elements", { array_of({ 1, 2.5 }), 2, StringName(), Variant() }, Variant::INT, array_of({ 1, 2 }), {} },
		{ "String class name", { array_of({ Variant() }), 24, "Object", Variant() }, Variant::OBJECT, array_of({ Variant() }), {} },
		// A refused element leaves the new array empty but typed.
		{ "refused element", { array_of({ 1, "two" }), 2, StringName(), Variant() }, Variant::INT, Array(), { "Unable to convert array index 1 from \"String\" to \"int\"." } },
		// A refused typing leaves it untyped, holding the base's elements.
		{ "class name on int", { array_of({ 1, "two" }), 2, "Node", Variant() }, Variant::NIL, array_of({ 1, "two" }), { "Class names can only be set for type OBJECT" } },
	};
	for (Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture cap;
		Variant result;
		CallError record = untouched_record();
		Variant::construct(Variant::ARRAY, result, c.args.get(), c.args.count(), record);
		expect_record(record, UNTOUCHED);
		ASSERT_EQ(result.get_type(), Variant::ARRAY);
		const Array built = result;
		EXPECT_EQ(type_text((Variant::Type)built.get_typed_builtin()), type_text(c.typed));
		expect_same(built, c.elements);
		for (int i = 0; i < built.size(); i++) {
			EXPECT_EQ(type_text(built[i].get_type()), type_text(Array(c.elements)[i].get_type()));
		}
		EXPECT_FALSE(built.is_same_instance(c.args.values[0])) << "the base is never shared";
		std::vector<std::string> messages;
		for (const ErrorCapture::Report &report : cap.reports()) {
			messages.push_back(report.message);
		}
		EXPECT_EQ(messages, c.messages);
	}
}

TEST(VariantConstructObjectsContainers, TypedDictionaries) {
	const Dictionary base({ { 1, "one" } });
	struct Case {
		const char *name;
		Args args;
		Variant::Type key;
		Variant::Type value;
		int size;
		std::vector<std::string> messages;
	};
	std::vector<Case> cases = {
		{ "typed", { base, 2, StringName(), Variant(), 4, StringName(), Variant() }, Variant::INT, Variant::STRING, 1, {} },
		{ "refused key", { base, 4, StringName(), Variant(), 4, StringName(), Variant() }, Variant::STRING, Variant::STRING, 0, { "Unable to convert key from \"int\" to \"String\"." } },
		// Neither keys nor values are typed after a refused typing.
		{ "class name on int keys", { base, 2, StringName("Node"), Variant(), 4, StringName(), Variant() }, Variant::NIL, Variant::NIL, 1, { "Class names can only be set for type OBJECT." } },
	};
	for (Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture cap;
		Variant result;
		CallError record = untouched_record();
		Variant::construct(Variant::DICTIONARY, result, c.args.get(), c.args.count(), record);
		expect_record(record, UNTOUCHED);
		ASSERT_EQ(result.get_type(), Variant::DICTIONARY);
		const Dictionary built = result;
		EXPECT_EQ(type_text((Variant::Type)built.get_typed_key_builtin()), type_text(c.key));
		EXPECT_EQ(type_text((Variant::Type)built.get_typed_value_builtin()), type_text(c.value));
		EXPECT_EQ(built.size(), c.size);
		EXPECT_FALSE(built.is_same_instance(base));
		std::vector<std::string> messages;
		for (const ErrorCapture::Report &report : cap.reports()) {
			messages.push_back(report.message);
		}
		EXPECT_EQ(messages, c.messages);
	}
	EXPECT_EQ(base.size(), 1);
	EXPECT_FALSE(base.is_typed());
}

TEST(VariantConstructObjectsContainers, ArrayFromPackedConvertsEachElement) {
	for (const PackedSample &sample : packed_samples()) {
		SCOPED_TRACE(type_text(sample.type));
		Variant result;
		Args one = { sample.packed };
		CallError record;
		// Through construct: an Array's own copy constructor takes every
		// packed array, with the same elements.
		Variant::construct(Variant::ARRAY, result, one.get(), 1, record);
		expect_same(result, sample.elements);
		const Array built = result;
		for (int i = 0; i < built.size(); i++) {
			EXPECT_EQ(type_text(built[i].get_type()), type_text(sample.elements[i].get_type()));
		}
	}
	// Bytes read as unsigned, 32-bit ints sign-extended, 32-bit floats widened.
	Args bytes = { PackedByteArray({ 255 }) };
	Variant result;
	CallError record = untouched_record();
	VariantConstructArrayFromPacked<uint8_t>::construct(result, bytes.get(), record);
	expect_record(record, UNTOUCHED);
	EXPECT_EQ(int64_t(Array(result)[0]), 255);
	Args floats = { PackedFloat32Array({ 0.1f }) };
	VariantConstructArrayFromPacked<float>::construct(result, floats.get(), record);
	EXPECT_EQ(double(Array(result)[0]), 0.100000001490116119384765625);

	// The texts are shared, not copied.
	const PackedStringArray strings({ "a shared element text" });
	Args text = { strings };
	VariantConstructArrayFromPacked<String>::construct(result, text.get(), record);
	EXPECT_EQ(String(Array(result)[0]).ptr(), strings[0].ptr());
}

// ---- Packed arrays ----

TEST(VariantConstructObjectsPacked, ResultsGetAHolderOfTheirOwn) {
	// Variant copies of a packed array share one holder: building into one
	// of them must leave the other's elements in place.
	struct Case {
		const char *name;
		int constructor;
		Args args;
		Variant expected;
	};
	std::vector<Case> cases = {
		{ "no arguments", 0, {}, PackedInt32Array() },
		{ "copy", 1, { PackedInt32Array({ 9 }) }, PackedInt32Array({ 9 }) },
		{ "from array", 2, { array_of({ 8, 7 }) }, PackedInt32Array({ 8, 7 }) },
	};
	for (Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Variant other = PackedInt32Array({ 1, 2, 3 });
		Variant result = other;
		Variant::get_validated_constructor(Variant::PACKED_INT32_ARRAY, c.constructor)(&result, c.args.get());
		expect_same(result, c.expected);
		expect_same(other, PackedInt32Array({ 1, 2, 3 }));

		Variant checked = other;
		CallError record;
		Variant::construct(Variant::PACKED_INT32_ARRAY, checked, c.args.get(), c.args.count(), record);
		expect_same(checked, c.expected);
		expect_same(other, PackedInt32Array({ 1, 2, 3 }));
	}
}

TEST(VariantConstructObjectsPacked, CopiesShareTheBlockUntilAWrite) {
	const Variant original = PackedFloat32Array({ 1.5f, 2.5f });
	Args args = { original };
	Variant copy;
	CallError record;
	Variant::construct(Variant::PACKED_FLOAT32_ARRAY, copy, args.get(), 1, record);
	const PackedFloat32Array *original_array = VariantConstructAccess::get<PackedFloat32Array>(&original);
	PackedFloat32Array *copy_array = VariantConstructAccess::get<PackedFloat32Array>(&copy);
	EXPECT_EQ(copy_array->ptr(), original_array->ptr());
	copy_array->write[0] = 9.0f;
	EXPECT_NE(copy_array->ptr(), original_array->ptr());
	EXPECT_EQ((*original_array)[0], 1.5f);

	// The pointer form shares the block as well.
	alignas(PackedFloat32Array) unsigned char storage[sizeof(PackedFloat32Array)];
	const void *bare_args[] = { original_array };
	Variant::get_ptr_constructor(Variant::PACKED_FLOAT32_ARRAY, 1)(storage, bare_args);
	EXPECT_EQ(reinterpret_cast<PackedFloat32Array *>(storage)->ptr(), original_array->ptr());
	Variant::get_ptr_destructor(Variant::PACKED_FLOAT32_ARRAY)(storage);
}

TEST(VariantConstructObjectsPacked, ArrayElementsAreConvertedToTheElementType) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	struct Case {
		const char *name;
		Variant::Type type;
		Array from;
		Variant expected;
		std::vector<std::string> messages;
	};
	std::vector<Case> cases = {
		{ "bytes", Variant::PACKED_BYTE_ARRAY, array_of({ 256, -1, 3.9, "12", true, Variant() }), PackedByteArray({ 0, 255, 3, 12, 1, 0 }), {} },
		{ "bytes from floats", Variant::PACKED_BYTE_ARRAY, array_of({ 300.7, -1.5 }), PackedByteArray({ 44, 255 }), {} },
		{ "int32 from ints", Variant::PACKED_INT32_ARRAY, array_of({ (int64_t(1) << 32) + 5, -(int64_t(1) << 31) - 1 }), PackedInt32Array({ 5, INT32_MAX }), {} },
		{ "int32 from floats", Variant::PACKED_INT32_ARRAY, array_of({ 3e9, -3e9, nan }), PackedInt32Array({ INT32_MAX, INT32_MIN, 0 }), {} },
		{ "int64 from floats", Variant::PACKED_INT64_ARRAY, array_of({ -2.9, 1e300, "41" }), PackedInt64Array({ -2, INT64_MAX, 41 }), {} },
		{ "float32 rounds", Variant::PACKED_FLOAT32_ARRAY, array_of({ 0.1, 16777217, Vector2() }), PackedFloat32Array({ 0.1f, 16777216.0f, 0.0f }), {} },
		{ "float64", Variant::PACKED_FLOAT64_ARRAY, array_of({ true, INT64_MAX, "2.5" }), PackedFloat64Array({ 1.0, 9223372036854775807.0, 2.5 }), {} },
		{ "strings take the text form", Variant::PACKED_STRING_ARRAY, array_of({ "a", StringName("b"), 3, Variant() }), PackedStringArray({ "a", "b", "3", "<null>" }), {} },
		{ "vector2", Variant::PACKED_VECTOR2_ARRAY, array_of({ Vector3(1, 2, 3), Vector2i(4, 5), 6 }), PackedVector2Array({ Vector2(1, 2), Vector2(4, 5), Vector2() }), {} },
		{ "vector3", Variant::PACKED_VECTOR3_ARRAY, array_of({ Vector2(1, 2), Vector4i(1, 2, 3, 4) }), PackedVector3Array({ Vector3(1, 2, 0), Vector3(1, 2, 3) }), {} },
		{ "colors", Variant::PACKED_COLOR_ARRAY, array_of({ (int64_t)0xFF0000FF, 5.0, "#00ff00" }), PackedColorArray({ Color(1, 0, 0, 1), Color(0, 0, 0, 1), Color(0, 1, 0, 1) }), {} },
		{ "unknown color name", Variant::PACKED_COLOR_ARRAY, array_of({ "no such colour" }), PackedColorArray({ Color(0, 0, 0, 1) }), { "Invalid color name: no such colour." } },
		{ "vector4", Variant::PACKED_VECTOR4_ARRAY, array_of({ Vector3i(1, 2, 3) }), PackedVector4Array({ Vector4(1, 2, 3, 0) }), {} },
		{ "empty", Variant::PACKED_VECTOR4_ARRAY, Array(), PackedVector4Array(), {} },
	};
	for (Case &c : cases) {
		SCOPED_TRACE(c.name);
		Args args = { c.from };
		for (int form = 0; form < 3; form++) {
			SCOPED_TRACE(form);
			ErrorCapture cap;
			Variant result;
			if (form == 0) {
				// Through construct, the copy constructor converts an Array.
				CallError record;
				Variant::construct(c.type, result, args.get(), 1, record);
				EXPECT_EQ(record.error, CallError::CALL_OK);
			} else if (form == 1) {
				Variant::get_validated_constructor(c.type, 2)(&result, args.get());
			} else {
				result = construct_bare(c.type, 2, args);
			}
			expect_same(result, c.expected);
			std::vector<std::string> messages;
			for (const ErrorCapture::Report &report : cap.reports()) {
				messages.push_back(report.message.empty() ? report.error : report.message);
			}
			EXPECT_EQ(messages, c.messages);
		}
	}
}

// ---- The shortest arc ----

TEST(VariantConstructObjectsArc, ZeroDirectionsAreReportedAndGiveTheIdentity) {
	const Vector3 pairs[][2] = {
		{ Vector3(0, 0, 0), Vector3(1, 0, 0) },
		{ Vector3(0.000001, 0, 0), Vector3(0, 1, 0) },
		{ Vector3(0, 1, 0), Vector3(0, 0, 0) },
	};
	for (const auto &pair : pairs) {
		Args args = { pair[0], pair[1] };
		for (int form = 0; form < 3; form++) {
			SCOPED_TRACE(form);
			ErrorCapture cap;
			Quaternion value;
			if (form == 0) {
				Variant result;
				CallError record;
				Variant::construct(Variant::QUATERNION, result, args.get(), 2, record);
				value = result;
			} else if (form == 1) {
				Variant result;
				Variant::get_validated_constructor(Variant::QUATERNION, 4)(&result, args.get());
				value = result;
			} else {
				const void *bare[] = { VariantConstructAccess::get<Vector3>(&args.values[0]), VariantConstructAccess::get<Vector3>(&args.values[1]) };
				Variant::get_ptr_constructor(Variant::QUATERNION, 4)(&value, bare);
			}
			EXPECT_TRUE(value == Quaternion(0, 0, 0, 1));
			ASSERT_EQ(cap.reports().size(), 1u);
			EXPECT_EQ(cap.reports()[0].function, "Quaternion");
			EXPECT_EQ(cap.reports()[0].error, "Condition \"p_v0.is_zero_approx() || p_v1.is_zero_approx()\" is true.");
			EXPECT_EQ(cap.reports()[0].message, "The vectors must not be zero.");
			EXPECT_EQ(cap.reports()[0].type, ERR_HANDLER_ERROR);
		}
	}
}
