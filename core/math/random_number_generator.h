#pragma once

#include "core/math/random_pcg.h"
#include "core/object/ref_counted.h"

// The script-facing generator: a private RandomPCG per object, so that
// scripts can keep independent, reproducible sequences. Like the generator
// it wraps, it has no lock: one thread at a time.
class RandomNumberGenerator : public RefCounted {
	NRCLASS(RandomNumberGenerator, RefCounted);

	RandomPCG randbase;

protected:
	static void _bind_methods();

public:
	// Restarts the sequence: equal seeds give equal sequences.
	_FORCE_INLINE_ void set_seed(uint64_t p_seed) { randbase.seed(p_seed); }
	_FORCE_INLINE_ uint64_t get_seed() { return randbase.get_seed(); }

	// A position inside the current sequence; the seed is left alone.
	_FORCE_INLINE_ void set_state(uint64_t p_state) { randbase.set_state(p_state); }
	_FORCE_INLINE_ uint64_t get_state() const { return randbase.get_state(); }

	_FORCE_INLINE_ void randomize() { randbase.randomize(); }

	_FORCE_INLINE_ uint32_t randi() { return randbase.rand(); }
	_FORCE_INLINE_ float randf() { return randbase.randf(); }
	_FORCE_INLINE_ float randf_range(float p_from, float p_to) { return randbase.random(p_from, p_to); }
	_FORCE_INLINE_ float randfn(float p_mean = 0.0, float p_deviation = 1.0) { return randbase.randfn(p_mean, p_deviation); }
	_FORCE_INLINE_ int randi_range(int p_from, int p_to) { return randbase.random(p_from, p_to); }
	_FORCE_INLINE_ int64_t rand_weighted(const Vector<float> &p_weights) { return randbase.rand_weighted(p_weights); }

	// Every new generator starts from a clock-derived seed.
	RandomNumberGenerator() { randbase.randomize(); }
};
