#pragma once

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/safe_refcount.h"
#include "core/variant/array.h"

class RemoteDebuggerPeer;
class ScriptDebugger;

// The hub of the runtime debugger: the one active debugger object of the
// process with its script debugger, and the process-wide registries of
// profilers, message captures and transport factories. The registries live
// independently of any debugger object, so that parts of the engine can
// register at their own start-up.
class EngineDebugger {
public:
	typedef void (*ProfilingToggle)(void *p_user, bool p_enable, const Array &p_opts);
	typedef void (*ProfilingAdd)(void *p_user, const Array &p_data);
	typedef void (*ProfilingTick)(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time);
	typedef Error (*CaptureFunc)(void *p_user, const String &p_msg, const Array &p_args, bool &r_captured);
	typedef RemoteDebuggerPeer *(*PeerFactory)(const String &p_uri);

	struct Profiler {
		ProfilingToggle toggle_fn = nullptr;
		ProfilingAdd add_fn = nullptr;
		ProfilingTick tick_fn = nullptr;
		void *user_data = nullptr;
		bool active = false;

		Profiler() {}
		Profiler(void *p_user_data, ProfilingToggle p_toggle, ProfilingAdd p_add, ProfilingTick p_tick) :
				toggle_fn(p_toggle), add_fn(p_add), tick_fn(p_tick), user_data(p_user_data) {}
	};

	struct Capture {
		CaptureFunc capture_fn = nullptr;
		void *user_data = nullptr;

		Capture() {}
		Capture(void *p_user_data, CaptureFunc p_capture) :
				capture_fn(p_capture), user_data(p_user_data) {}
	};

private:
	double frame_time = 0.0;
	double process_time = 0.0;
	double physics_time = 0.0;
	double physics_frame_time = 0.0;
	SafeNumeric<uint32_t> line_poll_count;

	static inline EngineDebugger *singleton = nullptr;
	static inline ScriptDebugger *script_debugger = nullptr;

	static inline HashMap<StringName, Profiler> profilers;
	static inline HashMap<StringName, Capture> captures;
	static inline HashMap<String, PeerFactory> protocols;

	static inline void (*focus_steal_callback)() = nullptr;

protected:
	// Makes p_debugger the process's active debugger, with a script debugger
	// of its own (both switches off, no breakpoints). initialize reaches
	// this for the debugger kind its URI names.
	static void _activate(EngineDebugger *p_debugger);

public:
	_FORCE_INLINE_ static EngineDebugger *get_singleton() { return singleton; }
	_FORCE_INLINE_ static bool is_active() { return singleton != nullptr && script_debugger != nullptr; }
	_FORCE_INLINE_ static ScriptDebugger *get_script_debugger() { return script_debugger; }
	// Called by a debugger before it takes the focus for a break.
	static void (*get_focus_steal_callback())() { return focus_steal_callback; }

	static void initialize(const String &p_uri, bool p_skip_breakpoints, bool p_ignore_error_breaks, const Vector<String> &p_breakpoints, void (*p_allow_focus_steal_fn)());
	static void finalize();

	static void register_profiler(const StringName &p_name, const Profiler &p_profiler);
	static void unregister_profiler(const StringName &p_name);
	static bool is_profiling(const StringName &p_name);
	static bool has_profiler(const StringName &p_name);
	static void profiler_add_frame_data(const StringName &p_name, const Array &p_data);

	static void register_message_capture(const StringName &p_name, Capture p_func);
	static void unregister_message_capture(const StringName &p_name);
	static bool has_capture(const StringName &p_name);

	static void register_uri_handler(const String &p_protocol, PeerFactory p_func);

	void profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_opts = Array());
	Error capture_parse(const StringName &p_name, const String &p_msg, const Array &p_args, bool &r_captured);

	// Once per main-loop frame: the frame's times in microseconds, handed to
	// the active profilers in seconds, then the debugger's traffic.
	void iteration(uint64_t p_frame_ticks, uint64_t p_process_ticks, uint64_t p_physics_ticks, double p_physics_frame_time);
	// Called for every executed script line; services the debugger on the
	// first call and every 2048th after it, so a busy script stays
	// reachable at the cost of one counter step per line.
	void line_poll();

	virtual void poll_events(bool p_is_idle) { (void)p_is_idle; }
	virtual void send_message(const String &p_msg, const Array &p_data) = 0;
	virtual void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) = 0;
	// Enters the break loop of the calling thread.
	virtual void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false) = 0;

	EngineDebugger() {}
	virtual ~EngineDebugger();

	EngineDebugger(const EngineDebugger &) = delete;
	EngineDebugger &operator=(const EngineDebugger &) = delete;
};
