#include "core/input/input_event.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf8(const String &p_text) {
	return p_text.to_utf8().get_data();
}

template <typename T>
Ref<T> make() {
	Ref<T> ref;
	ref.instantiate();
	return ref;
}

Transform2D make_xform(const Vector2 &p_x, const Vector2 &p_y, const Vector2 &p_origin) {
	Transform2D xform;
	xform.columns[0] = p_x;
	xform.columns[1] = p_y;
	xform.columns[2] = p_origin;
	return xform;
}

} // namespace

// ---- Mouse buttons ----

TEST(InputEventMouseButtonTest, Defaults) {
	Ref<InputEventMouseButton> mb = make<InputEventMouseButton>();
	EXPECT_EQ(mb->get_device(), 32);
	EXPECT_EQ(mb->get_factor(), 1.0f);
	EXPECT_EQ(mb->get_button_index(), MouseButton::NONE);
	EXPECT_FALSE(mb->is_pressed());
	EXPECT_FALSE(mb->is_canceled());
	EXPECT_FALSE(mb->is_double_click());
}

TEST(InputEventMouseButtonTest, Texts) {
	Ref<InputEventMouseButton> mb = make<InputEventMouseButton>();
	mb->set_button_index(MouseButton::LEFT);
	mb->set_double_click(true);
	EXPECT_EQ(utf8(mb->as_text()), "Left Mouse Button (Double Click)");
	mb->set_shift_pressed(true);
	EXPECT_EQ(utf8(mb->as_text()), "Shift+Left Mouse Button (Double Click)");

	Ref<InputEventMouseButton> other = make<InputEventMouseButton>();
	EXPECT_EQ(utf8(other->as_text()), "Button #0");
	other->set_button_index((MouseButton)12);
	EXPECT_EQ(utf8(other->as_text()), "Button #12");
	EXPECT_EQ(utf8(other->to_string()), "InputEventMouseButton: button_index=12, mods=none, pressed=false, canceled=false, position=((0.0, 0.0)), button_mask=0, double_click=false");

	Ref<InputEventMouseButton> press = make<InputEventMouseButton>();
	press->set_button_index(MouseButton::LEFT);
	press->set_pressed(true);
	press->set_position(Vector2(10, 20));
	press->set_button_mask(MouseButtonMask::LEFT);
	EXPECT_EQ(utf8(press->to_string()), "InputEventMouseButton: button_index=1 (Left Mouse Button), mods=none, pressed=true, canceled=false, position=((10.0, 20.0)), button_mask=1, double_click=false");
	press->set_canceled(true);
	EXPECT_EQ(utf8(press->to_string()), "InputEventMouseButton: button_index=1 (Left Mouse Button), mods=none, pressed=false, canceled=true, position=((10.0, 20.0)), button_mask=1, double_click=false");
}

TEST(InputEventMouseButtonTest, MatchingWithModifiers) {
	Ref<InputEventMouseButton> stored = make<InputEventMouseButton>();
	stored->set_button_index(MouseButton::LEFT);
	stored->set_ctrl_pressed(true);

	Ref<InputEventMouseButton> incoming = make<InputEventMouseButton>();
	incoming->set_button_index(MouseButton::LEFT);
	incoming->set_ctrl_pressed(true);
	incoming->set_shift_pressed(true);
	incoming->set_pressed(true);

	bool pressed = false;
	float strength = 0.0f;
	EXPECT_TRUE(stored->match_for_action(incoming, false, 0.5f, &pressed, &strength, nullptr));
	EXPECT_TRUE(pressed);
	EXPECT_EQ(strength, 1.0f);
	EXPECT_FALSE(stored->match_for_action(incoming, true, 0.5f, nullptr, nullptr, nullptr));

	Ref<InputEventMouseButton> release = make<InputEventMouseButton>();
	release->set_button_index(MouseButton::LEFT);
	EXPECT_TRUE(stored->match_for_action(release, false, 0.5f, &pressed, &strength, nullptr));
	EXPECT_FALSE(pressed);
	EXPECT_EQ(strength, 0.0f);

	Ref<InputEventMouseButton> right = make<InputEventMouseButton>();
	right->set_button_index(MouseButton::RIGHT);
	EXPECT_FALSE(stored->match_for_action(right, false, 0.5f, nullptr, nullptr, nullptr));
	EXPECT_FALSE(stored->match_for_action(make<InputEventMouseMotion>(), false, 0.5f, nullptr, nullptr, nullptr));
	EXPECT_FALSE(stored->is_match(make<InputEventKey>(), false));
	EXPECT_TRUE(stored->is_match(incoming, false));
	EXPECT_FALSE(stored->is_match(incoming, true));
}

