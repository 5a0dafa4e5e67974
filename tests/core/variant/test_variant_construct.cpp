#include "core/object/method_info.h"
#include "core/variant/variant_construct.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr float SIN_PI_2_ERROR = -4.371139e-8f; // cos of the float nearest pi/2

std::string text(const String &p_string) {
	return p_string.to_utf8().get_data();
}

// Arguments kept alive with the pointer array that the forms take.
struct Args {
	std::vector<Variant> values;
	std::vector<const Variant *> pointers;

	Args(std::initializer_list<Variant> p_values) :
			values(p_values) {
		_point();
	}
	explicit Args(const std::vector<Variant> &p_values) :
			values(p_values) {
		_point();
	}
	Args(const Args &p_other) :
			values(p_other.values) {
		_point();
	}
	Args &operator=(const Args &) = delete;

	void _point() {
		for (const Variant &value : values) {
			pointers.push_back(&value);
		}
	}
	const Variant **ptr() { return pointers.empty() ? nullptr : pointers.data(); }
	int count() const { return (int)values.size(); }
};

// Variant::construct into a result that starts as p_start; the call-error
// record starts with recognisable junk.
struct Outcome {
	Variant result;
	Callable::CallError error;
};

Outcome construct(Variant::Type p_type, Args p_args, const Variant &p_start = Variant("untouched")) {
	Outcome outcome;
	outcome.result = p_start;
	outcome.error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
	outcome.error.argument = 9;
	outcome.error.expected = 9;
	Variant::construct(p_type, outcome.result, p_args.ptr(), p_args.count(), outcome.error);
	return outcome;
}

Variant validated(Variant::Type p_type, int p_index, Args p_args, const Variant &p_start = Variant("junk")) {
	Variant result = p_start;
	ValidatedConstructFunction function = Variant::get_validated_constructor(p_type, p_index);
	EXPECT_NE(function, nullptr);
	if (function) {
		function(&result, p_args.ptr());
	}
	return result;
}

// The bare value of a Variant of one of the value types, where the pointer
// forms read it: the Variant's own value area or pooled block.
const void *bare_of(const Variant &p_value) {
	switch (p_value.get_type()) {
#define BARE_CASE(m_type, m_class) \
	case Variant::m_type:          \
		return VariantConstructAccess::get<m_class>(&p_value);
		BARE_CASE(BOOL, bool)
		BARE_CASE(INT, int64_t)
		BARE_CASE(FLOAT, double)
		BARE_CASE(STRING, String)
		BARE_CASE(VECTOR2, Vector2)
		BARE_CASE(VECTOR2I, Vector2i)
		BARE_CASE(RECT2, Rect2)
		BARE_CASE(RECT2I, Rect2i)
		BARE_CASE(VECTOR3, Vector3)
		BARE_CASE(VECTOR3I, Vector3i)
		BARE_CASE(TRANSFORM2D, Transform2D)
		BARE_CASE(VECTOR4, Vector4)
		BARE_CASE(VECTOR4I, Vector4i)
		BARE_CASE(PLANE, Plane)
		BARE_CASE(QUATERNION, Quaternion)
		BARE_CASE(AABB, ::AABB)
		BARE_CASE(BASIS, Basis)
		BARE_CASE(TRANSFORM3D, Transform3D)
		BARE_CASE(PROJECTION, Projection)
		BARE_CASE(COLOR, Color)
		BARE_CASE(STRING_NAME, StringName)
		BARE_CASE(NODE_PATH, NodePath)
#undef BARE_CASE
		default:
			ADD_FAILURE() << "no bare form for " << text(Variant::get_type_name(p_value.get_type()));
			return nullptr;
	}
}

// Takes a bare value out of raw storage into a Variant, releasing the storage.
template <typename T>
Variant take_bare(void *p_storage) {
	T *value = static_cast<T *>(p_storage);
	Variant result;
	VariantConstructAccess::retype<T>(&result);
	*VariantConstructAccess::get<T>(&result) = *value;
	value->~T();
	return result;
}

// Runs the pointer form into raw storage filled with junk bytes.
Variant bare(Variant::Type p_type, int p_index, Args p_args) {
	std::vector<const void *> raw;
	for (const Variant &value : p_args.values) {
		raw.push_back(bare_of(value));
	}
	alignas(16) unsigned char storage[64];
	memset(storage, 0xA5, sizeof(storage));
	PointerConstructFunction function = Variant::get_ptr_constructor(p_type, p_index);
	EXPECT_NE(function, nullptr);
	if (!function) {
		return Variant();
	}
	function(storage, raw.empty() ? nullptr : raw.data());
	switch (p_type) {
#define TAKE_CASE(m_type, m_class) \
	case Variant::m_type:          \
		return take_bare<m_class>(storage);
		TAKE_CASE(INT, int64_t)
		TAKE_CASE(FLOAT, double)
		TAKE_CASE(STRING, String)
		TAKE_CASE(VECTOR2, Vector2)
		TAKE_CASE(VECTOR2I, Vector2i)
		TAKE_CASE(RECT2, Rect2)
		TAKE_CASE(RECT2I, Rect2i)
		TAKE_CASE(VECTOR3, Vector3)
		TAKE_CASE(VECTOR3I, Vector3i)
		TAKE_CASE(TRANSFORM2D, Transform2D)
		TAKE_CASE(VECTOR4, Vector4)
		TAKE_CASE(VECTOR4I, Vector4i)
		TAKE_CASE(PLANE, Plane)
		TAKE_CASE(QUATERNION, Quaternion)
		TAKE_CASE(AABB, ::AABB)
		TAKE_CASE(BASIS, Basis)
		TAKE_CASE(TRANSFORM3D, Transform3D)
		TAKE_CASE(PROJECTION, Projection)
		TAKE_CASE(COLOR, Color)
#undef TAKE_CASE
		case Variant::BOOL:
			// A bare bool is one byte; the constructors write 0 or 1.
			EXPECT_LE(storage[0], 1);
			return Variant(storage[0] != 0);
		default:
			ADD_FAILURE() << "no bare result for " << text(Variant::get_type_name(p_type));
			return Variant();
	}
}

// Bitwise identity of the floats, so that -0.0 and NaN are told apart.
bool same_float(float p_a, float p_b) {
	return memcmp(&p_a, &p_b, sizeof(float)) == 0;
}

void expect_floats(const float *p_actual, std::initializer_list<float> p_expected, float p_tolerance = 0.0f) {
	int i = 0;
	for (float expected : p_expected) {
		SCOPED_TRACE(i);
		if (p_tolerance == 0.0f) {
			EXPECT_TRUE(same_float(p_actual[i], expected)) << p_actual[i] << " != " << expected;
		} else {
			EXPECT_NEAR(p_actual[i], expected, p_tolerance);
		}
		i++;
	}
}

const float *floats_of(const Variant &p_value) {
	return static_cast<const float *>(bare_of(p_value));
}

bool block_is_free(const void *p_block) {
#if defined(__SANITIZE_ADDRESS__)
	return __asan_address_is_poisoned(p_block) != 0;
#else
	(void)p_block;
	return true;
#endif
}

} // namespace

// The lists: order, argument names and declared types.

