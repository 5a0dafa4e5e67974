#include "core/input/input_event.h"

#include "core/input/input_map.h"
#include "core/object/class_db.h"
#include "core/object/property_info.h"
#include "core/variant/callable_function.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string utf8(const String &p_text) {
	return p_text.to_utf8().get_data();
}

template <typename T>
Ref<T> make() {
	Ref<T> ref;
	ref.instantiate();
	return ref;
}

// Counts the resource's changed signals into r_counter.
void changed_count(const Ref<Resource> &p_resource, int *r_counter) {
	p_resource->connect_changed(callable_function("count changes", [r_counter]() { (*r_counter)++; }));
}

} // namespace

// ---- Base, state and modifiers ----

TEST(InputEventBase, PressedCanceledAndReleasedStates) {
	Ref<InputEventMouseButton> mb = make<InputEventMouseButton>();
	EXPECT_TRUE(mb->is_released());
	mb->set_pressed(true);
	EXPECT_TRUE(mb->is_pressed());
	mb->set_canceled(true);
	EXPECT_FALSE(mb->is_pressed());
	EXPECT_FALSE(mb->is_released());
	EXPECT_TRUE(mb->is_canceled());
}

TEST(InputEventBase, DefaultXformedByIsTheSameObject) {
	Ref<InputEventKey> key = make<InputEventKey>();
	Ref<InputEvent> same = key->xformed_by(Transform2D(), Vector2(3, 4));
	EXPECT_EQ(same.ptr(), key.ptr());
	Ref<InputEventMIDI> midi = make<InputEventMIDI>();
	EXPECT_EQ(midi->xformed_by(Transform2D()).ptr(), midi.ptr());
}

TEST(InputEventBase, DeviceDefaultsByClass) {
	EXPECT_EQ(make<InputEventKey>()->get_device(), InputEvent::DEVICE_ID_KEYBOARD);
	EXPECT_EQ(make<InputEventMouseButton>()->get_device(), InputEvent::DEVICE_ID_MOUSE);
	EXPECT_EQ(make<InputEventMouseMotion>()->get_device(), InputEvent::DEVICE_ID_MOUSE);
	EXPECT_EQ(make<InputEventJoypadButton>()->get_device(), 0);
	EXPECT_EQ(make<InputEventScreenTouch>()->get_device(), 0);
}

TEST(InputEventModifiers, AutoremapSetsCommandAndClearsBothWhenTurnedOff) {
	Ref<InputEventKey> key = make<InputEventKey>();
	int changes = 0;
	changed_count(key, &changes);

	key->set_ctrl_pressed(true);
	EXPECT_EQ(changes, 1);
	key->set_command_or_control_autoremap(true);
	EXPECT_EQ(changes, 2);
	EXPECT_TRUE(key->is_meta_pressed());
	EXPECT_FALSE(key->is_ctrl_pressed());
	EXPECT_TRUE(key->is_command_or_control_pressed());
	EXPECT_EQ((int64_t)key->get_modifiers_mask(), (int64_t)KeyModifierMask::META);

	// The same value again changes nothing and says nothing.
	key->set_command_or_control_autoremap(true);
	EXPECT_EQ(changes, 2);

	key->set_command_or_control_autoremap(false);
	EXPECT_FALSE(key->is_meta_pressed());
	EXPECT_FALSE(key->is_ctrl_pressed());
	EXPECT_EQ(changes, 3);
}

