// The operations of OS that go through the POSIX C library.

#include "core/os/os.h"

#include "core/io/file_access.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/variant/dictionary.h"

#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static String _from_utf8(const char *p_text) {
	String text;
	text.append_utf8(p_text);
	return text;
}

// The folder of the running executable, or an empty String when the system
// cannot tell.
static String _executable_dir() {
	char buf[4096];
	const ssize_t len = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
	if (len <= 0) {
		return String();
	}
	String path;
	path.append_utf8(buf, (int)len);
	return path.get_base_dir();
}

Error OS::open_dynamic_library(const String &p_path, void *&p_library_handle, LibraryOpenOptions *p_data) {
	String path = p_path;

	if (FileAccess::exists(path) && path.is_relative_path()) {
		// A bare name would make the loader search its own folders instead.
		path = String("./") + path;
	}
	if (!FileAccess::exists(path)) {
		const String exe_dir = _executable_dir();
		if (!exe_dir.is_empty()) {
			// Libraries shipped beside the executable, or in the lib folder
			// next to the executable's folder.
			String candidate = exe_dir.path_join(p_path.get_file());
			if (!FileAccess::exists(candidate)) {
				candidate = exe_dir.path_join("../lib").path_join(p_path.get_file());
			}
			if (FileAccess::exists(candidate)) {
				path = candidate;
			}
		}
	}
	// A name found nowhere is handed to the loader as given, so that the
	// system's own libraries resolve through its search path.

	p_library_handle = dlopen(path.to_utf8().get_data(), RTLD_NOW);
	ERR_FAIL_NULL_V_MSG(p_library_handle, ERR_CANT_OPEN, vformat("Can't open dynamic library: %s. Error: %s.", p_path, _from_utf8(dlerror())));

	if (p_data && p_data->resolved_path_out) {
		*p_data->resolved_path_out = path;
	}
	return OK;
}

Error OS::unload_dynamic_library(void *p_library_handle) {
	if (dlclose(p_library_handle)) {
		return FAILED;
	}
	return OK;
}

Error OS::get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional) {
	dlerror(); // Clear any pending error.
	p_symbol_handle = dlsym(p_library_handle, p_name.to_utf8().get_data());
	const char *error = dlerror();
	if (error != nullptr) {
		ERR_FAIL_COND_V_MSG(!p_optional, ERR_CANT_RESOLVE, "Can't resolve symbol " + p_name + ". Error: " + _from_utf8(error) + ".");
		return ERR_CANT_RESOLVE;
	}
	return OK;
}

static uint64_t _monotonic_usec() {
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return (uint64_t)ts.tv_sec * 1000000 + (uint64_t)ts.tv_nsec / 1000;
}

// Taken when the core library is loaded, which is the engine's start.
static const uint64_t _clock_start = _monotonic_usec();

uint64_t OS::get_ticks_usec() const {
	return _monotonic_usec() - _clock_start;
}

String OS::get_executable_path() const {
	char buf[4096];
	const ssize_t len = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
	if (len <= 0) {
		// Without the system's answer, the path the start-up code was given.
		return _execpath;
	}
	String path;
	path.append_utf8(buf, (int)len);
	return path;
}

String OS::read_string_from_stdin(int64_t p_buffer_size) {
	if (p_buffer_size <= 0) {
		return String();
	}
	Vector<char> buffer;
	buffer.resize(p_buffer_size);
	char *data = buffer.ptrw();
	if (!fgets(data, (int)MIN(p_buffer_size, (int64_t)INT32_MAX), stdin)) {
		return String();
	}
	String line;
	line.append_utf8(data);
	line = line.replace("\r\n", "\n");
	while (line.ends_with("\n")) {
		line = line.substr(0, line.length() - 1);
	}
	return line;
}

Vector<uint8_t> OS::read_buffer_from_stdin(int64_t p_buffer_size) {
	Vector<uint8_t> data;
	if (p_buffer_size <= 0) {
		return data;
	}
	data.resize(p_buffer_size);
	const ssize_t count = read(STDIN_FILENO, data.ptrw(), (size_t)p_buffer_size);
	if (count <= 0) {
		return Vector<uint8_t>();
	}
	data.resize(count);
	return data;
}

static OS::StdHandleType _get_handle_type(FILE *p_stream) {
	const int fd = fileno(p_stream);
	if (fd < 0) {
		return OS::STD_HANDLE_INVALID;
	}
	if (isatty(fd)) {
		return OS::STD_HANDLE_CONSOLE;
	}
	struct stat st;
	if (fstat(fd, &st) != 0) {
		return OS::STD_HANDLE_UNKNOWN;
	}
	if (S_ISFIFO(st.st_mode)) {
		return OS::STD_HANDLE_PIPE;
	}
	if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
		return OS::STD_HANDLE_FILE;
	}
	return OS::STD_HANDLE_UNKNOWN;
}

OS::StdHandleType OS::get_stdin_type() const {
	return _get_handle_type(stdin);
}

