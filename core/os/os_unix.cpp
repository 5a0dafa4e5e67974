// The operations of OS that go through the POSIX C library.

#include "core/os/os.h"

#include "core/io/file_access.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include <dlfcn.h>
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