TEST(VariantConstructCatalogue, ListsHaveTheirOrderNamesAndTypes) {
	// One entry per constructor in list order: "name:type" per argument.
	struct TypeList {
		Variant::Type type;
		std::vector<const char *> constructors;
	};
	const TypeList lists[] = {
		{ Variant::NIL, { "", "from:Nil" } },
		{ Variant::BOOL, { "", "from:bool", "from:int", "from:float" } },
		{ Variant::INT, { "", "from:int", "from:float", "from:bool", "from:String" } },
		{ Variant::FLOAT, { "", "from:float", "from:int", "from:bool", "from:String" } },
		{ Variant::STRING, { "", "from:String", "from:StringName", "from:NodePath" } },
		{ Variant::VECTOR2, { "", "from:Vector2", "from:Vector2i", "x:float y:float" } },
		{ Variant::VECTOR2I, { "", "from:Vector2i", "from:Vector2", "x:int y:int" } },
		{ Variant::RECT2, { "", "from:Rect2", "from:Rect2i", "position:Vector2 size:Vector2", "x:float y:float width:float height:float" } },
		{ Variant::RECT2I, { "", "from:Rect2i", "from:Rect2", "position:Vector2i size:Vector2i", "x:int y:int width:int height:int" } },
		{ Variant::VECTOR3, { "", "from:Vector3", "from:Vector3i", "x:float y:float z:float" } },
		{ Variant::VECTOR3I, { "", "from:Vector3i", "from:Vector3", "x:int y:int z:int" } },
		{ Variant::TRANSFORM2D, { "", "from:Transform2D", "rotation:float position:Vector2", "rotation:float scale:Vector2 skew:float position:Vector2", "x_axis:Vector2 y_axis:Vector2 origin:Vector2" } },
		{ Variant::VECTOR4, { "", "from:Vector4", "from:Vector4i", "x:float y:float z:float w:float" } },
		{ Variant::VECTOR4I, { "", "from:Vector4i", "from:Vector4", "x:int y:int z:int w:int" } },
		{ Variant::PLANE, { "", "from:Plane", "normal:Vector3", "normal:Vector3 d:float", "normal:Vector3 point:Vector3", "point1:Vector3 point2:Vector3 point3:Vector3", "a:float b:float c:float d:float" } },
		{ Variant::QUATERNION, { "", "from:Quaternion", "from:Basis", "axis:Vector3 angle:float", "arc_from:Vector3 arc_to:Vector3", "x:float y:float z:float w:float" } },
		{ Variant::AABB, { "", "from:AABB", "position:Vector3 size:Vector3" } },
		{ Variant::BASIS, { "", "from:Basis", "from:Quaternion", "axis:Vector3 angle:float", "x_axis:Vector3 y_axis:Vector3 z_axis:Vector3" } },
		{ Variant::TRANSFORM3D, { "", "from:Transform3D", "basis:Basis origin:Vector3", "x_axis:Vector3 y_axis:Vector3 z_axis:Vector3 origin:Vector3", "from:Projection" } },
		{ Variant::PROJECTION, { "", "from:Projection", "from:Transform3D", "x_axis:Vector4 y_axis:Vector4 z_axis:Vector4 w_axis:Vector4" } },
		{ Variant::COLOR, { "", "from:Color", "from:Color alpha:float", "r:float g:float b:float", "r:float g:float b:float a:float", "code:String", "code:String alpha:float" } },
	};

	for (const TypeList &list : lists) {
		SCOPED_TRACE(text(Variant::get_type_name(list.type)));
		ASSERT_EQ(Variant::get_constructor_count(list.type), (int)list.constructors.size());
		for (int c = 0; c < (int)list.constructors.size(); c++) {
			SCOPED_TRACE(c);
			const Vector<String> arguments = String(list.constructors[c]).split(" ", false);
			ASSERT_EQ(Variant::get_constructor_argument_count(list.type, c), arguments.size());
			for (int a = 0; a < arguments.size(); a++) {
				const Vector<String> name_type = arguments[a].split(":");
				EXPECT_EQ(text(Variant::get_constructor_argument_name(list.type, c, a)), text(name_type[0]));
				EXPECT_EQ(Variant::get_constructor_argument_type(list.type, c, a), Variant::get_type_by_name(name_type[1]));
			}
			// Past the arguments: Nil, except for the number parsers, which
			// answer String at every index.
			const bool parser = (list.type == Variant::INT || list.type == Variant::FLOAT) && c == 4;
			const Variant::Type beyond = parser ? Variant::STRING : Variant::NIL;
			EXPECT_EQ(Variant::get_constructor_argument_type(list.type, c, arguments.size()), beyond);
			EXPECT_EQ(Variant::get_constructor_argument_type(list.type, c, 7), beyond);
			EXPECT_EQ(Variant::get_constructor_argument_type(list.type, c, -1), beyond);
			EXPECT_NE(Variant::get_validated_constructor(list.type, c), nullptr);
			EXPECT_NE(Variant::get_ptr_constructor(list.type, c), nullptr);
		}
	}

	// Every type has its no-argument constructor first and at least two in
	// all; together the lists hold 159.
	int total = 0;
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		const Variant::Type type = static_cast<Variant::Type>(t);
		SCOPED_TRACE(text(Variant::get_type_name(type)));
		EXPECT_GE(Variant::get_constructor_count(type), 2);
		EXPECT_EQ(Variant::get_constructor_argument_count(type, 0), 0);
		total += Variant::get_constructor_count(type);
	}
	EXPECT_EQ(total, 159);
}

// The three forms of every constructor of these types build the same value
// from the same arguments, whatever the result Variant held before.

TEST(VariantConstructForms, CheckedValidatedAndPointerFormsAgree) {
	// Sample arguments of each declared type, different per position so that
	// the multi-argument constructors see distinct values.
	auto sample = [](Variant::Type p_type, int p_position) -> Variant {
		const int k = p_position + 1;
		switch (p_type) {
			case Variant::NIL:
				return Variant();
			case Variant::BOOL:
				return Variant(p_position % 2 == 0);
			case Variant::INT:
				return Variant((int64_t)4294967296LL * k + 3 * k - 7);
			case Variant::FLOAT:
				return Variant(0.3 * k - 1.1);
			case Variant::STRING:
				return Variant("123");
			case Variant::STRING_NAME:
				return Variant(StringName("name"));
			case Variant::NODE_PATH:
				return Variant(NodePath("/root/a:b"));
			case Variant::VECTOR2:
				return Variant(Vector2(1.5f * k, -2.25f + k));
			case Variant::VECTOR2I:
				return Variant(Vector2i(3 * k, -4 - k));
			case Variant::RECT2:
				return Variant(Rect2(0.5f, -1.5f * k, 2.75f, -3.0f));
			case Variant::RECT2I:
				return Variant(Rect2i(1, -2 * k, 3, -4));
			case Variant::VECTOR3: {
				// Unit vectors first: axis arguments must be normalized.
				const Vector3 vectors[] = { Vector3(0.6f, 0.8f, 0), Vector3(0, 0.6f, 0.8f), Vector3(0.8f, 0, 0.6f), Vector3(1, -2, 3) };
				return Variant(vectors[p_position]);
			}
			case Variant::VECTOR3I:
				return Variant(Vector3i(k, -2 * k, 3));
			case Variant::TRANSFORM2D:
				return Variant(Transform2D(0.5f, Vector2(2, 3), 0.25f, Vector2(-1, 4)));
			case Variant::VECTOR4:
				return Variant(Vector4(0.5f * k, -1, 2.5f, 4 - k));
			case Variant::VECTOR4I:
				return Variant(Vector4i(k, -k, 7, 8));
			case Variant::PLANE:
				return Variant(Plane(1, 2, 3, 4));
			case Variant::QUATERNION:
				return Variant(Quaternion(Vector3(0, 0.6f, 0.8f), 1.25f));
			case Variant::AABB:
				return Variant(::AABB(Vector3(1, 2, 3), Vector3(-4, 5, 6)));
			case Variant::BASIS:
				return Variant(Basis(Vector3(0.6f, 0.8f, 0), 0.75f));
			case Variant::TRANSFORM3D:
				return Variant(Transform3D(Basis(Vector3(0, 0.6f, 0.8f), -0.5f), Vector3(7, 8, 9)));
			case Variant::PROJECTION:
				return Variant(Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16)));
			case Variant::COLOR:
				return Variant(Color(0.25f, 0.5f, 0.75f, 0.125f));
			default:
				ADD_FAILURE() << "no sample";
				return Variant();
		}
	};

	const Variant starts[] = { Variant("junk"), Variant(Transform3D()), Variant(7) };
	for (int t = Variant::BOOL; t <= Variant::COLOR; t++) {
		const Variant::Type type = static_cast<Variant::Type>(t);
		for (int c = 0; c < Variant::get_constructor_count(type); c++) {
			SCOPED_TRACE(text(Variant::get_type_name(type)) + " constructor " + std::to_string(c));
			std::vector<Variant> values;
			for (int a = 0; a < Variant::get_constructor_argument_count(type, c); a++) {
				values.push_back(sample(Variant::get_constructor_argument_type(type, c, a), a));
			}
			const Args args(values);

			// Several constructors may accept these arguments: construct runs
			// the first, which builds the same value.
			const Outcome checked = construct(type, args);
			const bool parser = (type == Variant::INT || type == Variant::FLOAT) && c == 4;
			EXPECT_EQ(checked.error.error, parser ? Callable::CallError::CALL_TOO_FEW_ARGUMENTS : Callable::CallError::CALL_OK);
			ASSERT_EQ(checked.result.get_type(), type);

			for (const Variant &start : starts) {
				const Variant by_validated = validated(type, c, args, start);
				EXPECT_TRUE(by_validated.identity_equal(checked.result) || by_validated == checked.result) << text(by_validated.stringify()) << " != " << text(checked.result.stringify());
			}
			const Variant by_pointer = bare(type, c, args);
			EXPECT_TRUE(by_pointer == checked.result) << text(by_pointer.stringify()) << " != " << text(checked.result.stringify());
		}
	}
}

