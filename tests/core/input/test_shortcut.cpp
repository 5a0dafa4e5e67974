#include "core/input/shortcut.h"

#include "core/input/input_event.h"
#include "core/object/property_info.h"
#include "core/variant/callable_function.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf8(const String &p_text) {
	return p_text.to_utf8().get_data();
}

Variant as_variant(const Ref<InputEvent> &p_event) {
	return Variant(p_event.ptr());
}

Ref<InputEventKey> pressed_key(Key p_code) {
	Ref<InputEventKey> key = InputEventKey::create_reference(p_code);
	key->set_pressed(true);
	return key;
}

} // namespace

TEST(ShortcutTest, EmptyShortcut) {
	Ref<Shortcut> shortcut;
	shortcut.instantiate();
	EXPECT_FALSE(shortcut->has_valid_event());
	EXPECT_EQ(utf8(shortcut->get_as_text()), "None");
	EXPECT_FALSE(shortcut->matches_event(pressed_key(Key::A)));

	Ref<InputEventShortcut> carrier;
	carrier.instantiate();
	carrier->set_shortcut(shortcut);
	EXPECT_TRUE(shortcut->matches_event(carrier));

	// Another shortcut object with the same (empty) contents is not this one.
	Ref<Shortcut> twin;
	twin.instantiate();
	Ref<InputEventShortcut> other_carrier;
	other_carrier.instantiate();
	other_carrier->set_shortcut(twin);
	EXPECT_FALSE(shortcut->matches_event(other_carrier));
}

TEST(ShortcutTest, NonEventsArePassedOverAndMatchingIsExact) {
	Ref<Shortcut> shortcut;
	shortcut.instantiate();
	Array events;
	events.push_back(Variant());
	events.push_back(as_variant(InputEventKey::create_reference(Key::S | KeyModifierMask::CTRL)));
	events.push_back(5);
	shortcut->set_events(events);

	EXPECT_TRUE(shortcut->has_valid_event());
	EXPECT_EQ(utf8(shortcut->get_as_text()), "Ctrl+S");
	EXPECT_TRUE(shortcut->matches_event(pressed_key(Key::S | KeyModifierMask::CTRL)));
	EXPECT_FALSE(shortcut->matches_event(pressed_key(Key::S | KeyModifierMask::CTRL | KeyModifierMask::SHIFT)));

	// The array is shared, not copied.
	events.push_back(as_variant(pressed_key(Key::Q)));
	EXPECT_EQ(shortcut->get_events().size(), 4);
	EXPECT_TRUE(shortcut->matches_event(pressed_key(Key::Q)));
}

TEST(ShortcutTest, ShortcutEventsAreRefused) {
	Ref<Shortcut> shortcut;
	shortcut.instantiate();
	Array first;
	first.push_back(as_variant(pressed_key(Key::A)));
	shortcut->set_events(first);

	int changes = 0;
	shortcut->connect_changed(callable_function("count", [&changes]() { changes++; }));

	Ref<InputEventShortcut> carrier;
	carrier.instantiate();
	Array bad;
	bad.push_back(as_variant(pressed_key(Key::B)));
	bad.push_back(Variant());
	bad.push_back(as_variant(carrier));

	ErrorCapture capture;
	shortcut->set_events(bad);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "set_events");
	EXPECT_EQ(capture.reports()[0].error, "Condition \"ies.is_valid()\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "Cannot set a shortcut event to an instance of InputEventShortcut.");
	EXPECT_EQ(changes, 0);
	EXPECT_EQ(utf8(shortcut->get_as_text()), "A");

	shortcut->set_events(Array());
	EXPECT_EQ(changes, 1);

	// The list form neither checks nor signals.
	List<Ref<InputEvent>> list;
	list.push_back(pressed_key(Key::C));
	list.push_back(carrier);
	shortcut->set_events_from_list(list);
	EXPECT_EQ(changes, 1);
	EXPECT_EQ(shortcut->get_events().size(), 2);
}

TEST(ShortcutTest, ForActionAndArrayEquality) {
	Ref<Shortcut> shortcut = Shortcut::for_action("ui_accept");
	Array events = shortcut->get_events();
	ASSERT_EQ(events.size(), 1);
	Ref<InputEventAction> action = Ref<InputEventAction>(dynamic_cast<InputEventAction *>(events[0].get_live_object()));
	ASSERT_TRUE(action.is_valid());
	EXPECT_EQ(utf8(String(action->get_action())), "ui_accept");

	Array a;
	a.push_back(as_variant(pressed_key(Key::A)));
	a.push_back(as_variant(pressed_key(Key::B)));
	Array same;
	same.push_back(as_variant(pressed_key(Key::A)));
	same.push_back(as_variant(pressed_key(Key::B)));
	Array reversed;
	reversed.push_back(as_variant(pressed_key(Key::B)));
	reversed.push_back(as_variant(pressed_key(Key::A)));
	Array shorter;
	shorter.push_back(as_variant(pressed_key(Key::A)));
	Array holes;
	holes.push_back(Variant());
	holes.push_back(as_variant(pressed_key(Key::B)));

	EXPECT_TRUE(Shortcut::event_arrays_equal(Array(), Array()));
	EXPECT_TRUE(Shortcut::event_arrays_equal(a, same));
	EXPECT_FALSE(Shortcut::event_arrays_equal(a, reversed));
	EXPECT_FALSE(Shortcut::event_arrays_equal(a, shorter));
	// Missing events compare without touching an event that is not there.
	EXPECT_FALSE(Shortcut::event_arrays_equal(holes, a));
	EXPECT_FALSE(Shortcut::event_arrays_equal(a, holes));
	EXPECT_TRUE(Shortcut::event_arrays_equal(holes, holes));
}

TEST(ShortcutTest, EventsPropertyHint) {
	Ref<Shortcut> shortcut;
	shortcut.instantiate();
	List<PropertyInfo> list;
	shortcut->get_property_list(&list);
	bool found = false;
	for (const PropertyInfo &info : list) {
		if (info.name == "events") {
			found = true;
			EXPECT_EQ(info.hint, PROPERTY_HINT_ARRAY_TYPE);
			EXPECT_EQ(utf8(info.hint_string), "24/17:InputEvent");
			EXPECT_EQ(info.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
		}
	}
	EXPECT_TRUE(found);
}
