// Callable against the standard library's shared callables doing the same
// work: copying a custom callable (an atomic increment against a
// std::shared_ptr copy), and calling through a wrapper that appends two bound
// values to the call's own arguments (CallableCustomBind against a
// std::function whose lambda holds the bound values).

#include "core/string/string_name.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

// Adds its integer arguments.
class SumCallable : public CallableCustom {
	static bool _equal(const CallableCustom *, const CallableCustom *) { return true; }
	static bool _less(const CallableCustom *, const CallableCustom *) { return false; }

public:
	uint32_t hash() const override { return 0; }
	String get_as_text() const override { return "Sum"; }
	EqualTest get_equal_test() const override { return _equal; }
	LessTest get_less_test() const override { return _less; }
	bool is_valid() const override { return true; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		int64_t sum = 0;
		for (int i = 0; i < p_argcount; i++) {
			sum += int64_t(*p_arguments[i]);
		}
		r_return_value = sum;
		r_call_error.error = Callable::CallError::CALL_OK;
	}
};

typedef std::function<void(const Variant **, int, Variant &)> AnchorCall;

AnchorCall anchor_sum() {
	return [](const Variant **p_arguments, int p_argcount, Variant &r_return_value) {
		int64_t sum = 0;
		for (int i = 0; i < p_argcount; i++) {
			sum += int64_t(*p_arguments[i]);
		}
		r_return_value = sum;
	};
}

void copy_custom_engine(benchmark::State &state) {
	const Callable source(memnew(SumCallable));
	for (auto _ : state) {
		Callable copy = source;
		benchmark::DoNotOptimize(&copy);
	}
}

void copy_custom_anchor(benchmark::State &state) {
	const std::shared_ptr<AnchorCall> source = std::make_shared<AnchorCall>(anchor_sum());
	for (auto _ : state) {
		std::shared_ptr<AnchorCall> copy = source;
		benchmark::DoNotOptimize(&copy);
	}
}

void bound_call_engine(benchmark::State &state) {
	const Callable bound = Callable(memnew(SumCallable)).bind(3, 4);
	const Variant a = 1, b = 2;
	const Variant *args[] = { &a, &b };
	Variant ret;
	Callable::CallError ce;
	for (auto _ : state) {
		bound.callp(args, 2, ret, ce);
		benchmark::DoNotOptimize(&ret);
	}
}

void bound_call_anchor(benchmark::State &state) {
	const AnchorCall inner = anchor_sum();
	const Variant bound_values[2] = { 3, 4 };
	const AnchorCall bound = [inner, &bound_values](const Variant **p_arguments, int p_argcount, Variant &r_return_value) {
		const Variant *all[8];
		for (int i = 0; i < p_argcount; i++) {
			all[i] = p_arguments[i];
		}
		all[p_argcount] = &bound_values[0];
		all[p_argcount + 1] = &bound_values[1];
		inner(all, p_argcount + 2, r_return_value);
	};
	const Variant a = 1, b = 2;
	const Variant *args[] = { &a, &b };
	Variant ret;
	for (auto _ : state) {
		bound(args, 2, ret);
		benchmark::DoNotOptimize(&ret);
	}
}

BENCHMARK(copy_custom_engine)->Name("Callable/copy_custom/engine");
BENCHMARK(copy_custom_anchor)->Name("Callable/copy_custom/anchor");
BENCHMARK(bound_call_engine)->Name("Callable/bound_call/engine");
BENCHMARK(bound_call_anchor)->Name("Callable/bound_call/anchor");

} // namespace