// Construction by argument list through Variant::construct.

TEST(VariantConstructByArguments, BuildsTheValueOfTheFirstAcceptingConstructor) {
	const int64_t two_32 = 4294967296LL;
	struct Case {
		const char *what;
		Variant::Type type;
		Args args;
		Variant expected;
	};
	const Case cases[] = {
		{ "int from 2.9", Variant::INT, { 2.9 }, Variant(2) },
		{ "int from -2.9", Variant::INT, { -2.9 }, Variant(-2) },
		{ "int from NaN", Variant::INT, { NaN }, Variant(0) },
		{ "int from 1e300", Variant::INT, { 1e300 }, Variant(INT64_MAX) },
		{ "int from -1e300", Variant::INT, { -1e300 }, Variant(INT64_MIN) },
		{ "int from true", Variant::INT, { true }, Variant(1) },
		{ "float from int", Variant::FLOAT, { (int64_t)9007199254740993LL }, Variant(9007199254740992.0) },
		{ "bool from NaN", Variant::BOOL, { NaN }, Variant(true) },
		{ "bool from -0.0", Variant::BOOL, { -0.0 }, Variant(false) },
		{ "bool from -1", Variant::BOOL, { -1 }, Variant(true) },
		{ "String from absolute NodePath", Variant::STRING, { NodePath("/root/a:b") }, Variant("/root/a:b") },
		{ "String from StringName", Variant::STRING, { StringName("name") }, Variant("name") },

		{ "Vector2 of floats", Variant::VECTOR2, { 1.5, -2.0 }, Variant(Vector2(1.5f, -2.0f)) },
		{ "Vector2 rounds an int to float", Variant::VECTOR2, { (int64_t)16777217, 0 }, Variant(Vector2(16777216.0f, 0.0f)) },
		{ "Vector2 from bool and int", Variant::VECTOR2, { true, 3 }, Variant(Vector2(1, 3)) },
		{ "Vector2 from Vector2i", Variant::VECTOR2, { Vector2i(3, -4) }, Variant(Vector2(3, -4)) },
		{ "Vector2i wraps ints", Variant::VECTOR2I, { two_32 + 2, -(two_32 + 1) }, Variant(Vector2i(2, -1)) },
		{ "Vector2i truncates floats", Variant::VECTOR2I, { 2.9, -2.9 }, Variant(Vector2i(2, -2)) },
		{ "Vector2i truncates then wraps", Variant::VECTOR2I, { 3e9, 0 }, Variant(Vector2i((int32_t)(3000000000LL - two_32), 0)) },
		{ "Vector2i from Vector2 saturates", Variant::VECTOR2I, { Vector2(3e9f, -3e9f) }, Variant(Vector2i(INT32_MAX, INT32_MIN)) },
		{ "Vector2i from Vector2 with NaN", Variant::VECTOR2I, { Vector2(NAN, 1.5f) }, Variant(Vector2i(0, 1)) },
		{ "Rect2 by position and size", Variant::RECT2, { Vector2(1, 2), Vector2(3, 4) }, Variant(Rect2(1, 2, 3, 4)) },
		{ "Rect2 keeps a negative size", Variant::RECT2, { 1.0, 2.0, -3.0, -4.0 }, Variant(Rect2(1, 2, -3, -4)) },
		{ "Rect2i from Rect2 truncates position and size", Variant::RECT2I, { Rect2(0.5f, 0.5f, 1.9f, 1.9f) }, Variant(Rect2i(0, 0, 1, 1)) },
		{ "Rect2i of ints", Variant::RECT2I, { 1, 2, two_32 + 3, -4 }, Variant(Rect2i(1, 2, 3, -4)) },
		{ "Vector3 of floats", Variant::VECTOR3, { 1.0, 2.0, 3.0 }, Variant(Vector3(1, 2, 3)) },
		{ "Vector3i from Vector3", Variant::VECTOR3I, { Vector3(1.9f, -1.9f, 3e10f) }, Variant(Vector3i(1, -1, INT32_MAX)) },
		{ "Vector4 of floats", Variant::VECTOR4, { 1.0, 2.0, 3.0, 4.0 }, Variant(Vector4(1, 2, 3, 4)) },
		{ "Vector4i of ints", Variant::VECTOR4I, { 1, 2, 3, two_32 - 1 }, Variant(Vector4i(1, 2, 3, -1)) },
		{ "Vector4i from Vector4", Variant::VECTOR4I, { Vector4(-0.5f, 2.5f, -3e10f, 7) }, Variant(Vector4i(0, 2, INT32_MIN, 7)) },

		{ "Transform2D axes unchanged", Variant::TRANSFORM2D, { Vector2(), Vector2(), Vector2() }, Variant(Transform2D(0, 0, 0, 0, 0, 0)) },
		{ "Transform2D from Transform3D", Variant::TRANSFORM2D, { Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12)) }, Variant(Transform2D(1, 4, 2, 5, 10, 11)) },

		{ "Plane normal only", Variant::PLANE, { Vector3(0, 0, 2) }, Variant(Plane(0, 0, 2, 0)) },
		{ "Plane normal and distance", Variant::PLANE, { Vector3(0, 0, 2), 1.5 }, Variant(Plane(0, 0, 2, 1.5f)) },
		{ "Plane normal and point", Variant::PLANE, { Vector3(0, 0, 2), Vector3(1, 1, 3) }, Variant(Plane(0, 0, 2, 6)) },
		{ "Plane three points", Variant::PLANE, { Vector3(0, 0, 1), Vector3(1, 0, 1), Vector3(0, 1, 1) }, Variant(Plane(0, 0, -1, -1)) },
		{ "Plane three points order", Variant::PLANE, { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) }, Variant(Plane(0, 0, -1, 0)) },
		{ "Plane three collinear points", Variant::PLANE, { Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2) }, Variant(Plane(0, 0, 0, 0)) },
		{ "Plane of components", Variant::PLANE, { 0.0, 0.0, 3.0, 1.0 }, Variant(Plane(0, 0, 3, 1)) },
		{ "Quaternion of components stays unnormalized", Variant::QUATERNION, { 0.0, 0.0, 0.0, 2.0 }, Variant(Quaternion(0, 0, 0, 2)) },
		{ "Quaternion arc, same direction", Variant::QUATERNION, { Vector3(2, 0, 0), Vector3(5, 0, 0) }, Variant(Quaternion()) },
		{ "Quaternion arc, opposite along x", Variant::QUATERNION, { Vector3(1, 0, 0), Vector3(-1, 0, 0) }, Variant(Quaternion(0, 0, 1, 0)) },
		{ "Quaternion arc, opposite along z", Variant::QUATERNION, { Vector3(0, 0, 1), Vector3(0, 0, -3) }, Variant(Quaternion(0, 1, 0, 0)) },
		{ "AABB keeps a negative size", Variant::AABB, { Vector3(1, 2, 3), Vector3(-1, 5, 6) }, Variant(::AABB(Vector3(1, 2, 3), Vector3(-1, 5, 6))) },
		{ "Basis from an unnormalized Quaternion", Variant::BASIS, { Quaternion(0, 0, 0, 2) }, Variant(Basis()) },
		{ "Basis columns from axes", Variant::BASIS, { Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9) }, Variant(Basis(1, 4, 7, 2, 5, 8, 3, 6, 9)) },
		{ "Transform3D basis and origin", Variant::TRANSFORM3D, { Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3) }, Variant(Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3))) },
		{ "Transform3D axes and origin", Variant::TRANSFORM3D, { Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9), Vector3(10, 11, 12) }, Variant(Transform3D(Basis(1, 4, 7, 2, 5, 8, 3, 6, 9), Vector3(10, 11, 12))) },
		{ "Transform3D from Projection drops w", Variant::TRANSFORM3D, { Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16)) }, Variant(Transform3D(Basis(1, 5, 9, 2, 6, 10, 3, 7, 11), Vector3(13, 14, 15))) },
		{ "Projection from Transform3D", Variant::PROJECTION, { Transform3D(Basis(), Vector3(1, 2, 3)) }, Variant(Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(1, 2, 3, 1))) },
		{ "Projection axes keep w", Variant::PROJECTION, { Vector4(1, 0, 0, 5), Vector4(0, 1, 0, -2), Vector4(0, 0, 1, 0.5f), Vector4(0, 0, 0, 1) }, Variant(Projection(Vector4(1, 0, 0, 5), Vector4(0, 1, 0, -2), Vector4(0, 0, 1, 0.5f), Vector4(0, 0, 0, 1))) },

		{ "Color channels unclamped", Variant::COLOR, { 2.0, -1.0, 0.5 }, Variant(Color(2, -1, 0.5f, 1)) },
		{ "Color with alpha", Variant::COLOR, { 0.1, 0.2, 0.3, 0.4 }, Variant(Color(0.1f, 0.2f, 0.3f, 0.4f)) },
		{ "Color and alpha", Variant::COLOR, { Color(0.25f, 0.5f, 0.75f, 0.2f), 0.9 }, Variant(Color(0.25f, 0.5f, 0.75f, 0.9f)) },
		{ "Color code and alpha, alpha wins", Variant::COLOR, { "#ff000080", 1.0 }, Variant(Color(1, 0, 0, 1)) },
		{ "Color from int reads RGBA", Variant::COLOR, { (int64_t)0xFF0000FF }, Variant(Color(1, 0, 0, 1)) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const Outcome outcome = construct(c.type, c.args);
		EXPECT_EQ(outcome.error.error, Callable::CallError::CALL_OK);
		ASSERT_EQ(outcome.result.get_type(), c.type);
		EXPECT_TRUE(outcome.result == c.expected) << text(outcome.result.stringify()) << " != " << text(c.expected.stringify());
	}
}

