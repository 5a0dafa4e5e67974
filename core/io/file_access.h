#pragma once

#include "core/error/error_list.h"
#include "core/object/method_bind_common.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"

class Variant;

// One open file seen as a byte stream with a read/write position. Back ends
// supply the raw transfer and positioning; the typed reads and writes, lines,
// tokens, CSV records and length-prefixed strings are built here on top of
// them. Callers hold an access through Ref<FileAccess>; the last reference
// closes the file.
class FileAccess : public RefCounted {
	NRCLASS(FileAccess, RefCounted);

public:
	enum AccessType : int32_t {
		ACCESS_RESOURCES,
		ACCESS_USERDATA,
		ACCESS_FILESYSTEM,
		ACCESS_PIPE,
		ACCESS_MAX
	};

	enum ModeFlags {
		READ = 1,
		WRITE = 2,
		READ_WRITE = 3,
		WRITE_READ = 7,
		// Engine code only: never serve the open from the loaded packs.
		BYPASS_PACK = 16,
	};

	enum CompressionMode {
		COMPRESSION_FASTLZ = 0,
		COMPRESSION_DEFLATE = 1,
		COMPRESSION_ZSTD = 2,
		COMPRESSION_GZIP = 3,
		COMPRESSION_BROTLI = 4,
	};

	// The POSIX mode bits, so that values pass to and from the system as is.
	enum UnixPermissionFlags {
		UNIX_EXECUTE_OTHER = 0001,
		UNIX_WRITE_OTHER = 0002,
		UNIX_READ_OTHER = 0004,
		UNIX_EXECUTE_GROUP = 0010,
		UNIX_WRITE_GROUP = 0020,
		UNIX_READ_GROUP = 0040,
		UNIX_EXECUTE_OWNER = 0100,
		UNIX_WRITE_OWNER = 0200,
		UNIX_READ_OWNER = 0400,
		UNIX_RESTRICTED_DELETE = 01000,
		UNIX_SET_GROUP_ID = 02000,
		UNIX_SET_USER_ID = 04000,
	};

	typedef Ref<FileAccess> (*CreateFunc)();

private:
	bool big_endian = false;
	bool reals_are_double = false;
	AccessType _access_type = ACCESS_FILESYSTEM;
	bool _is_temp = false;
	bool _temp_keep_after_free = false;
	String _temp_path;

	static inline CreateFunc create_func[ACCESS_MAX] = {};
	// The outcome of the calling thread's last open through the openers
	// that return null on failure (open_encrypted, ...).
	static thread_local Error last_open_error;

	template <typename T>
	static Ref<FileAccess> _create_builtin() {
		return memnew(T);
	}

	void _delete_temp();

protected:
	// Per-path attribute queries; the class functions of the same name
	// without the underscore reach them on a fresh access.
	virtual BitField<UnixPermissionFlags> _get_unix_permissions(const String &p_file) = 0;
	virtual Error _set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) = 0;
	virtual bool _get_hidden_attribute(const String &p_file) = 0;
	virtual Error _set_hidden_attribute(const String &p_file, bool p_hidden) = 0;
	virtual bool _get_read_only_attribute(const String &p_file) = 0;
	virtual Error _set_read_only_attribute(const String &p_file, bool p_ro) = 0;
	virtual Vector<uint8_t> _get_extended_attribute(const String &p_file, const String &p_attribute_name);
	virtual Error _set_extended_attribute(const String &p_file, const String &p_attribute_name, const Vector<uint8_t> &p_data);
	virtual Error _remove_extended_attribute(const String &p_file, const String &p_attribute_name);
	virtual Vector<String> _get_extended_attributes_list(const String &p_file);

	// Maps a path of this access's type to a platform path.
	virtual String fix_path(const String &p_path) const;
	virtual Error open_internal(const String &p_path, int p_mode_flags) = 0;
	virtual uint64_t _get_modified_time(const String &p_file) = 0;
	virtual uint64_t _get_access_time(const String &p_file) = 0;
	virtual int64_t _get_size(const String &p_file) = 0;
	virtual void set_access_type(AccessType p_access);

