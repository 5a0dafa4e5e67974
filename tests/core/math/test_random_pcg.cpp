#include "core/math/random_pcg.h"

#include "core/math/math_funcs.h"
#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

// Expected outputs below were computed apart from the engine, from the
// published 32-bit PCG definition (64-bit LCG with multiplier
// 6364136223846793005, XSH RR output, seeding inc = stream * 2 + 1, state
// = (inc + seed) * multiplier + inc).

namespace {

const uint64_t PCG_MULTIPLIER = 6364136223846793005ULL;

// A state whose output is 0.
const uint64_t ZERO_OUTPUT_STATE = 0;
// On the default stream: the next output has its top bit set (no leading
// zeros) and the one after it is 0xFFFFFFFF, which as a float significand
// rounds up to 2^32, so randf gives exactly 1.
const uint64_t ONE_AS_RANDF_STATE = 0x626a7147495187daULL;

std::vector<uint32_t> draw(RandomPCG &p_rng, int p_count) {
	std::vector<uint32_t> values;
	for (int i = 0; i < p_count; i++) {
		values.push_back(p_rng.rand());
	}
	return values;
}

Vector<float> weights(std::initializer_list<float> p_values) {
	Vector<float> result;
	for (float v : p_values) {
		result.push_back(v);
	}
	return result;
}

} // namespace

TEST(RandomPCGSequence, MatchesThePcg32Definition) {
	struct Case {
		uint64_t seed;
		uint64_t inc;
		std::vector<uint32_t> expected;
	};
	const Case cases[] = {
		{ RandomPCG::DEFAULT_SEED, RandomPCG::DEFAULT_INC, { 3161026589u, 2668139190u, 4134715227u, 4204663500u, 1099556929u, 3154986942u } },
		{ 12345, RandomPCG::DEFAULT_INC, { 1321476956u, 17539747u, 3348728241u } },
		{ 0, RandomPCG::DEFAULT_INC, { 881477183u, 1327520283u, 692503688u } },
		// The reference stream of the PCG authors' demo (seed 42, stream 54).
		{ 42, 54, { 0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu } },
	};
	for (const Case &c : cases) {
		RandomPCG rng(c.seed, c.inc);
		EXPECT_EQ(draw(rng, (int)c.expected.size()), c.expected) << c.seed;
		EXPECT_EQ(rng.get_seed(), c.seed);
	}

	// The default construction is the fixed default sequence, every time.
	RandomPCG a;
	RandomPCG b(RandomPCG::DEFAULT_SEED, RandomPCG::DEFAULT_INC);
	EXPECT_EQ(draw(a, 100), draw(b, 100));
	EXPECT_EQ(sizeof(RandomPCG), 32u);
}

TEST(RandomPCGSeed, SeedingSetsTheStateAndKeepsTheStream) {
	RandomPCG rng(7, 54);
	rng.seed(42);
	const uint64_t inc = 54 * 2 + 1;
	EXPECT_EQ(rng.get_state(), (inc + 42) * PCG_MULTIPLIER + inc);
	EXPECT_EQ(rng.get_seed(), 42u);
	// Reseeding uses the stream given at construction.
	EXPECT_EQ(rng.rand(), 0xa15c02b7u);

	// Equal seeds, equal sequences; drawing does not change the seed.
	rng.seed(99);
	const std::vector<uint32_t> first = draw(rng, 20);
	EXPECT_EQ(rng.get_seed(), 99u);
	rng.seed(99);
	EXPECT_EQ(draw(rng, 20), first);
}

TEST(RandomPCGSeed, StateRoundTripRepeatsTheOutputs) {
	RandomPCG rng(12345);
	draw(rng, 3);
	const uint64_t saved = rng.get_state();
	const std::vector<uint32_t> after = draw(rng, 10);
	rng.set_state(saved);
	EXPECT_EQ(rng.get_state(), saved);
	EXPECT_EQ(draw(rng, 10), after);
	EXPECT_EQ(rng.get_seed(), 12345u);

	// Seeding after setting a state discards the state.
	rng.set_state(1);
	rng.seed(12345);
	EXPECT_EQ(draw(rng, 3), (std::vector<uint32_t>{ 1321476956u, 17539747u, 3348728241u }));
}