// Constructors that Variant::construct never picks, since an earlier one
// accepts the same arguments, are reached by index through the validated and
// pointer forms.
TEST(VariantConstructByIndex, ConversionsBehindTheCopyConstructors) {
	struct Case {
		const char *what;
		Variant::Type type;
		int index;
		Args args;
		Variant expected;
	};
	const Case cases[] = {
		{ "bool from int", Variant::BOOL, 2, { -1 }, Variant(true) },
		{ "bool from zero", Variant::BOOL, 2, { 0 }, Variant(false) },
		{ "bool from NaN", Variant::BOOL, 3, { NaN }, Variant(true) },
		{ "bool from -0.0", Variant::BOOL, 3, { -0.0 }, Variant(false) },
		{ "int from 2.9", Variant::INT, 2, { 2.9 }, Variant(2) },
		{ "int from -2.9", Variant::INT, 2, { -2.9 }, Variant(-2) },
		{ "int from NaN", Variant::INT, 2, { NaN }, Variant(0) },
		{ "int from 1e300", Variant::INT, 2, { 1e300 }, Variant(INT64_MAX) },
		{ "int from -inf", Variant::INT, 2, { -INF }, Variant(INT64_MIN) },
		{ "int from true", Variant::INT, 3, { true }, Variant(1) },
		{ "float from int, ties to even", Variant::FLOAT, 2, { (int64_t)9007199254740995LL }, Variant(9007199254740996.0) },
		{ "float from false", Variant::FLOAT, 3, { false }, Variant(0.0) },
		{ "String from StringName", Variant::STRING, 2, { StringName("name") }, Variant("name") },
		{ "String from the empty StringName", Variant::STRING, 2, { StringName() }, Variant("") },
		{ "String from NodePath", Variant::STRING, 3, { NodePath("/root/a:b") }, Variant("/root/a:b") },
		{ "Vector2i from Vector2 saturates", Variant::VECTOR2I, 2, { Vector2(3e9f, -3e9f) }, Variant(Vector2i(INT32_MAX, INT32_MIN)) },
		{ "Vector2i from Vector2 with NaN", Variant::VECTOR2I, 2, { Vector2(NAN, 1.5f) }, Variant(Vector2i(0, 1)) },
		{ "Vector2 from Vector2i rounds", Variant::VECTOR2, 2, { Vector2i(16777217, -3) }, Variant(Vector2(16777216.0f, -3)) },
		{ "Rect2i from Rect2 never truncates the end", Variant::RECT2I, 2, { Rect2(0.5f, 0.5f, 1.9f, 1.9f) }, Variant(Rect2i(0, 0, 1, 1)) },
		{ "Vector4i of wrapped ints", Variant::VECTOR4I, 3, { (int64_t)4294967298LL, -1, (int64_t)2147483648LL, 0 }, Variant(Vector4i(2, -1, INT32_MIN, 0)) },
		{ "int parsed", Variant::INT, 4, { "-17" }, Variant(-17) },
		{ "float parsed", Variant::FLOAT, 4, { "0.25" }, Variant(0.25) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const Variant by_validated = validated(c.type, c.index, c.args);
		EXPECT_TRUE(by_validated == c.expected) << text(by_validated.stringify());
		const Variant by_pointer = bare(c.type, c.index, c.args);
		EXPECT_TRUE(by_pointer == c.expected) << text(by_pointer.stringify());
	}

	// A bare bool argument is a byte in which any value but 0 is true.
	const uint8_t two = 2;
	const void *raw[1] = { &two };
	int64_t as_int = -5;
	Variant::get_ptr_constructor(Variant::INT, 3)(&as_int, raw);
	EXPECT_EQ(as_int, 1);
	double as_float = -5;
	Variant::get_ptr_constructor(Variant::FLOAT, 3)(&as_float, raw);
	EXPECT_EQ(as_float, 1.0);
	uint8_t as_bool = 7;
	Variant::get_ptr_constructor(Variant::BOOL, 1)(&as_bool, raw);
	EXPECT_EQ(as_bool, 1);
}

TEST(VariantConstructByArguments, TwinConversionsMatchTheirOwnConstructor) {
	// A twin argument runs the copy constructor (index 1) through Variant's
	// conversion; the conversion constructor (index 2) gives the same value.
	const Variant twins[][2] = {
		{ Variant(Vector2i(-3, 4)), Variant(Vector2(-3.9f, 4.9f)) },
		{ Variant(Rect2i(1, 2, 3, 4)), Variant(Rect2(-0.5f, 0.5f, 1.9f, -1.9f)) },
		{ Variant(Vector3i(1, -2, 3)), Variant(Vector3(1.5f, -2.5f, 3e12f)) },
		{ Variant(Vector4i(1, -2, 3, 4)), Variant(Vector4(1.5f, -2.5f, NAN, -3e12f)) },
	};
	for (const auto &pair : twins) {
		for (int i = 0; i < 2; i++) {
			const Variant &argument = pair[i];
			const Variant::Type target = pair[1 - i].get_type();
			SCOPED_TRACE(text(Variant::get_type_name(target)));
			const Outcome outcome = construct(target, { argument });
			EXPECT_EQ(outcome.error.error, Callable::CallError::CALL_OK);
			EXPECT_TRUE(outcome.result == validated(target, 2, { argument }));
		}
	}

	// The same for Basis and Quaternion, and for Projection to Transform3D.
	const Variant rotation(Basis(Vector3(0, 0.6f, 0.8f), 0.5f));
	EXPECT_TRUE(construct(Variant::QUATERNION, { rotation }).result == validated(Variant::QUATERNION, 2, { rotation }));
	const Variant quaternion(Quaternion(Vector3(0.8f, 0, 0.6f), 1.5f));
	EXPECT_TRUE(construct(Variant::BASIS, { quaternion }).result == validated(Variant::BASIS, 2, { quaternion }));
	const Variant projection(Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16)));
	EXPECT_TRUE(construct(Variant::TRANSFORM3D, { projection }).result == validated(Variant::TRANSFORM3D, 4, { projection }));
	const Variant transform(Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3)));
	EXPECT_TRUE(construct(Variant::PROJECTION, { transform }).result == validated(Variant::PROJECTION, 2, { transform }));
	// Transform2D and Quaternion reach Transform3D through the copy constructor.
	EXPECT_TRUE(construct(Variant::TRANSFORM3D, { quaternion }).result == Variant(Transform3D(Basis(Quaternion(Vector3(0.8f, 0, 0.6f), 1.5f)), Vector3())));
	// A String runs Color's copy constructor, which reads it as the code one would.
	EXPECT_TRUE(construct(Variant::COLOR, { "#ff8000" }).result == validated(Variant::COLOR, 5, { "#ff8000" }));
}

