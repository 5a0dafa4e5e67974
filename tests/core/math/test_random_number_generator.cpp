#include "core/math/random_number_generator.h"

#include "core/object/class_db.h"
#include "core/variant/variant.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

// The generator is driven here the way scripts drive it: created through the
// class database and called by method name with Variant arguments. Expected
// sequences come from the published 32-bit PCG definition, computed apart
// from the engine (seed 12345 on the default stream starts 1321476956,
// 17539747, 3348728241).

namespace {

const std::vector<uint32_t> SEED_12345_OUTPUTS = { 1321476956u, 17539747u, 3348728241u };

class RandomNumberGeneratorTest : public testing::Test {
protected:
	Ref<RandomNumberGenerator> rng;

	void SetUp() override {
		ClassDB::register_class<RandomNumberGenerator>();
		Object *created = ClassDB::instantiate("RandomNumberGenerator");
		rng = Ref<RandomNumberGenerator>(dynamic_cast<RandomNumberGenerator *>(created));
		ASSERT_TRUE(rng.is_valid());
	}

	Variant call(const char *p_method, std::initializer_list<Variant> p_args = {}) {
		std::vector<const Variant *> args;
		for (const Variant &arg : p_args) {
			args.push_back(&arg);
		}
		Callable::CallError ce;
		const Variant ret = rng->callp(p_method, args.data(), (int)args.size(), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		return ret;
	}
};

PackedFloat32Array weights(std::initializer_list<float> p_values) {
	PackedFloat32Array result;
	for (float v : p_values) {
		result.push_back(v);
	}
	return result;
}

std::vector<std::string> names(const List<MethodInfo> &p_methods) {
	std::vector<std::string> out;
	for (const MethodInfo &mi : p_methods) {
		out.push_back(mi.name.to_utf8().get_data());
	}
	return out;
}

} // namespace

TEST_F(RandomNumberGeneratorTest, RegistersItsMethodsAndProperties) {
	EXPECT_EQ(ClassDB::get_parent_class("RandomNumberGenerator"), StringName("RefCounted"));
	EXPECT_EQ(RandomNumberGenerator::get_nrtype_static()->get_name(), StringName("RandomNumberGenerator"));
	EXPECT_EQ(rng->get_class_name(), StringName("RandomNumberGenerator"));

	List<MethodInfo> methods;
	ClassDB::get_method_list("RandomNumberGenerator", &methods, true);
	EXPECT_EQ(names(methods), (std::vector<std::string>{ "set_seed", "get_seed", "set_state", "get_state", "randi", "randf", "randfn", "randf_range", "randi_range", "rand_weighted", "randomize" }));

	MethodInfo randfn;
	ASSERT_TRUE(ClassDB::get_method_info("RandomNumberGenerator", "randfn", &randfn));
	ASSERT_EQ(randfn.arguments.size(), 2);
	EXPECT_EQ(randfn.arguments[0].name, "mean");
	EXPECT_EQ(randfn.arguments[1].name, "deviation");
	ASSERT_EQ(randfn.default_arguments.size(), 2);
	EXPECT_EQ(randfn.default_arguments[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(randfn.default_arguments[0]), 0.0);
	EXPECT_EQ(double(randfn.default_arguments[1]), 1.0);
	EXPECT_EQ(randfn.return_value.type, Variant::FLOAT);

	MethodInfo weighted;
	ASSERT_TRUE(ClassDB::get_method_info("RandomNumberGenerator", "rand_weighted", &weighted));
	ASSERT_EQ(weighted.arguments.size(), 1);
	EXPECT_EQ(weighted.arguments[0].type, Variant::PACKED_FLOAT32_ARRAY);
	EXPECT_EQ(weighted.arguments[0].name, "weights");
	EXPECT_EQ(weighted.return_value.type, Variant::INT);

	List<PropertyInfo> properties;
	ClassDB::get_property_list("RandomNumberGenerator", &properties, true);
	std::vector<std::string> property_names;
	for (const PropertyInfo &pi : properties) {
		property_names.push_back(String(pi.name).to_utf8().get_data());
		EXPECT_EQ(pi.type, Variant::INT);
		EXPECT_EQ(pi.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
	}
	EXPECT_EQ(property_names, (std::vector<std::string>{ "seed", "state" }));
	EXPECT_EQ(ClassDB::class_get_property_setter("RandomNumberGenerator", "seed"), StringName("set_seed"));
	EXPECT_EQ(ClassDB::class_get_property_getter("RandomNumberGenerator", "state"), StringName("get_state"));

	// The clock decides the real starting values; the database lists 0.
	bool valid = false;
	EXPECT_EQ(ClassDB::class_get_default_property_value("RandomNumberGenerator", "seed", &valid), Variant(0));
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::class_get_default_property_value("RandomNumberGenerator", "state", &valid), Variant(0));
	EXPECT_TRUE(valid);
}

TEST_F(RandomNumberGeneratorTest, NewGeneratorsAreRandomized) {
	EXPECT_NE((uint64_t)int64_t(call("get_seed")), RandomPCG::DEFAULT_SEED);
	// Its state is that of seeding with its own seed.
	EXPECT_EQ(rng->get_state(), RandomPCG(rng->get_seed()).get_state());

	const Variant seed_before = call("get_seed");
	const Variant state_before = call("get_state");
	call("randomize");
	EXPECT_NE(call("get_seed"), seed_before);
	EXPECT_NE(call("get_state"), state_before);
}

TEST_F(RandomNumberGeneratorTest, SeededSequencesRepeat) {
	call("set_seed", { 12345 });
	for (uint32_t expected : SEED_12345_OUTPUTS) {
		EXPECT_EQ(int64_t(call("randi")), (int64_t)expected);
	}
	// Drawing does not change the seed.
	EXPECT_EQ(int64_t(call("get_seed")), 12345);

	// The "seed" property restarts the same sequence.
	bool valid = false;
	rng->set("seed", 12345, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(rng->get("seed")), 12345);
	EXPECT_EQ(int64_t(call("randi")), (int64_t)SEED_12345_OUTPUTS[0]);

	// Seeds beyond the signed range pass through the int Variant unchanged.
	const uint64_t big = 0xFEDCBA9876543210ull;
	call("set_seed", { (int64_t)big });
	EXPECT_EQ((uint64_t)int64_t(call("get_seed")), big);
	RandomPCG reference(big);
	EXPECT_EQ(int64_t(call("randi")), (int64_t)reference.rand());

	// Saving "state" and setting it back repeats what followed; the seed
	// stays.
	call("set_seed", { 99 });
	call("randf");
	const Variant saved = rng->get("state");
	std::vector<double> first;
	for (int i = 0; i < 5; i++) {
		first.push_back(double(call("randf_range", { -3.0, 7.0 })));
		first.push_back(double(call("randfn")));
		first.push_back(double(int64_t(call("randi_range", { -50, 50 }))));
	}
	rng->set("state", saved);
	EXPECT_EQ(rng->get("state"), saved);
	std::vector<double> again;
	for (int i = 0; i < 5; i++) {
		again.push_back(double(call("randf_range", { -3.0, 7.0 })));
		again.push_back(double(call("randfn")));
		again.push_back(double(int64_t(call("randi_range", { -50, 50 }))));
	}
	EXPECT_EQ(again, first);
	EXPECT_EQ(int64_t(call("get_seed")), 99);

	// Setting the seed after the state discards the state.
	call("set_state", { 1 });
	call("set_seed", { 12345 });
	EXPECT_EQ(int64_t(call("randi")), (int64_t)SEED_12345_OUTPUTS[0]);
}

TEST_F(RandomNumberGeneratorTest, IntegerRanges) {
	struct Case {
		int64_t from, to;
		std::vector<int64_t> expected;
	};
	const Case cases[] = {
		{ 1, 6, { 3, 2, 4, 5, 1 } },
		// Reversed bounds draw the same range.
		{ 6, 1, { 3, 2, 4, 5, 1 } },
		// The whole 32-bit range: the low bound plus the raw output, wrapping.
		{ INT32_MIN, INT32_MAX, { -826006692 } },
	};
	for (const Case &c : cases) {
		call("set_seed", { 12345 });
		std::vector<int64_t> values;
		for (size_t i = 0; i < c.expected.size(); i++) {
			values.push_back(int64_t(call("randi_range", { c.from, c.to })));
		}
		EXPECT_EQ(values, c.expected) << c.from << ".." << c.to;
	}

	// Equal bounds return the bound and draw nothing.
	const Variant state = call("get_state");
	EXPECT_EQ(int64_t(call("randi_range", { 7, 7 })), 7);
	EXPECT_EQ(call("get_state"), state);
}

TEST_F(RandomNumberGeneratorTest, RealRangesAndNormalDraws) {
	// u from the float draw of seed 12345 is 0.25204190611839294.
	call("set_seed", { 12345 });
	EXPECT_EQ(float(call("randf")), 0.25204190611839294f);
	call("set_seed", { 12345 });
	EXPECT_EQ(float(call("randf_range", { 10.0, 20.0 })), 0.25204190611839294f * 10.0f + 10.0f);
	call("set_seed", { 12345 });
	EXPECT_EQ(float(call("randf_range", { 5.0, 5.0 })), 5.0f);

	// Without arguments randfn takes mean 0 and deviation 1.
	call("set_seed", { 12345 });
	const float defaulted = float(call("randfn"));
	call("set_seed", { 12345 });
	EXPECT_EQ(float(call("randfn", { 0.0, 1.0 })), defaulted);
	EXPECT_NEAR(defaulted, -0.8300506f, 1e-5f);
	// Deviation 0 gives the mean exactly.
	EXPECT_EQ(float(call("randfn", { 2.5, 0.0 })), 2.5f);
}

TEST_F(RandomNumberGeneratorTest, DistributionsWithAFixedSeed) {
	call("set_seed", { 2024 });
	const int n = 30000;

	// randf: uniform in [0, 1].
	double sum = 0;
	int below_tenth = 0;
	for (int i = 0; i < n; i++) {
		const double x = double(call("randf"));
		ASSERT_TRUE(x >= 0.0 && x <= 1.0) << x;
		sum += x;
		below_tenth += x < 0.1;
	}
	EXPECT_NEAR(sum / n, 0.5, 0.01);
	EXPECT_NEAR((double)below_tenth / n, 0.1, 0.01);

	// randi_range(1, 6): every face about equally often (chi-square, 5
	// degrees of freedom, far below the 0.1% bound of 20.5).
	int counts[6] = {};
	for (int i = 0; i < n; i++) {
		const int64_t v = int64_t(call("randi_range", { 1, 6 }));
		ASSERT_TRUE(v >= 1 && v <= 6) << v;
		counts[v - 1]++;
	}
	double chi_square = 0;
	for (int c : counts) {
		const double expected = n / 6.0;
		chi_square += (c - expected) * (c - expected) / expected;
	}
	EXPECT_LT(chi_square, 20.5);

	// randfn(mean 3, deviation 2).
	double s = 0;
	double sq = 0;
	int within_one_deviation = 0;
	for (int i = 0; i < n; i++) {
		const double x = double(call("randfn", { 3.0, 2.0 }));
		s += x;
		sq += x * x;
		within_one_deviation += std::fabs(x - 3.0) < 2.0;
	}
	const double mean = s / n;
	EXPECT_NEAR(mean, 3.0, 0.05);
	EXPECT_NEAR(std::sqrt(sq / n - mean * mean), 2.0, 0.05);
	EXPECT_NEAR((double)within_one_deviation / n, 0.6827, 0.01);
}

TEST_F(RandomNumberGeneratorTest, WeightedChoice) {
	call("set_seed", { 5 });
	ErrorCapture cap;

	// Zero weights are never chosen; all zero gives -1 without a report.
	for (int i = 0; i < 100; i++) {
		ASSERT_EQ(int64_t(call("rand_weighted", { weights({ 0, 3, 0 }) })), 1);
		ASSERT_EQ(int64_t(call("rand_weighted", { weights({ 0, 0 }) })), -1);
	}
	EXPECT_TRUE(cap.reports().empty());

	// Frequencies follow the weights.
	const PackedFloat32Array w = weights({ 1, 0, 3 });
	int counts[3] = {};
	const int n = 20000;
	for (int i = 0; i < n; i++) {
		const int64_t pick = int64_t(call("rand_weighted", { w }));
		ASSERT_TRUE(pick == 0 || pick == 2) << pick;
		counts[pick]++;
	}
	EXPECT_NEAR((double)counts[0] / n, 0.25, 0.015);
	EXPECT_NEAR((double)counts[2] / n, 0.75, 0.015);

	// Rejected lists are reported and draw nothing.
	struct Rejected {
		PackedFloat32Array weights;
		std::string error;
		std::string message;
	};
	const Rejected rejected[] = {
		{ PackedFloat32Array(), "Condition \"p_weights.is_empty()\" is true. Returning: -1", "Weights array is empty." },
		{ weights({ 1, -2, -3 }), "Condition \"weights[i] < 0.0\" is true. Returning: -1", "Weight array contains the negative value -2.000000 at index 1." },
	};
	for (const Rejected &r : rejected) {
		cap.clear();
		const Variant state = call("get_state");
		EXPECT_EQ(int64_t(call("rand_weighted", { r.weights })), -1);
		EXPECT_EQ(call("get_state"), state);
		ASSERT_EQ(cap.reports().size(), 1u) << r.message;
		EXPECT_EQ(cap.reports()[0].function, "rand_weighted");
		EXPECT_EQ(cap.reports()[0].file, "core/math/random_pcg.cpp");
		EXPECT_EQ(cap.reports()[0].error, r.error);
		EXPECT_EQ(cap.reports()[0].message, r.message);
	}
}
