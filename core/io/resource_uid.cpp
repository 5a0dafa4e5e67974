#include "core/io/resource_uid.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/marshalls.h"
#include "core/io/resource_loader.h"
#include "core/math/random_pcg.h"
#include "core/object/class_db.h"
#include "core/variant/variant.h"

namespace {

// Base-34 digits, least value first. "z" and "9" are left out so that ids
// never read as words with those letters; the parser still accepts them.
constexpr char32_t UID_DIGITS[] = U"abcdefghijklmnopqrstuvwxy012345678";
constexpr uint64_t UID_BASE = 34;
constexpr uint64_t UID_MASK = 0x7FFFFFFFFFFFFFFFULL;

// The id texts need no registry, so the static helpers use these directly.
String uid_text(ResourceUID::ID p_id) {
	if (p_id < 0) {
		return "uid://<invalid>";
	}
	char32_t digits[16];
	int count = 0;
	uint64_t v = (uint64_t)p_id;
	do {
		digits[count++] = UID_DIGITS[v % UID_BASE];
		v /= UID_BASE;
	} while (v > 0);

	String text = "uid://";
	for (int i = count - 1; i >= 0; i--) {
		text += digits[i];
	}
	return text;
}

ResourceUID::ID uid_from_text(const String &p_text) {
	if (!p_text.begins_with("uid://") || p_text == "uid://<invalid>") {
		return ResourceUID::INVALID_ID;
	}
	// Unsigned so that texts too long for 64 bits wrap instead of overflowing.
	uint64_t v = 0;
	const int len = p_text.length();
	for (int i = 6; i < len; i++) {
		const char32_t c = p_text[i];
		v *= UID_BASE;
		if (c >= 'a' && c <= 'z') {
			v += c - 'a';
		} else if (c >= '0' && c <= '9') {
			v += c - '0' + 25;
		} else {
			return ResourceUID::INVALID_ID;
		}
	}
	return ResourceUID::ID(v & UID_MASK);
}

String decode_path(const CharBuffer &p_utf8) {
	String path;
	path.append_utf8(p_utf8.get_data(), p_utf8.length());
	return path;
}

// The bytes of one path read from the cache file, with room for a
// terminating zero.
struct PathBuffer {
	CharBuffer cs;
};

} // namespace

void ResourceUID::_bind_methods() {
	const StringName class_name = get_nrtype_static()->get_name();

	ClassDB::bind_method(make_method_definition("id_to_text", "id"), &ResourceUID::id_to_text);
	ClassDB::bind_method(make_method_definition("text_to_id", "text_id"), &ResourceUID::text_to_id);
	ClassDB::bind_method(make_method_definition("create_id"), &ResourceUID::create_id);
	ClassDB::bind_method(make_method_definition("create_id_for_path", "path"), &ResourceUID::create_id_for_path);
	ClassDB::bind_method(make_method_definition("has_id", "id"), &ResourceUID::has_id);
	ClassDB::bind_method(make_method_definition("add_id", "id", "path"), &ResourceUID::add_id);
	ClassDB::bind_method(make_method_definition("set_id", "id", "path"), &ResourceUID::set_id);
	ClassDB::bind_method(make_method_definition("get_id_path", "id"), &ResourceUID::get_id_path);
	ClassDB::bind_method(make_method_definition("remove_id", "id"), &ResourceUID::remove_id);

	ClassDB::bind_static_method(class_name, make_method_definition("uid_to_path", "uid"), &ResourceUID::uid_to_path);
	ClassDB::bind_static_method(class_name, make_method_definition("path_to_uid", "path"), &ResourceUID::path_to_uid);
	ClassDB::bind_static_method(class_name, make_method_definition("ensure_path", "path_or_uid"), &ResourceUID::ensure_path);

	ClassDB::bind_integer_constant(class_name, StringName(), "INVALID_ID", INVALID_ID);
}

String ResourceUID::id_to_text(ID p_id) const {
	return uid_text(p_id);
}

