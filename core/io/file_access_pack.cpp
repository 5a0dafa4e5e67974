#include "core/io/file_access_pack.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_patched.h"
#include "core/string/print_string.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant.h"

#include <cstring>

const uint8_t builtin_encryption_key[32] = {};

static Vector<uint8_t> _choose_key(const Vector<uint8_t> &p_decryption_key) {
	Vector<uint8_t> key;
	if (p_decryption_key.is_empty()) {
		key.resize(32);
		memcpy(key.ptrw(), builtin_encryption_key, 32);
	} else {
		key = p_decryption_key;
	}
	return key;
}

// ---- Keys ----

String PathDigestKey::normalize(const String &p_path) {
	String path = p_path.simplify_path();
	if (path.begins_with("res://")) {
		path = path.substr(6);
	}
	return path;
}

PathDigestKey PathDigestKey::from_path(const String &p_path) {
	const CharBuffer utf8 = normalize(p_path).to_utf8();
	unsigned char digest[16] = {};
	CryptoCore::md5((const uint8_t *)utf8.get_data(), utf8.length(), digest);
	PathDigestKey key;
	for (int i = 7; i >= 0; i--) {
		key.a = (key.a << 8) | digest[i];
		key.b = (key.b << 8) | digest[i + 8];
	}
	return key;
}

uint32_t PathDigestKeyHasher::hash(const PathDigestKey &p_key) {
	uint32_t h = hash_murmur3_one_32((uint32_t)p_key.a, HASH_MURMUR3_SEED);
	h = hash_murmur3_one_32((uint32_t)p_key.b, h);
	return hash_fmix32(h);
}

// ---- Registry ----

PackRegistry::PackRegistry() {
	singleton = this;
	root = memnew(PackDirNode);
	register_source(memnew(PackedSourcePCK));
}

PackRegistry::~PackRegistry() {
	if (singleton == this) {
		singleton = nullptr;
	}
	for (PackSource *source : sources) {
		memdelete(source);
	}
	sources.clear();
	_free_packed_dirs(root);
	root = nullptr;
}

void PackRegistry::_free_packed_dirs(PackDirNode *p_dir) {
	if (!p_dir) {
		return;
	}
	for (KeyValue<String, PackDirNode *> &E : p_dir->subdirs) {
		_free_packed_dirs(E.value);
	}
	memdelete(p_dir);
}

void PackRegistry::register_source(PackSource *p_source) {
	if (p_source) {
		sources.push_back(p_source);
	}
}

Error PackRegistry::mount_pack(const String &p_path, bool p_replace_files, uint64_t p_offset, const Vector<uint8_t> &p_decryption_key) {
	for (PackSource *source : sources) {
		if (source->try_open_pack(p_path, p_replace_files, p_offset, p_decryption_key)) {
			return OK;
		}
	}
	return ERR_FILE_UNRECOGNIZED;
}

void PackRegistry::register_file(const String &p_pack, const String &p_path, uint64_t p_offset, uint64_t p_size, const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted, bool p_bundle, bool p_patch, const String &p_name_salt) {
	const String simplified = PathDigestKey::normalize(p_path);
	const PathDigestKey key = PathDigestKey::from_path(p_path);
	const bool exists = files.has(key);

	PackedFileEntry entry;
	entry.pack = p_pack;
	entry.offset = p_offset;
	entry.size = p_size;
	if (p_md5) {
		memcpy(entry.md5, p_md5, 16);
	}
	entry.src = p_src;
	entry.encrypted = p_encrypted;
	entry.bundle = p_bundle;
	entry.patch = p_patch;
	entry.name_salt = p_name_salt;

	if (p_patch) {
		if (!patches.has(key)) {
			patches.insert(key, List<PackedFileEntry>());
		}
		patches[key].push_back(entry);
	} else if (!exists || p_replace_files) {
		files.insert(key, entry);
		patches.insert(key, List<PackedFileEntry>());
	}

	if (exists) {
		return;
	}

	PackDirNode *cd = root;
	const int last_slash = simplified.rfind("/");
	String file_name = simplified;
	if (last_slash != -1) {
		const Vector<String> ds = simplified.substr(0, last_slash).split("/");
		for (const String &dir_name : ds) {
			PackDirNode **child = cd->subdirs.getptr(dir_name);
			if (child) {
				cd = *child;
			} else {
				PackDirNode *pd = memnew(PackDirNode);
				pd->name = dir_name;
				pd->parent = cd;
				cd->subdirs.insert(dir_name, pd);
				cd = pd;
			}
		}
		file_name = simplified.substr(last_slash + 1);
	}
	if (!file_name.is_empty()) {
		cd->files.insert(file_name);
	}
}