TEST(RandomPCGRandomize, SeedIsClockTimesStatePlusIncrement) {
	// With the state 1 the new seed minus the increment is the clock value
	// itself: Unix seconds plus microseconds since start (this process is
	// younger than a day).
	const uint64_t before = (uint64_t)std::time(nullptr);
	RandomPCG one(5);
	one.set_state(1);
	RandomPCG two(5);
	two.set_state(2);
	one.randomize();
	two.randomize();
	const uint64_t after = (uint64_t)std::time(nullptr);

	const uint64_t clock = one.get_seed() - RandomPCG::DEFAULT_INC;
	EXPECT_GE(clock, before - 1);
	EXPECT_LE(clock, after + 86400ull * 1000000ull);
	// The state is that of seeding with the new seed, on the same stream.
	EXPECT_EQ(one.get_state(), RandomPCG(one.get_seed()).get_state());

	// Mixed with the state: a different state gives a different seed even
	// when the clock has not moved.
	EXPECT_NE(two.get_seed(), one.get_seed());
	const uint64_t clock_two = (two.get_seed() - RandomPCG::DEFAULT_INC) / 2;
	EXPECT_EQ((two.get_seed() - RandomPCG::DEFAULT_INC) % 2, 0u);
	EXPECT_GE(clock_two, clock);
	EXPECT_LE(clock_two - clock, 10000000u);
}

TEST(RandomPCGReal, UnitDrawsMatchTheDefinition) {
	RandomPCG f(12345);
	const float expected_f[] = { 0.25204190611839294f, 0.6666730046272278f, 0.023081934079527855f, 0.7422416806221008f, 0.8732622265815735f };
	for (float e : expected_f) {
		EXPECT_EQ(f.randf(), e);
	}
	RandomPCG d(12345);
	const double expected_d[] = { 0.25204189538253546, 0.5198984998833904, 0.7422416788875695, 0.28999699314324007, 0.6385597835009439 };
	for (double e : expected_d) {
		EXPECT_EQ(d.randd(), e);
	}

	// 10 * u + 0, u from the double draw.
	RandomPCG r(12345);
	EXPECT_EQ(r.random(0.0, 10.0), 2.5204189538253545);

	RandomPCG many(3);
	for (int i = 0; i < 10000; i++) {
		const float x = many.randf();
		const double y = many.randd();
		ASSERT_TRUE(x >= 0.0f && x <= 1.0f) << x;
		ASSERT_TRUE(y >= 0.0 && y <= 1.0) << y;
	}
}

TEST(RandomPCGReal, ZeroFirstOutputGivesZeroAfterOneStep) {
	RandomPCG reference;
	reference.set_state(ZERO_OUTPUT_STATE);
	EXPECT_EQ(reference.rand(), 0u);
	const uint64_t after_one_step = reference.get_state();

	RandomPCG rng;
	rng.set_state(ZERO_OUTPUT_STATE);
	EXPECT_EQ(rng.randf(), 0.0f);
	EXPECT_EQ(rng.get_state(), after_one_step);

	rng.set_state(ZERO_OUTPUT_STATE);
	EXPECT_EQ(rng.randd(), 0.0);
	EXPECT_EQ(rng.get_state(), after_one_step);

	// Both bounded forms then return the lower bound exactly.
	rng.set_state(ZERO_OUTPUT_STATE);
	EXPECT_EQ(rng.random(3.5f, 9.0f), 3.5f);
	rng.set_state(ZERO_OUTPUT_STATE);
	EXPECT_EQ(rng.random(3.5, 9.0), 3.5);
	// A reversed range starts from its first bound as well.
	rng.set_state(ZERO_OUTPUT_STATE);
	EXPECT_EQ(rng.random(10.0, 0.0), 10.0);
}

