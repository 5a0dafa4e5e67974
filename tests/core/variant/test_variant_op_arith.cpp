#include "core/object/ref_counted.h"
#include "core/variant/variant.h"
#include "core/variant/variant_op.h"

#include "tests/test_utils/error_capture.h"
#include "tests/test_utils/variant_bare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

const double INF = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();
const float INFf = std::numeric_limits<float>::infinity();

std::string str(const Variant &p_value) {
	return String(p_value).to_utf8().get_data();
}

std::string str(const String &p_text) {
	return p_text.to_utf8().get_data();
}

Variant v(int64_t p_value) {
	return Variant(p_value);
}


// A Variant holding the default value of a type, as a validated or pointer
// result starts.
Variant default_of(Variant::Type p_type) {
	Variant r;
	Callable::CallError ce;
	Variant::construct(p_type, r, nullptr, 0, ce);
	EXPECT_EQ(r.get_type(), p_type);
	return r;
}

// The checked form, into a result that holds a String beforehand (which it
// must release and replace).
Variant eval_general(Variant::Operator p_op, const Variant &p_a, const Variant &p_b, bool &r_valid) {
	Variant r = String("previous");
	r_valid = false;
	Variant::evaluate(p_op, p_a, p_b, r, r_valid);
	return r;
}

Variant eval_validated(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	const ValidatedEvaluatorFunction f = Variant::get_validated_operator_evaluator(p_op, p_a.get_type(), p_b.get_type());
	if (f == nullptr) {
		ADD_FAILURE() << "no validated form";
		return Variant();
	}
	Variant r = default_of(Variant::get_operator_return_type(p_op, p_a.get_type(), p_b.get_type()));
	f(&p_a, &p_b, &r);
	return r;
}

Variant eval_ptr(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	const PointerEvaluatorFunction f = Variant::get_ptr_operator_evaluator(p_op, p_a.get_type(), p_b.get_type());
	if (f == nullptr) {
		ADD_FAILURE() << "no pointer form";
		return Variant();
	}
	Variant a = p_a;
	Variant b = p_b;
	Variant r = default_of(Variant::get_operator_return_type(p_op, p_a.get_type(), p_b.get_type()));
	f(variant_bare(a), variant_bare(b), variant_bare(r));
	return r;
}

// Same type and same value; NaNs match NaNs, 0.0 matches -0.0.
bool same(const Variant &p_a, const Variant &p_b) {
	return p_a.get_type() == p_b.get_type() && p_a.hash_compare(p_b);
}

struct Case {
	Variant::Operator op;
	Variant a;
	Variant b;
	Variant expected;
};

// Every form of the cell gives the expected value and type, the checked form
// with its flag set, and the operands are left as they were.
void expect_forms(const Case &p_case) {
	SCOPED_TRACE(str(Variant::get_operator_name(p_case.op)) + " on " + str(p_case.a) + " (" + str(Variant::get_type_name(p_case.a.get_type())) + ") and " + str(p_case.b) + " (" + str(Variant::get_type_name(p_case.b.get_type())) + ")");
	const Variant a_before = p_case.a.duplicate();
	const Variant b_before = p_case.b.duplicate();

	EXPECT_EQ(Variant::get_operator_return_type(p_case.op, p_case.a.get_type(), p_case.b.get_type()), p_case.expected.get_type());

	bool valid = false;
	const Variant general = eval_general(p_case.op, p_case.a, p_case.b, valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(same(general, p_case.expected)) << "checked form gave " << str(general) << ", expected " << str(p_case.expected);

	const Variant validated = eval_validated(p_case.op, p_case.a, p_case.b);
	EXPECT_TRUE(same(validated, p_case.expected)) << "validated form gave " << str(validated);

	const Variant ptr = eval_ptr(p_case.op, p_case.a, p_case.b);
	EXPECT_TRUE(same(ptr, p_case.expected)) << "pointer form gave " << str(ptr);

	EXPECT_TRUE(same(p_case.a, a_before));
	EXPECT_TRUE(same(p_case.b, b_before));
}

void expect_table(const std::vector<Case> &p_cases) {
	ErrorCapture capture;
	for (const Case &c : p_cases) {
		expect_forms(c);
	}
	EXPECT_TRUE(capture.reports().empty()) << capture.reports().front().text();
}

const int64_t I64_MAX = std::numeric_limits<int64_t>::max();
const int64_t I64_MIN = std::numeric_limits<int64_t>::min();
const int32_t I32_MIN = std::numeric_limits<int32_t>::min();
const int32_t I32_MAX = std::numeric_limits<int32_t>::max();

const Variant NIL;

// ---- The catalogue of the arithmetic cells ----

using Cell = std::tuple<Variant::Operator, Variant::Type, Variant::Type>;

std::map<Cell, Variant::Type> arithmetic_catalogue() {
	using V = Variant;
	std::map<Cell, Variant::Type> cells;
	const Variant::Type numbers[] = { V::INT, V::FLOAT };
	for (Variant::Operator op : { V::OP_ADD, V::OP_SUBTRACT, V::OP_MULTIPLY, V::OP_POWER }) {
		cells[{ op, V::INT, V::INT }] = V::INT;
		cells[{ op, V::INT, V::FLOAT }] = V::FLOAT;
		cells[{ op, V::FLOAT, V::INT }] = V::FLOAT;
		cells[{ op, V::FLOAT, V::FLOAT }] = V::FLOAT;
	}
	for (Variant::Type t : { V::VECTOR2, V::VECTOR2I, V::VECTOR3, V::VECTOR3I, V::VECTOR4, V::VECTOR4I, V::QUATERNION, V::COLOR }) {
		cells[{ V::OP_ADD, t, t }] = t;
		cells[{ V::OP_SUBTRACT, t, t }] = t;
	}
	for (Variant::Type l : { V::STRING, V::STRING_NAME }) {
		for (Variant::Type r : { V::STRING, V::STRING_NAME }) {
			cells[{ V::OP_ADD, l, r }] = V::STRING;
		}
	}
	cells[{ V::OP_ADD, V::ARRAY, V::ARRAY }] = V::ARRAY;
	for (int t = V::PACKED_BYTE_ARRAY; t <= V::PACKED_VECTOR4_ARRAY; t++) {
		cells[{ V::OP_ADD, V::Type(t), V::Type(t) }] = V::Type(t);
	}

	for (Variant::Type t : { V::VECTOR2, V::VECTOR3, V::VECTOR4, V::QUATERNION, V::COLOR }) {
		for (Variant::Type n : numbers) {
			cells[{ V::OP_MULTIPLY, t, n }] = t;
			cells[{ V::OP_MULTIPLY, n, t }] = t;
		}
	}
	const std::pair<Variant::Type, Variant::Type> int_vectors[] = { { V::VECTOR2I, V::VECTOR2 }, { V::VECTOR3I, V::VECTOR3 }, { V::VECTOR4I, V::VECTOR4 } };
	for (auto [iv, fv] : int_vectors) {
		cells[{ V::OP_MULTIPLY, iv, V::INT }] = iv;
		cells[{ V::OP_MULTIPLY, V::INT, iv }] = iv;
		cells[{ V::OP_MULTIPLY, iv, V::FLOAT }] = fv;
		cells[{ V::OP_MULTIPLY, V::FLOAT, iv }] = fv;
		cells[{ V::OP_DIVIDE, iv, iv }] = iv;
		cells[{ V::OP_DIVIDE, iv, V::INT }] = iv;
		cells[{ V::OP_DIVIDE, iv, V::FLOAT }] = fv;
		cells[{ V::OP_MODULE, iv, iv }] = iv;
		cells[{ V::OP_MODULE, iv, V::INT }] = iv;
	}
	for (Variant::Type t : { V::VECTOR2, V::VECTOR2I, V::VECTOR3, V::VECTOR3I, V::VECTOR4, V::VECTOR4I, V::COLOR }) {
		cells[{ V::OP_MULTIPLY, t, t }] = t;
	}
	const std::tuple<Variant::Type, Variant::Type, Variant::Type> applied[] = {
		{ V::TRANSFORM2D, V::VECTOR2, V::VECTOR2 },
		{ V::TRANSFORM2D, V::RECT2, V::RECT2 },
		{ V::TRANSFORM2D, V::PACKED_VECTOR2_ARRAY, V::PACKED_VECTOR2_ARRAY },
		{ V::QUATERNION, V::VECTOR3, V::VECTOR3 },
		{ V::BASIS, V::VECTOR3, V::VECTOR3 },
		{ V::TRANSFORM3D, V::VECTOR3, V::VECTOR3 },
		{ V::TRANSFORM3D, V::PLANE, V::PLANE },
		{ V::TRANSFORM3D, V::AABB, V::AABB },
		{ V::TRANSFORM3D, V::PACKED_VECTOR3_ARRAY, V::PACKED_VECTOR3_ARRAY },
		{ V::PROJECTION, V::VECTOR4, V::VECTOR4 },
	};
	for (auto [t, x, r] : applied) {
		cells[{ V::OP_MULTIPLY, t, x }] = r;
		cells[{ V::OP_MULTIPLY, x, t }] = r;
	}
	for (Variant::Type t : { V::TRANSFORM2D, V::QUATERNION, V::BASIS, V::TRANSFORM3D, V::PROJECTION }) {
		cells[{ V::OP_MULTIPLY, t, t }] = t;
	}
	for (Variant::Type t : { V::TRANSFORM2D, V::BASIS, V::TRANSFORM3D }) {
		for (Variant::Type n : numbers) {
			cells[{ V::OP_MULTIPLY, t, n }] = t;
			cells[{ V::OP_DIVIDE, t, n }] = t;
		}
	}

	cells[{ V::OP_DIVIDE, V::INT, V::INT }] = V::INT;
	cells[{ V::OP_DIVIDE, V::INT, V::FLOAT }] = V::FLOAT;
	cells[{ V::OP_DIVIDE, V::FLOAT, V::INT }] = V::FLOAT;
	cells[{ V::OP_DIVIDE, V::FLOAT, V::FLOAT }] = V::FLOAT;
	for (Variant::Type t : { V::VECTOR2, V::VECTOR3, V::VECTOR4, V::COLOR }) {
		cells[{ V::OP_DIVIDE, t, t }] = t;
		cells[{ V::OP_DIVIDE, t, V::INT }] = t;
		cells[{ V::OP_DIVIDE, t, V::FLOAT }] = t;
	}
	cells[{ V::OP_DIVIDE, V::QUATERNION, V::INT }] = V::QUATERNION;
	cells[{ V::OP_DIVIDE, V::QUATERNION, V::FLOAT }] = V::QUATERNION;
	cells[{ V::OP_MODULE, V::INT, V::INT }] = V::INT;

	for (Variant::Type t : { V::INT, V::FLOAT, V::VECTOR2, V::VECTOR2I, V::VECTOR3, V::VECTOR3I, V::VECTOR4, V::VECTOR4I, V::PLANE, V::QUATERNION, V::COLOR }) {
		cells[{ V::OP_NEGATE, t, V::NIL }] = t;
		cells[{ V::OP_POSITIVE, t, V::NIL }] = t;
	}
	return cells;
}

} // namespace

