#pragma once

#include "core/input/input_enums.h"
#include "core/input/shortcut.h"
#include "core/io/resource.h"
#include "core/math/transform_2d.h"
#include "core/math/vector2.h"
#include "core/os/keyboard.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"

// The kind numbers that get_type_code answers; the event codec writes them as
// its record type byte, so the values are fixed.
enum InputEventType : int32_t {
	INPUT_EVENT_TYPE_NONE = -1,
	INPUT_EVENT_TYPE_KEY = 0,
	INPUT_EVENT_TYPE_MOUSE_BUTTON = 1,
	INPUT_EVENT_TYPE_MOUSE_MOTION = 2,
	INPUT_EVENT_TYPE_JOYPAD_MOTION = 3,
	INPUT_EVENT_TYPE_JOYPAD_BUTTON = 4,
	INPUT_EVENT_TYPE_SCREEN_TOUCH = 5,
	INPUT_EVENT_TYPE_SCREEN_DRAG = 6,
	INPUT_EVENT_TYPE_MAGNIFY_GESTURE = 7,
	INPUT_EVENT_TYPE_PAN_GESTURE = 8,
	INPUT_EVENT_TYPE_MIDI = 9,
	INPUT_EVENT_TYPE_SHORTCUT = 10,
	INPUT_EVENT_TYPE_ACTION = 11,
};

// The base of every input event. Events are resources so that actions and
// shortcuts can store them; they always travel by Ref.
class InputEvent : public Resource {
	NRCLASS(InputEvent, Resource);

	int32_t device = 0;

protected:
	bool canceled = false;
	bool pressed = false;

	static void _bind_methods();

public:
	static constexpr int DEVICE_ID_EMULATION = -1;
	// Events the engine fabricates itself (re-sent pointer motion, viewport
	// events); not bound for scripts.
	static constexpr int DEVICE_ID_SYNTHETIC = -2;
	static constexpr int DEVICE_ID_KEYBOARD = 16;
	static constexpr int DEVICE_ID_MOUSE = 32;

	void set_device(int32_t p_device);
	int32_t get_device() const;

