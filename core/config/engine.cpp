#include "core/config/engine.h"

#include "core/core_globals.h"
#include "core/error/error_macros.h"
#include "core/object/object.h"
#include "core/string/print_string.h"
#include "core/version.h"

void Engine::_update_time_scale() {
	_effective_time_scale = _time_scale * _game_speed;
	// A slow game never steps physics less than once a second nor lowers the
	// step limit below its set value; a fast one raises both in proportion.
	const double effective_ips = _game_speed * ips;
	_effective_ips = (int)(effective_ips < 1.0 ? 1.0 : effective_ips);
	const double effective_steps = _game_speed * max_physics_steps_per_frame;
	_effective_max_physics_steps_per_frame = (int)(effective_steps < max_physics_steps_per_frame ? (double)max_physics_steps_per_frame : effective_steps);
}

void Engine::set_physics_ticks_per_second(int p_ips) {
	ERR_FAIL_COND_MSG(p_ips <= 0, "Engine iterations per second must be greater than 0.");
	ips = p_ips;
	_update_time_scale();
}

int Engine::get_physics_ticks_per_second() const {
	return ips;
}

int Engine::get_effective_physics_ticks_per_second() const {
	return _effective_ips;
}

void Engine::set_max_physics_steps_per_frame(int p_max_physics_steps) {
	ERR_FAIL_COND_MSG(p_max_physics_steps <= 0, "Maximum number of physics steps per frame must be greater than 0.");
	max_physics_steps_per_frame = p_max_physics_steps;
	_update_time_scale();
}

int Engine::get_max_physics_steps_per_frame() const {
	return max_physics_steps_per_frame;
}

int Engine::get_effective_max_physics_steps_per_frame() const {
	return _effective_max_physics_steps_per_frame;
}

void Engine::set_physics_jitter_fix(double p_threshold) {
	if (p_threshold < 0) {
		p_threshold = 0;
	}
	physics_jitter_fix = p_threshold;
}

double Engine::get_physics_jitter_fix() const {
	return physics_jitter_fix;
}

void Engine::set_max_fps(int p_fps) {
	_max_fps = p_fps > 0 ? p_fps : 0;
}

int Engine::get_max_fps() const {
	return _max_fps;
}

void Engine::set_audio_output_latency(int p_msec) {
	_audio_output_latency = p_msec > 1 ? p_msec : 1;
}

int Engine::get_audio_output_latency() const {
	return _audio_output_latency;
}

void Engine::set_time_scale(double p_scale) {
	_time_scale = p_scale;
	_update_time_scale();
}

double Engine::get_time_scale() const {
	return time_scale_suspended ? 0 : _time_scale;
}

void Engine::set_game_speed(double p_speed) {
	_game_speed = p_speed;
	_update_time_scale();
}

double Engine::get_effective_time_scale() const {
	return time_scale_suspended ? 0 : _effective_time_scale;
}

void Engine::advance_frames_drawn() {
	if (frame_server_synced) {
		server_syncs++;
	} else {
		server_syncs = 0;
	}
	frame_server_synced = false;
	frames_drawn++;
}

bool Engine::report_server_sync() {
	frame_server_synced = true;
	return server_syncs > SERVER_SYNC_FRAME_COUNT_WARNING;
}

void Engine::print_header_line(const String &p_string) const {
	if (_print_header) {
		print_line_text(p_string);
	}
}

void Engine::print_header_line_rich(const String &p_string) const {
	if (_print_header) {
		print_rich_text(p_string);
	}
}

void Engine::set_print_to_stdout(bool p_enabled) {
	CoreGlobals::print_to_stdout = p_enabled;
}

bool Engine::is_printing_to_stdout() const {
	return CoreGlobals::print_to_stdout;
}

void Engine::set_print_error_messages(bool p_enabled) {
	CoreGlobals::print_error_messages = p_enabled;
}

bool Engine::is_printing_error_messages() const {
	return CoreGlobals::print_error_messages;
}

