#include "core/io/file_access_unix.h"

#include "core/string/char_buffer.h"
#include "core/variant/variant.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

static String _from_utf8(const char *p_text, int p_len = -1) {
	String text;
	text.append_utf8(p_text, p_len);
	return text;
}

FileAccessUnix::~FileAccessUnix() {
	_close();
}

void FileAccessUnix::check_errors(bool p_write) const {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");

	last_error = OK;
	if (ferror(f)) {
		if (p_write) {
			last_error = ERR_FILE_CANT_WRITE;
			return;
		}
		last_error = ERR_FILE_CANT_READ;
	}
	if (!p_write && feof(f)) {
		last_error = ERR_FILE_EOF;
	}
}

String FileAccessUnix::get_real_path() const {
	char *resolved = realpath(path.to_utf8().get_data(), nullptr);
	if (!resolved) {
		return path;
	}
	String result;
	const Error err = result.append_utf8(resolved);
	free(resolved);
	if (err != OK) {
		return path;
	}
	return result.simplify_path();
}

Error FileAccessUnix::open_internal(const String &p_path, int p_mode_flags) {
	_close();

	given_path = p_path;
	path = fix_path(p_path);

	const char *mode_string;
	if (p_mode_flags == READ) {
		mode_string = "rb";
	} else if (p_mode_flags == WRITE) {
		mode_string = "wb";
	} else if (p_mode_flags == READ_WRITE) {
		mode_string = "rb+";
	} else if (p_mode_flags == WRITE_READ) {
		mode_string = "wb+";
	} else {
		return ERR_INVALID_PARAMETER;
	}

	// Only regular files are opened (a path that does not exist yet passes).
	const CharBuffer path_utf8 = path.to_utf8();
	struct stat st = {};
	if (stat(path_utf8.get_data(), &st) == 0 && !S_ISREG(st.st_mode)) {
		return ERR_FILE_CANT_OPEN;
	}

	if (p_mode_flags & READ) {
		// A name that differs only in case opens here but not on the
		// case-sensitive systems a project may be exported to.
		const String real_path = get_real_path();
		if (real_path != path && real_path.to_lower() == path.to_lower()) {
			WARN_PRINT(vformat("Case mismatch opening requested file '%s', stored as '%s' in the filesystem. This file will not open when exported to other case-sensitive platforms.", path, real_path));
		}
	}

	f = fopen(path_utf8.get_data(), mode_string);
	if (f == nullptr) {
		last_error = errno == ENOENT ? ERR_FILE_NOT_FOUND : ERR_FILE_CANT_OPEN;
		return last_error;
	}

	// Child processes do not inherit the descriptor.
	const int fd = fileno(f);
	if (fd != -1) {
		const int opts = fcntl(fd, F_GETFD);
		fcntl(fd, F_SETFD, opts | FD_CLOEXEC);
	}

	last_error = OK;
	mode_flags = p_mode_flags;
	return OK;
}

void FileAccessUnix::_close() {
	if (!f) {
		return;
	}
	fclose(f);
	f = nullptr;
}

bool FileAccessUnix::is_open() const {
	return f != nullptr;
}

String FileAccessUnix::get_path() const {
	return given_path;
}

String FileAccessUnix::get_path_absolute() const {
	return path;
}

void FileAccessUnix::seek(uint64_t p_position) {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");
	if (fseeko(f, (off_t)p_position, SEEK_SET)) {
		check_errors();
	}
}

void FileAccessUnix::seek_end(int64_t p_position) {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");
	if (fseeko(f, (off_t)p_position, SEEK_END)) {
		check_errors();
	}
}

uint64_t FileAccessUnix::get_position() const {
	ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");
	const off_t pos = ftello(f);
	if (pos < 0) {
		check_errors();
		ERR_FAIL_V(0);
	}
	return (uint64_t)pos;
}

