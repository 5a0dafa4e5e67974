#include "core/io/file_access_memory.h"

#include "core/config/project_settings.h"
#include "core/variant/variant.h"

#include <cstring>

HashMap<String, Vector<uint8_t>> *FileAccessMemory::files = nullptr;

void FileAccessMemory::register_buffer(const String &p_name, const Vector<uint8_t> &p_data) {
	if (!files) {
		files = memnew((HashMap<String, Vector<uint8_t>>));
	}
	const String name = ProjectSettings::get_singleton() ? ProjectSettings::get_singleton()->globalize_path(p_name) : p_name;
	(*files)[name] = p_data;
}

void FileAccessMemory::clear_registered_buffers() {
	if (files) {
		memdelete(files);
		files = nullptr;
	}
}

Ref<FileAccess> FileAccessMemory::create() {
	return memnew(FileAccessMemory);
}

bool FileAccessMemory::file_exists(const String &p_name) {
	const String name = fix_path(p_name);
	return files && files->has(name);
}

Error FileAccessMemory::open_buffer(const uint8_t *p_data, uint64_t p_len) {
	data = (uint8_t *)p_data;
	length = p_len;
	pos = 0;
	return OK;
}

Error FileAccessMemory::open_internal(const String &p_path, [[maybe_unused]] int p_mode_flags) {
	ERR_FAIL_NULL_V(files, ERR_FILE_NOT_FOUND);

	const String name = fix_path(p_path);
	HashMap<String, Vector<uint8_t>>::Iterator E = files->find(name);
	ERR_FAIL_COND_V_MSG(!E, ERR_FILE_NOT_FOUND, vformat("Can't find file '%s'.", p_path));

	data = E->value.ptrw();
	length = E->value.size();
	pos = 0;
	return OK;
}

void FileAccessMemory::seek(uint64_t p_position) {
	ERR_FAIL_NULL(data);
	ERR_FAIL_COND(p_position > length);
	pos = p_position;
}

void FileAccessMemory::seek_end(int64_t p_position) {
	ERR_FAIL_NULL(data);
	ERR_FAIL_COND((int64_t)length + p_position < 0);
	seek(length + p_position);
}

uint64_t FileAccessMemory::get_position() const {
	ERR_FAIL_NULL_V(data, 0);
	return pos;
}

uint64_t FileAccessMemory::get_length() const {
	ERR_FAIL_NULL_V(data, 0);
	return length;
}

uint64_t FileAccessMemory::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	if (!p_length) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, -1);
	ERR_FAIL_NULL_V(data, -1);

	const uint64_t left = length - pos;
	const uint64_t read = MIN(p_length, left);
	if (read < p_length) {
		WARN_PRINT("Reading less data than requested");
	}

	if (read) {
		memcpy(p_dst, &data[pos], read);
	}
	pos += read;
	return read;
}

void FileAccessMemory::flush() {
	ERR_FAIL_NULL(data);
}

bool FileAccessMemory::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	if (!p_length) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);

	const uint64_t left = length - pos;
	const uint64_t write = MIN(p_length, left);

	if (write) {
		memcpy(&data[pos], p_src, write);
	}
	pos += write;

	ERR_FAIL_COND_V_MSG(write < p_length, false, "Writing less data than requested.");
	return true;
}
