// An Expression parsed once and executed with three inputs, against the same
// arithmetic written in C++ on doubles. The expression mixes operators, a
// utility-function call and input reads, the common shape of the formulas
// that scripts hand to Expression.

#include "core/math/expression.h"

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/variant/array.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {

void execute_engine(benchmark::State &state) {
	Ref<Expression> expression;
	expression.instantiate();
	PackedStringArray names;
	names.push_back("a");
	names.push_back("b");
	names.push_back("c");
	if (expression->parse("a * 2 + sin(b) - c / 3", names) != OK) {
		state.SkipWithError("parse failed");
		return;
	}
	Array inputs;
	inputs.push_back(1.5);
	inputs.push_back(0.25);
	inputs.push_back(9.0);
	for (auto _ : state) {
		Variant result = expression->execute(inputs, nullptr, false);
		benchmark::DoNotOptimize(&result);
	}
	if (expression->has_execute_failed()) {
		state.SkipWithError("execute failed");
	}
}

void execute_anchor(benchmark::State &state) {
	double a = 1.5;
	double b = 0.25;
	double c = 9.0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(a);
		benchmark::DoNotOptimize(b);
		benchmark::DoNotOptimize(c);
		double result = a * 2 + std::sin(b) - c / 3;
		benchmark::DoNotOptimize(result);
	}
}

} // namespace

BENCHMARK(execute_engine)->Name("Expression/execute/engine");
BENCHMARK(execute_anchor)->Name("Expression/execute/anchor");
