#include "core/debugger/engine_debugger.h"

#include "core/debugger/script_debugger.h"
#include "core/os/engine_allocator.h"

void EngineDebugger::_activate(EngineDebugger *p_debugger) {
	singleton = p_debugger;
	script_debugger = memnew(ScriptDebugger);
}

void EngineDebugger::register_profiler(const StringName &p_name, const Profiler &p_profiler) {
	ERR_FAIL_COND_MSG(profilers.has(p_name), "Profiler already registered: '" + String(p_name) + "'.");
	profilers.insert(p_name, p_profiler);
}

void EngineDebugger::unregister_profiler(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!profilers.has(p_name), "Profiler not registered: '" + String(p_name) + "'.");
	Profiler &p = profilers[p_name];
	if (p.active && p.toggle_fn) {
		p.toggle_fn(p.user_data, false, Array());
		p.active = false;
	}
	profilers.erase(p_name);
}

bool EngineDebugger::is_profiling(const StringName &p_name) {
	const Profiler *p = profilers.getptr(p_name);
	return p && p->active;
}

bool EngineDebugger::has_profiler(const StringName &p_name) {
	return profilers.has(p_name);
}

void EngineDebugger::profiler_add_frame_data(const StringName &p_name, const Array &p_data) {
	ERR_FAIL_COND_MSG(!profilers.has(p_name), "Can't add frame data, no profiler: '" + String(p_name) + "'.");
	// Data reaches the profiler whether or not it is switched on: it decides
	// itself what to keep.
	const Profiler &p = profilers[p_name];
	if (p.add_fn) {
		p.add_fn(p.user_data, p_data);
	}
}

void EngineDebugger::register_message_capture(const StringName &p_name, Capture p_func) {
	ERR_FAIL_COND_MSG(captures.has(p_name), "Capture already registered: '" + String(p_name) + "'.");
	captures.insert(p_name, p_func);
}

void EngineDebugger::unregister_message_capture(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!captures.has(p_name), "Capture not registered: '" + String(p_name) + "'.");
	captures.erase(p_name);
}

bool EngineDebugger::has_capture(const StringName &p_name) {
	return captures.has(p_name);
}

void EngineDebugger::register_uri_handler(const String &p_protocol, PeerFactory p_func) {
	ERR_FAIL_COND_MSG(protocols.has(p_protocol), "Protocol handler already registered: '" + p_protocol + "'.");
	protocols.insert(p_protocol, p_func);
}

void EngineDebugger::profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_opts) {
	ERR_FAIL_COND_MSG(!profilers.has(p_name), "Can't change profiler state, no profiler: '" + String(p_name) + "'.");
	Profiler &p = profilers[p_name];
	if (p.toggle_fn) {
		p.toggle_fn(p.user_data, p_enabled, p_opts);
	}
	p.active = p_enabled;
}

Error EngineDebugger::capture_parse(const StringName &p_name, const String &p_msg, const Array &p_args, bool &r_captured) {
	r_captured = false;
	ERR_FAIL_COND_V_MSG(!captures.has(p_name), ERR_UNCONFIGURED, "Capture not registered: '" + String(p_name) + "'.");
	const Capture &cap = captures[p_name];
	return cap.capture_fn(cap.user_data, p_msg, p_args, r_captured);
}

void EngineDebugger::iteration(uint64_t p_frame_ticks, uint64_t p_process_ticks, uint64_t p_physics_ticks, double p_physics_frame_time) {
	frame_time = p_frame_ticks / 1000000.0;
	process_time = p_process_ticks / 1000000.0;
	physics_time = p_physics_ticks / 1000000.0;
	physics_frame_time = p_physics_frame_time;

	for (const KeyValue<StringName, Profiler> &E : profilers) {
		const Profiler &p = E.value;
		if (p.active && p.tick_fn) {
			p.tick_fn(p.user_data, frame_time, process_time, physics_time, physics_frame_time);
		}
	}
	singleton->poll_events(true);
}

void EngineDebugger::line_poll() {
	// Script threads share the counter; one atomic step keeps the cadence of
	// one poll per 2048 lines without a race.
	if (((line_poll_count.increment() - 1) % 2048) == 0) {
		poll_events(false);
	}
}

void EngineDebugger::initialize(const String &p_uri, bool p_skip_breakpoints, bool p_ignore_error_breaks, const Vector<String> &p_breakpoints, void (*p_allow_focus_steal_fn)()) {
	if (p_uri.is_empty()) {
		return;
	}

	if (p_uri == "local://") {
		// The terminal debugger is not part of the engine yet: "local://"
		// makes no debugger.
	} else if (p_uri.find("://") != -1) {
		const String scheme = p_uri.substr(0, p_uri.find("://") + 3);
		const PeerFactory *factory = protocols.getptr(scheme);
		const PeerFactory create_fn = factory ? *factory : nullptr;
		ERR_FAIL_NULL_MSG(create_fn, "Invalid protocol: " + scheme + ".");
		// The remote debugger that would own the transport is not part of
		// the engine yet, so no transport is made: nothing could close it.
	}

	if (!is_active()) {
		return;
	}

	script_debugger->set_skip_breakpoints(p_skip_breakpoints);
	script_debugger->set_ignore_error_breaks(p_ignore_error_breaks);

	for (int i = 0; i < p_breakpoints.size(); i++) {
		const String &bp = p_breakpoints[i];
		const int sp = bp.rfind_char(':');
		ERR_CONTINUE_MSG(sp == -1, "Invalid breakpoint: '" + bp + "', expected file:line format.");
		script_debugger->insert_breakpoint(bp.substr(sp + 1).to_int(), bp.substr(0, sp));
	}

	focus_steal_callback = p_allow_focus_steal_fn;
}

void EngineDebugger::finalize() {
	if (singleton) {
		for (const KeyValue<StringName, Profiler> &E : profilers) {
			if (E.value.active) {
				singleton->profiler_enable(E.key, false);
			}
		}
		// Sends what is still pending before the debugger goes.
		singleton->poll_events(false);
		memdelete(singleton);
		singleton = nullptr;
	}

	profilers.clear();
	captures.clear();
	protocols.clear();
}

EngineDebugger::~EngineDebugger() {
	// Only the active debugger owns the script debugger.
	if (singleton != this) {
		return;
	}
	if (script_debugger) {
		memdelete(script_debugger);
	}
	script_debugger = nullptr;
	singleton = nullptr;
}
