#pragma once

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

// Pack file layout, little-endian: a 104-byte header ("NRPC", format
// version, engine version, flags, file base, directory offset, sixteen
// reserved words), the file data, then the directory (a count and one
// entry per file: path, data offset from the file base, size, MD5, flags).
#define PACK_HEADER_MAGIC 0x4350524E
#define PACK_FORMAT_VERSION 4

enum PackFlags {
	PACK_FLAG_DIR_ENCRYPTED = 1 << 0,
	PACK_FLAG_RELATIVE_BASE = 1 << 1,
	PACK_FLAG_SPARSE = 1 << 2,
};

enum PackFileFlags {
	ENTRY_FLAG_ENCRYPTED = 1 << 0,
	ENTRY_FLAG_REMOVAL = 1 << 1,
	ENTRY_FLAG_PATCH = 1 << 2,
};

// No key is built into this build: the all-zero key stands in for an empty
// explicit key.
extern const uint8_t builtin_encryption_key[32];

class PackSource;

struct PackedFileEntry {
	String pack;
	uint64_t offset = 0;
	uint64_t size = 0;
	uint8_t md5[16] = {};
	PackSource *src = nullptr;
	bool encrypted = false;
	bool bundle = false;
	bool patch = false;
	String name_salt;
};

// The MD5 of a normalised path (simplified, one leading "res://" removed),
// so that every spelling of a path shares one key of fixed size.
struct PathDigestKey {
	uint64_t a = 0;
	uint64_t b = 0;

	bool operator==(const PathDigestKey &p_other) const { return a == p_other.a && b == p_other.b; }

	static String normalize(const String &p_path);
	static PathDigestKey from_path(const String &p_path);
};

struct PathDigestKeyHasher {
	static uint32_t hash(const PathDigestKey &p_key);
};

struct PackDirNode {
	PackDirNode *parent = nullptr;
	String name;
	HashMap<String, PackDirNode *> subdirs;
	HashSet<String> files;
};

class PackSource {
public:
	virtual bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset, const Vector<uint8_t> &p_decryption_key) = 0;
	virtual Ref<FileAccess> get_file(const String &p_path, PackedFileEntry *p_file, const Vector<uint8_t> &p_decryption_key) = 0;
	virtual ~PackSource() {}
};

class PackRegistry {
	static inline PackRegistry *singleton = nullptr;

	HashMap<PathDigestKey, PackedFileEntry, PathDigestKeyHasher> files;
	HashMap<PathDigestKey, List<PackedFileEntry>, PathDigestKeyHasher> patches;
	Vector<PackSource *> sources;
	PackDirNode *root = nullptr;

	void _free_packed_dirs(PackDirNode *p_dir);
	void _get_file_paths(PackDirNode *p_dir, const String &p_parent_dir, HashSet<String> &r_paths) const;

public:
	bool disabled = false;

	static PackRegistry *get_singleton() { return singleton; }

	void register_source(PackSource *p_source);
	Error mount_pack(const String &p_path, bool p_replace_files = true, uint64_t p_offset = 0, const Vector<uint8_t> &p_decryption_key = Vector<uint8_t>());

	void register_file(const String &p_pack, const String &p_path, uint64_t p_offset, uint64_t p_size, const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted = false, bool p_bundle = false, bool p_patch = false, const String &p_name_salt = String());
	void remove_file(const String &p_path);

	bool has_file(const String &p_path) const;
	Ref<FileAccess> open_file(const String &p_path) const;
	const uint8_t *find_md5(const String &p_path) const;
	bool has_patches(const String &p_path) const;
	List<PackedFileEntry> get_patches(const String &p_path) const;
	HashSet<String> list_file_paths() const;

	PackDirNode *get_root() const { return root; }

	void clear();

	PackRegistry();
	~PackRegistry();
};

class PackedSourcePCK : public PackSource {
public:
	bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset, const Vector<uint8_t> &p_decryption_key) override;
	Ref<FileAccess> get_file(const String &p_path, PackedFileEntry *p_file, const Vector<uint8_t> &p_decryption_key) override;
};

// Mounts the project folder itself, so that its files are listed and found
// through the registry together with those of mounted packs.
class PackedSourceDirectory : public PackSource {
	void mount_directory(const String &p_path, bool p_replace_files);

public:
	bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset, const Vector<uint8_t> &p_decryption_key) override;
	Ref<FileAccess> get_file(const String &p_path, PackedFileEntry *p_file, const Vector<uint8_t> &p_decryption_key) override;
};

// Reads one mounted file: a range of a pack file, a sparse pack's data
// file, or an encrypted container in either. Read-only.
class FileAccessPack : public FileAccess {
	NRCLASS(FileAccessPack, FileAccess);

	PackedFileEntry entry;
	String opened_path;
	mutable uint64_t position = 0;
	mutable bool at_end = false;
	uint64_t data_offset = 0;
	Ref<FileAccess> f;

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
	bool is_open() const override;
	String get_path() const override { return opened_path; }
	String get_path_absolute() const override { return opened_path; }

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override { return position; }
	uint64_t get_length() const override { return entry.size; }
	bool eof_reached() const override { return at_end; }

	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	void set_big_endian(bool p_big_endian) override;

	Error get_error() const override { return at_end ? ERR_FILE_EOF : OK; }
	Error resize([[maybe_unused]] int64_t p_length) override { return ERR_UNAVAILABLE; }
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	void close() override { f.unref(); }
	bool file_exists([[maybe_unused]] const String &p_name) override { return false; }

	FileAccessPack() {}
	FileAccessPack(const String &p_path, const PackedFileEntry &p_file, const Vector<uint8_t> &p_decryption_key);
};

// Lists the registry's directory tree as the "res://" folder. Read-only.
class DirAccessPack : public DirAccess {
	NRCLASS(DirAccessPack, DirAccess);

	PackDirNode *current = nullptr;
	List<String> list_dirs;
	List<String> list_files;
	bool cdir = false;

	PackDirNode *_find_dir(const String &p_dir);

public:
	Error list_dir_begin() override;
	String get_next() override;
	bool current_is_dir() const override { return cdir; }
	bool current_is_hidden() const override { return false; }
	void list_dir_end() override;

	int get_drive_count() override { return 0; }
	String get_drive([[maybe_unused]] int p_drive) override { return String(); }

	Error change_dir(const String &p_dir) override;
	String get_current_dir(bool p_include_drive = true) const override;

	bool file_exists(const String &p_file) override;
	bool dir_exists(const String &p_dir) override;

	Error make_dir([[maybe_unused]] const String &p_dir) override { return ERR_UNAVAILABLE; }
	Error rename([[maybe_unused]] const String &p_from, [[maybe_unused]] const String &p_to) override { return ERR_UNAVAILABLE; }
	Error remove([[maybe_unused]] const String &p_name) override { return ERR_UNAVAILABLE; }

	uint64_t get_space_left() override { return 0; }

	bool is_link([[maybe_unused]] const String &p_file) override { return false; }
	String read_link(const String &p_file) override { return p_file; }
	Error create_link([[maybe_unused]] const String &p_source, [[maybe_unused]] const String &p_target) override { return FAILED; }

	String get_filesystem_type() const override { return "PCK"; }

	DirAccessPack();
};
