#include "core/input/input_event.h"

#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/os/midi_driver.h"
#include "core/variant/callable_function.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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

} // namespace

// ---- Joypad ----

TEST(InputEventJoypadMotionTest, PressedFollowsTheValueAndAxisIsRangeChecked) {
	Ref<InputEventJoypadMotion> jm = make<InputEventJoypadMotion>();
	jm->set_axis_value(0.5f);
	EXPECT_TRUE(jm->is_pressed());
	jm->set_axis_value(-0.5f);
	EXPECT_TRUE(jm->is_pressed());
	jm->set_axis_value(0.49f);
	EXPECT_FALSE(jm->is_pressed());

	jm->set_axis(JoyAxis::MAX);
	EXPECT_EQ(jm->get_axis(), JoyAxis::MAX);
	ErrorCapture capture;
	jm->set_axis((JoyAxis)11);
	jm->set_axis((JoyAxis)-2);
	EXPECT_EQ(jm->get_axis(), JoyAxis::MAX);
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_axis < JoyAxis::INVALID || p_axis > JoyAxis::MAX\" is true.");
	EXPECT_EQ(capture.reports()[0].function, "set_axis");

	capture.clear();
	Ref<InputEventJoypadMotion> ref = InputEventJoypadMotion::create_reference((JoyAxis)11, 0.75f, 3);
	EXPECT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(ref->get_axis(), JoyAxis::LEFT_X);
	EXPECT_EQ(ref->get_axis_value(), 0.75f);
	EXPECT_EQ(ref->get_device(), 3);
}

TEST(InputEventJoypadMotionTest, MatchWithDeadzoneAndDirection) {
	struct Case {
		float stored;
		float incoming;
		float deadzone;
		bool exact;
		bool match;
		bool pressed;
		float strength;
		float raw;
	};
	const Case cases[] = {
		{ 1.0f, 0.0f, 0.2f, false, true, false, 0.0f, 0.0f },
		{ 1.0f, 0.0f, 0.0f, false, true, true, 0.0f, 0.0f },
		{ -1.0f, -0.6f, 0.2f, false, true, true, 0.5f, 0.6f },
		{ -1.0f, -1.0f, 1.0f, false, true, true, 1.0f, 1.0f },
		{ -1.0f, 0.8f, 0.2f, false, true, false, 0.0f, 0.0f },
		{ -1.0f, 0.8f, 0.2f, true, false, false, 0.0f, 0.0f },
		{ 1.0f, 0.1f, 0.2f, false, true, false, 0.0f, 0.1f },
	};
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		const Case &c = cases[i];
		SCOPED_TRACE(i);
		Ref<InputEventJoypadMotion> stored = InputEventJoypadMotion::create_reference(JoyAxis::LEFT_Y, c.stored);
		Ref<InputEventJoypadMotion> incoming = InputEventJoypadMotion::create_reference(JoyAxis::LEFT_Y, c.incoming, 0);
		bool pressed = !c.pressed;
		float strength = -1.0f;
		float raw = -1.0f;
		EXPECT_EQ(stored->match_for_action(incoming, c.exact, c.deadzone, &pressed, &strength, &raw), c.match);
		if (c.match) {
			EXPECT_EQ(pressed, c.pressed);
			EXPECT_NEAR(strength, c.strength, 1e-5);
			EXPECT_NEAR(raw, c.raw, 1e-5);
		} else {
			EXPECT_EQ(strength, -1.0f);
		}
	}
	Ref<InputEventJoypadMotion> other_axis = InputEventJoypadMotion::create_reference(JoyAxis::LEFT_X, 1.0f);
	EXPECT_FALSE(InputEventJoypadMotion::create_reference(JoyAxis::LEFT_Y, 1.0f)->is_match(other_axis, false));
	EXPECT_FALSE(InputEventJoypadMotion::create_reference(JoyAxis::LEFT_X, 1.0f)->is_match(InputEventJoypadMotion::create_reference(JoyAxis::LEFT_X, -1.0f), true));
}

