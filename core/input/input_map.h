#pragma once

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/typed_array.h"

class InputEvent;

// The table of named input actions: each action is a deadzone and an ordered
// list of the input events bound to it.
class InputMap : public Object {
	NRCLASS(InputMap, Object);

public:
	static constexpr float DEFAULT_DEADZONE = 0.2f;
	// Older scripts were compiled against this default.
	static constexpr float DEFAULT_TOGGLE_DEADZONE = 0.5f;

	struct ActionEntry {
		int32_t id = 0;
		float deadzone = DEFAULT_DEADZONE;
		List<Ref<InputEvent>> events;
	};

private:
	static inline InputMap *singleton = nullptr;
	static inline int32_t next_action_id = 1;

	// Action name to entry, in the order the actions were added.
	HashMap<StringName, ActionEntry> input_map;
	// The default action tables, built on first use by the default actions.
	HashMap<String, List<Ref<InputEvent>>> builtin_actions_cache;
	HashMap<String, List<Ref<InputEvent>>> platform_builtin_actions_cache;

	List<Ref<InputEvent>>::Element *_find_event(ActionEntry &p_action, const Ref<InputEvent> &p_event, bool p_exact_match = false, bool *r_pressed = nullptr, float *r_strength = nullptr, float *r_raw_strength = nullptr, int32_t *r_event_index = nullptr) const;

	void _add_action_compat(const StringName &p_action, float p_deadzone);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	static InputMap *get_singleton() { return singleton; }

	bool has_action(const StringName &p_action) const;
	TypedArray<StringName> get_actions();
	void add_action(const StringName &p_action, float p_deadzone = DEFAULT_DEADZONE);
	void erase_action(const StringName &p_action);

	String get_action_description(const StringName &p_action) const;

	float action_get_deadzone(const StringName &p_action);
	void action_set_deadzone(const StringName &p_action, float p_deadzone);
	void action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	bool action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	void action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	void action_erase_events(const StringName &p_action);

	TypedArray<InputEvent> action_get_events(const StringName &p_action);
	const List<Ref<InputEvent>> *action_get_event_list(const StringName &p_action);
	bool event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;
	int32_t event_get_action_index(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;
	bool event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false, bool *r_pressed = nullptr, float *r_strength = nullptr, float *r_raw_strength = nullptr, int32_t *r_event_index = nullptr) const;

	const HashMap<StringName, ActionEntry> &get_action_table() const;
	void load_from_project_settings();

	// The message reported for an action the map does not have, with the
	// most similar existing name suggested when one is close enough.
	String describe_missing_action(const StringName &p_action) const;

	// The default actions, defined with their table.
	const HashMap<String, List<Ref<InputEvent>>> &get_builtin_actions();
	const HashMap<String, List<Ref<InputEvent>>> &get_platform_builtin_actions();
	void load_default_actions();
	String get_builtin_action_display_name(const String &p_name) const;

	void get_argument_options(const StringName &p_function, int p_idx, List<String> *r_options) const override;

	InputMap();
	~InputMap();
};