// The whole matrix of the arithmetic operators holds exactly the catalogued
// cells (the String and StringName % cells belong to formatting), each with
// its result type and all three forms; every other pair has no cell.
TEST(VariantOpArith, CatalogueMatchesTheTables) {
	const std::map<Cell, Variant::Type> expected = arithmetic_catalogue();
	for (Variant::Operator op : { Variant::OP_ADD, Variant::OP_SUBTRACT, Variant::OP_MULTIPLY, Variant::OP_DIVIDE, Variant::OP_NEGATE, Variant::OP_POSITIVE, Variant::OP_MODULE, Variant::OP_POWER }) {
		for (int a = 0; a < Variant::VARIANT_MAX; a++) {
			if (op == Variant::OP_MODULE && (a == Variant::STRING || a == Variant::STRING_NAME)) {
				continue;
			}
			for (int b = 0; b < Variant::VARIANT_MAX; b++) {
				const Cell cell{ op, Variant::Type(a), Variant::Type(b) };
				const auto found = expected.find(cell);
				const Variant::Type want = found == expected.end() ? Variant::NIL : found->second;
				SCOPED_TRACE(str(Variant::get_operator_name(op)) + " " + str(Variant::get_type_name(Variant::Type(a))) + ", " + str(Variant::get_type_name(Variant::Type(b))));
				EXPECT_EQ(Variant::get_operator_return_type(op, Variant::Type(a), Variant::Type(b)), want);
				EXPECT_EQ(Variant::get_validated_operator_evaluator(op, Variant::Type(a), Variant::Type(b)) != nullptr, want != Variant::NIL);
				EXPECT_EQ(Variant::get_ptr_operator_evaluator(op, Variant::Type(a), Variant::Type(b)) != nullptr, want != Variant::NIL);
			}
		}
	}
}

TEST(VariantOpArith, PairsWithoutACellAreInvalidAndSilent) {
	ErrorCapture capture;
	const std::vector<std::tuple<Variant::Operator, Variant, Variant>> cases = {
		{ Variant::OP_ADD, Vector2(1, 2), 1.0 },
		{ Variant::OP_ADD, v(1), String("a") },
		{ Variant::OP_ADD, true, String("a") },
		{ Variant::OP_ADD, PackedByteArray(), PackedInt32Array() },
		{ Variant::OP_ADD, Array(), PackedByteArray() },
		{ Variant::OP_ADD, NIL, NIL },
		{ Variant::OP_SUBTRACT, String("a"), String("a") },
		{ Variant::OP_MULTIPLY, v(2), Transform2D() },
		{ Variant::OP_MULTIPLY, Projection(), v(2) },
		{ Variant::OP_MULTIPLY, Plane(), 2.0 },
		{ Variant::OP_MULTIPLY, Rect2i(), v(2) },
		{ Variant::OP_DIVIDE, 1.0, Vector2(1, 1) },
		{ Variant::OP_MODULE, 5.0, 2.0 },
		{ Variant::OP_MODULE, Vector2i(1, 1), 2.0 },
		{ Variant::OP_POWER, Vector2(1, 1), v(2) },
		{ Variant::OP_NEGATE, true, NIL },
		{ Variant::OP_NEGATE, String("a"), NIL },
		{ Variant::OP_NEGATE, Transform2D(), NIL },
		{ Variant::OP_NEGATE, v(1), v(1) },
		{ Variant::OP_POSITIVE, String("a"), NIL },
	};
	for (const auto &[op, a, b] : cases) {
		SCOPED_TRACE(str(Variant::get_operator_name(op)) + " " + str(Variant::get_type_name(a.get_type())) + ", " + str(Variant::get_type_name(b.get_type())));
		bool valid = true;
		Variant r = String("previous");
		Variant::evaluate(op, a, b, r, valid);
		EXPECT_FALSE(valid);
		EXPECT_EQ(r.get_type(), Variant::NIL);
	}
	EXPECT_TRUE(capture.reports().empty());
}