ResourceUID::ID ResourceUID::text_to_id(const String &p_text) const {
	return uid_from_text(p_text);
}

ResourceUID::ID ResourceUID::create_id() {
	{
		MutexGuard guard(mutex);
		if (!crypto) {
			crypto = memnew(CryptoCore::RandomGenerator);
			// A failed seeding shows on the first draw below.
			crypto->init();
		}
	}
	while (true) {
		MutexGuard guard(mutex);
		ID id = INVALID_ID;
		const Error err = crypto->get_random_bytes((uint8_t *)&id, sizeof(id));
		ERR_FAIL_COND_V(err != OK, INVALID_ID);
		id &= (ID)UID_MASK;
		if (!unique_ids.has(id)) {
			return id;
		}
	}
}

ResourceUID::ID ResourceUID::create_id_for_path(const String &p_path) {
	// Depends only on the project name, the path and the file's content, so
	// the same file gets the same id on every machine.
	RandomPCG rng(0xa7323897838d73dbULL, 0x14057b7ef767814fULL);

	ProjectSettings *settings = ProjectSettings::get_singleton();
	const Variant name_setting = settings ? settings->get_setting_with_override("application/config/name") : Variant();
	const String project_name = name_setting;
	const uint64_t hash = project_name.hash64() * p_path.to_lower().hash64() * FileAccess::get_md5(p_path).hash64();
	rng.seed(hash);

	while (true) {
		const uint64_t lo = rng.rand();
		const uint64_t hi = rng.rand() & 0x7FFFFFFFU;
		const ID id = ID((hi << 32) | lo);
		MutexGuard guard(mutex);
		if (!unique_ids.has(id)) {
			return id;
		}
	}
}

bool ResourceUID::has_id(ID p_id) const {
	MutexGuard guard(mutex);
	return unique_ids.has(p_id);
}

void ResourceUID::_index_path(const CharBuffer &p_path, ID p_id) {
	if (path_index_enabled) {
		path_index[p_path] = p_id;
	}
}

void ResourceUID::add_id(ID p_id, const String &p_path) {
	MutexGuard guard(mutex);
	ERR_FAIL_COND(unique_ids.has(p_id));
	IdRecord record;
	record.path_utf8 = p_path.to_utf8();
	unique_ids.insert(p_id, record);
	_index_path(record.path_utf8, p_id);
	dirty = true;
	populated = true;
}

void ResourceUID::set_id(ID p_id, const String &p_path) {
	MutexGuard guard(mutex);
	ERR_FAIL_COND(!unique_ids.has(p_id));
	const CharBuffer cs = p_path.to_utf8();
	IdRecord &record = unique_ids[p_id];
	if (record.path_utf8 == cs) {
		return;
	}
	record.path_utf8 = cs;
	record.in_cache_file = false;
	// The old path keeps its index entry.
	_index_path(cs, p_id);
	dirty = true;
}

String ResourceUID::get_id_path(ID p_id) const {
	ERR_FAIL_COND_V_MSG(p_id == INVALID_ID, String(), "Invalid UID.");
	MutexGuard guard(mutex);
	const IdRecord *record = unique_ids.getptr(p_id);
	if (!record && unknown_id_hook) {
		// The lock is recursive: the hook may register ids.
		unknown_id_hook();
		record = unique_ids.getptr(p_id);
	}
	if (!record) {
		// Before the registry was first filled every id is unknown; saying
		// so would only be noise.
		if (populated) {
			ERR_PRINT(vformat("Unrecognized UID: \"%s\".", id_to_text(p_id)));
		}
		return String();
	}
	return decode_path(record->path_utf8);
}

void ResourceUID::remove_id(ID p_id) {
	MutexGuard guard(mutex);
	ERR_FAIL_COND(!unique_ids.has(p_id));
	if (path_index_enabled) {
		path_index.erase(unique_ids[p_id].path_utf8);
	}
	unique_ids.erase(p_id);
}

