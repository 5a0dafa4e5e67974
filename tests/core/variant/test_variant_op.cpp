#include "core/object/object.h"
#include "core/variant/variant.h"
#include "core/variant/variant_op.h"

#include "tests/test_utils/error_capture.h"
#include "tests/test_utils/variant_bare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const float NaNf = std::numeric_limits<float>::quiet_NaN();


// The outcome of one boolean operator cell in its three forms.
struct BoolForms {
	bool valid = false;
	Variant general;
	bool validated = false;
	bool pointer = false;
};

BoolForms eval_bool_forms(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	BoolForms f;
	Variant::evaluate(p_op, p_a, p_b, f.general, f.valid);
	const ValidatedEvaluatorFunction validated = Variant::get_validated_operator_evaluator(p_op, p_a.get_type(), p_b.get_type());
	const PointerEvaluatorFunction pointer = Variant::get_ptr_operator_evaluator(p_op, p_a.get_type(), p_b.get_type());
	if (validated) {
		Variant r = !f.general.booleanize(); // Holds the opposite, so a form that writes nothing shows.
		validated(&p_a, &p_b, &r);
		f.validated = r.booleanize();
	}
	if (pointer) {
		uint8_t r = f.general.booleanize() ? 0 : 1;
		pointer(variant_bare(p_a), variant_bare(p_b), &r);
		f.pointer = r != 0;
	}
	return f;
}

// Checks that == and != give p_equal and its negation in every form; the
// pointer form, which sees bare object pointers, may be told otherwise.
void expect_equality(const Variant &p_a, const Variant &p_b, bool p_equal, int p_pointer_equal = -1) {
	const bool pointer_equal = p_pointer_equal < 0 ? p_equal : p_pointer_equal != 0;
	for (int negate = 0; negate < 2; negate++) {
		const Variant::Operator op = negate ? Variant::OP_NOT_EQUAL : Variant::OP_EQUAL;
		const bool expected = p_equal != (negate != 0);
		SCOPED_TRACE(negate ? "!=" : "==");
		ASSERT_NE(Variant::get_validated_operator_evaluator(op, p_a.get_type(), p_b.get_type()), nullptr);
		ASSERT_NE(Variant::get_ptr_operator_evaluator(op, p_a.get_type(), p_b.get_type()), nullptr);
		const BoolForms f = eval_bool_forms(op, p_a, p_b);
		EXPECT_TRUE(f.valid);
		ASSERT_EQ(f.general.get_type(), Variant::BOOL);
		EXPECT_EQ(f.general.booleanize(), expected);
		EXPECT_EQ(f.validated, expected);
		EXPECT_EQ(f.pointer, pointer_equal != (negate != 0));
	}
}

// Two distinct values of each type (p_which 0 or 1); building a value twice
// gives separate storage, so equality is tested on contents, not identity.
Variant sample(Variant::Type p_type, int p_which, Object *p_objects[2]) {
	const int k = p_which + 1;
	switch (p_type) {
		case Variant::NIL:
			return Variant();
		case Variant::BOOL:
			return Variant(p_which == 0);
		case Variant::INT:
			return Variant(k);
		case Variant::FLOAT:
			return Variant(k + 0.5);
		case Variant::STRING:
			return Variant(String("s") + String::num_int64(k));
		case Variant::VECTOR2:
			return Variant(Vector2(k, 2));
		case Variant::VECTOR2I:
			return Variant(Vector2i(k, 2));
		case Variant::RECT2:
			return Variant(Rect2(1, 2, 3, k));
		case Variant::RECT2I:
			return Variant(Rect2i(1, 2, 3, k));
		case Variant::VECTOR3:
			return Variant(Vector3(1, k, 3));
		case Variant::VECTOR3I:
			return Variant(Vector3i(1, k, 3));
		case Variant::TRANSFORM2D:
			return Variant(Transform2D(1, 0, 0, 1, k, 0));
		case Variant::VECTOR4:
			return Variant(Vector4(1, 2, 3, k));
		case Variant::VECTOR4I:
			return Variant(Vector4i(1, 2, 3, k));
		case Variant::PLANE:
			return Variant(Plane(0, 1, 0, k));
		case Variant::QUATERNION:
			return Variant(Quaternion(0, 0, k, 1));
		case Variant::AABB:
			return Variant(AABB(Vector3(k, 0, 0), Vector3(1, 1, 1)));
		case Variant::BASIS:
			return Variant(Basis(k, 0, 0, 0, 1, 0, 0, 0, 1));
		case Variant::TRANSFORM3D:
			return Variant(Transform3D(Basis(), Vector3(k, 0, 0)));
		case Variant::PROJECTION: {
			Projection p;
			p.columns[3][3] = k;
			return Variant(p);
		}
		case Variant::COLOR:
			return Variant(Color(0.5, 0, 0, k * 0.25));
		case Variant::STRING_NAME:
			return Variant(StringName(String("n") + String::num_int64(k)));
		case Variant::NODE_PATH:
			return Variant(NodePath(String("a/b") + String::num_int64(k)));
		case Variant::RID:
			return Variant(RID::from_uint64(k));
		case Variant::OBJECT:
			return Variant(p_objects[p_which]);
		case Variant::CALLABLE:
			return Variant(Callable(ObjectID((uint64_t)7), StringName(String("m") + String::num_int64(k))));
		case Variant::SIGNAL:
			return Variant(Signal(ObjectID((uint64_t)k), StringName("sig")));
		case Variant::DICTIONARY: {
			Dictionary d;
			d[Variant("key")] = Variant(k);
			return Variant(d);
		}
		case Variant::ARRAY: {
			Array a;
			a.push_back(Variant(k));
			return Variant(a);
		}
		case Variant::PACKED_BYTE_ARRAY:
			return Variant(PackedByteArray({ 1, (uint8_t)k }));
		case Variant::PACKED_INT32_ARRAY:
			return Variant(PackedInt32Array({ 1, k }));
		case Variant::PACKED_INT64_ARRAY:
			return Variant(PackedInt64Array({ 1, k }));
		case Variant::PACKED_FLOAT32_ARRAY:
			return Variant(PackedFloat32Array({ 1.0f, (float)k }));
		case Variant::PACKED_FLOAT64_ARRAY:
			return Variant(PackedFloat64Array({ 1.0, (double)k }));
		case Variant::PACKED_STRING_ARRAY:
			return Variant(PackedStringArray({ String("x"), String::num_int64(k) }));
		case Variant::PACKED_VECTOR2_ARRAY:
			return Variant(PackedVector2Array({ Vector2(1, k) }));
		case Variant::PACKED_VECTOR3_ARRAY:
			return Variant(PackedVector3Array({ Vector3(1, k, 0) }));
		case Variant::PACKED_COLOR_ARRAY:
			return Variant(PackedColorArray({ Color(1, 0, 0, k * 0.25) }));
		case Variant::PACKED_VECTOR4_ARRAY:
			return Variant(PackedVector4Array({ Vector4(1, 0, 0, k) }));
		default:
			return Variant();
	}
}