TEST(VariantOpArith, ScalarSumsDifferencesAndProducts) {
	const int64_t two_53 = int64_t(1) << 53;
	expect_table({
			{ Variant::OP_ADD, v(2), v(3), v(5) },
			{ Variant::OP_ADD, v(I64_MAX), v(1), v(I64_MIN) },
			{ Variant::OP_ADD, v(2), 0.5, 2.5 },
			{ Variant::OP_ADD, 0.5, v(2), 2.5 },
			{ Variant::OP_ADD, 0.25, 0.5, 0.75 },
			{ Variant::OP_ADD, v(two_53 + 1), 0.0, double(two_53) },
			{ Variant::OP_ADD, INF, 1.0, INF },
			{ Variant::OP_SUBTRACT, v(I64_MIN), v(1), v(I64_MAX) },
			{ Variant::OP_SUBTRACT, v(1), 0.5, 0.5 },
			{ Variant::OP_SUBTRACT, 0.5, v(1), -0.5 },
			{ Variant::OP_SUBTRACT, INF, INF, NaN },
			{ Variant::OP_MULTIPLY, v(6), v(-7), v(-42) },
			{ Variant::OP_MULTIPLY, v(I64_MAX), v(2), v(-2) },
			{ Variant::OP_MULTIPLY, v(two_53 + 1), 1.0, double(two_53) },
			{ Variant::OP_MULTIPLY, 1.5, v(2), 3.0 },
			{ Variant::OP_MULTIPLY, 1.5, 1.5, 2.25 },
	});
}

TEST(VariantOpArith, ComponentWiseSumsAndDifferences) {
	expect_table({
			{ Variant::OP_ADD, Vector2(1, 2), Vector2(0.5, -4), Vector2(1.5, -2) },
			{ Variant::OP_ADD, Vector2i(I32_MAX, 0), Vector2i(1, 0), Vector2i(I32_MIN, 0) },
			{ Variant::OP_ADD, Vector3(1, 2, 3), Vector3(1, 1, 1), Vector3(2, 3, 4) },
			{ Variant::OP_ADD, Vector3i(1, 2, I32_MIN), Vector3i(1, 1, -1), Vector3i(2, 3, I32_MAX) },
			{ Variant::OP_ADD, Vector4(1, 2, 3, 4), Vector4(4, 3, 2, 1), Vector4(5, 5, 5, 5) },
			{ Variant::OP_ADD, Vector4i(1, 2, 3, 4), Vector4i(-1, -2, -3, I32_MAX), Vector4i(0, 0, 0, I32_MIN + 3) },
			{ Variant::OP_ADD, Quaternion(0, 0, 0, 1), Quaternion(0, 0, 0, 1), Quaternion(0, 0, 0, 2) },
			{ Variant::OP_ADD, Color(1, 1, 1, 1), Color(0.5, 0, 0, 0.5), Color(1.5, 1, 1, 1.5) },
			{ Variant::OP_SUBTRACT, Vector2(1, 2), Vector2(0.5, -4), Vector2(0.5, 6) },
			{ Variant::OP_SUBTRACT, Vector2i(I32_MIN, 3), Vector2i(1, 5), Vector2i(I32_MAX, -2) },
			{ Variant::OP_SUBTRACT, Vector3(1, 2, 3), Vector3(3, 2, 1), Vector3(-2, 0, 2) },
			{ Variant::OP_SUBTRACT, Vector3i(1, 2, 3), Vector3i(3, 2, 1), Vector3i(-2, 0, 2) },
			{ Variant::OP_SUBTRACT, Vector4(1, 2, 3, 4), Vector4(1, 1, 1, 1), Vector4(0, 1, 2, 3) },
			{ Variant::OP_SUBTRACT, Vector4i(1, 2, 3, 4), Vector4i(1, 1, 1, 1), Vector4i(0, 1, 2, 3) },
			{ Variant::OP_SUBTRACT, Quaternion(1, 2, 3, 4), Quaternion(1, 1, 1, 1), Quaternion(0, 1, 2, 3) },
			{ Variant::OP_SUBTRACT, Color(0, 0, 0, 1), Color(1, 1, 1, 1), Color(-1, -1, -1, 0) },
	});
}

TEST(VariantOpArith, TextConcatenationGivesAString) {
	expect_table({
			{ Variant::OP_ADD, String("ab"), String("cd"), String("abcd") },
			{ Variant::OP_ADD, String("ab"), StringName("cd"), String("abcd") },
			{ Variant::OP_ADD, StringName("ab"), String("cd"), String("abcd") },
			{ Variant::OP_ADD, StringName("ab"), StringName("cd"), String("abcd") },
			{ Variant::OP_ADD, StringName(), StringName(), String() },
			{ Variant::OP_ADD, String(), String("x"), String("x") },
	});
}

TEST(VariantOpArith, VectorsScaledByNumbers) {
	expect_table({
			{ Variant::OP_MULTIPLY, Vector2(1, -2), v(3), Vector2(3, -6) },
			{ Variant::OP_MULTIPLY, Vector2(1, -2), 0.5, Vector2(0.5, -1) },
			{ Variant::OP_MULTIPLY, v(3), Vector2(1, -2), Vector2(3, -6) },
			{ Variant::OP_MULTIPLY, 0.5, Vector2(1, -2), Vector2(0.5, -1) },
			// The int is rounded once, straight to a float.
			{ Variant::OP_MULTIPLY, v(16777217), Vector2(1, 1), Vector2(16777216, 16777216) },
			{ Variant::OP_MULTIPLY, Vector3(1, 2, 3), v(2), Vector3(2, 4, 6) },
			{ Variant::OP_MULTIPLY, 2.0, Vector3(1, 2, 3), Vector3(2, 4, 6) },
			{ Variant::OP_MULTIPLY, Vector4(1, 2, 3, 4), 0.5, Vector4(0.5, 1, 1.5, 2) },
			{ Variant::OP_MULTIPLY, v(-1), Vector4(1, 2, 3, 4), Vector4(-1, -2, -3, -4) },
			{ Variant::OP_MULTIPLY, Quaternion(1, 2, 3, 4), v(2), Quaternion(2, 4, 6, 8) },
			{ Variant::OP_MULTIPLY, 0.5, Quaternion(1, 2, 3, 4), Quaternion(0.5, 1, 1.5, 2) },
			{ Variant::OP_MULTIPLY, Color(1, 1, 1, 1), 0.5, Color(0.5, 0.5, 0.5, 0.5) },
			{ Variant::OP_MULTIPLY, v(2), Color(0.25, 0.5, 1, 1), Color(0.5, 1, 2, 2) },
			// Integer vectors by an int: its low 32 bits, wrapping products.
			{ Variant::OP_MULTIPLY, Vector2i(3, -4), v(4294967298), Vector2i(6, -8) },
			{ Variant::OP_MULTIPLY, Vector2i(65536, 1), v(65536), Vector2i(0, 65536) },
			{ Variant::OP_MULTIPLY, v(-2), Vector3i(1, 2, I32_MIN), Vector3i(-2, -4, 0) },
			{ Variant::OP_MULTIPLY, Vector4i(1, 2, 3, 4), v(3), Vector4i(3, 6, 9, 12) },
			// Integer vectors by a float give float vectors.
			{ Variant::OP_MULTIPLY, Vector2i(1, 3), 0.5, Vector2(0.5, 1.5) },
			{ Variant::OP_MULTIPLY, 0.5, Vector3i(1, 3, -5), Vector3(0.5, 1.5, -2.5) },
			{ Variant::OP_MULTIPLY, Vector4i(16777217, 1, 2, 3), 1.0, Vector4(16777216, 1, 2, 3) },
			{ Variant::OP_MULTIPLY, 2.0, Vector4i(1, 2, 3, 4), Vector4(2, 4, 6, 8) },
	});
}