void PackRegistry::remove_file(const String &p_path) {
	const String simplified = PathDigestKey::normalize(p_path);
	const PathDigestKey key = PathDigestKey::from_path(p_path);
	if (!files.has(key)) {
		return;
	}

	PackDirNode *cd = root;
	const int last_slash = simplified.rfind("/");
	String file_name = simplified;
	if (last_slash != -1) {
		const Vector<String> ds = simplified.substr(0, last_slash).split("/");
		for (const String &dir_name : ds) {
			PackDirNode **child = cd->subdirs.getptr(dir_name);
			if (!child) {
				return;
			}
			cd = *child;
		}
		file_name = simplified.substr(last_slash + 1);
	}
	cd->files.erase(file_name);
	files.erase(key);
}

bool PackRegistry::has_file(const String &p_path) const {
	return files.has(PathDigestKey::from_path(p_path));
}

Ref<FileAccess> PackRegistry::open_file(const String &p_path) const {
	const PackedFileEntry *E = files.getptr(PathDigestKey::from_path(p_path));
	if (!E) {
		return Ref<FileAccess>();
	}
	PackedFileEntry entry = *E;
	return entry.src->get_file(p_path, &entry, Vector<uint8_t>());
}

const uint8_t *PackRegistry::find_md5(const String &p_path) const {
	const PackedFileEntry *E = files.getptr(PathDigestKey::from_path(p_path));
	return E ? E->md5 : nullptr;
}

bool PackRegistry::has_patches(const String &p_path) const {
	const List<PackedFileEntry> *E = patches.getptr(PathDigestKey::from_path(p_path));
	return E && !E->is_empty();
}

List<PackedFileEntry> PackRegistry::get_patches(const String &p_path) const {
	const List<PackedFileEntry> *E = patches.getptr(PathDigestKey::from_path(p_path));
	return E ? *E : List<PackedFileEntry>();
}

void PackRegistry::_get_file_paths(PackDirNode *p_dir, const String &p_parent_dir, HashSet<String> &r_paths) const {
	for (const String &name : p_dir->files) {
		r_paths.insert(p_parent_dir.path_join(name));
	}
	for (const KeyValue<String, PackDirNode *> &E : p_dir->subdirs) {
		_get_file_paths(E.value, p_parent_dir.path_join(E.value->name), r_paths);
	}
}

HashSet<String> PackRegistry::list_file_paths() const {
	HashSet<String> paths;
	_get_file_paths(root, root->name, paths);
	return paths;
}

void PackRegistry::clear() {
	files.clear();
	patches.clear();
	_free_packed_dirs(root);
	root = memnew(PackDirNode);
}

// ---- PCK source ----

namespace {
struct PendingEntry {
	String path;
	uint64_t offset = 0;
	uint64_t size = 0;
	uint8_t md5[16] = {};
	uint32_t flags = 0;
};
} // namespace

