#include "core/io/dir_access_unix.h"

#include "core/os/mutex.h"
#include "core/string/char_buffer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// Text from the system: UTF-8, or one character per byte when it is not.
static String _from_system(const char *p_text) {
	String text;
	if (text.append_utf8(p_text) != OK) {
		text = String();
		text.append_latin1(p_text);
	}
	return text;
}

// Holds the process-wide recursive lock for a scope.
class GlobalLockScope {
public:
	GlobalLockScope() { global_recursive_lock(); }
	~GlobalLockScope() { global_recursive_unlock(); }
};

static String _drop_trailing_slash(const String &p_path) {
	if (p_path.ends_with("/")) {
		return p_path.left(-1);
	}
	return p_path;
}

DirAccessUnix::DirAccessUnix() {
	char real_current_dir_name[2048];
	ERR_FAIL_NULL(getcwd(real_current_dir_name, 2048));
	current_dir = _from_system(real_current_dir_name);
	change_dir(current_dir);
}

DirAccessUnix::~DirAccessUnix() {
	list_dir_end();
}

String DirAccessUnix::fix_path(const String &p_path) const {
	return DirAccess::fix_path(p_path).simplify_path();
}

String DirAccessUnix::_resolve(const String &p_path) const {
	String path = p_path;
	if (path.is_relative_path()) {
		path = get_current_dir().path_join(path);
	}
	return fix_path(path);
}

String DirAccessUnix::fix_unicode_name(const char *p_name) const {
	String name;
	name.append_utf8(p_name);
	return name;
}

bool DirAccessUnix::is_hidden(const String &p_name) {
	return p_name != "." && p_name != ".." && p_name.begins_with(".");
}

// ---- Listing ----

Error DirAccessUnix::list_dir_begin() {
	list_dir_end();
	dir_stream = opendir(current_dir.to_utf8().get_data());
	if (!dir_stream) {
		return ERR_CANT_OPEN;
	}
	return OK;
}

String DirAccessUnix::get_next() {
	if (!dir_stream) {
		return String();
	}

	dirent *entry = readdir(dir_stream);
	if (entry == nullptr) {
		list_dir_end();
		return String();
	}

	const String fname = fix_unicode_name(entry->d_name);

	if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
		// A link counts as what it points to.
		const String f = current_dir.path_join(fname);
		struct stat flags = {};
		_cisdir = stat(f.to_utf8().get_data(), &flags) == 0 && S_ISDIR(flags.st_mode);
	} else {
		_cisdir = entry->d_type == DT_DIR;
	}
	_cishidden = is_hidden(fname);
	return fname;
}

bool DirAccessUnix::current_is_dir() const {
	return _cisdir;
}

bool DirAccessUnix::current_is_hidden() const {
	return _cishidden;
}

void DirAccessUnix::list_dir_end() {
	if (dir_stream) {
		closedir(dir_stream);
	}
	dir_stream = nullptr;
	_cisdir = false;
}

// ---- Drives: folder shortcuts on this system ----

Vector<String> DirAccessUnix::build_drive_list() const {
	Vector<String> list;
	list.push_back("/");

	const char *home = getenv("HOME");
	if (home) {
		const String home_dir = _from_system(home);
		if (list.find(home_dir) == -1) {
			list.push_back(home_dir);
		}

		char path[1024];
		snprintf(path, sizeof(path), "%s/.config/gtk-3.0/bookmarks", home);
		FILE *fd = fopen(path, "r");
		if (fd) {
			char string[1024];
			while (fgets(string, 1024, fd)) {
				if (strncmp(string, "file://", 7) != 0) {
					continue;
				}
				String bookmark;
				bookmark.append_utf8(string + 7);
				// The path, then an optional label after white space.
				const Vector<String> words = bookmark.strip_edges().split_spaces(1);
				if (words.is_empty()) {
					continue;
				}
				const String fpath = words[0].uri_file_decode();
				if (list.find(fpath) == -1) {
					list.push_back(fpath);
				}
			}
			fclose(fd);
		}
	}

	if (list.size() > 1) {
		list.sort();
	}
	return list;
}

int DirAccessUnix::get_drive_count() {
	return build_drive_list().size();
}

String DirAccessUnix::get_drive(int p_drive) {
	const Vector<String> list = build_drive_list();
	ERR_FAIL_INDEX_V(p_drive, list.size(), "");
	return list[p_drive];
}

int DirAccessUnix::get_current_drive() {
	// The longest drive that the current folder begins with.
	int drive = 0;
	int max_length = -1;
	const String path = get_current_dir().to_lower();
	const Vector<String> list = build_drive_list();
	for (int i = 0; i < list.size(); i++) {
		const String d = list[i].to_lower();
		if (max_length < d.length() && path.begins_with(d)) {
			max_length = d.length();
			drive = i;
		}
	}
	return drive;
}

bool DirAccessUnix::drives_are_shortcuts() {
	return true;
}

// ---- Current folder ----

Error DirAccessUnix::change_dir(const String &p_dir) {
	GlobalLockScope lock;

	const String p = fix_path(p_dir);

	char real_current_dir_name[2048];
	ERR_FAIL_NULL_V(getcwd(real_current_dir_name, 2048), ERR_BUG);
	const String prev_dir = _from_system(real_current_dir_name);

	// Relative to this access's folder, not to the process's.
	String try_dir;
	if (p.is_relative_path()) {
		try_dir = current_dir.path_join(p).simplify_path();
	} else {
		try_dir = p;
	}

	if (chdir(try_dir.to_utf8().get_data()) != 0) {
		return ERR_INVALID_PARAMETER;
	}

	// A rooted access never leaves its root.
	const String base = _get_root_path();
	if (!base.is_empty() && !try_dir.begins_with(base)) {
		ERR_FAIL_NULL_V(getcwd(real_current_dir_name, 2048), ERR_BUG);
		const String new_dir = _from_system(real_current_dir_name);
		if (!new_dir.begins_with(base)) {
			try_dir = current_dir;
		}
	}

	current_dir = try_dir;
	ERR_FAIL_COND_V(chdir(prev_dir.to_utf8().get_data()) != 0, ERR_BUG);
	return OK;
}

