#include "core/core_bind/core_bind_engine.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"

namespace CoreBind {

Engine::Engine() {
	singleton = this;
}

Engine::~Engine() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void Engine::set_physics_ticks_per_second(int p_ips) {
	::Engine::get_singleton()->set_physics_ticks_per_second(p_ips);
}

int Engine::get_physics_ticks_per_second() const {
	return ::Engine::get_singleton()->get_physics_ticks_per_second();
}

void Engine::set_max_physics_steps_per_frame(int p_max_physics_steps) {
	::Engine::get_singleton()->set_max_physics_steps_per_frame(p_max_physics_steps);
}

int Engine::get_max_physics_steps_per_frame() const {
	return ::Engine::get_singleton()->get_max_physics_steps_per_frame();
}

void Engine::set_physics_jitter_fix(double p_threshold) {
	::Engine::get_singleton()->set_physics_jitter_fix(p_threshold);
}

double Engine::get_physics_jitter_fix() const {
	return ::Engine::get_singleton()->get_physics_jitter_fix();
}

double Engine::get_physics_interpolation_fraction() const {
	return ::Engine::get_singleton()->get_physics_interpolation_fraction();
}

void Engine::set_max_fps(int p_fps) {
	::Engine::get_singleton()->set_max_fps(p_fps);
}

int Engine::get_max_fps() const {
	return ::Engine::get_singleton()->get_max_fps();
}

void Engine::set_time_scale(double p_scale) {
	::Engine::get_singleton()->set_time_scale(p_scale);
}

double Engine::get_time_scale() {
	return ::Engine::get_singleton()->get_time_scale();
}

int Engine::get_frames_drawn() {
	// Scripts get the low 32 bits; the count itself keeps growing.
	return (int)::Engine::get_singleton()->get_frames_drawn();
}

double Engine::get_frames_per_second() const {
	return ::Engine::get_singleton()->get_frames_per_second();
}

uint64_t Engine::get_physics_frames() const {
	return ::Engine::get_singleton()->get_physics_frames();
}

uint64_t Engine::get_process_frames() const {
	return ::Engine::get_singleton()->get_process_frames();
}

MainLoop *Engine::get_main_loop() const {
	return OS::get_singleton()->get_main_loop();
}

Dictionary Engine::get_version_info() const {
	return ::Engine::get_singleton()->get_version_info();
}

Dictionary Engine::get_author_info() const {
	return ::Engine::get_singleton()->get_author_info();
}

TypedArray<Dictionary> Engine::get_copyright_info() const {
	return ::Engine::get_singleton()->get_copyright_info();
}

Dictionary Engine::get_donor_info() const {
	return ::Engine::get_singleton()->get_donor_info();
}

Dictionary Engine::get_license_info() const {
	return ::Engine::get_singleton()->get_license_info();
}

String Engine::get_license_text() const {
	return ::Engine::get_singleton()->get_license_text();
}

String Engine::get_architecture_name() const {
	return ::Engine::get_architecture_name();
}

bool Engine::is_in_physics_frame() const {
	return ::Engine::get_singleton()->is_in_physics_frame();
}

bool Engine::has_singleton(const StringName &p_name) const {
	return ::Engine::get_singleton()->has_singleton(p_name);
}

Object *Engine::get_singleton_object(const StringName &p_name) const {
	return ::Engine::get_singleton()->get_singleton_object(p_name);
}

void Engine::register_singleton(const StringName &p_name, RequiredParam<Object> rp_instance) {
	ERR_FAIL_REQUIRED_PARAM(rp_instance);
	ERR_FAIL_COND_MSG(has_singleton(p_name), vformat("Singleton already registered: '%s'.", String(p_name)));
	ERR_FAIL_COND_MSG(!String(p_name).is_valid_ascii_identifier(), vformat("Singleton name is not a valid identifier: '%s'.", p_name));
	::Engine::SingletonEntry entry(p_name, rp_instance.ptr(), p_name);
	entry.user_created = true;
	::Engine::get_singleton()->add_singleton(entry);
}

void Engine::unregister_singleton(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!has_singleton(p_name), vformat("Attempt to remove unregistered singleton: '%s'.", String(p_name)));
	ERR_FAIL_COND_MSG(!::Engine::get_singleton()->is_singleton_user_created(p_name), vformat("Attempt to remove non-user created singleton: '%s'.", String(p_name)));
	::Engine::get_singleton()->remove_singleton(p_name);
}

