#include "core/object/object.h"
#include "core/variant/variant.h"
#include "core/variant/variant_op.h"

#include "tests/test_utils/error_capture.h"
#include "tests/test_utils/variant_bare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const float NaNf = std::numeric_limits<float>::quiet_NaN();

std::string str(const String &p_text) {
	return p_text.to_utf8().get_data();
}


bool is_stale_object(const Variant &p_value) {
	return p_value.get_type() == Variant::OBJECT && VariantOpAccess::get<Object *>(&p_value) != nullptr && p_value.get_live_object() == nullptr;
}

// The outcome of one operation through the three forms of its cell.
struct Forms {
	bool registered = false;
	Variant general;
	bool valid = false;
	Variant validated;
	Variant ptr;
};

// Evaluates through Variant::evaluate and, when the cell exists, through its
// validated form (twice, into results holding different values, so a form
// that leaves its result alone is caught) and its pointer form.
Forms eval_forms(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	Forms f;
	Variant::evaluate(p_op, p_a, p_b, f.general, f.valid);
	const Variant::Type rt = Variant::get_operator_return_type(p_op, p_a.get_type(), p_b.get_type());
	const ValidatedEvaluatorFunction validated = Variant::get_validated_operator_evaluator(p_op, p_a.get_type(), p_b.get_type());
	const PointerEvaluatorFunction ptr = Variant::get_ptr_operator_evaluator(p_op, p_a.get_type(), p_b.get_type());
	if (validated == nullptr || ptr == nullptr) {
		return f;
	}
	f.registered = true;
	// The pointer forms are handed live objects only: a stale pointer is the
	// caller's fault there, and the checked forms are what handle it.
	const bool run_ptr = !is_stale_object(p_a) && !is_stale_object(p_b);
	switch (rt) {
		case Variant::BOOL: {
			Variant r1 = false;
			Variant r2 = true;
			validated(&p_a, &p_b, &r1);
			validated(&p_a, &p_b, &r2);
			EXPECT_EQ(bool(r1), bool(r2));
			f.validated = r1;
			if (run_ptr) {
				uint8_t byte = 0xAA;
				ptr(variant_bare(p_a), variant_bare(p_b), &byte);
				EXPECT_TRUE(byte == 0 || byte == 1) << "pointer form wrote no bool";
				f.ptr = byte == 1;
			}
		} break;
		case Variant::INT: {
			Variant r1 = int64_t(0x5555);
			Variant r2 = int64_t(-0x5555);
			validated(&p_a, &p_b, &r1);
			validated(&p_a, &p_b, &r2);
			EXPECT_EQ(int64_t(r1), int64_t(r2));
			f.validated = r1;
			if (run_ptr) {
				int64_t value = 0x5555;
				ptr(variant_bare(p_a), variant_bare(p_b), &value);
				f.ptr = value;
			}
		} break;
		case Variant::STRING: {
			Variant r = String("untouched");
			validated(&p_a, &p_b, &r);
			f.validated = r;
			if (run_ptr) {
				String text = "untouched";
				ptr(variant_bare(p_a), variant_bare(p_b), &text);
				f.ptr = text;
			}
		} break;
		default:
			ADD_FAILURE() << "unexpected return type " << rt;
	}
	return f;
}

// A bool answer that all three forms give alike, with the flag set.
void expect_bool(Variant::Operator p_op, const Variant &p_a, const Variant &p_b, bool p_expected, const std::string &p_what) {
	SCOPED_TRACE(p_what);
	const Forms f = eval_forms(p_op, p_a, p_b);
	ASSERT_TRUE(f.registered) << "no cell";
	EXPECT_TRUE(f.valid);
	ASSERT_EQ(f.general.get_type(), Variant::BOOL);
	EXPECT_EQ(bool(f.general), p_expected) << "general form";
	EXPECT_EQ(bool(f.validated), p_expected) << "validated form";
	EXPECT_EQ(bool(f.ptr), p_expected) << "pointer form";
}

// No cell: the evaluation is invalid with a Nil result, and nothing prints.
void expect_no_cell(Variant::Operator p_op, const Variant &p_a, const Variant &p_b, const std::string &p_what) {
	SCOPED_TRACE(p_what);
	ErrorCapture cap;
	Variant ret = String("previous");
	bool valid = true;
	Variant::evaluate(p_op, p_a, p_b, ret, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(ret.get_type(), Variant::NIL);
	EXPECT_EQ(Variant::get_validated_operator_evaluator(p_op, p_a.get_type(), p_b.get_type()), nullptr);
	EXPECT_EQ(Variant::get_ptr_operator_evaluator(p_op, p_a.get_type(), p_b.get_type()), nullptr);
	EXPECT_TRUE(cap.reports().empty());
}

template <typename T>
Vector<T> vec(std::initializer_list<T> p_values) {
	Vector<T> v;
	for (const T &e : p_values) {
		v.push_back(e);
	}
	return v;
}

// An object whose only property is "value".
class OpTestProps : public Object {
	NRCLASS(OpTestProps, Object);

protected:
	bool _get(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("value")) {
			r_ret = int64_t(3);
			return true;
		}
		return false;
	}
};

// A Variant that still names an object which has been freed.
Variant freed_object_variant() {
	Object *obj = memnew(Object);
	Variant v = obj;
	memdelete(obj);
	return v;
}

} // namespace

// Catalogue

