// The text form of a PackedFloat32Array of 4096 values, written and read back,
// against the C library doing the same number work: printing each value with
// "%.9g" and joining with ", ", and reading the numbers back with strtof.
// Numbers are the bulk of the text in resource and scene files, so these pairs
// show what the writer and the reader add on top of the number conversions.

#include "core/variant/variant_parser.h"

#include "core/object/class_db.h"
#include "core/object/object.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int VALUE_COUNT = 4096;

float value_at(int p_i) {
	return (float)((p_i * 37) % 1000) * 0.125f - 3.3f;
}

PackedFloat32Array engine_values() {
	PackedFloat32Array values;
	values.resize(VALUE_COUNT);
	for (int i = 0; i < VALUE_COUNT; i++) {
		values.write[i] = value_at(i);
	}
	return values;
}

std::string anchor_text() {
	std::string text;
	char buffer[32];
	for (int i = 0; i < VALUE_COUNT; i++) {
		if (i > 0) {
			text += ", ";
		}
		snprintf(buffer, sizeof(buffer), "%.9g", value_at(i));
		text += buffer;
	}
	return text;
}

void write_floats_engine(benchmark::State &state) {
	const Variant values = engine_values();
	for (auto _ : state) {
		String text;
		VariantWriter::write_to_string(values, text);
		benchmark::DoNotOptimize(text.ptr());
	}
}

void write_floats_anchor(benchmark::State &state) {
	std::vector<float> values(VALUE_COUNT);
	for (int i = 0; i < VALUE_COUNT; i++) {
		values[i] = value_at(i);
	}
	char buffer[32];
	for (auto _ : state) {
		std::string text = "PackedFloat32Array(";
		for (int i = 0; i < VALUE_COUNT; i++) {
			if (i > 0) {
				text += ", ";
			}
			snprintf(buffer, sizeof(buffer), "%.9g", values[i]);
			text += buffer;
		}
		text += ")";
		benchmark::DoNotOptimize(text.data());
	}
}

void read_floats_engine(benchmark::State &state) {
	String text;
	VariantWriter::write_to_string(engine_values(), text);
	for (auto _ : state) {
		VariantParser::StreamString stream(text);
		Variant value;
		String error;
		int line = 0;
		if (VariantParser::read_single_value(&stream, value, error, line) != OK) {
			state.SkipWithError("read failed");
			return;
		}
		benchmark::DoNotOptimize(&value);
	}
}

void read_floats_anchor(benchmark::State &state) {
	const std::string text = "PackedFloat32Array(" + anchor_text() + ")";
	for (auto _ : state) {
		std::vector<float> values;
		const char *p = text.c_str() + 19;
		while (*p && *p != ')') {
			char *end = nullptr;
			values.push_back(strtof(p, &end));
			p = end;
			while (*p == ',' || *p == ' ') {
				p++;
			}
		}
		benchmark::DoNotOptimize(values.data());
	}
}

} // namespace

BENCHMARK(write_floats_engine)->Name("TextWriteFloat32Array/engine");
BENCHMARK(write_floats_anchor)->Name("TextWriteFloat32Array/anchor");
BENCHMARK(read_floats_engine)->Name("TextReadFloat32Array/engine");
BENCHMARK(read_floats_anchor)->Name("TextReadFloat32Array/anchor");