TEST(VariantOpArith, ComponentWiseProducts) {
	expect_table({
			{ Variant::OP_MULTIPLY, Vector2(2, 3), Vector2(4, -1), Vector2(8, -3) },
			{ Variant::OP_MULTIPLY, Vector2i(65536, 2), Vector2i(65536, 3), Vector2i(0, 6) },
			{ Variant::OP_MULTIPLY, Vector3(2, 3, 4), Vector3(0.5, 2, -1), Vector3(1, 6, -4) },
			{ Variant::OP_MULTIPLY, Vector3i(2, 3, 4), Vector3i(5, 6, 7), Vector3i(10, 18, 28) },
			{ Variant::OP_MULTIPLY, Vector4(1, 2, 3, 4), Vector4(2, 2, 2, 2), Vector4(2, 4, 6, 8) },
			{ Variant::OP_MULTIPLY, Vector4i(1, 2, 3, 4), Vector4i(-1, 1, -1, 1), Vector4i(-1, 2, -3, 4) },
			{ Variant::OP_MULTIPLY, Color(0.5, 1, 1, 0.5), Color(0.5, 0.5, 1, 0.5), Color(0.25, 0.5, 1, 0.25) },
	});
}

// Transforms on the left apply the transform; on the right they apply its
// transposed mapping, which is the inverse only for orthonormal ones (the
// scaled transforms below show the difference).
TEST(VariantOpArith, TransformsAppliedAndComposed) {
	const Transform2D t2(2, 0, 0, 3, 5, 7); // x axis (2, 0), y axis (0, 3), origin (5, 7)
	const Transform2D half_turn(-1, 0, 0, -1, 0, 0);
	const Transform2D quarter_turn(0, 1, -1, 0, 1, 0); // origin (1, 0)
	const Basis b(1, 2, 3, 4, 5, 6, 7, 8, 10);
	const Transform3D t3(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2), Vector3(1, 0, 0));
	const Transform3D shift(Basis(), Vector3(0, 1, 0));
	const Projection p(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
	const Projection q(Vector4(1, 0, 0, 1), Vector4(0, 2, 0, 0), Vector4(0, 0, 1, 0), Vector4(2, 0, 3, 1));

	PackedVector2Array points2;
	points2.push_back(Vector2(1, 1));
	points2.push_back(Vector2(0, 0));
	PackedVector2Array mapped2;
	mapped2.push_back(Vector2(7, 10));
	mapped2.push_back(Vector2(5, 7));
	PackedVector2Array unmapped2;
	unmapped2.push_back(Vector2(-8, -18));
	unmapped2.push_back(Vector2(-10, -21));
	PackedVector3Array points3;
	points3.push_back(Vector3(1, 1, 1));
	PackedVector3Array mapped3;
	mapped3.push_back(Vector3(3, 2, 2));
	PackedVector3Array unmapped3;
	unmapped3.push_back(Vector3(0, 2, 2));

	expect_table({
			{ Variant::OP_MULTIPLY, t2, Vector2(1, 1), Vector2(7, 10) },
			{ Variant::OP_MULTIPLY, Vector2(7, 10), t2, Vector2(4, 9) },
			{ Variant::OP_MULTIPLY, t2, Rect2(1, 1, 2, 2), Rect2(7, 10, 4, 6) },
			{ Variant::OP_MULTIPLY, Rect2(1, 1, 2, 2), t2, Rect2(-8, -18, 4, 6) },
			// A flipping transform still gives a box of positive size.
			{ Variant::OP_MULTIPLY, half_turn, Rect2(1, 2, 3, 4), Rect2(-4, -6, 3, 4) },
			{ Variant::OP_MULTIPLY, t2, points2, mapped2 },
			{ Variant::OP_MULTIPLY, points2, t2, unmapped2 },
			{ Variant::OP_MULTIPLY, t2, PackedVector2Array(), PackedVector2Array() },
			{ Variant::OP_MULTIPLY, PackedVector2Array(), t2, PackedVector2Array() },
			{ Variant::OP_MULTIPLY, t2, quarter_turn, Transform2D(0, 3, -2, 0, 7, 7) },
			{ Variant::OP_MULTIPLY, Transform2D(1, 0, 0, 1, 10, 0), v(2), Transform2D(2, 0, 0, 2, 20, 0) },
			{ Variant::OP_MULTIPLY, t2, 0.5, Transform2D(1, 0, 0, 1.5, 2.5, 3.5) },

			{ Variant::OP_MULTIPLY, b, Vector3(1, 0, 0), Vector3(1, 4, 7) },
			{ Variant::OP_MULTIPLY, Vector3(1, 0, 0), b, Vector3(1, 2, 3) },
			{ Variant::OP_MULTIPLY, b, b, Basis(30, 36, 45, 66, 81, 102, 109, 134, 169) },
			{ Variant::OP_MULTIPLY, b, v(2), Basis(2, 4, 6, 8, 10, 12, 14, 16, 20) },
			{ Variant::OP_MULTIPLY, b, -1.0, Basis(-1, -2, -3, -4, -5, -6, -7, -8, -10) },

			{ Variant::OP_MULTIPLY, t3, Vector3(1, 1, 1), Vector3(3, 2, 2) },
			{ Variant::OP_MULTIPLY, Vector3(3, 2, 2), t3, Vector3(4, 4, 4) },
			{ Variant::OP_MULTIPLY, t3, ::AABB(Vector3(0, 0, 0), Vector3(1, 1, 1)), ::AABB(Vector3(1, 0, 0), Vector3(2, 2, 2)) },
			{ Variant::OP_MULTIPLY, ::AABB(Vector3(0, 0, 0), Vector3(1, 1, 1)), t3, ::AABB(Vector3(-2, 0, 0), Vector3(2, 2, 2)) },
			// The plane x = 1 goes to x = 3, and back to x = 0.
			{ Variant::OP_MULTIPLY, t3, Plane(Vector3(1, 0, 0), 1), Plane(Vector3(1, 0, 0), 3) },
			{ Variant::OP_MULTIPLY, Plane(Vector3(1, 0, 0), 1), t3, Plane(Vector3(1, 0, 0), 0) },
			{ Variant::OP_MULTIPLY, t3, points3, mapped3 },
			{ Variant::OP_MULTIPLY, points3, t3, unmapped3 },
			{ Variant::OP_MULTIPLY, t3, shift, Transform3D(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2), Vector3(1, 2, 0)) },
			{ Variant::OP_MULTIPLY, shift, t3, Transform3D(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2), Vector3(1, 1, 0)) },
			{ Variant::OP_MULTIPLY, t3, v(3), Transform3D(Basis(6, 0, 0, 0, 6, 0, 0, 0, 6), Vector3(3, 0, 0)) },

			// Quaternion products are Hamilton products, never normalized.
			{ Variant::OP_MULTIPLY, Quaternion(0, 0, 0, 1), Quaternion(1, 2, 3, 4), Quaternion(1, 2, 3, 4) },
			{ Variant::OP_MULTIPLY, Quaternion(1, 0, 0, 0), Quaternion(0, 1, 0, 0), Quaternion(0, 0, 1, 0) },
			{ Variant::OP_MULTIPLY, Quaternion(0, 1, 0, 0), Quaternion(1, 0, 0, 0), Quaternion(0, 0, -1, 0) },
			{ Variant::OP_MULTIPLY, Quaternion(0, 0, 0, 2), Quaternion(0, 0, 0, 2), Quaternion(0, 0, 0, 4) },

			// No division by the fourth component.
			{ Variant::OP_MULTIPLY, p, Vector4(1, 0, 0, 1), Vector4(14, 16, 18, 20) },
			{ Variant::OP_MULTIPLY, Vector4(1, 0, 0, 1), p, Vector4(5, 13, 21, 29) },
			{ Variant::OP_MULTIPLY, p, q, Projection(Vector4(14, 16, 18, 20), Vector4(10, 12, 14, 16), Vector4(9, 10, 11, 12), Vector4(42, 48, 54, 60)) },
	});
}