TEST(VariantConstructByArguments, RefusalsSetTheCallErrorAndLeaveTheResult) {
	struct Case {
		const char *what;
		Variant::Type type;
		Args args;
		Callable::CallError::Error error;
		int32_t expected = 9; // the record's untouched junk for code 1
	};
	const Variant arg(Vector2(1, 2));
	const Case cases[] = {
		{ "Vector2 from bool", Variant::VECTOR2, { true }, Callable::CallError::CALL_METHOD_NOT_FOUND },
		{ "Vector3 from Vector2", Variant::VECTOR3, { Vector2() }, Callable::CallError::CALL_METHOD_NOT_FOUND },
		{ "Rect2 from String", Variant::RECT2, { "1" }, Callable::CallError::CALL_METHOD_NOT_FOUND },
		{ "Vector2 of String components", Variant::VECTOR2, { "1", "2" }, Callable::CallError::CALL_METHOD_NOT_FOUND },
		{ "Plane from three floats", Variant::PLANE, { 1.0, 2.0, 3.0 }, Callable::CallError::CALL_METHOD_NOT_FOUND },
		{ "Color from a Vector4", Variant::COLOR, { Vector4() }, Callable::CallError::CALL_METHOD_NOT_FOUND },
		{ "Transform3D of five vectors", Variant::TRANSFORM3D, { Vector3(), Vector3(), Vector3(), Vector3(), Vector3() }, Callable::CallError::CALL_METHOD_NOT_FOUND },
		{ "int of eight arguments", Variant::INT, { 1, 2, 3, 4, 5, 6, 7, 8 }, Callable::CallError::CALL_METHOD_NOT_FOUND },
		{ "String from int", Variant::STRING, { 5 }, Callable::CallError::CALL_METHOD_NOT_FOUND },
		{ "int from Vector2", Variant::INT, { arg }, Callable::CallError::CALL_METHOD_NOT_FOUND },
		{ "int from NodePath", Variant::INT, { NodePath("a") }, Callable::CallError::CALL_BAD_ARGUMENT_TYPE, Variant::STRING },
		{ "float from NodePath", Variant::FLOAT, { NodePath("a") }, Callable::CallError::CALL_BAD_ARGUMENT_TYPE, Variant::STRING },
		{ "Nil from int", Variant::NIL, { 3 }, Callable::CallError::CALL_BAD_ARGUMENT_TYPE, Variant::NIL },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const Outcome outcome = construct(c.type, c.args);
		EXPECT_EQ(outcome.error.error, c.error);
		EXPECT_EQ(outcome.error.argument, c.error == Callable::CallError::CALL_BAD_ARGUMENT_TYPE ? 0 : 9);
		EXPECT_EQ(outcome.error.expected, c.expected);
		EXPECT_EQ(text(outcome.result.stringify()), "untouched");
	}
}

TEST(VariantConstructByArguments, NumbersParsedFromTextLeaveTheRecordAlone) {
	const Outcome from_string = construct(Variant::INT, { "42" });
	EXPECT_TRUE(from_string.result == Variant(42));
	EXPECT_EQ(from_string.error.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);

	const Outcome from_name = construct(Variant::INT, { StringName("42") });
	EXPECT_TRUE(from_name.result == Variant(42));

	const Outcome float_from_string = construct(Variant::FLOAT, { "2.5" });
	EXPECT_TRUE(float_from_string.result == Variant(2.5));
	EXPECT_EQ(float_from_string.error.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);

	// Text that does not parse gives what the parser gives, without a report.
	ErrorCapture capture;
	EXPECT_TRUE(construct(Variant::INT, { "" }).result == Variant(String().to_int()));
	EXPECT_TRUE(capture.reports().empty());
}

// Checked forms called directly: a refused argument is recorded and the value
// is still built from what the conversions give.

TEST(VariantConstructCheckedForm, RecordsTheLastRefusedArgumentAndStillBuilds) {
	{
		Args args = { Vector3(0, 0, 1), "2.5" };
		Variant result;
		Callable::CallError error;
		VariantConstructor<Plane, Vector3, double>::construct(result, args.ptr(), error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_BAD_ARGUMENT_TYPE);
		EXPECT_EQ(error.argument, 1);
		EXPECT_EQ(error.expected, Variant::FLOAT);
		EXPECT_TRUE(result == Variant(Plane(0, 0, 1, 2.5f)));
	}
	{
		// Both refused: the later argument is the one recorded.
		Args args = { "x", "y" };
		Variant result;
		Callable::CallError error;
		VariantConstructor<Vector2, double, double>::construct(result, args.ptr(), error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_BAD_ARGUMENT_TYPE);
		EXPECT_EQ(error.argument, 1);
		EXPECT_EQ(error.expected, Variant::FLOAT);
		EXPECT_TRUE(result == Variant(Vector2()));
	}
	{
		// Strictly convertible arguments report nothing.
		Args args = { Vector3i(0, 2, 0), 3 };
		Variant result;
		Callable::CallError error;
		error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		VariantConstructor<Plane, Vector3, double>::construct(result, args.ptr(), error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		EXPECT_TRUE(result == Variant(Plane(0, 2, 0, 3)));
	}
	{
		// A code given as an int is read from its text form: "255" is a
		// three-digit code.
		Args args = { 255 };
		Variant result;
		Callable::CallError error;
		VariantConstructBuilt<VariantBuildColorFromCode, Color, String>::construct(result, args.ptr(), error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_BAD_ARGUMENT_TYPE);
		EXPECT_EQ(error.argument, 0);
		EXPECT_EQ(error.expected, Variant::STRING);
		expect_floats(floats_of(result), { 2.0f / 15.0f, 5.0f / 15.0f, 5.0f / 15.0f, 1.0f }, 1e-7f);
	}
	{
		ErrorCapture capture;
		Args args = { 12345 };
		Variant result;
		Callable::CallError error;
		VariantConstructBuilt<VariantBuildColorFromCode, Color, String>::construct(result, args.ptr(), error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_BAD_ARGUMENT_TYPE);
		EXPECT_TRUE(result == Variant(Color(0, 0, 0, 1)));
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "Invalid color name: 12345.");
	}
}

