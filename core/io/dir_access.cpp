#include "core/io/dir_access.h"

#include "core/config/project_settings.h"
#include "core/io/file_access.h"
#include "core/os/os.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

#include <ctime>

// A file copy moves at most this many bytes per transfer.
static constexpr uint64_t COPY_BUFFER_LIMIT = 65536;

DirAccess::~DirAccess() {
	_delete_temp();
}

// ---- Roots ----

String DirAccess::_get_root_string() const {
	switch (_access_type) {
		case ACCESS_RESOURCES:
			return "res://";
		case ACCESS_USERDATA:
			return "user://";
		default:
			return "";
	}
}

String DirAccess::_get_root_path() const {
	switch (_access_type) {
		case ACCESS_RESOURCES:
			// Before the project is located there is no root to keep to.
			return ProjectSettings::get_singleton() ? ProjectSettings::get_singleton()->get_resource_root() : String();
		case ACCESS_USERDATA:
			return OS::get_singleton() ? OS::get_singleton()->get_user_data_dir() : String();
		default:
			return "";
	}
}

String DirAccess::fix_path(const String &p_path) const {
	switch (_access_type) {
		case ACCESS_RESOURCES: {
			if (ProjectSettings::get_singleton() && p_path.begins_with("res://")) {
				const String resource_path = ProjectSettings::get_singleton()->get_resource_root();
				if (!resource_path.is_empty()) {
					return p_path.replace_first("res:/", resource_path);
				}
				return p_path.replace_first("res://", "");
			}
		} break;
		case ACCESS_USERDATA: {
			if (p_path.begins_with("user://")) {
				const String data_dir = OS::get_singleton() ? OS::get_singleton()->get_user_data_dir() : String();
				if (!data_dir.is_empty()) {
					return p_path.replace_first("user:/", data_dir);
				}
				return p_path.replace_first("user://", "");
			}
		} break;
		default:
			break;
	}
	return p_path;
}

int DirAccess::get_current_drive() {
	const String path = get_current_dir().to_lower();
	for (int i = 0; i < get_drive_count(); i++) {
		const String d = get_drive(i).to_lower();
		if (path.begins_with(d)) {
			return i;
		}
	}
	return 0;
}

// ---- Creating and erasing ----

Error DirAccess::make_dir_recursive(const String &p_dir) {
	if (p_dir.is_empty()) {
		return OK;
	}

	String full_dir;
	if (p_dir.is_relative_path()) {
		full_dir = get_current_dir().path_join(p_dir);
	} else {
		full_dir = p_dir;
	}
	full_dir = full_dir.replace("\\", "/");

	String base;
	if (full_dir.begins_with("res://")) {
		base = "res://";
	} else if (full_dir.begins_with("user://")) {
		base = "user://";
	} else if (full_dir.begins_with("//")) {
		// A network share: the base is the host and the share.
		int pos = full_dir.find_char('/', 2);
		ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
		pos = full_dir.find_char('/', pos + 1);
		ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
		base = full_dir.substr(0, pos + 1);
	} else if (full_dir.begins_with("/")) {
		base = "/";
	} else if (full_dir.find(":/") != -1) {
		base = full_dir.substr(0, full_dir.find(":/") + 2);
	} else {
		ERR_FAIL_V(ERR_INVALID_PARAMETER);
	}

	full_dir = full_dir.replace_first(base, "").simplify_path();
	const Vector<String> subdirs = full_dir.split("/");

	String curpath = base;
	for (const String &dir : subdirs) {
		curpath = curpath.path_join(dir);
		const Error err = make_dir(curpath);
		if (err != OK && err != ERR_ALREADY_EXISTS) {
			ERR_FAIL_V_MSG(err, vformat("Could not create directory: '%s'.", curpath));
		}
	}
	return OK;
}

Error DirAccess::erase_contents_recursive() {
	Vector<String> dirs;
	Vector<String> files;

	list_dir_begin();
	String n = get_next();
	while (!n.is_empty()) {
		if (n != "." && n != "..") {
			// A link to a folder is removed as a link: what it points to stays.
			if (current_is_dir() && !is_link(n)) {
				dirs.push_back(n);
			} else {
				files.push_back(n);
			}
		}
		n = get_next();
	}
	list_dir_end();

	for (const String &dir : dirs) {
		Error err = change_dir(dir);
		if (err) {
			return err;
		}
		err = erase_contents_recursive();
		if (err) {
			change_dir("..");
			return err;
		}
		err = change_dir("..");
		if (err) {
			return err;
		}
		err = remove(get_current_dir().path_join(dir));
		if (err) {
			return err;
		}
	}

	for (const String &file : files) {
		const Error err = remove(get_current_dir().path_join(file));
		if (err) {
			return err;
		}
	}
	return OK;
}

