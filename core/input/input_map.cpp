#include "core/input/input_map.h"

#include "core/config/project_settings.h"
#include "core/input/input_event.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_common.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

// Event arguments are required: a value that is not an event arrives empty
// and is refused before anything else is looked at.
#define ERR_FAIL_EVENT_REQUIRED(m_msg)                                                                \
	if (unlikely(p_event.is_null())) {                                                                \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_event\" is null.", m_msg); \
		return;                                                                                       \
	} else                                                                                            \
		((void)0)

#define ERR_FAIL_EVENT_REQUIRED_V(m_retval)                                                    \
	if (unlikely(p_event.is_null())) {                                                         \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_event\" is null."); \
		return m_retval;                                                                       \
	} else                                                                                     \
		((void)0)

#define ERR_FAIL_EVENT_REQUIRED_NO_MSG()                                                       \
	if (unlikely(p_event.is_null())) {                                                         \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_event\" is null."); \
		return;                                                                                \
	} else                                                                                     \
		((void)0)

InputMap::InputMap() {
	ERR_FAIL_COND_MSG(singleton, "Singleton in InputMap already exists.");
	singleton = this;
}

InputMap::~InputMap() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

String InputMap::describe_missing_action(const StringName &p_action) const {
	float best = 0.0f;
	StringName best_name;

	const String missing = p_action;
	for (const KeyValue<StringName, ActionEntry> &E : input_map) {
		const float similarity = String(E.key).similarity(missing);
		if (similarity > best) {
			best = similarity;
			best_name = E.key;
		}
	}

	String error_message = vformat("The InputMap action \"%s\" doesn't exist.", p_action);
	if ((double)best >= 0.4) {
		error_message += vformat(" Did you mean \"%s\"?", best_name);
	}
	return error_message;
}

bool InputMap::has_action(const StringName &p_action) const {
	return input_map.has(p_action);
}

TypedArray<StringName> InputMap::get_actions() {
	TypedArray<StringName> ret;
	ret.resize(input_map.size());
	int i = 0;
	for (const KeyValue<StringName, ActionEntry> &E : input_map) {
		ret[i] = E.key;
		i++;
	}
	return ret;
}

void InputMap::add_action(const StringName &p_action, float p_deadzone) {
	ERR_FAIL_COND_MSG(input_map.has(p_action), vformat("InputMap already has action \"%s\".", String(p_action)));
	ActionEntry entry;
	entry.id = next_action_id;
	entry.deadzone = p_deadzone;
	input_map[p_action] = entry;
	next_action_id++;
}

void InputMap::_add_action_compat(const StringName &p_action, float p_deadzone) {
	add_action(p_action, p_deadzone);
}

void InputMap::erase_action(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), describe_missing_action(p_action));
	input_map.erase(p_action);
}

String InputMap::get_action_description(const StringName &p_action) const {
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), String(), describe_missing_action(p_action));

	String ret;
	const List<Ref<InputEvent>> &inputs = input_map[p_action].events;
	for (const Ref<InputEvent> &input_event : inputs) {
		if (input_event.is_null()) {
			continue;
		}
		if (!ret.is_empty()) {
			ret += translate_ui_text(" or ");
		}
		ret += input_event->as_text();
	}
	if (ret.is_empty()) {
		ret = translate_ui_text("Action has no bound inputs");
	}
	return ret;
}

List<Ref<InputEvent>>::Element *InputMap::_find_event(ActionEntry &p_action, const Ref<InputEvent> &p_event, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength, int32_t *r_event_index) const {
	ERR_FAIL_COND_V(p_event.is_null(), nullptr);

	int i = 0;
	for (List<Ref<InputEvent>>::Element *E = p_action.events.front(); E; E = E->next()) {
		int device = E->get()->get_device();
		if (device == InputEvent::DEVICE_ID_EMULATION || device == p_event->get_device()) {
			if (E->get()->match_for_action(p_event, p_exact_match, p_action.deadzone, r_pressed, r_strength, r_raw_strength)) {
				if (r_event_index) {
					*r_event_index = i;
				}
				return E;
			}
		}
		i++;
	}
	return nullptr;
}

float InputMap::action_get_deadzone(const StringName &p_action) {
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), 0.0f, describe_missing_action(p_action));
	return input_map[p_action].deadzone;
}

