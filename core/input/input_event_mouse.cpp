#include "core/input/input_event.h"

#include "core/variant/variant.h"

// Button names, indexed by button value - 1.
static const char *_mouse_button_names[9] = {
	"Left Mouse Button",
	"Right Mouse Button",
	"Middle Mouse Button",
	"Mouse Wheel Up",
	"Mouse Wheel Down",
	"Mouse Wheel Left",
	"Mouse Wheel Right",
	"Mouse Thumb Button 1",
	"Mouse Thumb Button 2",
};

// ---- InputEventMouse ----

InputEventMouse::InputEventMouse() {
	set_device(DEVICE_ID_MOUSE);
}

void InputEventMouse::set_button_mask(BitField<MouseButtonMask> p_mask) {
	button_mask = p_mask;
	emit_changed();
}

BitField<MouseButtonMask> InputEventMouse::get_button_mask() const {
	return button_mask;
}

void InputEventMouse::set_position(const Vector2 &p_pos) {
	pos = p_pos;
}

Vector2 InputEventMouse::get_position() const {
	return pos;
}

void InputEventMouse::set_global_position(const Vector2 &p_global_pos) {
	global_pos = p_global_pos;
}

Vector2 InputEventMouse::get_global_position() const {
	return global_pos;
}

// ---- InputEventMouseButton ----

void InputEventMouseButton::set_factor(float p_factor) {
	factor = p_factor;
}

float InputEventMouseButton::get_factor() const {
	return factor;
}

void InputEventMouseButton::set_button_index(MouseButton p_index) {
	button_index = p_index;
	emit_changed();
}

MouseButton InputEventMouseButton::get_button_index() const {
	return button_index;
}

void InputEventMouseButton::set_pressed(bool p_pressed) {
	pressed = p_pressed;
}

void InputEventMouseButton::set_canceled(bool p_canceled) {
	canceled = p_canceled;
}

void InputEventMouseButton::set_double_click(bool p_double_click) {
	double_click = p_double_click;
}

bool InputEventMouseButton::is_double_click() const {
	return double_click;
}

Ref<InputEvent> InputEventMouseButton::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Vector2 g = get_global_position();
	Vector2 l = p_xform.xform(get_position() + p_local_ofs);

	Ref<InputEventMouseButton> mb;
	mb.instantiate();

	mb->set_device(get_device());
	mb->set_window_id(get_window_id());
	mb->copy_modifiers_from(*this);

	mb->set_position(l);
	mb->set_global_position(g);

	mb->set_button_mask(get_button_mask());
	mb->pressed = pressed;
	mb->canceled = canceled;
	mb->set_double_click(double_click);
	mb->set_factor(factor);
	mb->set_button_index(button_index);

	mb->copy_meta_from(this);

	return mb;
}

bool InputEventMouseButton::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	(void)p_deadzone;
	Ref<InputEventMouseButton> mb = p_event;
	if (mb.is_null()) {
		return false;
	}

	bool match = button_index == mb->button_index;
	const uint32_t action_mask = (uint32_t)(int64_t)get_modifiers_mask();
	const uint32_t button_mask_mods = (uint32_t)(int64_t)mb->get_modifiers_mask();
	const bool button_pressed = mb->is_pressed();
	if (button_pressed) {
		match &= (action_mask & ~button_mask_mods) == 0;
	}
	if (p_exact_match) {
		match &= action_mask == button_mask_mods;
	}
	if (match) {
		if (r_pressed != nullptr) {
			*r_pressed = button_pressed;
		}
		const float strength = button_pressed ? 1.0f : 0.0f;
		if (r_strength != nullptr) {
			*r_strength = strength;
		}
		if (r_raw_strength != nullptr) {
			*r_raw_strength = strength;
		}
	}
	return match;
}

bool InputEventMouseButton::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	Ref<InputEventMouseButton> mb = p_event;
	if (mb.is_null()) {
		return false;
	}
	return button_index == mb->button_index && (!p_exact_match || get_modifiers_mask() == mb->get_modifiers_mask());
}

bool InputEventMouseButton::is_action_type() const {
	return true;
}

String InputEventMouseButton::as_text() const {
	String full_string = InputEventWithModifiers::as_text();
	if (!full_string.is_empty()) {
		full_string += "+";
	}
	const int64_t index = (int64_t)button_index;
	if (index >= 1 && index <= 9) {
		full_string += translate_ui_text(_mouse_button_names[index - 1]);
	} else {
		full_string += translate_ui_text("Button") + " #" + int_to_string(index);
	}
	if (double_click) {
		full_string += " (" + translate_ui_text("Double Click") + ")";
	}
	return full_string;
}

String InputEventMouseButton::default_string_form() const {
	String p = is_pressed() ? "true" : "false";
	String canceled_state = is_canceled() ? "true" : "false";
	String d = double_click ? "true" : "false";

	const int64_t index = (int64_t)button_index;
	String button_string = int_to_string(index);
	if (index >= 1 && index <= 9) {
		button_string += vformat(" (%s)", translate_editor_text(_mouse_button_names[index - 1]));
	}

	String mods = InputEventWithModifiers::as_text();
	mods = mods.is_empty() ? String("none") : mods;

	String full_string = vformat("button_index=%s, mods=%s", button_string, mods);
	return vformat("InputEventMouseButton: %s, pressed=%s, canceled=%s, position=(%s), button_mask=%d, double_click=%s", full_string, p, canceled_state, String(get_position()), (int64_t)get_button_mask(), d);
}