// ---- Copies ----

Error DirAccess::copy(const String &p_from, const String &p_to, int p_chmod_flags) {
	ERR_FAIL_COND_V_MSG(p_from == p_to, ERR_INVALID_PARAMETER, "Source and destination path are equal.");

	Error err;
	{
		Ref<FileAccess> fsrc = FileAccess::open(p_from, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to open '%s'.", p_from));

		Ref<FileAccess> fdst = FileAccess::open(p_to, FileAccess::WRITE, &err);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to open '%s'.", p_to));

		fsrc->seek_end(0);
		uint64_t size = fsrc->get_position();
		fsrc->seek(0);
		err = OK;

		const uint64_t buffer_size = MIN(size, COPY_BUFFER_LIMIT);
		LocalVector<uint8_t> buffer;
		if (size > 0) {
			buffer.resize((uint32_t)buffer_size);
		}
		while (size > 0) {
			if (fsrc->get_error() != OK) {
				err = fsrc->get_error();
				break;
			}
			if (fdst->get_error() != OK) {
				err = fdst->get_error();
				break;
			}
			const int bytes_read = (int)fsrc->get_buffer(buffer.ptr(), buffer_size);
			if (bytes_read <= 0) {
				err = FAILED;
				break;
			}
			fdst->store_buffer(buffer.ptr(), (uint64_t)bytes_read);
			size -= (uint64_t)bytes_read;
		}
	}

	if (err == OK && p_chmod_flags != -1) {
		err = FileAccess::set_unix_permissions(p_to, p_chmod_flags);
		// Back ends without permissions copy fine without them.
		if (err == ERR_UNAVAILABLE) {
			err = OK;
		}
	}
	return err;
}

Error DirAccess::_copy_dir(Ref<DirAccess> &p_target_da, const String &p_to, int p_chmod_flags, bool p_copy_links) {
	// Files first; folders are remembered and copied in a second pass.
	Vector<String> dirs;

	list_dir_begin();
	String n = get_next();
	while (!n.is_empty()) {
		if (n != "." && n != "..") {
			if (p_copy_links && is_link(get_current_dir().path_join(n))) {
				const Error err = p_target_da->create_link(read_link(get_current_dir().path_join(n)), p_to + n);
				if (err) {
					ERR_PRINT(vformat("Failed to copy symlink \"%s\".", n));
				}
			} else if (current_is_dir()) {
				dirs.push_back(n);
			} else {
				if (!n.is_relative_path()) {
					list_dir_end();
					ERR_FAIL_V_MSG(ERR_BUG, vformat("BUG: \"%s\" is not a relative path.", n));
				}
				const Error err = copy(get_current_dir().path_join(n), p_to + n, p_chmod_flags);
				if (err) {
					list_dir_end();
					ERR_FAIL_V_MSG(err, vformat("Failed to copy file \"%s\".", n));
				}
			}
		}
		n = get_next();
	}
	list_dir_end();

	for (const String &rel_path : dirs) {
		const String target_dir = p_to + rel_path;
		if (!p_target_da->dir_exists(target_dir)) {
			const Error err = p_target_da->make_dir(target_dir);
			ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot create directory '%s'.", target_dir));
		}

		Error err = change_dir(rel_path);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot change current directory to '%s'.", rel_path));

		err = _copy_dir(p_target_da, p_to + rel_path + "/", p_chmod_flags, p_copy_links);
		if (err) {
			change_dir("..");
			ERR_FAIL_V_MSG(err, "Failed to copy recursively.");
		}
		err = change_dir("..");
		ERR_FAIL_COND_V_MSG(err != OK, err, "Failed to go back.");
	}
	return OK;
}

Error DirAccess::copy_dir(const String &p_from, String p_to, int p_chmod_flags, bool p_copy_links) {
	ERR_FAIL_COND_V_MSG(!dir_exists(p_from), ERR_FILE_NOT_FOUND, "Source directory doesn't exist.");

	Ref<DirAccess> target_da = DirAccess::create_for_path(p_to);
	ERR_FAIL_COND_V_MSG(target_da.is_null(), ERR_CANT_CREATE, vformat("Cannot create DirAccess for path '%s'.", p_to));

	if (!target_da->dir_exists(p_to)) {
		const Error err = target_da->make_dir_recursive(p_to);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot create directory '%s'.", p_to));
	}

	if (!p_to.ends_with("/")) {
		p_to = p_to + "/";
	}

	// The access walks the source tree and comes back to where it stood.
	const String previous_dir = get_current_dir();
	change_dir(p_from);
	const Error err = _copy_dir(target_da, p_to, p_chmod_flags, p_copy_links);
	change_dir(previous_dir);
	return err;
}

// ---- Listings ----

String DirAccess::_get_next() {
	String next = get_next();
	while (!next.is_empty() && ((!include_navigational && (next == "." || next == "..")) || (!include_hidden && current_is_hidden()))) {
		next = get_next();
	}
	return next;
}

Vector<String> DirAccess::_get_contents(bool p_directories) {
	Vector<String> ret;

	list_dir_begin();
	String s = _get_next();
	while (!s.is_empty()) {
		if (current_is_dir() == p_directories) {
			ret.push_back(s);
		}
		s = _get_next();
	}

	ret.sort();
	return ret;
}

Vector<String> DirAccess::get_files() {
	return _get_contents(false);
}

Vector<String> DirAccess::get_directories() {
	return _get_contents(true);
}

Vector<String> DirAccess::get_files_at(const String &p_path) {
	Ref<DirAccess> da = DirAccess::open(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), Vector<String>(), vformat("Couldn't open directory at path \"%s\".", p_path));
	return da->get_files();
}