void InputMap::action_set_deadzone(const StringName &p_action, float p_deadzone) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), describe_missing_action(p_action));
	input_map[p_action].deadzone = p_deadzone;
}

void InputMap::action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	ERR_FAIL_EVENT_REQUIRED("It's not a reference to a valid InputEvent object.");
	ERR_FAIL_COND_MSG(!input_map.has(p_action), describe_missing_action(p_action));
	ActionEntry &entry = input_map[p_action];
	if (_find_event(entry, p_event, true)) {
		return; // Already bound.
	}

	// Keyboard and mouse events made by code carry device 0; store them under
	// the device such events arrive with.
	if (p_event->get_device() == 0) {
		switch (p_event->get_type_code()) {
			case INPUT_EVENT_TYPE_MOUSE_BUTTON:
			case INPUT_EVENT_TYPE_MOUSE_MOTION:
				p_event->set_device(InputEvent::DEVICE_ID_MOUSE);
				break;
			case INPUT_EVENT_TYPE_KEY:
				p_event->set_device(InputEvent::DEVICE_ID_KEYBOARD);
				break;
			default:
				break;
		}
	}

	entry.events.push_back(p_event);
}

bool InputMap::action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	ERR_FAIL_EVENT_REQUIRED_V(false);
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), false, describe_missing_action(p_action));
	return (_find_event(input_map[p_action], p_event, true) != nullptr);
}

void InputMap::action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	ERR_FAIL_EVENT_REQUIRED_NO_MSG();
	ERR_FAIL_COND_MSG(!input_map.has(p_action), describe_missing_action(p_action));

	ActionEntry &entry = input_map[p_action];
	List<Ref<InputEvent>>::Element *E = _find_event(entry, p_event, true);
	if (E) {
		entry.events.erase(E);
	}
}

void InputMap::action_erase_events(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), describe_missing_action(p_action));
	input_map[p_action].events.clear();
}

TypedArray<InputEvent> InputMap::action_get_events(const StringName &p_action) {
	TypedArray<InputEvent> ret;
	const List<Ref<InputEvent>> *al = action_get_event_list(p_action);
	if (al) {
		for (const Ref<InputEvent> &E : *al) {
			ret.push_back(Variant(E.ptr()));
		}
	}
	return ret;
}

const List<Ref<InputEvent>> *InputMap::action_get_event_list(const StringName &p_action) {
	ActionEntry *E = input_map.getptr(p_action);
	if (!E) {
		return nullptr;
	}
	return &E->events;
}

bool InputMap::event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match) const {
	ERR_FAIL_EVENT_REQUIRED_V(false);
	return event_get_action_status(p_event, p_action, p_exact_match);
}

int32_t InputMap::event_get_action_index(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match) const {
	int32_t index = -1;
	bool valid = event_get_action_status(p_event, p_action, p_exact_match, nullptr, nullptr, nullptr, &index);
	return valid ? index : -1;
}

bool InputMap::event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength, int32_t *r_event_index) const {
	ActionEntry *E = const_cast<HashMap<StringName, ActionEntry> &>(input_map).getptr(p_action);
	ERR_FAIL_COND_V_MSG(!E, false, describe_missing_action(p_action));

	Ref<InputEventAction> input_event_action = p_event;
	if (input_event_action.is_valid()) {
		// An action event carries its own state; the bound events do not count.
		const bool pressed = input_event_action->is_pressed();
		const float strength = pressed ? input_event_action->get_strength() : 0.0f;
		if (r_pressed != nullptr) {
			*r_pressed = pressed;
		}
		if (r_strength != nullptr) {
			*r_strength = strength;
		}
		if (r_raw_strength != nullptr) {
			*r_raw_strength = strength;
		}
		if (r_event_index != nullptr) {
			if (input_event_action->get_event_index() >= 0) {
				*r_event_index = input_event_action->get_event_index();
			} else {
				*r_event_index = E->events.size();
			}
		}
		return input_event_action->get_action() == p_action;
	}

	List<Ref<InputEvent>>::Element *event = _find_event(*E, p_event, p_exact_match, r_pressed, r_strength, r_raw_strength, r_event_index);
	return event != nullptr;
}

const HashMap<StringName, InputMap::ActionEntry> &InputMap::get_action_table() const {
	return input_map;
}

