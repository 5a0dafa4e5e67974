#include "core/input/input_event_codec.h"

#include "core/input/input_event.h"
#include "core/input/shortcut.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

template <typename T>
Ref<T> make() {
	Ref<T> ref;
	ref.instantiate();
	return ref;
}

Vector<uint8_t> bytes(std::initializer_list<uint8_t> p_bytes) {
	Vector<uint8_t> data;
	for (uint8_t b : p_bytes) {
		data.push_back(b);
	}
	return data;
}

std::vector<uint8_t> as_std(const Vector<uint8_t> &p_data) {
	return std::vector<uint8_t>(p_data.ptr(), p_data.ptr() + p_data.size());
}

// Encodes, checks the record size and decodes into a fresh reference.
template <typename T>
Ref<T> round_trip(const Ref<InputEvent> &p_event, int p_expected_size) {
	Vector<uint8_t> data;
	EXPECT_TRUE(encode_input_event(p_event, data));
	EXPECT_EQ(data.size(), p_expected_size);
	Ref<InputEvent> decoded;
	decode_input_event(data, decoded);
	Ref<T> typed = decoded;
	EXPECT_TRUE(typed.is_valid());
	return typed;
}

void set_all_modifiers(InputEventWithModifiers &r_event) {
	r_event.set_shift_pressed(true);
	r_event.set_ctrl_pressed(true);
	r_event.set_alt_pressed(true);
	r_event.set_meta_pressed(true);
}

void expect_all_modifiers(const InputEventWithModifiers &p_event) {
	EXPECT_TRUE(p_event.is_shift_pressed());
	EXPECT_TRUE(p_event.is_ctrl_pressed());
	EXPECT_TRUE(p_event.is_alt_pressed());
	EXPECT_TRUE(p_event.is_meta_pressed());
}

} // namespace

TEST(InputEventCodec, KeyRecordLayoutAndRoundTrip) {
	Ref<InputEventKey> key = make<InputEventKey>();
	set_all_modifiers(*key);
	key->set_echo(true);
	key->set_pressed(true);
	key->set_keycode(Key::A);
	key->set_physical_keycode(Key::ESCAPE);
	key->set_key_label(Key::SECTION);
	key->set_unicode(0x1F600);
	key->set_location(KeyLocation::RIGHT);
	key->set_device(3);
	key->set_window_id(7);

	Vector<uint8_t> data;
	ASSERT_TRUE(encode_input_event(key, data));
	EXPECT_EQ(as_std(data), (std::vector<uint8_t>{ 0, 0x3F, // kind, shift|ctrl|alt|meta|echo|pressed
									0x41, 0, 0, 0, // keycode
									0x01, 0, 0x40, 0, // physical keycode
									0xA7, 0, 0, 0, // key label
									0x00, 0xF6, 0x01, 0, // unicode
									2 })); // location

	Ref<InputEvent> decoded;
	decode_input_event(data, decoded);
	Ref<InputEventKey> back = decoded;
	ASSERT_TRUE(back.is_valid());
	expect_all_modifiers(*back);
	EXPECT_TRUE(back->is_echo());
	EXPECT_TRUE(back->is_pressed());
	EXPECT_EQ(back->get_keycode(), Key::A);
	EXPECT_EQ(back->get_physical_keycode(), Key::ESCAPE);
	EXPECT_EQ(back->get_key_label(), Key::SECTION);
	EXPECT_EQ(back->get_unicode(), char32_t(0x1F600));
	EXPECT_EQ(back->get_location(), KeyLocation::RIGHT);
	// Not carried: device, window, autoremap.
	EXPECT_EQ(back->get_device(), InputEvent::DEVICE_ID_KEYBOARD);
	EXPECT_EQ(back->get_window_id(), 0);
	EXPECT_FALSE(back->is_command_or_control_autoremap());
}

TEST(InputEventCodec, KeyWithoutFlagsDecodesReleased) {
	Ref<InputEventKey> key = make<InputEventKey>();
	key->set_keycode(Key::F35);
	Ref<InputEventKey> back = round_trip<InputEventKey>(key, 19);
	ASSERT_TRUE(back.is_valid());
	EXPECT_FALSE(back->is_pressed());
	EXPECT_FALSE(back->is_echo());
	EXPECT_FALSE(back->is_shift_pressed());
	EXPECT_FALSE(back->is_meta_pressed());
	EXPECT_EQ(back->get_keycode(), Key::F35);
}

