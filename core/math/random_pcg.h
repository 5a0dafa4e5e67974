#pragma once

#include "core/math/math_defs.h"
#include "core/templates/vector.h"

#include <pcg_random.hpp>

#include <bit>
#include <cmath>
#include <cstdint>

// The engine's pseudo-random generator: 32-bit PCG (64-bit linear
// congruential state, XSH RR output) and the conversions on top of it to
// real numbers, ranges, a normal distribution and weighted choice.
//
// A generator has no lock: one thread at a time.
class RandomPCG {
	// The PCG record with its state word opened up, so that a position in a
	// sequence can be saved and restored.
	class Generator : public pcg32 {
	public:
		uint64_t get_state() const { return state_; }
		void set_state(uint64_t p_state) { state_ = p_state; }
	};

	Generator pcg;
	// The seed the current sequence started from; only seeding changes it.
	uint64_t current_seed = 0;
	// The stream selector given at construction; never changed afterwards.
	uint64_t current_inc = 0;

public:
	static constexpr uint64_t DEFAULT_SEED = 12047754176567800795U; // 0xA7323897838D73DB
	static constexpr uint64_t DEFAULT_INC = 1442695040888963407U; // PCG's default stream increment.

	RandomPCG(uint64_t p_seed = DEFAULT_SEED, uint64_t p_inc = DEFAULT_INC);

	// Restarts the sequence from p_seed on this generator's stream.
	_FORCE_INLINE_ void seed(uint64_t p_seed) {
		current_seed = p_seed;
		static_cast<pcg32 &>(pcg) = pcg32(p_seed, current_inc);
	}
	_FORCE_INLINE_ uint64_t get_seed() const { return current_seed; }

	// Jumps to a saved position in the sequence; the seed is left alone.
	_FORCE_INLINE_ void set_state(uint64_t p_state) { pcg.set_state(p_state); }
	_FORCE_INLINE_ uint64_t get_state() const { return pcg.get_state(); }

	// Reseeds from the clock, mixed with the current state so that two
	// generators randomized in the same microsecond still differ.
	void randomize();

	_FORCE_INLINE_ uint32_t rand() { return pcg(); }
	// Uniform in [0, p_bound). p_bound must not be 0.
	_FORCE_INLINE_ uint32_t rand(uint32_t p_bound) { return pcg(p_bound); }

	// Uniform in [0, 1] without a division: the leading zeros of one draw
	// pick the power of two (halving the range per zero bit, so values near 0
	// are as finely spaced as the type allows) and a second draw supplies the
	// significand. Its top bit is forced so the significand is full width, its
	// low bit so that rounding splits ties evenly.
	_FORCE_INLINE_ float randf() {
		const uint32_t proto_exp_offset = rand();
		if (unlikely(proto_exp_offset == 0)) {
			return 0;
		}
		const uint32_t significand = rand() | 0x80000001U;
		return std::ldexp((float)significand, -32 - std::countl_zero(proto_exp_offset));
	}

	// The same in double precision, with a 64-bit significand from two draws.
	_FORCE_INLINE_ double randd() {
		const uint32_t proto_exp_offset = rand();
		if (unlikely(proto_exp_offset == 0)) {
			return 0;
		}
		// Two statements: the high word is drawn before the low one.
		const uint64_t high = rand() | 0x80000000U;
		const uint64_t low = rand() | 0x1U;
		const uint64_t significand = (high << 32) | low;
		return std::ldexp((double)significand, -64 - std::countl_zero(proto_exp_offset));
	}

	// Normally distributed (Box-Muller, one value per call).
	float randfn(float p_mean, float p_deviation);

	// Between the bounds, which may come in either order; the upper one can
	// be reached.
	_FORCE_INLINE_ double random(double p_from, double p_to) { return randd() * (p_to - p_from) + p_from; }
	_FORCE_INLINE_ float random(float p_from, float p_to) { return randf() * (p_to - p_from) + p_from; }
	// Both bounds included, in either order; equal bounds draw nothing.
	int random(int p_from, int p_to);

	// An index drawn with probability proportional to its weight, or -1 when
	// the weights are empty, contain a negative value or are all zero.
	int64_t rand_weighted(const Vector<float> &p_weights);
};
