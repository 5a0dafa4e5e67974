#include "core/object/object.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_internal.h"
#include "tests/core/extension/interface_lookup.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// ---- Interface functions on Variants ----

TEST(ExtensionInterfaceVariants, CopyNilAndDestroyWorkOnRawStorage) {
	auto new_copy = interface_function<NRExtensionInterfaceVariantNewCopy>("variant_new_copy");
	auto new_nil = interface_function<NRExtensionInterfaceVariantNewNil>("variant_new_nil");
	auto destroy = interface_function<NRExtensionInterfaceVariantDestroy>("variant_destroy");

	Uninitialized<Variant> nil;
	memset(nil.bytes, 0xAB, sizeof(nil.bytes));
	new_nil(nil.ptr());
	EXPECT_EQ(nil->get_type(), Variant::NIL);
	for (size_t i = 8; i < sizeof(nil.bytes); i++) {
		EXPECT_EQ(nil.bytes[i], 0) << i; // The 16-byte payload is zero too.
	}

	// A copy shares the Array it holds.
	Array array;
	array.push_back(1);
	const Variant source = array;
	Uninitialized<Variant> copy;
	memset(copy.bytes, 0xAB, sizeof(copy.bytes));
	new_copy(copy.ptr(), &source);
	array.push_back(2);
	EXPECT_EQ(Array(*copy).size(), 2);
	destroy(copy.ptr());

	const String text = "released";
	const Variant held = text;
	Uninitialized<Variant> string_copy;
	new_copy(string_copy.ptr(), &held);
	EXPECT_EQ(String(*string_copy), text);
	destroy(string_copy.ptr()); // LeakSanitizer sees it if the String stays.
}

