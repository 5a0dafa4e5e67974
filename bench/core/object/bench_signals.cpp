// Emitting a signal with one int argument to 1 and to 10 connected methods,
// against a loop over a std::vector of std::function that calls the same
// methods directly.

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

class BenchEmitter : public Object {
	NRCLASS(BenchEmitter, Object);

protected:
	static void _bind_methods() {
		ClassDB::add_signal(StringName("BenchEmitter"), MethodInfo("changed", PropertyInfo(Variant::INT, "value")));
	}
};

class BenchReceiver : public Object {
	NRCLASS(BenchReceiver, Object);

public:
	int64_t total = 0;

	// Kept out of line so that the anchor pays for a call as well.
	__attribute__((noinline)) void on_changed(int p_value) { total += p_value; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("on_changed", "value"), &BenchReceiver::on_changed);
	}
};

template <int RECEIVERS>
void emit_engine(benchmark::State &state) {
	BenchEmitter *emitter = memnew(BenchEmitter);
	std::vector<BenchReceiver *> targets;
	for (int i = 0; i < RECEIVERS; i++) {
		targets.push_back(memnew(BenchReceiver));
		emitter->connect("changed", Callable(targets.back(), "on_changed"));
	}

	const StringName signal("changed");
	const Variant value = 3;
	const Variant *args[] = { &value };
	for (auto _ : state) {
		benchmark::DoNotOptimize(emitter->emit_signalp(signal, args, 1));
	}

	memdelete(emitter);
	for (BenchReceiver *target : targets) {
		memdelete(target);
	}
}

template <int RECEIVERS>
void emit_anchor(benchmark::State &state) {
	std::vector<BenchReceiver *> targets;
	std::vector<std::function<void(int)>> handlers;
	for (int i = 0; i < RECEIVERS; i++) {
		BenchReceiver *target = memnew(BenchReceiver);
		targets.push_back(target);
		handlers.push_back([target](int p_value) { target->on_changed(p_value); });
	}

	int value = 3;
	for (auto _ : state) {
		benchmark::DoNotOptimize(value);
		for (const std::function<void(int)> &handler : handlers) {
			handler(value);
		}
	}

	for (BenchReceiver *target : targets) {
		memdelete(target);
	}
}

} // namespace

BENCHMARK_TEMPLATE(emit_engine, 1)->Name("Signal/emit_1/engine");
BENCHMARK_TEMPLATE(emit_anchor, 1)->Name("Signal/emit_1/anchor");
BENCHMARK_TEMPLATE(emit_engine, 10)->Name("Signal/emit_10/engine");
BENCHMARK_TEMPLATE(emit_anchor, 10)->Name("Signal/emit_10/anchor");