TEST(InputEventMouseButtonTest, XformedByCopiesEverythingAndMovesPosition) {
	Ref<InputEventMouseButton> mb = make<InputEventMouseButton>();
	mb->set_device(5);
	mb->set_window_id(9);
	mb->set_alt_pressed(true);
	mb->set_meta_pressed(true);
	mb->set_button_index(MouseButton::RIGHT);
	mb->set_pressed(true);
	mb->set_canceled(true);
	mb->set_double_click(true);
	mb->set_factor(0.25f);
	mb->set_button_mask(MouseButtonMask::RIGHT);
	mb->set_position(Vector2(10, 20));
	mb->set_global_position(Vector2(7, 7));
	mb->set_meta("tag", 42);

	Ref<InputEventMouseButton> copy = mb->xformed_by(make_xform(Vector2(2, 0), Vector2(0, 2), Vector2(5, 5)), Vector2(1, 1));
	ASSERT_TRUE(copy.is_valid());
	EXPECT_NE(copy.ptr(), mb.ptr());
	EXPECT_EQ(copy->get_position(), Vector2(27, 47));
	EXPECT_EQ(copy->get_global_position(), Vector2(7, 7));
	EXPECT_EQ(copy->get_device(), 5);
	EXPECT_EQ(copy->get_window_id(), 9);
	EXPECT_TRUE(copy->is_alt_pressed());
	EXPECT_TRUE(copy->is_meta_pressed());
	EXPECT_EQ(copy->get_button_index(), MouseButton::RIGHT);
	EXPECT_TRUE(copy->is_canceled());
	EXPECT_TRUE(copy->is_double_click());
	EXPECT_EQ(copy->get_factor(), 0.25f);
	EXPECT_EQ((int64_t)copy->get_button_mask(), (int64_t)MouseButtonMask::RIGHT);
	EXPECT_EQ((int)copy->get_meta("tag"), 42);
	// The original is untouched.
	EXPECT_EQ(mb->get_position(), Vector2(10, 20));
}

// ---- Mouse motion ----

TEST(InputEventMouseMotionTest, XformedByTransformsPositionAndVectors) {
	Ref<InputEventMouseMotion> mm = make<InputEventMouseMotion>();
	mm->set_position(Vector2(10, 20));
	mm->set_relative(Vector2(1, -1));
	mm->set_velocity(Vector2(3, 0));
	mm->set_global_position(Vector2(7, 7));
	mm->set_screen_relative(Vector2(4, 4));
	mm->set_screen_velocity(Vector2(8, 8));
	mm->set_pressure(0.5f);

	Ref<InputEventMouseMotion> copy = mm->xformed_by(make_xform(Vector2(2, 0), Vector2(0, 2), Vector2(5, 5)), Vector2(1, 1));
	EXPECT_EQ(copy->get_position(), Vector2(27, 47));
	EXPECT_EQ(copy->get_relative(), Vector2(2, -2));
	EXPECT_EQ(copy->get_velocity(), Vector2(6, 0));
	EXPECT_EQ(copy->get_global_position(), Vector2(7, 7));
	EXPECT_EQ(copy->get_screen_relative(), Vector2(4, 4));
	EXPECT_EQ(copy->get_screen_velocity(), Vector2(8, 8));
	EXPECT_EQ(copy->get_pressure(), 0.5f);
	EXPECT_FALSE(copy->is_pressed());
}

