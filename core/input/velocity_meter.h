#pragma once

#include "core/math/vector2.h"

#include <cstdint>

// Estimates how fast a pointer or a touch moves by summing its motion over
// windows of at least min_window seconds; a pause longer than max_window
// starts it afresh.
struct VelocityMeter {
	uint64_t last_tick_usec = 0;
	Vector2 velocity;
	Vector2 screen_velocity;
	Vector2 sum;
	Vector2 screen_sum;
	float sum_seconds = 0;
	float min_window = 0.1f;
	float max_window = 3.0f;

	void reset();
	void update(const Vector2 &p_delta_p, const Vector2 &p_screen_delta_p);

	VelocityMeter();
};
