#include "core/math/math_funcs.h"

#include "core/error/error_macros.h"
#include "core/math/random_pcg.h"
#include "core/templates/hashfuncs.h"

namespace Math {

double snapped(double p_value, double p_step) {
	if (p_step != 0) {
		p_value = floor(p_value / p_step + 0.5) * p_step;
	}
	return p_value;
}

float fposmod(float p_x, float p_y) {
	float value = fmod(p_x, p_y);
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	// Adding +0 turns a negative zero into a positive one.
	value += 0.0f;
	return value;
}

double fposmod(double p_x, double p_y) {
	double value = fmod(p_x, p_y);
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	value += 0.0;
	return value;
}

int64_t posmod(int64_t p_x, int64_t p_y) {
	ERR_FAIL_COND_V_MSG(p_y == 0, 0, "Division by zero in posmod is undefined. Returning 0 as fallback.");
	// The one quotient that overflows has a zero remainder.
	int64_t value = p_y == -1 ? 0 : p_x % p_y;
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	return value;
}

double ease(double p_x, double p_curve) {
	if (p_x < 0) {
		p_x = 0;
	} else if (p_x > 1.0) {
		p_x = 1.0;
	}
	if (p_curve > 0) {
		if (p_curve < 1.0) {
			return 1.0 - pow(1.0 - p_x, 1.0 / p_curve);
		}
		return pow(p_x, p_curve);
	} else if (p_curve < 0) {
		// Ease in and out, mirrored around the midpoint.
		if (p_x < 0.5) {
			return pow(p_x * 2.0, -p_curve) * 0.5;
		}
		return (1.0 - pow(1.0 - (p_x - 0.5) * 2.0, -p_curve)) * 0.5 + 0.5;
	}
	return 0;
}

int step_decimals(double p_step) {
	// Each threshold sits just below a power of ten, so that a step such as
	// 0.1, stored a little under its decimal value, still counts.
	static const int count = 10;
	static const double thresholds[count] = {
		0.9999,
		0.09999,
		0.009999,
		0.0009999,
		0.00009999,
		0.000009999,
		0.0000009999,
		0.00000009999,
		0.000000009999,
		0.0000000009999
	};

	double magnitude = abs(p_step);
	double fraction;
	if (magnitude < 2147483648.0) {
		fraction = magnitude - (int32_t)magnitude;
	} else {
		// Beyond int32 (and for NaN and infinities) the truncation is done in
		// floating point; the integer cast would be undefined there.
		fraction = magnitude - ::trunc(magnitude);
	}
	for (int i = 0; i < count; i++) {
		if (fraction >= thresholds[i]) {
			return i;
		}
	}
	return 0;
}

int range_step_decimals(double p_step) {
	// A zero (or negative) step means the decimals are not limited.
	if (p_step < 1e-13) {
		return 16;
	}
	return step_decimals(p_step);
}

uint32_t larger_prime(uint32_t p_value) {
	// The hash containers' capacity table; its closing 0 ends the search.
	const uint32_t *primes = HASH_TABLE_SIZE_PRIMES;
	uint32_t idx = 0;
	while (true) {
		ERR_FAIL_COND_V(primes[idx] == 0, 0);
		if (primes[idx] > p_value) {
			return primes[idx];
		}
		idx++;
	}
}

float lerp_angle(float p_from, float p_to, float p_weight) {
	float difference = fmod(p_to - p_from, Math_TAU);
	float distance = fmod(2.0f * difference, Math_TAU) - difference;
	return p_from + distance * p_weight;
}

float cubic_interpolate_in_time(float p_from, float p_to, float p_pre, float p_post, float p_weight, float p_to_t, float p_pre_t, float p_post_t) {
	float t = p_to_t * p_weight;
	float a1 = lerp(p_pre, p_from, p_pre_t == 0 ? 0.0f : (t - p_pre_t) / -p_pre_t);
	float a2 = lerp(p_from, p_to, p_to_t == 0 ? 0.5f : t / p_to_t);
	float a3 = lerp(p_to, p_post, p_post_t - p_to_t == 0 ? 1.0f : (t - p_to_t) / (p_post_t - p_to_t));
	float b1 = lerp(a1, a2, p_to_t - p_pre_t == 0 ? 0.0f : (t - p_pre_t) / (p_to_t - p_pre_t));
	float b2 = lerp(a2, a3, p_post_t == 0 ? 1.0f : t / p_post_t);
	return lerp(b1, b2, p_to_t == 0 ? 0.5f : t / p_to_t);
}

// Constructed during static initialisation and never destroyed explicitly.
static RandomPCG default_rand(RandomPCG::DEFAULT_SEED, RandomPCG::DEFAULT_INC);

void seed(uint64_t p_seed) {
	default_rand.seed(p_seed);
}

void randomize() {
	default_rand.randomize();
}

uint32_t rand() {
	return default_rand.rand();
}

double random(double p_from, double p_to) {
	return default_rand.random(p_from, p_to);
}

float random(float p_from, float p_to) {
	return default_rand.random(p_from, p_to);
}

int random(int p_from, int p_to) {
	return default_rand.random(p_from, p_to);
}

double randfn(double p_mean, double p_deviation) {
	double u1 = default_rand.randd();
	const double u2 = default_rand.randd();
	// Keeps the logarithm finite when the first draw is 0.
	if (u1 < 0.00001) {
		u1 += 0.00001;
	}
	return sqrt(-2.0 * log(u1)) * cos(6.283185307179586 * u2) * p_deviation + p_mean;
}

uint32_t rand_from_seed(uint64_t &r_seed) {
	RandomPCG rng(r_seed, RandomPCG::DEFAULT_INC);
	const uint32_t value = rng.rand();
	r_seed = rng.get_seed();
	return value;
}

} // namespace Math