TEST(InputEventModifiers, DirectCtrlAndMetaAreRefusedWhileRemapping) {
	Ref<InputEventKey> key = make<InputEventKey>();
	key->set_command_or_control_autoremap(true);

	ErrorCapture capture;
	key->set_ctrl_pressed(true);
	key->set_meta_pressed(false);
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"command_or_control_autoremap\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "Command or Control autoremapping is enabled, cannot set Control directly!");
	EXPECT_EQ(capture.reports()[0].function, "set_ctrl_pressed");
	EXPECT_EQ(capture.reports()[1].message, "Command or Control autoremapping is enabled, cannot set Meta directly!");
	EXPECT_FALSE(key->is_ctrl_pressed());
	EXPECT_TRUE(key->is_meta_pressed());

	// Copying into a remapped event reports both and copies only Alt and Shift.
	Ref<InputEventKey> source = make<InputEventKey>();
	source->set_alt_pressed(true);
	source->set_shift_pressed(true);
	source->set_ctrl_pressed(true);
	capture.clear();
	key->copy_modifiers_from(*source.ptr());
	EXPECT_EQ(capture.reports().size(), 2u);
	EXPECT_TRUE(key->is_alt_pressed());
	EXPECT_TRUE(key->is_shift_pressed());
	EXPECT_FALSE(key->is_ctrl_pressed());
}

TEST(InputEventModifiers, TextNamesModifiersInFixedOrder) {
	Ref<InputEventMouseMotion> ev = make<InputEventMouseMotion>();
	EXPECT_EQ(utf8(ev->InputEventWithModifiers::as_text()), "");
	ev->set_meta_pressed(true);
	ev->set_alt_pressed(true);
	EXPECT_EQ(utf8(ev->InputEventWithModifiers::as_text()), "Option+Command");
	ev->set_ctrl_pressed(true);
	ev->set_shift_pressed(true);
	EXPECT_EQ(utf8(ev->InputEventWithModifiers::as_text()), "Ctrl+Option+Shift+Command");
	EXPECT_EQ((uint32_t)(int64_t)ev->get_modifiers_mask(), (uint32_t)(KeyModifierMask::CTRL | KeyModifierMask::ALT | KeyModifierMask::SHIFT | KeyModifierMask::META));
}

