#pragma once

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/required_param.h"
#include "core/os/keyboard.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/variant/dictionary.h"

class ScriptLanguage;

namespace CoreBind {

class Logger;

// What scripts see as "OS": a thin layer over the engine's OS object. It
// converts script values on the way in and out, folds error codes and
// out-values into one script result, and adds the few checks that protect
// scripts from themselves (negative delays, engine-internal paths given to
// the desktop).
class OS : public Object {
	NRCLASS(OS, Object);

public:
	// Relays the engine's logging to the script loggers (core_bind_logger.h).
	class LoggerBind;

private:
	// Answers of has_feature, asked once per tag for the object's life.
	mutable HashMap<String, bool> has_feature_cache;
	mutable Mutex has_feature_cache_mutex;
	// Created by the first add_logger and owned by the engine's logger from
	// then on.
	LoggerBind *logger_bind = nullptr;

	static inline OS *singleton = nullptr;

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	// The older signatures kept for callers that name them by hash.
	String _read_string_from_stdin_without_size();
	Dictionary _execute_with_pipe_blocking(const String &p_path, const Vector<String> &p_arguments);

public:
	enum RenderingDriver {
		RENDERING_DRIVER_VULKAN,
		RENDERING_DRIVER_OPENGL3,
		RENDERING_DRIVER_D3D12,
		RENDERING_DRIVER_METAL,
	};

	enum SystemDir {
		SYSTEM_DIR_DESKTOP,
		SYSTEM_DIR_DCIM,
		SYSTEM_DIR_DOCUMENTS,
		SYSTEM_DIR_DOWNLOADS,
		SYSTEM_DIR_MOVIES,
		SYSTEM_DIR_MUSIC,
		SYSTEM_DIR_PICTURES,
		SYSTEM_DIR_RINGTONES,
	};

	enum StdHandleType {
		STD_HANDLE_INVALID,
		STD_HANDLE_CONSOLE,
		STD_HANDLE_FILE,
		STD_HANDLE_PIPE,
		STD_HANDLE_UNKNOWN,
	};

	static OS *get_singleton() { return singleton; }

	Vector<uint8_t> get_entropy(int p_bytes);
	String get_system_ca_certificates();

	virtual Vector<String> get_connected_midi_inputs();
	virtual void open_midi_inputs();
	virtual void close_midi_inputs();

	void alert(const String &p_alert, const String &p_title = "Alert!");
	[[noreturn]] void crash(const String &p_message);

	void set_low_processor_usage_mode(bool p_enabled);
	bool is_in_low_processor_usage_mode() const;
	void set_low_processor_usage_mode_sleep_usec(int p_usec);
	int get_low_processor_usage_mode_sleep_usec() const;
	void set_delta_smoothing(bool p_enabled);
	bool is_delta_smoothing_enabled() const;

	int get_processor_count() const;
	String get_processor_name() const;

	Vector<String> get_system_fonts() const;
	String get_system_font_path(const String &p_font_name, int p_weight = 400, int p_stretch = 100, bool p_italic = false) const;
	Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale = String(), const String &p_script = String(), int p_weight = 400, int p_stretch = 100, bool p_italic = false) const;
	String get_executable_path() const;

	String read_string_from_stdin(int64_t p_buffer_size = 1024);
	Vector<uint8_t> read_buffer_from_stdin(int64_t p_buffer_size = 1024);
	StdHandleType get_stdin_type() const;
	StdHandleType get_stdout_type() const;
	StdHandleType get_stderr_type() const;

	int execute(const String &p_path, const Vector<String> &p_arguments, Array r_output = ::ClassDB::get_default_array_arg(), bool p_read_stderr = false, bool p_open_console = false);
	Dictionary execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking = true);
	int create_process(const String &p_path, const Vector<String> &p_arguments, bool p_open_console = false);
	int create_instance(const Vector<String> &p_arguments);
	Error open_with_program(const String &p_program_path, const Vector<String> &p_paths);
	Error kill(int p_pid);
	Error shell_open(const String &p_uri);
	Error shell_show_in_file_manager(const String &p_path, bool p_open_folder = true);

	bool is_process_running(int p_pid) const;
	int get_process_exit_code(int p_pid) const;
	int get_process_id() const;

	bool has_environment(const String &p_var) const;
	String get_environment(const String &p_var) const;
	void set_environment(const String &p_var, const String &p_value) const;
	void unset_environment(const String &p_var) const;

	String get_name() const;
	String get_distribution_name() const;
	String get_version() const;
	String get_version_alias() const;
	Vector<String> get_cmdline_args();
	Vector<String> get_cmdline_user_args();

	Vector<String> get_video_adapter_driver_info() const;

	void set_restart_on_exit(bool p_restart, const Vector<String> &p_restart_arguments = Vector<String>());
	bool is_restart_on_exit_set() const;
	Vector<String> get_restart_on_exit_arguments() const;

	void delay_usec(int p_usec) const;
	void delay_msec(int p_msec) const;

	String get_locale() const;
	String get_locale_language() const;
	String get_model_name() const;

	bool is_userfs_persistent() const;
	bool is_stdout_verbose() const;
	bool is_debug_build() const;

	uint64_t get_static_memory_usage() const;
	uint64_t get_static_memory_peak_usage() const;
	Dictionary get_memory_info() const;

	Error move_to_trash(const String &p_path) const;
	String get_user_data_dir() const;
	String get_system_dir(SystemDir p_dir, bool p_shared_storage = true) const;
	String get_config_dir() const;
	String get_data_dir() const;
	String get_cache_dir() const;
	String get_temp_dir() const;
	String get_unique_id() const;

	String get_keycode_string(Key p_code) const;
	bool is_keycode_unicode(char32_t p_unicode) const;
	Key find_keycode_from_string(const String &p_code) const;

	Error set_thread_name(const String &p_name);
	uint64_t get_thread_caller_id() const;
	uint64_t get_main_thread_id() const;

	bool has_feature(const String &p_feature) const;
	bool is_sandboxed() const;

	bool request_permission(const String &p_name);
	bool request_permissions();
	Vector<String> get_granted_permissions() const;
	void revoke_granted_permissions();

	// Script loggers (core_bind_logger.cpp).
	void add_logger(RequiredParam<Logger> rp_logger);
	void remove_logger(RequiredParam<Logger> rp_logger);
	// Called by the script-language shutdown: the loggers whose script
	// belongs to the language stop receiving anything.
	void drop_loggers_of_language(ScriptLanguage *p_language);

	OS();
	~OS() override;
};

} // namespace CoreBind

DECLARE_ENUM_TYPE(CoreBind::OS::RenderingDriver)
DECLARE_ENUM_TYPE(CoreBind::OS::SystemDir)
DECLARE_ENUM_TYPE(CoreBind::OS::StdHandleType)
