#pragma once

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

class Object;

// Process-wide run-time parameters and facts of the running engine: timing
// settings, the counters of the current frame (written by the main loop,
// read everywhere), the role of the process, GPU debugging switches, the
// registry of named singletons and the version information. Created once
// at start-up, before the project settings are loaded.
//
// No lock guards it: parameters are written on the main thread and change
// at most once per frame; the singleton registry is filled during start-up
// and class registration and read afterwards.
class Engine {
public:
	struct SingletonEntry {
		StringName name;
		// Not owned.
		Object *ptr = nullptr;
		StringName class_name;
		// Registered by a script or an extension while the engine runs.
		bool user_created = false;
		// Only retrievable while the editor hint is set.
		bool editor_only = false;

		SingletonEntry(const StringName &p_name, Object *p_ptr, const StringName &p_class_name = StringName()) :
				name(p_name),
				ptr(p_ptr),
				class_name(p_class_name) {}
	};

private:
	friend class Main;

	static inline Engine *singleton = nullptr;

	uint64_t frames_drawn = 0;
	int32_t _frame_delay = 0;
	uint64_t _frame_ticks = 0;
	double _process_step = 0;

	int32_t ips = 60;
	int32_t _effective_ips = 60;
	double physics_jitter_fix = 0.5;
	double _fps = 1;
	int32_t _max_fps = 0;
	int32_t _audio_output_latency = 0;
	double _effective_time_scale = 1.0;
	double _time_scale = 1.0;
	double _game_speed = 1.0;
	uint64_t _physics_frames = 0;
	int32_t max_physics_steps_per_frame = 8;
	int32_t _effective_max_physics_steps_per_frame = 8;
	double _physics_interpolation_fraction = 0.0f;
	bool abort_on_gpu_errors = false;
	bool use_validation_layers = false;
	bool generate_spirv_debug_info = false;
	bool extra_gpu_memory_tracking = false;
	bool accurate_breadcrumbs = false;
	int32_t gpu_idx = -1;

	uint64_t _process_frames = 0;
	bool _in_physics = false;

	List<SingletonEntry> singletons;
	HashMap<StringName, Object *> singleton_ptrs;

	bool editor_hint = false;
	bool project_manager_hint = false;
	bool extension_reloading = false;
	bool embedded_in_editor = false;
	bool recovery_mode_hint = false;

	bool _print_header = true;

	String write_movie_path;
	String shader_cache_path;

	static constexpr int SERVER_SYNC_FRAME_COUNT_WARNING = 5;
	int server_syncs = 0;
	bool frame_server_synced = false;

	bool time_scale_suspended = false;

	// Recomputed by every setter of the tick rate, the step limit, the time
	// scale and the game speed, so that the main loop reads them as is.
	void _update_time_scale();

public:
	static Engine *get_singleton() { return singleton; }

	virtual void set_physics_ticks_per_second(int p_ips);
	virtual int get_physics_ticks_per_second() const;
	virtual int get_effective_physics_ticks_per_second() const;

	virtual void set_max_physics_steps_per_frame(int p_max_physics_steps);
	virtual int get_max_physics_steps_per_frame() const;
	virtual int get_effective_max_physics_steps_per_frame() const;

	virtual void set_max_fps(int p_fps);
	virtual int get_max_fps() const;

	virtual void set_audio_output_latency(int p_msec);
	virtual int get_audio_output_latency() const;

	virtual double get_frames_per_second() const { return _fps; }

	void set_physics_jitter_fix(double p_threshold);
	double get_physics_jitter_fix() const;

	void set_time_scale(double p_scale);
	// 0 while the time scale is suspended.
	double get_time_scale() const;
	// The speed factor of the runtime debugger.
	void set_game_speed(double p_speed);
	double get_effective_time_scale() const;
	void set_time_scale_suspended(bool p_suspended) { time_scale_suspended = p_suspended; }

	void set_frame_delay_msec(int p_msec) { _frame_delay = p_msec; }
	int get_frame_delay_msec() const { return _frame_delay; }

	uint64_t get_frames_drawn() const { return frames_drawn; }
	uint64_t get_process_frames() const { return _process_frames; }
	uint64_t get_physics_frames() const { return _physics_frames; }
	bool is_in_physics_frame() const { return _in_physics; }
	double get_physics_interpolation_fraction() const { return _physics_interpolation_fraction; }
	uint64_t get_frame_ticks() const { return _frame_ticks; }
	double get_process_step() const { return _process_step; }