// Pairs with an equality cell: Nil with anything, each type with itself, and
// the int/float and String/StringName mixes.
bool has_equality_cell(int p_a, int p_b) {
	if (p_a == p_b || p_a == Variant::NIL || p_b == Variant::NIL) {
		return true;
	}
	const auto is = [&](Variant::Type p_x, Variant::Type p_y) { return (p_a == p_x && p_b == p_y) || (p_a == p_y && p_b == p_x); };
	return is(Variant::INT, Variant::FLOAT) || is(Variant::STRING, Variant::STRING_NAME);
}

// A Variant claiming a type number it cannot hold, for the range checks of
// Variant::evaluate. The real type is put back before it is destroyed.
class ForgedType {
	Variant::Type saved;

public:
	Variant value;
	explicit ForgedType(uint32_t p_type) {
		saved = value.get_type();
		std::memcpy((void *)&value, &p_type, sizeof(p_type));
	}
	~ForgedType() { std::memcpy((void *)&value, &saved, sizeof(saved)); }
};

} // namespace

// Tables and queries.

TEST(VariantOperatorTables, EqualityCellsCoverExactlyTheSpecifiedPairs) {
	int equal_cells = 0;
	int not_equal_cells = 0;
	for (int a = 0; a < Variant::VARIANT_MAX; a++) {
		for (int b = 0; b < Variant::VARIANT_MAX; b++) {
			SCOPED_TRACE(std::string(Variant::get_type_name(Variant::Type(a)).to_utf8().get_data()) + ", " + Variant::get_type_name(Variant::Type(b)).to_utf8().get_data());
			const Variant::Type expected = has_equality_cell(a, b) ? Variant::BOOL : Variant::NIL;
			for (Variant::Operator op : { Variant::OP_EQUAL, Variant::OP_NOT_EQUAL }) {
				EXPECT_EQ(Variant::get_operator_return_type(op, Variant::Type(a), Variant::Type(b)), expected);
				EXPECT_EQ(Variant::get_validated_operator_evaluator(op, Variant::Type(a), Variant::Type(b)) != nullptr, expected != Variant::NIL);
				EXPECT_EQ(Variant::get_ptr_operator_evaluator(op, Variant::Type(a), Variant::Type(b)) != nullptr, expected != Variant::NIL);
			}
			equal_cells += expected != Variant::NIL;
			not_equal_cells += Variant::get_operator_return_type(Variant::OP_NOT_EQUAL, Variant::Type(a), Variant::Type(b)) != Variant::NIL;
		}
	}
	EXPECT_EQ(equal_cells, 119);
	EXPECT_EQ(not_equal_cells, 119);
}