TEST(InputEventJoypadButtonTest, MatchAndTexts) {
	Ref<InputEventJoypadButton> stored = InputEventJoypadButton::create_reference(JoyButton::B);
	EXPECT_EQ(stored->get_device(), -1);
	Ref<InputEventJoypadButton> incoming = InputEventJoypadButton::create_reference(JoyButton::B, 0);
	incoming->set_pressed(true);
	bool pressed = false;
	float strength = 0.0f;
	EXPECT_TRUE(stored->match_for_action(incoming, true, 0.9f, &pressed, &strength, nullptr));
	EXPECT_TRUE(pressed);
	EXPECT_EQ(strength, 1.0f);

	incoming->set_pressed(false);
	EXPECT_TRUE(stored->match_for_action(incoming, false, 0.0f, &pressed, &strength, nullptr));
	EXPECT_FALSE(pressed);
	EXPECT_EQ(strength, 0.0f);
	EXPECT_FALSE(stored->match_for_action(InputEventJoypadMotion::create_reference((JoyAxis)1, 1.0f), false, 0, nullptr, nullptr, nullptr));
	EXPECT_FALSE(stored->is_match(make<InputEventKey>(), false));

	Ref<InputEventJoypadButton> b0 = make<InputEventJoypadButton>();
	EXPECT_EQ(utf8(b0->as_text()), "Joypad Button 0 (Bottom Action, Sony Cross, Xbox A, Nintendo B)");
	b0->set_button_index((JoyButton)21);
	EXPECT_EQ(utf8(b0->as_text()), "Joypad Button 21 ()");
	b0->set_button_index((JoyButton)26);
	EXPECT_EQ(utf8(b0->as_text()), "Joypad Button 26");
	b0->set_pressure(0.5f);
	EXPECT_EQ(utf8(b0->as_text()), "Joypad Button 26, Pressure: 0.5");
	b0->set_pressed(true);
	EXPECT_EQ(utf8(b0->to_string()), "InputEventJoypadButton: button_index=26, pressed=true, pressure=0.50");

	Ref<InputEventJoypadMotion> jm = InputEventJoypadMotion::create_reference((JoyAxis)-1, 0.25f);
	EXPECT_EQ(utf8(jm->as_text()), "Joypad Motion on Axis -1 (Unknown Joypad Axis) with Value 0.25");
	jm->set_axis(JoyAxis::TRIGGER_LEFT);
	EXPECT_EQ(utf8(jm->as_text()), "Joypad Motion on Axis 4 (Joystick 2 X-Axis, Left Trigger, Sony L2, Xbox LT) with Value 0.25");
	EXPECT_EQ(utf8(jm->to_string()), "InputEventJoypadMotion: axis=4, axis_value=0.25");
}

// ---- Actions ----

TEST(InputEventActionTest, DefaultsStrengthClampAndTexts) {
	Ref<InputEventAction> action = make<InputEventAction>();
	EXPECT_EQ(action->get_strength(), 1.0f);
	EXPECT_EQ(action->get_event_index(), -1);
	EXPECT_EQ(utf8(action->to_string()), "InputEventAction: action=\"\", pressed=false");

	const float strengths[][2] = { { 1.5f, 1.0f }, { -0.2f, 0.0f }, { 0.25f, 0.25f } };
	for (const auto &s : strengths) {
		action->set_strength(s[0]);
		EXPECT_EQ(action->get_strength(), s[1]);
	}
	action->set_strength(NAN);
	EXPECT_TRUE(std::isnan(action->get_strength()));
	action->set_event_index(99);
	EXPECT_EQ(action->get_event_index(), 99);

	action->set_action("jump");
	action->set_pressed(true);
	EXPECT_EQ(utf8(action->to_string()), "InputEventAction: action=\"jump\", pressed=true");
	EXPECT_TRUE(action->matches_action_name("jump"));
	EXPECT_FALSE(action->matches_action_name("Jump"));
}

