#include "core/core_bind/core_bind_os.h"

#include "core/core_bind/core_bind_logger.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/variant/array.h"

DECLARE_ENUM_TYPE(Key)

namespace CoreBind {

static List<String> _to_list(const Vector<String> &p_strings) {
	List<String> list;
	for (const String &s : p_strings) {
		list.push_back(s);
	}
	return list;
}

static Vector<String> _to_vector(const List<String> &p_list) {
	Vector<String> strings;
	for (const String &s : p_list) {
		strings.push_back(s);
	}
	return strings;
}

OS::OS() {
	singleton = this;
}

OS::~OS() {
	if (singleton == this) {
		singleton = nullptr;
	}
	// The bridge belongs to the engine's logger; only its list is ours.
	if (logger_bind) {
		logger_bind->clear();
	}
}

Vector<uint8_t> OS::get_entropy(int p_bytes) {
	Vector<uint8_t> buf;
	buf.resize(p_bytes);
	Error err = ::OS::get_singleton()->get_entropy(buf.ptrw(), buf.size());
	ERR_FAIL_COND_V(err != OK, PackedByteArray());
	return buf;
}

String OS::get_system_ca_certificates() {
	return ::OS::get_singleton()->get_system_ca_certificates();
}

Vector<String> OS::get_connected_midi_inputs() {
	return ::OS::get_singleton()->get_connected_midi_inputs();
}

void OS::open_midi_inputs() {
	::OS::get_singleton()->open_midi_inputs();
}

void OS::close_midi_inputs() {
	::OS::get_singleton()->close_midi_inputs();
}

void OS::alert(const String &p_alert, const String &p_title) {
	::OS::get_singleton()->alert(p_alert, p_title);
}

void OS::crash(const String &p_message) {
	CRASH_NOW_MSG(p_message);
	__builtin_unreachable();
}

void OS::set_low_processor_usage_mode(bool p_enabled) {
	::OS::get_singleton()->set_low_processor_usage_mode(p_enabled);
}

bool OS::is_in_low_processor_usage_mode() const {
	return ::OS::get_singleton()->is_in_low_processor_usage_mode();
}

void OS::set_low_processor_usage_mode_sleep_usec(int p_usec) {
	::OS::get_singleton()->set_low_processor_usage_mode_sleep_usec(p_usec);
}

int OS::get_low_processor_usage_mode_sleep_usec() const {
	return ::OS::get_singleton()->get_low_processor_usage_mode_sleep_usec();
}

void OS::set_delta_smoothing(bool p_enabled) {
	::OS::get_singleton()->set_delta_smoothing(p_enabled);
}

bool OS::is_delta_smoothing_enabled() const {
	return ::OS::get_singleton()->is_delta_smoothing_enabled();
}

int OS::get_processor_count() const {
	return ::OS::get_singleton()->get_processor_count();
}

String OS::get_processor_name() const {
	return ::OS::get_singleton()->get_processor_name();
}

Vector<String> OS::get_system_fonts() const {
	return ::OS::get_singleton()->get_system_fonts();
}

String OS::get_system_font_path(const String &p_font_name, int p_weight, int p_stretch, bool p_italic) const {
	return ::OS::get_singleton()->get_system_font_path(p_font_name, p_weight, p_stretch, p_italic);
}

Vector<String> OS::get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale, const String &p_script, int p_weight, int p_stretch, bool p_italic) const {
	return ::OS::get_singleton()->get_system_font_path_for_text(p_font_name, p_text, p_locale, p_script, p_weight, p_stretch, p_italic);
}

String OS::get_executable_path() const {
	return ::OS::get_singleton()->get_executable_path();
}

String OS::read_string_from_stdin(int64_t p_buffer_size) {
	return ::OS::get_singleton()->read_string_from_stdin(p_buffer_size);
}

Vector<uint8_t> OS::read_buffer_from_stdin(int64_t p_buffer_size) {
	return ::OS::get_singleton()->read_buffer_from_stdin(p_buffer_size);
}

