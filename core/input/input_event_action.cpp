#include "core/input/input_event.h"

#include "core/input/input_map.h"
#include "core/variant/variant.h"

// ---- InputEventAction ----

void InputEventAction::set_action(const StringName &p_action) {
	action = p_action;
}

StringName InputEventAction::get_action() const {
	return action;
}

void InputEventAction::set_pressed(bool p_pressed) {
	pressed = p_pressed;
}

void InputEventAction::set_strength(float p_strength) {
	// Written so that NaN is stored as given.
	if (p_strength < 0.0f) {
		strength = 0.0f;
	} else if (p_strength > 1.0f) {
		strength = 1.0f;
	} else {
		strength = p_strength;
	}
}

float InputEventAction::get_strength() const {
	return strength;
}

void InputEventAction::set_event_index(int32_t p_index) {
	event_index = p_index;
}

int32_t InputEventAction::get_event_index() const {
	return event_index;
}

bool InputEventAction::matches_action_name(const StringName &p_action) const {
	return action == p_action;
}

bool InputEventAction::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	// Names match or they do not; there is no exactness or dead zone.
	(void)p_exact_match;
	(void)p_deadzone;
	Ref<InputEventAction> act = p_event;
	if (act.is_null()) {
		return false;
	}

	const bool match = action == act->action;
	if (match) {
		const bool act_pressed = act->is_pressed();
		if (r_pressed != nullptr) {
			*r_pressed = act_pressed;
		}
		const float act_strength = act_pressed ? 1.0f : 0.0f;
		if (r_strength != nullptr) {
			*r_strength = act_strength;
		}
		if (r_raw_strength != nullptr) {
			*r_raw_strength = act_strength;
		}
	}
	return match;
}

bool InputEventAction::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	if (p_event.is_null()) {
		return false;
	}
	return p_event->is_action(action, p_exact_match);
}

bool InputEventAction::is_action_type() const {
	return true;
}

String InputEventAction::as_text() const {
	const List<Ref<InputEvent>> *events = InputMap::get_singleton()->action_get_event_list(action);
	if (!events) {
		return String();
	}
	for (const Ref<InputEvent> &E : *events) {
		if (E.is_valid()) {
			return E->as_text();
		}
	}
	return String();
}

String InputEventAction::default_string_form() const {
	String p = is_pressed() ? "true" : "false";
	return vformat("InputEventAction: action=\"%s\", pressed=%s", action, p);
}

int32_t InputEventAction::get_type_code() const {
	return INPUT_EVENT_TYPE_ACTION;
}

// ---- InputEventGesture ----

void InputEventGesture::set_position(const Vector2 &p_pos) {
	pos = p_pos;
}

Vector2 InputEventGesture::get_position() const {
	return pos;
}

// ---- InputEventMagnifyGesture ----

void InputEventMagnifyGesture::set_factor(float p_factor) {
	factor = p_factor;
}

float InputEventMagnifyGesture::get_factor() const {
	return factor;
}

Ref<InputEvent> InputEventMagnifyGesture::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventMagnifyGesture> ev;
	ev.instantiate();

	ev->set_device(get_device());
	ev->set_window_id(get_window_id());
	ev->copy_modifiers_from(*this);
	ev->set_position(p_xform.xform(get_position() + p_local_ofs));
	ev->set_factor(get_factor());
	ev->copy_meta_from(this);

	return ev;
}

String InputEventMagnifyGesture::as_text() const {
	return vformat(translate_ui_text("Magnify Gesture at (%s) with factor %s"), String(get_position()), String::num(get_factor()));
}

String InputEventMagnifyGesture::default_string_form() const {
	return vformat("InputEventMagnifyGesture: factor=%.2f, position=(%s)", factor, String(get_position()));
}

int32_t InputEventMagnifyGesture::get_type_code() const {
	return INPUT_EVENT_TYPE_MAGNIFY_GESTURE;
}

// ---- InputEventPanGesture ----

void InputEventPanGesture::set_delta(const Vector2 &p_delta) {
	delta = p_delta;
}

Vector2 InputEventPanGesture::get_delta() const {
	return delta;
}

Ref<InputEvent> InputEventPanGesture::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventPanGesture> ev;
	ev.instantiate();

	ev->set_device(get_device());
	ev->set_window_id(get_window_id());
	ev->copy_modifiers_from(*this);
	ev->set_position(p_xform.xform(get_position() + p_local_ofs));
	// The pan amount is the device's own, not a distance on screen.
	ev->set_delta(get_delta());
	ev->copy_meta_from(this);

	return ev;
}