bool PackedSourcePCK::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset, const Vector<uint8_t> &p_decryption_key) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return false;
	}

	f->seek(p_offset);
	uint32_t magic = f->get_32();
	uint64_t pck_start_pos = p_offset;

	if (magic != PACK_HEADER_MAGIC) {
		// A pack at a given offset must start there; only a whole file may
		// carry its pack at its end.
		if (p_offset != 0) {
			ERR_FAIL_V_MSG(false, "Loading self-contained executable with offset not supported.");
		}
		// No supported platform places a pack in an executable section, so
		// an embedded pack is found through the trailer.
		const uint64_t length = f->get_length();
		if (length < 16) {
			return false;
		}
		f->seek(length - 4);
		magic = f->get_32();
		if (magic != PACK_HEADER_MAGIC) {
			return false;
		}
		f->seek(length - 12);
		const uint64_t ds = f->get_64();
		if (ds > length - 12) {
			return false;
		}
		pck_start_pos = length - 12 - ds;
		f->seek(pck_start_pos);
		magic = f->get_32();
		if (magic != PACK_HEADER_MAGIC) {
			return false;
		}
		if (verbose_output_enabled()) {
			print_line_text("PCK header found at the end of executable, loading from offset 0x" + String::num_int64((int64_t)pck_start_pos, 16));
		}
	}

	const int version = (int)f->get_32();
	const int ver_major = (int)f->get_32();
	const int ver_minor = (int)f->get_32();
	const int ver_patch = (int)f->get_32();

	ERR_FAIL_COND_V_MSG(version != 4 && version != 3 && version != 2, false, vformat("Pack version unsupported: %d.", version));
	ERR_FAIL_COND_V_MSG(ver_major > 4 || (ver_major == 4 && ver_minor > 7), false, vformat("Pack created with a newer version of the engine: %d.%d.%d.", ver_major, ver_minor, ver_patch));

	const uint32_t pack_flags = f->get_32();
	const bool enc_directory = (pack_flags & PACK_FLAG_DIR_ENCRYPTED);
	const bool rel_filebase = (pack_flags & PACK_FLAG_RELATIVE_BASE);
	const bool sparse_bundle = (pack_flags & PACK_FLAG_SPARSE);

	uint64_t file_base = f->get_64();
	String salt;
	if (version == 3 || version == 4) {
		file_base += pck_start_pos;
		const uint64_t dir_offset = f->get_64();
		if (version == 4 && enc_directory && sparse_bundle) {
			uint8_t salt_bytes[32] = {};
			f->get_buffer(salt_bytes, 32);
			for (int i = 0; i < 32; i++) {
				salt += (char32_t)salt_bytes[i];
			}
		}
		f->seek(pck_start_pos + dir_offset);
	} else {
		if (rel_filebase) {
			file_base += pck_start_pos;
		}
		for (int i = 0; i < 16; i++) {
			f->get_32();
		}
	}

	const int file_count = (int32_t)f->get_32();

	if (enc_directory) {
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		ERR_FAIL_COND_V_MSG(fae.is_null(), false, "Can't open encrypted pack directory.");

		if (!p_decryption_key.is_empty()) {
			ERR_FAIL_COND_V_MSG(p_decryption_key.size() != 32, false, "Decryption key must be 256-bit.");
		}
		const Vector<uint8_t> key = _choose_key(p_decryption_key);

		const Error err = fae->open_and_parse(f, key, FileAccessEncrypted::READ_DECRYPT, false, Vector<uint8_t>());
		ERR_FAIL_COND_V_MSG(err, false, "Can't open encrypted pack directory.");
		f = fae;
	}

	// The whole directory is read before anything is registered, so that a
	// damaged one changes nothing.
	Vector<PendingEntry> entries;
	for (int i = 0; i < file_count; i++) {
		PendingEntry entry;
		const uint32_t sl = f->get_32();
		const uint64_t remaining = f->get_length() > f->get_position() ? f->get_length() - f->get_position() : 0;
		ERR_FAIL_COND_V_MSG(f->eof_reached() || sl > remaining, false, vformat("Damaged pack directory in '%s'.", p_path));
		Vector<uint8_t> cs;
		cs.resize(sl + 1);
		f->get_buffer(cs.ptrw(), sl);
		cs.write[sl] = 0;
		entry.path.append_utf8((const char *)cs.ptr());

		entry.offset = f->get_64();
		entry.size = f->get_64();
		f->get_buffer(entry.md5, 16);
		entry.flags = f->get_32();
		ERR_FAIL_COND_V_MSG(f->eof_reached(), false, vformat("Damaged pack directory in '%s'.", p_path));
		entries.push_back(entry);
	}

	PackRegistry *registry = PackRegistry::get_singleton();
	ERR_FAIL_NULL_V(registry, false);
	for (const PendingEntry &entry : entries) {
		if (entry.flags & ENTRY_FLAG_REMOVAL) {
			registry->remove_file(entry.path);
		} else {
			registry->register_file(p_path, entry.path, file_base + entry.offset, entry.size, entry.md5, this, p_replace_files, (entry.flags & ENTRY_FLAG_ENCRYPTED), sparse_bundle, (entry.flags & ENTRY_FLAG_PATCH), salt);
		}
	}

	return true;
}