	// Called by the main loop once per drawn frame.
	void advance_frames_drawn();
	// Called by the rendering server whenever a main-thread call had to wait
	// for the render thread; true once that happened on more than five
	// consecutive drawn frames.
	bool report_server_sync();

	// Whether the engine runs as the editor.
	void set_editor_hint(bool p_enabled) { editor_hint = p_enabled; }
	bool is_editor_hint() const { return editor_hint; }

	// Whether the engine runs as the project manager, or as the editor
	// started in recovery mode; extensions are not loaded in either.
	void set_project_manager_hint(bool p_enabled) { project_manager_hint = p_enabled; }
	bool is_project_manager_hint() const { return project_manager_hint; }
	void set_recovery_mode_hint(bool p_enabled) { recovery_mode_hint = p_enabled; }
	bool is_recovery_mode_hint() const { return recovery_mode_hint; }

	// Whether reloadable extensions may be reloaded while the engine runs;
	// switched on with the editor.
	void set_extension_reloading_enabled(bool p_enabled) { extension_reloading = p_enabled; }
	bool is_extension_reloading_enabled() const { return extension_reloading; }

	// Whether the game runs inside the editor's window.
	void set_embedded_in_editor(bool p_enabled) { embedded_in_editor = p_enabled; }
	bool is_embedded_in_editor() const { return embedded_in_editor; }

	// GPU debugging switches, set by the start-up code from the command line.
	bool is_abort_on_gpu_errors_enabled() const { return abort_on_gpu_errors; }
	bool is_gpu_validation_enabled() const { return use_validation_layers; }
	bool is_spirv_debug_info_enabled() const { return generate_spirv_debug_info; }
	bool is_extra_gpu_memory_tracking_enabled() const { return extra_gpu_memory_tracking; }
	bool is_accurate_breadcrumbs_enabled() const { return accurate_breadcrumbs; }
	// -1 when no device was asked for.
	int get_gpu_index() const { return gpu_idx; }

	// The start-up banner lines; silent with "--no-header" and in quiet mode.
	void print_header_line(const String &p_string) const;
	void print_header_line_rich(const String &p_string) const;

	void set_write_movie_path(const String &p_path) { write_movie_path = p_path; }
	String get_write_movie_path() const { return write_movie_path; }
	void set_shader_cache_path(const String &p_path) { shader_cache_path = p_path; }
	String get_shader_cache_path() const { return shader_cache_path; }

	// The process-wide switches of ordinary and error printing.
	void set_print_to_stdout(bool p_enabled);
	bool is_printing_to_stdout() const;
	void set_print_error_messages(bool p_enabled);
	bool is_printing_error_messages() const;

	// The singleton registry: global objects that scripts and extensions
	// find by name. The objects are not owned.
	void add_singleton(const SingletonEntry &p_singleton);
	bool has_singleton(const StringName &p_name) const;
	// Null with a report for an unknown name, and for an editor-only
	// singleton outside the editor.
	Object *get_singleton_object(const StringName &p_name) const;
	bool is_singleton_user_created(const StringName &p_name) const;
	bool is_singleton_editor_only(const StringName &p_name) const;
	void remove_singleton(const StringName &p_name);
	// Appends the registrations in registration order, editor-only ones
	// only while the editor hint is set.
	void get_singleton_list(List<SingletonEntry> *p_singletons) const;

	// The version as a Dictionary: "major", "minor", "patch", "hex",
	// "status", "build", "hash", "timestamp" and the readable "string", in
	// that order.
	Dictionary get_version_info() const;
	// Credits: people (by role), the components the engine is built from with
	// their notices and licences, sponsors, the licence texts by identifier
	// and the engine's own licence.
	Dictionary get_author_info() const;
	TypedArray<Dictionary> get_copyright_info() const;
	Dictionary get_donor_info() const;
	Dictionary get_license_info() const;
	String get_license_text() const;

	// The processor architecture the engine was built for.
	static String get_architecture_name();

	Engine();
	virtual ~Engine();

	Engine(const Engine &) = delete;
	Engine &operator=(const Engine &) = delete;
};