TEST(VariantOpArith, RotationsByQuaternions) {
	const Quaternion quarter(0, 0, 0.7071068f, 0.7071068f);
	bool valid = false;
	const Vector3 turned = eval_general(Variant::OP_MULTIPLY, quarter, Vector3(1, 0, 0), valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(turned.is_equal_approx(Vector3(0, 1, 0))) << str(Variant(turned));
	const Vector3 back = eval_general(Variant::OP_MULTIPLY, Vector3(0, 1, 0), quarter, valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(back.is_equal_approx(Vector3(1, 0, 0))) << str(Variant(back));
	EXPECT_TRUE(Vector3(eval_validated(Variant::OP_MULTIPLY, quarter, Vector3(1, 0, 0))).is_equal_approx(Vector3(0, 1, 0)));
	EXPECT_TRUE(Vector3(eval_ptr(Variant::OP_MULTIPLY, Vector3(0, 1, 0), quarter)).is_equal_approx(Vector3(1, 0, 0)));

	const Transform2D rotation(Math_PI / 2, Vector2(1, 0));
	EXPECT_TRUE(Vector2(eval_general(Variant::OP_MULTIPLY, rotation, Vector2(1, 0), valid)).is_equal_approx(Vector2(1, 1)));
	EXPECT_TRUE(Vector2(eval_general(Variant::OP_MULTIPLY, Vector2(1, 1), rotation, valid)).is_equal_approx(Vector2(1, 0)));

	// A 45 degree turn of a unit square: the box around the turned square.
	const Rect2 box = eval_general(Variant::OP_MULTIPLY, Transform2D(Math_PI / 4, Vector2()), Rect2(0, 0, 1, 1), valid);
	EXPECT_TRUE(box.position.is_equal_approx(Vector2(-std::sqrt(0.5f), 0)));
	EXPECT_TRUE(box.size.is_equal_approx(Vector2(std::sqrt(2.0f), std::sqrt(2.0f))));
}

// The math's own checks report and fall back; the operator stays valid.
TEST(VariantOpArith, MathReportsKeepTheResultValid) {
	{
		SCOPED_TRACE("quaternion that is not normalized, on the left");
		ErrorCapture capture;
		bool valid = false;
		EXPECT_TRUE(same(eval_general(Variant::OP_MULTIPLY, Quaternion(0, 0, 0, 2), Vector3(1, 2, 3), valid), Vector3(1, 2, 3)));
		EXPECT_TRUE(valid);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].function, "xform");
		EXPECT_EQ(capture.reports()[0].error, "Condition \"!is_normalized()\" is true. Returning: p_v");
		EXPECT_EQ(capture.reports()[0].message, "The quaternion (0, 0, 0, 2) must be normalized.");
	}
	{
		SCOPED_TRACE("quaternion that is not normalized, on the right");
		ErrorCapture capture;
		bool valid = false;
		EXPECT_TRUE(same(eval_general(Variant::OP_MULTIPLY, Vector3(1, 2, 3), Quaternion(0, 0, 0, 2), valid), Vector3(1, 2, 3)));
		EXPECT_TRUE(valid);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].function, "inverse");
		EXPECT_EQ(capture.reports()[0].error, "Condition \"!is_normalized()\" is true. Returning: Quaternion()");
		EXPECT_EQ(capture.reports()[0].message, "The quaternion (0, 0, 0, 2) must be normalized.");
	}
	{
		SCOPED_TRACE("plane through a basis that cannot be inverted");
		ErrorCapture capture;
		bool valid = false;
		const Transform3D flat(Basis(1, 0, 0, 0, 1, 0, 0, 0, 0), Vector3());
		const Plane plane = eval_general(Variant::OP_MULTIPLY, flat, Plane(Vector3(0, 1, 0), 2), valid);
		EXPECT_TRUE(valid);
		// The normal mapping falls back to the transposed basis itself.
		EXPECT_TRUE(same(plane, Plane(Vector3(0, 1, 0), 2)));
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].function, "invert");
		EXPECT_EQ(capture.reports()[0].error, "Condition \"det == 0\" is true.");
	}
	{
		SCOPED_TRACE("plane normal that is not finite");
		ErrorCapture capture;
		bool valid = false;
		const Plane plane = eval_general(Variant::OP_MULTIPLY, Transform3D(), Plane(Vector3(INFf, 0, 0), 1), valid);
		EXPECT_TRUE(valid);
		EXPECT_EQ(plane.normal, Vector3(0, 0, 0));
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].function, "normalize");
		EXPECT_EQ(capture.reports()[0].error, "Vector3 cannot be normalized, the elements must be finite. Making (0, 0, 0) as a fallback.");
		EXPECT_EQ(capture.reports()[0].type, int(ERR_HANDLER_WARNING));
	}
	{
		SCOPED_TRACE("boxes of NaN print nothing");
		ErrorCapture capture;
		bool valid = false;
		eval_general(Variant::OP_MULTIPLY, Transform2D(NaN, 0, 0, 1, 0, 0), Rect2(0, 0, 1, 1), valid);
		eval_general(Variant::OP_MULTIPLY, ::AABB(Vector3(NaN, 0, 0), Vector3(1, 1, 1)), Transform3D(), valid);
		EXPECT_TRUE(capture.reports().empty());
	}
}