ResourceUID::ID ResourceUID::find_id_for_path(const String &p_path) const {
	MutexGuard guard(mutex);
	if (!path_index_enabled) {
		return INVALID_ID;
	}
	const ID *id = path_index.getptr(p_path.to_utf8());
	return id ? *id : INVALID_ID;
}

String ResourceUID::uid_to_path(const String &p_uid) {
	ERR_FAIL_NULL_V(singleton, String());
	return singleton->get_id_path(uid_from_text(p_uid));
}

String ResourceUID::path_to_uid(const String &p_path) {
	const ID id = ResourceLoader::get_resource_uid(p_path);
	if (id == INVALID_ID) {
		return p_path;
	}
	return uid_text(id);
}

String ResourceUID::ensure_path(const String &p_path_or_uid) {
	if (!p_path_or_uid.begins_with("uid://")) {
		return p_path_or_uid;
	}
	ERR_FAIL_NULL_V(singleton, String());
	return singleton->get_id_path(uid_from_text(p_path_or_uid));
}

// The cache file: a little-endian entry count, then per entry the id (64
// bits), the byte length of the path (32 bits) and the path's UTF-8 bytes.
// Appending may list an id more than once; on reading the later entry wins.

String ResourceUID::get_cache_file() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL_V(settings, String());
	return settings->get_project_data_path().path_join("uid_cache.bin");
}

Vector<uint8_t> ResourceUID::encode_cache_entries(const Vector<CacheEntry> &p_entries) {
	Vector<CharBuffer> paths;
	paths.resize(p_entries.size());
	int64_t size = 4;
	for (int i = 0; i < p_entries.size(); i++) {
		paths.write[i] = p_entries[i].path.to_utf8();
		size += 12 + paths[i].length();
	}

	Vector<uint8_t> bytes;
	bytes.resize(size);
	uint8_t *w = bytes.ptrw();
	w += encode_uint32((uint32_t)p_entries.size(), w);
	for (int i = 0; i < p_entries.size(); i++) {
		const uint32_t len = (uint32_t)paths[i].length();
		w += encode_uint64((uint64_t)p_entries[i].id, w);
		w += encode_uint32(len, w);
		memcpy(w, paths[i].get_data(), len);
		w += len;
	}
	return bytes;
}

Error ResourceUID::rewrite_cache_file() {
	const String cache_file = get_cache_file();
	if (!FileAccess::exists(cache_file)) {
		Ref<DirAccess> d = DirAccess::create(DirAccess::ACCESS_RESOURCES);
		if (d.is_valid()) {
			// A failure shows when the file is opened.
			d->make_dir_recursive(cache_file.get_base_dir());
		}
	}
	Ref<FileAccess> f = FileAccess::open(cache_file, FileAccess::WRITE);
	if (f.is_null()) {
		return ERR_CANT_OPEN;
	}

	MutexGuard guard(mutex);
	entries_in_cache_file = 0;
	Vector<CacheEntry> entries;
	entries.resize(unique_ids.size());
	for (KeyValue<ID, IdRecord> &E : unique_ids) {
		CacheEntry &entry = entries.write[entries_in_cache_file];
		entry.id = E.key;
		entry.path = decode_path(E.value.path_utf8);
		E.value.in_cache_file = true;
		entries_in_cache_file++;
	}
	const Vector<uint8_t> bytes = encode_cache_entries(entries);
	f->store_buffer(bytes.ptr(), bytes.size());
	dirty = false;
	return OK;
}

