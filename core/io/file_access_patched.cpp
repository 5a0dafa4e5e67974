#include "core/io/file_access_patched.h"

#include "core/io/delta_encoding.h"
#include "core/io/file_access_pack.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

static uint64_t _ticks_usec() {
	return OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
}

Error FileAccessPatched::_apply_patch() const {
	ERR_FAIL_COND_V(!is_open(), FAILED);

	const String path = old_file->get_path();
	List<PackedFileEntry> patches;
	if (PackRegistry::get_singleton()) {
		patches = PackRegistry::get_singleton()->get_patches(path);
	}

	Vector<uint8_t> data;
	data.resize(old_file->get_length());
	if (data.size()) {
		old_file->get_buffer(data.ptrw(), data.size());
	}

	const int patch_count = patches.size();
	int patch_number = 0;
	for (const PackedFileEntry &delta_patch : patches) {
		patch_number++;
		ERR_FAIL_COND_V(delta_patch.bundle, FAILED);

		const uint64_t patch_start = _ticks_usec();
		const uint64_t io_start = _ticks_usec();

		Error err = OK;
		Ref<FileAccess> patch_file = FileAccess::open(delta_patch.pack, FileAccess::READ, &err);
		ERR_FAIL_COND_V(err != OK, err);

		patch_file->seek(delta_patch.offset);
		ERR_FAIL_COND_V(patch_file->get_error() != OK, patch_file->get_error());

		Vector<uint8_t> patch_data;
		patch_data.resize(delta_patch.size);
		if (patch_data.size()) {
			const uint64_t got = patch_file->get_buffer(patch_data.ptrw(), patch_data.size());
			patch_data.resize(got == (uint64_t)-1 ? 0 : got);
		}
		ERR_FAIL_COND_V(patch_data.is_empty(), ERR_FILE_CANT_READ);

		const uint64_t io_end = _ticks_usec();
		const uint64_t decode_start = _ticks_usec();

		Vector<uint8_t> output;
		err = DeltaEncoding::decode_delta(data.span(), patch_data.span(), output);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to apply delta patch (%d of %d) to \"%s\".", patch_number, patch_count, path));

		const uint64_t decode_end = _ticks_usec();
		data = output;
		const uint64_t patch_end = _ticks_usec();

		if (verbose_output_enabled()) {
			print_line_text(vformat(U"Applied delta patch to \"%s\" from \"%s\" in %d \u03bcs (%d \u03bcs I/O, %d \u03bcs decoding).", path, String(delta_patch.pack).get_file(), (int64_t)(patch_end - patch_start), (int64_t)(io_end - io_start), (int64_t)(decode_end - decode_start)));
		}
	}

	result_data = data;
	result_file.instantiate();
	return result_file->open_buffer(result_data.ptr(), result_data.size());
}

bool FileAccessPatched::_try_apply_patch() const {
	if (last_error != OK) {
		return false;
	}
	if (result_file.is_valid()) {
		return true;
	}
	last_error = _apply_patch();
	if (last_error != OK) {
		result_file.unref();
		result_data.clear();
		return false;
	}
	return true;
}

Error FileAccessPatched::open_base(Ref<FileAccess> p_old_file) {
	close();
	if (p_old_file.is_null() || !p_old_file->is_open()) {
		last_error = ERR_FILE_CANT_OPEN;
		return last_error;
	}
	old_file = p_old_file;
	return OK;
}

bool FileAccessPatched::is_open() const {
	return old_file.is_valid() && old_file->is_open();
}

void FileAccessPatched::seek(uint64_t p_position) {
	if (_try_apply_patch()) {
		result_file->seek(p_position);
	}
}

void FileAccessPatched::seek_end(int64_t p_position) {
	if (_try_apply_patch()) {
		result_file->seek_end(p_position);
	}
}

uint64_t FileAccessPatched::get_position() const {
	return _try_apply_patch() ? result_file->get_position() : 0;
}

uint64_t FileAccessPatched::get_length() const {
	return _try_apply_patch() ? result_file->get_length() : 0;
}

bool FileAccessPatched::eof_reached() const {
	return _try_apply_patch() ? result_file->eof_reached() : true;
}

uint64_t FileAccessPatched::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	return _try_apply_patch() ? result_file->get_buffer(p_dst, p_length) : 0;
}

Error FileAccessPatched::get_error() const {
	if (last_error != OK) {
		return last_error;
	}
	if (result_file.is_null()) {
		return OK;
	}
	return result_file->get_error();
}

void FileAccessPatched::flush() {
	if (_try_apply_patch()) {
		result_file->flush();
	}
}

bool FileAccessPatched::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	return _try_apply_patch() ? result_file->store_buffer(p_src, p_length) : false;
}

void FileAccessPatched::close() {
	old_file.unref();
	result_file.unref();
	result_data.clear();
	last_error = OK;
}

bool FileAccessPatched::file_exists(const String &p_name) {
	ERR_FAIL_COND_V(old_file.is_null(), false);
	return old_file->file_exists(p_name);
}
