// The engine's own default input actions: the user-interface actions that
// every project starts with and the editor shows in its shortcut settings.

#include "core/input/input_map.h"

#include "core/input/input_event.h"
#include "core/os/keyboard.h"
#include "core/os/os.h"

namespace {

enum DefaultEventKind : uint8_t {
	DEFAULT_EVENT_NONE,
	DEFAULT_EVENT_KEY,
	DEFAULT_EVENT_JOY_BUTTON,
	DEFAULT_EVENT_JOY_AXIS,
};

struct DefaultEvent {
	DefaultEventKind kind = DEFAULT_EVENT_NONE;
	// A key code with its modifier bits, a joypad button or a joypad axis.
	int64_t code = 0;
	float axis_value = 0.0f;
};

constexpr DefaultEvent key(Key p_keycode) {
	return { DEFAULT_EVENT_KEY, int64_t(p_keycode), 0.0f };
}

constexpr DefaultEvent joy_button(JoyButton p_button) {
	return { DEFAULT_EVENT_JOY_BUTTON, int64_t(p_button), 0.0f };
}

constexpr DefaultEvent joy_axis(JoyAxis p_axis, float p_value) {
	return { DEFAULT_EVENT_JOY_AXIS, int64_t(p_axis), p_value };
}

constexpr KeyModifierMask CMD_OR_CTRL = KeyModifierMask::CMD_OR_CTRL;
constexpr KeyModifierMask SHIFT = KeyModifierMask::SHIFT;
constexpr KeyModifierMask ALT = KeyModifierMask::ALT;
constexpr KeyModifierMask META = KeyModifierMask::META;
constexpr KeyModifierMask CTRL = KeyModifierMask::CTRL;

constexpr int MAX_DEFAULT_EVENTS = 4;

struct DefaultActionRow {
	const char *name;
	// Unused slots stay DEFAULT_EVENT_NONE.
	DefaultEvent events[MAX_DEFAULT_EVENTS];
};

// A row named "<action>.<feature>" replaces the row "<action>" on systems
// that have the feature tag; each such row follows the row it varies.
const DefaultActionRow default_action_rows[] = {
	{ "ui_accept", { key(Key::ENTER), key(Key::KP_ENTER), key(Key::SPACE) } },
	{ "ui_select", { joy_button(JoyButton::Y), key(Key::SPACE) } },
	{ "ui_cancel", { key(Key::ESCAPE) } },
	{ "ui_close_dialog", { key(Key::ESCAPE) } },
	{ "ui_close_dialog.macos", { key(META | Key::W), key(Key::ESCAPE) } },
	{ "ui_focus_next", { key(Key::TAB) } },
	{ "ui_focus_prev", { key(SHIFT | Key::TAB) } },
	{ "ui_left", { key(Key::LEFT), joy_button(JoyButton::DPAD_LEFT), joy_axis(JoyAxis::LEFT_X, -1.0f) } },
	{ "ui_right", { key(Key::RIGHT), joy_button(JoyButton::DPAD_RIGHT), joy_axis(JoyAxis::LEFT_X, 1.0f) } },
	{ "ui_up", { key(Key::UP), joy_button(JoyButton::DPAD_UP), joy_axis(JoyAxis::LEFT_Y, -1.0f) } },
	{ "ui_down", { key(Key::DOWN), joy_button(JoyButton::DPAD_DOWN), joy_axis(JoyAxis::LEFT_Y, 1.0f) } },
	{ "ui_page_up", { key(Key::PAGEUP) } },
	{ "ui_page_down", { key(Key::PAGEDOWN) } },
	{ "ui_home", { key(Key::HOME) } },
	{ "ui_end", { key(Key::END) } },
	{ "ui_accessibility_drag_and_drop", {} },
	{ "ui_cut", { key(CMD_OR_CTRL | Key::X), key(SHIFT | Key::KEY_DELETE) } },
	{ "ui_copy", { key(CMD_OR_CTRL | Key::C), key(CMD_OR_CTRL | Key::INSERT) } },
	{ "ui_focus_mode", { key(CTRL | Key::M) } },
	{ "ui_paste", { key(CMD_OR_CTRL | Key::V), key(SHIFT | Key::INSERT) } },
	{ "ui_undo", { key(CMD_OR_CTRL | Key::Z) } },
	{ "ui_redo", { key(CMD_OR_CTRL | SHIFT | Key::Z), key(CMD_OR_CTRL | Key::Y) } },
	{ "ui_text_completion_query", { key(CTRL | Key::SPACE) } },
	{ "ui_text_completion_accept", { key(Key::TAB), key(Key::ENTER), key(Key::KP_ENTER) } },
	{ "ui_text_completion_replace", { key(SHIFT | Key::TAB), key(SHIFT | Key::ENTER), key(SHIFT | Key::KP_ENTER) } },
	{ "ui_text_newline", { key(Key::ENTER), key(Key::KP_ENTER), key(SHIFT | Key::ENTER), key(SHIFT | Key::KP_ENTER) } },
	{ "ui_text_newline_blank", { key(CMD_OR_CTRL | Key::ENTER), key(CMD_OR_CTRL | Key::KP_ENTER) } },
	{ "ui_text_newline_above", { key(CMD_OR_CTRL | SHIFT | Key::ENTER), key(CMD_OR_CTRL | SHIFT | Key::KP_ENTER) } },
	{ "ui_text_indent", { key(Key::TAB) } },
	{ "ui_text_dedent", { key(SHIFT | Key::TAB) } },
	{ "ui_text_backspace", { key(Key::BACKSPACE), key(SHIFT | Key::BACKSPACE) } },
	{ "ui_text_backspace_word", { key(CMD_OR_CTRL | Key::BACKSPACE) } },
	{ "ui_text_backspace_word.macos", { key(ALT | Key::BACKSPACE) } },
	{ "ui_text_backspace_all_to_left", {} },
	{ "ui_text_backspace_all_to_left.macos", { key(CMD_OR_CTRL | Key::BACKSPACE) } },
	{ "ui_text_delete", { key(Key::KEY_DELETE) } },
	{ "ui_text_delete_word", { key(CMD_OR_CTRL | Key::KEY_DELETE) } },
	{ "ui_text_delete_word.macos", { key(ALT | Key::KEY_DELETE) } },
	{ "ui_text_delete_all_to_right", {} },
	{ "ui_text_delete_all_to_right.macos", { key(CMD_OR_CTRL | Key::KEY_DELETE) } },
	{ "ui_text_caret_left", { key(Key::LEFT) } },
	{ "ui_text_caret_word_left", { key(CMD_OR_CTRL | Key::LEFT) } },
	{ "ui_text_caret_word_left.macos", { key(ALT | Key::LEFT) } },
	{ "ui_text_caret_right", { key(Key::RIGHT) } },
	{ "ui_text_caret_word_right", { key(CMD_OR_CTRL | Key::RIGHT) } },
	{ "ui_text_caret_word_right.macos", { key(ALT | Key::RIGHT) } },
	{ "ui_text_caret_up", { key(Key::UP) } },
	{ "ui_text_caret_down", { key(Key::DOWN) } },
	{ "ui_text_caret_line_start", { key(Key::HOME) } },
	{ "ui_text_caret_line_start.macos", { key(CTRL | Key::A), key(CMD_OR_CTRL | Key::LEFT), key(Key::HOME) } },
	{ "ui_text_caret_line_end", { key(Key::END) } },
	{ "ui_text_caret_line_end.macos", { key(CTRL | Key::E), key(CMD_OR_CTRL | Key::RIGHT), key(Key::END) } },
	{ "ui_text_caret_page_up", { key(Key::PAGEUP) } },
	{ "ui_text_caret_page_down", { key(Key::PAGEDOWN) } },
	{ "ui_text_caret_document_start", { key(CMD_OR_CTRL | Key::HOME) } },
	{ "ui_text_caret_document_start.macos", { key(CMD_OR_CTRL | Key::UP), key(CMD_OR_CTRL | Key::HOME) } },
	{ "ui_text_caret_document_end", { key(CMD_OR_CTRL | Key::END) } },
	{ "ui_text_caret_document_end.macos", { key(CMD_OR_CTRL | Key::DOWN), key(CMD_OR_CTRL | Key::END) } },
	{ "ui_text_caret_add_below", { key(CMD_OR_CTRL | SHIFT | Key::DOWN) } },
	{ "ui_text_caret_add_below.macos", { key(CMD_OR_CTRL | SHIFT | Key::L) } },
	{ "ui_text_caret_add_above", { key(CMD_OR_CTRL | SHIFT | Key::UP) } },
	{ "ui_text_caret_add_above.macos", { key(CMD_OR_CTRL | SHIFT | Key::O) } },
	{ "ui_text_scroll_up", { key(CMD_OR_CTRL | Key::UP) } },
	{ "ui_text_scroll_up.macos", { key(CMD_OR_CTRL | ALT | Key::UP) } },
	{ "ui_text_scroll_down", { key(CMD_OR_CTRL | Key::DOWN) } },
	{ "ui_text_scroll_down.macos", { key(CMD_OR_CTRL | ALT | Key::DOWN) } },
	{ "ui_text_select_all", { key(CMD_OR_CTRL | Key::A) } },
	{ "ui_text_select_word_under_caret", { key(ALT | Key::G) } },
	{ "ui_text_select_word_under_caret.macos", { key(META | CTRL | Key::G) } },
	{ "ui_text_add_selection_for_next_occurrence", { key(CMD_OR_CTRL | Key::D) } },
	{ "ui_text_skip_selection_for_next_occurrence", { key(CMD_OR_CTRL | ALT | Key::D) } },
	{ "ui_text_clear_carets_and_selection", { key(Key::ESCAPE) } },
	{ "ui_text_toggle_insert_mode", { key(Key::INSERT) } },
	{ "ui_menu", { key(Key::MENU) } },
	{ "ui_text_submit", { key(Key::ENTER), key(Key::KP_ENTER) } },
	{ "ui_unicode_start", { key(SHIFT | CTRL | Key::U) } },
	{ "ui_graph_duplicate", { key(CMD_OR_CTRL | Key::D) } },
	{ "ui_graph_delete", { key(Key::KEY_DELETE) } },
	{ "ui_graph_follow_left", { key(CMD_OR_CTRL | Key::LEFT) } },
	{ "ui_graph_follow_left.macos", { key(ALT | Key::LEFT) } },
	{ "ui_graph_follow_right", { key(CMD_OR_CTRL | Key::RIGHT) } },
	{ "ui_graph_follow_right.macos", { key(ALT | Key::RIGHT) } },
	{ "ui_filedialog_delete", { key(Key::KEY_DELETE) } },
	{ "ui_filedialog_up_one_level", { key(Key::BACKSPACE) } },
	{ "ui_filedialog_refresh", { key(Key::F5) } },
	{ "ui_filedialog_show_hidden", { key(Key::H) } },
	{ "ui_filedialog_find", { key(CMD_OR_CTRL | Key::F) } },
	{ "ui_filedialog_focus_path", { key(CMD_OR_CTRL | Key::L) } },
	{ "ui_filedialog_focus_path.macos", { key(CMD_OR_CTRL | Key::G), key(CMD_OR_CTRL | Key::L) } },
	{ "ui_swap_input_direction", { key(CMD_OR_CTRL | Key::QUOTELEFT) } },
	{ "ui_colorpicker_delete_preset", { joy_button(JoyButton::X), key(Key::KEY_DELETE) } },
};

struct DisplayNamePair {
	const char *name;
	const char *display_name;
};

// Compared in order; the closing empty pair gives an empty name its empty
// display name.
const DisplayNamePair display_names[] = {
	{ "ui_accept", "Accept" },
	{ "ui_select", "Select" },
	{ "ui_cancel", "Cancel" },
	{ "ui_close_dialog", "Close Dialog" },
	{ "ui_focus_next", "Focus Next" },
	{ "ui_focus_prev", "Focus Prev" },
	{ "ui_left", "Left" },
	{ "ui_right", "Right" },
	{ "ui_up", "Up" },
	{ "ui_down", "Down" },
	{ "ui_page_up", "Page Up" },
	{ "ui_page_down", "Page Down" },
	{ "ui_home", "Home" },
	{ "ui_end", "End" },
	{ "ui_cut", "Cut" },
	{ "ui_copy", "Copy" },
	{ "ui_paste", "Paste" },
	{ "ui_focus_mode", "Toggle Tab Focus Mode" },
	{ "ui_undo", "Undo" },
	{ "ui_redo", "Redo" },
	{ "ui_text_completion_query", "Completion Query" },
	{ "ui_text_newline", "New Line" },
	{ "ui_text_newline_blank", "New Blank Line" },
	{ "ui_text_newline_above", "New Line Above" },
	{ "ui_text_indent", "Indent" },
	{ "ui_text_dedent", "Dedent" },
	{ "ui_text_backspace", "Backspace" },
	{ "ui_text_backspace_word", "Backspace Word" },
	{ "ui_text_backspace_all_to_left", "Backspace all to Left" },
	{ "ui_text_delete", "Delete" },
	{ "ui_text_delete_word", "Delete Word" },
	{ "ui_text_delete_all_to_right", "Delete all to Right" },
	{ "ui_text_caret_left", "Caret Left" },
	{ "ui_text_caret_word_left", "Caret Word Left" },
	{ "ui_text_caret_right", "Caret Right" },
	{ "ui_text_caret_word_right", "Caret Word Right" },
	{ "ui_text_caret_up", "Caret Up" },
	{ "ui_text_caret_down", "Caret Down" },
	{ "ui_text_caret_line_start", "Caret Line Start" },
	{ "ui_text_caret_line_end", "Caret Line End" },
	{ "ui_text_caret_page_up", "Caret Page Up" },
	{ "ui_text_caret_page_down", "Caret Page Down" },
	{ "ui_text_caret_document_start", "Caret Document Start" },
	{ "ui_text_caret_document_end", "Caret Document End" },
	{ "ui_text_caret_add_below", "Caret Add Below" },
	{ "ui_text_caret_add_above", "Caret Add Above" },
	{ "ui_text_scroll_up", "Scroll Up" },
	{ "ui_text_scroll_down", "Scroll Down" },
	{ "ui_text_select_all", "Select All" },
	{ "ui_text_select_word_under_caret", "Select Word Under Caret" },
	{ "ui_text_add_selection_for_next_occurrence", "Add Selection for Next Occurrence" },
	{ "ui_text_skip_selection_for_next_occurrence", "Skip Selection for Next Occurrence" },
	{ "ui_text_clear_carets_and_selection", "Clear Carets and Selection" },
	{ "ui_text_toggle_insert_mode", "Toggle Insert Mode" },
	{ "ui_text_submit", "Submit Text" },
	{ "ui_graph_duplicate", "Duplicate Nodes" },
	{ "ui_graph_delete", "Delete Nodes" },
	{ "ui_graph_follow_left", "Follow Input Port Connection" },
	{ "ui_graph_follow_right", "Follow Output Port Connection" },
	{ "ui_filedialog_delete", "Delete" },
	{ "ui_filedialog_up_one_level", "Go Up One Level" },
	{ "ui_filedialog_refresh", "Refresh" },
	{ "ui_filedialog_show_hidden", "Show Hidden" },
	{ "ui_filedialog_find", "Find" },
	{ "ui_filedialog_focus_path", "Focus Path" },
	{ "ui_swap_input_direction", "Swap Input Direction" },
	{ "ui_unicode_start", "Start Unicode Character Input" },
	{ "ui_colorpicker_delete_preset", "ColorPicker: Delete Preset" },
	{ "ui_accessibility_drag_and_drop", "Accessibility: Keyboard Drag and Drop" },
	{ "", "" },
};

Ref<InputEvent> _make_default_event(const DefaultEvent &p_event) {
	switch (p_event.kind) {
		case DEFAULT_EVENT_KEY:
			return InputEventKey::create_reference(Key(p_event.code));
		case DEFAULT_EVENT_JOY_BUTTON:
			return InputEventJoypadButton::create_reference(JoyButton(p_event.code));
		case DEFAULT_EVENT_JOY_AXIS:
			return InputEventJoypadMotion::create_reference(JoyAxis(p_event.code), p_event.axis_value);
		default:
			return Ref<InputEvent>();
	}
}

// The text before the first ".".
String _action_base_name(const String &p_name) {
	const int dot = p_name.find_char('.');
	return dot < 0 ? p_name : p_name.substr(0, dot);
}

// The text between the first "." and the next one (or the end); empty when
// the name has no ".".
String _action_feature(const String &p_name) {
	const int dot = p_name.find_char('.');
	if (dot < 0) {
		return String();
	}
	const int next = p_name.find_char('.', dot + 1);
	return next < 0 ? p_name.substr(dot + 1) : p_name.substr(dot + 1, next - dot - 1);
}

bool _system_has_feature(const String &p_feature) {
	const OS *os = OS::get_singleton();
	return os && os->has_feature(p_feature);
}

} // namespace