TEST(InputEventCodec, CanceledPressIsNotCarried) {
	Ref<InputEventMouseButton> mb = make<InputEventMouseButton>();
	mb->set_pressed(true);
	mb->set_canceled(true);
	Vector<uint8_t> data;
	ASSERT_TRUE(encode_input_event(mb, data));
	EXPECT_EQ(data[1] & 32, 0);
	Ref<InputEventMouseButton> back = round_trip<InputEventMouseButton>(mb, 12);
	ASSERT_TRUE(back.is_valid());
	EXPECT_FALSE(back->is_pressed());
	EXPECT_FALSE(back->is_canceled());
}

TEST(InputEventCodec, MouseButtonRoundTripAndDerivedValues) {
	Ref<InputEventMouseButton> mb = make<InputEventMouseButton>();
	mb->set_alt_pressed(true);
	mb->set_pressed(true);
	mb->set_double_click(true);
	mb->set_button_index(MouseButton::XBUTTON2);
	mb->set_position(Vector2(12.5f, -3.25f));
	mb->set_global_position(Vector2(900, 800));
	mb->set_factor(0.5f);
	mb->set_device(3);
	mb->set_button_mask(BitField<MouseButtonMask>(int64_t(MouseButtonMask::LEFT) | int64_t(MouseButtonMask::MB_XBUTTON1) | int64_t(MouseButtonMask::MB_XBUTTON2)));

	Vector<uint8_t> data;
	ASSERT_TRUE(encode_input_event(mb, data));
	EXPECT_EQ(as_std(data), (std::vector<uint8_t>{ 1, 0x64, 9, 0x00, 0x00, 0x48, 0x41, 0x00, 0x00, 0x50, 0xC0, 0x81 }));

	Ref<InputEventMouseButton> back = round_trip<InputEventMouseButton>(mb, 12);
	ASSERT_TRUE(back.is_valid());
	EXPECT_TRUE(back->is_alt_pressed());
	EXPECT_FALSE(back->is_shift_pressed());
	EXPECT_TRUE(back->is_pressed());
	EXPECT_TRUE(back->is_double_click());
	EXPECT_EQ(back->get_button_index(), MouseButton::XBUTTON2);
	EXPECT_EQ(back->get_position(), Vector2(12.5f, -3.25f));
	EXPECT_EQ(back->get_global_position(), Vector2(12.5f, -3.25f));
	EXPECT_FLOAT_EQ(back->get_factor(), 1.0f);
	EXPECT_EQ(back->get_device(), InputEvent::DEVICE_ID_MOUSE);
	// The extra-button-2 bit (256) does not fit the byte.
	EXPECT_EQ(int64_t(back->get_button_mask()), int64_t(MouseButtonMask::LEFT) | int64_t(MouseButtonMask::MB_XBUTTON1));

	mb->set_button_mask(BitField<MouseButtonMask>(int64_t(255)));
	back = round_trip<InputEventMouseButton>(mb, 12);
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(int64_t(back->get_button_mask()), 255);
}

TEST(InputEventCodec, MouseMotionRoundTrip) {
	Ref<InputEventMouseMotion> mm = make<InputEventMouseMotion>();
	mm->set_ctrl_pressed(true);
	mm->set_pen_inverted(true);
	mm->set_position(Vector2(1, 2));
	mm->set_global_position(Vector2(100, 200));
	mm->set_pressure(0.75f);
	mm->set_tilt(Vector2(-0.5f, 0.25f));
	mm->set_relative(Vector2(3, -4));
	mm->set_screen_relative(Vector2(30, -40));
	mm->set_button_mask(BitField<MouseButtonMask>(MouseButtonMask::RIGHT));
	mm->set_device(3);

	Vector<uint8_t> data;
	ASSERT_TRUE(encode_input_event(mm, data));
	ASSERT_EQ(data.size(), 31);
	EXPECT_EQ(data[0], 2);
	EXPECT_EQ(data[1], 0x82);
	EXPECT_EQ(data[30], 2);

	Ref<InputEventMouseMotion> back = round_trip<InputEventMouseMotion>(mm, 31);
	ASSERT_TRUE(back.is_valid());
	EXPECT_TRUE(back->is_ctrl_pressed());
	EXPECT_FALSE(back->is_alt_pressed());
	EXPECT_TRUE(back->get_pen_inverted());
	EXPECT_EQ(back->get_position(), Vector2(1, 2));
	EXPECT_EQ(back->get_global_position(), Vector2(1, 2));
	EXPECT_FLOAT_EQ(back->get_pressure(), 0.75f);
	EXPECT_EQ(back->get_tilt(), Vector2(-0.5f, 0.25f));
	EXPECT_EQ(back->get_relative(), Vector2(3, -4));
	EXPECT_EQ(back->get_screen_relative(), Vector2(3, -4));
	EXPECT_EQ(int64_t(back->get_button_mask()), int64_t(MouseButtonMask::RIGHT));
	EXPECT_EQ(back->get_device(), InputEvent::DEVICE_ID_MOUSE);
}