public:
	virtual bool is_open() const = 0;
	virtual String get_path() const { return String(); }
	virtual String get_path_absolute() const { return String(); }

	virtual void seek(uint64_t p_position) = 0;
	// The position relative to the end of the file.
	virtual void seek_end(int64_t p_position = 0) = 0;
	virtual uint64_t get_position() const = 0;
	virtual uint64_t get_length() const = 0;
	// Whether a read ran past the end.
	virtual bool eof_reached() const = 0;

	// Typed reads: bytes the file cannot deliver read as zero.
	virtual uint8_t get_8() const;
	virtual uint16_t get_16() const;
	virtual uint32_t get_32() const;
	virtual uint64_t get_64() const;
	virtual float get_half() const;
	virtual float get_float() const;
	virtual double get_double() const;
	virtual real_t get_real() const;

	// Reads up to p_length bytes and answers how many arrived; a failed read
	// answers the all-ones count.
	virtual uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const = 0;
	// The next line without its terminator (LF, CR, CR LF or a 0 byte).
	virtual String get_line() const;
	// The next run of bytes above the space character.
	virtual String get_next_token() const;
	virtual Vector<String> get_csv_line(const String &p_delim = ",") const;
	// The whole file as UTF-8 text; only succeeds from position 0.
	virtual String get_as_utf8_string() const;

	virtual void set_big_endian(bool p_big_endian) { big_endian = p_big_endian; }
	bool is_big_endian() const { return big_endian; }
	void set_reals_are_double(bool p_reals_are_double) { reals_are_double = p_reals_are_double; }

	// The error state of the last operation.
	virtual Error get_error() const = 0;
	virtual Error resize(int64_t p_length) = 0;
	virtual void flush() = 0;

	// Typed writes: false when the raw write fails.
	virtual bool store_8(uint8_t p_dest);
	virtual bool store_16(uint16_t p_dest);
	virtual bool store_32(uint32_t p_dest);
	virtual bool store_64(uint64_t p_dest);
	virtual bool store_half(float p_dest);
	virtual bool store_float(float p_dest);
	virtual bool store_double(double p_dest);
	virtual bool store_real(real_t p_real);

	virtual bool store_string(const String &p_string);
	// The text and one line feed.
	virtual bool store_line(const String &p_line);
	virtual bool store_csv_line(const Vector<String> &p_values, const String &p_delim = ",");

	// The UTF-8 bytes preceded by their count as a 32-bit number.
	virtual bool store_pascal_string(const String &p_string);
	virtual String get_pascal_string();

	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) = 0;

	// A value in the binary Variant encoding, after its byte count as a
	// 32-bit number (whose byte order follows big_endian).
	Variant get_var(bool p_allow_objects = false) const;
	bool store_var(const Variant &p_var, bool p_full_objects = false);

	virtual void close() = 0;
	// The implementation's own existence test for a path of its type.
	virtual bool file_exists(const String &p_name) = 0;
	// Runs the opening again on this access.
	virtual Error reopen(const String &p_path, int p_mode_flags);

	AccessType get_access_type() const { return _access_type; }

	// Factory.
	static Ref<FileAccess> create(AccessType p_access);
	static Ref<FileAccess> create_for_path(const String &p_path);
	static CreateFunc get_create_func(AccessType p_access);

	template <typename T>
	static void make_default(AccessType p_access) {
		create_func[p_access] = _create_builtin<T>;
	}

	// An open access, or null; the outcome goes to r_error when given.
	static Ref<FileAccess> open(const String &p_path, int p_mode_flags, Error *r_error = nullptr);
	// A file of compressed blocks (magic "NCPF", 4096-byte blocks) read or
	// written through a compressed access; READ_WRITE is refused.
	static Ref<FileAccess> open_compressed(const String &p_path, int p_mode_flags, CompressionMode p_compress_mode = COMPRESSION_FASTLZ, Error *r_error = nullptr);
	static bool exists(const String &p_name);

	// A file encrypted over p_path: written when p_mode_flags is exactly
	// WRITE, read otherwise. Null on failure, with the reason left in
	// get_open_error.
	static Ref<FileAccess> open_encrypted(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv = Vector<uint8_t>());
	static Ref<FileAccess> open_encrypted_with_pass(const String &p_path, ModeFlags p_mode_flags, const String &p_pass);
	// The outcome of the calling thread's last open through those openers.
	static Error get_open_error();

	// Whole files.
	static Vector<uint8_t> get_file_as_bytes(const String &p_path, Error *r_error = nullptr);
	static String get_file_as_string(const String &p_path, Error *r_error = nullptr);

	// Digests as lower-case hexadecimal text; empty when the file can't be
	// opened.
	static String get_md5(const String &p_file);
	static String get_multiple_md5(const Vector<String> &p_file);
	static String get_sha256(const String &p_file);

	// Path attributes.
	static uint64_t get_modified_time(const String &p_file);
	static uint64_t get_access_time(const String &p_file);
	static int64_t get_size(const String &p_file);
	static BitField<UnixPermissionFlags> get_unix_permissions(const String &p_file);
	static Error set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions);
	static bool get_hidden_attribute(const String &p_file);
	static Error set_hidden_attribute(const String &p_file, bool p_hidden);
	static bool get_read_only_attribute(const String &p_file);
	static Error set_read_only_attribute(const String &p_file, bool p_ro);
	static Vector<uint8_t> get_extended_attribute(const String &p_file, const String &p_attribute_name);
	static String get_extended_attribute_string(const String &p_file, const String &p_attribute_name);
	static Error set_extended_attribute(const String &p_file, const String &p_attribute_name, const Vector<uint8_t> &p_data);
	static Error set_extended_attribute_string(const String &p_file, const String &p_attribute_name, const String &p_data);
	static Error remove_extended_attribute(const String &p_file, const String &p_attribute_name);
	static Vector<String> get_extended_attributes_list(const String &p_file);

	// A uniquely named file in the OS temporary folder, opened with
	// p_mode_flags; it is deleted when the access goes unless p_keep is set.
	static Ref<FileAccess> create_temp(int p_mode_flags, const String &p_prefix = "", const String &p_extension = "", bool p_keep = false, Error *r_error = nullptr);

	FileAccess() {}
	~FileAccess() override;
};