const HashMap<String, List<Ref<InputEvent>>> &InputMap::get_builtin_actions() {
	if (!builtin_actions_cache.is_empty()) {
		return builtin_actions_cache;
	}

	for (const DefaultActionRow &row : default_action_rows) {
		List<Ref<InputEvent>> events;
		for (const DefaultEvent &event : row.events) {
			if (event.kind == DEFAULT_EVENT_NONE) {
				break;
			}
			events.push_back(_make_default_event(event));
		}
		builtin_actions_cache.insert(String(row.name), events);
	}
	return builtin_actions_cache;
}

const HashMap<String, List<Ref<InputEvent>>> &InputMap::get_platform_builtin_actions() {
	if (!platform_builtin_actions_cache.is_empty()) {
		return platform_builtin_actions_cache;
	}

	const HashMap<String, List<Ref<InputEvent>>> &builtin = get_builtin_actions();

	// Base names that an active variant row replaces.
	HashMap<String, Vector<String>> overridden;
	for (const KeyValue<String, List<Ref<InputEvent>>> &E : builtin) {
		const String feature = _action_feature(E.key);
		if (!feature.is_empty() && _system_has_feature(feature)) {
			overridden[_action_base_name(E.key)].push_back(feature);
		}
	}

	for (const KeyValue<String, List<Ref<InputEvent>>> &E : builtin) {
		const String base_name = _action_base_name(E.key);
		const String feature = _action_feature(E.key);
		if (feature.is_empty() && overridden.has(base_name)) {
			continue;
		}
		if (!feature.is_empty() && !_system_has_feature(feature)) {
			continue;
		}
		// A later active variant of the same base replaces the list in place.
		platform_builtin_actions_cache[base_name] = E.value;
	}
	return platform_builtin_actions_cache;
}

void InputMap::load_default_actions() {
	// A copy, so that adding actions cannot disturb the table being walked.
	const HashMap<String, List<Ref<InputEvent>>> defaults = get_platform_builtin_actions();
	for (const KeyValue<String, List<Ref<InputEvent>>> &E : defaults) {
		const StringName name = E.key;
		add_action(name, DEFAULT_DEADZONE);
		// The defaults bind keys only; joypad bindings are left to projects.
		for (const Ref<InputEvent> &event : E.value) {
			Ref<InputEventKey> key_event = event;
			if (key_event.is_valid()) {
				action_add_event(name, key_event);
			}
		}
	}
}

String InputMap::get_builtin_action_display_name(const String &p_name) const {
	const String base_name = _action_base_name(p_name);
	for (const DisplayNamePair &pair : display_names) {
		if (base_name == pair.name) {
			return String(pair.display_name);
		}
	}
	return p_name;
}