TEST(InputEventActionTest, MatchForActionUsesNamesAndPressedState) {
	Ref<InputEventAction> stored = make<InputEventAction>();
	stored->set_action("fire");
	Ref<InputEventAction> incoming = make<InputEventAction>();
	incoming->set_action("fire");
	incoming->set_pressed(true);
	incoming->set_strength(0.3f);
	bool pressed = false;
	float strength = 0.0f;
	float raw = 0.0f;
	EXPECT_TRUE(stored->match_for_action(incoming, false, 0.5f, &pressed, &strength, &raw));
	EXPECT_TRUE(pressed);
	EXPECT_EQ(strength, 1.0f);
	EXPECT_EQ(raw, 1.0f);

	incoming->set_action("other");
	strength = -1.0f;
	EXPECT_FALSE(stored->match_for_action(incoming, false, 0.5f, nullptr, &strength, nullptr));
	EXPECT_FALSE(stored->match_for_action(make<InputEventKey>(), false, 0.5f, nullptr, &strength, nullptr));
	EXPECT_EQ(strength, -1.0f);
}

TEST(InputEventActionTest, TextAndIsMatchGoThroughTheInputMap) {
	InputMap map;
	Ref<InputEventAction> action = make<InputEventAction>();
	action->set_action("jump");
	EXPECT_EQ(utf8(action->as_text()), "");

	map.add_action("jump");
	EXPECT_EQ(utf8(action->as_text()), "");
	Ref<InputEventKey> space = InputEventKey::create_reference(Key::SPACE);
	map.action_add_event("jump", space);
	EXPECT_EQ(utf8(action->as_text()), "Space");

	Ref<InputEventKey> incoming = InputEventKey::create_reference(Key::SPACE);
	incoming->set_device(InputEvent::DEVICE_ID_KEYBOARD);
	EXPECT_TRUE(action->is_match(incoming, false));
	EXPECT_FALSE(action->is_match(Ref<InputEvent>(), false));

	Ref<InputEventAction> missing = make<InputEventAction>();
	missing->set_action("nope");
	ErrorCapture capture;
	EXPECT_FALSE(missing->is_match(incoming, false));
	EXPECT_EQ(capture.reports().size(), 1u);
}

// ---- Shortcut events ----

TEST(InputEventShortcutTest, PressedAndTexts) {
	Ref<InputEventShortcut> event = make<InputEventShortcut>();
	EXPECT_TRUE(event->is_pressed());
	EXPECT_TRUE(event->get_shortcut().is_null());

	{
		ErrorCapture capture;
		EXPECT_EQ(utf8(event->as_text()), "None");
		EXPECT_EQ(utf8(event->to_string()), "None");
		ASSERT_EQ(capture.reports().size(), 2u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"shortcut.is_null()\" is true. Returning: \"None\"");
		EXPECT_EQ(capture.reports()[0].function, "as_text");
	}

	Ref<Shortcut> shortcut = make<Shortcut>();
	int changes = 0;
	event->connect_changed(callable_function("count", [&changes]() { changes++; }));
	event->set_shortcut(shortcut);
	event->set_shortcut(shortcut);
	EXPECT_EQ(changes, 2);
	EXPECT_EQ(utf8(event->as_text()), "Input Event with Shortcut=None");
	EXPECT_EQ(utf8(event->to_string()), "InputEventShortcut: shortcut=None");

	Ref<InputEventShortcut> other = make<InputEventShortcut>();
	other->set_shortcut(shortcut);
	EXPECT_FALSE(event->is_match(other, false));
	EXPECT_EQ(event->xformed_by(Transform2D()).ptr(), event.ptr());
	event->set_shortcut(Ref<Shortcut>());
	EXPECT_EQ(changes, 3);
}

// ---- MIDI ----

TEST(InputEventMIDITest, Texts) {
	Ref<InputEventMIDI> midi = make<InputEventMIDI>();
	EXPECT_EQ(utf8(midi->to_string()), "InputEventMIDI: channel=0, message=0, pitch=0, velocity=0, pressure=0, controller_number=0, controller_value=0, instrument=0");
	midi->set_channel(2);
	midi->set_message(MIDIMessage::NOTE_ON);
	midi->set_pitch(60);
	midi->set_velocity(100);
	EXPECT_EQ(utf8(midi->to_string()), "InputEventMIDI: Note On: channel=2, pitch=60, velocity=100");
	EXPECT_EQ(utf8(midi->as_text()), "MIDI Input on Channel=2 Message=9");
	midi->set_message((MIDIMessage)12);
	midi->set_instrument(5);
	EXPECT_EQ(utf8(midi->to_string()), "InputEventMIDI: channel=2, message=12, pitch=60, velocity=100, pressure=0, controller_number=0, controller_value=0, instrument=5");
}

