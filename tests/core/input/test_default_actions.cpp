#include "core/input/input_map.h"

#include "core/input/input_event.h"
#include "core/os/keyboard.h"
#include "core/os/os.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string utf8(const String &p_text) {
	return p_text.to_utf8().get_data();
}

// An OS that has the "macos" feature tag or not, as the test asks. It
// prints nothing: the reports a test expects are captured instead.
class FeatureOS : public OS {
	bool macos;

protected:
	void _logv(const char *, va_list, bool) override {}
	void _log_error(const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) override {}

public:
	explicit FeatureOS(bool p_macos) :
			macos(p_macos) {}
	bool has_feature(const String &p_feature) const override {
		if (p_feature == "macos") {
			return macos;
		}
		return OS::has_feature(p_feature);
	}
	void set_macos(bool p_macos) { macos = p_macos; }
};

// A default event written as the table writes it: modifiers and the key
// name joined by "+", or the joypad input with its device.
std::string describe(const Ref<InputEvent> &p_event) {
	Ref<InputEventKey> key = p_event;
	if (key.is_valid()) {
		std::string text;
		if (key->is_command_or_control_autoremap()) {
			text += "CmdOrCtrl+";
		} else if (key->is_meta_pressed()) {
			text += "Meta+";
		}
		if (key->is_ctrl_pressed()) {
			text += "Ctrl+";
		}
		if (key->is_shift_pressed()) {
			text += "Shift+";
		}
		if (key->is_alt_pressed()) {
			text += "Alt+";
		}
		return text + utf8(keycode_get_name(key->get_keycode()));
	}
	Ref<InputEventJoypadButton> button = p_event;
	if (button.is_valid()) {
		return "button " + std::to_string(int(button->get_button_index())) + " dev " + std::to_string(button->get_device());
	}
	Ref<InputEventJoypadMotion> motion = p_event;
	if (motion.is_valid()) {
		return "axis " + std::to_string(int(motion->get_axis())) + " " + std::to_string(int(motion->get_axis_value())) + " dev " + std::to_string(motion->get_device());
	}
	return "?";
}

std::vector<std::string> describe(const List<Ref<InputEvent>> &p_events) {
	std::vector<std::string> texts;
	for (const Ref<InputEvent> &event : p_events) {
		texts.push_back(describe(event));
	}
	return texts;
}

std::vector<std::string> names_of(const HashMap<String, List<Ref<InputEvent>>> &p_table) {
	std::vector<std::string> names;
	for (const KeyValue<String, List<Ref<InputEvent>>> &E : p_table) {
		names.push_back(utf8(E.key));
	}
	return names;
}

using Strings = std::vector<std::string>;

} // namespace

