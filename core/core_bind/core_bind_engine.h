#pragma once

#include "core/object/object.h"
#include "core/object/required_param.h"
#include "core/object/script_backtrace.h"
#include "core/variant/typed_array.h"

class MainLoop;
class ScriptLanguage;

namespace CoreBind {

// What scripts see as "Engine": the engine's frame timing, counters, build
// information, the named-singleton and script-language registries and the
// printing switches. It holds nothing itself; every call goes to the
// engine service, the script registry or the OS.
class Engine : public Object {
	NRCLASS(Engine, Object);

	static inline Engine *singleton = nullptr;

protected:
	static void _bind_methods();

public:
	static Engine *get_singleton() { return singleton; }

	void set_physics_ticks_per_second(int p_ips);
	int get_physics_ticks_per_second() const;

	void set_max_physics_steps_per_frame(int p_max_physics_steps);
	int get_max_physics_steps_per_frame() const;

	void set_physics_jitter_fix(double p_threshold);
	double get_physics_jitter_fix() const;
	double get_physics_interpolation_fraction() const;

	void set_max_fps(int p_fps);
	int get_max_fps() const;

	void set_time_scale(double p_scale);
	double get_time_scale();

	int get_frames_drawn();
	double get_frames_per_second() const;
	uint64_t get_physics_frames() const;
	uint64_t get_process_frames() const;

	MainLoop *get_main_loop() const;

	Dictionary get_version_info() const;
	Dictionary get_author_info() const;
	TypedArray<Dictionary> get_copyright_info() const;
	Dictionary get_donor_info() const;
	Dictionary get_license_info() const;
	String get_license_text() const;
	String get_architecture_name() const;

	bool is_in_physics_frame() const;

	bool has_singleton(const StringName &p_name) const;
	Object *get_singleton_object(const StringName &p_name) const;
	void register_singleton(const StringName &p_name, RequiredParam<Object> rp_instance);
	void unregister_singleton(const StringName &p_name);
	Vector<String> get_singleton_list() const;

	Error register_script_language(RequiredParam<ScriptLanguage> rp_language);
	Error unregister_script_language(RequiredParam<const ScriptLanguage> rp_language);
	int get_script_language_count();
	ScriptLanguage *get_script_language(int p_index) const;

	TypedArray<ScriptBacktrace> capture_script_backtraces(bool p_include_variables = false) const;

	bool is_editor_hint() const;
	bool is_embedded_in_editor() const;
	String get_write_movie_path() const;

	void set_print_to_stdout(bool p_enabled);
	bool is_printing_to_stdout() const;
	void set_print_error_messages(bool p_enabled);
	bool is_printing_error_messages() const;

	void get_argument_options(const StringName &p_function, int p_idx, List<String> *r_options) const override;

	Engine();
	~Engine() override;
};

} // namespace CoreBind
