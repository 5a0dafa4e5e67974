#pragma once

#include "core/io/file_access.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"

// A byte buffer read (and overwritten in place) through the file interface.
// The buffer is the caller's or a registered one; it never grows or shrinks.
class FileAccessMemory : public FileAccess {
	NRCLASS(FileAccessMemory, FileAccess);

	uint8_t *data = nullptr;
	uint64_t length = 0;
	mutable uint64_t pos = 0;

	static HashMap<String, Vector<uint8_t>> *files;

protected:
	BitField<UnixPermissionFlags> _get_unix_permissions([[maybe_unused]] const String &p_file) override { return 0; }
	Error _set_unix_permissions([[maybe_unused]] const String &p_file, [[maybe_unused]] BitField<UnixPermissionFlags> p_permissions) override { return FAILED; }
	bool _get_hidden_attribute([[maybe_unused]] const String &p_file) override { return false; }
	Error _set_hidden_attribute([[maybe_unused]] const String &p_file, [[maybe_unused]] bool p_hidden) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute([[maybe_unused]] const String &p_file) override { return false; }
	Error _set_read_only_attribute([[maybe_unused]] const String &p_file, [[maybe_unused]] bool p_ro) override { return ERR_UNAVAILABLE; }

	Error open_internal(const String &p_path, int p_mode_flags) override;
	uint64_t _get_modified_time([[maybe_unused]] const String &p_file) override { return 0; }
	uint64_t _get_access_time([[maybe_unused]] const String &p_file) override { return 0; }
	int64_t _get_size([[maybe_unused]] const String &p_file) override { return -1; }

public:
	// Registers p_data under p_name made absolute (when project settings
	// exist). The vector is shared, not copied: writes through an access
	// opened by name change the registered bytes.
	static void register_buffer(const String &p_name, const Vector<uint8_t> &p_data);
	static void clear_registered_buffers();
	// A new, unopened access.
	static Ref<FileAccess> create();

	bool is_open() const override { return data != nullptr; }

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override { return pos >= length; }

	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	Error get_error() const override { return pos >= length ? ERR_FILE_EOF : OK; }
	Error resize([[maybe_unused]] int64_t p_length) override { return ERR_UNAVAILABLE; }
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	// The access keeps its buffer, length and position.
	void close() override {}
	bool file_exists(const String &p_name) override;

	// Not copied: the caller keeps p_data alive, and its size unchanged,
	// while the access uses it.
	virtual Error open_buffer(const uint8_t *p_data, uint64_t p_len);

	FileAccessMemory() {}
};