TEST(VariantOpCatalogue, CellsAndReturnTypesMatchTheListedPairs) {
	typedef Variant V;
	using Cell = std::tuple<int, int, int>;
	std::set<Cell> bool_cells;
	std::set<Cell> int_cells;
	std::set<Cell> string_cells;

	const std::vector<std::pair<int, int>> ordered = {
		{ V::INT, V::INT }, { V::INT, V::FLOAT }, { V::FLOAT, V::INT }, { V::FLOAT, V::FLOAT }, { V::STRING, V::STRING },
		{ V::STRING_NAME, V::STRING_NAME }, { V::VECTOR2, V::VECTOR2 }, { V::VECTOR2I, V::VECTOR2I }, { V::VECTOR3, V::VECTOR3 },
		{ V::VECTOR3I, V::VECTOR3I }, { V::VECTOR4, V::VECTOR4 }, { V::VECTOR4I, V::VECTOR4I }, { V::RID, V::RID }, { V::ARRAY, V::ARRAY }
	};
	for (const auto &[a, b] : ordered) {
		for (int op : { V::OP_LESS, V::OP_LESS_EQUAL, V::OP_GREATER, V::OP_GREATER_EQUAL }) {
			bool_cells.insert({ op, a, b });
		}
	}
	bool_cells.insert({ V::OP_LESS, V::BOOL, V::BOOL });
	bool_cells.insert({ V::OP_GREATER, V::BOOL, V::BOOL });

	for (int op : { V::OP_SHIFT_LEFT, V::OP_SHIFT_RIGHT, V::OP_BIT_AND, V::OP_BIT_OR, V::OP_BIT_XOR }) {
		int_cells.insert({ op, V::INT, V::INT });
	}
	int_cells.insert({ V::OP_BIT_NEGATE, V::INT, V::NIL });

	const int logical[] = { V::NIL, V::BOOL, V::INT, V::FLOAT, V::OBJECT };
	for (int a : logical) {
		for (int b : logical) {
			bool_cells.insert({ V::OP_OR, a, b });
			if (a != V::NIL || b != V::NIL) {
				bool_cells.insert({ V::OP_AND, a, b });
				bool_cells.insert({ V::OP_XOR, a, b });
			}
		}
	}
	for (int t = 0; t < V::VARIANT_MAX; t++) {
		bool_cells.insert({ V::OP_NOT, t, V::NIL });
		bool_cells.insert({ V::OP_IN, t, V::DICTIONARY });
		bool_cells.insert({ V::OP_IN, t, V::ARRAY });
		string_cells.insert({ V::OP_MODULE, V::STRING, t });
		string_cells.insert({ V::OP_MODULE, V::STRING_NAME, t });
	}
	for (int num : { V::INT, V::FLOAT }) {
		for (int packed : { V::PACKED_BYTE_ARRAY, V::PACKED_INT32_ARRAY, V::PACKED_INT64_ARRAY, V::PACKED_FLOAT32_ARRAY, V::PACKED_FLOAT64_ARRAY }) {
			bool_cells.insert({ V::OP_IN, num, packed });
		}
	}
	for (int text : { V::STRING, V::STRING_NAME }) {
		for (int right : { V::STRING, V::STRING_NAME, V::PACKED_STRING_ARRAY, V::OBJECT }) {
			bool_cells.insert({ V::OP_IN, text, right });
		}
	}
	bool_cells.insert({ V::OP_IN, V::VECTOR2, V::PACKED_VECTOR2_ARRAY });
	bool_cells.insert({ V::OP_IN, V::VECTOR3, V::PACKED_VECTOR3_ARRAY });
	bool_cells.insert({ V::OP_IN, V::COLOR, V::PACKED_COLOR_ARRAY });
	bool_cells.insert({ V::OP_IN, V::VECTOR4, V::PACKED_VECTOR4_ARRAY });

	// Every cell of these operators, and of % with a text on the left, is
	// either listed with its return type or empty.
	const int ops[] = { V::OP_LESS, V::OP_LESS_EQUAL, V::OP_GREATER, V::OP_GREATER_EQUAL, V::OP_SHIFT_LEFT, V::OP_SHIFT_RIGHT,
		V::OP_BIT_AND, V::OP_BIT_OR, V::OP_BIT_XOR, V::OP_BIT_NEGATE, V::OP_AND, V::OP_OR, V::OP_XOR, V::OP_NOT, V::OP_IN, V::OP_MODULE };
	int per_op[V::OP_MAX] = {};
	for (int op : ops) {
		for (int a = 0; a < V::VARIANT_MAX; a++) {
			if (op == V::OP_MODULE && a != V::STRING && a != V::STRING_NAME) {
				continue; // The arithmetic modulo cells are not these.
			}
			for (int b = 0; b < V::VARIANT_MAX; b++) {
				const Cell cell{ op, a, b };
				V::Type expected = V::NIL;
				if (bool_cells.count(cell)) {
					expected = V::BOOL;
				} else if (int_cells.count(cell)) {
					expected = V::INT;
				} else if (string_cells.count(cell)) {
					expected = V::STRING;
				}
				const V::Operator o = V::Operator(op);
				const V::Type ta = V::Type(a);
				const V::Type tb = V::Type(b);
				ASSERT_EQ(V::get_operator_return_type(o, ta, tb), expected) << str(V::get_operator_name(o)) << " " << a << " " << b;
				EXPECT_EQ(V::get_validated_operator_evaluator(o, ta, tb) != nullptr, expected != V::NIL);
				EXPECT_EQ(V::get_ptr_operator_evaluator(o, ta, tb) != nullptr, expected != V::NIL);
				per_op[op] += expected != V::NIL;
			}
		}
	}
	EXPECT_EQ(per_op[V::OP_LESS], 15);
	EXPECT_EQ(per_op[V::OP_LESS_EQUAL], 14);
	EXPECT_EQ(per_op[V::OP_GREATER], 15);
	EXPECT_EQ(per_op[V::OP_GREATER_EQUAL], 14);
	EXPECT_EQ(per_op[V::OP_AND], 24);
	EXPECT_EQ(per_op[V::OP_OR], 25);
	EXPECT_EQ(per_op[V::OP_XOR], 24);
	EXPECT_EQ(per_op[V::OP_NOT], 39);
	EXPECT_EQ(per_op[V::OP_IN], 100);
	EXPECT_EQ(per_op[V::OP_MODULE], 78);
}

// Ordering

