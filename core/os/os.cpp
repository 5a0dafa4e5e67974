#include "core/os/os.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/json.h"
#include "core/io/logger.h"
#include "core/os/engine_allocator.h"
#include "core/os/main_loop.h"
#include "core/os/midi_driver.h"
#include "core/os/mutex.h"
#include "core/string/print_string.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <cstdio>
#include <thread>

// A benchmark mark: the context (for example "Startup" or "Core") and what
// was measured in it.
struct BenchmarkKey {
	String context;
	String what;

	bool operator==(const BenchmarkKey &p_other) const { return context == p_other.context && what == p_other.what; }
};

struct BenchmarkKeyHasher {
	static uint32_t hash(const BenchmarkKey &p_key) { return hash_murmur3_one_32(p_key.what.hash(), p_key.context.hash()); }
};

struct OS::BenchmarkRecords {
	bool use_benchmark = false;
	String benchmark_file;
	HashMap<BenchmarkKey, uint64_t, BenchmarkKeyHasher> marks_from;
	// Iterated in insertion order by the dump.
	HashMap<BenchmarkKey, double, BenchmarkKeyHasher> results;
	// Measurements also come from worker threads.
	Mutex mutex;
};

// The records are empty until something is measured, and are kept out of the
// engine allocator's count: the OS object is made before that count means
// anything and lives past it.
OS::OS() {
	singleton = this;
	_benchmark = new BenchmarkRecords;
}

// The default composite (one standard-stream logger) is made on the first
// output through the base routes, so that an OS whose platform replaces the
// routes or the composite never allocates it.
static NonRecursiveMutex default_logger_mutex;

static CompositeLogger *default_logger(CompositeLogger *&r_logger) {
	if (!r_logger) {
		NonRecursiveMutexGuard guard(default_logger_mutex);
		if (!r_logger) {
			Vector<Logger *> loggers;
			loggers.push_back(memnew(StdLogger));
			r_logger = memnew(CompositeLogger(loggers));
		}
	}
	return r_logger;
}

OS::~OS() {
	if (_logger) {
		memdelete(_logger);
		_logger = nullptr;
	}
	delete _benchmark;
	_benchmark = nullptr;
	if (singleton == this) {
		singleton = nullptr;
	}
}

void OS::_logv(const char *p_format, va_list p_list, bool p_err) {
	default_logger(_logger)->logv(p_format, p_list, p_err);
}

void OS::_log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type) {
	default_logger(_logger)->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, (Logger::ErrorType)p_type);
}

void OS::add_logger(Logger *p_logger) {
	default_logger(_logger)->add_logger(p_logger);
}

void OS::set_logger(CompositeLogger *p_logger) {
	if (_logger) {
		memdelete(_logger);
	}
	_logger = p_logger;
}

uint64_t OS::get_ticks_msec() const {
	return get_ticks_usec() / 1000;
}

void OS::print(const char *p_format, ...) {
	if (!_stdout_enabled) {
		return;
	}
	va_list args;
	va_start(args, p_format);
	_logv(p_format, args, false);
	va_end(args);
}

void OS::print_rich(const char *p_format, ...) {
	if (!_stdout_enabled) {
		return;
	}
	va_list args;
	va_start(args, p_format);
	_logv(p_format, args, false);
	va_end(args);
}

void OS::printerr(const char *p_format, ...) {
	if (!_stderr_enabled) {
		return;
	}
	va_list args;
	va_start(args, p_format);
	_logv(p_format, args, true);
	va_end(args);
}

void OS::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type) {
	if (!_stderr_enabled) {
		return;
	}
	_log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type);
}

int OS::get_processor_count() const {
	return (int)std::thread::hardware_concurrency();
}

String OS::get_data_dir_name() const {
	return "nivra";
}

String OS::resolve_user_data_dir(const String &p_user_dir) const {
	(void)p_user_dir;
	return ".";
}

String OS::get_user_data_dir() const {
	// The project's name and custom folder come from the project settings
	// store; until a project names itself, its data lives in the unnamed
	// project's folder.
	return resolve_user_data_dir(get_data_dir_name().path_join("app_userdata").path_join("[unnamed project]"));
}

String OS::get_temp_dir() const {
	return ".";
}

String OS::get_locale() const {
	return "en";
}

MainLoop *OS::get_main_loop() const {
	return _main_loop;
}

void OS::set_main_loop(MainLoop *p_main_loop) {
	_main_loop = p_main_loop;
}

void OS::delete_main_loop() {
	if (_main_loop) {
		memdelete(_main_loop);
	}
	_main_loop = nullptr;
}

void OS::set_use_benchmark(bool p_use_benchmark) {
	_benchmark->use_benchmark = p_use_benchmark;
}

bool OS::is_use_benchmark_set() const {
	return _benchmark->use_benchmark;
}

void OS::set_benchmark_file(const String &p_benchmark_file) {
	MutexGuard guard(_benchmark->mutex);
	_benchmark->benchmark_file = p_benchmark_file;
}

String OS::get_benchmark_file() const {
	MutexGuard guard(_benchmark->mutex);
	return _benchmark->benchmark_file;
}

void OS::benchmark_begin_measure(const String &p_context, const String &p_what) {
	MutexGuard guard(_benchmark->mutex);
	HashMap<BenchmarkKey, uint64_t, BenchmarkKeyHasher> &benchmark_marks_from = _benchmark->marks_from;
	const BenchmarkKey mark_key{ p_context, p_what };
	ERR_FAIL_COND_MSG(benchmark_marks_from.has(mark_key), vformat("Benchmark key '%s:%s' already exists.", p_context, p_what));
	benchmark_marks_from[mark_key] = get_ticks_usec();
}