OS::StdHandleType OS::get_stdout_type() const {
	return _get_handle_type(stdout);
}

OS::StdHandleType OS::get_stderr_type() const {
	return _get_handle_type(stderr);
}

Error OS::get_entropy(uint8_t *r_buffer, int p_bytes) {
	// The system hands out at most 256 bytes per call.
	int left = p_bytes;
	int ofs = 0;
	do {
		const int chunk = MIN(left, 256);
		ERR_FAIL_COND_V(getentropy(r_buffer + ofs, chunk), FAILED);
		left -= chunk;
		ofs += chunk;
	} while (left > 0);
	return OK;
}

// The children started by create_process (and, once it exists, the pipe
// execution), with what is known of their end. Entries stay after a child
// ended so that later queries answer without waiting again.
struct ProcessInfo {
	bool is_running = true;
	int exit_code = -1;
};

static Mutex process_map_mutex;
static HashMap<int64_t, ProcessInfo> process_map;

// The exit code of an ended child: its exit status, or the raw wait status
// when a signal ended it (9 for a kill).
static int _exit_code_from_status(int p_status) {
	return WIFEXITED(p_status) ? WEXITSTATUS(p_status) : p_status;
}

// Replaces the child with the program; returns only when that failed, and
// then ends the child the way a kill would, so the parent sees it.
[[noreturn]] static void _run_program_in_child(const String &p_path, const List<String> &p_arguments) {
	Vector<CharBuffer> cs;
	cs.push_back(p_path.to_utf8());
	for (const String &arg : p_arguments) {
		cs.push_back(arg.to_utf8());
	}
	Vector<char *> args;
	for (int i = 0; i < cs.size(); i++) {
		args.push_back((char *)cs[i].get_data());
	}
	args.push_back(nullptr);

	execvp(p_path.to_utf8().get_data(), args.ptrw());
	fprintf(stderr, "Could not create child process: %s\n", p_path.to_utf8().get_data());
	raise(SIGKILL);
	_exit(1);
}

// Quotes a word so that the shell takes it literally.
static String _shell_quote(const String &p_text) {
	return String("'") + p_text.replace("'", "'\\''") + String("'");
}

Error OS::execute(const String &p_path, const List<String> &p_arguments, String *r_pipe, int *r_exitcode, bool p_read_stderr, Mutex *p_pipe_mutex, bool p_open_console) {
	(void)p_open_console;
	if (r_pipe) {
		String command = _shell_quote(p_path);
		for (const String &arg : p_arguments) {
			command += String(" ") + _shell_quote(arg);
		}
		command += p_read_stderr ? String(" 2>&1") : String(" 2>/dev/null");

		FILE *f = popen(command.to_utf8().get_data(), "r");
		ERR_FAIL_NULL_V_MSG(f, ERR_CANT_OPEN, "Cannot create pipe from command: " + command + ".");
		char buf[65535];
		while (fgets(buf, 65535, f)) {
			String chunk;
			if (chunk.append_utf8(buf) != OK) {
				chunk = String();
				chunk.append_latin1(buf);
			}
			if (p_pipe_mutex) {
				p_pipe_mutex->lock();
			}
			(*r_pipe) += chunk;
			if (p_pipe_mutex) {
				p_pipe_mutex->unlock();
			}
		}
		const int rv = pclose(f);
		if (r_exitcode) {
			*r_exitcode = WEXITSTATUS(rv);
		}
		return OK;
	}

	const pid_t pid = fork();
	ERR_FAIL_COND_V(pid < 0, ERR_CANT_FORK);
	if (pid == 0) {
		_run_program_in_child(p_path, p_arguments);
	}
	int status = 0;
	pid_t rv;
	do {
		rv = waitpid(pid, &status, 0);
	} while (rv < 0 && errno == EINTR);
	if (rv < 0) {
		if (r_exitcode) {
			*r_exitcode = 0;
		}
		return FAILED;
	}
	if (r_exitcode) {
		*r_exitcode = _exit_code_from_status(status);
	}
	return OK;
}

Error OS::create_process(const String &p_path, const List<String> &p_arguments, int64_t *r_child_id, bool p_open_console) {
	(void)p_open_console;
	const pid_t pid = fork();
	ERR_FAIL_COND_V(pid < 0, ERR_CANT_FORK);
	if (pid == 0) {
		setsid();
		_run_program_in_child(p_path, p_arguments);
	}
	{
		MutexGuard guard(process_map_mutex);
		process_map[pid] = ProcessInfo();
	}
	if (r_child_id) {
		*r_child_id = pid;
	}
	return OK;
}

Error OS::kill(const int64_t &p_pid) {
	// Zero and negative ids address whole process groups (-1: every process
	// the user owns), and ids beyond 32 bits would wrap onto another process.
	if (p_pid <= 0 || p_pid != (pid_t)p_pid) {
		return ERR_INVALID_PARAMETER;
	}
	const int ret = ::kill((pid_t)p_pid, SIGKILL);
	if (ret != 0) {
		return ERR_INVALID_PARAMETER;
	}
	// Reap it so that no zombie stays behind.
	int status = 0;
	pid_t rv;
	do {
		rv = waitpid((pid_t)p_pid, &status, 0);
	} while (rv < 0 && errno == EINTR);
	return OK;
}