uint64_t FileAccessUnix::get_length() const {
	ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");

	// The reports quote the raw whence values: 2 is SEEK_END, 0 SEEK_SET.
	const off_t pos = ftello(f);
	ERR_FAIL_COND_V(pos < 0, 0);
	ERR_FAIL_COND_V(fseeko(f, 0, 2), 0);
	const off_t size = ftello(f);
	ERR_FAIL_COND_V(size < 0, 0);
	ERR_FAIL_COND_V(fseeko(f, pos, 0), 0);
	return (uint64_t)size;
}

bool FileAccessUnix::eof_reached() const {
	// Without a file there is nothing left to read.
	return f ? feof(f) != 0 : true;
}

uint64_t FileAccessUnix::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_NULL_V_MSG(f, -1, "File must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);

	// The C library takes no null buffer, not even for nothing.
	const uint64_t read = p_length > 0 ? fread(p_dst, 1, p_length, f) : 0;
	check_errors();
	return read;
}

Error FileAccessUnix::get_error() const {
	return last_error;
}

Error FileAccessUnix::resize(int64_t p_length) {
	ERR_FAIL_NULL_V_MSG(f, FAILED, "File must be opened before use.");
	const int res = ftruncate(fileno(f), (off_t)p_length);
	if (res == 0) {
		return OK;
	}
	switch (errno) {
		case EBADF:
			return ERR_FILE_CANT_OPEN;
		case EINVAL:
			return ERR_INVALID_PARAMETER;
		case EFBIG:
			return ERR_OUT_OF_MEMORY;
		default:
			return FAILED;
	}
}

void FileAccessUnix::flush() {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");
	fflush(f);
}

bool FileAccessUnix::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_NULL_V_MSG(f, false, "File must be opened before use.");
	ERR_FAIL_COND_V(!p_src && p_length > 0, false);

	const uint64_t written = p_length > 0 ? fwrite(p_src, 1, p_length, f) : 0;
	check_errors(true);
	return written == p_length;
}

void FileAccessUnix::close() {
	_close();
}

bool FileAccessUnix::file_exists(const String &p_path) {
	const String filename = fix_path(p_path);
	const CharBuffer filename_utf8 = filename.to_utf8();
	struct stat st = {};
	if (stat(filename_utf8.get_data(), &st)) {
		return false;
	}
	if (access(filename_utf8.get_data(), F_OK)) {
		return false;
	}
	return S_ISREG(st.st_mode);
}

uint64_t FileAccessUnix::_get_modified_time(const String &p_file) {
	const String file = fix_path(p_file);
	struct stat st = {};
	if (stat(file.to_utf8().get_data(), &st) == 0 && (S_ISREG(st.st_mode) || (st.st_mode & S_IFDIR))) {
		return (uint64_t)st.st_mtime;
	}
	return 0;
}

uint64_t FileAccessUnix::_get_access_time(const String &p_file) {
	const String file = fix_path(p_file);
	struct stat st = {};
	if (stat(file.to_utf8().get_data(), &st) == 0 && (S_ISREG(st.st_mode) || (st.st_mode & S_IFDIR))) {
		return (uint64_t)st.st_atime;
	}
	ERR_FAIL_V_MSG(0, "Failed to get access time for: " + p_file);
}

int64_t FileAccessUnix::_get_size(const String &p_file) {
	const String file = fix_path(p_file);
	struct stat st = {};
	if (stat(file.to_utf8().get_data(), &st) == 0 && S_ISREG(st.st_mode)) {
		return (int64_t)st.st_size;
	}
	ERR_FAIL_V_MSG(-1, "Failed to get size for: " + p_file);
}

BitField<FileAccess::UnixPermissionFlags> FileAccessUnix::_get_unix_permissions(const String &p_file) {
	const String file = fix_path(p_file);
	struct stat st = {};
	if (stat(file.to_utf8().get_data(), &st) == 0) {
		return (int64_t)(st.st_mode & 07777);
	}
	ERR_FAIL_V_MSG(0, "Failed to get unix permissions for: " + p_file + ".");
}

Error FileAccessUnix::_set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) {
	const String file = fix_path(p_file);
	if (chmod(file.to_utf8().get_data(), (mode_t)(int64_t)p_permissions) == 0) {
		return OK;
	}
	return FAILED;
}