TEST(VariantOperatorTables, CellsAreWhollyRegisteredOrWhollyEmptyWithTheCatalogueCounts) {
	const int expected_counts[Variant::OP_MAX] = { 119, 119, 15, 14, 15, 14, 27, 12, 74, 33, 11, 11, 85, 4, 1, 1, 1, 1, 1, 1, 24, 25, 24, 39, 100 };
	int total = 0;
	for (int op = 0; op < Variant::OP_MAX; op++) {
		int count = 0;
		for (int a = 0; a < Variant::VARIANT_MAX; a++) {
			for (int b = 0; b < Variant::VARIANT_MAX; b++) {
				const Variant::Operator o = Variant::Operator(op);
				const bool registered = Variant::get_operator_return_type(o, Variant::Type(a), Variant::Type(b)) != Variant::NIL;
				EXPECT_EQ(Variant::get_validated_operator_evaluator(o, Variant::Type(a), Variant::Type(b)) != nullptr, registered) << op << " " << a << " " << b;
				EXPECT_EQ(Variant::get_ptr_operator_evaluator(o, Variant::Type(a), Variant::Type(b)) != nullptr, registered) << op << " " << a << " " << b;
				count += registered;
			}
		}
		EXPECT_EQ(count, expected_counts[op]) << "operator " << Variant::get_operator_name(Variant::Operator(op)).to_utf8().get_data();
		total += count;
	}
	EXPECT_EQ(total, 771);
}

TEST(VariantOperatorTables, CatalogueEdgesAnswerThroughTheQueries) {
	struct Case {
		Variant::Operator op;
		Variant::Type a, b, ret;
	};
	const Case cases[] = {
		{ Variant::OP_LESS, Variant::BOOL, Variant::BOOL, Variant::BOOL },
		{ Variant::OP_LESS_EQUAL, Variant::BOOL, Variant::BOOL, Variant::NIL },
		{ Variant::OP_LESS, Variant::RECT2, Variant::RECT2, Variant::NIL },
		{ Variant::OP_LESS, Variant::COLOR, Variant::COLOR, Variant::NIL },
		{ Variant::OP_EQUAL, Variant::INT, Variant::STRING, Variant::NIL },
		{ Variant::OP_EQUAL, Variant::VECTOR2, Variant::VECTOR2I, Variant::NIL },
		{ Variant::OP_ADD, Variant::BOOL, Variant::BOOL, Variant::NIL },
		{ Variant::OP_ADD, Variant::NIL, Variant::NIL, Variant::NIL },
		{ Variant::OP_ADD, Variant::STRING_NAME, Variant::STRING, Variant::STRING },
		{ Variant::OP_MODULE, Variant::FLOAT, Variant::FLOAT, Variant::NIL },
		{ Variant::OP_MULTIPLY, Variant::VECTOR2I, Variant::FLOAT, Variant::VECTOR2 },
		{ Variant::OP_MULTIPLY, Variant::FLOAT, Variant::VECTOR2I, Variant::VECTOR2 },
		{ Variant::OP_DIVIDE, Variant::VECTOR2I, Variant::FLOAT, Variant::VECTOR2 },
		{ Variant::OP_DIVIDE, Variant::VECTOR2I, Variant::INT, Variant::VECTOR2I },
		{ Variant::OP_DIVIDE, Variant::INT, Variant::INT, Variant::INT },
		{ Variant::OP_DIVIDE, Variant::INT, Variant::FLOAT, Variant::FLOAT },
		{ Variant::OP_MODULE, Variant::VECTOR2I, Variant::FLOAT, Variant::NIL },
		{ Variant::OP_MULTIPLY, Variant::VECTOR4, Variant::PROJECTION, Variant::VECTOR4 },
		{ Variant::OP_MULTIPLY, Variant::PROJECTION, Variant::VECTOR4, Variant::VECTOR4 },
		{ Variant::OP_MULTIPLY, Variant::PROJECTION, Variant::INT, Variant::NIL },
		{ Variant::OP_MODULE, Variant::STRING, Variant::NIL, Variant::STRING },
		{ Variant::OP_MODULE, Variant::STRING_NAME, Variant::OBJECT, Variant::STRING },
		{ Variant::OP_OR, Variant::NIL, Variant::NIL, Variant::BOOL },
		{ Variant::OP_AND, Variant::NIL, Variant::NIL, Variant::NIL },
		{ Variant::OP_XOR, Variant::NIL, Variant::NIL, Variant::NIL },
		{ Variant::OP_NOT, Variant::NIL, Variant::NIL, Variant::BOOL },
		{ Variant::OP_NOT, Variant::PACKED_VECTOR4_ARRAY, Variant::NIL, Variant::BOOL },
		{ Variant::OP_BIT_NEGATE, Variant::INT, Variant::NIL, Variant::INT },
		{ Variant::OP_BIT_NEGATE, Variant::BOOL, Variant::NIL, Variant::NIL },
		{ Variant::OP_NEGATE, Variant::BOOL, Variant::NIL, Variant::NIL },
		{ Variant::OP_NEGATE, Variant::STRING, Variant::NIL, Variant::NIL },
		{ Variant::OP_POSITIVE, Variant::TRANSFORM2D, Variant::NIL, Variant::NIL },
		{ Variant::OP_NEGATE, Variant::COLOR, Variant::NIL, Variant::COLOR },
		{ Variant::OP_IN, Variant::OBJECT, Variant::ARRAY, Variant::BOOL },
		{ Variant::OP_IN, Variant::NIL, Variant::DICTIONARY, Variant::BOOL },
		{ Variant::OP_IN, Variant::INT, Variant::PACKED_BYTE_ARRAY, Variant::BOOL },
		{ Variant::OP_IN, Variant::FLOAT, Variant::PACKED_INT32_ARRAY, Variant::BOOL },
		{ Variant::OP_IN, Variant::VECTOR2I, Variant::PACKED_VECTOR2_ARRAY, Variant::NIL },
		{ Variant::OP_IN, Variant::INT, Variant::STRING, Variant::NIL },
		{ Variant::OP_IN, Variant::STRING_NAME, Variant::OBJECT, Variant::BOOL },
		{ Variant::OP_IN, Variant::STRING_NAME, Variant::STRING, Variant::BOOL },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(Variant::get_operator_name(c.op).to_utf8().get_data()) + " " + Variant::get_type_name(c.a).to_utf8().get_data() + " " + Variant::get_type_name(c.b).to_utf8().get_data());
		EXPECT_EQ(Variant::get_operator_return_type(c.op, c.a, c.b), c.ret);
	}
	EXPECT_TRUE(capture.reports().empty());
}