int OS::get_process_id() const {
	return getpid();
}

// The caller holds process_map_mutex.
static bool _check_pid_is_running(const int64_t p_pid, int *r_status) {
	const ProcessInfo *pi = process_map.getptr(p_pid);
	if (pi && !pi->is_running) {
		if (r_status) {
			*r_status = pi->exit_code;
		}
		return false;
	}

	// Zero and negative ids would wait for any child, not the one asked for.
	if (p_pid <= 0 || p_pid != (pid_t)p_pid) {
		ERR_FAIL_V_MSG(false, vformat("The process %d does not exist or is not a child of the calling process.", p_pid));
	}

	int status = 0;
	pid_t result;
	do {
		result = waitpid((pid_t)p_pid, &status, WNOHANG);
	} while (result < 0 && errno == EINTR);
	if (result == 0) {
		return true;
	}
	ERR_FAIL_COND_V_MSG(result < 0 && errno == ECHILD, false, vformat("The process %d does not exist or is not a child of the calling process.", p_pid));
	ERR_FAIL_COND_V_MSG(result < 0, false, vformat("waitpid for process %d failed with errno: %d", p_pid, errno));

	const int code = _exit_code_from_status(status);
	ProcessInfo *entry = process_map.getptr(p_pid);
	if (entry) {
		entry->is_running = false;
		entry->exit_code = code;
	}
	if (r_status) {
		*r_status = code;
	}
	return false;
}

bool OS::is_process_running(const int64_t &p_pid) const {
	MutexGuard guard(process_map_mutex);
	return _check_pid_is_running(p_pid, nullptr);
}

int OS::get_process_exit_code(const int64_t &p_pid) const {
	MutexGuard guard(process_map_mutex);
	int exit_code = 0;
	if (_check_pid_is_running(p_pid, &exit_code)) {
		return -1;
	}
	return exit_code;
}

bool OS::has_environment(const String &p_var) const {
	return getenv(p_var.to_utf8().get_data()) != nullptr;
}

String OS::get_environment(const String &p_var) const {
	const char *val = getenv(p_var.to_utf8().get_data());
	if (val == nullptr) {
		return String();
	}
	String s;
	if (s.append_utf8(val) != OK) {
		s = String();
		s.append_latin1(val);
	}
	return s;
}

void OS::set_environment(const String &p_var, const String &p_value) const {
	ERR_FAIL_COND_MSG(p_var.is_empty() || p_var.contains_char('='), vformat("Invalid environment variable name '%s', cannot be empty or include '='.", p_var));
	const int err = setenv(p_var.to_utf8().get_data(), p_value.to_utf8().get_data(), /* overwrite: */ 1);
	ERR_FAIL_COND_MSG(err != 0, vformat("Failed setting environment variable '%s', the system is out of memory.", p_var));
}

void OS::unset_environment(const String &p_var) const {
	ERR_FAIL_COND_MSG(p_var.is_empty() || p_var.contains_char('='), vformat("Invalid environment variable name '%s', cannot be empty or include '='.", p_var));
	unsetenv(p_var.to_utf8().get_data());
}

Dictionary OS::get_memory_info() const {
	Dictionary meminfo;
	meminfo["physical"] = -1;
	meminfo["free"] = -1;
	meminfo["available"] = -1;
	meminfo["stack"] = -1;

	struct sysinfo info;
	if (sysinfo(&info) == 0) {
		const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
		const uint64_t physical = (uint64_t)info.totalram * unit;
		const uint64_t free_mem = (uint64_t)info.freeram * unit;
		const uint64_t available = free_mem + (uint64_t)info.bufferram * unit + (uint64_t)info.freeswap * unit;
		if (physical != 0) {
			meminfo["physical"] = (int64_t)physical;
		}
		if (free_mem != 0) {
			meminfo["free"] = (int64_t)free_mem;
		}
		if (available != 0) {
			meminfo["available"] = (int64_t)available;
		}
	} else {
		ERR_PRINT(vformat("Could not get memory statistics, error code: %d - %s", errno, strerror(errno)));
	}

	struct rlimit stackinfo = {};
	if (getrlimit(RLIMIT_STACK, &stackinfo) == 0 && stackinfo.rlim_cur != 0 && stackinfo.rlim_cur != RLIM_INFINITY) {
		meminfo["stack"] = (int64_t)stackinfo.rlim_cur;
	}
	return meminfo;
}

void OS::delay_usec(uint32_t p_usec) const {
	struct timespec requested = { (time_t)(p_usec / 1000000), ((long)p_usec % 1000000) * 1000 };
	struct timespec remaining;
	while (nanosleep(&requested, &remaining) == -1 && errno == EINTR) {
		requested = remaining;
	}
}