TEST(InputEventMouseMotionTest, AccumulateMergesCompatibleMotions) {
	Ref<InputEventMouseMotion> first = make<InputEventMouseMotion>();
	first->set_relative(Vector2(1, 0));
	first->set_screen_relative(Vector2(1, 0));
	first->set_pressure(0.3f);
	first->set_tilt(Vector2(0.1f, 0.2f));
	Ref<InputEventMouseMotion> second = make<InputEventMouseMotion>();
	second->set_device(3); // Devices are not compared.
	second->set_relative(Vector2(2, 3));
	second->set_screen_relative(Vector2(2, 3));
	second->set_position(Vector2(50, 60));
	second->set_global_position(Vector2(51, 61));
	second->set_velocity(Vector2(9, 9));
	second->set_screen_velocity(Vector2(10, 10));
	second->set_pressure(0.9f);

	ASSERT_TRUE(first->accumulate(second));
	EXPECT_EQ(first->get_relative(), Vector2(3, 3));
	EXPECT_EQ(first->get_screen_relative(), Vector2(3, 3));
	EXPECT_EQ(first->get_position(), Vector2(50, 60));
	EXPECT_EQ(first->get_global_position(), Vector2(51, 61));
	EXPECT_EQ(first->get_velocity(), Vector2(9, 9));
	EXPECT_EQ(first->get_screen_velocity(), Vector2(10, 10));
	EXPECT_EQ(first->get_pressure(), 0.3f);
	EXPECT_EQ(first->get_tilt(), Vector2(0.1f, 0.2f));
	EXPECT_EQ(first->get_device(), 32);

	Ref<InputEventMouseMotion> other_mask = make<InputEventMouseMotion>();
	other_mask->set_button_mask(MouseButtonMask::LEFT);
	EXPECT_FALSE(first->accumulate(other_mask));
	Ref<InputEventMouseMotion> other_window = make<InputEventMouseMotion>();
	other_window->set_window_id(2);
	EXPECT_FALSE(first->accumulate(other_window));
	Ref<InputEventMouseMotion> other_mods = make<InputEventMouseMotion>();
	other_mods->set_ctrl_pressed(true);
	EXPECT_FALSE(first->accumulate(other_mods));
	EXPECT_EQ(first->get_relative(), Vector2(3, 3));

	EXPECT_FALSE(first->accumulate(make<InputEventMouseButton>()));
	EXPECT_FALSE(make<InputEventMouseButton>()->accumulate(make<InputEventMouseButton>()));
}

TEST(InputEventMouseMotionTest, Texts) {
	Ref<InputEventMouseMotion> mm = make<InputEventMouseMotion>();
	mm->set_button_mask(BitField<MouseButtonMask>(7));
	mm->set_pressure(0.5f);
	mm->set_pen_inverted(true);
	mm->set_position(Vector2(1, 2));
	EXPECT_EQ(utf8(mm->to_string()), "InputEventMouseMotion: button_mask=7 (Left Mouse Button) (Middle Mouse Button) (Right Mouse Button), position=((1.0, 2.0)), relative=((0.0, 0.0)), velocity=((0.0, 0.0)), pressure=0.50, tilt=((0.0, 0.0)), pen_inverted=(true)");
	EXPECT_EQ(utf8(mm->as_text()), "Mouse motion at position ((1.0, 2.0)) with velocity ((0.0, 0.0))");
}

// ---- Touch and drag ----

TEST(InputEventScreenTouchTest, TextsAndXform) {
	Ref<InputEventScreenTouch> touch = make<InputEventScreenTouch>();
	touch->set_index(2);
	touch->set_position(Vector2(3, 4));
	touch->set_pressed(true);
	EXPECT_EQ(utf8(touch->as_text()), "Screen touched at ((3.0, 4.0)) with 2 touch points");
	touch->set_canceled(true);
	EXPECT_FALSE(touch->is_pressed());
	EXPECT_EQ(utf8(touch->as_text()), "Screen canceled at ((3.0, 4.0)) with 2 touch points");
	EXPECT_EQ(utf8(touch->to_string()), "InputEventScreenTouch: index=2, pressed=true, canceled=true, position=((3.0, 4.0)), double_tap=false");

	touch->set_device(4);
	touch->set_window_id(6);
	touch->set_meta("m", "v");
	Ref<InputEventScreenTouch> copy = touch->xformed_by(make_xform(Vector2(0, 1), Vector2(-1, 0), Vector2(100, 0)), Vector2(1, 1));
	EXPECT_EQ(copy->get_position(), Vector2(95, 4));
	EXPECT_EQ(copy->get_device(), 4);
	EXPECT_EQ(copy->get_window_id(), 6);
	EXPECT_EQ(copy->get_index(), 2);
	EXPECT_TRUE(copy->is_canceled());
	EXPECT_EQ(utf8(String(copy->get_meta("m"))), "v");

	EXPECT_FALSE(touch->accumulate(make<InputEventScreenTouch>()));
	EXPECT_FALSE(touch->match_for_action(touch, false, 0.0f, nullptr, nullptr, nullptr));
}