OS::StdHandleType OS::get_stdin_type() const {
	return (StdHandleType)::OS::get_singleton()->get_stdin_type();
}

OS::StdHandleType OS::get_stdout_type() const {
	return (StdHandleType)::OS::get_singleton()->get_stdout_type();
}

OS::StdHandleType OS::get_stderr_type() const {
	return (StdHandleType)::OS::get_singleton()->get_stderr_type();
}

int OS::execute(const String &p_path, const Vector<String> &p_arguments, Array r_output, bool p_read_stderr, bool p_open_console) {
	List<String> args = _to_list(p_arguments);
	String pipe;
	int exitcode = 0;
	Error err = ::OS::get_singleton()->execute(p_path, args, &pipe, &exitcode, p_read_stderr, nullptr, p_open_console);
	// The caller's array is shared with it: the text becomes its last element.
	if (!::ClassDB::is_default_array_arg(r_output)) {
		r_output.push_back(pipe);
	}
	if (err != OK) {
		return -1;
	}
	return exitcode;
}

Dictionary OS::execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking) {
	return ::OS::get_singleton()->execute_with_pipe(p_path, _to_list(p_arguments), p_blocking);
}

int OS::create_process(const String &p_path, const Vector<String> &p_arguments, bool p_open_console) {
	int64_t pid = 0;
	Error err = ::OS::get_singleton()->create_process(p_path, _to_list(p_arguments), &pid, p_open_console);
	if (err != OK) {
		return -1;
	}
	return (int)pid;
}

int OS::create_instance(const Vector<String> &p_arguments) {
	int64_t pid = 0;
	Error err = ::OS::get_singleton()->create_instance(_to_list(p_arguments), &pid);
	if (err != OK) {
		return -1;
	}
	return (int)pid;
}

Error OS::open_with_program(const String &p_program_path, const Vector<String> &p_paths) {
	return ::OS::get_singleton()->open_with_program(p_program_path, _to_list(p_paths));
}

Error OS::kill(int p_pid) {
	return ::OS::get_singleton()->kill((int64_t)p_pid);
}

Error OS::shell_open(const String &p_uri) {
	if (p_uri.begins_with("res://")) {
		WARN_PRINT("Attempting to open an URL with the \"res://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Nivra-specific path to a system path before opening it with `OS.shell_open()`.");
	} else if (p_uri.begins_with("user://")) {
		WARN_PRINT("Attempting to open an URL with the \"user://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Nivra-specific path to a system path before opening it with `OS.shell_open()`.");
	}
	return ::OS::get_singleton()->shell_open(p_uri);
}

Error OS::shell_show_in_file_manager(const String &p_path, bool p_open_folder) {
	if (p_path.begins_with("res://")) {
		WARN_PRINT("Attempting to explore file path with the \"res://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Nivra-specific path to a system path before opening it with `OS.shell_show_in_file_manager()`.");
	} else if (p_path.begins_with("user://")) {
		WARN_PRINT("Attempting to explore file path with the \"user://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Nivra-specific path to a system path before opening it with `OS.shell_show_in_file_manager()`.");
	}
	return ::OS::get_singleton()->shell_show_in_file_manager(p_path, p_open_folder);
}

bool OS::is_process_running(int p_pid) const {
	return ::OS::get_singleton()->is_process_running((int64_t)p_pid);
}

int OS::get_process_exit_code(int p_pid) const {
	return ::OS::get_singleton()->get_process_exit_code((int64_t)p_pid);
}

int OS::get_process_id() const {
	return (int)::OS::get_singleton()->get_process_id();
}

bool OS::has_environment(const String &p_var) const {
	return ::OS::get_singleton()->has_environment(p_var);
}

String OS::get_environment(const String &p_var) const {
	return ::OS::get_singleton()->get_environment(p_var);
}

void OS::set_environment(const String &p_var, const String &p_value) const {
	::OS::get_singleton()->set_environment(p_var, p_value);
}

