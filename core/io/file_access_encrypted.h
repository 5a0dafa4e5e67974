#pragma once

#include "core/io/file_access.h"
#include "core/templates/vector.h"

// One whole file encrypted with AES-256 in CFB mode over another open file.
// A reader decrypts everything when opened and checks it against the MD5 in
// the header; a writer collects everything in memory and encrypts and
// writes it when closed.
//
// Layout, little-endian, from the base file's position: the magic "NREC"
// (only with the header magic on), the MD5 of the plain content (16 bytes),
// its length (64 bits), the IV (16 bytes), then the content padded with
// zeros to a multiple of 16 and encrypted.
class FileAccessEncrypted : public FileAccess {
	NRCLASS(FileAccessEncrypted, FileAccess);

public:
	enum Mode : int32_t {
		READ_DECRYPT,
		WRITE_ENCRYPT,
	};

private:
	Vector<uint8_t> key;
	Vector<uint8_t> iv;
	bool writing = false;
	bool use_magic = true;
	Ref<FileAccess> file;
	// Where the cipher text starts in the base file, and the plain length.
	uint64_t base = 0;
	uint64_t length = 0;
	Vector<uint8_t> data;
	mutable uint64_t pos = 0;
	mutable bool eofn = false;

	void _close();

protected:
	BitField<UnixPermissionFlags> _get_unix_permissions(const String &p_file) override;
	Error _set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) override;
	bool _get_hidden_attribute(const String &p_file) override;
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
	bool _get_read_only_attribute(const String &p_file) override;
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override;

	// Opening goes through open_and_parse only.
	Error open_internal(const String &p_path, int p_mode_flags) override;
	uint64_t _get_modified_time(const String &p_file) override;
	uint64_t _get_access_time(const String &p_file) override;
	int64_t _get_size(const String &p_file) override;

public:
	// An empty p_iv draws a random one when writing; a reader takes the IV
	// from the file.
	Error open_and_parse(Ref<FileAccess> p_base, const Vector<uint8_t> &p_key, Mode p_mode, bool p_with_magic, const Vector<uint8_t> &p_iv);
	// The key is the 32 hexadecimal characters of the password's MD5.
	Error open_and_parse_password(Ref<FileAccess> p_base, const String &p_key, Mode p_mode);

	// Frees the process-wide IV generator; core teardown calls it.
	static void release_iv_generator();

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

	FileAccessEncrypted() {}
	~FileAccessEncrypted() override;
};
