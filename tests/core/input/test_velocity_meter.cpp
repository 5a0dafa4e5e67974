#include "core/input/velocity_meter.h"

#include "core/os/os.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

// The meter reads the engine's clock; these tests move its last tick back
// instead of waiting, so only the elapsed time they set up matters.
class VelocityMeterTest : public ::testing::Test {
protected:
	ErrorCapture capture; // Provides an OS when the test program has none.
	VelocityMeter meter;

	void backdate(double p_seconds) {
		meter.last_tick_usec = OS::get_singleton()->get_ticks_usec() - (uint64_t)(p_seconds * 1000000.0);
	}
};

TEST_F(VelocityMeterTest, EstimatesOncePerWindowAndKeepsItBetween) {
	ASSERT_NE(OS::get_singleton(), nullptr);
	backdate(0.05);
	meter.update(Vector2(10, 0), Vector2(20, 0));
	EXPECT_EQ(meter.velocity, Vector2());

	backdate(0.05);
	meter.update(Vector2(10, 0), Vector2(20, 0));
	// About 20 units over about 0.1 s.
	EXPECT_NEAR(meter.velocity.x, 200.0f, 10.0f);
	EXPECT_NEAR(meter.screen_velocity.x, 400.0f, 20.0f);
	EXPECT_EQ(meter.sum, Vector2());

	const Vector2 estimate = meter.velocity;
	backdate(0.01);
	meter.update(Vector2(1000, 0), Vector2());
	EXPECT_EQ(meter.velocity, estimate);
}

TEST_F(VelocityMeterTest, LongPauseStartsAfresh) {
	meter.velocity = Vector2(5, 5);
	backdate(4.0);
	meter.update(Vector2(3, 4), Vector2(6, 8));
	EXPECT_EQ(meter.velocity, Vector2());
	EXPECT_EQ(meter.screen_velocity, Vector2());
	EXPECT_EQ(meter.sum, Vector2(3, 4));
	EXPECT_EQ(meter.screen_sum, Vector2(6, 8));
	EXPECT_EQ(meter.sum_seconds, 0.0f);

	meter.reset();
	EXPECT_EQ(meter.sum, Vector2());
}