// Nil.

TEST(VariantConstructNilForms, PointerFormRefusesAndFromNilTakesOnlyNil) {
	ErrorCapture capture;
	unsigned char storage[8];
	memset(storage, 0x5A, sizeof(storage));
	Variant::get_ptr_constructor(Variant::NIL, 0)(storage, nullptr);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "ptr_construct");
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed.");
	EXPECT_EQ(capture.reports()[0].message, "Cannot ptrcall nil constructor");
	for (unsigned char byte : storage) {
		EXPECT_EQ(byte, 0x5A);
	}

	// The pointer form of Nil 1 builds a Nil Variant in the storage.
	alignas(Variant) unsigned char variant_storage[sizeof(Variant)];
	memset(variant_storage, 0x5A, sizeof(variant_storage));
	const Variant argument(7);
	const void *raw[1] = { &argument };
	Variant::get_ptr_constructor(Variant::NIL, 1)(variant_storage, raw);
	Variant *built = reinterpret_cast<Variant *>(variant_storage);
	EXPECT_EQ(built->get_type(), Variant::NIL);
	built->~Variant();

	// The checked and validated forms release what the result held.
	EXPECT_EQ(construct(Variant::NIL, { Variant() }).result.get_type(), Variant::NIL);
	EXPECT_EQ(construct(Variant::NIL, {}).result.get_type(), Variant::NIL);
	EXPECT_EQ(validated(Variant::NIL, 1, { Variant() }, Variant(Transform3D())).get_type(), Variant::NIL);
}

// The rotation and scale constructors of Transform2D, in single precision.

TEST(VariantConstructTransform2D, RotationScaleAndSkew) {
	const Variant by_rotation = construct(Variant::TRANSFORM2D, { 0.0, Vector2(3, 4) }).result;
	expect_floats(floats_of(by_rotation), { 1, 0, -0.0f, 1, 3, 4 });

	const Variant quarter_turn = construct(Variant::TRANSFORM2D, { M_PI / 2, Vector2() }).result;
	expect_floats(floats_of(quarter_turn), { SIN_PI_2_ERROR, 1, -1, SIN_PI_2_ERROR, 0, 0 }, 1e-12f);

	const Variant scaled = construct(Variant::TRANSFORM2D, { 0.0, Vector2(2, 3), 0.0, Vector2(5, 6) }).result;
	expect_floats(floats_of(scaled), { 2, 0, -0.0f, 3, 5, 6 });

	// The skew turns the y axis alone.
	const Variant skewed = construct(Variant::TRANSFORM2D, { 0.0, Vector2(1, 1), M_PI / 2, Vector2() }).result;
	expect_floats(floats_of(skewed), { 1, 0, -1, SIN_PI_2_ERROR, 0, 0 }, 1e-12f);

	// With no skew and unit scale it equals the rotation constructor.
	EXPECT_TRUE(construct(Variant::TRANSFORM2D, { 0.7, Vector2(1, 1), 0.0, Vector2(2, 3) }).result == construct(Variant::TRANSFORM2D, { 0.7, Vector2(2, 3) }).result);
}

// The geometry of Plane, Quaternion and Basis, and their reports.

TEST(VariantConstructGeometry, ShortestArcRotation) {
	const Variant quarter = construct(Variant::QUATERNION, { Vector3(1, 0, 0), Vector3(0, 1, 0) }).result;
	expect_floats(floats_of(quarter), { 0, 0, 0.7071068f, 0.7071068f }, 1e-7f);

	// Any rotation of the arc takes the first direction onto the second.
	const Vector3 from(1, 2, -0.5f);
	const Vector3 to(-3, 0.25f, 2);
	const Quaternion arc = construct(Variant::QUATERNION, { from, to }).result;
	EXPECT_NEAR(arc.length(), 1.0f, 1e-6f);
	const Vector3 turned = arc.xform(from.normalized());
	EXPECT_TRUE(turned.is_equal_approx(to.normalized())) << text(String(Variant(turned)));

	// An opposite direction that lies nowhere near an axis: a half turn about
	// an axis perpendicular to it.
	const Quaternion half = construct(Variant::QUATERNION, { Vector3(1, 1, 0), Vector3(-2, -2, 0) }).result;
	EXPECT_FLOAT_EQ(half.w, 0.0f);
	EXPECT_NEAR(Vector3(half.x, half.y, half.z).length(), 1.0f, 1e-6f);
	EXPECT_NEAR(Vector3(half.x, half.y, half.z).dot(Vector3(1, 1, 0)), 0.0f, 1e-6f);
}