TEST(VariantOpOrder, ScalarsAndTextOrderAsTheTypeDoes) {
	typedef Variant V;
	const int64_t two53_plus_one = (int64_t(1) << 53) + 1;
	const double two53 = 9007199254740992.0;
	struct Case {
		V::Operator op;
		Variant a;
		Variant b;
		bool expected;
	} cases[] = {
		{ V::OP_LESS, false, true, true },
		{ V::OP_GREATER, true, false, true },
		{ V::OP_LESS, false, false, false },
		{ V::OP_GREATER, false, true, false },
		{ V::OP_LESS, int64_t(-5), int64_t(3), true },
		{ V::OP_GREATER_EQUAL, int64_t(3), int64_t(3), true },
		{ V::OP_LESS, int64_t(1), 1.5, true },
		{ V::OP_GREATER_EQUAL, int64_t(2), 2.0, true },
		{ V::OP_LESS_EQUAL, 2.5, int64_t(2), false },
		{ V::OP_GREATER, 2.5, int64_t(2), true },
		// The int rounds to the float's value on conversion.
		{ V::OP_LESS, two53_plus_one, two53, false },
		{ V::OP_LESS_EQUAL, two53_plus_one, two53, true },
		{ V::OP_GREATER, two53_plus_one, two53, false },
		{ V::OP_LESS, NaN, 1.0, false },
		{ V::OP_GREATER, NaN, 1.0, false },
		{ V::OP_LESS_EQUAL, NaN, NaN, false },
		{ V::OP_GREATER_EQUAL, NaN, NaN, false },
		{ V::OP_LESS, 0.0, -0.0, false },
		{ V::OP_LESS_EQUAL, 0.0, -0.0, true },
		{ V::OP_LESS, String("ab"), String("abc"), true },
		{ V::OP_GREATER, String("abc"), String("ab"), true },
		{ V::OP_LESS, String(""), String("a"), true },
		{ V::OP_LESS, String("Z"), String("a"), true },
		{ V::OP_LESS_EQUAL, String("abc"), String("abc"), true },
		{ V::OP_GREATER_EQUAL, String("abc"), String("abd"), false },
		// Code points compare as unsigned numbers.
		{ V::OP_LESS, String("a"), String(U"\U0001F600"), true },
		{ V::OP_LESS, StringName(), StringName("a"), true },
		{ V::OP_GREATER, StringName("a"), StringName(), true },
		{ V::OP_LESS, StringName("same"), StringName(String("sa") + "me"), false },
		{ V::OP_GREATER, StringName("same"), StringName(String("sa") + "me"), false },
		{ V::OP_LESS_EQUAL, StringName("same"), StringName(String("sa") + "me"), true },
		{ V::OP_GREATER, ::RID::from_uint64(uint64_t(1) << 63), ::RID::from_uint64(5), true },
		{ V::OP_LESS, ::RID::from_uint64(4), ::RID::from_uint64(5), true },
		{ V::OP_GREATER_EQUAL, ::RID::from_uint64(5), ::RID::from_uint64(5), true },
	};
	for (const Case &c : cases) {
		expect_bool(c.op, c.a, c.b, c.expected, str(c.a.stringify()) + " " + str(V::get_operator_name(c.op)) + " " + str(c.b.stringify()));
	}

	// Names order by their records, not their text, but the order is total
	// for distinct names.
	const Variant x = StringName("order_x");
	const Variant y = StringName("order_y");
	bool valid = false;
	Variant lt;
	Variant gt;
	V::evaluate(V::OP_LESS, x, y, lt, valid);
	V::evaluate(V::OP_GREATER, x, y, gt, valid);
	EXPECT_NE(bool(lt), bool(gt));
}

TEST(VariantOpOrder, VectorsAreLexicographic) {
	typedef Variant V;
	struct Case {
		V::Operator op;
		Variant a;
		Variant b;
		bool expected;
	} cases[] = {
		{ V::OP_LESS, Vector2(1, 5), Vector2(2, 0), true }, // x decides
		{ V::OP_LESS, Vector2(1, 5), Vector2(1, 6), true }, // y decides
		{ V::OP_LESS_EQUAL, Vector2(1, 5), Vector2(1, 5), true },
		{ V::OP_LESS, Vector2(1, 5), Vector2(1, 5), false },
		{ V::OP_GREATER_EQUAL, Vector2(1, 5), Vector2(1, 5), true },
		// The first differing component decides strictly, whatever the operator.
		{ V::OP_LESS_EQUAL, Vector2(2, 0), Vector2(1, 9), false },
		{ V::OP_GREATER_EQUAL, Vector2(1, 9), Vector2(2, 0), false },
		{ V::OP_LESS, Vector2(0.0f, 1), Vector2(-0.0f, 2), true },
		{ V::OP_LESS, Vector2(NaNf, 0), Vector2(1, 0), false },
		{ V::OP_LESS_EQUAL, Vector2(NaNf, 0), Vector2(1, 0), false },
		{ V::OP_GREATER, Vector2(NaNf, 0), Vector2(1, 0), false },
		{ V::OP_GREATER_EQUAL, Vector2(NaNf, 0), Vector2(1, 0), false },
		{ V::OP_LESS_EQUAL, Vector2(1, NaNf), Vector2(1, NaNf), false },
		{ V::OP_GREATER_EQUAL, Vector2(1, NaNf), Vector2(1, NaNf), false },
		{ V::OP_LESS, Vector2i(-1, 9), Vector2i(0, 0), true },
		{ V::OP_LESS, Vector3i(-1, 0, 0), Vector3i(0, 0, 0), true },
		{ V::OP_GREATER_EQUAL, Vector3i(1, 2, 3), Vector3i(1, 2, 3), true },
		{ V::OP_GREATER, Vector3i(1, 2, 4), Vector3i(1, 2, 3), true },
		{ V::OP_LESS, Vector3(1, 2, 3), Vector3(1, 2, 4), true },
		{ V::OP_LESS_EQUAL, Vector3(1, 2, NaNf), Vector3(1, 2, 4), false },
		{ V::OP_LESS, Vector4(1, 2, 3, 4), Vector4(1, 2, 3, 5), true },
		{ V::OP_GREATER, Vector4(1, 2, 4, 0), Vector4(1, 2, 3, 9), true },
		{ V::OP_LESS_EQUAL, Vector4i(1, 2, 3, 4), Vector4i(1, 2, 3, 4), true },
		{ V::OP_LESS, Vector4i(1, 2, 3, -4), Vector4i(1, 2, 3, 4), true },
		{ V::OP_GREATER_EQUAL, Vector4i(0, 2, 3, 4), Vector4i(1, 0, 0, 0), false },
	};
	for (const Case &c : cases) {
		expect_bool(c.op, c.a, c.b, c.expected, str(c.a.stringify()) + " " + str(V::get_operator_name(c.op)) + " " + str(c.b.stringify()));
	}
}