TEST(VariantOperatorTables, OperatorNames) {
	const char *const names[Variant::OP_MAX] = { "==", "!=", "<", "<=", ">", ">=", "+", "-", "*", "/", "unary-", "unary+", "%", "**", "<<", ">>", "&", "|", "^", "~", "and", "or", "xor", "not", "in" };
	for (int op = 0; op < Variant::OP_MAX; op++) {
		EXPECT_EQ(Variant::get_operator_name(Variant::Operator(op)), String(names[op])) << op;
	}
}

TEST(VariantOperatorTables, OutOfRangeNumbersAreReportedAndGiveNothing) {
	struct Case {
		const char *what;
		Variant::Operator op;
		Variant::Type a, b;
		const char *error;
		const char *function;
	};
	const Variant::Operator bad_op = Variant::Operator(30);
	const Variant::Type bad_type = Variant::Type(39);
	const Case cases[] = {
		{ "operator", bad_op, Variant::INT, Variant::INT, "Index p_operator = 30 is out of bounds (Variant::OP_MAX = 25).", nullptr },
		{ "operator 25", Variant::OP_MAX, bad_type, bad_type, "Index p_operator = 25 is out of bounds (Variant::OP_MAX = 25).", nullptr },
		{ "left type", Variant::OP_ADD, bad_type, bad_type, "Index p_type_a = 39 is out of bounds (Variant::VARIANT_MAX = 39).", nullptr },
		{ "right type", Variant::OP_ADD, Variant::INT, bad_type, "Index p_type_b = 39 is out of bounds (Variant::VARIANT_MAX = 39).", nullptr },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ErrorCapture capture;
		EXPECT_EQ(Variant::get_operator_return_type(c.op, c.a, c.b), Variant::NIL);
		EXPECT_EQ(Variant::get_validated_operator_evaluator(c.op, c.a, c.b), nullptr);
		EXPECT_EQ(Variant::get_ptr_operator_evaluator(c.op, c.a, c.b), nullptr);
		ASSERT_EQ(capture.reports().size(), 3u);
		const char *const functions[] = { "get_operator_return_type", "get_validated_operator_evaluator", "get_ptr_operator_evaluator" };
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(capture.reports()[i].error, c.error);
			EXPECT_EQ(capture.reports()[i].function, functions[i]);
			EXPECT_FALSE(capture.reports()[i].editor_notify);
			EXPECT_EQ(capture.reports()[i].type, (int)ERR_HANDLER_ERROR);
		}
	}

	ErrorCapture capture;
	EXPECT_EQ(Variant::get_operator_name(Variant::OP_MAX), String());
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Index p_op = 25 is out of bounds (OP_MAX = 25).");
	EXPECT_EQ(capture.reports()[0].function, "get_operator_name");
}

TEST(VariantOperatorTables, UnregisteredPairsAnswerQuietly) {
	ErrorCapture capture;
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_ADD, Variant::BOOL, Variant::BOOL), Variant::NIL);
	EXPECT_EQ(Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::BOOL, Variant::STRING), nullptr);
	EXPECT_EQ(Variant::get_ptr_operator_evaluator(Variant::OP_MODULE, Variant::FLOAT, Variant::FLOAT), nullptr);
	EXPECT_TRUE(capture.reports().empty());
}