namespace {

std::vector<Ref<InputEventMIDI>> received_midi;

void receive_midi(const Ref<InputEvent> &p_event) {
	received_midi.push_back(p_event);
}

class MIDIParserTest : public ::testing::Test {
protected:
	MIDIDriver::Parser parser{ 3 };

	void SetUp() override {
		received_midi.clear();
		MIDIDriver::event_receiver = &receive_midi;
	}
	void TearDown() override {
		MIDIDriver::event_receiver = nullptr;
		received_midi.clear();
	}
	void feed(std::initializer_list<uint8_t> p_bytes) {
		for (uint8_t b : p_bytes) {
			parser.feed_byte(b);
		}
	}
};

} // namespace

TEST_F(MIDIParserTest, NoteOnAndRunningStatus) {
	feed({ 0x90, 0x3C, 0x64, 0x3E, 0x64 });
	ASSERT_EQ(received_midi.size(), 2u);
	EXPECT_EQ(received_midi[0]->get_message(), MIDIMessage::NOTE_ON);
	EXPECT_EQ(received_midi[0]->get_channel(), 0);
	EXPECT_EQ(received_midi[0]->get_pitch(), 60);
	EXPECT_EQ(received_midi[0]->get_velocity(), 100);
	EXPECT_EQ(received_midi[0]->get_device(), 3);
	EXPECT_EQ(received_midi[1]->get_pitch(), 0x3E);
}

TEST_F(MIDIParserTest, RealTimeInsideAMessageAndSysExSkipping) {
	feed({ 0x90, 0x3C, 0xF8, 0x64 });
	ASSERT_EQ(received_midi.size(), 2u);
	EXPECT_EQ(received_midi[0]->get_message(), MIDIMessage::TIMING_CLOCK);
	EXPECT_EQ(received_midi[1]->get_message(), MIDIMessage::NOTE_ON);
	EXPECT_EQ(received_midi[1]->get_velocity(), 100);

	received_midi.clear();
	feed({ 0xF0, 0x7E, 0x01, 0xF7, 0x91, 0x3C, 0x64 });
	ASSERT_EQ(received_midi.size(), 1u);
	EXPECT_EQ(received_midi[0]->get_channel(), 1);
}

TEST_F(MIDIParserTest, PitchBendSystemCommonAndStrayData) {
	feed({ 0x40 }); // Data before any status.
	EXPECT_TRUE(received_midi.empty());

	feed({ 0xE3, 0x00, 0x40 });
	ASSERT_EQ(received_midi.size(), 1u);
	EXPECT_EQ(received_midi[0]->get_message(), MIDIMessage::PITCH_BEND);
	EXPECT_EQ(received_midi[0]->get_channel(), 3);
	EXPECT_EQ(received_midi[0]->get_pitch(), 8192);
	EXPECT_EQ(utf8(received_midi[0]->to_string()), "InputEventMIDI: Pitch Bend: channel=3, pitch=8192");

	received_midi.clear();
	feed({ 0xF2, 0x10, 0x20, 0x30 });
	ASSERT_EQ(received_midi.size(), 1u);
	EXPECT_EQ(received_midi[0]->get_message(), MIDIMessage::SONG_POSITION_POINTER);
	EXPECT_EQ(received_midi[0]->get_pitch(), 0);

	received_midi.clear();
	feed({ 0xF6, 0xF4, 0xF5 });
	ASSERT_EQ(received_midi.size(), 3u);
	EXPECT_EQ(received_midi[0]->get_message(), MIDIMessage::TUNE_REQUEST);
	EXPECT_EQ((int)received_midi[1]->get_message(), 0xF4);
	EXPECT_EQ((int)received_midi[2]->get_message(), 0xF5);
}

TEST_F(MIDIParserTest, SendEventRefusesShortMessages) {
	const uint8_t data[1] = { 0x3C };
	ErrorCapture capture;
	MIDIDriver::send_event(0, 0x90, data, 1);
	EXPECT_TRUE(received_midi.empty());
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_data_len < Parser::expected_data(msg)\" is true.");
}