Vector<String> Engine::get_singleton_list() const {
	List<::Engine::SingletonEntry> singletons;
	::Engine::get_singleton()->get_singleton_list(&singletons);
	Vector<String> names;
	names.resize(singletons.size());
	int index = 0;
	for (const ::Engine::SingletonEntry &entry : singletons) {
		names.write[index++] = entry.name;
	}
	return names;
}

Error Engine::register_script_language(RequiredParam<ScriptLanguage> rp_language) {
	ERR_FAIL_REQUIRED_PARAM_V(rp_language, ERR_INVALID_PARAMETER);
	return ScriptRegistry::register_language(rp_language.ptr());
}

Error Engine::unregister_script_language(RequiredParam<const ScriptLanguage> rp_language) {
	ERR_FAIL_REQUIRED_PARAM_V(rp_language, ERR_INVALID_PARAMETER);
	return ScriptRegistry::unregister_language(rp_language.ptr());
}

int Engine::get_script_language_count() {
	return ScriptRegistry::get_language_count();
}

ScriptLanguage *Engine::get_script_language(int p_index) const {
	return ScriptRegistry::get_language(p_index);
}

TypedArray<ScriptBacktrace> Engine::capture_script_backtraces(bool p_include_variables) const {
	const Vector<Ref<ScriptBacktrace>> backtraces = ScriptRegistry::capture_script_backtraces(p_include_variables);
	TypedArray<ScriptBacktrace> result;
	result.resize(backtraces.size());
	for (int i = 0; i < backtraces.size(); i++) {
		result[i] = Variant(static_cast<const Object *>(backtraces[i].ptr()));
	}
	return result;
}

bool Engine::is_editor_hint() const {
	return ::Engine::get_singleton()->is_editor_hint();
}

bool Engine::is_embedded_in_editor() const {
	return ::Engine::get_singleton()->is_embedded_in_editor();
}

String Engine::get_write_movie_path() const {
	return ::Engine::get_singleton()->get_write_movie_path();
}

void Engine::set_print_to_stdout(bool p_enabled) {
	::Engine::get_singleton()->set_print_to_stdout(p_enabled);
}

bool Engine::is_printing_to_stdout() const {
	return ::Engine::get_singleton()->is_printing_to_stdout();
}

void Engine::set_print_error_messages(bool p_enabled) {
	::Engine::get_singleton()->set_print_error_messages(p_enabled);
}

bool Engine::is_printing_error_messages() const {
	return ::Engine::get_singleton()->is_printing_error_messages();
}

void Engine::get_argument_options(const StringName &p_function, int p_idx, List<String> *r_options) const {
	const String function = p_function;
	if (p_idx == 0 && (function == "has_singleton" || function == "get_singleton" || function == "unregister_singleton")) {
		for (const String &name : get_singleton_list()) {
			r_options->push_back(name.quote());
		}
	}
	Object::get_argument_options(p_function, p_idx, r_options);
}