TEST(VariantOperatorTables, UnregisteringKeepsTheTables) {
	Variant::unregister_operators();
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_EQUAL, Variant::INT, Variant::FLOAT), Variant::BOOL);
	EXPECT_NE(Variant::get_validated_operator_evaluator(Variant::OP_EQUAL, Variant::NIL, Variant::NIL), nullptr);
	bool valid = false;
	Variant ret;
	Variant::evaluate(Variant::OP_EQUAL, Variant(1), Variant(1.0), ret, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ret, Variant(true));
}

// Variant::evaluate.

TEST(VariantEvaluate, OutOfRangeNumbersLeaveResultAndFlagAlone) {
	struct Case {
		const char *what;
		uint32_t op, a, b;
		const char *error;
	};
	const Case cases[] = {
		{ "operator 25", 25, Variant::INT, Variant::INT, "Index p_op = 25 is out of bounds (Variant::OP_MAX = 25)." },
		{ "operator 30 before the types", 30, 39, 39, "Index p_op = 30 is out of bounds (Variant::OP_MAX = 25)." },
		{ "left type before right type", Variant::OP_EQUAL, 39, 40, "Index type_a = 39 is out of bounds (Variant::VARIANT_MAX = 39)." },
		{ "right type", Variant::OP_EQUAL, Variant::INT, 45, "Index type_b = 45 is out of bounds (Variant::VARIANT_MAX = 39)." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ForgedType a(c.a);
		ForgedType b(c.b);
		Variant ret = "kept";
		bool valid = true;
		ErrorCapture capture;
		const Variant::Operator op = Variant::Operator(c.op);
		Variant::evaluate(op, a.value, b.value, ret, valid);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, c.error);
		EXPECT_EQ(capture.reports()[0].function, "evaluate");
		EXPECT_FALSE(capture.reports()[0].editor_notify);
		EXPECT_TRUE(valid);
		EXPECT_EQ(ret, Variant("kept"));
	}
}