Vector<String> DirAccess::get_directories_at(const String &p_path) {
	Ref<DirAccess> da = DirAccess::open(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), Vector<String>(), vformat("Couldn't open directory at path \"%s\".", p_path));
	return da->get_directories();
}

// ---- Factory ----

Ref<DirAccess> DirAccess::create(AccessType p_access) {
	// Nothing is registered for a type past the table.
	if (p_access < 0 || p_access >= ACCESS_MAX || !create_func[p_access]) {
		return Ref<DirAccess>();
	}

	Ref<DirAccess> da = create_func[p_access]();
	if (da.is_valid()) {
		da->_access_type = p_access;

		// Virtual-rooted accesses start at their root.
		if (p_access == ACCESS_RESOURCES) {
			da->change_dir("res://");
		} else if (p_access == ACCESS_USERDATA) {
			da->change_dir("user://");
		}
	}
	return da;
}

Ref<DirAccess> DirAccess::create_for_path(const String &p_path) {
	if (p_path.begins_with("res://")) {
		return create(ACCESS_RESOURCES);
	} else if (p_path.begins_with("user://")) {
		return create(ACCESS_USERDATA);
	}
	return create(ACCESS_FILESYSTEM);
}

Ref<DirAccess> DirAccess::open(const String &p_path, Error *r_error) {
	Ref<DirAccess> da = create_for_path(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), nullptr, vformat("Cannot create DirAccess for path '%s'.", p_path));

	const Error err = da->change_dir(p_path);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return nullptr;
	}
	return da;
}

bool DirAccess::exists(const String &p_dir) {
	Ref<DirAccess> da = create_for_path(p_dir);
	return da.is_valid() && da->change_dir(p_dir) == OK;
}

String DirAccess::get_full_path(const String &p_path, AccessType p_access) {
	Ref<DirAccess> d = DirAccess::create(p_access);
	if (d.is_null()) {
		return p_path;
	}
	d->change_dir(p_path);
	return d->get_current_dir();
}

// ---- Temporary folders ----

// The local date and time as YYYYMMDDhhmmss.
static String _local_time_stamp() {
	const time_t now = time(nullptr);
	struct tm local;
	localtime_r(&now, &local);
	char buf[32];
	strftime(buf, sizeof(buf), "%Y%m%d%H%M%S", &local);
	return String(buf);
}

