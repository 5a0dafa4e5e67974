#pragma once

#include "core/io/compression.h"
#include "core/io/file_access.h"
#include "core/templates/vector.h"

// A file stored as independently compressed blocks behind a small header, so
// that a reader can seek anywhere by decompressing only the block that holds
// the position. A writer keeps the whole content in memory and compresses
// it when closed; a reader keeps one decompressed block.
//
// Layout, little-endian: the magic (4 bytes), the compression mode, the
// block size and the total uncompressed size (32 bits each), the compressed
// size of each of the total / block size + 1 blocks, the blocks one after
// the other, and the magic again.
class FileAccessCompressed : public FileAccess {
	NRCLASS(FileAccessCompressed, FileAccess);

	String magic = "NCMP";
	Compression::Mode cmode = Compression::MODE_ZSTD;
	uint32_t block_size = 0;

	bool writing = false;
	uint64_t write_pos = 0;
	uint64_t write_buffer_size = 0;
	uint64_t write_max = 0;

	struct ReadBlock {
		uint32_t csize = 0;
		uint64_t offset = 0;
	};

	// Reading changes only these, behind the const read operations.
	mutable Vector<ReadBlock> read_blocks;
	mutable Vector<uint8_t> comp_buffer;
	mutable uint32_t read_total = 0;
	mutable int read_block = 0;
	mutable int read_block_count = 0;
	mutable int read_block_size = 0;
	mutable uint64_t read_pos = 0;
	mutable bool at_end = false;
	mutable bool read_eof = false;

	// The whole content while writing, the current block while reading.
	mutable Vector<uint8_t> buffer;

	Ref<FileAccess> f;

	// The output limit of one block's decompression.
	int64_t _block_limit() const { return read_block_count == 1 ? (int64_t)read_total : (int64_t)block_size; }
	// Decompresses the compressed bytes in comp_buffer into buffer; -1 when
	// the block is damaged.
	int64_t _decompress_block(uint32_t p_csize) const;
	void _close();

protected:
	BitField<UnixPermissionFlags> _get_unix_permissions(const String &p_file) override;
	Error _set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) override;
	bool _get_hidden_attribute(const String &p_file) override;
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
	bool _get_read_only_attribute(const String &p_file) override;
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override;

	Error open_internal(const String &p_path, int p_mode_flags) override;
	uint64_t _get_modified_time(const String &p_file) override;
	uint64_t _get_access_time(const String &p_file) override;
	int64_t _get_size(const String &p_file) override;

public:
	// Every writer sets the format before opening: the magic (its first four
	// characters, padded with spaces), the mode and the block size.
	void setup_format(const String &p_magic, Compression::Mode p_mode, uint32_t p_block_size);

	// Reads the header from a base file positioned right after a magic that
	// the caller has already checked.
	Error open_after_magic(Ref<FileAccess> p_base);

	bool is_open() const override;
	String get_path() const override;
	String get_path_absolute() const override;

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override;

	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	Error get_error() const override;
	Error resize(int64_t p_length) override;
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	void close() override;
	bool file_exists(const String &p_name) override;

	FileAccessCompressed() {}
	~FileAccessCompressed() override;
};
