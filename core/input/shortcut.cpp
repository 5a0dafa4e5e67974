#include "core/input/shortcut.h"

#include "core/input/input_event.h"
#include "core/object/class_db.h"
#include "core/object/property_info.h"

// The event an array element holds, or null when it holds none.
static Ref<InputEvent> _event_at(const Array &p_events, int p_index) {
	Ref<InputEvent> ie;
	Object *object = p_events[p_index].get_live_object();
	if (object && object->is_class_marker(InputEvent::get_class_marker_static())) {
		ie = Ref<InputEvent>(static_cast<InputEvent *>(object));
	}
	return ie;
}

void Shortcut::set_events(const Array &p_events) {
	for (int i = 0; i < p_events.size(); i++) {
		Ref<InputEvent> event = _event_at(p_events, i);
		Ref<InputEventShortcut> ies = event;
		ERR_FAIL_COND_MSG(ies.is_valid(), "Cannot set a shortcut event to an instance of InputEventShortcut.");
	}

	events = p_events;
	emit_changed();
}

void Shortcut::set_events_from_list(const List<Ref<InputEvent>> &p_events) {
	events.clear();
	for (const Ref<InputEvent> &ie : p_events) {
		events.push_back(Variant(ie.ptr()));
	}
}

Array Shortcut::get_events() const {
	return events;
}

bool Shortcut::has_valid_event() const {
	for (int i = 0; i < events.size(); i++) {
		if (_event_at(events, i).is_valid()) {
			return true;
		}
	}
	return false;
}

bool Shortcut::matches_event(const Ref<InputEvent> &p_event) const {
	Ref<InputEventShortcut> ies = p_event;
	if (ies.is_valid()) {
		if (ies->get_shortcut().ptr() == this) {
			return true;
		}
	}

	for (int i = 0; i < events.size(); i++) {
		Ref<InputEvent> ie = _event_at(events, i);
		if (ie.is_valid() && ie->is_match(p_event, true)) {
			return true;
		}
	}
	return false;
}

String Shortcut::get_as_text() const {
	for (int i = 0; i < events.size(); i++) {
		Ref<InputEvent> ie = _event_at(events, i);
		// Only the first event is shown.
		if (ie.is_valid()) {
			return ie->as_text();
		}
	}
	return "None";
}

Ref<Shortcut> Shortcut::for_action(const StringName &p_action) {
	Ref<InputEventAction> event;
	event.instantiate();
	event->set_action(p_action);

	Ref<Shortcut> shortcut;
	shortcut.instantiate();
	Array events;
	events.push_back(Variant(event.ptr()));
	shortcut->set_events(events);
	return shortcut;
}

bool Shortcut::event_arrays_equal(const Array &p_event_array1, const Array &p_event_array2) {
	if (p_event_array1.size() != p_event_array2.size()) {
		return false;
	}

	for (int i = 0; i < p_event_array1.size(); i++) {
		Ref<InputEvent> ie_1 = _event_at(p_event_array1, i);
		Ref<InputEvent> ie_2 = _event_at(p_event_array2, i);
		// Two empty slots are the same; an empty slot against an event is not.
		if (ie_1.is_null()) {
			if (ie_2.is_valid()) {
				return false;
			}
			continue;
		}
		if (!ie_1->is_match(ie_2, true)) {
			return false;
		}
	}
	return true;
}

void Shortcut::_bind_methods() {
	const StringName class_name = get_nrtype_static()->get_name();

	ClassDB::bind_method(make_method_definition("set_events", "events"), &Shortcut::set_events);
	ClassDB::bind_method(make_method_definition("get_events"), &Shortcut::get_events);

	ClassDB::bind_method(make_method_definition("has_valid_event"), &Shortcut::has_valid_event);

	ClassDB::bind_method(make_method_definition("matches_event", "event"), &Shortcut::matches_event);

	ClassDB::bind_method(make_method_definition("get_as_text"), &Shortcut::get_as_text);

	ClassDB::add_property(class_name, PropertyInfo(Variant::ARRAY, "events", PROPERTY_HINT_ARRAY_TYPE, vformat("%s/%s:%s", (int64_t)Variant::OBJECT, (int64_t)PROPERTY_HINT_RESOURCE_TYPE, "InputEvent")), "set_events", "get_events");
}