int32_t InputEventMouseButton::get_type_code() const {
	return INPUT_EVENT_TYPE_MOUSE_BUTTON;
}

// ---- InputEventMouseMotion ----

void InputEventMouseMotion::set_tilt(const Vector2 &p_tilt) {
	tilt = p_tilt;
}

Vector2 InputEventMouseMotion::get_tilt() const {
	return tilt;
}

void InputEventMouseMotion::set_pressure(float p_pressure) {
	pressure = p_pressure;
}

float InputEventMouseMotion::get_pressure() const {
	return pressure;
}

void InputEventMouseMotion::set_pen_inverted(bool p_inverted) {
	pen_inverted = p_inverted;
}

bool InputEventMouseMotion::get_pen_inverted() const {
	return pen_inverted;
}

void InputEventMouseMotion::set_relative(const Vector2 &p_relative) {
	relative = p_relative;
}

Vector2 InputEventMouseMotion::get_relative() const {
	return relative;
}

void InputEventMouseMotion::set_screen_relative(const Vector2 &p_relative) {
	screen_relative = p_relative;
}

Vector2 InputEventMouseMotion::get_screen_relative() const {
	return screen_relative;
}

void InputEventMouseMotion::set_velocity(const Vector2 &p_velocity) {
	velocity = p_velocity;
}

Vector2 InputEventMouseMotion::get_velocity() const {
	return velocity;
}

void InputEventMouseMotion::set_screen_velocity(const Vector2 &p_velocity) {
	screen_velocity = p_velocity;
}

Vector2 InputEventMouseMotion::get_screen_velocity() const {
	return screen_velocity;
}

Ref<InputEvent> InputEventMouseMotion::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();

	mm->set_device(get_device());
	mm->set_window_id(get_window_id());
	mm->copy_modifiers_from(*this);

	mm->set_position(p_xform.xform(get_position() + p_local_ofs));
	mm->set_pressure(get_pressure());
	mm->set_pen_inverted(get_pen_inverted());
	mm->set_tilt(get_tilt());
	mm->set_global_position(get_global_position());
	mm->set_button_mask(get_button_mask());
	mm->set_relative(p_xform.basis_xform(get_relative()));
	mm->set_screen_relative(get_screen_relative());
	mm->set_velocity(p_xform.basis_xform(get_velocity()));
	mm->set_screen_velocity(get_screen_velocity());

	mm->copy_meta_from(this);

	return mm;
}

String InputEventMouseMotion::as_text() const {
	return vformat(translate_ui_text("Mouse motion at position (%s) with velocity (%s)"), String(get_position()), String(get_velocity()));
}

String InputEventMouseMotion::default_string_form() const {
	const int64_t mask = (int64_t)get_button_mask();
	String button_mask_string = int_to_string(mask);
	// Named in the order the buttons sit on the device.
	static const struct {
		int64_t bit;
		int name;
	} named_bits[] = {
		{ (int64_t)MouseButtonMask::LEFT, 0 },
		{ (int64_t)MouseButtonMask::MIDDLE, 2 },
		{ (int64_t)MouseButtonMask::RIGHT, 1 },
		{ (int64_t)MouseButtonMask::MB_XBUTTON1, 7 },
		{ (int64_t)MouseButtonMask::MB_XBUTTON2, 8 },
	};
	for (const auto &named : named_bits) {
		if (mask & named.bit) {
			button_mask_string += vformat(" (%s)", translate_editor_text(_mouse_button_names[named.name]));
		}
	}

	String full_string = vformat("button_mask=%s, position=(%s), relative=(%s)", button_mask_string, String(get_position()), String(get_relative()));
	return vformat("InputEventMouseMotion: %s, velocity=(%s), pressure=%.2f, tilt=(%s), pen_inverted=(%s)", full_string, String(get_velocity()), get_pressure(), String(get_tilt()), get_pen_inverted());
}

bool InputEventMouseMotion::accumulate(const Ref<InputEvent> &p_event) {
	Ref<InputEventMouseMotion> motion = p_event;
	if (motion.is_null()) {
		return false;
	}

	if (get_window_id() != motion->get_window_id()) {
		return false;
	}
	if (is_canceled() != motion->is_canceled()) {
		return false;
	}
	if (is_pressed() != motion->is_pressed()) {
		return false;
	}
	if (get_button_mask() != motion->get_button_mask()) {
		return false;
	}
	if (is_shift_pressed() != motion->is_shift_pressed()) {
		return false;
	}
	if (is_ctrl_pressed() != motion->is_ctrl_pressed()) {
		return false;
	}
	if (is_alt_pressed() != motion->is_alt_pressed()) {
		return false;
	}
	if (is_meta_pressed() != motion->is_meta_pressed()) {
		return false;
	}

	// Merged in place, without the changed signal: this is the hot path of
	// input accumulation.
	set_position(motion->get_position());
	set_global_position(motion->get_global_position());
	set_velocity(motion->get_velocity());
	set_screen_velocity(motion->get_screen_velocity());
	relative += motion->get_relative();
	screen_relative += motion->get_screen_relative();

	return true;
}

int32_t InputEventMouseMotion::get_type_code() const {
	return INPUT_EVENT_TYPE_MOUSE_MOTION;
}
