// Saving and loading a resource of 10,000 properties of mixed types through
// the binary resource format, against writing and reading the same names and
// values with plain fwrite/fread into a flat file.

#include "core/io/dir_access_unix.h"
#include "core/io/file_access_unix.h"
#include "core/io/resource_format_binary.h"
#include "core/object/class_db.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int PROPERTY_COUNT = 10000;

// Takes whatever it is given, so that the properties need no binding.
class BenchBinaryBag : public Resource {
	NRCLASS(BenchBinaryBag, Resource);

public:
	HashMap<StringName, Variant> values;

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		values[p_name] = p_value;
		return true;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		const Variant *v = values.getptr(p_name);
		if (!v) {
			return false;
		}
		r_ret = *v;
		return true;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		for (const KeyValue<StringName, Variant> &E : values) {
			p_list->push_back(PropertyInfo(E.value.get_type(), E.key, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
		}
	}
};

Variant value_for(int p_index) {
	switch (p_index % 6) {
		case 0:
			return p_index * 7;
		case 1:
			return p_index * 0.5;
		case 2:
			return String("text ") + String::num_int64(p_index);
		case 3:
			return Vector3(p_index, 1.5f, -2);
		case 4:
			return Color(0.25f, 0.5f, 0.75f, 1);
		default:
			return (p_index & 8) != 0;
	}
}

std::string bench_path(const char *p_name) {
	return "/tmp/nivra_bench_" + std::to_string(getpid()) + "_" + p_name;
}

void setup_engine() {
	static bool done = false;
	if (done) {
		return;
	}
	done = true;
	FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_RESOURCES);
	FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_USERDATA);
	FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
	DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
	DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
	ClassDB::register_class<Resource>();
	ClassDB::register_class<BenchBinaryBag>();
}

void save_load_10000_properties_engine(benchmark::State &state) {
	setup_engine();
	Ref<BenchBinaryBag> source;
	source.instantiate();
	for (int i = 0; i < PROPERTY_COUNT; i++) {
		source->values[StringName(String("p") + String::num_int64(i))] = value_for(i);
	}
	Ref<ResourceFormatSaverBinary> saver;
	saver.instantiate();
	Ref<ResourceFormatLoaderBinary> loader;
	loader.instantiate();
	const std::string file = bench_path("engine.res");
	String path;
	path.append_utf8(file.c_str());

	for (auto _ : state) {
		if (saver->save(source, path) != OK) {
			state.SkipWithError("save failed");
			break;
		}
		Error err = FAILED;
		Ref<Resource> loaded = loader->load(path, "", &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
		if (err != OK || static_cast<BenchBinaryBag *>(loaded.ptr())->values.size() != PROPERTY_COUNT) {
			state.SkipWithError("load failed");
			break;
		}
		benchmark::DoNotOptimize(loaded.ptr());
	}
	std::remove(file.c_str());
	state.SetItemsProcessed(state.iterations() * PROPERTY_COUNT);
}

// The same names and values in a flat record per property: name length and
// bytes, a type tag, then the payload.
struct AnchorValue {
	std::string name;
	uint8_t type = 0;
	int64_t i = 0;
	double d = 0;
	std::string s;
	float v[4] = {};
};

void save_load_10000_properties_anchor(benchmark::State &state) {
	std::vector<AnchorValue> source(PROPERTY_COUNT);
	for (int i = 0; i < PROPERTY_COUNT; i++) {
		AnchorValue &a = source[i];
		a.name = "p" + std::to_string(i);
		a.type = (uint8_t)(i % 6);
		switch (a.type) {
			case 0:
				a.i = i * 7;
				break;
			case 1:
				a.d = i * 0.5;
				break;
			case 2:
				a.s = "text " + std::to_string(i);
				break;
			case 3:
				a.v[0] = (float)i;
				a.v[1] = 1.5f;
				a.v[2] = -2;
				break;
			case 4:
				a.v[0] = 0.25f;
				a.v[1] = 0.5f;
				a.v[2] = 0.75f;
				a.v[3] = 1;
				break;
			default:
				a.i = (i & 8) != 0;
				break;
		}
	}
	const std::string file = bench_path("anchor.bin");

	for (auto _ : state) {
		FILE *out = fopen(file.c_str(), "wb");
		const uint32_t count = PROPERTY_COUNT;
		fwrite(&count, 4, 1, out);
		for (const AnchorValue &a : source) {
			const uint32_t len = (uint32_t)a.name.size();
			fwrite(&len, 4, 1, out);
			fwrite(a.name.data(), 1, len, out);
			fwrite(&a.type, 1, 1, out);
			switch (a.type) {
				case 0:
				case 5:
					fwrite(&a.i, 8, 1, out);
					break;
				case 1:
					fwrite(&a.d, 8, 1, out);
					break;
				case 2: {
					const uint32_t slen = (uint32_t)a.s.size();
					fwrite(&slen, 4, 1, out);
					fwrite(a.s.data(), 1, slen, out);
				} break;
				case 3:
					fwrite(a.v, 4, 3, out);
					break;
				default:
					fwrite(a.v, 4, 4, out);
					break;
			}
		}
		fclose(out);

		FILE *in = fopen(file.c_str(), "rb");
		uint32_t read_count = 0;
		bool ok = fread(&read_count, 4, 1, in) == 1;
		std::vector<AnchorValue> loaded(read_count);
		for (uint32_t k = 0; ok && k < read_count; k++) {
			AnchorValue &a = loaded[k];
			uint32_t len = 0;
			ok = fread(&len, 4, 1, in) == 1;
			a.name.resize(len);
			ok = ok && fread(a.name.data(), 1, len, in) == len && fread(&a.type, 1, 1, in) == 1;
			switch (a.type) {
				case 0:
				case 5:
					ok = ok && fread(&a.i, 8, 1, in) == 1;
					break;
				case 1:
					ok = ok && fread(&a.d, 8, 1, in) == 1;
					break;
				case 2: {
					uint32_t slen = 0;
					ok = ok && fread(&slen, 4, 1, in) == 1;
					a.s.resize(slen);
					ok = ok && fread(a.s.data(), 1, slen, in) == slen;
				} break;
				case 3:
					ok = ok && fread(a.v, 4, 3, in) == 3;
					break;
				default:
					ok = ok && fread(a.v, 4, 4, in) == 4;
					break;
			}
		}
		fclose(in);
		if (!ok) {
			state.SkipWithError("read failed");
			break;
		}
		benchmark::DoNotOptimize(loaded.data());
	}
	std::remove(file.c_str());
	state.SetItemsProcessed(state.iterations() * PROPERTY_COUNT);
}

} // namespace

BENCHMARK(save_load_10000_properties_engine)->Name("ResourceBinary/save_load_10000_properties/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(save_load_10000_properties_anchor)->Name("ResourceBinary/save_load_10000_properties/anchor")->Unit(benchmark::kMillisecond);