TEST(RandomPCGReal, FloatDrawCanReachOne) {
	RandomPCG rng;
	rng.set_state(ONE_AS_RANDF_STATE);
	EXPECT_EQ(rng.randf(), 1.0f);
	rng.set_state(ONE_AS_RANDF_STATE);
	EXPECT_EQ(rng.random(2.0f, 5.0f), 5.0f);
}

TEST(RandomPCGReal, RangesInEitherOrderAndEqualBounds) {
	RandomPCG rng(8);
	for (int i = 0; i < 1000; i++) {
		const double d = rng.random(10.0, 0.0);
		ASSERT_TRUE(d >= 0.0 && d <= 10.0) << d;
		const float f = rng.random(1.0f, -1.0f);
		ASSERT_TRUE(f >= -1.0f && f <= 1.0f) << f;
	}

	// Equal bounds return the bound but still draw.
	const uint64_t state = rng.get_state();
	EXPECT_EQ(rng.random(2.0, 2.0), 2.0);
	EXPECT_EQ(rng.random(2.0f, 2.0f), 2.0f);
	EXPECT_NE(rng.get_state(), state);

	const float nan = std::numeric_limits<float>::quiet_NaN();
	EXPECT_TRUE(std::isnan(rng.random(0.0f, nan)));
}

