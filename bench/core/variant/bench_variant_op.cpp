// Arithmetic operators on Variants against the same arithmetic on
// std::variant operands dispatched by std::visit: int + int, float * float
// Vector3 + Vector3 and String + String, through Variant::evaluate and through the validated
// evaluator that compiled code fetches once for known operand types.

#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <variant>
#include <vector>

namespace {

using Vec3 = std::array<float, 3>;
using AnchorValue = std::variant<std::monostate, bool, int64_t, double, Vec3, std::u32string>;

constexpr int COUNT = 256;

enum class Kind {
	INT,
	FLOAT,
	VECTOR3,
	STRING,
};

// A short word and a number, so that both sides concatenate texts of a
// realistic length.
std::u32string word(int p_n) {
	static const char *const words[] = { "position", "speed", "name", "health" };
	const std::string text = std::string(words[p_n % 4]) + std::to_string(p_n);
	return std::u32string(text.begin(), text.end());
}

std::vector<Variant> engine_values(Kind p_kind, int p_seed) {
	std::vector<Variant> values;
	for (int i = 0; i < COUNT; i++) {
		const int n = i * 7 + p_seed;
		switch (p_kind) {
			case Kind::INT:
				values.push_back(Variant(int64_t(n)));
				break;
			case Kind::FLOAT:
				values.push_back(Variant(n * 0.37));
				break;
			case Kind::VECTOR3:
				values.push_back(Variant(Vector3(n, n * 0.5f, -n)));
				break;
			case Kind::STRING: {
				const std::u32string text = word(n);
				values.push_back(Variant(String(text.c_str())));
			} break;
		}
	}
	return values;
}

std::vector<AnchorValue> anchor_values(Kind p_kind, int p_seed) {
	std::vector<AnchorValue> values;
	for (int i = 0; i < COUNT; i++) {
		const int n = i * 7 + p_seed;
		switch (p_kind) {
			case Kind::INT:
				values.emplace_back(std::in_place_type<int64_t>, n);
				break;
			case Kind::FLOAT:
				values.emplace_back(std::in_place_type<double>, n * 0.37);
				break;
			case Kind::VECTOR3:
				values.emplace_back(std::in_place_type<Vec3>, Vec3{ float(n), n * 0.5f, float(-n) });
				break;
			case Kind::STRING:
				values.emplace_back(std::in_place_type<std::u32string>, word(n));
				break;
		}
	}
	return values;
}

// The anchor's operators: the same type pairs and the same arithmetic
// (wrapping int sums, int with float as double, float vector components);
// any other pair is invalid and gives the empty value.
struct AnchorAdd {
	AnchorValue operator()(const int64_t &p_a, const int64_t &p_b) const { return int64_t(uint64_t(p_a) + uint64_t(p_b)); }
	AnchorValue operator()(const int64_t &p_a, const double &p_b) const { return double(p_a) + p_b; }
	AnchorValue operator()(const double &p_a, const int64_t &p_b) const { return p_a + double(p_b); }
	AnchorValue operator()(const double &p_a, const double &p_b) const { return p_a + p_b; }
	AnchorValue operator()(const Vec3 &p_a, const Vec3 &p_b) const { return Vec3{ p_a[0] + p_b[0], p_a[1] + p_b[1], p_a[2] + p_b[2] }; }
	AnchorValue operator()(const std::u32string &p_a, const std::u32string &p_b) const { return p_a + p_b; }
	template <typename A, typename B>
	AnchorValue operator()(const A &, const B &) const { return std::monostate(); }
};

struct AnchorMultiply {
	AnchorValue operator()(const int64_t &p_a, const int64_t &p_b) const { return int64_t(uint64_t(p_a) * uint64_t(p_b)); }
	AnchorValue operator()(const int64_t &p_a, const double &p_b) const { return double(p_a) * p_b; }
	AnchorValue operator()(const double &p_a, const int64_t &p_b) const { return p_a * double(p_b); }
	AnchorValue operator()(const double &p_a, const double &p_b) const { return p_a * p_b; }
	AnchorValue operator()(const Vec3 &p_a, const Vec3 &p_b) const { return Vec3{ p_a[0] * p_b[0], p_a[1] * p_b[1], p_a[2] * p_b[2] }; }
	template <typename A, typename B>
	AnchorValue operator()(const A &, const B &) const { return std::monostate(); }
};

void run_engine(benchmark::State &p_state, Variant::Operator p_op, Kind p_kind) {
	const std::vector<Variant> a = engine_values(p_kind, 1);
	const std::vector<Variant> b = engine_values(p_kind, 3);
	Variant result;
	bool valid = false;
	for (auto _ : p_state) {
		for (int i = 0; i < COUNT; i++) {
			Variant::evaluate(p_op, a[i], b[i], result, valid);
			benchmark::DoNotOptimize(result);
			benchmark::DoNotOptimize(valid);
		}
	}
	p_state.SetItemsProcessed(p_state.iterations() * COUNT);
}

void run_validated(benchmark::State &p_state, Variant::Operator p_op, Kind p_kind) {
	const std::vector<Variant> a = engine_values(p_kind, 1);
	const std::vector<Variant> b = engine_values(p_kind, 3);
	const ValidatedEvaluatorFunction evaluator = Variant::get_validated_operator_evaluator(p_op, a[0].get_type(), b[0].get_type());
	// The validated form writes into a result that already holds its type.
	Variant result = a[0];
	for (auto _ : p_state) {
		for (int i = 0; i < COUNT; i++) {
			evaluator(&a[i], &b[i], &result);
			benchmark::DoNotOptimize(result);
		}
	}
	p_state.SetItemsProcessed(p_state.iterations() * COUNT);
}

template <typename Visitor>
void run_anchor(benchmark::State &p_state, Kind p_kind) {
	const std::vector<AnchorValue> a = anchor_values(p_kind, 1);
	const std::vector<AnchorValue> b = anchor_values(p_kind, 3);
	AnchorValue result;
	for (auto _ : p_state) {
		for (int i = 0; i < COUNT; i++) {
			result = std::visit(Visitor(), a[i], b[i]);
			benchmark::DoNotOptimize(result);
		}
	}
	p_state.SetItemsProcessed(p_state.iterations() * COUNT);
}

void int_add_engine(benchmark::State &state) {
	run_engine(state, Variant::OP_ADD, Kind::INT);
}
void int_add_validated(benchmark::State &state) {
	run_validated(state, Variant::OP_ADD, Kind::INT);
}
void int_add_anchor(benchmark::State &state) {
	run_anchor<AnchorAdd>(state, Kind::INT);
}

void float_multiply_engine(benchmark::State &state) {
	run_engine(state, Variant::OP_MULTIPLY, Kind::FLOAT);
}
void float_multiply_validated(benchmark::State &state) {
	run_validated(state, Variant::OP_MULTIPLY, Kind::FLOAT);
}
void float_multiply_anchor(benchmark::State &state) {
	run_anchor<AnchorMultiply>(state, Kind::FLOAT);
}

void vector3_add_engine(benchmark::State &state) {
	run_engine(state, Variant::OP_ADD, Kind::VECTOR3);
}
void vector3_add_validated(benchmark::State &state) {
	run_validated(state, Variant::OP_ADD, Kind::VECTOR3);
}
void vector3_add_anchor(benchmark::State &state) {
	run_anchor<AnchorAdd>(state, Kind::VECTOR3);
}

void string_add_engine(benchmark::State &state) {
	run_engine(state, Variant::OP_ADD, Kind::STRING);
}
void string_add_validated(benchmark::State &state) {
	run_validated(state, Variant::OP_ADD, Kind::STRING);
}
void string_add_anchor(benchmark::State &state) {
	run_anchor<AnchorAdd>(state, Kind::STRING);
}

} // namespace