String InputEventPanGesture::as_text() const {
	return vformat(translate_ui_text("Pan Gesture at (%s) with delta (%s)"), String(get_position()), String(get_delta()));
}

String InputEventPanGesture::default_string_form() const {
	return vformat("InputEventPanGesture: delta=(%s), position=(%s)", String(get_delta()), String(get_position()));
}

int32_t InputEventPanGesture::get_type_code() const {
	return INPUT_EVENT_TYPE_PAN_GESTURE;
}

// ---- InputEventMIDI ----

void InputEventMIDI::set_channel(int32_t p_channel) {
	channel = p_channel;
}

int32_t InputEventMIDI::get_channel() const {
	return channel;
}

void InputEventMIDI::set_message(MIDIMessage p_message) {
	message = p_message;
}

MIDIMessage InputEventMIDI::get_message() const {
	return message;
}

void InputEventMIDI::set_pitch(int32_t p_pitch) {
	pitch = p_pitch;
}

int32_t InputEventMIDI::get_pitch() const {
	return pitch;
}

void InputEventMIDI::set_velocity(int32_t p_velocity) {
	velocity = p_velocity;
}

int32_t InputEventMIDI::get_velocity() const {
	return velocity;
}

void InputEventMIDI::set_instrument(int32_t p_instrument) {
	instrument = p_instrument;
}

int32_t InputEventMIDI::get_instrument() const {
	return instrument;
}

void InputEventMIDI::set_pressure(int32_t p_pressure) {
	pressure = p_pressure;
}

int32_t InputEventMIDI::get_pressure() const {
	return pressure;
}

void InputEventMIDI::set_controller_number(int32_t p_controller_number) {
	controller_number = p_controller_number;
}

int32_t InputEventMIDI::get_controller_number() const {
	return controller_number;
}

void InputEventMIDI::set_controller_value(int32_t p_controller_value) {
	controller_value = p_controller_value;
}

int32_t InputEventMIDI::get_controller_value() const {
	return controller_value;
}

String InputEventMIDI::as_text() const {
	return vformat(translate_ui_text("MIDI Input on Channel=%s Message=%s"), int_to_string(channel), int_to_string((int64_t)message));
}

String InputEventMIDI::default_string_form() const {
	String ret;
	switch (message) {
		case MIDIMessage::NOTE_ON:
			ret = vformat("Note On: channel=%d, pitch=%d, velocity=%d", channel, pitch, velocity);
			break;
		case MIDIMessage::NOTE_OFF:
			ret = vformat("Note Off: channel=%d, pitch=%d, velocity=%d", channel, pitch, velocity);
			break;
		case MIDIMessage::PITCH_BEND:
			ret = vformat("Pitch Bend: channel=%d, pitch=%d", channel, pitch);
			break;
		case MIDIMessage::CHANNEL_PRESSURE:
			ret = vformat("Channel Pressure: channel=%d, pressure=%d", channel, pressure);
			break;
		case MIDIMessage::CONTROL_CHANGE:
			ret = vformat("Control Change: channel=%d, controller_number=%d, controller_value=%d", channel, controller_number, controller_value);
			break;
		default:
			ret = vformat("channel=%d, message=%d, pitch=%d, velocity=%d, pressure=%d, controller_number=%d, controller_value=%d, instrument=%d", channel, (int64_t)message, pitch, velocity, pressure, controller_number, controller_value, instrument);
	}
	return "InputEventMIDI: " + ret;
}

int32_t InputEventMIDI::get_type_code() const {
	return INPUT_EVENT_TYPE_MIDI;
}

// ---- InputEventShortcut ----

InputEventShortcut::InputEventShortcut() {
	pressed = true;
}

InputEventShortcut::~InputEventShortcut() {}

void InputEventShortcut::set_shortcut(const Ref<Shortcut> &p_shortcut) {
	shortcut = p_shortcut;
	emit_changed();
}

Ref<Shortcut> InputEventShortcut::get_shortcut() {
	return shortcut;
}

String InputEventShortcut::as_text() const {
	ERR_FAIL_COND_V(shortcut.is_null(), "None");
	return vformat(translate_ui_text("Input Event with Shortcut=%s"), shortcut->get_as_text());
}

String InputEventShortcut::default_string_form() const {
	ERR_FAIL_COND_V(shortcut.is_null(), "None");
	return vformat("InputEventShortcut: shortcut=%s", shortcut->get_as_text());
}

int32_t InputEventShortcut::get_type_code() const {
	return INPUT_EVENT_TYPE_SHORTCUT;
}