void OS::unset_environment(const String &p_var) const {
	::OS::get_singleton()->unset_environment(p_var);
}

String OS::get_name() const {
	return ::OS::get_singleton()->get_name();
}

String OS::get_distribution_name() const {
	return ::OS::get_singleton()->get_distribution_name();
}

String OS::get_version() const {
	return ::OS::get_singleton()->get_version();
}

String OS::get_version_alias() const {
	return ::OS::get_singleton()->get_version_alias();
}

Vector<String> OS::get_cmdline_args() {
	return _to_vector(::OS::get_singleton()->get_cmdline_args());
}

Vector<String> OS::get_cmdline_user_args() {
	return _to_vector(::OS::get_singleton()->get_cmdline_user_args());
}

Vector<String> OS::get_video_adapter_driver_info() const {
	return ::OS::get_singleton()->get_video_adapter_driver_info();
}

void OS::set_restart_on_exit(bool p_restart, const Vector<String> &p_restart_arguments) {
	::OS::get_singleton()->set_restart_on_exit(p_restart, _to_list(p_restart_arguments));
}

bool OS::is_restart_on_exit_set() const {
	return ::OS::get_singleton()->is_restart_on_exit_set();
}

Vector<String> OS::get_restart_on_exit_arguments() const {
	return _to_vector(::OS::get_singleton()->get_restart_on_exit_arguments());
}

void OS::delay_usec(int p_usec) const {
	ERR_FAIL_COND_MSG(p_usec < 0, vformat("Can't sleep for %d microseconds. The delay provided must be greater than or equal to 0 microseconds.", p_usec));
	::OS::get_singleton()->delay_usec((uint32_t)p_usec);
}

void OS::delay_msec(int p_msec) const {
	ERR_FAIL_COND_MSG(p_msec < 0, vformat("Can't sleep for %d milliseconds. The delay provided must be greater than or equal to 0 milliseconds.", p_msec));
	// The engine's delay counts microseconds in 32 bits; longer waits are
	// made of several delays rather than wrapping around.
	uint64_t usec = (uint64_t)p_msec * 1000;
	while (usec > UINT32_MAX) {
		::OS::get_singleton()->delay_usec(UINT32_MAX);
		usec -= UINT32_MAX;
	}
	::OS::get_singleton()->delay_usec((uint32_t)usec);
}

String OS::get_locale() const {
	return ::OS::get_singleton()->get_locale();
}

String OS::get_locale_language() const {
	return ::OS::get_singleton()->get_locale_language();
}

String OS::get_model_name() const {
	return ::OS::get_singleton()->get_model_name();
}

bool OS::is_userfs_persistent() const {
	return ::OS::get_singleton()->is_userfs_persistent();
}

bool OS::is_stdout_verbose() const {
	return ::OS::get_singleton()->is_stdout_verbose();
}

bool OS::is_debug_build() const {
	return true;
}

uint64_t OS::get_static_memory_usage() const {
	return ::OS::get_singleton()->get_static_memory_usage();
}

uint64_t OS::get_static_memory_peak_usage() const {
	return ::OS::get_singleton()->get_static_memory_peak_usage();
}

Dictionary OS::get_memory_info() const {
	return ::OS::get_singleton()->get_memory_info();
}

Error OS::move_to_trash(const String &p_path) const {
	return ::OS::get_singleton()->move_to_trash(p_path);
}

String OS::get_user_data_dir() const {
	return ::OS::get_singleton()->get_user_data_dir();
}

String OS::get_system_dir(SystemDir p_dir, bool p_shared_storage) const {
	return ::OS::get_singleton()->get_system_dir((int)p_dir, p_shared_storage);
}

String OS::get_config_dir() const {
	return ::OS::get_singleton()->get_config_dir();
}

String OS::get_data_dir() const {
	return ::OS::get_singleton()->get_data_dir();
}

String OS::get_cache_dir() const {
	return ::OS::get_singleton()->get_cache_dir();
}