TEST(InputEventCodec, JoypadDeviceIsSignExtended) {
	const int32_t devices[] = { -1, 0, 5, INT32_MAX, INT32_MIN };
	for (int32_t device : devices) {
		SCOPED_TRACE(device);
		Ref<InputEventJoypadButton> jb = InputEventJoypadButton::create_reference(JoyButton::START, device);
		jb->set_pressed(true);
		Vector<uint8_t> data;
		ASSERT_TRUE(encode_input_event(jb, data));
		ASSERT_EQ(data.size(), 11);
		EXPECT_EQ(data[1], 32);
		const uint64_t expected = uint64_t(int64_t(device));
		for (int i = 0; i < 8; i++) {
			EXPECT_EQ(data[2 + i], uint8_t(expected >> (8 * i)));
		}
		Ref<InputEventJoypadButton> back = round_trip<InputEventJoypadButton>(jb, 11);
		ASSERT_TRUE(back.is_valid());
		EXPECT_EQ(back->get_device(), device);
		EXPECT_TRUE(back->is_pressed());
		EXPECT_EQ(back->get_button_index(), JoyButton::START);

		Ref<InputEventJoypadMotion> jm = InputEventJoypadMotion::create_reference(JoyAxis::TRIGGER_RIGHT, 0.25f, device);
		Ref<InputEventJoypadMotion> mback = round_trip<InputEventJoypadMotion>(jm, 14);
		ASSERT_TRUE(mback.is_valid());
		EXPECT_EQ(mback->get_device(), device);
		EXPECT_EQ(mback->get_axis(), JoyAxis::TRIGGER_RIGHT);
		EXPECT_FLOAT_EQ(mback->get_axis_value(), 0.25f);
	}
}

TEST(InputEventCodec, JoypadAxisValueSetsPressed) {
	const struct {
		float value;
		bool pressed;
	} cases[] = { { -0.7f, true }, { 0.3f, false }, { 0.5f, true }, { -0.49f, false } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.value);
		Ref<InputEventJoypadMotion> jm = InputEventJoypadMotion::create_reference(JoyAxis::LEFT_Y, c.value, 2);
		Ref<InputEventJoypadMotion> back = round_trip<InputEventJoypadMotion>(jm, 14);
		ASSERT_TRUE(back.is_valid());
		EXPECT_FLOAT_EQ(back->get_axis_value(), c.value);
		EXPECT_EQ(back->is_pressed(), c.pressed);
	}
}

TEST(InputEventCodec, InvalidJoypadIndicesGoThroughTheSetters) {
	Ref<InputEventJoypadMotion> jm = make<InputEventJoypadMotion>();
	jm->set_axis(JoyAxis::INVALID);
	jm->set_axis_value(1.0f);
	Vector<uint8_t> data;
	ASSERT_TRUE(encode_input_event(jm, data));
	EXPECT_EQ(data[9], 255);

	ErrorCapture capture;
	Ref<InputEvent> decoded;
	decode_input_event(data, decoded);
	Ref<InputEventJoypadMotion> back = decoded;
	ASSERT_TRUE(back.is_valid());
	// The axis setter refuses 255 and the axis keeps its default; the
	// value after it is still read.
	EXPECT_EQ(back->get_axis(), JoyAxis::LEFT_X);
	EXPECT_FLOAT_EQ(back->get_axis_value(), 1.0f);
	EXPECT_EQ(capture.reports().size(), 1u);

	Ref<InputEventJoypadButton> jb = InputEventJoypadButton::create_reference(JoyButton::INVALID, 0);
	Ref<InputEventJoypadButton> bback = round_trip<InputEventJoypadButton>(jb, 11);
	ASSERT_TRUE(bback.is_valid());
	EXPECT_EQ(bback->get_button_index(), JoyButton(255));
}