TEST(VariantOpOrder, ArraysCompareElementsInOrder) {
	typedef Variant V;
	Object *o1 = memnew(Object);
	Object *o2 = memnew(Object);
	const Array a12 = { int64_t(1), int64_t(2) };
	const Array a13 = { int64_t(1), int64_t(3) };
	const Array a120 = { int64_t(1), int64_t(2), int64_t(0) };
	const Array with_int = { int64_t(9) };
	const Array with_string = { String("a") };
	const Array objects1 = { o1 };
	const Array objects2 = { o2 };
	struct Case {
		V::Operator op;
		Array a;
		Array b;
		bool expected;
	} cases[] = {
		{ V::OP_LESS, a12, a13, true },
		{ V::OP_GREATER, a13, a12, true },
		{ V::OP_LESS, a12, a120, true },
		{ V::OP_LESS_EQUAL, a120, a12, false },
		{ V::OP_LESS, Array(), a12, true },
		{ V::OP_LESS_EQUAL, a12, a12, true },
		{ V::OP_LESS, a12, a12, false },
		// Elements of different types order by type number (int before String).
		{ V::OP_LESS, with_int, with_string, true },
		// Elements without an order never decide.
		{ V::OP_LESS, objects1, objects2, false },
		{ V::OP_GREATER, objects1, objects2, false },
		{ V::OP_LESS_EQUAL, objects1, objects2, true },
		{ V::OP_GREATER_EQUAL, objects1, objects2, true },
	};
	for (const Case &c : cases) {
		expect_bool(c.op, c.a, c.b, c.expected, str(Variant(c.a).stringify()) + " " + str(V::get_operator_name(c.op)) + " " + str(Variant(c.b).stringify()));
	}
	memdelete(o1);
	memdelete(o2);
}

TEST(VariantOpOrder, UnorderedPairsHaveNoCell) {
	typedef Variant V;
	Object *obj = memnew(Object);
	expect_no_cell(V::OP_LESS_EQUAL, true, false, "bool <= bool");
	expect_no_cell(V::OP_GREATER_EQUAL, true, false, "bool >= bool");
	expect_no_cell(V::OP_LESS, Rect2(), Rect2(), "Rect2");
	expect_no_cell(V::OP_LESS, Color(), Color(), "Color");
	expect_no_cell(V::OP_LESS, obj, obj, "Object");
	expect_no_cell(V::OP_LESS, String("a"), StringName("b"), "String < StringName");
	expect_no_cell(V::OP_LESS, Variant(), Variant(), "Nil");
	expect_no_cell(V::OP_GREATER, int64_t(1), String("1"), "int > String");
	expect_no_cell(V::OP_LESS, Dictionary(), Dictionary(), "Dictionary");
	expect_no_cell(V::OP_LESS, PackedInt32Array(), PackedInt32Array(), "packed");
	memdelete(obj);
}

// Bits and shifts

TEST(VariantOpBits, BitOperatorsAndShiftsInEveryForm) {
	typedef Variant V;
	const int64_t min_int = std::numeric_limits<int64_t>::min();
	struct Case {
		V::Operator op;
		int64_t a;
		int64_t b;
		int64_t expected;
	} cases[] = {
		{ V::OP_BIT_AND, 12, 10, 8 },
		{ V::OP_BIT_OR, 12, 10, 14 },
		{ V::OP_BIT_XOR, 12, 10, 6 },
		{ V::OP_BIT_AND, -1, 255, 255 },
		{ V::OP_SHIFT_LEFT, 1, 62, int64_t(1) << 62 },
		{ V::OP_SHIFT_LEFT, 1, 63, min_int },
		{ V::OP_SHIFT_LEFT, 3, 63, min_int }, // The upper bit is lost.
		{ V::OP_SHIFT_RIGHT, 8, 1, 4 },
		{ V::OP_SHIFT_LEFT, 0, 0, 0 },
		{ V::OP_SHIFT_RIGHT, 0, 0, 0 },
		// Counts beyond 63 use their low six bits.
		{ V::OP_SHIFT_LEFT, 5, 64, 5 },
		{ V::OP_SHIFT_LEFT, 5, 65, 10 },
		{ V::OP_SHIFT_RIGHT, 5, 64, 5 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.a) + " " + str(V::get_operator_name(c.op)) + " " + std::to_string(c.b));
		const Forms f = eval_forms(c.op, c.a, c.b);
		ASSERT_TRUE(f.registered);
		EXPECT_TRUE(f.valid);
		ASSERT_EQ(f.general.get_type(), V::INT);
		EXPECT_EQ(int64_t(f.general), c.expected);
		EXPECT_EQ(int64_t(f.validated), c.expected);
		EXPECT_EQ(int64_t(f.ptr), c.expected);
	}

	for (const auto &[value, expected] : { std::pair<int64_t, int64_t>{ 0, -1 }, { -1, 0 }, { 5, -6 } }) {
		const Forms f = eval_forms(V::OP_BIT_NEGATE, value, Variant());
		EXPECT_TRUE(f.valid);
		EXPECT_EQ(int64_t(f.general), expected);
		EXPECT_EQ(int64_t(f.validated), expected);
		EXPECT_EQ(int64_t(f.ptr), expected);
	}
	expect_no_cell(V::OP_BIT_NEGATE, int64_t(1), int64_t(1), "~ with a right operand");
	expect_no_cell(V::OP_BIT_AND, true, true, "bool & bool");
	expect_no_cell(V::OP_SHIFT_LEFT, 1.0, int64_t(1), "float << int");
	expect_no_cell(V::OP_BIT_OR, Vector2i(1, 1), Vector2i(1, 1), "Vector2i | Vector2i");
}