Ref<DirAccess> DirAccess::create_temp(const String &p_prefix, bool p_keep, Error *r_error) {
	Error dummy;
	Error &error = r_error ? *r_error : dummy;
	const String ERROR_COMMON_PREFIX = "Error while creating temporary directory";

	if (!p_prefix.is_empty() && !p_prefix.is_valid_filename()) {
		error = ERR_FILE_BAD_PATH;
		ERR_FAIL_V_MSG(Ref<DirAccess>(), vformat(R"(%s: "%s" is not a valid prefix.)", ERROR_COMMON_PREFIX, p_prefix));
	}

	const String temp_dir = OS::get_singleton() ? OS::get_singleton()->get_temp_dir() : String(".");
	Ref<DirAccess> dir_access = DirAccess::open(temp_dir, &error);
	if (dir_access.is_null()) {
		// The temporary folder itself is missing: nothing can be made in it.
		return Ref<DirAccess>();
	}

	String path;
	uint32_t i = 0;
	do {
		const uint64_t ticks = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
		path = (p_prefix.is_empty() ? "" : p_prefix + "-") + _local_time_stamp() + String::num_uint64(ticks) + (i > 0 ? String::num_uint64(i) : String());
		if (!path.is_valid_filename()) {
			error = ERR_FILE_BAD_PATH;
			return Ref<DirAccess>();
		}
		i++;
	} while (dir_access->dir_exists(path));

	error = dir_access->make_dir(path);
	if (error != OK) {
		ERR_FAIL_V_MSG(Ref<DirAccess>(), vformat(R"(%s: couldn't create directory "%s".)", ERROR_COMMON_PREFIX, path));
	}

	error = dir_access->change_dir(path);
	if (error != OK) {
		return Ref<DirAccess>();
	}

	dir_access->_is_temp = true;
	dir_access->_temp_keep_after_free = p_keep;
	dir_access->_temp_path = dir_access->get_current_dir();

	error = OK;
	return dir_access;
}

void DirAccess::_delete_temp() {
	if (!_is_temp || _temp_keep_after_free) {
		return;
	}
	if (!DirAccess::exists(_temp_path)) {
		return;
	}

	Error err;
	{
		Ref<DirAccess> contents = DirAccess::open(_temp_path, &err);
		if (err != OK) {
			return;
		}
		err = contents->erase_contents_recursive();
	}
	if (err == OK) {
		DirAccess::remove_absolute(_temp_path);
	}
}

// ---- One-off helpers ----

Error DirAccess::make_dir_absolute(const String &p_dir) {
	Ref<DirAccess> d = DirAccess::create_for_path(p_dir);
	ERR_FAIL_COND_V(d.is_null(), ERR_CANT_CREATE);
	return d->make_dir(p_dir);
}

Error DirAccess::make_dir_recursive_absolute(const String &p_dir) {
	Ref<DirAccess> d = DirAccess::create_for_path(p_dir);
	ERR_FAIL_COND_V(d.is_null(), ERR_CANT_CREATE);
	return d->make_dir_recursive(p_dir);
}

bool DirAccess::dir_exists_absolute(const String &p_dir) {
	Ref<DirAccess> d = DirAccess::create_for_path(p_dir);
	ERR_FAIL_COND_V(d.is_null(), false);
	return d->dir_exists(p_dir);
}

Error DirAccess::remove_absolute(const String &p_path) {
	Ref<DirAccess> d = DirAccess::create_for_path(p_path);
	ERR_FAIL_COND_V(d.is_null(), ERR_CANT_CREATE);
	return d->remove(p_path);
}

// Both helpers below work on plain file-system paths, so that a copy from
// "res://" into "user://" crosses the two roots.
static String _globalize(const String &p_path) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->globalize_path(p_path) : p_path;
}

Error DirAccess::copy_absolute(const String &p_from, const String &p_to, int p_chmod_flags) {
	Ref<DirAccess> d = DirAccess::create(ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V(d.is_null(), ERR_CANT_CREATE);
	return d->copy(_globalize(p_from), _globalize(p_to), p_chmod_flags);
}

Error DirAccess::rename_absolute(const String &p_from, const String &p_to) {
	Ref<DirAccess> d = DirAccess::create(ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V(d.is_null(), ERR_CANT_CREATE);
	return d->rename(_globalize(p_from), _globalize(p_to));
}