TEST(InputEventScreenDragTest, XformAndAccumulate) {
	Ref<InputEventScreenDrag> drag = make<InputEventScreenDrag>();
	drag->set_position(Vector2(10, 0));
	drag->set_relative(Vector2(1, 0));
	drag->set_velocity(Vector2(2, 0));
	drag->set_screen_relative(Vector2(5, 5));
	drag->set_screen_velocity(Vector2(6, 6));
	Ref<InputEventScreenDrag> copy = drag->xformed_by(make_xform(Vector2(0, 1), Vector2(-1, 0), Vector2(100, 0)), Vector2(1, 1));
	EXPECT_EQ(copy->get_position(), Vector2(99, 11));
	EXPECT_EQ(copy->get_relative(), Vector2(0, 1));
	EXPECT_EQ(copy->get_velocity(), Vector2(0, 2));
	EXPECT_EQ(copy->get_screen_relative(), Vector2(5, 5));
	EXPECT_EQ(copy->get_screen_velocity(), Vector2(6, 6));

	Ref<InputEventScreenDrag> first = make<InputEventScreenDrag>();
	first->set_index(2);
	first->set_relative(Vector2(1, 0));
	Ref<InputEventScreenDrag> second = make<InputEventScreenDrag>();
	second->set_index(2);
	second->set_relative(Vector2(2, 1));
	second->set_position(Vector2(8, 9));
	second->set_velocity(Vector2(3, 3));
	ASSERT_TRUE(first->accumulate(second));
	EXPECT_EQ(first->get_relative(), Vector2(3, 1));
	EXPECT_EQ(first->get_position(), Vector2(8, 9));
	EXPECT_EQ(first->get_velocity(), Vector2(3, 3));

	Ref<InputEventScreenDrag> other_finger = make<InputEventScreenDrag>();
	other_finger->set_index(3);
	EXPECT_FALSE(first->accumulate(other_finger));
	EXPECT_EQ(first->get_relative(), Vector2(3, 1));

	first->set_pressure(0.25f);
	EXPECT_EQ(utf8(first->to_string()), "InputEventScreenDrag: index=2, position=((8.0, 9.0)), relative=((3.0, 1.0)), velocity=((3.0, 3.0)), pressure=0.25, tilt=((0.0, 0.0)), pen_inverted=(false)");
	EXPECT_EQ(utf8(first->as_text()), "Screen dragged with 2 touch points at position ((8.0, 9.0)) with velocity of ((3.0, 3.0))");
}

// ---- Gestures ----

TEST(InputEventGestureTest, TextsXformAndNoAccumulation) {
	Ref<InputEventMagnifyGesture> magnify = make<InputEventMagnifyGesture>();
	EXPECT_EQ(utf8(magnify->to_string()), "InputEventMagnifyGesture: factor=1.00, position=((0.0, 0.0))");
	magnify->set_factor(1.5f);
	EXPECT_EQ(utf8(magnify->as_text()), "Magnify Gesture at ((0.0, 0.0)) with factor 1.5");

	Ref<InputEventPanGesture> pan = make<InputEventPanGesture>();
	EXPECT_EQ(utf8(pan->to_string()), "InputEventPanGesture: delta=((0.0, 0.0)), position=((0.0, 0.0))");
	pan->set_position(Vector2(10, 20));
	pan->set_delta(Vector2(1, 0));
	pan->set_shift_pressed(true);
	pan->set_meta("k", 1);
	const Transform2D scale = make_xform(Vector2(2, 0), Vector2(0, 2), Vector2());
	Ref<InputEventPanGesture> moved = pan->xformed_by(scale, Vector2(5, 5));
	EXPECT_NE(moved.ptr(), pan.ptr());
	EXPECT_EQ(moved->get_position(), Vector2(30, 50));
	EXPECT_EQ(moved->get_delta(), Vector2(1, 0));
	EXPECT_TRUE(moved->is_shift_pressed());
	EXPECT_TRUE(moved->has_meta("k"));
	EXPECT_EQ(utf8(pan->as_text()), "Pan Gesture at ((10.0, 20.0)) with delta ((1.0, 0.0))");

	EXPECT_FALSE(pan->accumulate(make<InputEventPanGesture>()));
	EXPECT_FALSE(pan->is_match(pan, false));
}