TEST(DefaultInputActions, BuiltinTableRowsEventsAndCounts) {
	InputMap map;
	const HashMap<String, List<Ref<InputEvent>>> &table = map.get_builtin_actions();
	EXPECT_EQ(&map.get_builtin_actions(), &table);
	ASSERT_EQ(table.size(), 91u);

	const Strings names = names_of(table);
	EXPECT_EQ(names.front(), "ui_accept");
	EXPECT_EQ(names.back(), "ui_colorpicker_delete_preset");

	int variants = 0;
	int keys = 0;
	int buttons = 0;
	int axes = 0;
	Strings empty_rows;
	for (const KeyValue<String, List<Ref<InputEvent>>> &E : table) {
		if (E.key.find_char('.') >= 0) {
			EXPECT_TRUE(E.key.ends_with(".macos")) << utf8(E.key);
			variants++;
		}
		if (E.value.is_empty()) {
			empty_rows.push_back(utf8(E.key));
		}
		for (const Ref<InputEvent> &event : E.value) {
			if (Ref<InputEventKey>(event).is_valid()) {
				keys++;
				EXPECT_EQ(event->get_device(), InputEvent::DEVICE_ID_KEYBOARD);
				EXPECT_EQ(Ref<InputEventKey>(event)->get_physical_keycode(), Key::NONE);
			} else if (Ref<InputEventJoypadButton>(event).is_valid()) {
				buttons++;
			} else if (Ref<InputEventJoypadMotion>(event).is_valid()) {
				axes++;
			} else {
				ADD_FAILURE() << "unexpected event in " << utf8(E.key);
			}
		}
	}
	EXPECT_EQ(variants, 19);
	EXPECT_EQ(keys, 113);
	EXPECT_EQ(buttons, 6);
	EXPECT_EQ(axes, 4);
	EXPECT_EQ(empty_rows, (Strings{ "ui_accessibility_drag_and_drop", "ui_text_backspace_all_to_left", "ui_text_delete_all_to_right" }));

	const struct {
		const char *row;
		Strings events;
	} rows[] = {
		{ "ui_accept", { "Enter", "Kp Enter", "Space" } },
		{ "ui_select", { "button 3 dev -1", "Space" } },
		{ "ui_close_dialog", { "Escape" } },
		{ "ui_close_dialog.macos", { "Meta+W", "Escape" } },
		{ "ui_left", { "Left", "button 13 dev -1", "axis 0 -1 dev -1" } },
		{ "ui_down", { "Down", "button 12 dev -1", "axis 1 1 dev -1" } },
		{ "ui_redo", { "CmdOrCtrl+Shift+Z", "CmdOrCtrl+Y" } },
		{ "ui_focus_mode", { "Ctrl+M" } },
		{ "ui_text_newline", { "Enter", "Kp Enter", "Shift+Enter", "Shift+Kp Enter" } },
		{ "ui_text_caret_line_start.macos", { "Ctrl+A", "CmdOrCtrl+Left", "Home" } },
		{ "ui_text_scroll_down.macos", { "CmdOrCtrl+Alt+Down" } },
		{ "ui_text_select_word_under_caret.macos", { "Meta+Ctrl+G" } },
		{ "ui_unicode_start", { "Ctrl+Shift+U" } },
		{ "ui_filedialog_refresh", { "F5" } },
		{ "ui_swap_input_direction", { "CmdOrCtrl+QuoteLeft" } },
		{ "ui_colorpicker_delete_preset", { "button 2 dev -1", "Delete" } },
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.row);
		ASSERT_TRUE(table.has(String(row.row)));
		EXPECT_EQ(describe(table[String(row.row)]), row.events);
	}

	// Character keys also carry their character.
	Ref<InputEventKey> space = table[String("ui_accept")].back()->get();
	EXPECT_EQ(space->get_unicode(), char32_t(' '));
}

TEST(DefaultInputActions, PlatformTableWithTheVariantTag) {
	FeatureOS os(true);
	InputMap map;
	const HashMap<String, List<Ref<InputEvent>>> &platform = map.get_platform_builtin_actions();
	EXPECT_EQ(&map.get_platform_builtin_actions(), &platform);
	ASSERT_EQ(platform.size(), 72u);

	// Base rows in table order, none with a suffix.
	Strings base_rows;
	for (const std::string &name : names_of(map.get_builtin_actions())) {
		if (name.find('.') == std::string::npos) {
			base_rows.push_back(name);
		}
	}
	EXPECT_EQ(names_of(platform), base_rows);

	EXPECT_EQ(describe(platform[String("ui_close_dialog")]), (Strings{ "Meta+W", "Escape" }));
	EXPECT_EQ(describe(platform[String("ui_text_backspace_all_to_left")]), (Strings{ "CmdOrCtrl+Backspace" }));
	EXPECT_EQ(describe(platform[String("ui_text_caret_word_left")]), (Strings{ "Alt+Left" }));
	EXPECT_EQ(describe(platform[String("ui_filedialog_focus_path")]), (Strings{ "CmdOrCtrl+G", "CmdOrCtrl+L" }));

	// The lists are copies that share the event objects.
	const List<Ref<InputEvent>> &variant = map.get_builtin_actions()[String("ui_close_dialog.macos")];
	EXPECT_EQ(platform[String("ui_close_dialog")].front()->get().ptr(), variant.front()->get().ptr());
	EXPECT_NE(&platform[String("ui_close_dialog")], &variant);

	// Built once: a later change of the system's tags does not rebuild it.
	os.set_macos(false);
	EXPECT_EQ(describe(map.get_platform_builtin_actions()[String("ui_close_dialog")]), (Strings{ "Meta+W", "Escape" }));
}