TEST(VariantOpArith, DivisionAndModulo) {
	expect_table({
			{ Variant::OP_DIVIDE, v(7), v(2), v(3) },
			{ Variant::OP_DIVIDE, v(-7), v(2), v(-3) },
			{ Variant::OP_DIVIDE, v(7), v(-2), v(-3) },
			{ Variant::OP_DIVIDE, v(I64_MIN), v(-1), v(I64_MIN) },
			{ Variant::OP_MODULE, v(-7), v(3), v(-1) },
			{ Variant::OP_MODULE, v(7), v(-3), v(1) },
			{ Variant::OP_MODULE, v(-7), v(-3), v(-1) },
			{ Variant::OP_MODULE, v(I64_MIN), v(-1), v(0) },
			{ Variant::OP_DIVIDE, v(7), 2.0, 3.5 },
			{ Variant::OP_DIVIDE, 7.0, v(2), 3.5 },
			{ Variant::OP_DIVIDE, 1.0, 0.0, INF },
			{ Variant::OP_DIVIDE, v(0), 0.0, NaN },
			{ Variant::OP_DIVIDE, Vector2(1, 2), 0.0, Vector2(INFf, INFf) },
			{ Variant::OP_DIVIDE, Vector2(1, 3), Vector2(2, 4), Vector2(0.5, 0.75) },
			{ Variant::OP_DIVIDE, Vector3(3, 6, 9), v(3), Vector3(1, 2, 3) },
			{ Variant::OP_DIVIDE, Vector4(1, 2, 3, 4), 2.0, Vector4(0.5, 1, 1.5, 2) },
			{ Variant::OP_DIVIDE, Vector4(1, 2, 3, 4), Vector4(1, 2, 3, 4), Vector4(1, 1, 1, 1) },
			{ Variant::OP_DIVIDE, Color(1, 1, 1, 1), v(2), Color(0.5, 0.5, 0.5, 0.5) },
			{ Variant::OP_DIVIDE, Color(1, 1, 1, 1), Color(2, 4, 1, 1), Color(0.5, 0.25, 1, 1) },
			{ Variant::OP_DIVIDE, Vector2i(7, -7), Vector2i(2, 2), Vector2i(3, -3) },
			{ Variant::OP_DIVIDE, Vector2i(6, 9), v(4294967299), Vector2i(2, 3) },
			{ Variant::OP_DIVIDE, Vector3i(I32_MIN, 5, 5), v(-1), Vector3i(I32_MIN, -5, -5) },
			{ Variant::OP_DIVIDE, Vector4i(8, 9, 10, 11), Vector4i(2, 3, -5, 11), Vector4i(4, 3, -2, 1) },
			{ Variant::OP_DIVIDE, Vector2i(1, 3), 2.0, Vector2(0.5, 1.5) },
			{ Variant::OP_DIVIDE, Vector3i(1, 2, 3), -1.0, Vector3(-1, -2, -3) },
			// Accepted: only the double is tested, and NaN is no zero.
			{ Variant::OP_DIVIDE, Vector2i(1, 2), 1e-50, Vector2(INFf, INFf) },
			{ Variant::OP_DIVIDE, Vector4i(1, 2, 3, 4), NaN, Vector4(NaN, NaN, NaN, NaN) },
			{ Variant::OP_MODULE, Vector2i(7, -7), Vector2i(3, 3), Vector2i(1, -1) },
			{ Variant::OP_MODULE, Vector3i(I32_MIN, 5, 5), v(-1), Vector3i(0, 0, 0) },
			{ Variant::OP_MODULE, Vector4i(10, 11, 12, 13), v(4294967300), Vector4i(2, 3, 0, 1) },
			{ Variant::OP_DIVIDE, Transform2D(2, 4, 6, 8, 4, 6), v(2), Transform2D(1, 2, 3, 4, 2, 3) },
			{ Variant::OP_DIVIDE, Basis(2, 4, 6, 8, 10, 12, 14, 16, 18), 2.0, Basis(1, 2, 3, 4, 5, 6, 7, 8, 9) },
			{ Variant::OP_DIVIDE, Transform3D(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2), Vector3(4, 6, 8)), v(2), Transform3D(Basis(), Vector3(2, 3, 4)) },
			{ Variant::OP_DIVIDE, Quaternion(0, 0, 0, 2), v(2), Quaternion(0, 0, 0, 1) },
			{ Variant::OP_DIVIDE, Quaternion(1, 0, 0, -1), 0.0, Quaternion(INFf, NaN, NaN, -INFf) },
	});
}