TEST(InputEventModifiers, PropertyUsageFollowsAutoremap) {
	Ref<InputEventKey> key = make<InputEventKey>();
	const auto usage_of = [&key](const char *p_name) -> int64_t {
		List<PropertyInfo> list;
		key->get_property_list(&list);
		for (const PropertyInfo &info : list) {
			if (info.name == p_name) {
				return info.usage;
			}
		}
		return -1;
	};
	EXPECT_EQ(usage_of("ctrl_pressed"), PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(usage_of("command_or_control_autoremap"), PROPERTY_USAGE_EDITOR);
	key->set_command_or_control_autoremap(true);
	EXPECT_EQ(usage_of("ctrl_pressed"), 0);
	EXPECT_EQ(usage_of("meta_pressed"), 0);
	EXPECT_EQ(usage_of("command_or_control_autoremap"), PROPERTY_USAGE_DEFAULT);
}

// ---- The class family ----

TEST(InputEventFamily, TypeCodesAndActionTypes) {
	struct Case {
		Ref<InputEvent> event;
		int32_t code;
		bool action_type;
	};
	const Case cases[] = {
		{ make<InputEventKey>(), 0, true },
		{ make<InputEventMouseButton>(), 1, true },
		{ make<InputEventMouseMotion>(), 2, false },
		{ make<InputEventJoypadMotion>(), 3, true },
		{ make<InputEventJoypadButton>(), 4, true },
		{ make<InputEventScreenTouch>(), 5, false },
		{ make<InputEventScreenDrag>(), 6, false },
		{ make<InputEventMagnifyGesture>(), 7, false },
		{ make<InputEventPanGesture>(), 8, false },
		{ make<InputEventMIDI>(), 9, false },
		{ make<InputEventShortcut>(), 10, false },
		{ make<InputEventAction>(), 11, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(utf8(c.event->get_class_name()));
		EXPECT_EQ(c.event->get_type_code(), c.code);
		EXPECT_EQ(c.event->is_action_type(), c.action_type);
	}
}

TEST(InputEventFamily, OnlyLeafClassesAreCreatableByName) {
	ClassDB::register_abstract_class<InputEvent>();
	ClassDB::register_abstract_class<InputEventFromWindow>();
	ClassDB::register_abstract_class<InputEventWithModifiers>();
	ClassDB::register_class<InputEventKey>();
	ClassDB::register_class<InputEventShortcut>();
	ClassDB::register_abstract_class<InputEventMouse>();
	ClassDB::register_class<InputEventMouseButton>();
	ClassDB::register_class<InputEventMouseMotion>();
	ClassDB::register_class<InputEventJoypadButton>();
	ClassDB::register_class<InputEventJoypadMotion>();
	ClassDB::register_class<InputEventScreenDrag>();
	ClassDB::register_class<InputEventScreenTouch>();
	ClassDB::register_class<InputEventAction>();
	ClassDB::register_abstract_class<InputEventGesture>();
	ClassDB::register_class<InputEventMagnifyGesture>();
	ClassDB::register_class<InputEventPanGesture>();
	ClassDB::register_class<InputEventMIDI>();

	for (const char *name : { "InputEvent", "InputEventFromWindow", "InputEventWithModifiers", "InputEventMouse", "InputEventGesture" }) {
		EXPECT_FALSE(ClassDB::can_instantiate(StringName(name))) << name;
	}
	for (const char *name : { "InputEventKey", "InputEventMouseButton", "InputEventMouseMotion", "InputEventJoypadMotion", "InputEventJoypadButton", "InputEventScreenTouch", "InputEventScreenDrag", "InputEventMagnifyGesture", "InputEventPanGesture", "InputEventMIDI", "InputEventShortcut", "InputEventAction" }) {
		EXPECT_TRUE(ClassDB::can_instantiate(StringName(name))) << name;
	}
}

TEST(InputEventFamily, ClassMarkersFollowTheTree) {
	Ref<InputEventMagnifyGesture> magnify = make<InputEventMagnifyGesture>();
	EXPECT_TRUE(magnify->is_class_marker(InputEventMagnifyGesture::get_class_marker_static()));
	EXPECT_TRUE(magnify->is_class_marker(InputEventGesture::get_class_marker_static()));
	EXPECT_TRUE(magnify->is_class_marker(InputEventWithModifiers::get_class_marker_static()));
	EXPECT_TRUE(magnify->is_class_marker(InputEventFromWindow::get_class_marker_static()));
	EXPECT_TRUE(magnify->is_class_marker(InputEvent::get_class_marker_static()));
	EXPECT_TRUE(magnify->is_class_marker(Resource::get_class_marker_static()));
	EXPECT_FALSE(magnify->is_class_marker(InputEventPanGesture::get_class_marker_static()));

	// Typed references take the object only when it is of the class.
	Ref<InputEvent> as_base = magnify;
	Ref<InputEventGesture> gesture = as_base;
	Ref<InputEventPanGesture> pan = as_base;
	EXPECT_TRUE(gesture.is_valid());
	EXPECT_TRUE(pan.is_null());
}

TEST(InputEventFamily, PropertyCategoriesOfAMouseButton) {
	Ref<InputEventMouseButton> mb = make<InputEventMouseButton>();
	List<PropertyInfo> list;
	mb->get_property_list(&list);
	std::vector<std::string> categories;
	std::vector<std::string> after_mouse_button;
	bool in_button = false;
	for (const PropertyInfo &info : list) {
		if (info.usage & PROPERTY_USAGE_CATEGORY) {
			categories.push_back(utf8(info.name));
			in_button = info.name == "InputEventMouseButton";
			continue;
		}
		if (in_button) {
			after_mouse_button.push_back(utf8(info.name));
		}
	}
	const std::vector<std::string> tail = { "InputEvent", "InputEventFromWindow", "InputEventWithModifiers", "InputEventMouse", "InputEventMouseButton" };
	ASSERT_GE(categories.size(), tail.size());
	EXPECT_EQ(std::vector<std::string>(categories.end() - tail.size(), categories.end()), tail);
	// Object's own trailing entries may follow the class's.
	const std::vector<std::string> own = { "factor", "button_index", "canceled", "pressed", "double_click" };
	ASSERT_GE(after_mouse_button.size(), own.size());
	EXPECT_EQ(std::vector<std::string>(after_mouse_button.begin(), after_mouse_button.begin() + own.size()), own);
}

// ---- Keys ----

TEST(InputEventKeyText, AsTextPrefersKeycodeThenPhysicalThenLabel) {
	struct Case {
		Key keycode;
		Key physical;
		Key label;
		const char *text;
	};
	const Case cases[] = {
		{ Key::A, Key::B, Key::C, "A" },
		{ Key::NONE, Key::A, Key::NONE, "A - Physical" },
		{ Key::NONE, Key::ESCAPE, Key::NONE, "Escape" },
		{ Key::NONE, Key::NONE, Key::A, "A - Unicode" },
		{ Key::NONE, Key::NONE, Key::NONE, "(unset)" },
	};
	for (const Case &c : cases) {
		Ref<InputEventKey> key = make<InputEventKey>();
		key->set_keycode(c.keycode);
		key->set_physical_keycode(c.physical);
		key->set_key_label(c.label);
		EXPECT_EQ(utf8(key->as_text()), c.text);
	}

	Ref<InputEventKey> key = make<InputEventKey>();
	key->set_keycode(Key::A);
	key->set_ctrl_pressed(true);
	EXPECT_EQ(utf8(key->as_text()), "Ctrl+A");
	EXPECT_EQ(utf8(key->as_text_keycode()), "Ctrl+A");
	EXPECT_EQ(utf8(key->as_text_physical_keycode()), "Ctrl+(unset)");
}

TEST(InputEventKeyText, LocationAndToString) {
	Ref<InputEventKey> key = make<InputEventKey>();
	key->set_keycode(Key::A);
	key->set_pressed(true);
	EXPECT_EQ(utf8(key->to_string()), "InputEventKey: keycode=65 (A), mods=none, physical=false, location=unspecified, pressed=true, echo=false");

	key->set_location((KeyLocation)7);
	EXPECT_EQ(utf8(key->as_text_location()), "");
	key->set_location(KeyLocation::RIGHT);
	EXPECT_EQ(utf8(key->as_text_location()), "right");

	Ref<InputEventKey> physical = make<InputEventKey>();
	physical->set_physical_keycode(Key::ESCAPE);
	physical->set_shift_pressed(true);
	physical->set_location(KeyLocation::LEFT);
	EXPECT_EQ(utf8(physical->to_string()), "InputEventKey: keycode=4194305 (Escape), mods=Shift, physical=true, location=left, pressed=false, echo=false");

	Ref<InputEventKey> typed = make<InputEventKey>();
	typed->set_unicode(0xE9);
	EXPECT_EQ(utf8(typed->to_string()), "InputEventKey: keycode=U+e9 (\xC3\xA9), mods=none, physical=false, location=unspecified, pressed=false, echo=false");
}

TEST(InputEventKeyMatch, IdentityRules) {
	struct Case {
		Key stored_keycode;
		Key stored_physical;
		KeyLocation stored_location;
		Key stored_label;
		Key in_keycode;
		Key in_physical;
		KeyLocation in_location;
		Key in_label;
		bool match;
	};
	const Case cases[] = {
		// The keycode alone decides when it is set.
		{ Key::A, Key::B, KeyLocation::LEFT, Key::NONE, Key::A, Key::C, KeyLocation::RIGHT, Key::NONE, true },
		{ Key::A, Key::NONE, KeyLocation::UNSPECIFIED, Key::NONE, Key::B, Key::A, KeyLocation::UNSPECIFIED, Key::NONE, false },
		// Physical code with and without a side.
		{ Key::NONE, Key::SHIFT, KeyLocation::LEFT, Key::NONE, Key::NONE, Key::SHIFT, KeyLocation::RIGHT, Key::NONE, false },
		{ Key::NONE, Key::SHIFT, KeyLocation::UNSPECIFIED, Key::NONE, Key::NONE, Key::SHIFT, KeyLocation::RIGHT, Key::NONE, true },
		// The label only when both codes are unset.
		{ Key::NONE, Key::NONE, KeyLocation::UNSPECIFIED, Key::Q, Key::A, Key::NONE, KeyLocation::UNSPECIFIED, Key::Q, true },
		// Nothing set never matches.
		{ Key::NONE, Key::NONE, KeyLocation::UNSPECIFIED, Key::NONE, Key::NONE, Key::NONE, KeyLocation::UNSPECIFIED, Key::NONE, false },
	};
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		const Case &c = cases[i];
		SCOPED_TRACE(i);
		Ref<InputEventKey> stored = make<InputEventKey>();
		stored->set_keycode(c.stored_keycode);
		stored->set_physical_keycode(c.stored_physical);
		stored->set_location(c.stored_location);
		stored->set_key_label(c.stored_label);
		Ref<InputEventKey> incoming = make<InputEventKey>();
		incoming->set_keycode(c.in_keycode);
		incoming->set_physical_keycode(c.in_physical);
		incoming->set_location(c.in_location);
		incoming->set_key_label(c.in_label);
		incoming->set_pressed(true);
		EXPECT_EQ(stored->is_match(incoming, false), c.match);
		EXPECT_EQ(stored->match_for_action(incoming, false, 0.5f, nullptr, nullptr, nullptr), c.match);
	}
}

TEST(InputEventKeyMatch, ModifierRuleForPressesReleasesAndExactMatch) {
	Ref<InputEventKey> stored = InputEventKey::create_reference(Key::S | KeyModifierMask::CTRL);

	Ref<InputEventKey> ctrl_shift_s = InputEventKey::create_reference(Key::S | KeyModifierMask::CTRL | KeyModifierMask::SHIFT);
	ctrl_shift_s->set_pressed(true);
	bool pressed = false;
	float strength = -1.0f;
	float raw = -1.0f;
	EXPECT_TRUE(stored->match_for_action(ctrl_shift_s, false, 0.2f, &pressed, &strength, &raw));
	EXPECT_TRUE(pressed);
	EXPECT_EQ(strength, 1.0f);
	EXPECT_EQ(raw, 1.0f);
	EXPECT_FALSE(stored->match_for_action(ctrl_shift_s, true, 0.2f, nullptr, nullptr, nullptr));
	EXPECT_FALSE(stored->is_match(ctrl_shift_s, true));
	EXPECT_TRUE(stored->is_match(ctrl_shift_s, false));

	Ref<InputEventKey> plain_s = InputEventKey::create_reference(Key::S);
	plain_s->set_pressed(true);
	EXPECT_FALSE(stored->match_for_action(plain_s, false, 0.2f, nullptr, nullptr, nullptr));

	// A release matches whatever modifiers are still down.
	plain_s->set_pressed(false);
	pressed = true;
	EXPECT_TRUE(stored->match_for_action(plain_s, false, 0.2f, &pressed, &strength, nullptr));
	EXPECT_FALSE(pressed);
	EXPECT_EQ(strength, 0.0f);

	// Another class never matches, and leaves the outputs alone.
	Ref<InputEventMouseButton> mb = make<InputEventMouseButton>();
	pressed = true;
	EXPECT_FALSE(stored->match_for_action(mb, false, 0.2f, &pressed, nullptr, nullptr));
	EXPECT_TRUE(pressed);
	EXPECT_FALSE(stored->is_match(mb, false));
	EXPECT_FALSE(stored->is_match(Ref<InputEvent>(), false));
}

TEST(InputEventKeyCreate, CombinedCodes) {
	Ref<InputEventKey> a = InputEventKey::create_reference(Key::A);
	EXPECT_EQ(a->get_keycode(), Key::A);
	EXPECT_EQ(a->get_unicode(), U'A');
	EXPECT_EQ(a->get_device(), InputEvent::DEVICE_ID_KEYBOARD);

	Ref<InputEventKey> surrogate = InputEventKey::create_reference((Key)0xD800);
	EXPECT_EQ(surrogate->get_keycode(), (Key)0xD800);
	EXPECT_EQ(surrogate->get_unicode(), 0u);
	EXPECT_EQ(InputEventKey::create_reference(Key::ESCAPE)->get_unicode(), 0u);

	Ref<InputEventKey> physical = InputEventKey::create_reference(Key::W | KeyModifierMask::ALT, true);
	EXPECT_EQ(physical->get_physical_keycode(), Key::W);
	EXPECT_EQ(physical->get_keycode(), Key::NONE);
	EXPECT_TRUE(physical->is_alt_pressed());

	// The command-or-control bit turns remapping on; Meta then matches.
	Ref<InputEventKey> cmd_s = InputEventKey::create_reference(Key::S | KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::SHIFT);
	EXPECT_TRUE(cmd_s->is_command_or_control_autoremap());
	EXPECT_EQ(cmd_s->get_keycode_with_modifiers(), Key::S | KeyModifierMask::SHIFT | KeyModifierMask::META);
	Ref<InputEventKey> meta_s = make<InputEventKey>();
	meta_s->set_keycode(Key::S);
	meta_s->set_meta_pressed(true);
	meta_s->set_shift_pressed(true);
	meta_s->set_pressed(true);
	EXPECT_TRUE(cmd_s->match_for_action(meta_s, true, 0.0f, nullptr, nullptr, nullptr));

	ErrorCapture capture;
	Ref<InputEventKey> conflicting = InputEventKey::create_reference(Key::S | KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::CTRL);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(capture.reports()[0].function, "create_reference");
	EXPECT_EQ(capture.reports()[0].text(), "Invalid Key Modifiers: Command or Control autoremapping is enabled, Meta and Control values are ignored!");
	EXPECT_TRUE(conflicting->is_command_or_control_autoremap());
	EXPECT_FALSE(conflicting->is_ctrl_pressed());
}

// ---- Action queries through the input map ----

class InputEventActionQueries : public ::testing::Test {
protected:
	InputMap map;
	Ref<InputEventKey> stored;

	void SetUp() override {
		map.add_action("jump");
		stored = InputEventKey::create_reference(Key::SPACE);
		map.action_add_event("jump", stored);
	}
};

TEST_F(InputEventActionQueries, EchoCountsOnlyWhenAllowed) {
	Ref<InputEventKey> incoming = InputEventKey::create_reference(Key::SPACE);
	incoming->set_device(InputEvent::DEVICE_ID_KEYBOARD);
	incoming->set_pressed(true);
	incoming->set_echo(true);
	EXPECT_TRUE(incoming->is_action("jump"));
	EXPECT_FALSE(incoming->is_action_pressed("jump"));
	EXPECT_TRUE(incoming->is_action_pressed("jump", true));
	EXPECT_EQ(incoming->get_action_strength("jump"), 1.0f);

	incoming->set_pressed(false);
	EXPECT_TRUE(incoming->is_action_released("jump"));
	EXPECT_EQ(incoming->get_action_strength("jump"), 0.0f);
}

TEST_F(InputEventActionQueries, UnknownActionReportsAndSuggests) {
	Ref<InputEventKey> incoming = InputEventKey::create_reference(Key::SPACE);
	incoming->set_pressed(true);
	ErrorCapture capture;
	EXPECT_FALSE(incoming->is_action_pressed("jumpp"));
	EXPECT_EQ(incoming->get_action_strength("nothing"), 0.0f);
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"!E\" is true. Returning: false");
	EXPECT_EQ(capture.reports()[0].message, "The InputMap action \"jumpp\" doesn't exist. Did you mean \"jump\"?");
	EXPECT_EQ(capture.reports()[1].message, "The InputMap action \"nothing\" doesn't exist.");
}