TEST(VariantOpBits, NegativeShiftOperandsAreRefusedOnlyWhenChecked) {
	typedef Variant V;
	const int64_t min_int = std::numeric_limits<int64_t>::min();
	struct Case {
		V::Operator op;
		int64_t a;
		int64_t b;
		int64_t unchecked; // What the validated and pointer forms give.
	} cases[] = {
		{ V::OP_SHIFT_RIGHT, -8, 1, -4 }, // Arithmetic: the sign is kept.
		{ V::OP_SHIFT_LEFT, -1, 0, -1 },
		{ V::OP_SHIFT_LEFT, -1, 1, -2 },
		{ V::OP_SHIFT_RIGHT, -1, 63, -1 },
		{ V::OP_SHIFT_LEFT, 1, -1, min_int }, // -1 counts as 63.
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.a) + " " + str(V::get_operator_name(c.op)) + " " + std::to_string(c.b));
		ErrorCapture cap;
		const Forms f = eval_forms(c.op, c.a, c.b);
		EXPECT_FALSE(f.valid);
		ASSERT_EQ(f.general.get_type(), V::STRING);
		EXPECT_EQ(str(f.general), "Invalid operands for bit shifting. Only positive operands are supported.");
		EXPECT_EQ(int64_t(f.validated), c.unchecked);
		EXPECT_EQ(int64_t(f.ptr), c.unchecked);
		EXPECT_TRUE(cap.reports().empty());
	}

	// A refusal replaces whatever the result held.
	Variant ret = Array({ int64_t(1) });
	bool valid = true;
	V::evaluate(V::OP_SHIFT_LEFT, int64_t(1), int64_t(-1), ret, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(ret.get_type(), V::STRING);
}

// Logical operators

TEST(VariantOpLogic, AndOrXorOverTheFiveTypes) {
	typedef Variant V;
	Object *obj = memnew(Object);
	struct Case {
		V::Operator op;
		Variant a;
		Variant b;
		bool expected;
	} cases[] = {
		{ V::OP_OR, Variant(), Variant(), false },
		{ V::OP_AND, true, 0.5, true },
		{ V::OP_XOR, int64_t(1), int64_t(2), false },
		{ V::OP_OR, int64_t(0), -0.0, false },
		{ V::OP_AND, NaN, true, true },
		{ V::OP_XOR, false, int64_t(7), true },
		{ V::OP_AND, obj, int64_t(1), true },
		{ V::OP_AND, Variant((Object *)nullptr), int64_t(1), false },
		{ V::OP_OR, Variant((Object *)nullptr), 0.0, false },
		{ V::OP_XOR, obj, obj, false },
		// A Nil operand is false in every form.
		{ V::OP_AND, Variant(), true, false },
		{ V::OP_OR, Variant(), int64_t(5), true },
		{ V::OP_XOR, 2.0, Variant(), true },
		{ V::OP_OR, Variant(), obj, true },
	};
	for (const Case &c : cases) {
		expect_bool(c.op, c.a, c.b, c.expected, str(c.a.stringify()) + " " + str(V::get_operator_name(c.op)) + " " + str(c.b.stringify()));
	}

	expect_no_cell(V::OP_AND, Variant(), Variant(), "Nil and Nil");
	expect_no_cell(V::OP_XOR, Variant(), Variant(), "Nil xor Nil");
	expect_no_cell(V::OP_AND, String("x"), true, "String and bool");
	expect_no_cell(V::OP_OR, true, Vector2(1, 1), "bool or Vector2");
	expect_no_cell(V::OP_XOR, Array(), Array(), "Array xor Array");
	memdelete(obj);
}

TEST(VariantOpLogic, NotIsTrueExactlyForTheDefaultOfEachType) {
	typedef Variant V;
	Object *obj = memnew(Object);
	Array typed_empty;
	typed_empty.set_typed(V::INT, StringName(), Variant());
	Dictionary one_entry;
	one_entry[int64_t(1)] = int64_t(2);
	Projection scaled;
	scaled.columns[0].x = 2;

	// Pairs of a value that is false and one that is true.
	const std::vector<std::pair<Variant, Variant>> pairs = {
		{ false, true },
		{ int64_t(0), int64_t(-1) },
		{ -0.0, NaN },
		{ String(), String(" ") },
		{ Vector2(-0.0f, 0), Vector2(0, 1) },
		{ Vector2i(), Vector2i(0, 1) },
		{ Rect2(), Rect2(0, 0, 0, 1) },
		{ Rect2i(), Rect2i(1, 0, 0, 0) },
		{ Vector3(), Vector3(0, 0, NaNf) },
		{ Vector3i(), Vector3i(0, 0, 1) },
		{ Transform2D(), Transform2D(0, 0, 0, 0, 0, 0) },
		{ Vector4(), Vector4(0, 0, 0, 1) },
		{ Vector4i(), Vector4i(0, 0, 0, 1) },
		{ Plane(), Plane(0, 0, 0, 1) },
		{ Quaternion(0, 0, 0, 1), Quaternion(0, 0, 0, 0) },
		{ Quaternion(), Quaternion(0, 0, 0, NaNf) },
		{ ::AABB(), ::AABB(Vector3(), Vector3(1, 0, 0)) },
		{ Basis(), Basis(0, 0, 0, 0, 0, 0, 0, 0, 0) },
		{ Transform3D(), Transform3D(Basis(), Vector3(0, 1, 0)) },
		{ Projection(), scaled },
		{ Color(0, 0, 0, 1), Color(0, 0, 0, 0) },
		{ StringName(), StringName("a") },
		{ NodePath(), NodePath("a") },
		{ ::RID(), ::RID::from_uint64(1) },
		{ Variant((Object *)nullptr), obj },
		{ Callable(), Callable(obj, "method") },
		{ Callable(), Callable(obj, "method").bind(int64_t(1)) }, // A custom callable.
		{ Signal(), Signal(obj, "changed") },
		{ Dictionary(), one_entry },
		{ Array(), Array({ Variant() }) },
		{ typed_empty, Array({ int64_t(0) }) },
		{ PackedByteArray(), vec<uint8_t>({ 0 }) },
		{ PackedInt32Array(), vec<int32_t>({ 0 }) },
		{ PackedInt64Array(), vec<int64_t>({ 0 }) },
		{ PackedFloat32Array(), vec<float>({ 0 }) },
		{ PackedFloat64Array(), vec<double>({ 0 }) },
		{ PackedStringArray(), vec<String>({ String() }) },
		{ PackedVector2Array(), vec<Vector2>({ Vector2() }) },
		{ PackedVector3Array(), vec<Vector3>({ Vector3() }) },
		{ PackedColorArray(), vec<Color>({ Color() }) },
		{ PackedVector4Array(), vec<Vector4>({ Vector4() }) },
	};
	std::set<int> covered;
	for (const auto &[falsy, truthy] : pairs) {
		ASSERT_EQ(falsy.get_type(), truthy.get_type());
		covered.insert(falsy.get_type());
		const std::string name = str(V::get_type_name(falsy.get_type()));
		expect_bool(V::OP_NOT, falsy, Variant(), true, "not default " + name);
		expect_bool(V::OP_NOT, truthy, Variant(), false, "not other " + name);
		// The truth value is the one booleanize gives.
		EXPECT_FALSE(falsy.booleanize()) << name;
		EXPECT_TRUE(truthy.booleanize()) << name;
	}
	EXPECT_EQ(covered.size(), size_t(V::VARIANT_MAX - 1)); // Every type but Nil.
	expect_bool(V::OP_NOT, Variant(), Variant(), true, "not Nil");
	expect_no_cell(V::OP_NOT, true, true, "not with a right operand");
	memdelete(obj);
}