TEST(DefaultInputActions, PlatformTableWithoutTheVariantTag) {
	FeatureOS os(false);
	InputMap map;
	const HashMap<String, List<Ref<InputEvent>>> &platform = map.get_platform_builtin_actions();
	ASSERT_EQ(platform.size(), 72u);
	for (const std::string &name : names_of(platform)) {
		EXPECT_EQ(name.find('.'), std::string::npos) << name;
	}
	EXPECT_TRUE(platform[String("ui_text_backspace_all_to_left")].is_empty());
	EXPECT_TRUE(platform[String("ui_text_delete_all_to_right")].is_empty());
	EXPECT_EQ(describe(platform[String("ui_text_caret_word_left")]), (Strings{ "CmdOrCtrl+Left" }));
	EXPECT_EQ(describe(platform[String("ui_close_dialog")]), (Strings{ "Escape" }));
	// Filling the platform table also filled the full one.
	EXPECT_EQ(map.get_builtin_actions().size(), 91u);
}

TEST(DefaultInputActions, LoadDefaultActionsBindsKeysOnly) {
	FeatureOS os(true);
	InputMap map;
	map.add_action("ui_cancel", 0.7f);
	map.action_add_event("ui_cancel", InputEventKey::create_reference(Key::F1));
	map.add_action("my_jump");

	ErrorCapture capture;
	map.load_default_actions();
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].text(), "InputMap already has action \"ui_cancel\".");

	EXPECT_EQ(map.get_action_table().size(), 73u);
	EXPECT_TRUE(map.has_action("my_jump"));

	const struct {
		const char *action;
		Strings events;
	} cases[] = {
		{ "ui_up", { "Up" } },
		{ "ui_select", { "Space" } },
		{ "ui_colorpicker_delete_preset", { "Delete" } },
		{ "ui_close_dialog", { "Meta+W", "Escape" } },
		{ "ui_accessibility_drag_and_drop", {} },
		// The existing action keeps its deadzone and gains the default key.
		{ "ui_cancel", { "F1", "Escape" } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.action);
		const List<Ref<InputEvent>> *events = map.action_get_event_list(c.action);
		ASSERT_NE(events, nullptr);
		EXPECT_EQ(describe(*events), c.events);
	}
	EXPECT_FLOAT_EQ(map.action_get_deadzone("ui_up"), 0.2f);
	EXPECT_FLOAT_EQ(map.action_get_deadzone("ui_cancel"), 0.7f);

	// Loading again adds nothing twice.
	capture.clear();
	map.load_default_actions();
	EXPECT_EQ(capture.reports().size(), 73u - 1u);
	EXPECT_EQ(describe(*map.action_get_event_list("ui_close_dialog")), (Strings{ "Meta+W", "Escape" }));
}

TEST(DefaultInputActions, DisplayNames) {
	InputMap map;
	const struct {
		const char *name;
		const char *display;
	} cases[] = {
		{ "ui_accept", "Accept" },
		{ "ui_close_dialog.macos", "Close Dialog" },
		{ "ui_focus_mode", "Toggle Tab Focus Mode" },
		{ "ui_filedialog_delete", "Delete" },
		{ "ui_colorpicker_delete_preset", "ColorPicker: Delete Preset" },
		{ "ui_accessibility_drag_and_drop", "Accessibility: Keyboard Drag and Drop" },
		{ "ui_menu", "ui_menu" },
		{ "ui_text_completion_accept", "ui_text_completion_accept" },
		{ "my_action.macos", "my_action.macos" },
		{ "", "" },
		{ ".macos", "" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(utf8(map.get_builtin_action_display_name(String(c.name))), c.display);
	}
}