Error ResourceUID::append_to_cache_file() {
	// Taken before looking at the counters so that they are read consistently;
	// the lock is recursive, so the rewrite below may take it again.
	MutexGuard guard(mutex);
	if (!dirty) {
		return OK;
	}
	if (entries_in_cache_file == 0) {
		return rewrite_cache_file();
	}

	Ref<FileAccess> f;
	for (KeyValue<ID, IdRecord> &E : unique_ids) {
		if (E.value.in_cache_file) {
			continue;
		}
		if (f.is_null()) {
			f = FileAccess::open(get_cache_file(), FileAccess::READ_WRITE);
			if (f.is_null()) {
				return ERR_CANT_OPEN;
			}
			f->seek_end();
		}
		const uint32_t len = (uint32_t)E.value.path_utf8.length();
		f->store_64((uint64_t)E.key);
		f->store_32(len);
		f->store_buffer((const uint8_t *)E.value.path_utf8.get_data(), len);
		E.value.in_cache_file = true;
		entries_in_cache_file++;
	}
	if (f.is_valid()) {
		f->seek(0);
		f->store_32((uint32_t)entries_in_cache_file);
	}
	dirty = false;
	return OK;
}

Error ResourceUID::load_from_cache(bool p_reset) {
	Ref<FileAccess> f = FileAccess::open(get_cache_file(), FileAccess::READ);
	if (f.is_null()) {
		return ERR_CANT_OPEN;
	}

	MutexGuard guard(mutex);
	if (p_reset) {
		if (path_index_enabled) {
			path_index.clear();
		}
		unique_ids.clear();
	}

	const uint32_t entry_count = f->get_32();
	for (uint32_t i = 0; i < entry_count; i++) {
		const ID id = (ID)f->get_64();
		const int64_t len = f->get_32();
		// A count larger than the entries present would otherwise register
		// zeros read past the end as id 0 with an empty path.
		ERR_FAIL_COND_V(f->eof_reached(), ERR_FILE_CORRUPT);

		PathBuffer c;
		c.cs.resize(len + 1);
		ERR_FAIL_COND_V(c.cs.size() != len + 1, ERR_FILE_CORRUPT);
		const int64_t rl = (int64_t)f->get_buffer((uint8_t *)c.cs.ptrw(), len);
		ERR_FAIL_COND_V(rl != len, ERR_FILE_CORRUPT);
		c.cs.ptrw()[len] = 0;

		// Assigning to an id already present keeps its place in the order.
		IdRecord &record = unique_ids[id];
		record.path_utf8 = c.cs;
		record.in_cache_file = true;
		_index_path(c.cs, id);
	}

	entries_in_cache_file = (int32_t)entry_count;
	dirty = false;
	populated = true;
	return OK;
}

void ResourceUID::clear() {
	MutexGuard guard(mutex);
	entries_in_cache_file = 0;
	if (path_index_enabled) {
		path_index.clear();
	}
	unique_ids.clear();
	dirty = false;
}

String ResourceUID::get_path_from_cache(const Ref<FileAccess> &p_cache_file, const String &p_uid_string) {
	const ID id = uid_from_text(p_uid_string);
	if (id == INVALID_ID) {
		return String();
	}
	ERR_FAIL_COND_V(p_cache_file.is_null(), String());

	const uint32_t entry_count = p_cache_file->get_32();
	for (uint32_t i = 0; i < entry_count; i++) {
		const ID read_id = (ID)p_cache_file->get_64();
		const int64_t len = p_cache_file->get_32();
		// A count larger than the entries present ends here rather than
		// matching zeros read past the end.
		ERR_FAIL_COND_V(p_cache_file->eof_reached(), String());
		if (read_id == id) {
			CharBuffer cs;
			cs.resize(len + 1);
			ERR_FAIL_COND_V(cs.size() != len + 1, String());
			const int64_t rl = (int64_t)p_cache_file->get_buffer((uint8_t *)cs.ptrw(), len);
			ERR_FAIL_COND_V(rl != len, String());
			cs.ptrw()[len] = 0;
			return decode_path(cs);
		}
		p_cache_file->seek(p_cache_file->get_position() + len);
		ERR_FAIL_COND_V(p_cache_file->eof_reached(), String());
	}
	return String();
}

ResourceUID::ResourceUID() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
}

ResourceUID::~ResourceUID() {
	if (crypto) {
		memdelete(crypto);
	}
	if (singleton == this) {
		singleton = nullptr;
	}
}