TEST(VariantOpLogic, FreedObjectIsFalseUnlessSeenAsABarePointer) {
	typedef Variant V;
	const Variant freed = freed_object_variant();

	Variant ret;
	bool valid = false;
	V::evaluate(V::OP_NOT, freed, Variant(), ret, valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(bool(ret));
	V::evaluate(V::OP_OR, freed, false, ret, valid);
	EXPECT_TRUE(valid);
	EXPECT_FALSE(bool(ret));

	Variant validated = false;
	V::get_validated_operator_evaluator(V::OP_NOT, V::OBJECT, V::NIL)(&freed, nullptr, &validated);
	EXPECT_TRUE(bool(validated));

	// The pointer form makes no liveness check: a stale pointer is an object.
	bool answer = true;
	V::get_ptr_operator_evaluator(V::OP_NOT, V::OBJECT, V::NIL)(variant_bare(freed), nullptr, &answer);
	EXPECT_FALSE(answer);
	// A null address or a null pointer is no object.
	Object *null_object = nullptr;
	V::get_ptr_operator_evaluator(V::OP_NOT, V::OBJECT, V::NIL)(&null_object, nullptr, &answer);
	EXPECT_TRUE(answer);
	answer = true;
	V::get_ptr_operator_evaluator(V::OP_AND, V::OBJECT, V::BOOL)(nullptr, variant_bare(Variant(true)), &answer);
	EXPECT_FALSE(answer);
}

// Containment

TEST(VariantOpIn, SubstringsAndStringArrays) {
	struct Case {
		Variant needle;
		Variant haystack;
		bool expected;
	} cases[] = {
		{ String("bc"), String("abcd"), true },
		{ String("B"), String("abc"), false },
		{ String(""), String("abc"), false },
		{ String(""), String(""), false },
		{ String("abcd"), String("abc"), false },
		{ StringName("bc"), String("abcd"), true },
		{ String("bc"), StringName("abcd"), true },
		{ StringName("cd"), StringName("abcd"), true },
		{ StringName(), String("abc"), false },
		{ String("x"), StringName(), false },
		{ String(""), vec<String>({ String("a"), String() }), true },
		{ String("b"), vec<String>({ String("a"), String("b") }), true },
		{ StringName("b"), vec<String>({ String("a"), String("b") }), true },
		{ String("ab"), vec<String>({ String("a"), String("b") }), false },
		{ String("a"), PackedStringArray(), false },
	};
	for (const Case &c : cases) {
		expect_bool(Variant::OP_IN, c.needle, c.haystack, c.expected, str(c.needle.stringify()) + " in " + str(c.haystack.stringify()));
	}
	expect_no_cell(Variant::OP_IN, int64_t(1), String("1"), "int in String");
	expect_no_cell(Variant::OP_IN, int64_t(1), vec<String>({ String("1") }), "int in PackedStringArray");
}

TEST(VariantOpIn, ArraysAndDictionariesCompareByType) {
	Dictionary float_key;
	float_key[1.0] = true;
	Dictionary nil_key;
	nil_key[Variant()] = int64_t(1);
	Dictionary text_keys;
	text_keys[String("k")] = int64_t(1);
	Object *obj = memnew(Object);
	Dictionary object_key;
	object_key[obj] = int64_t(1);

	struct Case {
		Variant value;
		Variant container;
		bool expected;
	} cases[] = {
		{ int64_t(1), Array({ 1.0 }), false },
		{ 1.0, Array({ 1.0 }), true },
		{ NaN, Array({ NaN }), true },
		{ StringName("a"), Array({ String("a") }), true },
		{ String("a"), Array({ StringName("a") }), true },
		{ Array({ int64_t(1) }), Array({ Array({ int64_t(1) }) }), true },
		{ Variant(), Array({ Variant() }), true },
		{ Variant(), Array(), false },
		{ Vector2i(1, 2), Array({ Vector2(1, 2) }), false },
		{ vec<int32_t>({ 1 }), Array({ vec<int32_t>({ 1 }) }), true },
		{ obj, Array({ obj }), true },
		{ int64_t(1), float_key, false },
		{ 1.0, float_key, true },
		{ Variant(), nil_key, true },
		{ String("k"), text_keys, true },
		{ StringName("k"), text_keys, true },
		{ obj, object_key, true },
		{ int64_t(0), Dictionary(), false },
	};
	for (const Case &c : cases) {
		expect_bool(Variant::OP_IN, c.value, c.container, c.expected, str(c.value.stringify()) + " in " + str(c.container.stringify()));
	}
	memdelete(obj);
}

TEST(VariantOpIn, TypedContainersRefuseMisfitsWithAReport) {
	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	ints.push_back(int64_t(1));
	Dictionary int_keys;
	int_keys.set_typed(Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	int_keys[int64_t(1)] = int64_t(2);

	for (const Variant &container : { Variant(ints), Variant(int_keys) }) {
		SCOPED_TRACE(str(container.stringify()));
		ErrorCapture cap;
		const Forms f = eval_forms(Variant::OP_IN, String("a"), container);
		EXPECT_TRUE(f.valid);
		EXPECT_FALSE(bool(f.general));
		EXPECT_FALSE(bool(f.validated));
		EXPECT_FALSE(bool(f.ptr));
		EXPECT_FALSE(cap.reports().empty());
	}
	expect_bool(Variant::OP_IN, int64_t(1), ints, true, "fitting value");
}

TEST(VariantOpIn, PackedArraysConvertTheValueToTheirElements) {
	const double two32_plus_one = 4294967297.0;
	struct Case {
		Variant value;
		Variant array;
		bool expected;
	} cases[] = {
		{ int64_t(257), vec<uint8_t>({ 1 }), true }, // Low 8 bits.
		{ int64_t(-1), vec<uint8_t>({ 255 }), true },
		{ 256.0, vec<uint8_t>({ 0 }), false },
		{ -0.5, vec<uint8_t>({ 0 }), true },
		{ 255.9, vec<uint8_t>({ 255 }), true },
		{ -1.0, vec<uint8_t>({ 255 }), false },
		{ int64_t(two32_plus_one), vec<int32_t>({ 1 }), true }, // Low 32 bits.
		{ 2.9, vec<int32_t>({ 2 }), true },
		{ 1e20, vec<int32_t>({ std::numeric_limits<int32_t>::max() }), true }, // Saturates.
		{ -1e20, vec<int32_t>({ std::numeric_limits<int32_t>::min() }), true },
		{ NaN, vec<int32_t>({ 0 }), true }, // NaN truncates to 0.
		{ 1.9, vec<int64_t>({ 1 }), true },
		{ -1.9, vec<int64_t>({ -1 }), true },
		{ 1e300, vec<int64_t>({ std::numeric_limits<int64_t>::max() }), true },
		{ int64_t(1) << 40, vec<int64_t>({ 0, int64_t(1) << 40 }), true },
		{ NaN, vec<double>({ NaN }), false },
		{ 0.0, vec<float>({ -0.0f }), true },
		{ int64_t(16777217), vec<float>({ 16777216.0f }), true }, // Rounded to a float.
		{ 0.1, vec<float>({ 0.1f }), true },
		{ 0.1, vec<double>({ double(0.1f) }), false },
		{ int64_t(3), vec<double>({ 3.0 }), true },
		{ int64_t(3), PackedFloat64Array(), false },
		{ int64_t(3), PackedByteArray(), false },
		{ Vector2(NaNf, 0), vec<Vector2>({ Vector2(NaNf, 0) }), false },
		{ Vector2(-0.0f, 1), vec<Vector2>({ Vector2(3, 3), Vector2(0, 1) }), true },
		{ Vector3(1, 2, 3), vec<Vector3>({ Vector3(1, 2, 3) }), true },
		{ Vector3(1, 2, 3), vec<Vector3>({ Vector3(1, 2, 4) }), false },
		{ Color(1, 0, 0, 1), vec<Color>({ Color(1, 0, 0, 1) }), true },
		{ Color(1, 0, 0, 1), vec<Color>({ Color(1, 0, 0, 0.5f) }), false },
		{ Vector4(1, 2, 3, 4), vec<Vector4>({ Vector4(1, 2, 3, 4) }), true },
		{ Vector4(1, 2, 3, 4), PackedVector4Array(), false },
	};
	for (const Case &c : cases) {
		expect_bool(Variant::OP_IN, c.value, c.array, c.expected, str(c.value.stringify()) + " in " + str(c.array.stringify()));
	}
	expect_no_cell(Variant::OP_IN, Vector2i(1, 1), vec<Vector2>({ Vector2(1, 1) }), "Vector2i in PackedVector2Array");
	expect_no_cell(Variant::OP_IN, String("1"), vec<uint8_t>({ 1 }), "String in PackedByteArray");
	expect_no_cell(Variant::OP_IN, true, vec<uint8_t>({ 1 }), "bool in PackedByteArray");
}

TEST(VariantOpIn, PropertyNamesInObjects) {
	typedef Variant V;
	OpTestProps *obj = memnew(OpTestProps);
	expect_bool(V::OP_IN, String("value"), obj, true, "value");
	expect_bool(V::OP_IN, StringName("value"), obj, true, "value name");
	expect_bool(V::OP_IN, String("missing"), obj, false, "missing");
	expect_no_cell(V::OP_IN, int64_t(1), obj, "int in Object");
	expect_no_cell(V::OP_IN, Variant(obj), Variant(obj), "Object in Object");
	memdelete(obj);

	// A freed object: the checked form fails, the validated one reports.
	const Variant freed = freed_object_variant();
	ErrorCapture cap;
	Variant ret = int64_t(5);
	bool valid = true;
	V::evaluate(V::OP_IN, String("value"), freed, ret, valid);
	EXPECT_FALSE(valid);
	ASSERT_EQ(ret.get_type(), V::STRING);
	EXPECT_EQ(str(ret), "Invalid base object for 'in'");
	EXPECT_TRUE(cap.reports().empty());

	const Variant name = String("value");
	Variant validated = true;
	V::get_validated_operator_evaluator(V::OP_IN, V::STRING, V::OBJECT)(&name, &freed, &validated);
	EXPECT_FALSE(bool(validated));
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "validated_evaluate");
	EXPECT_EQ(cap.reports()[0].error, "Method/function failed.");
	EXPECT_EQ(cap.reports()[0].message, "Invalid base object for 'in'.");

	// Variant::in asks the same cells, container on the right.
	cap.clear();
	EXPECT_FALSE(freed.in(name, &valid));
	EXPECT_FALSE(valid);
	EXPECT_TRUE(cap.reports().empty());

	// The pointer form is not handed a null object by its callers; if it is,
	// it answers false instead of reading through it.
	bool answer = true;
	V::get_ptr_operator_evaluator(V::OP_IN, V::STRING, V::OBJECT)(variant_bare(name), nullptr, &answer);
	EXPECT_FALSE(answer);
}

// String formatting

TEST(VariantOpFormat, PatternsFilledFromOneValueOrAnArray) {
	Dictionary dict;
	dict[String("k")] = int64_t(1);
	const PackedInt32Array ints = vec<int32_t>({ 1, 2 });
	Object *obj = memnew(Object);
	const Variant freed = freed_object_variant();
	struct Case {
		Variant pattern;
		Variant values;
		std::string expected;
	} cases[] = {
		{ String("%s"), String("abc"), "abc" },
		{ String("%d"), int64_t(5), "5" },
		{ String("%s and %s"), Array({ String("a"), String("b") }), "a and b" },
		{ String("%s-%s"), Array({ int64_t(1), int64_t(2) }), "1-2" },
		{ String("abc"), Array(), "abc" },
		{ String("%%"), Array(), "%" },
		{ String("%s"), Variant(), "<null>" },
		// Only an Array is spread: containers and packed arrays are one value.
		{ String("%s"), Array({ Array({ int64_t(1), int64_t(2) }) }), "[1, 2]" },
		{ String("%s"), ints, str(Variant(ints).stringify()) },
		{ String("%s"), dict, str(Variant(dict).stringify()) },
		{ String("%s"), String("50%"), "50%" },
		{ String("%c"), String("A"), "A" },
		{ String("%s"), obj, str(Variant(obj).stringify()) },
		{ String("%s"), freed, "<Object#null>" },
		{ StringName("%s!"), int64_t(5), "5!" },
		{ StringName(), Array(), "" },
		{ String("%.1f"), 2.5, "2.5" },
		{ String("%s"), Vector2i(1, 2), str(Variant(Vector2i(1, 2)).stringify()) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(str(c.pattern.stringify()) + " % " + str(c.values.stringify()));
		const Forms f = eval_forms(Variant::OP_MODULE, c.pattern, c.values);
		ASSERT_TRUE(f.registered);
		EXPECT_TRUE(f.valid);
		ASSERT_EQ(f.general.get_type(), Variant::STRING);
		EXPECT_EQ(str(f.general), c.expected);
		EXPECT_EQ(str(f.validated), c.expected);
		if (c.values.get_type() != Variant::OBJECT || c.values.get_live_object()) {
			EXPECT_EQ(str(f.ptr), c.expected);
		}
	}
	memdelete(obj);

	// A null address stands for no object in the pointer form.
	String text;
	const Variant pattern = String("%s");
	Variant::get_ptr_operator_evaluator(Variant::OP_MODULE, Variant::STRING, Variant::OBJECT)(variant_bare(pattern), nullptr, &text);
	EXPECT_EQ(str(text), "<Object#null>");
}

TEST(VariantOpFormat, FailuresByForm) {
	Dictionary dict;
	struct Case {
		Variant pattern;
		Variant values;
		std::string error;
	} cases[] = {
		{ String("%s and %s"), Array({ String("a") }), "not enough arguments for format string" },
		{ String("%s and %s"), Array({ String("a"), String("b"), String("c") }), "not all arguments converted during string formatting" },
		{ String("%s"), Array(), "not enough arguments for format string" },
		{ String("abc"), int64_t(5), "not all arguments converted during string formatting" },
		{ String("abc"), Variant(), "not all arguments converted during string formatting" },
		{ String("%d"), Variant(), "a number is required" },
		{ String("%d %d"), vec<int32_t>({ 1, 2 }), "a number is required" },
		{ String("100%"), Array(), "incomplete format" },
		{ StringName(), int64_t(1), "not all arguments converted during string formatting" },
		{ String("%c"), StringName("A"), "%c requires number or single-character string" },
		{ String("abc"), dict, "not all arguments converted during string formatting" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(str(c.pattern.stringify()) + " % " + str(c.values.stringify()));
		ErrorCapture cap;
		const Forms f = eval_forms(Variant::OP_MODULE, c.pattern, c.values);
		ASSERT_TRUE(f.registered);

		// The checked form: the error text and a cleared flag, nothing printed.
		EXPECT_FALSE(f.valid);
		ASSERT_EQ(f.general.get_type(), Variant::STRING);
		EXPECT_EQ(str(f.general), c.error);
		// The pointer form: the error text, indistinguishable from a result.
		EXPECT_EQ(str(f.ptr), c.error);
		// The validated form: the pattern itself, and one report.
		EXPECT_EQ(str(f.validated), str(String(c.pattern)));
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "validated_evaluate");
		EXPECT_EQ(cap.reports()[0].error, "Method/function failed.");
		EXPECT_EQ(cap.reports()[0].message, "String formatting error: " + c.error + ".");
		EXPECT_FALSE(cap.reports()[0].editor_notify);
		EXPECT_EQ(cap.reports()[0].type, ERR_HANDLER_ERROR);
	}
}

TEST(VariantOpFormat, ResultMayBeAnOperand) {
	Variant pattern = String("%s=%s");
	const Variant values = Array({ String("a"), int64_t(1) });
	bool valid = false;
	Variant::evaluate(Variant::OP_MODULE, pattern, values, pattern, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(str(pattern), "a=1");

	Variant list = Array({ String("x") });
	Variant::evaluate(Variant::OP_MODULE, String("<%s>"), list, list, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(str(list), "<x>");
}