TEST(RandomPCGInt, RangesTable) {
	struct Case {
		int from, to;
		std::vector<int> expected;
	};
	const Case cases[] = {
		{ 1, 6, { 3, 2, 4, 5, 1 } },
		// Reversed bounds draw the same range.
		{ 6, 1, { 3, 2, 4, 5, 1 } },
		{ -5, 5, { 3, 0, -4, -4, 1 } },
		// The whole 32-bit range: the low bound plus the raw output, wrapping
		// (1321476956 with its top bit inverted, read as signed).
		{ INT32_MIN, INT32_MAX, { -826006692 } },
		// A span of 2^31 + 1 rejects nearly half the outputs.
		{ -1073741824, 1073741824, { 127502768, -357886653, 958010668, -857942535, -730170271 } },
	};
	for (const Case &c : cases) {
		RandomPCG rng(12345);
		std::vector<int> values;
		for (size_t i = 0; i < c.expected.size(); i++) {
			values.push_back(rng.random(c.from, c.to));
		}
		EXPECT_EQ(values, c.expected) << c.from << ".." << c.to;
	}

	RandomPCG bounded(12345);
	const uint32_t expected_bounded[] = { 1201244592u, 715855171u, 2031752492u, 215799289u, 343571553u };
	for (uint32_t e : expected_bounded) {
		EXPECT_EQ(bounded.rand(0x80000001u), e);
	}

	// Equal bounds return the bound and draw nothing.
	RandomPCG rng(12345);
	const uint64_t state = rng.get_state();
	EXPECT_EQ(rng.random(5, 5), 5);
	EXPECT_EQ(rng.random(INT32_MIN, INT32_MIN), INT32_MIN);
	EXPECT_EQ(rng.get_state(), state);

	// Both bounds are reached, nothing outside.
	bool seen[3] = {};
	for (int i = 0; i < 200; i++) {
		const int v = rng.random(1, -1);
		ASSERT_TRUE(v >= -1 && v <= 1) << v;
		seen[v + 1] = true;
	}
	EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST(RandomPCGNormal, BoxMullerOnTwoFloatDraws) {
	// Deviation 0 gives the mean exactly, after two unit draws.
	RandomPCG rng(12345);
	RandomPCG reference(12345);
	reference.randf();
	reference.randf();
	EXPECT_EQ(rng.randfn(7.25f, 0.0f), 7.25f);
	EXPECT_EQ(rng.get_state(), reference.get_state());

	// u1 = 0.25204190611839294, u2 = 0.6666730046272278 (see above):
	// sqrt(-2 ln u1) cos(2 pi u2) = -0.83005064...
	rng.seed(12345);
	EXPECT_NEAR(rng.randfn(0.0f, 1.0f), -0.8300506f, 1e-5f);
	rng.seed(12345);
	EXPECT_NEAR(rng.randfn(10.0f, 2.0f), 10.0f + 2.0f * -0.8300506f, 2e-5f);

	// A first draw of 0 is moved up to 0.00001 so the logarithm stays finite.
	rng.set_state(ZERO_OUTPUT_STATE);
	RandomPCG second;
	second.set_state(ZERO_OUTPUT_STATE);
	second.rand();
	const float u2 = second.randf();
	const float value = rng.randfn(0.0f, 1.0f);
	EXPECT_TRUE(std::isfinite(value));
	EXPECT_NEAR(value, std::sqrt(-2.0 * std::log(0.00001)) * std::cos(u2 * 6.2831855f), 1e-4);

	// Mean and spread over many draws.
	RandomPCG many(99);
	double sum = 0;
	double sum_sq = 0;
	const int n = 20000;
	for (int i = 0; i < n; i++) {
		const double x = many.randfn(3.0f, 2.0f);
		sum += x;
		sum_sq += x * x;
	}
	const double mean = sum / n;
	EXPECT_NEAR(mean, 3.0, 0.05);
	EXPECT_NEAR(std::sqrt(sum_sq / n - mean * mean), 2.0, 0.05);
}

TEST(RandomPCGWeighted, ChoicesAndReports) {
	// Against the definition: sum * randf, walked down the weights.
	RandomPCG rng(12345);
	const Vector<float> w = weights({ 1, 2, 3, 4 });
	std::vector<int64_t> picks;
	for (int i = 0; i < 12; i++) {
		picks.push_back(rng.rand_weighted(w));
	}
	EXPECT_EQ(picks, (std::vector<int64_t>{ 1, 3, 0, 3, 3, 3, 3, 3, 3, 3, 1, 0 }));

	struct Case {
		Vector<float> weights;
		int64_t always;
	};
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const Case cases[] = {
		// Zero weights are never chosen.
		{ weights({ 0, 3, 0 }), 1 },
		// All zero: nothing to choose, and no report.
		{ weights({ 0, 0 }), -1 },
		// A NaN sum never ends the walk; the last positive weight is chosen.
		{ weights({ 1, nan, 2, 0 }), 2 },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		for (int i = 0; i < 50; i++) {
			ASSERT_EQ(rng.rand_weighted(c.weights), c.always);
		}
	}
	EXPECT_TRUE(cap.reports().empty());

	// Rejected lists are reported and draw nothing.
	struct Rejected {
		Vector<float> weights;
		std::string error;
		std::string message;
	};
	const Rejected rejected[] = {
		{ Vector<float>(), "Condition \"p_weights.is_empty()\" is true. Returning: -1", "Weights array is empty." },
		{ weights({ 1, -1 }), "Condition \"weights[i] < 0.0\" is true. Returning: -1", "Weight array contains the negative value -1.000000 at index 1." },
		// Only the first negative weight is named.
		{ weights({ 1, -2, -3 }), "Condition \"weights[i] < 0.0\" is true. Returning: -1", "Weight array contains the negative value -2.000000 at index 1." },
		{ weights({ -0.125f }), "Condition \"weights[i] < 0.0\" is true. Returning: -1", "Weight array contains the negative value -0.125000 at index 0." },
	};
	for (const Rejected &r : rejected) {
		cap.clear();
		const uint64_t state = rng.get_state();
		EXPECT_EQ(rng.rand_weighted(r.weights), -1);
		EXPECT_EQ(rng.get_state(), state);
		ASSERT_EQ(cap.reports().size(), 1u) << r.message;
		EXPECT_EQ(cap.reports()[0].function, "rand_weighted");
		EXPECT_EQ(cap.reports()[0].file, "core/math/random_pcg.cpp");
		EXPECT_EQ(cap.reports()[0].error, r.error);
		EXPECT_EQ(cap.reports()[0].message, r.message);
		EXPECT_EQ(cap.reports()[0].type, 0);
	}
}

TEST(RandomPCGWeighted, FrequenciesFollowTheWeights) {
	RandomPCG rng(5);
	const Vector<float> w = weights({ 1, 0, 3 });
	int counts[3] = {};
	const int n = 40000;
	for (int i = 0; i < n; i++) {
		const int64_t pick = rng.rand_weighted(w);
		ASSERT_TRUE(pick == 0 || pick == 2) << pick;
		counts[pick]++;
	}
	EXPECT_NEAR((double)counts[0] / n, 0.25, 0.01);
	EXPECT_NEAR((double)counts[2] / n, 0.75, 0.01);
}

TEST(MathRandom, HelpersDrawFromTheDefaultGenerator) {
	Math::seed(12345);
	EXPECT_EQ(Math::rand(), 1321476956u);
	EXPECT_EQ(Math::rand(), 17539747u);

	// Equal bounds draw nothing: the next output is still the third.
	Math::seed(12345);
	Math::rand();
	Math::rand();
	EXPECT_EQ(Math::random(5, 5), 5);
	EXPECT_EQ(Math::rand(), 3348728241u);

	// Reversed integer bounds draw the same range.
	Math::seed(12345);
	std::vector<int> reversed;
	for (int i = 0; i < 5; i++) {
		reversed.push_back(Math::random(6, 1));
	}
	EXPECT_EQ(reversed, (std::vector<int>{ 3, 2, 4, 5, 1 }));

	Math::seed(12345);
	EXPECT_EQ(Math::random(0.0, 10.0), 2.5204189538253545);
	Math::seed(12345);
	EXPECT_EQ(Math::random(0.0f, 1.0f), 0.25204190611839294f);

	// The default generator starts as a default-constructed one.
	Math::seed(RandomPCG::DEFAULT_SEED);
	RandomPCG fresh;
	EXPECT_EQ(Math::rand(), fresh.rand());

	// Randomizing leaves the seeded sequence.
	Math::seed(12345);
	Math::randomize();
	EXPECT_NE(Math::rand(), 1321476956u);
}

TEST(MathRandom, NormalDrawInDoublePrecision) {
	// Two double unit draws: u1 = 0.25204189538253546, u2 = 0.5198984998833904.
	Math::seed(12345);
	const double u1 = 0.25204189538253546;
	const double u2 = 0.5198984998833904;
	EXPECT_DOUBLE_EQ(Math::randfn(0.0, 1.0), std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2));
	Math::seed(12345);
	EXPECT_NEAR(Math::randfn(0.0, 1.0), -1.647257886941583, 1e-12);

	// Deviation 0: the mean, after the steps of two double draws.
	Math::seed(12345);
	EXPECT_EQ(Math::randfn(4.5, 0.0), 4.5);
	RandomPCG reference(12345);
	reference.randd();
	reference.randd();
	EXPECT_EQ(Math::rand(), reference.rand());
}

TEST(MathRandom, RandFromSeedLeavesTheDefaultGeneratorAlone) {
	Math::seed(777);
	RandomPCG expected(777);
	expected.rand();

	uint64_t seed = 12345;
	EXPECT_EQ(Math::rand_from_seed(seed), 1321476956u);
	// The seed comes back unchanged, so the same value comes again.
	EXPECT_EQ(seed, 12345u);
	EXPECT_EQ(Math::rand_from_seed(seed), 1321476956u);

	Math::rand();
	EXPECT_EQ(Math::rand(), expected.rand());
}
