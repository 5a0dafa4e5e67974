#include "core/input/input_map.h"

#include "core/config/project_settings.h"
#include "core/input/input_event.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/variant/callable_function.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf8(const String &p_text) {
	return p_text.to_utf8().get_data();
}

Ref<InputEventKey> key_event(Key p_key, int p_device = 0) {
	Ref<InputEventKey> key = InputEventKey::create_reference(p_key);
	key->set_device(p_device);
	return key;
}

} // namespace

class InputMapTest : public ::testing::Test {
protected:
	InputMap map;
};

TEST_F(InputMapTest, SingletonAndSecondInstanceRefused) {
	EXPECT_EQ(InputMap::get_singleton(), &map);
	ErrorCapture capture;
	{
		InputMap second;
		EXPECT_EQ(InputMap::get_singleton(), &map);
	}
	EXPECT_EQ(InputMap::get_singleton(), &map);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"singleton\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "Singleton in InputMap already exists.");
}

TEST_F(InputMapTest, ActionsKeepInsertionOrderAndDeadzones) {
	map.add_action("a");
	map.add_action("b", 0.7f);
	map.add_action("c");
	EXPECT_EQ(map.action_get_deadzone("a"), 0.2f);
	EXPECT_EQ(map.action_get_deadzone("b"), 0.7f);
	map.action_set_deadzone("a", 3.5f);
	EXPECT_EQ(map.action_get_deadzone("a"), 3.5f);

	const int32_t first_id = map.get_action_table()["a"].id;
	EXPECT_EQ(map.get_action_table()["b"].id, first_id + 1);

	map.erase_action("a");
	map.add_action("a");
	EXPECT_GT(map.get_action_table()["a"].id, first_id + 2);
	TypedArray<StringName> actions = map.get_actions();
	ASSERT_EQ(actions.size(), 3);
	EXPECT_EQ(utf8(actions[0]), "b");
	EXPECT_EQ(utf8(actions[2]), "a");
	EXPECT_EQ(map.action_get_deadzone("a"), 0.2f);
}