// Only the checked forms refuse a zero divisor, with a message in the result
// and nothing printed; the validated and pointer forms give defined values.
TEST(VariantOpArith, ZeroDivisorsAreRefusedByTheCheckedFormOnly) {
	struct ZeroCase {
		Variant::Operator op;
		Variant a;
		Variant b;
		const char *message;
		Variant unchecked;
	};
	const char *DIV = "Division by zero error";
	const char *MOD = "Modulo by zero error";
	const std::vector<ZeroCase> cases = {
		{ Variant::OP_DIVIDE, v(5), v(0), DIV, v(0) },
		{ Variant::OP_MODULE, v(5), v(0), MOD, v(5) },
		{ Variant::OP_DIVIDE, Vector2i(7, 8), Vector2i(2, 0), DIV, Vector2i(3, 0) },
		{ Variant::OP_DIVIDE, Vector3i(4, 6, 8), Vector3i(0, 2, 2), DIV, Vector3i(0, 3, 4) },
		{ Variant::OP_DIVIDE, Vector4i(1, 2, 3, 4), Vector4i(1, 1, 1, 0), DIV, Vector4i(1, 2, 3, 0) },
		{ Variant::OP_MODULE, Vector2i(7, 8), Vector2i(0, 3), MOD, Vector2i(7, 2) },
		{ Variant::OP_MODULE, Vector4i(1, 2, 3, 4), Vector4i(1, 1, 1, 0), MOD, Vector4i(0, 0, 0, 4) },
		// An int divisor is tested as used: its low 32 bits.
		{ Variant::OP_DIVIDE, Vector2i(6, 9), v(4294967296), DIV, Vector2i(0, 0) },
		{ Variant::OP_MODULE, Vector2i(6, 9), v(4294967296), MOD, Vector2i(6, 9) },
		{ Variant::OP_DIVIDE, Vector3i(6, 9, 1), v(0), DIV, Vector3i(0, 0, 0) },
		{ Variant::OP_MODULE, Vector4i(6, 9, 1, 2), v(0), MOD, Vector4i(6, 9, 1, 2) },
		// A float divisor: 0.0 and -0.0 refuse.
		{ Variant::OP_DIVIDE, Vector2i(1, 2), 0.0, DIV, Vector2(INFf, INFf) },
		{ Variant::OP_DIVIDE, Vector3i(1, 2, 3), -0.0, DIV, Vector3(-INFf, -INFf, -INFf) },
		{ Variant::OP_DIVIDE, Vector4i(1, 0, 3, 4), 0.0, DIV, Vector4(INFf, NaN, INFf, INFf) },
	};
	for (const ZeroCase &c : cases) {
		SCOPED_TRACE(str(c.a) + " " + str(Variant::get_operator_name(c.op)) + " " + str(c.b));
		ErrorCapture capture;
		bool valid = true;
		const Variant refused = eval_general(c.op, c.a, c.b, valid);
		EXPECT_FALSE(valid);
		EXPECT_EQ(refused.get_type(), Variant::STRING);
		EXPECT_EQ(str(refused), c.message);
		EXPECT_TRUE(same(eval_validated(c.op, c.a, c.b), c.unchecked)) << str(eval_validated(c.op, c.a, c.b));
		EXPECT_TRUE(same(eval_ptr(c.op, c.a, c.b), c.unchecked)) << str(eval_ptr(c.op, c.a, c.b));
		EXPECT_TRUE(capture.reports().empty());
	}

	// A refusal into a result that held a value of the result type.
	Variant r = Vector2i(1, 1);
	bool valid = true;
	Variant::evaluate(Variant::OP_DIVIDE, Vector2i(1, 1), Vector2i(0, 1), r, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(str(r), "Division by zero error");
}

// The validated forms of the integer vector by vector cells retype their
// result first, as the checked form does.
TEST(VariantOpArith, IntegerVectorQuotientsRetypeTheValidatedResult) {
	const ValidatedEvaluatorFunction div = Variant::get_validated_operator_evaluator(Variant::OP_DIVIDE, Variant::VECTOR3I, Variant::VECTOR3I);
	const ValidatedEvaluatorFunction mod = Variant::get_validated_operator_evaluator(Variant::OP_MODULE, Variant::VECTOR3I, Variant::VECTOR3I);
	ASSERT_NE(div, nullptr);
	ASSERT_NE(mod, nullptr);
	const Variant a = Vector3i(9, 8, 7);
	const Variant b = Vector3i(2, 3, 0);
	Variant r = String("previous");
	div(&a, &b, &r);
	EXPECT_TRUE(same(r, Vector3i(4, 2, 0)));
	r = String("previous");
	mod(&a, &b, &r);
	EXPECT_TRUE(same(r, Vector3i(1, 2, 7)));
}

TEST(VariantOpArith, PowerNegationAndIdentity) {
	const int64_t two_53 = int64_t(1) << 53;
	expect_table({
			{ Variant::OP_POWER, v(2), v(10), v(1024) },
			{ Variant::OP_POWER, v(2), v(62), v(int64_t(1) << 62) },
			{ Variant::OP_POWER, v(2), v(63), v(I64_MAX) },
			{ Variant::OP_POWER, v(-2), v(63), v(I64_MIN) },
			{ Variant::OP_POWER, v(-2), v(65), v(I64_MIN) },
			{ Variant::OP_POWER, v(2), v(-1), v(0) },
			{ Variant::OP_POWER, v(-2), v(-1), v(0) },
			{ Variant::OP_POWER, v(1), v(-1), v(1) },
			{ Variant::OP_POWER, v(-1), v(-1), v(-1) },
			{ Variant::OP_POWER, v(0), v(0), v(1) },
			{ Variant::OP_POWER, v(0), v(-1), v(I64_MAX) },
			{ Variant::OP_POWER, v(two_53 + 1), v(1), v(two_53) },
			{ Variant::OP_POWER, v(2), 0.5, 1.4142135623730951 },
			{ Variant::OP_POWER, -8.0, 1.0 / 3.0, NaN },
			{ Variant::OP_POWER, 4.0, v(2), 16.0 },
			{ Variant::OP_POWER, 2.0, -1.0, 0.5 },

			{ Variant::OP_NEGATE, v(I64_MAX), NIL, v(-I64_MAX) },
			{ Variant::OP_NEGATE, v(I64_MIN), NIL, v(I64_MIN) },
			{ Variant::OP_NEGATE, 1.5, NIL, -1.5 },
			{ Variant::OP_NEGATE, Vector2(1, -2), NIL, Vector2(-1, 2) },
			{ Variant::OP_NEGATE, Vector2i(I32_MIN, 5), NIL, Vector2i(I32_MIN, -5) },
			{ Variant::OP_NEGATE, Vector3(1, -2, 3), NIL, Vector3(-1, 2, -3) },
			{ Variant::OP_NEGATE, Vector3i(1, -2, 3), NIL, Vector3i(-1, 2, -3) },
			{ Variant::OP_NEGATE, Vector4(1, -2, 3, -4), NIL, Vector4(-1, 2, -3, 4) },
			{ Variant::OP_NEGATE, Vector4i(1, -2, 3, I32_MIN), NIL, Vector4i(-1, 2, -3, I32_MIN) },
			{ Variant::OP_NEGATE, Quaternion(1, 2, 3, 4), NIL, Quaternion(-1, -2, -3, -4) },
			{ Variant::OP_NEGATE, Plane(Vector3(0, 1, 0), 2), NIL, Plane(Vector3(0, -1, 0), -2) },
			// Unary minus on a Color inverts every channel, alpha too.
			{ Variant::OP_NEGATE, Color(0.25, 0.5, 0.75, 1), NIL, Color(0.75, 0.5, 0.25, 0) },
			{ Variant::OP_NEGATE, Color(2, -1, 0, 1), NIL, Color(-1, 2, 1, 0) },

			{ Variant::OP_POSITIVE, v(-3), NIL, v(-3) },
			{ Variant::OP_POSITIVE, NaN, NIL, NaN },
			{ Variant::OP_POSITIVE, Vector2(1, -2), NIL, Vector2(1, -2) },
			{ Variant::OP_POSITIVE, Vector2i(1, -2), NIL, Vector2i(1, -2) },
			{ Variant::OP_POSITIVE, Vector3(1, -2, 3), NIL, Vector3(1, -2, 3) },
			{ Variant::OP_POSITIVE, Vector3i(1, -2, 3), NIL, Vector3i(1, -2, 3) },
			{ Variant::OP_POSITIVE, Vector4(1, -2, 3, -4), NIL, Vector4(1, -2, 3, -4) },
			{ Variant::OP_POSITIVE, Vector4i(1, -2, 3, -4), NIL, Vector4i(1, -2, 3, -4) },
			{ Variant::OP_POSITIVE, Quaternion(1, 2, 3, 4), NIL, Quaternion(1, 2, 3, 4) },
			{ Variant::OP_POSITIVE, Plane(Vector3(0, 1, 0), 2), NIL, Plane(Vector3(0, 1, 0), 2) },
			{ Variant::OP_POSITIVE, Color(2, -1, 0, 1), NIL, Color(2, -1, 0, 1) },
	});

	// Signs of zero survive: -0.0 from negation, and through unary plus.
	bool valid = false;
	EXPECT_TRUE(std::signbit(double(eval_general(Variant::OP_NEGATE, 0.0, NIL, valid))));
	EXPECT_TRUE(std::signbit(double(eval_ptr(Variant::OP_NEGATE, 0.0, NIL))));
	EXPECT_TRUE(std::signbit(double(eval_general(Variant::OP_POSITIVE, -0.0, NIL, valid))));
	EXPECT_TRUE(std::signbit(Vector2(eval_validated(Variant::OP_NEGATE, Vector2(0, 0), NIL)).x));
}

TEST(VariantOpArith, ArrayConcatenation) {
	const Array a = { v(1), v(2) };
	const Array b = { v(3) };
	expect_table({
			{ Variant::OP_ADD, a, b, Array({ v(1), v(2), v(3) }) },
			{ Variant::OP_ADD, Array(), Array(), Array() },
	});
	EXPECT_EQ(a.size(), 2);
	EXPECT_EQ(b.size(), 1);

	// The element type is kept only when both sides share it.
	const Array ints(Array({ v(1) }), Variant::INT, StringName(), Variant());
	const Array floats(Array({ 1.5 }), Variant::FLOAT, StringName(), Variant());
	const Array untyped = { v(2) };
	const std::vector<std::tuple<Array, Array, Variant::Type>> typing = {
		{ ints, ints, Variant::INT },
		{ ints, untyped, Variant::NIL },
		{ untyped, ints, Variant::NIL },
		{ ints, floats, Variant::NIL },
	};
	for (const auto &[left, right, element_type] : typing) {
		for (int form = 0; form < 3; form++) {
			SCOPED_TRACE("form " + std::to_string(form));
			bool valid = false;
			const Array sum = form == 0 ? Array(eval_general(Variant::OP_ADD, left, right, valid)) : form == 1 ? Array(eval_validated(Variant::OP_ADD, left, right))
																											   : Array(eval_ptr(Variant::OP_ADD, left, right));
			EXPECT_EQ(sum.size(), 2);
			EXPECT_EQ(sum.is_typed(), element_type != Variant::NIL);
			EXPECT_EQ(sum.get_typed_builtin(), uint32_t(element_type));
		}
	}

	// A new, writable Array even from read-only operands; nested containers
	// are shared, not copied.
	Dictionary inner;
	Array with_dict = { inner };
	with_dict.make_read_only();
	Array read_only = { v(5) };
	read_only.make_read_only();
	bool valid = false;
	Array sum = eval_general(Variant::OP_ADD, with_dict, read_only, valid);
	EXPECT_TRUE(valid);
	EXPECT_FALSE(sum.is_read_only());
	EXPECT_FALSE(sum.is_same_instance(with_dict));
	Dictionary nested = sum[0];
	nested[v(1)] = v(2);
	EXPECT_EQ(inner.size(), 1);

	// The validated form replaces the Array its result held; that Array is
	// not changed.
	Array previous = { v(9) };
	Variant r = previous;
	const ValidatedEvaluatorFunction f = Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::ARRAY, Variant::ARRAY);
	const Variant va = a;
	const Variant vb = b;
	f(&va, &vb, &r);
	EXPECT_EQ(Array(r).size(), 3);
	EXPECT_EQ(previous.size(), 1);
	EXPECT_EQ(int64_t(previous[0]), 9);
}