Ref<FileAccess> PackedSourcePCK::get_file(const String &p_path, PackedFileEntry *p_file, const Vector<uint8_t> &p_decryption_key) {
	Ref<FileAccess> file(memnew(FileAccessPack(p_path, *p_file, p_decryption_key)));

	PackRegistry *registry = PackRegistry::get_singleton();
	if (registry && registry->has_patches(p_path)) {
		Ref<FileAccessPatched> patched;
		patched.instantiate();
		const Error err = patched->open_base(file);
		ERR_FAIL_COND_V(err != OK, Ref<FileAccess>());
		return patched;
	}
	return file;
}

// ---- Folder source ----

bool PackedSourceDirectory::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset, [[maybe_unused]] const Vector<uint8_t> &p_decryption_key) {
	ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with directories.");
	if (p_path != "res://") {
		return false;
	}
	mount_directory(p_path, p_replace_files);
	return true;
}

void PackedSourceDirectory::mount_directory(const String &p_path, bool p_replace_files) {
	Ref<DirAccess> da = DirAccess::open(p_path);
	if (da.is_null()) {
		return;
	}
	da->set_include_hidden(true);

	static const uint8_t zero_md5[16] = {};
	PackRegistry *registry = PackRegistry::get_singleton();
	ERR_FAIL_NULL(registry);

	for (const String &file_name : da->get_files()) {
		registry->register_file(p_path, p_path.path_join(file_name), 0, 0, zero_md5, this, p_replace_files, false, false, false, String());
	}
	for (const String &sub_dir : da->get_directories()) {
		mount_directory(p_path.path_join(sub_dir), p_replace_files);
	}
}

Ref<FileAccess> PackedSourceDirectory::get_file(const String &p_path, [[maybe_unused]] PackedFileEntry *p_file, [[maybe_unused]] const Vector<uint8_t> &p_decryption_key) {
	Ref<FileAccess> ret = FileAccess::create_for_path(p_path);
	if (ret.is_valid()) {
		// The outcome shows in is_open; the caller checks that.
		ret->reopen(p_path, FileAccess::READ);
	}
	return ret;
}

// ---- FileAccessPack ----

FileAccessPack::FileAccessPack(const String &p_path, const PackedFileEntry &p_file, const Vector<uint8_t> &p_decryption_key) :
		entry(p_file),
		opened_path(p_path) {
	Ref<FileAccess> file;
	Error err = OK;

	if (entry.bundle) {
		const String simplified = p_path.simplify_path();
		const String name = entry.name_salt.is_empty() ? simplified.replace("res://", "") : (simplified + entry.name_salt).sha256_text();
		const String data_path = entry.pack.get_base_dir().path_join(name);
		file = FileAccess::open(data_path, FileAccess::READ | FileAccess::BYPASS_PACK, &err);
		ERR_FAIL_COND_MSG(err != OK, vformat("Can't open pack-referenced file \"%s\" from sparse pack \"%s\" due to error \"%s\".", simplified, String(entry.pack), String(error_names[err])));
		data_offset = 0;
	} else {
		file = FileAccess::open(entry.pack, FileAccess::READ, &err);
		ERR_FAIL_COND_MSG(err != OK, vformat("Can't open pack-referenced file \"%s\" from pack \"%s\" due to error \"%s\".", String(p_path), String(entry.pack), String(error_names[err])));
		file->seek(entry.offset);
		data_offset = entry.offset;
	}

	if (entry.encrypted) {
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		ERR_FAIL_COND_MSG(fae.is_null(), vformat("Can't open encrypted pack-referenced file \"%s\" from pack \"%s\".", String(p_path), String(entry.pack)));

		if (!p_decryption_key.is_empty()) {
			ERR_FAIL_COND_MSG(p_decryption_key.size() != 32, "Decryption key must be 256-bit.");
		}
		const Vector<uint8_t> key = _choose_key(p_decryption_key);

		err = fae->open_and_parse(file, key, FileAccessEncrypted::READ_DECRYPT, false, Vector<uint8_t>());
		ERR_FAIL_COND_MSG(err != OK, vformat("Can't open encrypted pack-referenced file \"%s\" from pack \"%s\" due to error \"%s\".", String(p_path), String(entry.pack), String(error_names[err])));
		file = fae;
		data_offset = 0;
	}

	f = file;
	position = 0;
	at_end = false;
}

Error FileAccessPack::open_internal([[maybe_unused]] const String &p_path, [[maybe_unused]] int p_mode_flags) {
	ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "Can't open pack-referenced file.");
}