void Engine::add_singleton(const SingletonEntry &p_singleton) {
	ERR_FAIL_COND_MSG(singleton_ptrs.has(p_singleton.name), vformat("Can't register singleton '%s' because it already exists.", p_singleton.name));
	// A counted object goes away with its last reference and would leave the
	// registry pointing at freed memory; such registrations still work for
	// now, with a warning.
	if (p_singleton.ptr != nullptr && p_singleton.ptr->is_ref_counted()) {
		WARN_PRINT(vformat("RefCounted singleton '%s' will be disallowed soon; raw pointer will dangle when last Ref is released. Use Object singleton.", p_singleton.name));
	}
	singletons.push_back(p_singleton);
	singleton_ptrs[p_singleton.name] = p_singleton.ptr;
}

bool Engine::has_singleton(const StringName &p_name) const {
	return singleton_ptrs.has(p_name);
}

Object *Engine::get_singleton_object(const StringName &p_name) const {
	HashMap<StringName, Object *>::ConstIterator E = singleton_ptrs.find(p_name);
	ERR_FAIL_COND_V_MSG(!E, nullptr, vformat("Failed to retrieve non-existent singleton '%s'.", p_name));

	if (!is_editor_hint()) {
		for (const SingletonEntry &entry : singletons) {
			if (entry.name == p_name && entry.editor_only) {
				ERR_FAIL_V_MSG(nullptr, vformat("Can't retrieve singleton '%s' outside of editor.", p_name));
			}
		}
	}
	return E->value;
}

bool Engine::is_singleton_user_created(const StringName &p_name) const {
	ERR_FAIL_COND_V(!singleton_ptrs.has(p_name), false);
	for (const SingletonEntry &entry : singletons) {
		if (entry.name == p_name && entry.user_created) {
			return true;
		}
	}
	return false;
}

bool Engine::is_singleton_editor_only(const StringName &p_name) const {
	ERR_FAIL_COND_V(!singleton_ptrs.has(p_name), false);
	for (const SingletonEntry &entry : singletons) {
		if (entry.name == p_name && entry.editor_only) {
			return true;
		}
	}
	return false;
}

void Engine::remove_singleton(const StringName &p_name) {
	ERR_FAIL_COND(!singleton_ptrs.has(p_name));
	for (List<SingletonEntry>::Element *E = singletons.front(); E; E = E->next()) {
		if (E->get().name == p_name) {
			singletons.erase(E);
			break;
		}
	}
	singleton_ptrs.erase(p_name);
}

void Engine::get_singleton_list(List<SingletonEntry> *p_singletons) const {
	const bool include_editor = is_editor_hint();
	for (const SingletonEntry &entry : singletons) {
		if (!entry.editor_only || include_editor) {
			p_singletons->push_back(entry);
		}
	}
}

Dictionary Engine::get_version_info() const {
	Dictionary dict;
	dict["major"] = VERSION_MAJOR;
	dict["minor"] = VERSION_MINOR;
	dict["patch"] = VERSION_PATCH;
	dict["hex"] = VERSION_HEX;
	dict["status"] = VERSION_STATUS;
	dict["build"] = VERSION_BUILD;

	const String hash = String(VERSION_HASH);
	dict["hash"] = hash.is_empty() ? String("unknown") : hash;

	dict["timestamp"] = VERSION_TIMESTAMP;

	// Built from the stored values so that the text always agrees with them.
	String stringver = String(dict["major"]) + "." + String(dict["minor"]);
	if ((int64_t)dict["patch"] != 0) {
		stringver += "." + String(dict["patch"]);
	}
	stringver += "-" + String(dict["status"]) + " (" + String(dict["build"]) + ")";
	dict["string"] = stringver;

	return dict;
}

String Engine::get_architecture_name() {
#if defined(__x86_64__) || defined(_M_X64)
	return "x86_64";
#elif defined(__i386__) || defined(_M_IX86)
	return "x86_32";
#elif defined(__aarch64__) || defined(_M_ARM64)
	return "arm64";
#elif defined(__arm__) || defined(_M_ARM)
	return "arm32";
#elif defined(__riscv)
	return "rv64";
#elif defined(__powerpc64__)
	return "ppc64";
#elif defined(__wasm32__)
	return "wasm32";
#else
	return "unknown";
#endif
}

Engine::Engine() {
	singleton = this;
}

Engine::~Engine() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