	bool is_action(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_pressed(const StringName &p_action, bool p_allow_echo = false, bool p_exact_match = false) const;
	bool is_action_released(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_strength(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_raw_strength(const StringName &p_action, bool p_exact_match = false) const;

	bool is_canceled() const;
	bool is_pressed() const;
	bool is_released() const;

	virtual bool is_echo() const;
	virtual String as_text() const = 0;
	virtual Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const;
	// Called on the event stored in an action with the incoming event: does
	// the incoming one trigger it, and how strongly. Outputs may be null.
	virtual bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const;
	virtual bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const;
	virtual bool is_action_type() const;
	virtual bool accumulate(const Ref<InputEvent> &p_event);
	virtual int32_t get_type_code() const;

	InputEvent() {}
};

// Adds the id of the window that received the event.
class InputEventFromWindow : public InputEvent {
	NRCLASS(InputEventFromWindow, InputEvent);

	int64_t window_id = 0;

protected:
	static void _bind_methods();

public:
	void set_window_id(int64_t p_id);
	int64_t get_window_id() const;

	InputEventFromWindow() {}
};

// Adds the Shift, Alt, Ctrl and Meta state, and the command-or-control
// remapping that lets one stored event stand for the platform's command key.
class InputEventWithModifiers : public InputEventFromWindow {
	NRCLASS(InputEventWithModifiers, InputEventFromWindow);

	bool command_or_control_autoremap = false;
	bool shift_pressed = false;
	bool alt_pressed = false;
	bool meta_pressed = false;
	bool ctrl_pressed = false;

protected:
	static void _bind_methods();
	void _validate_property(PropertyInfo &p_property) const;

public:
	// Whether the command-or-control modifier means Meta (the Command key)
	// on the platform the engine runs on.
	static bool command_key_is_meta();

	void set_command_or_control_autoremap(bool p_enabled);
	bool is_command_or_control_autoremap() const;
	bool is_command_or_control_pressed() const;

	void set_shift_pressed(bool p_pressed);
	bool is_shift_pressed() const;
	void set_alt_pressed(bool p_pressed);
	bool is_alt_pressed() const;
	void set_ctrl_pressed(bool p_pressed);
	bool is_ctrl_pressed() const;
	void set_meta_pressed(bool p_pressed);
	bool is_meta_pressed() const;

	void copy_modifiers_from(const InputEventWithModifiers &p_event);
	BitField<KeyModifierMask> get_modifiers_mask() const;

	String as_text() const override;
	String default_string_form() const override;

	InputEventWithModifiers() {}
};

class InputEventKey : public InputEventWithModifiers {
	NRCLASS(InputEventKey, InputEventWithModifiers);

	Key keycode = Key::NONE;
	Key physical_keycode = Key::NONE;
	Key key_label = Key::NONE;
	char32_t unicode = 0;
	KeyLocation location = KeyLocation::UNSPECIFIED;
	bool echo = false;

protected:
	static void _bind_methods();

public:
	void set_pressed(bool p_pressed);

	void set_keycode(Key p_keycode);
	Key get_keycode() const;
	void set_physical_keycode(Key p_keycode);
	Key get_physical_keycode() const;
	void set_key_label(Key p_key_label);
	Key get_key_label() const;
	void set_unicode(char32_t p_unicode);
	char32_t get_unicode() const;
	void set_location(KeyLocation p_key_location);
	KeyLocation get_location() const;
	void set_echo(bool p_enable);

	Key get_keycode_with_modifiers() const;
	Key get_physical_keycode_with_modifiers() const;
	Key get_key_label_with_modifiers() const;

	bool is_echo() const override;
	String as_text() const override;
	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override;
	int32_t get_type_code() const override;
	String default_string_form() const override;

	virtual String as_text_physical_keycode() const;
	virtual String as_text_keycode() const;
	virtual String as_text_key_label() const;
	virtual String as_text_location() const;

	// A key event from one code that may carry modifier bits.
	static Ref<InputEventKey> create_reference(Key p_keycode_with_modifier_masks, bool p_physical = false);

	InputEventKey();
};

class InputEventMouse : public InputEventWithModifiers {
	NRCLASS(InputEventMouse, InputEventWithModifiers);

	BitField<MouseButtonMask> button_mask;
	Vector2 pos;
	Vector2 global_pos;

protected:
	static void _bind_methods();

public:
	void set_button_mask(BitField<MouseButtonMask> p_mask);
	BitField<MouseButtonMask> get_button_mask() const;
	void set_position(const Vector2 &p_pos);
	Vector2 get_position() const;
	void set_global_position(const Vector2 &p_global_pos);
	Vector2 get_global_position() const;

	InputEventMouse();
};

class InputEventMouseButton : public InputEventMouse {
	NRCLASS(InputEventMouseButton, InputEventMouse);

	float factor = 1.0f;
	MouseButton button_index = MouseButton::NONE;
	bool double_click = false;

protected:
	static void _bind_methods();

public:
	void set_factor(float p_factor);
	float get_factor() const;
	void set_button_index(MouseButton p_index);
	MouseButton get_button_index() const;
	void set_pressed(bool p_pressed);
	void set_canceled(bool p_canceled);
	void set_double_click(bool p_double_click);
	bool is_double_click() const;

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override;
	String as_text() const override;
	int32_t get_type_code() const override;
	String default_string_form() const override;

	InputEventMouseButton() {}
};

class InputEventMouseMotion : public InputEventMouse {
	NRCLASS(InputEventMouseMotion, InputEventMouse);

	Vector2 tilt;
	float pressure = 0;
	Vector2 relative;
	Vector2 screen_relative;
	Vector2 velocity;
	Vector2 screen_velocity;
	bool pen_inverted = false;

protected:
	static void _bind_methods();

public:
	void set_tilt(const Vector2 &p_tilt);
	Vector2 get_tilt() const;
	void set_pressure(float p_pressure);
	float get_pressure() const;
	void set_pen_inverted(bool p_inverted);
	bool get_pen_inverted() const;
	void set_relative(const Vector2 &p_relative);
	Vector2 get_relative() const;
	void set_screen_relative(const Vector2 &p_relative);
	Vector2 get_screen_relative() const;
	void set_velocity(const Vector2 &p_velocity);
	Vector2 get_velocity() const;
	void set_screen_velocity(const Vector2 &p_velocity);
	Vector2 get_screen_velocity() const;

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	bool accumulate(const Ref<InputEvent> &p_event) override;
	int32_t get_type_code() const override;
	String default_string_form() const override;

	InputEventMouseMotion() {}
};

class InputEventJoypadMotion : public InputEvent {
	NRCLASS(InputEventJoypadMotion, InputEvent);

	JoyAxis axis = JoyAxis::LEFT_X;
	float axis_value = 0;

protected:
	static void _bind_methods();

public:
	void set_axis(JoyAxis p_axis);
	JoyAxis get_axis() const;
	void set_axis_value(float p_value);
	float get_axis_value() const;

	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override;
	String as_text() const override;
	int32_t get_type_code() const override;
	String default_string_form() const override;

	static Ref<InputEventJoypadMotion> create_reference(JoyAxis p_axis, float p_value, int p_device = -1);

	InputEventJoypadMotion() {}
};

class InputEventJoypadButton : public InputEvent {
	NRCLASS(InputEventJoypadButton, InputEvent);

	JoyButton button_index = JoyButton::A;
	float pressure = 0;

protected:
	static void _bind_methods();

public:
	void set_button_index(JoyButton p_index);
	JoyButton get_button_index() const;
	void set_pressed(bool p_pressed);
	void set_pressure(float p_pressure);
	float get_pressure() const;

	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override;
	String as_text() const override;
	int32_t get_type_code() const override;
	String default_string_form() const override;

	static Ref<InputEventJoypadButton> create_reference(JoyButton p_btn_index, int p_device = -1);

	InputEventJoypadButton() {}
};

class InputEventScreenTouch : public InputEventFromWindow {
	NRCLASS(InputEventScreenTouch, InputEventFromWindow);

	int32_t index = 0;
	Vector2 pos;
	bool double_tap = false;

protected:
	static void _bind_methods();

public:
	void set_index(int32_t p_index);
	int32_t get_index() const;
	void set_position(const Vector2 &p_pos);
	Vector2 get_position() const;
	void set_pressed(bool p_pressed);
	void set_canceled(bool p_canceled);
	void set_double_tap(bool p_double_tap);
	bool is_double_tap() const;

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	int32_t get_type_code() const override;
	String default_string_form() const override;

	InputEventScreenTouch() {}
};

class InputEventScreenDrag : public InputEventFromWindow {
	NRCLASS(InputEventScreenDrag, InputEventFromWindow);

	int32_t index = 0;
	Vector2 pos;
	Vector2 relative;
	Vector2 screen_relative;
	Vector2 velocity;
	Vector2 screen_velocity;
	Vector2 tilt;
	float pressure = 0;
	bool pen_inverted = false;

protected:
	static void _bind_methods();

public:
	void set_index(int32_t p_index);
	int32_t get_index() const;
	void set_tilt(const Vector2 &p_tilt);
	Vector2 get_tilt() const;
	void set_pressure(float p_pressure);
	float get_pressure() const;
	void set_pen_inverted(bool p_inverted);
	bool get_pen_inverted() const;
	void set_position(const Vector2 &p_pos);
	Vector2 get_position() const;
	void set_relative(const Vector2 &p_relative);
	Vector2 get_relative() const;
	void set_screen_relative(const Vector2 &p_relative);
	Vector2 get_screen_relative() const;
	void set_velocity(const Vector2 &p_velocity);
	Vector2 get_velocity() const;
	void set_screen_velocity(const Vector2 &p_velocity);
	Vector2 get_screen_velocity() const;

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	bool accumulate(const Ref<InputEvent> &p_event) override;
	int32_t get_type_code() const override;
	String default_string_form() const override;

	InputEventScreenDrag() {}
};

// Stands for an action of the input map instead of a device input.
class InputEventAction : public InputEvent {
	NRCLASS(InputEventAction, InputEvent);

	StringName action;
	float strength = 1.0f;
	int32_t event_index = -1;

protected:
	static void _bind_methods();

public:
	void set_action(const StringName &p_action);
	StringName get_action() const;
	void set_pressed(bool p_pressed);
	void set_strength(float p_strength);
	float get_strength() const;
	void set_event_index(int32_t p_index);
	int32_t get_event_index() const;

	virtual bool matches_action_name(const StringName &p_action) const;

	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override;
	String as_text() const override;
	int32_t get_type_code() const override;
	String default_string_form() const override;

	InputEventAction() {}
};

// Touchpad gestures; the position is where the gesture happens.
class InputEventGesture : public InputEventWithModifiers {
	NRCLASS(InputEventGesture, InputEventWithModifiers);

	Vector2 pos;

protected:
	static void _bind_methods();

public:
	void set_position(const Vector2 &p_pos);
	Vector2 get_position() const;

	InputEventGesture() {}
};

class InputEventMagnifyGesture : public InputEventGesture {
	NRCLASS(InputEventMagnifyGesture, InputEventGesture);

	float factor = 1.0f;

protected:
	static void _bind_methods();

public:
	void set_factor(float p_factor);
	float get_factor() const;

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	int32_t get_type_code() const override;
	String default_string_form() const override;

	InputEventMagnifyGesture() {}
};

class InputEventPanGesture : public InputEventGesture {
	NRCLASS(InputEventPanGesture, InputEventGesture);

	Vector2 delta;

protected:
	static void _bind_methods();

public:
	void set_delta(const Vector2 &p_delta);
	Vector2 get_delta() const;

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	int32_t get_type_code() const override;
	String default_string_form() const override;

	InputEventPanGesture() {}
};

// One message from a MIDI input.
class InputEventMIDI : public InputEvent {
	NRCLASS(InputEventMIDI, InputEvent);

	int32_t channel = 0;
	MIDIMessage message = MIDIMessage::NONE;
	int32_t pitch = 0;
	int32_t velocity = 0;
	int32_t instrument = 0;
	int32_t pressure = 0;
	int32_t controller_number = 0;
	int32_t controller_value = 0;

protected:
	static void _bind_methods();

public:
	void set_channel(int32_t p_channel);
	int32_t get_channel() const;
	void set_message(MIDIMessage p_message);
	MIDIMessage get_message() const;
	void set_pitch(int32_t p_pitch);
	int32_t get_pitch() const;
	void set_velocity(int32_t p_velocity);
	int32_t get_velocity() const;
	void set_instrument(int32_t p_instrument);
	int32_t get_instrument() const;
	void set_pressure(int32_t p_pressure);
	int32_t get_pressure() const;
	void set_controller_number(int32_t p_controller_number);
	int32_t get_controller_number() const;
	void set_controller_value(int32_t p_controller_value);
	int32_t get_controller_value() const;

	String as_text() const override;
	int32_t get_type_code() const override;
	String default_string_form() const override;

	InputEventMIDI() {}
};

// Carries a Shortcut; pushing one as input triggers whatever reacts to that
// shortcut. Created pressed.
class InputEventShortcut : public InputEvent {
	NRCLASS(InputEventShortcut, InputEvent);

	Ref<Shortcut> shortcut;

protected:
	static void _bind_methods();

public:
	void set_shortcut(const Ref<Shortcut> &p_shortcut);
	Ref<Shortcut> get_shortcut();

	String as_text() const override;
	int32_t get_type_code() const override;
	String default_string_form() const override;

	InputEventShortcut();
	~InputEventShortcut();
};