TEST(VariantConstructGeometry, ReportsOfRefusedInputs) {
	struct Case {
		const char *what;
		Variant::Type type;
		Args args;
		std::string function;
		std::string error;
		std::string message; // a prefix
		int report_type;
		Variant expected; // Nil: checked separately
	};
	const char *normalize_warning = "Vector3 cannot be normalized, the elements must be finite. Making (0, 0, 0) as a fallback.";
	const Case cases[] = {
		{ "arc from a near-zero vector", Variant::QUATERNION, { Vector3(0.000001f, 0, 0), Vector3(0, 1, 0) }, "Quaternion", "Condition \"p_v0.is_zero_approx() || p_v1.is_zero_approx()\" is true.", "The vectors must not be zero.", ERR_HANDLER_ERROR, Variant(Quaternion()) },
		{ "arc from the zero vector", Variant::QUATERNION, { Vector3(), Vector3(1, 0, 0) }, "Quaternion", "Condition \"p_v0.is_zero_approx() || p_v1.is_zero_approx()\" is true.", "The vectors must not be zero.", ERR_HANDLER_ERROR, Variant(Quaternion()) },
		{ "axis not normalized", Variant::QUATERNION, { Vector3(0, 0, 2), 1.0 }, "Quaternion", "Condition \"!p_axis.is_normalized()\" is true.", "The axis Vector3 ", ERR_HANDLER_ERROR, Variant(Quaternion()) },
		{ "Basis axis not normalized", Variant::BASIS, { Vector3(0, 0, 2), 1.0 }, "set_axis_angle", "Condition \"!p_axis.is_normalized()\" is true.", "The axis Vector3 ", ERR_HANDLER_ERROR, Variant(Basis()) },
		{ "Quaternion from a scaled Basis", Variant::QUATERNION, { Basis(2, 0, 0, 0, 2, 0, 0, 0, 2) }, "get_quaternion", "Condition \"!is_rotation()\" is true. Returning: Quaternion()", "Basis ", ERR_HANDLER_ERROR, Variant(Quaternion()) },
		{ "three points, infinite point2", Variant::PLANE, { Vector3(0, 0, 1), Vector3(INFINITY, 0, 1), Vector3(0, 1, 1) }, "normalize", normalize_warning, "", ERR_HANDLER_WARNING, Variant(Plane()) },
		{ "three points, infinite point1", Variant::PLANE, { Vector3(INFINITY, 0, 1), Vector3(1, 0, 1), Vector3(0, 1, 1) }, "normalize", normalize_warning, "", ERR_HANDLER_WARNING, Variant() },
		{ "arc to an infinite vector", Variant::QUATERNION, { Vector3(1, 0, 0), Vector3(0, INFINITY, 0) }, "normalize", normalize_warning, "", ERR_HANDLER_WARNING, Variant() },
		{ "unknown colour name", Variant::COLOR, { "#ggg" }, "named", "Method/function failed. Returning: Color()", "Invalid color name: #ggg.", ERR_HANDLER_ERROR, Variant(Color(0, 0, 0, 1)) },
		{ "empty colour code", Variant::COLOR, { "" }, "named", "Method/function failed. Returning: Color()", "Invalid color name: .", ERR_HANDLER_ERROR, Variant(Color(0, 0, 0, 1)) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ErrorCapture capture;
		const Outcome outcome = construct(c.type, c.args);
		EXPECT_EQ(outcome.error.error, Callable::CallError::CALL_OK);
		ASSERT_EQ(capture.reports().size(), 1u);
		const ErrorCapture::Report &report = capture.reports()[0];
		EXPECT_EQ(report.function, c.function);
		EXPECT_EQ(report.error, c.error);
		EXPECT_EQ(report.message.substr(0, c.message.size()), c.message);
		EXPECT_EQ(report.type, c.report_type);
		if (c.expected.get_type() != Variant::NIL) {
			EXPECT_TRUE(outcome.result == c.expected) << text(outcome.result.stringify());
		}
	}

	// With an infinite point1 the normal falls back to zero and d is NaN.
	{
		ErrorCapture capture;
		const Plane plane = construct(Variant::PLANE, { Vector3(INFINITY, 0, 1), Vector3(1, 0, 1), Vector3(0, 1, 1) }).result;
		EXPECT_EQ(plane.normal, Vector3());
		EXPECT_TRUE(std::isnan(plane.d));
	}
	// The arc goes on with the zero vector and ends at the identity.
	{
		ErrorCapture capture;
		const Variant arc = construct(Variant::QUATERNION, { Vector3(1, 0, 0), Vector3(0, INFINITY, 0) }).result;
		expect_floats(floats_of(arc), { 0, 0, 0, 1 }, 1e-7f);
	}
	// An axis whose squared length is within 0.001 of 1 is accepted and
	// scaled to unit length; nothing is reported.
	{
		ErrorCapture capture;
		const Variant turn = construct(Variant::QUATERNION, { Vector3(0, 0, 1.0004f), M_PI }).result;
		EXPECT_TRUE(capture.reports().empty());
		expect_floats(floats_of(turn), { 0, 0, 1, 0 }, 1e-6f);
	}
}

// Colours from codes and names.

TEST(VariantConstructColor, HtmlCodesAndNames) {
	struct Case {
		const char *code;
		Color expected;
	};
	const Case cases[] = {
		{ "#f80", Color(1, 8.0f / 15.0f, 0, 1) },
		{ "F808", Color(1, 8.0f / 15.0f, 0, 8.0f / 15.0f) },
		{ "ff8000", Color(1, 128.0f / 255.0f, 0, 1) },
		{ "#ff800080", Color(1, 128.0f / 255.0f, 0, 128.0f / 255.0f) },
		// Spaces, dashes, underscores, apostrophes and dots are dropped and
		// the rest upper-cased before the name is looked up.
		{ "dark-olive green", Color::html("#556b2f") },
		{ "DARKOLIVEGREEN", Color::html("#556b2f") },
		{ "Dark_Olive.Green", Color::html("#556b2f") },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.code);
		ErrorCapture capture;
		for (const Variant &built : { construct(Variant::COLOR, { c.code }).result, validated(Variant::COLOR, 5, { c.code }), bare(Variant::COLOR, 5, { c.code }) }) {
			const float *channels = floats_of(built);
			expect_floats(channels, { c.expected.r, c.expected.g, c.expected.b, c.expected.a }, 1e-7f);
		}
		EXPECT_TRUE(capture.reports().empty());
	}

	// The code-and-alpha constructor sets alpha even when the name is unknown.
	ErrorCapture capture;
	EXPECT_TRUE(validated(Variant::COLOR, 6, { "no such colour", 0.25 }) == Variant(Color(0, 0, 0, 0.25f)));
	EXPECT_EQ(capture.reports().size(), 1u);
}

// Results that held something before.

TEST(VariantConstructResult, RetypingReleasesOrReusesWhatTheResultHeld) {
	// A String held by the result is released: the text is again unshared,
	// so writing to it copies nothing.
	String shared = String("some") + " text";
	Variant result(shared);
	const char32_t *before = shared.ptr();
	Callable::CallError error;
	Args args = { 1.0, 2.0 };
	Variant::construct(Variant::VECTOR2, result, args.ptr(), args.count(), error);
	shared.ptrw();
	EXPECT_EQ(shared.ptr(), before);
	EXPECT_TRUE(result == Variant(Vector2(1, 2)));

	// A pooled block is returned when the type changes.
	Variant pooled{ Transform3D(Basis(), Vector3(1, 2, 3)) };
	const void *old_block = VariantConstructAccess::get<Transform3D>(&pooled);
	Variant::construct(Variant::VECTOR2, pooled, args.ptr(), args.count(), error);
	EXPECT_TRUE(block_is_free(old_block));

	// A result of the target type keeps its block, overwritten; the
	// no-argument forms reset it to the default.
	struct Case {
		Variant start;
		Variant::Type type;
		int index;
		Args args;
		Variant expected;
	};
	const Case cases[] = {
		{ Variant(Transform2D(1, 2, 3, 4, 5, 6)), Variant::TRANSFORM2D, 0, {}, Variant(Transform2D()) },
		{ Variant(Transform2D(1, 2, 3, 4, 5, 6)), Variant::TRANSFORM2D, 4, { Vector2(1, 0), Vector2(0, 2), Vector2(3, 3) }, Variant(Transform2D(1, 0, 0, 2, 3, 3)) },
		{ Variant(::AABB(Vector3(1, 1, 1), Vector3(2, 2, 2))), Variant::AABB, 0, {}, Variant(::AABB()) },
		{ Variant(::AABB(Vector3(1, 1, 1), Vector3(2, 2, 2))), Variant::AABB, 2, { Vector3(5, 5, 5), Vector3(1, 1, 1) }, Variant(::AABB(Vector3(5, 5, 5), Vector3(1, 1, 1))) },
		{ Variant(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2)), Variant::BASIS, 0, {}, Variant(Basis()) },
		{ Variant(Transform3D(Basis(), Vector3(1, 2, 3))), Variant::TRANSFORM3D, 3, { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(4, 5, 6) }, Variant(Transform3D(Basis(), Vector3(4, 5, 6))) },
		{ Variant(Projection(Transform3D(Basis(), Vector3(1, 2, 3)))), Variant::PROJECTION, 0, {}, Variant(Projection()) },
	};
	auto block_of = [](const Variant &p_variant) {
		void *block;
		memcpy(&block, reinterpret_cast<const unsigned char *>(&p_variant) + 8, sizeof(block));
		return block;
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text(Variant::get_type_name(c.type)) + " constructor " + std::to_string(c.index));
		Variant target = c.start;
		const void *block = block_of(target);
		Args args = c.args;
		Variant::construct(c.type, target, args.ptr(), args.count(), error);
		EXPECT_EQ(block_of(target), block);
		EXPECT_TRUE(target == c.expected) << text(target.stringify());

		// The validated form reuses the block the same way.
		Variant again = c.start;
		const void *again_block = block_of(again);
		Variant::get_validated_constructor(c.type, c.index)(&again, args.ptr());
		EXPECT_EQ(block_of(again), again_block);
		EXPECT_TRUE(again == c.expected) << text(again.stringify());
	}
}

// The queries on bad type numbers and constructor indexes.

