#include "core/input/input_event.h"

#include "core/variant/variant.h"

InputEventKey::InputEventKey() {
	set_device(DEVICE_ID_KEYBOARD);
}

void InputEventKey::set_pressed(bool p_pressed) {
	pressed = p_pressed;
	emit_changed();
}

void InputEventKey::set_keycode(Key p_keycode) {
	keycode = p_keycode;
	emit_changed();
}

Key InputEventKey::get_keycode() const {
	return keycode;
}

void InputEventKey::set_physical_keycode(Key p_keycode) {
	physical_keycode = p_keycode;
	emit_changed();
}

Key InputEventKey::get_physical_keycode() const {
	return physical_keycode;
}

void InputEventKey::set_key_label(Key p_key_label) {
	key_label = p_key_label;
	emit_changed();
}

Key InputEventKey::get_key_label() const {
	return key_label;
}

void InputEventKey::set_unicode(char32_t p_unicode) {
	unicode = p_unicode;
	emit_changed();
}

char32_t InputEventKey::get_unicode() const {
	return unicode;
}

void InputEventKey::set_location(KeyLocation p_key_location) {
	location = p_key_location;
	emit_changed();
}

KeyLocation InputEventKey::get_location() const {
	return location;
}

void InputEventKey::set_echo(bool p_enable) {
	echo = p_enable;
	emit_changed();
}

bool InputEventKey::is_echo() const {
	return echo;
}

Key InputEventKey::get_keycode_with_modifiers() const {
	return (Key)((uint32_t)keycode | (uint32_t)(int64_t)get_modifiers_mask());
}

Key InputEventKey::get_physical_keycode_with_modifiers() const {
	return (Key)((uint32_t)physical_keycode | (uint32_t)(int64_t)get_modifiers_mask());
}

Key InputEventKey::get_key_label_with_modifiers() const {
	return (Key)((uint32_t)key_label | (uint32_t)(int64_t)get_modifiers_mask());
}

static String _unset_text() {
	return "(" + translate_ui_text("unset") + ")";
}

// The modifier text in front of a key text, joined with "+".
static String _with_modifiers(const String &p_mods, const String &p_key_text) {
	if (p_key_text.is_empty()) {
		return p_key_text;
	}
	if (!p_mods.is_empty()) {
		return p_mods + "+" + p_key_text;
	}
	return p_key_text;
}

String InputEventKey::as_text_physical_keycode() const {
	String kc = physical_keycode != Key::NONE ? keycode_get_string(physical_keycode) : _unset_text();
	return _with_modifiers(InputEventWithModifiers::as_text(), kc);
}

String InputEventKey::as_text_keycode() const {
	String kc = keycode != Key::NONE ? keycode_get_string(keycode) : _unset_text();
	return _with_modifiers(InputEventWithModifiers::as_text(), kc);
}

String InputEventKey::as_text_key_label() const {
	String kc = key_label != Key::NONE ? keycode_get_string(key_label) : _unset_text();
	return _with_modifiers(InputEventWithModifiers::as_text(), kc);
}

String InputEventKey::as_text_location() const {
	switch (location) {
		case KeyLocation::LEFT:
			return "left";
		case KeyLocation::RIGHT:
			return "right";
		default:
			return String();
	}
}

String InputEventKey::as_text() const {
	String kc;
	if (keycode != Key::NONE) {
		kc = keycode_get_string(keycode);
	} else if (physical_keycode != Key::NONE) {
		kc = keycode_get_string(physical_keycode);
		// Character keys move with the layout, so say which reading this is.
		if (((uint32_t)physical_keycode & (uint32_t)Key::SPECIAL) == 0) {
			kc += " - " + translate_ui_text("Physical");
		}
	} else if (key_label != Key::NONE) {
		kc = keycode_get_string(key_label) + " - Unicode";
	} else {
		kc = _unset_text();
	}
	return _with_modifiers(InputEventWithModifiers::as_text(), kc);
}