String DirAccessUnix::get_current_dir([[maybe_unused]] bool p_include_drive) const {
	const String base = _get_root_path();
	if (!base.is_empty()) {
		const String bd = current_dir.replace_first(base, "");
		if (bd.begins_with("/")) {
			return _get_root_string() + bd.substr(1);
		}
		return _get_root_string() + bd;
	}
	return current_dir;
}

// ---- Entries ----

Error DirAccessUnix::make_dir(const String &p_dir) {
	GlobalLockScope lock;

	const String p = _resolve(p_dir);
	if (mkdir(p.to_utf8().get_data(), S_IRWXU | S_IRWXG | S_IROTH | S_IXOTH) == 0) {
		return OK;
	}
	if (errno == EEXIST) {
		return ERR_ALREADY_EXISTS;
	}
	return ERR_CANT_CREATE;
}

bool DirAccessUnix::file_exists(const String &p_file) {
	GlobalLockScope lock;

	String p = p_file;
	if (p.is_relative_path()) {
		p = current_dir.path_join(p);
	}
	p = fix_path(p);

	struct stat flags = {};
	return stat(p.to_utf8().get_data(), &flags) == 0 && !S_ISDIR(flags.st_mode);
}

bool DirAccessUnix::dir_exists(const String &p_dir) {
	GlobalLockScope lock;

	const String p = _resolve(p_dir);
	struct stat flags = {};
	return stat(p.to_utf8().get_data(), &flags) == 0 && S_ISDIR(flags.st_mode);
}

bool DirAccessUnix::is_readable(const String &p_dir) {
	GlobalLockScope lock;

	const String p = _resolve(p_dir);
	return access(p.to_utf8().get_data(), R_OK) == 0;
}

bool DirAccessUnix::is_writable(const String &p_dir) {
	GlobalLockScope lock;

	const String p = _resolve(p_dir);
	return access(p.to_utf8().get_data(), W_OK) == 0;
}

uint64_t DirAccessUnix::get_space_left() {
	struct statvfs vfs;
	if (statvfs(current_dir.to_utf8().get_data(), &vfs) != 0) {
		return 0;
	}
	return (uint64_t)vfs.f_bavail * (uint64_t)vfs.f_frsize;
}

Error DirAccessUnix::rename(const String &p_from, const String &p_to) {
	const String from = _drop_trailing_slash(_resolve(p_from));
	const String to = _drop_trailing_slash(_resolve(p_to));

	if (::rename(from.to_utf8().get_data(), to.to_utf8().get_data()) == 0) {
		return OK;
	}
	if (errno == EXDEV) {
		// Across file systems a move is a copy and a removal.
		const Error err = copy(from, to);
		if (err != OK) {
			return err;
		}
		return remove(from);
	}
	return FAILED;
}

Error DirAccessUnix::remove(const String &p_name) {
	const String p = _drop_trailing_slash(_resolve(p_name));
	const CharBuffer p_utf8 = p.to_utf8();

	struct stat flags = {};
	if (lstat(p_utf8.get_data(), &flags) != 0) {
		return FAILED;
	}
	int err;
	if (S_ISDIR(flags.st_mode) && !S_ISLNK(flags.st_mode)) {
		err = rmdir(p_utf8.get_data());
	} else {
		err = unlink(p_utf8.get_data());
	}
	return err == 0 ? OK : FAILED;
}

bool DirAccessUnix::is_link(const String &p_file) {
	const String p = _drop_trailing_slash(_resolve(p_file));
	struct stat flags = {};
	return lstat(p.to_utf8().get_data(), &flags) == 0 && S_ISLNK(flags.st_mode);
}

String DirAccessUnix::read_link(const String &p_file) {
	const String p = _drop_trailing_slash(_resolve(p_file));

	char buf[1024];
	memset(buf, 0, sizeof(buf));
	const ssize_t len = readlink(p.to_utf8().get_data(), buf, sizeof(buf));
	String link;
	if (len > 0) {
		link.append_utf8(buf, (int)len);
	}
	return link;
}

Error DirAccessUnix::create_link(const String &p_source, const String &p_target) {
	// A relative source stays relative to the link's own folder.
	String target = p_target;
	if (target.is_relative_path()) {
		target = get_current_dir().path_join(target);
	}
	const String source = fix_path(p_source);
	target = fix_path(target);

	if (symlink(source.to_utf8().get_data(), target.to_utf8().get_data()) == 0) {
		return OK;
	}
	return FAILED;
}

String DirAccessUnix::get_filesystem_type() const {
	return "";
}

bool DirAccessUnix::is_case_sensitive([[maybe_unused]] const String &p_path) const {
	return true;
}

bool DirAccessUnix::is_equivalent(const String &p_path_a, const String &p_path_b) const {
	struct stat st_a = {};
	struct stat st_b = {};
	if (stat(fix_path(p_path_a).to_utf8().get_data(), &st_a) != 0 || stat(fix_path(p_path_b).to_utf8().get_data(), &st_b) != 0) {
		return DirAccess::is_equivalent(p_path_a, p_path_b);
	}
	return st_a.st_dev == st_b.st_dev && st_a.st_ino == st_b.st_ino;
}