TEST(InputEventCodec, GesturesRoundTrip) {
	Ref<InputEventMagnifyGesture> mg = make<InputEventMagnifyGesture>();
	mg->set_shift_pressed(true);
	mg->set_meta_pressed(true);
	mg->set_position(Vector2(5, 6));
	mg->set_factor(1.5f);
	mg->set_device(9);
	Ref<InputEventMagnifyGesture> mback = round_trip<InputEventMagnifyGesture>(mg, 14);
	ASSERT_TRUE(mback.is_valid());
	EXPECT_TRUE(mback->is_shift_pressed());
	EXPECT_TRUE(mback->is_meta_pressed());
	EXPECT_FALSE(mback->is_ctrl_pressed());
	EXPECT_EQ(mback->get_position(), Vector2(5, 6));
	EXPECT_FLOAT_EQ(mback->get_factor(), 1.5f);
	EXPECT_EQ(mback->get_device(), 0);

	Ref<InputEventPanGesture> pg = make<InputEventPanGesture>();
	set_all_modifiers(*pg);
	pg->set_position(Vector2(-1, 0.125f));
	pg->set_delta(Vector2(8, -9));
	Vector<uint8_t> data;
	ASSERT_TRUE(encode_input_event(pg, data));
	EXPECT_EQ(as_std(data), (std::vector<uint8_t>{ 8, 0x0F, 0x00, 0x00, 0x80, 0xBF, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x10, 0xC1 }));
	Ref<InputEventPanGesture> pback = round_trip<InputEventPanGesture>(pg, 18);
	ASSERT_TRUE(pback.is_valid());
	expect_all_modifiers(*pback);
	EXPECT_EQ(pback->get_position(), Vector2(-1, 0.125f));
	EXPECT_EQ(pback->get_delta(), Vector2(8, -9));
}

TEST(InputEventCodec, KindsWithoutRecordAreNotEncoded) {
	Ref<InputEventShortcut> shortcut = make<InputEventShortcut>();
	const Ref<InputEvent> events[] = {
		make<InputEventScreenTouch>(),
		make<InputEventScreenDrag>(),
		make<InputEventMIDI>(),
		shortcut,
		make<InputEventAction>(),
	};
	for (const Ref<InputEvent> &event : events) {
		SCOPED_TRACE(event->get_type_code());
		ErrorCapture capture;
		Vector<uint8_t> data = bytes({ 1, 2, 3 });
		EXPECT_FALSE(encode_input_event(event, data));
		EXPECT_EQ(as_std(data), (std::vector<uint8_t>{ 1, 2, 3 }));
		EXPECT_TRUE(capture.reports().empty());
	}
}

TEST(InputEventCodec, UnknownKindWarnsAndKeepsTarget) {
	const uint8_t codes[] = { 5, 6, 9, 10, 11, 200, 255 };
	for (uint8_t code : codes) {
		SCOPED_TRACE(int(code));
		Ref<InputEventKey> previous = make<InputEventKey>();
		Ref<InputEvent> target = previous;
		ErrorCapture capture;
		Vector<uint8_t> data;
		data.resize(40);
		memset(data.ptrw(), 0, 40);
		data.write[0] = code;
		decode_input_event(data, target);
		EXPECT_EQ(target.ptr(), previous.ptr());
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].type, ERR_HANDLER_WARNING);
		EXPECT_EQ(capture.reports()[0].text(), "Unknown event type " + std::to_string(code) + ".");
	}
}

TEST(InputEventCodec, ShortOrEmptyRecordsAreRefused) {
	Ref<InputEventMouseMotion> mm = make<InputEventMouseMotion>();
	Vector<uint8_t> full;
	ASSERT_TRUE(encode_input_event(mm, full));

	for (int size = 0; size < full.size(); size++) {
		SCOPED_TRACE(size);
		Vector<uint8_t> data = full;
		data.resize(size);
		Ref<InputEventKey> previous = make<InputEventKey>();
		Ref<InputEvent> target = previous;
		ErrorCapture capture;
		decode_input_event(data, target);
		EXPECT_EQ(target.ptr(), previous.ptr());
		EXPECT_EQ(capture.reports().size(), 1u);
	}

	ErrorCapture capture;
	Vector<uint8_t> data;
	EXPECT_FALSE(encode_input_event(Ref<InputEvent>(), data));
	EXPECT_TRUE(data.is_empty());
}

TEST(InputEventCodec, TrailingBytesAreIgnoredAndSharedStorageIsKept) {
	Ref<InputEventJoypadButton> jb = InputEventJoypadButton::create_reference(JoyButton::B, 4);
	Vector<uint8_t> original = bytes({ 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9 });
	Vector<uint8_t> shared = original;
	ASSERT_TRUE(encode_input_event(jb, shared));
	EXPECT_EQ(shared.size(), 11);
	EXPECT_EQ(original.size(), 20);
	for (int i = 0; i < original.size(); i++) {
		EXPECT_EQ(original[i], 9);
	}

	Vector<uint8_t> padded = shared;
	padded.push_back(0xAA);
	padded.push_back(0xBB);
	Ref<InputEvent> decoded;
	decode_input_event(padded, decoded);
	Ref<InputEventJoypadButton> back = decoded;
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(back->get_device(), 4);
	EXPECT_EQ(back->get_button_index(), JoyButton::B);
}