String InputEventKey::default_string_form() const {
	String p = is_pressed() ? "true" : "false";
	String e = is_echo() ? "true" : "false";

	String kc;
	bool physical = false;
	if (keycode != Key::NONE) {
		kc = int_to_string((int64_t)keycode) + " (" + keycode_get_string(keycode) + ")";
	} else if (physical_keycode != Key::NONE) {
		kc = int_to_string((int64_t)physical_keycode) + " (" + keycode_get_string(physical_keycode) + ")";
		physical = true;
	} else if (unicode != 0) {
		kc = "U+" + String::num_uint64((uint64_t)unicode, 16) + " (" + String(&unicode, 1) + ")";
	} else {
		kc = _unset_text();
	}

	String mods = InputEventWithModifiers::as_text();
	mods = mods.is_empty() ? String("none") : mods;

	String loc = as_text_location();
	loc = loc.is_empty() ? String("unspecified") : loc;

	return vformat("InputEventKey: keycode=%s, mods=%s, physical=%s, location=%s, pressed=%s, echo=%s", kc, mods, physical ? "true" : "false", loc, p, e);
}

Ref<InputEventKey> InputEventKey::create_reference(Key p_keycode, bool p_physical) {
	Ref<InputEventKey> ie;
	ie.instantiate();
	const uint32_t code = (uint32_t)p_keycode;
	const uint32_t key_part = code & (uint32_t)KeyModifierMask::CODE_MASK;
	if (p_physical) {
		ie->set_physical_keycode((Key)key_part);
	} else {
		ie->set_keycode((Key)key_part);
	}

	// Only a Unicode scalar value is a character.
	if (key_part < 0xD800 || (key_part >= 0xE000 && key_part <= 0x10FFFF)) {
		ie->set_unicode((char32_t)key_part);
	}

	if (code & (uint32_t)KeyModifierMask::SHIFT) {
		ie->set_shift_pressed(true);
	}
	if (code & (uint32_t)KeyModifierMask::ALT) {
		ie->set_alt_pressed(true);
	}
	if (code & (uint32_t)KeyModifierMask::CMD_OR_CTRL) {
		ie->set_command_or_control_autoremap(true);
		if (code & ((uint32_t)KeyModifierMask::CTRL | (uint32_t)KeyModifierMask::META)) {
			WARN_PRINT("Invalid Key Modifiers: Command or Control autoremapping is enabled, Meta and Control values are ignored!");
		}
	} else {
		if (code & (uint32_t)KeyModifierMask::CTRL) {
			ie->set_ctrl_pressed(true);
		}
		if (code & (uint32_t)KeyModifierMask::META) {
			ie->set_meta_pressed(true);
		}
	}

	return ie;
}

// Whether two key events name the same key, by the stored event's choice of
// code: the layout code, else the physical code (with its side when one is
// given), else the label.
static bool _keys_match(const InputEventKey &p_stored, const InputEventKey &p_other) {
	if (p_stored.get_keycode() == Key::NONE && p_stored.get_physical_keycode() == Key::NONE) {
		return p_stored.get_key_label() != Key::NONE && p_stored.get_key_label() == p_other.get_key_label();
	}
	if (p_stored.get_keycode() != Key::NONE) {
		return p_stored.get_keycode() == p_other.get_keycode();
	}
	return p_stored.get_physical_keycode() == p_other.get_physical_keycode() &&
			(p_stored.get_location() == KeyLocation::UNSPECIFIED || p_stored.get_location() == p_other.get_location());
}

bool InputEventKey::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	(void)p_deadzone;
	Ref<InputEventKey> key = p_event;
	if (key.is_null()) {
		return false;
	}

	bool match = _keys_match(*this, *key);
	const uint32_t action_mask = (uint32_t)(int64_t)get_modifiers_mask();
	const uint32_t key_mask = (uint32_t)(int64_t)key->get_modifiers_mask();
	// A release ends the action whichever modifiers were let go first.
	if (key->is_pressed()) {
		match &= (action_mask & ~key_mask) == 0;
	}
	if (p_exact_match) {
		match &= action_mask == key_mask;
	}
	if (match) {
		const bool key_pressed = key->is_pressed();
		if (r_pressed != nullptr) {
			*r_pressed = key_pressed;
		}
		const float strength = key_pressed ? 1.0f : 0.0f;
		if (r_strength != nullptr) {
			*r_strength = strength;
		}
		if (r_raw_strength != nullptr) {
			*r_raw_strength = strength;
		}
	}
	return match;
}

bool InputEventKey::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	Ref<InputEventKey> key = p_event;
	if (key.is_null()) {
		return false;
	}
	if (!_keys_match(*this, *key)) {
		return false;
	}
	return !p_exact_match || get_modifiers_mask() == key->get_modifiers_mask();
}

bool InputEventKey::is_action_type() const {
	return true;
}

int32_t InputEventKey::get_type_code() const {
	return INPUT_EVENT_TYPE_KEY;
}