void Engine::_bind_methods() {
	::ClassDB::bind_method(make_method_definition("set_physics_ticks_per_second", "physics_ticks_per_second"), &Engine::set_physics_ticks_per_second);
	::ClassDB::bind_method(make_method_definition("get_physics_ticks_per_second"), &Engine::get_physics_ticks_per_second);
	::ClassDB::bind_method(make_method_definition("set_max_physics_steps_per_frame", "max_physics_steps"), &Engine::set_max_physics_steps_per_frame);
	::ClassDB::bind_method(make_method_definition("get_max_physics_steps_per_frame"), &Engine::get_max_physics_steps_per_frame);
	::ClassDB::bind_method(make_method_definition("set_physics_jitter_fix", "physics_jitter_fix"), &Engine::set_physics_jitter_fix);
	::ClassDB::bind_method(make_method_definition("get_physics_jitter_fix"), &Engine::get_physics_jitter_fix);
	::ClassDB::bind_method(make_method_definition("get_physics_interpolation_fraction"), &Engine::get_physics_interpolation_fraction);
	::ClassDB::bind_method(make_method_definition("set_max_fps", "max_fps"), &Engine::set_max_fps);
	::ClassDB::bind_method(make_method_definition("get_max_fps"), &Engine::get_max_fps);
	::ClassDB::bind_method(make_method_definition("set_time_scale", "time_scale"), &Engine::set_time_scale);
	::ClassDB::bind_method(make_method_definition("get_time_scale"), &Engine::get_time_scale);
	::ClassDB::bind_method(make_method_definition("get_frames_drawn"), &Engine::get_frames_drawn);
	::ClassDB::bind_method(make_method_definition("get_frames_per_second"), &Engine::get_frames_per_second);
	::ClassDB::bind_method(make_method_definition("get_physics_frames"), &Engine::get_physics_frames);
	::ClassDB::bind_method(make_method_definition("get_process_frames"), &Engine::get_process_frames);
	::ClassDB::bind_method(make_method_definition("get_main_loop"), &Engine::get_main_loop);
	::ClassDB::bind_method(make_method_definition("get_version_info"), &Engine::get_version_info);
	::ClassDB::bind_method(make_method_definition("get_author_info"), &Engine::get_author_info);
	::ClassDB::bind_method(make_method_definition("get_copyright_info"), &Engine::get_copyright_info);
	::ClassDB::bind_method(make_method_definition("get_donor_info"), &Engine::get_donor_info);
	::ClassDB::bind_method(make_method_definition("get_license_info"), &Engine::get_license_info);
	::ClassDB::bind_method(make_method_definition("get_license_text"), &Engine::get_license_text);
	::ClassDB::bind_method(make_method_definition("get_architecture_name"), &Engine::get_architecture_name);
	::ClassDB::bind_method(make_method_definition("is_in_physics_frame"), &Engine::is_in_physics_frame);
	::ClassDB::bind_method(make_method_definition("has_singleton", "name"), &Engine::has_singleton);
	::ClassDB::bind_method(make_method_definition("get_singleton", "name"), &Engine::get_singleton_object);
	::ClassDB::bind_method(make_method_definition("register_singleton", "name", "instance"), &Engine::register_singleton);
	::ClassDB::bind_method(make_method_definition("unregister_singleton", "name"), &Engine::unregister_singleton);
	::ClassDB::bind_method(make_method_definition("get_singleton_list"), &Engine::get_singleton_list);
	::ClassDB::bind_method(make_method_definition("register_script_language", "language"), &Engine::register_script_language);
	::ClassDB::bind_method(make_method_definition("unregister_script_language", "language"), &Engine::unregister_script_language);
	::ClassDB::bind_method(make_method_definition("get_script_language_count"), &Engine::get_script_language_count);
	::ClassDB::bind_method(make_method_definition("get_script_language", "index"), &Engine::get_script_language);
	::ClassDB::bind_method(make_method_definition("capture_script_backtraces", "include_variables"), &Engine::capture_script_backtraces, false);
	::ClassDB::bind_method(make_method_definition("is_editor_hint"), &Engine::is_editor_hint);
	::ClassDB::bind_method(make_method_definition("is_embedded_in_editor"), &Engine::is_embedded_in_editor);
	::ClassDB::bind_method(make_method_definition("get_write_movie_path"), &Engine::get_write_movie_path);
	::ClassDB::bind_method(make_method_definition("set_print_to_stdout", "enabled"), &Engine::set_print_to_stdout);
	::ClassDB::bind_method(make_method_definition("is_printing_to_stdout"), &Engine::is_printing_to_stdout);
	::ClassDB::bind_method(make_method_definition("set_print_error_messages", "enabled"), &Engine::set_print_error_messages);
	::ClassDB::bind_method(make_method_definition("is_printing_error_messages"), &Engine::is_printing_error_messages);

	const StringName class_name = get_nrtype_static()->get_name();
	::ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "print_error_messages"), "set_print_error_messages", "is_printing_error_messages");
	::ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "print_to_stdout"), "set_print_to_stdout", "is_printing_to_stdout");
	::ClassDB::add_property(class_name, PropertyInfo(Variant::INT, "physics_ticks_per_second"), "set_physics_ticks_per_second", "get_physics_ticks_per_second");
	::ClassDB::add_property(class_name, PropertyInfo(Variant::INT, "max_physics_steps_per_frame"), "set_max_physics_steps_per_frame", "get_max_physics_steps_per_frame");
	::ClassDB::add_property(class_name, PropertyInfo(Variant::INT, "max_fps"), "set_max_fps", "get_max_fps");
	::ClassDB::add_property(class_name, PropertyInfo(Variant::FLOAT, "time_scale"), "set_time_scale", "get_time_scale");
	::ClassDB::add_property(class_name, PropertyInfo(Variant::FLOAT, "physics_jitter_fix"), "set_physics_jitter_fix", "get_physics_jitter_fix");
}

} // namespace CoreBind
