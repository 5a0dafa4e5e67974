#pragma once

#include "core/io/file_access.h"
#include "core/io/file_access_memory.h"
#include "core/templates/vector.h"

// A packed file with delta patches mounted over it. The first operation
// that needs the data reads the whole base, applies every patch in mount
// order and serves everything afterwards from the result in memory.
class FileAccessPatched : public FileAccess {
	NRCLASS(FileAccessPatched, FileAccess);

	Ref<FileAccess> old_file;
	mutable Vector<uint8_t> result_data;
	mutable Ref<FileAccessMemory> result_file;
	mutable Error last_error = OK;

	bool _try_apply_patch() const;

protected:
	BitField<UnixPermissionFlags> _get_unix_permissions([[maybe_unused]] const String &p_file) override { return 0; }
	Error _set_unix_permissions([[maybe_unused]] const String &p_file, [[maybe_unused]] BitField<UnixPermissionFlags> p_permissions) override { return FAILED; }
	bool _get_hidden_attribute([[maybe_unused]] const String &p_file) override { return false; }
	Error _set_hidden_attribute([[maybe_unused]] const String &p_file, [[maybe_unused]] bool p_hidden) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute([[maybe_unused]] const String &p_file) override { return false; }
	Error _set_read_only_attribute([[maybe_unused]] const String &p_file, [[maybe_unused]] bool p_ro) override { return ERR_UNAVAILABLE; }

	Error open_internal([[maybe_unused]] const String &p_path, [[maybe_unused]] int p_mode_flags) override { return ERR_UNAVAILABLE; }
	uint64_t _get_modified_time([[maybe_unused]] const String &p_file) override { return 0; }
	uint64_t _get_access_time([[maybe_unused]] const String &p_file) override { return 0; }
	int64_t _get_size([[maybe_unused]] const String &p_file) override { return -1; }

public:
	Error open_base(Ref<FileAccess> p_old_file);
	Error _apply_patch() const;

	bool is_open() const override;

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override;

	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	Error get_error() const override;
	Error resize([[maybe_unused]] int64_t p_length) override { return ERR_UNAVAILABLE; }
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	void close() override;
	bool file_exists(const String &p_name) override;

	FileAccessPatched() {}
};