// This system keeps no hidden or read-only flag in a file's status: a file is
// hidden by its name and read-only by its permissions. The readers still
// report a path whose status cannot be read; the writers are unavailable.

bool FileAccessUnix::_get_hidden_attribute(const String &p_file) {
	const String file = fix_path(p_file);
	struct stat st = {};
	const int err = stat(file.to_utf8().get_data(), &st);
	ERR_FAIL_COND_V_MSG(err, false, "Failed to get attributes for: " + p_file);
	return false;
}

Error FileAccessUnix::_set_hidden_attribute([[maybe_unused]] const String &p_file, [[maybe_unused]] bool p_hidden) {
	return ERR_UNAVAILABLE;
}

bool FileAccessUnix::_get_read_only_attribute(const String &p_file) {
	const String file = fix_path(p_file);
	struct stat st = {};
	const int err = stat(file.to_utf8().get_data(), &st);
	ERR_FAIL_COND_V_MSG(err, false, "Failed to get attributes for: " + p_file);
	return false;
}

Error FileAccessUnix::_set_read_only_attribute([[maybe_unused]] const String &p_file, [[maybe_unused]] bool p_ro) {
	return ERR_UNAVAILABLE;
}

Vector<uint8_t> FileAccessUnix::_get_extended_attribute(const String &p_file, const String &p_attribute_name) {
	ERR_FAIL_COND_V(p_attribute_name.is_empty(), PackedByteArray());

	const CharBuffer file = fix_path(p_file).to_utf8();
	const CharBuffer name = p_attribute_name.to_utf8();
	Vector<uint8_t> data;
	ssize_t attr_size = getxattr(file.get_data(), name.get_data(), nullptr, 0);
	if (attr_size <= 0) {
		return Vector<uint8_t>();
	}
	data.resize(attr_size);
	attr_size = getxattr(file.get_data(), name.get_data(), data.ptrw(), (size_t)data.size());
	ERR_FAIL_COND_V_MSG(attr_size != data.size(), PackedByteArray(), "Failed to set extended attributes for: " + p_file);
	return data;
}

Error FileAccessUnix::_set_extended_attribute(const String &p_file, const String &p_attribute_name, const Vector<uint8_t> &p_data) {
	ERR_FAIL_COND_V(p_attribute_name.is_empty(), FAILED);

	const CharBuffer file = fix_path(p_file).to_utf8();
	const CharBuffer name = p_attribute_name.to_utf8();
	if (setxattr(file.get_data(), name.get_data(), p_data.ptr(), (size_t)p_data.size(), 0) == 0) {
		return OK;
	}
	return FAILED;
}

Error FileAccessUnix::_remove_extended_attribute(const String &p_file, const String &p_attribute_name) {
	ERR_FAIL_COND_V(p_attribute_name.is_empty(), FAILED);

	const CharBuffer file = fix_path(p_file).to_utf8();
	const CharBuffer name = p_attribute_name.to_utf8();
	if (removexattr(file.get_data(), name.get_data()) == 0) {
		return OK;
	}
	return FAILED;
}

Vector<String> FileAccessUnix::_get_extended_attributes_list(const String &p_file) {
	Vector<String> ret;
	const CharBuffer file = fix_path(p_file).to_utf8();
	const ssize_t size = listxattr(file.get_data(), nullptr, 0);
	if (size <= 0) {
		return ret;
	}
	Vector<char> names;
	names.resize(size);
	const ssize_t read = listxattr(file.get_data(), names.ptrw(), (size_t)names.size());
	if (read <= 0) {
		return ret;
	}
	// A sequence of names, each ended by a zero byte.
	const char *start = names.ptr();
	const char *const end = names.ptr() + read;
	for (const char *c = start; c < end; c++) {
		if (*c == 0) {
			ret.push_back(_from_utf8(start, (int)(c - start)));
			start = c + 1;
		}
	}
	return ret;
}