TEST(VariantEvaluate, UnregisteredPairIsInvalidWithANilResult) {
	struct Case {
		const char *what;
		Variant::Operator op;
		Variant a, b;
	};
	const Case cases[] = {
		{ "bool + String", Variant::OP_ADD, Variant(true), Variant("x") },
		{ "Nil + Nil", Variant::OP_ADD, Variant(), Variant() },
		{ "float % float", Variant::OP_MODULE, Variant(5.0), Variant(2.0) },
		{ "int == String", Variant::OP_EQUAL, Variant(1), Variant("1") },
		{ "unary - with a right operand", Variant::OP_NEGATE, Variant(3), Variant(3) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Variant ret = String("previous");
		const Variant other_holder = ret; // Shares the String, so its release is visible as a count.
		bool valid = true;
		ErrorCapture capture;
		Variant::evaluate(c.op, c.a, c.b, ret, valid);
		EXPECT_FALSE(valid);
		EXPECT_EQ(ret.get_type(), Variant::NIL);
		EXPECT_TRUE(capture.reports().empty());
		EXPECT_TRUE(capture.printed().empty());
		EXPECT_EQ(other_holder, Variant("previous"));
	}
	// A Nil result is all zero bytes, as a zero-filled record would be.
	Variant ret = Vector4(1, 2, 3, 4);
	bool valid = true;
	Variant::evaluate(Variant::OP_ADD, Variant(true), Variant(true), ret, valid);
	const Variant zero;
	static_assert(sizeof(Variant) == 24, "a type number, padding, and a 16-byte payload");
	EXPECT_EQ(ret.get_type(), Variant::NIL);
	EXPECT_EQ(std::memcmp((const char *)&ret + 8, (const char *)&zero + 8, 16), 0);
}

TEST(VariantEvaluate, UnaryOperatorTakesANilRightOperand) {
	Variant ret;
	bool valid = false;
	Variant::evaluate(Variant::OP_NEGATE, Variant(7), Variant(), ret, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ret, Variant(-7));
}

TEST(VariantEvaluate, ResultIsRetypedAndReleasesWhatItHeld) {
	Variant ret = String("old");
	const Variant sharer = ret;
	bool valid = false;
	Variant::evaluate(Variant::OP_EQUAL, Variant(2), Variant(2), ret, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ret.get_type(), Variant::BOOL);
	EXPECT_TRUE(ret.booleanize());
	EXPECT_EQ(sharer, Variant("old"));

	// A pooled value in the result goes back to its pool (ASan sees a leak
	// otherwise); a result already holding bool keeps its type.
	ret = Transform3D();
	Variant::evaluate(Variant::OP_NOT_EQUAL, Variant(2), Variant(3), ret, valid);
	EXPECT_EQ(ret, Variant(true));
	Variant::evaluate(Variant::OP_EQUAL, Variant(2), Variant(3), ret, valid);
	EXPECT_EQ(ret, Variant(false));
}

TEST(VariantEvaluate, ResultMayBeAnOperand) {
	Array a;
	a.push_back(1);
	Variant left = a;
	const Variant right = a.duplicate();
	bool valid = false;
	Variant::evaluate(Variant::OP_EQUAL, left, right, left, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(left, Variant(true));

	Variant text = "ab";
	Variant::evaluate(Variant::OP_NOT_EQUAL, Variant(StringName("ab")), text, text, valid);
	EXPECT_EQ(text, Variant(false));
}

// Equality.

TEST(VariantEquality, EveryCellOfTheMatrixComparesValuesInAllThreeForms) {
	Object *objects[2] = { memnew(Object), memnew(Object) };
	for (int a = 0; a < Variant::VARIANT_MAX; a++) {
		for (int b = 0; b < Variant::VARIANT_MAX; b++) {
			if (!has_equality_cell(a, b)) {
				continue;
			}
			const Variant::Type ta = Variant::Type(a);
			const Variant::Type tb = Variant::Type(b);
			SCOPED_TRACE(std::string(Variant::get_type_name(ta).to_utf8().get_data()) + ", " + Variant::get_type_name(tb).to_utf8().get_data());
			if (a == b) {
				expect_equality(sample(ta, 0, objects), sample(tb, 0, objects), true);
				if (a != Variant::NIL) {
					expect_equality(sample(ta, 0, objects), sample(tb, 1, objects), false);
				}
			} else if (a == Variant::NIL || b == Variant::NIL) {
				// Nil equals no live value of another type.
				expect_equality(sample(ta, 0, objects), sample(tb, 0, objects), false);
			} else {
				// The mixed pairs compare the number or the text.
				const bool numbers = a == Variant::INT || a == Variant::FLOAT;
				const Variant one_a = numbers ? (a == Variant::INT ? Variant(1) : Variant(1.0)) : (a == Variant::STRING ? Variant("abc") : Variant(StringName("abc")));
				const Variant one_b = numbers ? (b == Variant::INT ? Variant(1) : Variant(1.0)) : (b == Variant::STRING ? Variant("abc") : Variant(StringName("abc")));
				const Variant two_b = numbers ? (b == Variant::INT ? Variant(2) : Variant(1.5)) : (b == Variant::STRING ? Variant("abd") : Variant(StringName("abd")));
				expect_equality(one_a, one_b, true);
				expect_equality(one_a, two_b, false);
			}
		}
	}
	memdelete(objects[0]);
	memdelete(objects[1]);
}

TEST(VariantEquality, ValuesWithoutToleranceAndPackedArraysByTheirRules) {
	const int64_t two_53 = int64_t(1) << 53;
	Array int_one;
	int_one.push_back(1);
	Array float_one;
	float_one.push_back(1.0);
	PackedFloat32Array never_had_buffer;
	PackedFloat32Array emptied({ 1.0f });
	emptied.clear();
	Projection nan_projection;
	nan_projection.columns[2][1] = NaNf;
	struct Case {
		const char *what;
		Variant a, b;
		bool equal;
	};
	const Case cases[] = {
		{ "1 == 1.0", Variant(1), Variant(1.0), true },
		{ "2^53 + 1 rounds to the float 2^53", Variant(two_53 + 1), Variant((double)two_53), true },
		{ "float 2^53 with int 2^53 + 1", Variant((double)two_53), Variant(two_53 + 1), true },
		{ "NaN is not itself", Variant(NaN), Variant(NaN), false },
		{ "0.0 and -0.0", Variant(0.0), Variant(-0.0), true },
		{ "int 0 and float -0.0", Variant(0), Variant(-0.0), true },
		{ "Vector2 with a NaN", Variant(Vector2(NaNf, 0)), Variant(Vector2(NaNf, 0)), false },
		{ "Vector3 with -0.0", Variant(Vector3(-0.0f, 1, 2)), Variant(Vector3(0, 1, 2)), true },
		{ "Projection with a NaN", Variant(nan_projection), Variant(nan_projection), false },
		{ "Color with a NaN", Variant(Color(NaNf, 0, 0)), Variant(Color(NaNf, 0, 0)), false },
		{ "PackedFloat64Array [NaN] by bits", Variant(PackedFloat64Array({ NaN })), Variant(PackedFloat64Array({ NaN })), true },
		{ "PackedFloat32Array 0.0 and -0.0 by bits", Variant(PackedFloat32Array({ 0.0f })), Variant(PackedFloat32Array({ -0.0f })), false },
		{ "PackedVector2Array -0.0 by value", Variant(PackedVector2Array({ Vector2(0, 0) })), Variant(PackedVector2Array({ Vector2(-0.0f, 0) })), true },
		{ "PackedVector3Array NaN by value", Variant(PackedVector3Array({ Vector3(NaNf, 0, 0) })), Variant(PackedVector3Array({ Vector3(NaNf, 0, 0) })), false },
		{ "PackedInt32Array sizes differ", Variant(PackedInt32Array({ 1, 2 })), Variant(PackedInt32Array({ 1 })), false },
		{ "PackedStringArray", Variant(PackedStringArray({ String("a"), String("b") })), Variant(PackedStringArray({ String("a"), String("b") })), true },
		{ "PackedStringArray last differs", Variant(PackedStringArray({ String("a"), String("b") })), Variant(PackedStringArray({ String("a"), String("c") })), false },
		{ "empty packed arrays, one never had a buffer", Variant(never_had_buffer), Variant(emptied), true },
		{ "Nil and 0", Variant(), Variant(0), false },
		{ "0 and Nil", Variant(0), Variant(), false },
		{ "Nil and false", Variant(), Variant(false), false },
		{ "Nil and an empty String", Variant(), Variant(String()), false },
		{ "Nil and an empty Array", Variant(), Variant(Array()), false },
		{ "Nil and Nil", Variant(), Variant(), true },
		{ "empty String and empty StringName", Variant(String()), Variant(StringName()), true },
		{ "StringName and String", Variant(StringName("abc")), Variant("abc"), true },
		{ "StringNames built apart", Variant(StringName(String("na") + "me")), Variant(StringName("name")), true },
		{ "[1] and [1.0]", Variant(int_one), Variant(float_one), false },
		{ "Arrays with equal contents", Variant(int_one), Variant(int_one.duplicate()), true },
		{ "NodePaths", Variant(NodePath("a/b:c")), Variant(NodePath("a/b:c")), true },
		{ "Signals with other names", Variant(Signal(ObjectID((uint64_t)3), StringName("a"))), Variant(Signal(ObjectID((uint64_t)3), StringName("b"))), false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		expect_equality(c.a, c.b, c.equal);
	}
}

TEST(VariantEquality, BareBoolsReadAnyNonZeroByteAsTrue) {
	const PointerEvaluatorFunction eq = Variant::get_ptr_operator_evaluator(Variant::OP_EQUAL, Variant::BOOL, Variant::BOOL);
	const PointerEvaluatorFunction ne = Variant::get_ptr_operator_evaluator(Variant::OP_NOT_EQUAL, Variant::BOOL, Variant::BOOL);
	ASSERT_NE(eq, nullptr);
	ASSERT_NE(ne, nullptr);
	const uint8_t two = 2;
	const uint8_t one = 1;
	const uint8_t zero = 0;
	bool r = false;
	eq(&two, &one, &r);
	EXPECT_TRUE(r);
	ne(&two, &one, &r);
	EXPECT_FALSE(r);
	eq(&two, &zero, &r);
	EXPECT_FALSE(r);
}

TEST(VariantEquality, FreedObjectsEqualNilAndEachOther) {
	Object *first = memnew(Object);
	Object *second = memnew(Object);
	const Variant gone_a = first;
	const Variant gone_b = second;
	const Variant live = memnew(Object);
	memdelete(first);
	memdelete(second);

	// The pointer form sees the stale pointer, which is not null.
	expect_equality(gone_a, Variant(), true, false);
	expect_equality(Variant(), gone_b, true, false);
	expect_equality(gone_a, gone_b, true, false);
	expect_equality(gone_a, gone_a, true, true);
	expect_equality(Variant((Object *)nullptr), Variant(), true);
	expect_equality(live, Variant(), false);
	expect_equality(Variant(), live, false);
	expect_equality(live, live, true);

	const PointerEvaluatorFunction object_nil = Variant::get_ptr_operator_evaluator(Variant::OP_EQUAL, Variant::OBJECT, Variant::NIL);
	const PointerEvaluatorFunction nil_object = Variant::get_ptr_operator_evaluator(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::OBJECT);
	const PointerEvaluatorFunction object_object = Variant::get_ptr_operator_evaluator(Variant::OP_EQUAL, Variant::OBJECT, Variant::OBJECT);
	Object *const some = live.get_live_object();
	Object *const none = nullptr;
	bool r = false;
	object_nil(&some, nullptr, &r);
	EXPECT_FALSE(r);
	object_nil(&none, nullptr, &r);
	EXPECT_TRUE(r);
	object_nil(nullptr, nullptr, &r); // A missing value counts as no object.
	EXPECT_TRUE(r);
	nil_object(nullptr, &some, &r);
	EXPECT_TRUE(r);
	object_object(&some, &some, &r);
	EXPECT_TRUE(r);
	object_object(&some, &none, &r);
	EXPECT_FALSE(r);

	memdelete(live.get_live_object());
}

// booleanize and in.

TEST(VariantBooleanize, FalseExactlyForTheDefaultLikeValues) {
	Object *object = memnew(Object);
	const Variant freed = object;
	memdelete(object);
	Object *alive = memnew(Object);
	Array filled;
	filled.push_back(Variant());
	struct Case {
		const char *what;
		Variant value;
		bool truth;
	};
	const Case cases[] = {
		{ "Nil", Variant(), false },
		{ "false", Variant(false), false },
		{ "true", Variant(true), true },
		{ "0", Variant(0), false },
		{ "-3", Variant(-3), true },
		{ "0.0", Variant(0.0), false },
		{ "NaN", Variant(NaN), true },
		{ "empty String", Variant(String()), false },
		{ "String", Variant(" "), true },
		{ "Vector2 (0, 1)", Variant(Vector2(0, 1)), true },
		{ "Vector2i zero", Variant(Vector2i()), false },
		{ "Rect2 zero", Variant(Rect2()), false },
		{ "Rect2i size", Variant(Rect2i(0, 0, 0, 1)), true },
		{ "Vector3i", Variant(Vector3i(0, 0, 1)), true },
		{ "Vector4 zero", Variant(Vector4()), false },
		{ "Vector4i", Variant(Vector4i(0, 0, 0, -1)), true },
		{ "Plane zero", Variant(Plane()), false },
		{ "AABB size", Variant(AABB(Vector3(), Vector3(0, 0, 1))), true },
		{ "identity Transform2D", Variant(Transform2D()), false },
		{ "moved Transform2D", Variant(Transform2D(1, 0, 0, 1, 0, 1)), true },
		{ "identity Quaternion", Variant(Quaternion()), false },
		{ "identity Basis", Variant(Basis()), false },
		{ "moved Transform3D", Variant(Transform3D(Basis(), Vector3(0, 0, 1))), true },
		{ "identity Projection", Variant(Projection()), false },
		{ "Color (0, 0, 0, 1)", Variant(Color(0, 0, 0, 1)), false },
		{ "Color (0, 0, 0, 0.5)", Variant(Color(0, 0, 0, 0.5)), true },
		{ "empty StringName", Variant(StringName()), false },
		{ "NodePath", Variant(NodePath("x")), true },
		{ "RID 0", Variant(RID()), false },
		{ "freed Object", freed, false },
		{ "live Object", Variant(alive), true },
		{ "Callable with a method only", Variant(Callable(ObjectID(), StringName("m"))), true },
		{ "Signal with a name only", Variant(Signal(ObjectID(), StringName("s"))), true },
		{ "empty Dictionary", Variant(Dictionary()), false },
		{ "empty Array", Variant(Array()), false },
		{ "Array holding Nil", Variant(filled), true },
		{ "empty PackedStringArray", Variant(PackedStringArray()), false },
		{ "PackedColorArray", Variant(PackedColorArray({ Color() })), true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.value.booleanize(), c.truth);
	}
	memdelete(alive);
}

TEST(VariantIn, SeeksTheLeftValueInTheContainerThroughOpIn) {
	Array array;
	array.push_back(5);
	array.push_back("x");
	Dictionary dictionary;
	dictionary[Variant("key")] = Variant(1);
	struct Case {
		const char *what;
		Variant container, value;
		bool found, valid;
	};
	const Case cases[] = {
		{ "int in int", Variant(3), Variant(3), false, false },
		{ "int in Array", Variant(array), Variant(5), true, true },
		{ "missing in Array", Variant(array), Variant(6), false, true },
		{ "key in Dictionary", Variant(dictionary), Variant("key"), true, true },
		{ "value is not a key", Variant(dictionary), Variant(1), false, true },
		{ "substring", Variant("haystack"), Variant("st"), true, true },
		{ "StringName in String", Variant("haystack"), Variant(StringName("hay")), true, true },
		{ "byte in PackedByteArray", Variant(PackedByteArray({ 1, 5 })), Variant(5), true, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ErrorCapture capture;
		bool valid = !c.valid;
		EXPECT_EQ(c.container.in(c.value, &valid), c.found);
		EXPECT_EQ(valid, c.valid);
		EXPECT_EQ(c.container.in(c.value), c.found); // No flag wanted.
		EXPECT_TRUE(capture.reports().empty());
	}
}

namespace {

// A containment cell that answers with an int, to reach the check of
// Variant::in on a result that is no bool.
struct OpAnswersInt {
	static int64_t compute(const ::RID &, const ::RID &) { return 1; }
};

} // namespace

TEST(VariantIn, NonBoolResultIsReportedAsFalse) {
	register_op<OperatorEvaluatorBinary<OpAnswersInt, int64_t, ::RID, ::RID>>(Variant::OP_IN, Variant::RID, Variant::RID);
	ErrorCapture capture;
	bool valid = false;
	const bool found = Variant(RID::from_uint64(2)).in(Variant(RID::from_uint64(2)), &valid);
	// Put the tables back as start-up leaves them before anything can fail.
	Variant::register_operators();
	EXPECT_FALSE(found);
	EXPECT_TRUE(valid);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"ret.type != BOOL\" is true. Returning: false");
	EXPECT_EQ(capture.reports()[0].function, "in");
	EXPECT_FALSE(capture.reports()[0].editor_notify);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_IN, Variant::RID, Variant::RID), Variant::NIL);
}