// The validated evaluator is measured against the same visit: the anchor
// has no cheaper form for types known in advance.
BENCHMARK(int_add_engine)->Name("VariantOp/int_add/engine");
BENCHMARK(int_add_anchor)->Name("VariantOp/int_add/anchor");
BENCHMARK(int_add_validated)->Name("VariantOp/int_add_validated/engine");
BENCHMARK(int_add_anchor)->Name("VariantOp/int_add_validated/anchor");
BENCHMARK(float_multiply_engine)->Name("VariantOp/float_multiply/engine");
BENCHMARK(float_multiply_anchor)->Name("VariantOp/float_multiply/anchor");
BENCHMARK(float_multiply_validated)->Name("VariantOp/float_multiply_validated/engine");
BENCHMARK(float_multiply_anchor)->Name("VariantOp/float_multiply_validated/anchor");
BENCHMARK(vector3_add_engine)->Name("VariantOp/vector3_add/engine");
BENCHMARK(vector3_add_anchor)->Name("VariantOp/vector3_add/anchor");
BENCHMARK(vector3_add_validated)->Name("VariantOp/vector3_add_validated/engine");
BENCHMARK(vector3_add_anchor)->Name("VariantOp/vector3_add_validated/anchor");
BENCHMARK(string_add_engine)->Name("VariantOp/string_add/engine");
BENCHMARK(string_add_anchor)->Name("VariantOp/string_add/anchor");
BENCHMARK(string_add_validated)->Name("VariantOp/string_add_validated/engine");
BENCHMARK(string_add_anchor)->Name("VariantOp/string_add_validated/anchor");