String OS::get_temp_dir() const {
	return ::OS::get_singleton()->get_temp_dir();
}

String OS::get_unique_id() const {
	return ::OS::get_singleton()->get_unique_id();
}

String OS::get_keycode_string(Key p_code) const {
	return keycode_get_string(p_code);
}

bool OS::is_keycode_unicode(char32_t p_unicode) const {
	return ::is_keycode_unicode((Key)p_unicode);
}

Key OS::find_keycode_from_string(const String &p_code) const {
	return ::find_keycode_from_string(p_code);
}

Error OS::set_thread_name(const String &p_name) {
	return ::Thread::set_name(p_name);
}

uint64_t OS::get_thread_caller_id() const {
	return ::Thread::get_caller_id();
}

uint64_t OS::get_main_thread_id() const {
	return ::Thread::MAIN_ID;
}

bool OS::has_feature(const String &p_feature) const {
	MutexGuard guard(has_feature_cache_mutex);
	const bool *cached = has_feature_cache.getptr(p_feature);
	if (cached) {
		return *cached;
	}
	const bool answer = ::OS::get_singleton()->has_feature(p_feature);
	has_feature_cache.insert(p_feature, answer);
	return answer;
}

bool OS::is_sandboxed() const {
	return ::OS::get_singleton()->is_sandboxed();
}

bool OS::request_permission(const String &p_name) {
	return ::OS::get_singleton()->request_permission(p_name);
}

bool OS::request_permissions() {
	return ::OS::get_singleton()->request_permissions();
}

Vector<String> OS::get_granted_permissions() const {
	return ::OS::get_singleton()->get_granted_permissions();
}

void OS::revoke_granted_permissions() {
	::OS::get_singleton()->revoke_granted_permissions();
}

String OS::_read_string_from_stdin_without_size() {
	return read_string_from_stdin(1024);
}

Dictionary OS::_execute_with_pipe_blocking(const String &p_path, const Vector<String> &p_arguments) {
	return execute_with_pipe(p_path, p_arguments, true);
}

void OS::_bind_compatibility_methods() {
	::ClassDB::bind_compatibility_method(make_method_definition("read_string_from_stdin", "buffer_size"), &OS::read_string_from_stdin);
	::ClassDB::bind_compatibility_method(make_method_definition("read_buffer_from_stdin", "buffer_size"), &OS::read_buffer_from_stdin);
	::ClassDB::bind_compatibility_method(make_method_definition("read_string_from_stdin"), &OS::_read_string_from_stdin_without_size);
	::ClassDB::bind_compatibility_method(make_method_definition("execute_with_pipe", "path", "arguments"), &OS::_execute_with_pipe_blocking);
}

