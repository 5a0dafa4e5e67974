#pragma once

#include "core/crypto/crypto_core.h"
#include "core/io/file_access.h"
#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/string/char_buffer.h"
#include "core/templates/hash_map.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/vector.h"

// The registry of resource ids: stable numbers that name resource files so
// that references survive moving and renaming them. Ids are written as
// "uid://" followed by base-34 digits. The registry maps ids to the paths of
// the files that carry them and keeps that map between runs in a cache file
// in the project data folder.
//
// One instance per process; every registry operation takes the recursive
// lock, so loading threads and the main thread may call them together.
class ResourceUID : public Object {
	NRCLASS(ResourceUID, Object);

public:
	typedef int64_t ID;
	static constexpr ID INVALID_ID = -1;

	// One (id, path) pair of the cache file.
	struct CacheEntry {
		ID id = INVALID_ID;
		String path;
	};

	// Called by get_id_path when it meets an id it does not hold, before
	// looking again; the hook may register ids (the lock is recursive) and is
	// expected to clear itself.
	static inline void (*unknown_id_hook)() = nullptr;

private:
	struct IdRecord {
		// Paths are kept as UTF-8 and decoded on output.
		CharBuffer path_utf8;
		bool in_cache_file = false;
	};

	struct CharBufferHasher {
		static _FORCE_INLINE_ uint32_t hash(const CharBuffer &p_text) {
			return hash_murmur3_buffer(p_text.get_data(), (size_t)p_text.length());
		}
	};

	static inline ResourceUID *singleton = nullptr;

	CryptoCore::RandomGenerator *crypto = nullptr;
	Mutex mutex;
	HashMap<ID, IdRecord> unique_ids;
	bool path_index_enabled = false;
	HashMap<CharBuffer, ID, CharBufferHasher> path_index;
	int32_t entries_in_cache_file = 0;
	bool dirty = false;
	bool populated = false;

	void _index_path(const CharBuffer &p_path, ID p_id);

protected:
	static void _bind_methods();

public:
	static ResourceUID *get_singleton() { return singleton; }

	String id_to_text(ID p_id) const;
	ID text_to_id(const String &p_text) const;

	ID create_id();
	ID create_id_for_path(const String &p_path);
	bool has_id(ID p_id) const;
	void add_id(ID p_id, const String &p_path);
	void set_id(ID p_id, const String &p_path);
	String get_id_path(ID p_id) const;
	void remove_id(ID p_id);
	ID find_id_for_path(const String &p_path) const;

	// Set at start-up, before the first cache load, when the engine does not
	// run as the editor; the editor answers path-to-id questions through the
	// format loaders instead.
	void set_path_index_enabled(bool p_enabled) { path_index_enabled = p_enabled; }
	bool is_path_index_enabled() const { return path_index_enabled; }

	static String uid_to_path(const String &p_uid);
	static String path_to_uid(const String &p_path);
	static String ensure_path(const String &p_path_or_uid);

	// The cache file.
	static String get_cache_file();
	static Vector<uint8_t> encode_cache_entries(const Vector<CacheEntry> &p_entries);
	Error rewrite_cache_file();
	Error append_to_cache_file();
	Error load_from_cache(bool p_reset);
	void clear();
	// Looks an id text up in an open cache file of another project without
	// touching the registry; the first matching entry wins.
	static String get_path_from_cache(const Ref<FileAccess> &p_cache_file, const String &p_uid_string);

	ResourceUID();
	~ResourceUID();
};