TEST_F(InputMapTest, RefusalsReportTheirTexts) {
	map.add_action("ui_accept");
	map.add_action("ui_cancel");
	ErrorCapture capture;

	map.add_action("ui_accept", 0.9f);
	EXPECT_EQ(map.action_get_deadzone("ui_accept"), 0.2f);
	map.erase_action("ui_acept");
	EXPECT_EQ(map.action_get_deadzone("missing"), 0.0f);
	EXPECT_EQ(utf8(map.get_action_description("missing")), "");
	EXPECT_FALSE(map.action_has_event("missing", key_event(Key::A)));
	map.action_add_event("ui_accept", Ref<InputEvent>());
	EXPECT_FALSE(map.event_is_action(Ref<InputEvent>(), "ui_accept"));

	const auto &r = capture.reports();
	ASSERT_EQ(r.size(), 7u);
	EXPECT_EQ(r[0].error, "Condition \"input_map.has(p_action)\" is true.");
	EXPECT_EQ(r[0].message, "InputMap already has action \"ui_accept\".");
	EXPECT_EQ(r[1].error, "Condition \"!input_map.has(p_action)\" is true.");
	EXPECT_EQ(r[1].message, "The InputMap action \"ui_acept\" doesn't exist. Did you mean \"ui_accept\"?");
	EXPECT_EQ(r[2].error, "Condition \"!input_map.has(p_action)\" is true. Returning: 0.0f");
	EXPECT_EQ(r[2].message, "The InputMap action \"missing\" doesn't exist.");
	EXPECT_EQ(r[3].error, "Condition \"!input_map.has(p_action)\" is true. Returning: String()");
	EXPECT_EQ(r[4].error, "Condition \"!input_map.has(p_action)\" is true. Returning: false");
	EXPECT_EQ(r[5].error, "Required object \"rp_event\" is null.");
	EXPECT_EQ(r[5].message, "It's not a reference to a valid InputEvent object.");
	EXPECT_EQ(r[5].function, "action_add_event");
	EXPECT_EQ(r[6].error, "Required object \"rp_event\" is null.");
	EXPECT_EQ(r[6].message, "");

	// Nothing reports for these.
	capture.clear();
	EXPECT_FALSE(map.has_action("missing"));
	EXPECT_EQ(map.action_get_events("missing").size(), 0);
	EXPECT_EQ(map.action_get_event_list("missing"), nullptr);
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(InputMapTest, SuggestionNeedsEnoughSimilarity) {
	EXPECT_EQ(utf8(map.describe_missing_action("x")), "The InputMap action \"x\" doesn't exist.");
	map.add_action("ui_left");
	EXPECT_EQ(utf8(map.describe_missing_action("ui_right")), "The InputMap action \"ui_right\" doesn't exist.");
	// Equal scores keep the earlier action.
	map.add_action("abcd");
	map.add_action("abce");
	EXPECT_EQ(utf8(map.describe_missing_action("abcf")), "The InputMap action \"abcf\" doesn't exist. Did you mean \"abcd\"?");
}

TEST_F(InputMapTest, AddEventDeduplicatesAndSetsDefaultDevices) {
	map.add_action("act");
	Ref<InputEventKey> key = key_event(Key::A);
	map.action_add_event("act", key);
	EXPECT_EQ(key->get_device(), InputEvent::DEVICE_ID_KEYBOARD);
	map.action_add_event("act", key);
	EXPECT_EQ(map.action_get_event_list("act")->size(), 1);

	// The duplicate test runs with device 0, so a second device-0 object is kept.
	map.action_add_event("act", key_event(Key::A));
	EXPECT_EQ(map.action_get_event_list("act")->size(), 2);

	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_device(0);
	map.action_add_event("act", mb);
	EXPECT_EQ(mb->get_device(), InputEvent::DEVICE_ID_MOUSE);

	Ref<InputEventJoypadButton> jb = InputEventJoypadButton::create_reference(JoyButton::A, 0);
	map.action_add_event("act", jb);
	EXPECT_EQ(jb->get_device(), 0);

	Array events = map.action_get_events("act");
	EXPECT_EQ(events.size(), 4);
	EXPECT_EQ(events.get_typed_builtin(), Variant::OBJECT);
	EXPECT_EQ(String(events.get_typed_class_name()), String("InputEvent"));

	EXPECT_TRUE(map.action_has_event("act", key_event(Key::A, InputEvent::DEVICE_ID_KEYBOARD)));
	map.action_erase_event("act", key_event(Key::A, InputEvent::DEVICE_ID_KEYBOARD));
	EXPECT_EQ(map.action_get_event_list("act")->size(), 3);
	map.action_erase_event("act", key_event(Key::Z, InputEvent::DEVICE_ID_KEYBOARD));
	EXPECT_EQ(map.action_get_event_list("act")->size(), 3);
	map.action_erase_events("act");
	EXPECT_EQ(map.action_get_event_list("act")->size(), 0);
}

TEST_F(InputMapTest, DeviceRuleAndEventIndex) {
	map.add_action("act");
	map.action_add_event("act", InputEventJoypadButton::create_reference(JoyButton::A, 3));
	map.action_add_event("act", InputEventJoypadButton::create_reference(JoyButton::B, 4));
	map.action_add_event("act", InputEventJoypadButton::create_reference(JoyButton::A, -1));

	Ref<InputEventJoypadButton> from3 = InputEventJoypadButton::create_reference(JoyButton::A, 3);
	Ref<InputEventJoypadButton> from4 = InputEventJoypadButton::create_reference(JoyButton::A, 4);
	EXPECT_EQ(map.event_get_action_index(from3, "act"), 0);
	// Device 4 is refused by the first stored event; the all-devices one at
	// index 2 takes it.
	EXPECT_EQ(map.event_get_action_index(from4, "act"), 2);
	Ref<InputEventJoypadButton> x = InputEventJoypadButton::create_reference(JoyButton::X, 4);
	EXPECT_EQ(map.event_get_action_index(x, "act"), -1);
}

TEST_F(InputMapTest, ActionEventsCarryTheirOwnState) {
	map.add_action("act");
	map.action_add_event("act", key_event(Key::A));
	map.action_add_event("act", key_event(Key::B));

	Ref<InputEventAction> action;
	action.instantiate();
	action->set_action("act");
	action->set_pressed(true);
	action->set_strength(0.6f);
	bool pressed = false;
	float strength = 0.0f;
	float raw = 0.0f;
	int32_t index = -5;
	EXPECT_TRUE(map.event_get_action_status(action, "act", false, &pressed, &strength, &raw, &index));
	EXPECT_TRUE(pressed);
	EXPECT_EQ(strength, 0.6f);
	EXPECT_EQ(raw, 0.6f);
	EXPECT_EQ(index, 2);

	action->set_pressed(false);
	EXPECT_TRUE(map.event_get_action_status(action, "act", false, &pressed, &strength, nullptr, nullptr));
	EXPECT_FALSE(pressed);
	EXPECT_EQ(strength, 0.0f);

	map.add_action("other");
	EXPECT_FALSE(map.event_is_action(action, "other"));
}

TEST_F(InputMapTest, Descriptions) {
	map.add_action("none");
	EXPECT_EQ(utf8(map.get_action_description("none")), "Action has no bound inputs");
	map.add_action("two");
	map.action_add_event("two", key_event(Key::A));
	map.action_add_event("two", key_event(Key::ESCAPE));
	EXPECT_EQ(utf8(map.get_action_description("two")), "A or Escape");
}

TEST_F(InputMapTest, LoadFromProjectSettings) {
	ProjectSettings settings;
	ClassDB::register_class<InputEventKey>();
	ClassDB::register_class<InputMap>();

	Dictionary only_deadzone;
	only_deadzone["deadzone"] = 0.4;
	settings.set_setting("input/no_events", only_deadzone);

	Dictionary empty_events;
	empty_events["events"] = Array();
	settings.set_setting("input/empty", empty_events);

	settings.set_setting("input/not_a_dictionary", 5);

	Dictionary with_events;
	Array events;
	events.push_back(Variant());
	events.push_back(Variant(key_event(Key::J).ptr()));
	events.push_back("text");
	with_events["events"] = events;
	with_events["deadzone"] = 0.3;
	settings.set_setting("input/a/b", with_events);

	map.add_action("made_by_code");
	int loaded = 0;
	map.connect("project_settings_loaded", callable_function("count", [&loaded]() { loaded++; }));
	map.load_from_project_settings();

	EXPECT_EQ(loaded, 1);
	EXPECT_FALSE(map.has_action("made_by_code"));
	EXPECT_FALSE(map.has_action("no_events"));
	EXPECT_FALSE(map.has_action("not_a_dictionary"));
	ASSERT_TRUE(map.has_action("empty"));
	EXPECT_EQ(map.action_get_deadzone("empty"), 0.2f);
	ASSERT_TRUE(map.has_action("a/b"));
	EXPECT_EQ(map.action_get_deadzone("a/b"), 0.3f);
	ASSERT_EQ(map.action_get_event_list("a/b")->size(), 1);

	List<String> options;
	map.get_argument_options("action_add_event", 0, &options);
	bool offers_a_b = false;
	for (const String &option : options) {
		offers_a_b |= option == "\"a/b\"";
	}
	EXPECT_TRUE(offers_a_b);
	List<String> none;
	map.get_argument_options("add_action", 0, &none);
	EXPECT_TRUE(none.is_empty());
}

TEST(InputMapBinding, ScriptDefaultsAndCompatibilityDefault) {
	ClassDB::register_class<InputMap>();
	InputMap map;
	Callable::CallError error;
	const Variant name = StringName("jump");
	const Variant *args[] = { &name };
	map.callp("add_action", args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(map.action_get_deadzone("jump"), 0.2f);

	// Callers bound to the older signature find it by its hash and get 0.5.
	const Vector<uint32_t> hashes = ClassDB::get_method_compatibility_hashes("InputMap", "add_action");
	ASSERT_EQ(hashes.size(), 1);
	MethodBind *compat = ClassDB::get_method_with_compatibility("InputMap", "add_action", hashes[0]);
	ASSERT_NE(compat, nullptr);
	ASSERT_EQ(compat->get_default_argument_count(), 1);
	EXPECT_EQ((float)compat->get_default_arguments()[0], 0.5f);
}

TEST(InputMapBinding, EventListResultNamesItsElementClass) {
	ClassDB::register_class<InputMap>();
	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("InputMap", "action_get_events", &info));
	EXPECT_EQ(info.return_value.type, Variant::ARRAY);
	EXPECT_EQ(info.return_value.hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(String(info.return_value.hint_string), String("InputEvent"));
}