void OS::benchmark_end_measure(const String &p_context, const String &p_what) {
	MutexGuard guard(_benchmark->mutex);
	HashMap<BenchmarkKey, uint64_t, BenchmarkKeyHasher> &benchmark_marks_from = _benchmark->marks_from;
	const BenchmarkKey mark_key{ p_context, p_what };
	ERR_FAIL_COND_MSG(!benchmark_marks_from.has(mark_key), vformat("Benchmark key '%s:%s' doesn't exist.", p_context, p_what));
	const uint64_t total = get_ticks_usec() - benchmark_marks_from[mark_key];
	_benchmark->results[mark_key] = double(total) / 1000000.0;
}

void OS::benchmark_dump() {
	MutexGuard guard(_benchmark->mutex);
	if (!_benchmark->use_benchmark) {
		return;
	}

	if (!_benchmark->benchmark_file.is_empty()) {
		Ref<FileAccess> f = FileAccess::open(_benchmark->benchmark_file, FileAccess::WRITE);
		if (f.is_null()) {
			return;
		}
		Dictionary benchmark_marks;
		for (const KeyValue<BenchmarkKey, double> &E : _benchmark->results) {
			benchmark_marks[vformat("[%s] %s", E.key.context, E.key.what)] = E.value;
		}
		f->store_string(JSON::stringify(benchmark_marks, "\t", false, true));
		return;
	}

	// One text per context, in the order the contexts first occur, except
	// that start-up's own timings always lead.
	HashMap<String, String> results;
	for (const KeyValue<BenchmarkKey, double> &E : _benchmark->results) {
		const String line = vformat("\t\t- %s: %.3f msec.\n", E.key.what, E.value * 1000);
		String *text = results.getptr(E.key.context);
		if (text) {
			*text += line;
		} else {
			results.insert(E.key.context, line, E.key.context == "Startup");
		}
	}

	print_line_text("BENCHMARK:");
	for (const KeyValue<String, String> &E : results) {
		print_line_text(vformat("\t[%s]\n%s", E.key, E.value));
	}
}

void OS::set_command_line(const char *p_execpath, const List<String> &p_args, const List<String> &p_user_args) {
	_execpath.clear();
	_execpath.append_utf8(p_execpath ? p_execpath : "");
	_cmdline = p_args;
	_user_args = p_user_args;
}

Vector<String> OS::get_connected_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		return MIDIDriver::get_singleton()->get_connected_inputs();
	}
	Vector<String> list;
	ERR_FAIL_V_MSG(list, vformat("MIDI input isn't supported on %s.", get_name()));
}

void OS::open_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		MIDIDriver::get_singleton()->open();
	} else {
		ERR_PRINT(vformat("MIDI input isn't supported on %s.", get_name()));
	}
}

void OS::close_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		MIDIDriver::get_singleton()->close();
	} else {
		ERR_PRINT(vformat("MIDI input isn't supported on %s.", get_name()));
	}
}

void OS::alert(const String &p_alert, const String &p_title) {
	fprintf(stderr, "%s: %s\n", p_title.to_utf8().get_data(), p_alert.to_utf8().get_data());
}

String OS::get_system_font_path(const String &p_font_name, int p_weight, int p_stretch, bool p_italic) const {
	(void)p_font_name;
	(void)p_weight;
	(void)p_stretch;
	(void)p_italic;
	return String();
}

Vector<String> OS::get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale, const String &p_script, int p_weight, int p_stretch, bool p_italic) const {
	(void)p_font_name;
	(void)p_text;
	(void)p_locale;
	(void)p_script;
	(void)p_weight;
	(void)p_stretch;
	(void)p_italic;
	return Vector<String>();
}

Dictionary OS::execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking) {
	// Pipes to a child need a file access over pipe descriptors, which this
	// platform layer does not have yet.
	(void)p_path;
	(void)p_arguments;
	(void)p_blocking;
	return Dictionary();
}

Error OS::create_instance(const List<String> &p_arguments, int64_t *r_child_id) {
	return create_process(get_executable_path(), p_arguments, r_child_id, false);
}

Error OS::open_with_program(const String &p_program_path, const List<String> &p_paths) {
	return create_process(p_program_path, p_paths, nullptr, false);
}

Error OS::shell_open(const String &p_uri) {
	(void)p_uri;
	return ERR_UNAVAILABLE;
}

Error OS::shell_show_in_file_manager(String p_path, bool p_open_folder) {
	(void)p_open_folder;
	p_path = p_path.trim_prefix("file://");
	if (!DirAccess::dir_exists_absolute(p_path)) {
		p_path = p_path.get_base_dir();
	}
	p_path = String("file://") + p_path;
	return shell_open(p_path);
}

String OS::get_locale_language() const {
	return get_locale().left(3).remove_char('_');
}

uint64_t OS::get_static_memory_usage() const {
	return Memory::get_usage();
}

uint64_t OS::get_static_memory_peak_usage() const {
	return Memory::get_peak_usage();
}

void OS::set_restart_on_exit(bool p_restart, const List<String> &p_restart_arguments) {
	_restart_on_exit = p_restart;
	_restart_commandline = p_restart_arguments;
}