bool FileAccessPack::is_open() const {
	return f.is_valid() && f->is_open();
}

void FileAccessPack::seek(uint64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");

	at_end = p_position > entry.size;
	f->seek(data_offset + p_position);
	position = p_position;
}

void FileAccessPack::seek_end(int64_t p_position) {
	seek(entry.size + p_position);
}

uint64_t FileAccessPack::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(f.is_null(), -1, "File must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);

	if (at_end) {
		return 0;
	}

	int64_t to_read = p_length;
	if (position + p_length > entry.size) {
		at_end = true;
		to_read = position > entry.size ? 0 : (int64_t)(entry.size - position);
	}

	position += to_read;

	if (to_read <= 0) {
		return 0;
	}
	f->get_buffer(p_dst, to_read);
	return to_read;
}

void FileAccessPack::set_big_endian(bool p_big_endian) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");

	FileAccess::set_big_endian(p_big_endian);
	f->set_big_endian(p_big_endian);
}

void FileAccessPack::flush() {
	ERR_FAIL();
}

bool FileAccessPack::store_buffer([[maybe_unused]] const uint8_t *p_src, [[maybe_unused]] uint64_t p_length) {
	ERR_FAIL_V(false);
}

// ---- DirAccessPack ----

DirAccessPack::DirAccessPack() {
	PackRegistry *registry = PackRegistry::get_singleton();
	current = registry ? registry->get_root() : nullptr;
}

Error DirAccessPack::list_dir_begin() {
	list_dirs.clear();
	list_files.clear();
	if (!current) {
		return OK;
	}
	for (const KeyValue<String, PackDirNode *> &E : current->subdirs) {
		list_dirs.push_back(E.key);
	}
	for (const String &name : current->files) {
		list_files.push_back(name);
	}
	return OK;
}

String DirAccessPack::get_next() {
	if (list_dirs.size()) {
		cdir = true;
		const String d = list_dirs.front()->get();
		list_dirs.erase(list_dirs.front());
		return d;
	} else if (list_files.size()) {
		cdir = false;
		const String f = list_files.front()->get();
		list_files.erase(list_files.front());
		return f;
	}
	return String();
}

void DirAccessPack::list_dir_end() {
	list_dirs.clear();
	list_files.clear();
}

PackDirNode *DirAccessPack::_find_dir(const String &p_dir) {
	if (!current) {
		return nullptr;
	}
	if (p_dir == "..") {
		return current->parent;
	}

	String nd = p_dir.replace("\\", "/");
	bool absolute = false;
	if (nd.begins_with("res://")) {
		nd = nd.substr(6);
		absolute = true;
	}
	nd = nd.simplify_path();
	if (nd.is_empty()) {
		nd = ".";
	}
	if (nd.begins_with("/")) {
		nd = nd.substr(1);
		absolute = true;
	}

	PackDirNode *pd = current;
	if (absolute) {
		pd = PackRegistry::get_singleton() ? PackRegistry::get_singleton()->get_root() : nullptr;
		if (!pd) {
			return nullptr;
		}
	}

	for (const String &p : nd.split("/")) {
		if (p == ".") {
			continue;
		} else if (p == "..") {
			if (pd->parent) {
				pd = pd->parent;
			}
		} else {
			PackDirNode **child = pd->subdirs.getptr(p);
			if (!child) {
				return nullptr;
			}
			pd = *child;
		}
	}
	return pd;
}

Error DirAccessPack::change_dir(const String &p_dir) {
	PackDirNode *pd = _find_dir(p_dir);
	if (pd) {
		current = pd;
		return OK;
	}
	return ERR_INVALID_PARAMETER;
}

String DirAccessPack::get_current_dir([[maybe_unused]] bool p_include_drive) const {
	if (!current) {
		return "res://";
	}
	String p = current->name;
	for (PackDirNode *pd = current->parent; pd; pd = pd->parent) {
		p = pd->name.path_join(p);
	}
	return "res://" + p;
}

bool DirAccessPack::file_exists(const String &p_file) {
	PackDirNode *pd = _find_dir(p_file.get_base_dir());
	if (!pd) {
		return false;
	}
	return pd->files.has(p_file.get_file());
}

bool DirAccessPack::dir_exists(const String &p_dir) {
	return _find_dir(p_dir) != nullptr;
}