void OS::_bind_methods() {
	using ::ClassDB;
	ClassDB::bind_method(make_method_definition("get_entropy", "size"), &OS::get_entropy);
	ClassDB::bind_method(make_method_definition("get_system_ca_certificates"), &OS::get_system_ca_certificates);
	ClassDB::bind_method(make_method_definition("get_connected_midi_inputs"), &OS::get_connected_midi_inputs);
	ClassDB::bind_method(make_method_definition("open_midi_inputs"), &OS::open_midi_inputs);
	ClassDB::bind_method(make_method_definition("close_midi_inputs"), &OS::close_midi_inputs);

	ClassDB::bind_method(make_method_definition("alert", "text", "title"), &OS::alert, "Alert!");
	ClassDB::bind_method(make_method_definition("crash", "message"), &OS::crash);

	ClassDB::bind_method(make_method_definition("set_low_processor_usage_mode", "enable"), &OS::set_low_processor_usage_mode);
	ClassDB::bind_method(make_method_definition("is_in_low_processor_usage_mode"), &OS::is_in_low_processor_usage_mode);
	ClassDB::bind_method(make_method_definition("set_low_processor_usage_mode_sleep_usec", "usec"), &OS::set_low_processor_usage_mode_sleep_usec);
	ClassDB::bind_method(make_method_definition("get_low_processor_usage_mode_sleep_usec"), &OS::get_low_processor_usage_mode_sleep_usec);
	ClassDB::bind_method(make_method_definition("set_delta_smoothing", "delta_smoothing_enabled"), &OS::set_delta_smoothing);
	ClassDB::bind_method(make_method_definition("is_delta_smoothing_enabled"), &OS::is_delta_smoothing_enabled);

	ClassDB::bind_method(make_method_definition("get_processor_count"), &OS::get_processor_count);
	ClassDB::bind_method(make_method_definition("get_processor_name"), &OS::get_processor_name);

	ClassDB::bind_method(make_method_definition("get_system_fonts"), &OS::get_system_fonts);
	ClassDB::bind_method(make_method_definition("get_system_font_path", "font_name", "weight", "stretch", "italic"), &OS::get_system_font_path, 400, 100, false);
	ClassDB::bind_method(make_method_definition("get_system_font_path_for_text", "font_name", "text", "locale", "script", "weight", "stretch", "italic"), &OS::get_system_font_path_for_text, String(), String(), 400, 100, false);
	ClassDB::bind_method(make_method_definition("get_executable_path"), &OS::get_executable_path);

	ClassDB::bind_method(make_method_definition("read_string_from_stdin", "buffer_size"), &OS::read_string_from_stdin, (int64_t)1024);
	ClassDB::bind_method(make_method_definition("read_buffer_from_stdin", "buffer_size"), &OS::read_buffer_from_stdin, (int64_t)1024);
	ClassDB::bind_method(make_method_definition("get_stdin_type"), &OS::get_stdin_type);
	ClassDB::bind_method(make_method_definition("get_stdout_type"), &OS::get_stdout_type);
	ClassDB::bind_method(make_method_definition("get_stderr_type"), &OS::get_stderr_type);
	ClassDB::bind_method(make_method_definition("execute", "path", "arguments", "output", "read_stderr", "open_console"), &OS::execute, ClassDB::get_default_array_arg(), false, false);
	ClassDB::bind_method(make_method_definition("execute_with_pipe", "path", "arguments", "blocking"), &OS::execute_with_pipe, true);
	ClassDB::bind_method(make_method_definition("create_process", "path", "arguments", "open_console"), &OS::create_process, false);
	ClassDB::bind_method(make_method_definition("create_instance", "arguments"), &OS::create_instance);
	ClassDB::bind_method(make_method_definition("open_with_program", "program_path", "paths"), &OS::open_with_program);
	ClassDB::bind_method(make_method_definition("kill", "pid"), &OS::kill);
	ClassDB::bind_method(make_method_definition("shell_open", "uri"), &OS::shell_open);
	ClassDB::bind_method(make_method_definition("shell_show_in_file_manager", "file_or_dir_path", "open_folder"), &OS::shell_show_in_file_manager, true);
	ClassDB::bind_method(make_method_definition("is_process_running", "pid"), &OS::is_process_running);
	ClassDB::bind_method(make_method_definition("get_process_exit_code", "pid"), &OS::get_process_exit_code);
	ClassDB::bind_method(make_method_definition("get_process_id"), &OS::get_process_id);

	ClassDB::bind_method(make_method_definition("has_environment", "variable"), &OS::has_environment);
	ClassDB::bind_method(make_method_definition("get_environment", "variable"), &OS::get_environment);
	ClassDB::bind_method(make_method_definition("set_environment", "variable", "value"), &OS::set_environment);
	ClassDB::bind_method(make_method_definition("unset_environment", "variable"), &OS::unset_environment);

	ClassDB::bind_method(make_method_definition("get_name"), &OS::get_name);
	ClassDB::bind_method(make_method_definition("get_distribution_name"), &OS::get_distribution_name);
	ClassDB::bind_method(make_method_definition("get_version"), &OS::get_version);
	ClassDB::bind_method(make_method_definition("get_version_alias"), &OS::get_version_alias);
	ClassDB::bind_method(make_method_definition("get_cmdline_args"), &OS::get_cmdline_args);
	ClassDB::bind_method(make_method_definition("get_cmdline_user_args"), &OS::get_cmdline_user_args);

	ClassDB::bind_method(make_method_definition("get_video_adapter_driver_info"), &OS::get_video_adapter_driver_info);

	ClassDB::bind_method(make_method_definition("set_restart_on_exit", "restart", "arguments"), &OS::set_restart_on_exit, Vector<String>());
	ClassDB::bind_method(make_method_definition("is_restart_on_exit_set"), &OS::is_restart_on_exit_set);
	ClassDB::bind_method(make_method_definition("get_restart_on_exit_arguments"), &OS::get_restart_on_exit_arguments);

	ClassDB::bind_method(make_method_definition("delay_usec", "usec"), &OS::delay_usec);
	ClassDB::bind_method(make_method_definition("delay_msec", "msec"), &OS::delay_msec);
	ClassDB::bind_method(make_method_definition("get_locale"), &OS::get_locale);
	ClassDB::bind_method(make_method_definition("get_locale_language"), &OS::get_locale_language);
	ClassDB::bind_method(make_method_definition("get_model_name"), &OS::get_model_name);

	ClassDB::bind_method(make_method_definition("is_userfs_persistent"), &OS::is_userfs_persistent);
	ClassDB::bind_method(make_method_definition("is_stdout_verbose"), &OS::is_stdout_verbose);

	ClassDB::bind_method(make_method_definition("is_debug_build"), &OS::is_debug_build);

	ClassDB::bind_method(make_method_definition("get_static_memory_usage"), &OS::get_static_memory_usage);
	ClassDB::bind_method(make_method_definition("get_static_memory_peak_usage"), &OS::get_static_memory_peak_usage);
	ClassDB::bind_method(make_method_definition("get_memory_info"), &OS::get_memory_info);

	ClassDB::bind_method(make_method_definition("move_to_trash", "path"), &OS::move_to_trash);
	ClassDB::bind_method(make_method_definition("get_user_data_dir"), &OS::get_user_data_dir);
	ClassDB::bind_method(make_method_definition("get_system_dir", "dir", "shared_storage"), &OS::get_system_dir, true);
	ClassDB::bind_method(make_method_definition("get_config_dir"), &OS::get_config_dir);
	ClassDB::bind_method(make_method_definition("get_data_dir"), &OS::get_data_dir);
	ClassDB::bind_method(make_method_definition("get_cache_dir"), &OS::get_cache_dir);
	ClassDB::bind_method(make_method_definition("get_temp_dir"), &OS::get_temp_dir);
	ClassDB::bind_method(make_method_definition("get_unique_id"), &OS::get_unique_id);

	ClassDB::bind_method(make_method_definition("get_keycode_string", "code"), &OS::get_keycode_string);
	ClassDB::bind_method(make_method_definition("is_keycode_unicode", "code"), &OS::is_keycode_unicode);
	ClassDB::bind_method(make_method_definition("find_keycode_from_string", "string"), &OS::find_keycode_from_string);

	// set_use_file_access_save_and_swap is not bound: the file accesses have
	// no save-and-swap switch yet.

	ClassDB::bind_method(make_method_definition("set_thread_name", "name"), &OS::set_thread_name);
	ClassDB::bind_method(make_method_definition("get_thread_caller_id"), &OS::get_thread_caller_id);
	ClassDB::bind_method(make_method_definition("get_main_thread_id"), &OS::get_main_thread_id);

	ClassDB::bind_method(make_method_definition("has_feature", "tag_name"), &OS::has_feature);
	ClassDB::bind_method(make_method_definition("is_sandboxed"), &OS::is_sandboxed);
	ClassDB::bind_method(make_method_definition("request_permission", "name"), &OS::request_permission);
	ClassDB::bind_method(make_method_definition("request_permissions"), &OS::request_permissions);
	ClassDB::bind_method(make_method_definition("get_granted_permissions"), &OS::get_granted_permissions);
	ClassDB::bind_method(make_method_definition("revoke_granted_permissions"), &OS::revoke_granted_permissions);

	ClassDB::bind_method(make_method_definition("add_logger", "logger"), &OS::add_logger);
	ClassDB::bind_method(make_method_definition("remove_logger", "logger"), &OS::remove_logger);

	const StringName class_name = get_nrtype_static()->get_name();
	ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "low_processor_usage_mode"), "set_low_processor_usage_mode", "is_in_low_processor_usage_mode");
	ClassDB::add_property(class_name, PropertyInfo(Variant::INT, "low_processor_usage_mode_sleep_usec"), "set_low_processor_usage_mode_sleep_usec", "get_low_processor_usage_mode_sleep_usec");
	ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "delta_smoothing"), "set_delta_smoothing", "is_delta_smoothing_enabled");

	ClassDB::set_property_default_value(class_name, "low_processor_usage_mode", false);
	ClassDB::set_property_default_value(class_name, "low_processor_usage_mode_sleep_usec", 6900);

	const StringName rendering_driver = "RenderingDriver";
	ClassDB::bind_integer_constant(class_name, rendering_driver, "RENDERING_DRIVER_VULKAN", RENDERING_DRIVER_VULKAN);
	ClassDB::bind_integer_constant(class_name, rendering_driver, "RENDERING_DRIVER_OPENGL3", RENDERING_DRIVER_OPENGL3);
	ClassDB::bind_integer_constant(class_name, rendering_driver, "RENDERING_DRIVER_D3D12", RENDERING_DRIVER_D3D12);
	ClassDB::bind_integer_constant(class_name, rendering_driver, "RENDERING_DRIVER_METAL", RENDERING_DRIVER_METAL);

	const StringName system_dir = "SystemDir";
	ClassDB::bind_integer_constant(class_name, system_dir, "SYSTEM_DIR_DESKTOP", SYSTEM_DIR_DESKTOP);
	ClassDB::bind_integer_constant(class_name, system_dir, "SYSTEM_DIR_DCIM", SYSTEM_DIR_DCIM);
	ClassDB::bind_integer_constant(class_name, system_dir, "SYSTEM_DIR_DOCUMENTS", SYSTEM_DIR_DOCUMENTS);
	ClassDB::bind_integer_constant(class_name, system_dir, "SYSTEM_DIR_DOWNLOADS", SYSTEM_DIR_DOWNLOADS);
	ClassDB::bind_integer_constant(class_name, system_dir, "SYSTEM_DIR_MOVIES", SYSTEM_DIR_MOVIES);
	ClassDB::bind_integer_constant(class_name, system_dir, "SYSTEM_DIR_MUSIC", SYSTEM_DIR_MUSIC);
	ClassDB::bind_integer_constant(class_name, system_dir, "SYSTEM_DIR_PICTURES", SYSTEM_DIR_PICTURES);
	ClassDB::bind_integer_constant(class_name, system_dir, "SYSTEM_DIR_RINGTONES", SYSTEM_DIR_RINGTONES);

	const StringName std_handle_type = "StdHandleType";
	ClassDB::bind_integer_constant(class_name, std_handle_type, "STD_HANDLE_INVALID", STD_HANDLE_INVALID);
	ClassDB::bind_integer_constant(class_name, std_handle_type, "STD_HANDLE_CONSOLE", STD_HANDLE_CONSOLE);
	ClassDB::bind_integer_constant(class_name, std_handle_type, "STD_HANDLE_FILE", STD_HANDLE_FILE);
	ClassDB::bind_integer_constant(class_name, std_handle_type, "STD_HANDLE_PIPE", STD_HANDLE_PIPE);
	ClassDB::bind_integer_constant(class_name, std_handle_type, "STD_HANDLE_UNKNOWN", STD_HANDLE_UNKNOWN);
}

} // namespace CoreBind