void InputMap::load_from_project_settings() {
	input_map.clear();

	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL(settings);

	List<PropertyInfo> pinfo;
	settings->get_property_list(&pinfo);

	for (const PropertyInfo &pi : pinfo) {
		if (!pi.name.begins_with("input/")) {
			continue;
		}

		String name = pi.name.substr(pi.name.find_char('/') + 1);

		Dictionary action = settings->get_setting_with_override(pi.name);
		if (!action.has("events")) {
			continue;
		}

		float deadzone = action.has("deadzone") ? (float)action["deadzone"] : DEFAULT_DEADZONE;
		Array events = action["events"];

		add_action(name, deadzone);
		for (int i = 0; i < events.size(); i++) {
			Ref<InputEvent> event;
			Object *object = events[i].get_live_object();
			if (object && object->is_class_marker(InputEvent::get_class_marker_static())) {
				event = Ref<InputEvent>(static_cast<InputEvent *>(object));
			}
			if (event.is_null()) {
				continue;
			}
			action_add_event(name, event);
		}
	}

	emit_signalp(StringName("project_settings_loaded"), nullptr, 0);
}

void InputMap::get_argument_options(const StringName &p_function, int p_idx, List<String> *r_options) const {
	const String pf = p_function;
	bool first_argument_is_action = false;
	if (p_idx == 0) {
		first_argument_is_action = (pf == "has_action" || pf == "erase_action" ||
				pf == "action_set_deadzone" || pf == "action_get_deadzone" ||
				pf == "action_has_event" || pf == "action_add_event" || pf == "action_get_events" ||
				pf == "action_erase_event" || pf == "action_erase_events");
	}
	if (first_argument_is_action || (p_idx == 1 && pf == "event_is_action")) {
		ProjectSettings *settings = ProjectSettings::get_singleton();
		if (settings) {
			List<PropertyInfo> pinfo;
			settings->get_property_list(&pinfo);
			for (const PropertyInfo &pi : pinfo) {
				if (!pi.name.begins_with("input/")) {
					continue;
				}
				String name = pi.name.substr(pi.name.find_char('/') + 1);
				r_options->push_back(String("\"") + name + String("\""));
			}
		}
	}

	Object::get_argument_options(p_function, p_idx, r_options);
}

void InputMap::_bind_methods() {
	const StringName class_name = get_nrtype_static()->get_name();

	ClassDB::bind_method(make_method_definition("has_action", "action"), &InputMap::has_action);
	ClassDB::bind_method(make_method_definition("get_actions"), &InputMap::get_actions);
	ClassDB::bind_method(make_method_definition("add_action", "action", "deadzone"), &InputMap::add_action, DEFAULT_DEADZONE);
	ClassDB::bind_method(make_method_definition("erase_action", "action"), &InputMap::erase_action);

	ClassDB::bind_method(make_method_definition("get_action_description", "action"), &InputMap::get_action_description);

	ClassDB::bind_method(make_method_definition("action_set_deadzone", "action", "deadzone"), &InputMap::action_set_deadzone);
	ClassDB::bind_method(make_method_definition("action_get_deadzone", "action"), &InputMap::action_get_deadzone);
	ClassDB::bind_method(make_method_definition("action_add_event", "action", "event"), &InputMap::action_add_event);
	ClassDB::bind_method(make_method_definition("action_has_event", "action", "event"), &InputMap::action_has_event);
	ClassDB::bind_method(make_method_definition("action_erase_event", "action", "event"), &InputMap::action_erase_event);
	ClassDB::bind_method(make_method_definition("action_erase_events", "action"), &InputMap::action_erase_events);
	ClassDB::bind_method(make_method_definition("action_get_events", "action"), &InputMap::action_get_events);
	ClassDB::bind_method(make_method_definition("event_is_action", "event", "action", "exact_match"), &InputMap::event_is_action, false);
	ClassDB::bind_method(make_method_definition("load_from_project_settings"), &InputMap::load_from_project_settings);

	ClassDB::add_signal(class_name, MethodInfo("project_settings_loaded"));
}

void InputMap::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(make_method_definition("add_action", "action", "deadzone"), &InputMap::_add_action_compat, DEFAULT_TOGGLE_DEADZONE);
}
