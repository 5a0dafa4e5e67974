#include "core/math/random_pcg.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <chrono>

namespace {

// The clock sources of randomize. They stand in for the OS layer's Unix time
// and microseconds since engine start, which the OS object does not offer
// yet; the start is taken when the core library is loaded.
const std::chrono::steady_clock::time_point engine_start = std::chrono::steady_clock::now();

double unix_time() {
	const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
	return (double)std::chrono::duration_cast<std::chrono::microseconds>(since_epoch).count() / 1000000.0;
}

uint64_t ticks_usec() {
	const auto elapsed = std::chrono::steady_clock::now() - engine_start;
	return (uint64_t)std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
}

// The negative weight as the String formatter writes "%f": six decimals.
String negative_weight_message(float p_weight, int64_t p_index) {
	const double weight = p_weight;
	String number = String::num(weight, 6);
	if (std::isfinite(weight)) {
		number = number.pad_decimals(6);
	}
	return String("Weight array contains the negative value ") + number + " at index " + String::num_int64(p_index) + ".";
}

} // namespace

RandomPCG::RandomPCG(uint64_t p_seed, uint64_t p_inc) :
		current_seed(p_seed),
		current_inc(p_inc) {
	seed(p_seed);
}

void RandomPCG::randomize() {
	seed(((uint64_t)unix_time() + ticks_usec()) * pcg.get_state() + DEFAULT_INC);
}

float RandomPCG::randfn(float p_mean, float p_deviation) {
	float u1 = randf();
	const float u2 = randf();
	// Keeps the logarithm finite when the first draw is 0.
	if ((double)u1 < 0.00001) {
		u1 += 0.00001;
	}
	// 2 pi in single precision.
	const float angle = u2 * 6.2831855f;
	return (float)(std::sqrt(-2.0 * (double)std::log(u1)) * (double)std::cos(angle) * (double)p_deviation + (double)p_mean);
}

int RandomPCG::random(int p_from, int p_to) {
	if (p_from == p_to) {
		return p_from;
	}
	const int32_t lo = MIN(p_from, p_to);
	const int32_t hi = MAX(p_from, p_to);
	const uint32_t span = (uint32_t)hi - (uint32_t)lo + 1U;
	// The span wraps to 0 only for the whole 32-bit range, where every output
	// is already a valid offset.
	if (span == 0) {
		return (int32_t)((uint32_t)lo + rand());
	}
	return (int32_t)((uint32_t)lo + rand(span));
}

int64_t RandomPCG::rand_weighted(const Vector<float> &p_weights) {
	ERR_FAIL_COND_V_MSG(p_weights.is_empty(), -1, "Weights array is empty.");

	const int64_t weights_size = p_weights.size();
	const float *weights = p_weights.ptr();
	float weights_sum = 0.0;
	for (int64_t i = 0; i < weights_size; ++i) {
		ERR_FAIL_COND_V_MSG(weights[i] < 0.0, -1, negative_weight_message(weights[i], i));
		weights_sum += weights[i];
	}

	float remaining_distance = weights_sum * randf();
	for (int64_t i = 0; i < weights_size; ++i) {
		remaining_distance -= weights[i];
		if (remaining_distance < 0) {
			return i;
		}
	}

	// Rounding (or a NaN weight) can leave the walk short of every boundary;
	// the last index that can be drawn at all takes the remainder.
	for (int64_t i = weights_size - 1; i >= 0; --i) {
		if (weights[i] > 0) {
			return i;
		}
	}
	return -1;
}
