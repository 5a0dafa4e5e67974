#pragma once

#include "core/io/resource.h"
#include "core/string/string_name.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

class InputEvent;

// Names a shortcut by the input events that trigger it. Matching is the
// stored events' own exact matching; the shortcut adds no rule of its own.
class Shortcut : public Resource {
	NRCLASS(Shortcut, Resource);

	Array events;

protected:
	static void _bind_methods();

public:
	void set_events(const Array &p_events);
	Array get_events() const;
	// Replaces the events without the checks and the changed signal of
	// set_events.
	void set_events_from_list(const List<Ref<InputEvent>> &p_events);

	bool has_valid_event() const;
	bool matches_event(const Ref<InputEvent> &p_event) const;
	String get_as_text() const;

	static Ref<Shortcut> for_action(const StringName &p_action);
	static bool event_arrays_equal(const Array &p_event_array1, const Array &p_event_array2);

	Shortcut() {}
};