TEST(VariantOpArith, PackedArrayConcatenation) {
	PackedInt32Array ab;
	ab.push_back(1);
	ab.push_back(2);
	PackedInt32Array c;
	c.push_back(3);
	PackedInt32Array abc = ab;
	abc.push_back(3);
	PackedInt32Array abab = ab;
	abab.append_array(ab);
	PackedByteArray bytes;
	bytes.push_back(255);
	PackedByteArray bytes2 = bytes;
	bytes2.push_back(255);
	PackedFloat64Array f64;
	f64.push_back(-0.0);
	PackedFloat64Array f64_2 = f64;
	f64_2.push_back(-0.0);
	PackedVector3Array v3;
	v3.push_back(Vector3(1, 2, 3));
	PackedVector3Array v3_2 = v3;
	v3_2.push_back(Vector3(1, 2, 3));
	expect_table({
			{ Variant::OP_ADD, ab, c, abc },
			{ Variant::OP_ADD, ab, ab, abab },
			{ Variant::OP_ADD, PackedInt32Array(), PackedInt32Array(), PackedInt32Array() },
			{ Variant::OP_ADD, bytes, bytes, bytes2 },
			{ Variant::OP_ADD, f64, f64, f64_2 },
			{ Variant::OP_ADD, v3, v3, v3_2 },
	});
	EXPECT_EQ(ab.size(), 2);

	// With an empty right side the sum shares the left block until written.
	const Variant left = ab;
	for (int form = 0; form < 3; form++) {
		SCOPED_TRACE("form " + std::to_string(form));
		bool valid = false;
		const Variant result = form == 0 ? eval_general(Variant::OP_ADD, left, PackedInt32Array(), valid) : form == 1 ? eval_validated(Variant::OP_ADD, left, PackedInt32Array())
																													  : eval_ptr(Variant::OP_ADD, left, PackedInt32Array());
		PackedInt32Array sum = result;
		EXPECT_EQ(sum.ptr(), ab.ptr());
		sum.set(0, 100);
		EXPECT_EQ(ab[0], 1);
	}

	// Strings are shared with the operands, not copied.
	PackedStringArray one;
	one.push_back("a");
	PackedStringArray two;
	two.push_back("b");
	two.push_back("c");
	bool valid = false;
	const PackedStringArray texts = eval_general(Variant::OP_ADD, one, two, valid);
	ASSERT_EQ(texts.size(), 3);
	EXPECT_EQ(str(texts[0] + texts[1] + texts[2]), "abc");
	EXPECT_EQ(texts[0].ptr(), one[0].ptr());
	EXPECT_EQ(texts[2].ptr(), two[1].ptr());

	// A result that shared its holder with another Variant gets a holder of
	// its own: the other Variant keeps the old array.
	for (int form = 0; form < 2; form++) {
		SCOPED_TRACE("form " + std::to_string(form));
		Variant result = c;
		const Variant sharer = result;
		const Variant va = ab;
		const Variant vc = c;
		if (form == 0) {
			Variant::evaluate(Variant::OP_ADD, va, vc, result, valid);
		} else {
			Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::PACKED_INT32_ARRAY, Variant::PACKED_INT32_ARRAY)(&va, &vc, &result);
		}
		EXPECT_EQ(PackedInt32Array(result).size(), 3);
		EXPECT_EQ(PackedInt32Array(sharer).size(), 1);
	}
}

// Products with a packed array give a new array and leave the operand as it
// was, also in the checked form's result when it shared its holder.
TEST(VariantOpArith, PackedVectorProductsMakeNewArrays) {
	PackedVector2Array points;
	points.push_back(Vector2(1, 2));
	const Variant operand = points;
	Variant result = operand;
	bool valid = false;
	Variant::evaluate(Variant::OP_MULTIPLY, Transform2D(2, 0, 0, 2, 0, 0), operand, result, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(PackedVector2Array(result)[0], Vector2(2, 4));
	EXPECT_EQ(PackedVector2Array(operand)[0], Vector2(1, 2));
	EXPECT_EQ(points[0], Vector2(1, 2));
}

// One value of every type, chosen so that every cell of the table can be
// evaluated by all three forms: no zero divisors, no negative shifts, a
// format pattern that takes any single value, a live object.
TEST(VariantOperatorPaths, EveryCellGivesOneResultThroughAllThreeForms) {
	Ref<RefCounted> object;
	object.instantiate();
	Array array;
	array.push_back(int64_t(2));
	Dictionary dictionary;
	dictionary[int64_t(2)] = "two";
	const Variant samples[Variant::VARIANT_MAX] = {
		Variant(),
		true,
		int64_t(3),
		1.5,
		String("%s"),
		Vector2(1.5, 2),
		Vector2i(3, 2),
		Rect2(1, 2, 3, 4),
		Rect2i(1, 2, 3, 4),
		Vector3(1.5, 2, 3),
		Vector3i(3, 2, 1),
		Transform2D(1, 2, 3, 4, 5, 6),
		Vector4(1.5, 2, 3, 4),
		Vector4i(4, 3, 2, 1),
		Plane(0, 1, 0, 2),
		Quaternion(0, 0, 0, 1),
		AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
		Basis(1, 0, 0, 0, 2, 0, 0, 0, 3),
		Transform3D(Basis(1, 0, 0, 0, 2, 0, 0, 0, 3), Vector3(1, 2, 3)),
		Projection(Transform3D(Basis(1, 0, 0, 0, 2, 0, 0, 0, 3), Vector3(1, 2, 3))),
		Color(0.5, 0.25, 1, 1),
		StringName("%s"),
		NodePath("a/b:c"),
		RID::from_uint64(7),
		Variant(object.ptr()),
		Callable(object.ptr(), "get_reference_count"),
		Signal(object.ptr(), "changed"),
		dictionary,
		array,
		PackedByteArray({ 1, 2 }),
		PackedInt32Array({ 3, 4 }),
		PackedInt64Array({ 5, 6 }),
		PackedFloat32Array({ 1.5f, 2 }),
		PackedFloat64Array({ 2.5, 3 }),
		PackedStringArray({ "a", "%s" }),
		PackedVector2Array({ Vector2(1, 2) }),
		PackedVector3Array({ Vector3(1, 2, 3) }),
		PackedColorArray({ Color(1, 0, 0, 1) }),
		PackedVector4Array({ Vector4(1, 2, 3, 4) }),
	};
	int cells = 0;
	for (int op = 0; op < Variant::OP_MAX; op++) {
		for (int a = 0; a < Variant::VARIANT_MAX; a++) {
			for (int b = 0; b < Variant::VARIANT_MAX; b++) {
				const Variant::Operator o = Variant::Operator(op);
				if (Variant::get_validated_operator_evaluator(o, Variant::Type(a), Variant::Type(b)) == nullptr) {
					continue;
				}
				SCOPED_TRACE(str(Variant::get_operator_name(o)) + " " + str(Variant::get_type_name(Variant::Type(a))) + " " + str(Variant::get_type_name(Variant::Type(b))));
				bool valid = false;
				const Variant general = eval_general(o, samples[a], samples[b], valid);
				ASSERT_TRUE(valid) << str(general);
				EXPECT_TRUE(same(general, eval_validated(o, samples[a], samples[b])));
				EXPECT_TRUE(same(general, eval_ptr(o, samples[a], samples[b])));
				cells++;
			}
		}
	}
	// The walk reached every cell of the catalogue.
	EXPECT_EQ(cells, 771);
}
