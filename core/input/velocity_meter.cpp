#include "core/input/velocity_meter.h"

#include "core/os/os.h"

static uint64_t _ticks_usec() {
	OS *os = OS::get_singleton();
	return os ? os->get_ticks_usec() : 0;
}

VelocityMeter::VelocityMeter() {
	last_tick_usec = _ticks_usec();
}

void VelocityMeter::reset() {
	last_tick_usec = _ticks_usec();
	velocity = Vector2();
	screen_velocity = Vector2();
	sum = Vector2();
	screen_sum = Vector2();
	sum_seconds = 0;
}

void VelocityMeter::update(const Vector2 &p_delta_p, const Vector2 &p_screen_delta_p) {
	const uint64_t tick = _ticks_usec();
	// 32 bits are plenty for the gaps between motions; the wrap after about
	// 71 minutes only shows as one long pause.
	const uint32_t tdiff = (uint32_t)tick - (uint32_t)last_tick_usec;
	const float delta_t = tdiff / 1000000.0f;
	last_tick_usec = tick;

	if (delta_t > max_window) {
		// The previous motion is too old to say anything about this one.
		velocity = Vector2();
		screen_velocity = Vector2();
		sum = p_delta_p;
		screen_sum = p_screen_delta_p;
		sum_seconds = 0;
		return;
	}

	sum += p_delta_p;
	screen_sum += p_screen_delta_p;
	sum_seconds += delta_t;

	if (sum_seconds < min_window) {
		return;
	}

	velocity = sum / sum_seconds;
	screen_velocity = screen_sum / sum_seconds;
	sum = Vector2();
	screen_sum = Vector2();
	sum_seconds = 0;
}