TEST(VariantConstructQueries, BadTypesAndIndexesAreReportedAndAnswered) {
	const Variant::Type bad_types[] = { Variant::VARIANT_MAX, static_cast<Variant::Type>(63) };
	for (Variant::Type type : bad_types) {
		SCOPED_TRACE((int)type);
		const std::string type_report = "Index p_type = " + std::to_string((int)type) + " is out of bounds (Variant::VARIANT_MAX = 39).";
		ErrorCapture capture;
		EXPECT_EQ(Variant::get_constructor_count(type), -1);
		EXPECT_EQ(Variant::get_validated_constructor(type, 0), nullptr);
		EXPECT_EQ(Variant::get_ptr_constructor(type, 0), nullptr);
		EXPECT_EQ(Variant::get_constructor_argument_count(type, 0), -1);
		EXPECT_EQ(Variant::get_constructor_argument_type(type, 0, 0), Variant::VARIANT_MAX);
		EXPECT_TRUE(Variant::get_constructor_argument_name(type, 0, 0).is_empty());
		List<MethodInfo> list;
		list.push_back(MethodInfo("kept"));
		Variant::get_constructor_list(type, &list);
		EXPECT_EQ(list.size(), 1);
		Variant result("untouched");
		Callable::CallError error;
		error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
		Variant::construct(type, result, nullptr, 0, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_TOO_MANY_ARGUMENTS);
		EXPECT_EQ(text(result.stringify()), "untouched");

		const char *functions[] = { "get_constructor_count", "get_validated_constructor", "get_ptr_constructor", "get_constructor_argument_count", "get_constructor_argument_type", "get_constructor_argument_name", "get_constructor_list", "construct" };
		ASSERT_EQ(capture.reports().size(), std::size(functions));
		for (size_t i = 0; i < std::size(functions); i++) {
			EXPECT_EQ(capture.reports()[i].function, functions[i]);
			EXPECT_EQ(capture.reports()[i].error, type_report);
			EXPECT_EQ(capture.reports()[i].message, "");
		}
	}

	for (int index : { -1, 5 }) {
		SCOPED_TRACE(index);
		const std::string index_report = "Index p_constructor = " + std::to_string(index) + " is out of bounds ((int)construct_data[p_type].size() = 5).";
		ErrorCapture capture;
		EXPECT_EQ(Variant::get_validated_constructor(Variant::INT, index), nullptr);
		EXPECT_EQ(Variant::get_ptr_constructor(Variant::INT, index), nullptr);
		EXPECT_EQ(Variant::get_constructor_argument_count(Variant::INT, index), -1);
		EXPECT_EQ(Variant::get_constructor_argument_type(Variant::INT, index, 0), Variant::VARIANT_MAX);
		EXPECT_TRUE(Variant::get_constructor_argument_name(Variant::INT, index, 0).is_empty());
		const char *functions[] = { "get_validated_constructor", "get_ptr_constructor", "get_constructor_argument_count", "get_constructor_argument_type", "get_constructor_argument_name" };
		ASSERT_EQ(capture.reports().size(), std::size(functions));
		for (size_t i = 0; i < std::size(functions); i++) {
			EXPECT_EQ(capture.reports()[i].function, functions[i]);
			EXPECT_EQ(capture.reports()[i].error, index_report);
		}
	}

	// An argument index without a name is reported and answered with the
	// empty String; the argument type is not bounded by the count.
	ErrorCapture capture;
	EXPECT_TRUE(Variant::get_constructor_argument_name(Variant::VECTOR2, 3, 2).is_empty());
	EXPECT_TRUE(Variant::get_constructor_argument_name(Variant::VECTOR2, 3, -1).is_empty());
	EXPECT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::BOOL, 1, 1), Variant::NIL);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::INT, 4, 3), Variant::STRING);
	EXPECT_EQ(capture.reports().size(), 2u);
}

TEST(VariantConstructQueries, ConstructorListDescribesEachConstructor) {
	List<MethodInfo> list;
	list.push_back(MethodInfo("already there"));
	Variant::get_constructor_list(Variant::RECT2, &list);
	ASSERT_EQ(list.size(), 1 + Variant::get_constructor_count(Variant::RECT2));
	EXPECT_EQ(text(list.front()->get().name), "already there");

	int index = 0;
	for (List<MethodInfo>::Element *e = list.front()->next(); e; e = e->next(), index++) {
		SCOPED_TRACE(index);
		const MethodInfo &mi = e->get();
		EXPECT_EQ(text(mi.name), "Rect2");
		EXPECT_EQ(mi.return_value.type, Variant::RECT2);
		EXPECT_TRUE(mi.return_value.name.is_empty());
		EXPECT_EQ(mi.return_value.usage, 6u);
		EXPECT_EQ(mi.return_value.hint, PROPERTY_HINT_NONE);
		EXPECT_EQ(mi.flags, (uint32_t)METHOD_FLAG_NORMAL);
		EXPECT_EQ(mi.id, 0);
		ASSERT_EQ(mi.arguments.size(), Variant::get_constructor_argument_count(Variant::RECT2, index));
		for (int a = 0; a < mi.arguments.size(); a++) {
			EXPECT_EQ(text(mi.arguments[a].name), text(Variant::get_constructor_argument_name(Variant::RECT2, index, a)));
			EXPECT_EQ(mi.arguments[a].type, Variant::get_constructor_argument_type(Variant::RECT2, index, a));
			EXPECT_EQ(mi.arguments[a].usage, 6u);
			EXPECT_TRUE(mi.arguments[a].class_name == StringName());
			EXPECT_TRUE(mi.arguments[a].hint_string.is_empty());
		}
	}
	const MethodInfo &last = list.back()->get();
	ASSERT_EQ(last.arguments.size(), 4);
	EXPECT_EQ(text(last.arguments[2].name), "width");
	EXPECT_EQ(last.arguments[2].type, Variant::FLOAT);
}

// Registration: the argument names must match the argument count.

class VariantConstructRegistration : public testing::Test {
protected:
	void TearDown() override {
		Variant::unregister_constructors();
		Variant::register_constructors();
	}
};

TEST_F(VariantConstructRegistration, MismatchedNamesAreRefusedAndLaterConstructorsMoveUp) {
	Variant::unregister_constructors();
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		EXPECT_EQ(Variant::get_constructor_count(static_cast<Variant::Type>(t)), 0);
	}
	EXPECT_EQ(construct(Variant::VECTOR2, {}).error.error, Callable::CallError::CALL_METHOD_NOT_FOUND);

	ErrorCapture capture;
	add_constructor<VariantConstructNoArgs<Vector2>>({});
	add_constructor<VariantConstructor<Vector2, double, double>>({ "x" });
	add_constructor<VariantConstructor<Vector2, Vector2>>({});
	add_constructor<VariantConstructor<Vector2, double, double>>({ "x", "y" });

	ASSERT_EQ(capture.reports().size(), 2u);
	for (const ErrorCapture::Report &report : capture.reports()) {
		EXPECT_EQ(report.function, "add_constructor");
		EXPECT_EQ(report.error, "Condition \"arg_names.size() != T::get_argument_count()\" is true.");
		EXPECT_EQ(report.message, "Argument names size mismatch for 'Vector2'.");
		EXPECT_EQ(report.type, ERR_HANDLER_ERROR);
		EXPECT_FALSE(report.editor_notify);
	}
	ASSERT_EQ(Variant::get_constructor_count(Variant::VECTOR2), 2);
	EXPECT_EQ(Variant::get_constructor_argument_count(Variant::VECTOR2, 1), 2);
	EXPECT_EQ(text(Variant::get_constructor_argument_name(Variant::VECTOR2, 1, 1)), "y");
	EXPECT_TRUE(construct(Variant::VECTOR2, { 1.0, 2.0 }).result == Variant(Vector2(1, 2)));
	// The refused copy constructor is absent: nothing takes one argument.
	EXPECT_EQ(construct(Variant::VECTOR2, { Vector2() }).error.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
}