TEST(ExtensionInterfaceVariants, DynamicCallsReportThroughTheCallErrorRecord) {
	auto variant_call = interface_function<NRExtensionInterfaceVariantCall>("variant_call");
	auto call_static = interface_function<NRExtensionInterfaceVariantCallStatic>("variant_call_static");

	Variant text = String("hello");
	const StringName length = "length";
	Uninitialized<Variant> ret;
	NRExtensionCallError error = { NREXTENSION_CALL_ERROR_INVALID_ARGUMENT, 9, 9 };
	variant_call(&text, &length, nullptr, 0, ret.ptr(), &error);
	EXPECT_EQ(error.error, NREXTENSION_CALL_OK);
	EXPECT_EQ(int64_t(*ret), 5);
	ret.destroy();

	const StringName find = "find";
	const Variant what = String("l");
	const Variant from = 3;
	const Variant *args[] = { &what, &from };
	variant_call(&text, &find, (const NRExtensionConstVariantPtr *)args, 2, ret.ptr(), nullptr); // r_error may be null.
	EXPECT_EQ(int64_t(*ret), 3);
	ret.destroy();

	const Variant too_many[] = { 1, 2, 3 };
	const Variant *many[] = { &too_many[0], &too_many[1], &too_many[2] };
	variant_call(&text, &find, (const NRExtensionConstVariantPtr *)many, 3, ret.ptr(), &error);
	EXPECT_EQ(error.error, NREXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(error.expected, 2);
	ret.destroy();

	// A static call on a name the type lacks, and on a method that needs a
	// receiver.
	const StringName missing = "no_such_method";
	call_static(NREXTENSION_VARIANT_TYPE_STRING, &missing, nullptr, 0, ret.ptr(), &error);
	EXPECT_EQ(error.error, NREXTENSION_CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(ret->get_type(), Variant::NIL);
	ret.destroy();

	call_static(NREXTENSION_VARIANT_TYPE_STRING, &length, nullptr, 0, ret.ptr(), &error);
	EXPECT_EQ(error.error, NREXTENSION_CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(ret->get_type(), Variant::NIL);
	ret.destroy();

	// A static method, against the engine's own call.
	List<StringName> methods;
	Variant::get_builtin_method_list(Variant::STRING, &methods);
	for (const StringName &method : methods) {
		if (!Variant::is_builtin_method_static(Variant::STRING, method) || Variant::get_builtin_method_argument_count(Variant::STRING, method) != 1 || Variant::get_builtin_method_argument_type(Variant::STRING, method, 0) != Variant::INT) {
			continue;
		}
		const Variant number = 65;
		const Variant *number_arg[] = { &number };
		Variant expected;
		Callable::CallError expected_error;
		Variant::call_static(Variant::STRING, method, number_arg, 1, expected, expected_error);
		call_static(NREXTENSION_VARIANT_TYPE_STRING, &method, (const NRExtensionConstVariantPtr *)number_arg, 1, ret.ptr(), &error);
		EXPECT_EQ(error.error, (NRExtensionCallErrorType)expected_error.error) << String(method).to_utf8().get_data();
		EXPECT_EQ(*ret, expected) << String(method).to_utf8().get_data();
		ret.destroy();
	}
}

TEST(ExtensionInterfaceVariants, EvaluateMatchesTheOperatorTable) {
	auto evaluate = interface_function<NRExtensionInterfaceVariantEvaluate>("variant_evaluate");
	struct Case {
		NRExtensionVariantOperator op;
		Variant a;
		Variant b;
	};
	const Case cases[] = {
		{ NREXTENSION_VARIANT_OP_ADD, 2, 3 },
		{ NREXTENSION_VARIANT_OP_MULTIPLY, Vector2(1, 2), 2.5 },
		{ NREXTENSION_VARIANT_OP_LESS, String("a"), String("b") },
		{ NREXTENSION_VARIANT_OP_IN, 2, varray(1, 2) },
		{ NREXTENSION_VARIANT_OP_ADD, Variant(), Vector3() }, // Unsupported pair.
	};
	for (const Case &c : cases) {
		Variant expected;
		bool expected_valid = false;
		Variant::evaluate((Variant::Operator)c.op, c.a, c.b, expected, expected_valid);

		Uninitialized<Variant> ret;
		NRExtensionBool valid = 7;
		evaluate(c.op, &c.a, &c.b, ret.ptr(), &valid);
		EXPECT_EQ(valid, expected_valid ? 1 : 0);
		EXPECT_EQ(*ret, expected);
		ret.destroy();
	}
}

TEST(ExtensionInterfaceVariants, MemberKeyedAndIndexedAccess) {
	auto set = interface_function<NRExtensionInterfaceVariantSet>("variant_set");
	auto get = interface_function<NRExtensionInterfaceVariantGet>("variant_get");
	auto set_named = interface_function<NRExtensionInterfaceVariantSetNamed>("variant_set_named");
	auto get_named = interface_function<NRExtensionInterfaceVariantGetNamed>("variant_get_named");
	auto set_keyed = interface_function<NRExtensionInterfaceVariantSetKeyed>("variant_set_keyed");
	auto get_keyed = interface_function<NRExtensionInterfaceVariantGetKeyed>("variant_get_keyed");
	auto set_indexed = interface_function<NRExtensionInterfaceVariantSetIndexed>("variant_set_indexed");
	auto get_indexed = interface_function<NRExtensionInterfaceVariantGetIndexed>("variant_get_indexed");
	auto has_key = interface_function<NRExtensionInterfaceVariantHasKey>("variant_has_key");

	NRExtensionBool valid = 7;
	NRExtensionBool oob = 7;
	Uninitialized<Variant> ret;

	Variant vector = Vector2(1, 2);
	const StringName x = "x";
	const Variant five = 5.0;
	set_named(&vector, &x, &five, &valid);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(Vector2(vector), Vector2(5, 2));
	get_named(&vector, &x, ret.ptr(), &valid);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(double(*ret), 5.0);
	ret.destroy();
	const StringName nothing = "nothing";
	get_named(&vector, &nothing, ret.ptr(), &valid);
	EXPECT_EQ(valid, 0);
	ret.destroy();

	Variant dictionary = Dictionary();
	const Variant key = String("key");
	const Variant value = 12;
	set_keyed(&dictionary, &key, &value, &valid);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(has_key(&dictionary, &key, &valid), 1);
	EXPECT_EQ(valid, 1);
	get_keyed(&dictionary, &key, ret.ptr(), &valid);
	EXPECT_EQ(int64_t(*ret), 12);
	ret.destroy();
	const Variant number = 3;
	EXPECT_EQ(has_key(&number, &key, &valid), 0);
	EXPECT_EQ(valid, 0); // An int has no keys.

	Variant array = varray(10, 20);
	set_indexed(&array, 1, &value, &valid, &oob);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(oob, 0);
	get_indexed(&array, 1, ret.ptr(), &valid, &oob);
	EXPECT_EQ(int64_t(*ret), 12);
	ret.destroy();
	get_indexed(&array, 2, ret.ptr(), &valid, &oob);
	EXPECT_EQ(valid, 0);
	EXPECT_EQ(oob, 1);
	ret.destroy();
	set_indexed(&array, -3, &value, &valid, &oob);
	EXPECT_EQ(oob, 1);

	// The generic forms pick member, key or index from the key's type.
	const Variant y = String("y");
	set(&vector, &y, &five, &valid);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(Vector2(vector), Vector2(5, 5));
	const Variant index = 0;
	get(&array, &index, ret.ptr(), &valid);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(int64_t(*ret), 10);
	ret.destroy();
}

TEST(ExtensionInterfaceVariants, IterationWalksTheElements) {
	auto iter_init = interface_function<NRExtensionInterfaceVariantIterInit>("variant_iter_init");
	auto iter_next = interface_function<NRExtensionInterfaceVariantIterNext>("variant_iter_next");
	auto iter_get = interface_function<NRExtensionInterfaceVariantIterGet>("variant_iter_get");

	const Variant array = varray(4, String("five"), 6.5);
	std::vector<Variant> seen;
	Uninitialized<Variant> iter;
	NRExtensionBool valid = 0;
	for (NRExtensionBool more = iter_init(&array, iter.ptr(), &valid); more; more = iter_next(&array, iter.ptr(), &valid)) {
		EXPECT_EQ(valid, 1);
		Uninitialized<Variant> element;
		iter_get(&array, iter.ptr(), element.ptr(), &valid);
		seen.push_back(*element);
		element.destroy();
	}
	iter.destroy();
	ASSERT_EQ(seen.size(), 3u);
	EXPECT_EQ(seen[1], Variant(String("five")));

	const Variant empty = Array();
	EXPECT_EQ(iter_init(&empty, iter.ptr(), &valid), 0);
	EXPECT_EQ(valid, 1);
	iter.destroy();

	const Variant nil;
	EXPECT_EQ(iter_init(&nil, iter.ptr(), &valid), 0);
	EXPECT_EQ(valid, 0);
	iter.destroy();
}

TEST(ExtensionInterfaceVariants, HashingTruthDuplicationAndText) {
	auto hash = interface_function<NRExtensionInterfaceVariantHash>("variant_hash");
	auto recursive_hash = interface_function<NRExtensionInterfaceVariantRecursiveHash>("variant_recursive_hash");
	auto hash_compare = interface_function<NRExtensionInterfaceVariantHashCompare>("variant_hash_compare");
	auto booleanize = interface_function<NRExtensionInterfaceVariantBooleanize>("variant_booleanize");
	auto duplicate = interface_function<NRExtensionInterfaceVariantDuplicate>("variant_duplicate");
	auto stringify = interface_function<NRExtensionInterfaceVariantStringify>("variant_stringify");

	const Variant values[] = { Variant(), 1, -1, 2.5, String("text"), Vector3(1, 2, 3), varray(1, varray(2)), Color(1, 0, 0) };
	bool saw_high_bit = false;
	for (const Variant &value : values) {
		const NRExtensionInt h = hash(&value);
		EXPECT_EQ(h, (NRExtensionInt)value.hash()); // Zero-extended: never negative.
		EXPECT_GE(h, 0);
		EXPECT_LT(h, NRExtensionInt(1) << 32);
		saw_high_bit |= (h & 0x80000000) != 0;
		EXPECT_EQ(recursive_hash(&value, 0), (NRExtensionInt)value.recursive_hash(0));
		EXPECT_EQ(booleanize(&value), value.booleanize() ? 1 : 0);
		Uninitialized<String> text;
		stringify(&value, text.ptr());
		EXPECT_EQ(*text, value.stringify());
		text.destroy();
	}
	(void)saw_high_bit;

	// Key equality: NaNs are equal to one another, an int never equals a float.
	const Variant nan_a = NAN;
	const Variant nan_b = NAN;
	const Variant one = 1;
	const Variant one_float = 1.0;
	EXPECT_EQ(hash_compare(&nan_a, &nan_b), 1);
	EXPECT_EQ(hash_compare(&one, &one_float), 0);

	// Deep duplication copies nested containers; shallow shares them.
	Array inner;
	inner.push_back(1);
	Array outer;
	outer.push_back(inner);
	const Variant source = outer;
	Uninitialized<Variant> shallow;
	Uninitialized<Variant> deep;
	duplicate(&source, shallow.ptr(), 0);
	duplicate(&source, deep.ptr(), 1);
	inner.push_back(2);
	EXPECT_EQ(Array(Array(*shallow)[0]).size(), 2);
	EXPECT_EQ(Array(Array(*deep)[0]).size(), 1);
	shallow.destroy();
	deep.destroy();
}

TEST(ExtensionInterfaceVariants, TypeQueries) {
	auto get_type = interface_function<NRExtensionInterfaceVariantGetType>("variant_get_type");
	auto has_method = interface_function<NRExtensionInterfaceVariantHasMethod>("variant_has_method");
	auto has_member = interface_function<NRExtensionInterfaceVariantHasMember>("variant_has_member");
	auto get_type_name = interface_function<NRExtensionInterfaceVariantGetTypeName>("variant_get_type_name");
	auto get_type_by_name = interface_function<NRExtensionInterfaceVariantGetTypeByName>("variant_get_type_by_name");
	auto can_convert = interface_function<NRExtensionInterfaceVariantCanConvert>("variant_can_convert");
	auto can_convert_strict = interface_function<NRExtensionInterfaceVariantCanConvertStrict>("variant_can_convert_strict");

	const Variant vector = Vector2i(1, 2);
	EXPECT_EQ(get_type(&vector), NREXTENSION_VARIANT_TYPE_VECTOR2I);
	const StringName length = "length";
	const StringName x = "x";
	const Variant text = String("abc");
	EXPECT_EQ(has_method(&text, &length), 1);
	EXPECT_EQ(has_method(&vector, &length), 0);
	EXPECT_EQ(has_member(NREXTENSION_VARIANT_TYPE_VECTOR2, &x), 1);
	EXPECT_EQ(has_member(NREXTENSION_VARIANT_TYPE_STRING, &x), 0);

	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		Uninitialized<String> name;
		get_type_name((NRExtensionVariantType)type, name.ptr());
		EXPECT_EQ(*name, Variant::get_type_name((Variant::Type)type));
		EXPECT_EQ(get_type_by_name(name.ptr()), type); // Every name leads back.
		name.destroy();
		for (int to = 0; to < Variant::VARIANT_MAX; to++) {
			EXPECT_EQ(can_convert((NRExtensionVariantType)type, (NRExtensionVariantType)to), Variant::can_convert((Variant::Type)type, (Variant::Type)to) ? 1 : 0);
			EXPECT_EQ(can_convert_strict((NRExtensionVariantType)type, (NRExtensionVariantType)to), Variant::can_convert_strict((Variant::Type)type, (Variant::Type)to) ? 1 : 0);
		}
	}
	struct NameCase {
		const char *name;
		NRExtensionVariantType type;
	};
	const NameCase names[] = {
		{ "Nil", NREXTENSION_VARIANT_TYPE_NIL },
		{ "Vector2", NREXTENSION_VARIANT_TYPE_VECTOR2 },
		{ "", NREXTENSION_VARIANT_TYPE_VARIANT_MAX },
		{ "vector2", NREXTENSION_VARIANT_TYPE_VARIANT_MAX },
		{ "NIL", NREXTENSION_VARIANT_TYPE_VARIANT_MAX },
	};
	for (const NameCase &c : names) {
		const String name = c.name;
		EXPECT_EQ(get_type_by_name(&name), c.type) << c.name;
	}
}

TEST(ExtensionInterfaceVariants, ObjectIdIsReadFromTheVariantAlone) {
	auto get_object_instance_id = interface_function<NRExtensionInterfaceVariantGetObjectInstanceId>("variant_get_object_instance_id");
	const Variant number = 12345;
	EXPECT_EQ(get_object_instance_id(&number), 0u);

	Object *object = memnew(Object);
	const uint64_t id = (uint64_t)object->get_instance_id();
	const Variant held = object;
	EXPECT_EQ(get_object_instance_id(&held), id);
	memdelete(object);
	EXPECT_EQ(get_object_instance_id(&held), id); // Still there after the object went.
}

// ---- Built-in type function pointers ----

template <typename T>
static void _expect_bare_round_trip(NRExtensionVariantType p_type, const T &p_value) {
	auto from_type = interface_function<NRExtensionInterfaceGetVariantFromTypeConstructor>("get_variant_from_type_constructor")(p_type);
	auto to_type = interface_function<NRExtensionInterfaceGetVariantToTypeConstructor>("get_variant_to_type_constructor")(p_type);
	auto internal = interface_function<NRExtensionInterfaceGetVariantGetInternalPtrFunc>("variant_get_ptr_internal_getter")(p_type);
	ASSERT_NE(from_type, nullptr) << p_type;
	ASSERT_NE(to_type, nullptr) << p_type;
	ASSERT_NE(internal, nullptr) << p_type;

	Uninitialized<Variant> variant;
	from_type(variant.ptr(), const_cast<T *>(&p_value));
	EXPECT_EQ(variant->get_type(), (Variant::Type)p_type);
	EXPECT_EQ(*variant, Variant(p_value)) << p_type;

	Uninitialized<T> back;
	to_type(back.ptr(), variant.ptr());
	EXPECT_TRUE(*back == p_value) << p_type;
	back.destroy();

	// The internal address holds the very value.
	EXPECT_TRUE(*static_cast<T *>(internal(variant.ptr())) == p_value) << p_type;
	variant.destroy();
}

TEST(ExtensionInterfaceBuiltinPointers, ConversionsBetweenBareValuesAndVariants) {
	_expect_bare_round_trip<bool>(NREXTENSION_VARIANT_TYPE_BOOL, true);
	_expect_bare_round_trip<int64_t>(NREXTENSION_VARIANT_TYPE_INT, -1234567890123);
	_expect_bare_round_trip<double>(NREXTENSION_VARIANT_TYPE_FLOAT, 0.1);
	_expect_bare_round_trip<String>(NREXTENSION_VARIANT_TYPE_STRING, String("text"));
	_expect_bare_round_trip<Vector3>(NREXTENSION_VARIANT_TYPE_VECTOR3, Vector3(1, 2, 3));
	_expect_bare_round_trip<Transform2D>(NREXTENSION_VARIANT_TYPE_TRANSFORM2D, Transform2D(0.5, Vector2(3, 4)));
	_expect_bare_round_trip<Transform3D>(NREXTENSION_VARIANT_TYPE_TRANSFORM3D, Transform3D(Basis(), Vector3(1, 2, 3)));
	_expect_bare_round_trip<Projection>(NREXTENSION_VARIANT_TYPE_PROJECTION, Projection());
	_expect_bare_round_trip<StringName>(NREXTENSION_VARIANT_TYPE_STRING_NAME, StringName("name"));
	_expect_bare_round_trip<Color>(NREXTENSION_VARIANT_TYPE_COLOR, Color(0.25, 0.5, 1));
	_expect_bare_round_trip<Dictionary>(NREXTENSION_VARIANT_TYPE_DICTIONARY, Dictionary());
	_expect_bare_round_trip<PackedInt32Array>(NREXTENSION_VARIANT_TYPE_PACKED_INT32_ARRAY, PackedInt32Array({ 1, 2, 3 }));
	_expect_bare_round_trip<PackedStringArray>(NREXTENSION_VARIANT_TYPE_PACKED_STRING_ARRAY, PackedStringArray({ "a", "b" }));
	_expect_bare_round_trip<PackedVector4Array>(NREXTENSION_VARIANT_TYPE_PACKED_VECTOR4_ARRAY, PackedVector4Array({ Vector4(1, 2, 3, 4) }));
}

TEST(ExtensionInterfaceBuiltinPointers, ObjectFormTakesTheObjectAddress) {
	auto from_type = interface_function<NRExtensionInterfaceGetVariantFromTypeConstructor>("get_variant_from_type_constructor")(NREXTENSION_VARIANT_TYPE_OBJECT);
	auto to_type = interface_function<NRExtensionInterfaceGetVariantToTypeConstructor>("get_variant_to_type_constructor")(NREXTENSION_VARIANT_TYPE_OBJECT);
	auto internal = interface_function<NRExtensionInterfaceGetVariantGetInternalPtrFunc>("variant_get_ptr_internal_getter")(NREXTENSION_VARIANT_TYPE_OBJECT);
	ASSERT_NE(from_type, nullptr);

	Object *object = memnew(Object);
	Uninitialized<Variant> variant;
	from_type(variant.ptr(), &object);
	EXPECT_EQ(variant->get_type(), Variant::OBJECT);
	EXPECT_EQ(variant->get_live_object(), object);
	Object *back = nullptr;
	to_type(&back, variant.ptr());
	EXPECT_EQ(back, object);
	EXPECT_EQ(*static_cast<Object **>(internal(variant.ptr())), object);
	variant.destroy();
	memdelete(object);
}

TEST(ExtensionInterfaceBuiltinPointers, InternalAddressesFollowTheVariantLayout) {
	auto internal_getter = interface_function<NRExtensionInterfaceGetVariantGetInternalPtrFunc>("variant_get_ptr_internal_getter");

	Variant number = 5;
	void *payload = reinterpret_cast<uint8_t *>(&number) + 8;
	EXPECT_EQ(internal_getter(NREXTENSION_VARIANT_TYPE_INT)(&number), payload);
	*static_cast<int64_t *>(internal_getter(NREXTENSION_VARIANT_TYPE_INT)(&number)) = 42;
	EXPECT_EQ(int64_t(number), 42);

	Variant transform = Transform3D();
	EXPECT_EQ(internal_getter(NREXTENSION_VARIANT_TYPE_TRANSFORM3D)(&transform), VariantInternal::get_transform3d(&transform));

	// The packed array inside the holder that Variant copies share.
	Variant bytes = PackedByteArray({ 1, 2, 3 });
	const Variant shares = bytes;
	PackedByteArray *array = static_cast<PackedByteArray *>(internal_getter(NREXTENSION_VARIANT_TYPE_PACKED_BYTE_ARRAY)(&bytes));
	array->push_back(4);
	EXPECT_EQ(PackedByteArray(shares).size(), 4);
}

TEST(ExtensionInterfaceBuiltinPointers, InvalidTypesAreReported) {
	auto from_type = interface_function<NRExtensionInterfaceGetVariantFromTypeConstructor>("get_variant_from_type_constructor");
	auto to_type = interface_function<NRExtensionInterfaceGetVariantToTypeConstructor>("get_variant_to_type_constructor");
	auto internal = interface_function<NRExtensionInterfaceGetVariantGetInternalPtrFunc>("variant_get_ptr_internal_getter");
	for (NRExtensionVariantType type : { NREXTENSION_VARIANT_TYPE_NIL, NREXTENSION_VARIANT_TYPE_VARIANT_MAX }) {
		ErrorCapture capture;
		EXPECT_EQ(from_type(type), nullptr);
		EXPECT_EQ(to_type(type), nullptr);
		EXPECT_EQ(internal(type), nullptr);
		ASSERT_EQ(capture.reports().size(), 3u);
		EXPECT_EQ(capture.reports()[0].function, "nrextension_get_variant_from_type_constructor");
		EXPECT_EQ(capture.reports()[0].file, "core/extension/nrextension_interface.cpp");
		EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: nullptr");
		EXPECT_EQ(capture.reports()[0].message, "Getting Variant conversion function with invalid type");
		EXPECT_EQ(capture.reports()[1].function, "nrextension_get_variant_to_type_constructor");
		EXPECT_EQ(capture.reports()[1].message, "Getting Variant conversion function with invalid type");
		EXPECT_EQ(capture.reports()[2].function, "nrextension_variant_get_ptr_internal_getter");
		EXPECT_EQ(capture.reports()[2].message, "Getting Variant get internal pointer function with invalid type.");
	}
}

TEST(ExtensionInterfaceBuiltinPointers, OperatorConstructorAndDestructorPointers) {
	auto get_evaluator = interface_function<NRExtensionInterfaceVariantGetPtrOperatorEvaluator>("variant_get_ptr_operator_evaluator");
	auto get_constructor = interface_function<NRExtensionInterfaceVariantGetPtrConstructor>("variant_get_ptr_constructor");
	auto get_destructor = interface_function<NRExtensionInterfaceVariantGetPtrDestructor>("variant_get_ptr_destructor");
	auto construct = interface_function<NRExtensionInterfaceVariantConstruct>("variant_construct");

	NRExtensionPtrOperatorEvaluator add = get_evaluator(NREXTENSION_VARIANT_OP_ADD, NREXTENSION_VARIANT_TYPE_INT, NREXTENSION_VARIANT_TYPE_INT);
	ASSERT_NE(add, nullptr);
	const int64_t a = 40;
	const int64_t b = 2;
	int64_t sum = 0;
	add(&a, &b, &sum);
	EXPECT_EQ(sum, 42);
	EXPECT_EQ(get_evaluator(NREXTENSION_VARIANT_OP_ADD, NREXTENSION_VARIANT_TYPE_NIL, NREXTENSION_VARIANT_TYPE_VECTOR3), nullptr);
	{
		ErrorCapture capture;
		EXPECT_EQ(get_evaluator(NREXTENSION_VARIANT_OP_MAX, NREXTENSION_VARIANT_TYPE_INT, NREXTENSION_VARIANT_TYPE_INT), nullptr);
		EXPECT_EQ(get_evaluator(NREXTENSION_VARIANT_OP_ADD, NREXTENSION_VARIANT_TYPE_VARIANT_MAX, NREXTENSION_VARIANT_TYPE_INT), nullptr);
		EXPECT_EQ(capture.reports().size(), 2u);
	}

	// The constructor of a Vector2 from two floats, found by its argument types.
	int two_floats = -1;
	for (int i = 0; i < Variant::get_constructor_count(Variant::VECTOR2); i++) {
		if (Variant::get_constructor_argument_count(Variant::VECTOR2, i) == 2 && Variant::get_constructor_argument_type(Variant::VECTOR2, i, 0) == Variant::FLOAT) {
			two_floats = i;
		}
	}
	ASSERT_GE(two_floats, 0);
	NRExtensionPtrConstructor make_vector2 = get_constructor(NREXTENSION_VARIANT_TYPE_VECTOR2, two_floats);
	ASSERT_NE(make_vector2, nullptr);
	const double x = 1.5;
	const double y = -2;
	const void *args[] = { &x, &y };
	Uninitialized<Vector2> vector;
	make_vector2(vector.ptr(), args);
	EXPECT_EQ(*vector, Vector2(1.5, -2));
	{
		ErrorCapture capture;
		EXPECT_EQ(get_constructor(NREXTENSION_VARIANT_TYPE_VECTOR2, Variant::get_constructor_count(Variant::VECTOR2)), nullptr);
		EXPECT_EQ(get_constructor(NREXTENSION_VARIANT_TYPE_VARIANT_MAX, 0), nullptr);
		EXPECT_EQ(capture.reports().size(), 2u);
	}

	// A String built and released through the pointer forms.
	NRExtensionPtrConstructor make_string = get_constructor(NREXTENSION_VARIANT_TYPE_STRING, 0);
	NRExtensionPtrDestructor release_string = get_destructor(NREXTENSION_VARIANT_TYPE_STRING);
	ASSERT_NE(make_string, nullptr);
	ASSERT_NE(release_string, nullptr);
	Uninitialized<String> text;
	make_string(text.ptr(), nullptr);
	*text = "owned";
	release_string(text.ptr());
	EXPECT_EQ(get_destructor(NREXTENSION_VARIANT_TYPE_INT), nullptr); // Nothing to release.

	// Construction from Variants picks the constructor whose types fit.
	const Variant vx = 3.0;
	const Variant vy = 4.0;
	const Variant *vargs[] = { &vx, &vy };
	Uninitialized<Variant> built;
	NRExtensionCallError error = { NREXTENSION_CALL_ERROR_INVALID_METHOD, 0, 0 };
	construct(NREXTENSION_VARIANT_TYPE_VECTOR2, built.ptr(), (const NRExtensionConstVariantPtr *)vargs, 2, &error);
	EXPECT_EQ(error.error, NREXTENSION_CALL_OK);
	EXPECT_EQ(*built, Variant(Vector2(3, 4)));
	built.destroy();
	const Variant bad = Dictionary();
	const Variant *bad_args[] = { &bad, &bad };
	construct(NREXTENSION_VARIANT_TYPE_VECTOR2, built.ptr(), (const NRExtensionConstVariantPtr *)bad_args, 2, &error);
	EXPECT_NE(error.error, NREXTENSION_CALL_OK);
	EXPECT_EQ(built->get_type(), Variant::NIL);
	built.destroy();
}

TEST(ExtensionInterfaceBuiltinPointers, MemberIndexedAndKeyedAccessors) {
	auto get_setter = interface_function<NRExtensionInterfaceVariantGetPtrSetter>("variant_get_ptr_setter");
	auto get_getter = interface_function<NRExtensionInterfaceVariantGetPtrGetter>("variant_get_ptr_getter");
	auto get_indexed_setter = interface_function<NRExtensionInterfaceVariantGetPtrIndexedSetter>("variant_get_ptr_indexed_setter");
	auto get_indexed_getter = interface_function<NRExtensionInterfaceVariantGetPtrIndexedGetter>("variant_get_ptr_indexed_getter");
	auto get_keyed_setter = interface_function<NRExtensionInterfaceVariantGetPtrKeyedSetter>("variant_get_ptr_keyed_setter");
	auto get_keyed_getter = interface_function<NRExtensionInterfaceVariantGetPtrKeyedGetter>("variant_get_ptr_keyed_getter");
	auto get_keyed_checker = interface_function<NRExtensionInterfaceVariantGetPtrKeyedChecker>("variant_get_ptr_keyed_checker");

	const StringName y = "y";
	const StringName w = "w";
	NRExtensionPtrSetter set_y = get_setter(NREXTENSION_VARIANT_TYPE_VECTOR2, &y);
	NRExtensionPtrGetter get_y = get_getter(NREXTENSION_VARIANT_TYPE_VECTOR2, &y);
	ASSERT_NE(set_y, nullptr);
	ASSERT_NE(get_y, nullptr);
	EXPECT_EQ(get_setter(NREXTENSION_VARIANT_TYPE_VECTOR2, &w), nullptr);
	EXPECT_EQ(get_getter(NREXTENSION_VARIANT_TYPE_VECTOR2, &w), nullptr);
	Vector2 vector(1, 2);
	const double seven = 7;
	set_y(&vector, &seven);
	double read = 0;
	get_y(&vector, &read);
	EXPECT_EQ(vector, Vector2(1, 7));
	EXPECT_EQ(read, 7.0);

	NRExtensionPtrIndexedSetter set_index = get_indexed_setter(NREXTENSION_VARIANT_TYPE_PACKED_INT32_ARRAY);
	NRExtensionPtrIndexedGetter get_index = get_indexed_getter(NREXTENSION_VARIANT_TYPE_PACKED_INT32_ARRAY);
	ASSERT_NE(set_index, nullptr);
	ASSERT_NE(get_index, nullptr);
	PackedInt32Array numbers({ 1, 2, 3 });
	const int64_t nine = 9;
	set_index(&numbers, 2, &nine);
	int64_t element = 0;
	get_index(&numbers, 2, &element);
	EXPECT_EQ(numbers[2], 9);
	EXPECT_EQ(element, 9);
	EXPECT_EQ(get_indexed_setter(NREXTENSION_VARIANT_TYPE_BOOL), nullptr);

	NRExtensionPtrKeyedSetter set_key = get_keyed_setter(NREXTENSION_VARIANT_TYPE_DICTIONARY);
	NRExtensionPtrKeyedGetter get_key = get_keyed_getter(NREXTENSION_VARIANT_TYPE_DICTIONARY);
	NRExtensionPtrKeyedChecker has_key = get_keyed_checker(NREXTENSION_VARIANT_TYPE_DICTIONARY);
	ASSERT_NE(set_key, nullptr);
	ASSERT_NE(get_key, nullptr);
	ASSERT_NE(has_key, nullptr);
	Dictionary dictionary;
	const Variant key = String("k");
	const Variant other = String("other");
	const Variant value = 11;
	set_key(&dictionary, &key, &value);
	Variant got;
	get_key(&dictionary, &key, &got);
	EXPECT_EQ(got, value);
	EXPECT_EQ(has_key(&dictionary, &key), 1u);
	EXPECT_EQ(has_key(&dictionary, &other), 0u);
	EXPECT_EQ(get_keyed_checker(NREXTENSION_VARIANT_TYPE_VECTOR2), nullptr);
	EXPECT_EQ(get_keyed_setter(NREXTENSION_VARIANT_TYPE_VECTOR2), nullptr);
}

// An older signature of String's "to_upper" that the method tables keep
// beside the current one; the current and the older hash both resolve.
static String _to_upper_with_count(const String &p_self, int64_t p_count) {
	return p_self.to_upper().repeat(p_count);
}

TEST(ExtensionInterfaceBuiltinPointers, BuiltinMethodsAreFoundByNameAndSignatureHash) {
	auto get_method = interface_function<NRExtensionInterfaceVariantGetPtrBuiltinMethod>("variant_get_ptr_builtin_method");
	const StringName to_upper = "to_upper";
	const uint32_t hash = Variant::get_builtin_method_hash(Variant::STRING, to_upper);

	NRExtensionPtrBuiltInMethod method = get_method(NREXTENSION_VARIANT_TYPE_STRING, &to_upper, hash);
	ASSERT_NE(method, nullptr);
	String text = "abc";
	String upper;
	method(&text, nullptr, &upper, 0);
	EXPECT_EQ(upper, "ABC");

	// Only the low 32 bits of the hash count.
	EXPECT_EQ(get_method(NREXTENSION_VARIANT_TYPE_STRING, &to_upper, (NRExtensionInt)hash | (NRExtensionInt(1) << 40)), method);

	register_builtin_compat_method<BuiltinMethod<String, &_to_upper_with_count>>(to_upper, { "count" }, Vector<Variant>());
	const Vector<uint32_t> compat = Variant::get_builtin_method_compatibility_hashes(Variant::STRING, to_upper);
	ASSERT_EQ(compat.size(), 1);
	NRExtensionPtrBuiltInMethod older = get_method(NREXTENSION_VARIANT_TYPE_STRING, &to_upper, compat[0]);
	ASSERT_NE(older, nullptr);
	EXPECT_NE(older, method);

	// Every failed lookup is reported.
	ErrorCapture capture;
	const StringName missing = "no_such_method";
	EXPECT_EQ(get_method(NREXTENSION_VARIANT_TYPE_STRING, &to_upper, hash + 1), nullptr);
	EXPECT_EQ(get_method(NREXTENSION_VARIANT_TYPE_STRING, &to_upper, hash + 1), nullptr);
	EXPECT_EQ(get_method(NREXTENSION_VARIANT_TYPE_STRING, &missing, hash), nullptr);
	ASSERT_EQ(capture.reports().size(), 3u);
	EXPECT_EQ(capture.reports()[0].function, "nrextension_variant_get_ptr_builtin_method");
	EXPECT_EQ(capture.reports()[0].error, "Error getting method to_upper, missing or hash mismatch.");
	EXPECT_EQ(capture.reports()[1].error, "Error getting method to_upper, missing or hash mismatch.");
	EXPECT_EQ(capture.reports()[2].error, "Error getting method no_such_method, missing or hash mismatch.");
}

TEST(ExtensionInterfaceBuiltinPointers, UtilityFunctionsCompareTheZeroExtendedHashAndReportOnce) {
	auto get_utility = interface_function<NRExtensionInterfaceVariantGetPtrUtilityFunction>("variant_get_ptr_utility_function");

	// A function whose hash has bit 31 set, so that the sign-extended form
	// differs from the zero-extended one.
	List<StringName> functions;
	Variant::get_utility_function_list(&functions);
	StringName high_bit;
	for (const StringName &function : functions) {
		if (Variant::get_utility_function_hash(function) & 0x80000000u) {
			high_bit = function;
			break;
		}
	}
	ASSERT_FALSE(high_bit.is_empty());
	const uint32_t hash = Variant::get_utility_function_hash(high_bit);
	NRExtensionPtrUtilityFunction function = get_utility(&high_bit, (NRExtensionInt)hash);
	EXPECT_NE(function, nullptr);
	EXPECT_EQ((void *)function, (void *)Variant::get_ptr_utility_function(high_bit));

	ErrorCapture capture;
	EXPECT_EQ(get_utility(&high_bit, (NRExtensionInt)(int32_t)hash), nullptr);
	EXPECT_EQ(get_utility(&high_bit, (NRExtensionInt)hash + 1), nullptr);
	ASSERT_EQ(capture.reports().size(), 1u); // Once per process.
	EXPECT_EQ(capture.reports()[0].function, "nrextension_variant_get_ptr_utility_function");
	EXPECT_EQ(capture.reports()[0].error, "Error getting utility function " + std::string(String(high_bit).to_utf8().get_data()) + ", hash mismatch.");

	// A call through the pointer form, against the engine's own call: absi.
	const StringName absi = "absi";
	NRExtensionPtrUtilityFunction absolute = get_utility(&absi, (NRExtensionInt)Variant::get_utility_function_hash(absi));
	ASSERT_NE(absolute, nullptr);
	const int64_t minus_three = -3;
	const void *args[] = { &minus_three };
	int64_t result = 0;
	absolute(&result, args, 1);
	EXPECT_EQ(result, 3);
}
