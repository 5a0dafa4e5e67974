#include "core/input/input_event.h"

#include "core/input/input_map.h"
#include "core/object/property_info.h"

// ---- InputEvent ----

void InputEvent::set_device(int32_t p_device) {
	device = p_device;
	emit_changed();
}

int32_t InputEvent::get_device() const {
	return device;
}

bool InputEvent::is_action(const StringName &p_action, bool p_exact_match) const {
	return InputMap::get_singleton()->event_is_action(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match);
}

bool InputEvent::is_action_pressed(const StringName &p_action, bool p_allow_echo, bool p_exact_match) const {
	bool pressed_state = false;
	bool valid = InputMap::get_singleton()->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, &pressed_state, nullptr, nullptr);
	return valid && pressed_state && (p_allow_echo || !is_echo());
}

bool InputEvent::is_action_released(const StringName &p_action, bool p_exact_match) const {
	bool pressed_state = false;
	bool valid = InputMap::get_singleton()->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, &pressed_state, nullptr, nullptr);
	return valid && !pressed_state;
}

float InputEvent::get_action_strength(const StringName &p_action, bool p_exact_match) const {
	float strength = 0.0f;
	bool valid = InputMap::get_singleton()->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, nullptr, &strength, nullptr);
	return valid ? strength : 0.0f;
}

float InputEvent::get_action_raw_strength(const StringName &p_action, bool p_exact_match) const {
	float raw_strength = 0.0f;
	bool valid = InputMap::get_singleton()->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, nullptr, nullptr, &raw_strength);
	return valid ? raw_strength : 0.0f;
}

bool InputEvent::is_canceled() const {
	return canceled;
}

bool InputEvent::is_pressed() const {
	return pressed && !canceled;
}

bool InputEvent::is_released() const {
	return !pressed && !canceled;
}

bool InputEvent::is_echo() const {
	return false;
}

Ref<InputEvent> InputEvent::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	(void)p_xform;
	(void)p_local_ofs;
	return Ref<InputEvent>(const_cast<InputEvent *>(this));
}

bool InputEvent::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	(void)p_event;
	(void)p_exact_match;
	(void)p_deadzone;
	(void)r_pressed;
	(void)r_strength;
	(void)r_raw_strength;
	return false;
}

bool InputEvent::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	(void)p_event;
	(void)p_exact_match;
	return false;
}

bool InputEvent::is_action_type() const {
	return false;
}

bool InputEvent::accumulate(const Ref<InputEvent> &p_event) {
	(void)p_event;
	return false;
}

int32_t InputEvent::get_type_code() const {
	return INPUT_EVENT_TYPE_NONE;
}

// ---- InputEventFromWindow ----

void InputEventFromWindow::set_window_id(int64_t p_id) {
	window_id = p_id;
	emit_changed();
}

int64_t InputEventFromWindow::get_window_id() const {
	return window_id;
}

// ---- InputEventWithModifiers ----

bool InputEventWithModifiers::command_key_is_meta() {
	// The platform the engine is built for names its primary shortcut
	// modifier Command, which is the Meta key.
	return true;
}

void InputEventWithModifiers::set_command_or_control_autoremap(bool p_enabled) {
	if (command_or_control_autoremap == p_enabled) {
		return;
	}
	command_or_control_autoremap = p_enabled;
	if (command_or_control_autoremap) {
		if (command_key_is_meta()) {
			meta_pressed = true;
			ctrl_pressed = false;
		} else {
			ctrl_pressed = true;
			meta_pressed = false;
		}
	} else {
		ctrl_pressed = false;
		meta_pressed = false;
	}
	notify_property_list_changed();
	emit_changed();
}

bool InputEventWithModifiers::is_command_or_control_autoremap() const {
	return command_or_control_autoremap;
}

bool InputEventWithModifiers::is_command_or_control_pressed() const {
	return command_key_is_meta() ? meta_pressed : ctrl_pressed;
}

void InputEventWithModifiers::set_shift_pressed(bool p_pressed) {
	shift_pressed = p_pressed;
	emit_changed();
}

bool InputEventWithModifiers::is_shift_pressed() const {
	return shift_pressed;
}

void InputEventWithModifiers::set_alt_pressed(bool p_pressed) {
	alt_pressed = p_pressed;
	emit_changed();
}

bool InputEventWithModifiers::is_alt_pressed() const {
	return alt_pressed;
}

void InputEventWithModifiers::set_ctrl_pressed(bool p_pressed) {
	ERR_FAIL_COND_MSG(command_or_control_autoremap, "Command or Control autoremapping is enabled, cannot set Control directly!");
	ctrl_pressed = p_pressed;
	emit_changed();
}

bool InputEventWithModifiers::is_ctrl_pressed() const {
	return ctrl_pressed;
}

void InputEventWithModifiers::set_meta_pressed(bool p_pressed) {
	ERR_FAIL_COND_MSG(command_or_control_autoremap, "Command or Control autoremapping is enabled, cannot set Meta directly!");
	meta_pressed = p_pressed;
	emit_changed();
}

bool InputEventWithModifiers::is_meta_pressed() const {
	return meta_pressed;
}

void InputEventWithModifiers::copy_modifiers_from(const InputEventWithModifiers &p_event) {
	set_alt_pressed(p_event.is_alt_pressed());
	set_shift_pressed(p_event.is_shift_pressed());
	set_ctrl_pressed(p_event.is_ctrl_pressed());
	set_meta_pressed(p_event.is_meta_pressed());
}

BitField<KeyModifierMask> InputEventWithModifiers::get_modifiers_mask() const {
	uint32_t mask = 0;
	if (is_ctrl_pressed()) {
		mask |= (uint32_t)KeyModifierMask::CTRL;
	}
	if (is_shift_pressed()) {
		mask |= (uint32_t)KeyModifierMask::SHIFT;
	}
	if (is_alt_pressed()) {
		mask |= (uint32_t)KeyModifierMask::ALT;
	}
	if (is_meta_pressed()) {
		mask |= (uint32_t)KeyModifierMask::META;
	}
	if (is_command_or_control_autoremap()) {
		mask |= command_key_is_meta() ? (uint32_t)KeyModifierMask::META : (uint32_t)KeyModifierMask::CTRL;
	}
	return BitField<KeyModifierMask>((int64_t)mask);
}

String InputEventWithModifiers::as_text() const {
	String text;
	const auto add = [&text](Key p_key) {
		if (!text.is_empty()) {
			text += "+";
		}
		text += keycode_get_name(p_key);
	};
	if (is_ctrl_pressed()) {
		add(Key::CTRL);
	}
	if (is_alt_pressed()) {
		add(Key::ALT);
	}
	if (is_shift_pressed()) {
		add(Key::SHIFT);
	}
	if (is_meta_pressed()) {
		add(Key::META);
	}
	return text;
}

String InputEventWithModifiers::default_string_form() const {
	return as_text();
}

void InputEventWithModifiers::_validate_property(PropertyInfo &p_property) const {
	if (command_or_control_autoremap) {
		// The remapped flag stands for both keys; neither is saved or edited.
		if (p_property.name == "meta_pressed" || p_property.name == "ctrl_pressed") {
			p_property.usage ^= PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR;
		}
	} else {
		if (p_property.name == "command_or_control_autoremap") {
			p_property.usage ^= PROPERTY_USAGE_STORAGE;
		}
	}
}
