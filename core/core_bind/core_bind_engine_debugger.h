#pragma once

#include "core/debugger/engine_profiler.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/variant/callable.h"

class ScriptLanguage;

namespace CoreBind {

// What scripts see as "EngineDebugger": registering their own profilers and
// message captures, sending messages, breaking, polling from long-running
// code, and the script debugger's stepping state and breakpoints. It keeps
// the script objects alive while the engine debugger's registries point at
// them.
class EngineDebugger : public Object {
	NRCLASS(EngineDebugger, Object);

	// The engine debugger's capture records point at these callables; an
	// entry is always unregistered there before it is erased here.
	HashMap<StringName, Callable> captures;
	HashMap<StringName, Ref<EngineProfiler>> profilers;

	static inline EngineDebugger *singleton = nullptr;

protected:
	static void _bind_methods();

public:
	static EngineDebugger *get_singleton() { return singleton; }

	bool is_active();

	void register_profiler(const StringName &p_name, Ref<EngineProfiler> p_profiler);
	void unregister_profiler(const StringName &p_name);
	bool is_profiling(const StringName &p_name);
	bool has_profiler(const StringName &p_name);
	void profiler_add_frame_data(const StringName &p_name, const Array &p_data);
	void profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_opts = Array());

	void register_message_capture(const StringName &p_name, const Callable &p_callable);
	void unregister_message_capture(const StringName &p_name);
	bool has_capture(const StringName &p_name);

	void line_poll();
	void send_message(const String &p_msg, const Array &p_data);
	void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false);
	void script_debug(ScriptLanguage *p_lang, bool p_can_continue = true, bool p_is_error_breakpoint = false);

	void set_lines_left(int p_lines);
	int get_lines_left() const;
	void set_depth(int p_depth);
	int get_depth() const;
	bool is_breakpoint(int p_line, const StringName &p_source) const;
	bool is_skipping_breakpoints() const;
	void insert_breakpoint(int p_line, const StringName &p_source);
	void remove_breakpoint(int p_line, const StringName &p_source);
	void clear_breakpoints();

	// The capture function handed to the engine debugger: calls the stored
	// callable with the message and its data; it must answer a bool.
	static Error call_capture(void *p_user, const String &p_msg, const Array &p_data, bool &r_captured);

	EngineDebugger();
	~EngineDebugger() override;
};

} // namespace CoreBind
