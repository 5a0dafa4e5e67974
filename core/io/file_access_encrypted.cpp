#include "core/io/file_access_encrypted.h"

#include "core/crypto/crypto_core.h"
#include "core/variant/variant.h"

#include <cstring>

namespace {

// "NREC" read little-endian.
constexpr uint32_t ENCRYPTED_HEADER_MAGIC = 0x4345524E;

// One generator for the IVs of every writer; made on the first write-open
// that needs it.
CryptoCore::RandomGenerator *iv_generator = nullptr;

uint64_t round_up_to_block(uint64_t p_length) {
	return p_length % 16 ? p_length + 16 - p_length % 16 : p_length;
}

} // namespace

Error FileAccessEncrypted::open_and_parse(Ref<FileAccess> p_base, const Vector<uint8_t> &p_key, Mode p_mode, bool p_with_magic, const Vector<uint8_t> &p_iv) {
	ERR_FAIL_COND_V_MSG(file.is_valid(), ERR_ALREADY_IN_USE, vformat("Can't open file while another file from path '%s' is open.", file->get_path_absolute()));
	ERR_FAIL_COND_V(p_key.size() != 32, ERR_INVALID_PARAMETER);

	pos = 0;
	eofn = false;
	use_magic = p_with_magic;

	if (p_mode == WRITE_ENCRYPT) {
		// The IV is settled before the base file is taken: an access whose
		// open failed holds nothing, so releasing it writes nothing.
		if (p_iv.is_empty()) {
			if (unlikely(iv_generator == nullptr)) {
				iv_generator = memnew(CryptoCore::RandomGenerator);
				if (iv_generator->init() != OK) {
					// Forgotten, so that the next open tries again.
					memdelete(iv_generator);
					iv_generator = nullptr;
					ERR_FAIL_V_MSG(FAILED, "Failed to initialize random number generator.");
				}
			}
			iv.resize(16);
			Error err = iv_generator->get_random_bytes(iv.ptrw(), 16);
			ERR_FAIL_COND_V(err != OK, err);
		} else {
			ERR_FAIL_COND_V(p_iv.size() != 16, ERR_INVALID_PARAMETER);
			iv = p_iv;
		}
		data.clear();
		writing = true;
		file = p_base;
		key = p_key;
		return OK;
	}

	writing = false;
	key = p_key;

	if (use_magic) {
		uint32_t magic = p_base->get_32();
		ERR_FAIL_COND_V(magic != 0x4345524E, ERR_FILE_UNRECOGNIZED);
	}

	unsigned char md5d[16];
	p_base->get_buffer(md5d, 16);
	length = p_base->get_64();
	iv.resize(16);
	p_base->get_buffer(iv.ptrw(), 16);

	base = p_base->get_position();
	// The length comes from the file: one so large that the sum below would
	// wrap cannot be genuine, and must not reach the allocation.
	ERR_FAIL_COND_V(base + length < base, ERR_FILE_CORRUPT);
	ERR_FAIL_COND_V(p_base->get_length() < base + length, ERR_FILE_CORRUPT);
	const uint64_t ds = round_up_to_block(length);
	ERR_FAIL_COND_V(data.resize(ds) != OK, ERR_OUT_OF_MEMORY);
	uint64_t blen = ds ? p_base->get_buffer(data.ptrw(), ds) : 0;
	ERR_FAIL_COND_V(blen != ds, ERR_FILE_CORRUPT);

	if (ds) {
		// CFB decrypts with the encryption key schedule.
		CryptoCore::AESCipher cipher;
		cipher.set_encryption_key(key.ptr(), 256);
		Vector<uint8_t> running_iv = iv;
		cipher.cfb_decrypt(ds, running_iv.ptrw(), data.ptr(), data.ptrw());
	}
	data.resize(length);

	unsigned char hash[16];
	ERR_FAIL_COND_V(CryptoCore::md5(data.ptr(), data.size(), hash) != OK, ERR_BUG);
	if (unlikely(String::md5_hex(hash) != String::md5_hex(md5d))) {
		// A wrong key and a damaged file look the same from here.
		err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"String::md5(hash) != String::md5(md5d)\" is true. Returning: ERR_FILE_CORRUPT",
				"The MD5 sum of the decrypted file does not match the expected value. It could be that the file is corrupt, or that the provided decryption key is invalid.");
		return ERR_FILE_CORRUPT;
	}

	file = p_base;
	return OK;
}

Error FileAccessEncrypted::open_and_parse_password(Ref<FileAccess> p_base, const String &p_key, Mode p_mode) {
	String cs = p_key.md5_text();
	ERR_FAIL_COND_V(cs.length() != 32, ERR_INVALID_PARAMETER);
	Vector<uint8_t> key_md5;
	key_md5.resize(32);
	uint8_t *w = key_md5.ptrw();
	for (int i = 0; i < 32; i++) {
		w[i] = (uint8_t)cs[i];
	}
	return open_and_parse(p_base, key_md5, p_mode, true, Vector<uint8_t>());
}

void FileAccessEncrypted::release_iv_generator() {
	if (iv_generator) {
		memdelete(iv_generator);
		iv_generator = nullptr;
	}
}

void FileAccessEncrypted::_close() {
	if (file.is_null()) {
		return;
	}

	if (writing) {
		unsigned char hash[16];
		ERR_FAIL_COND(CryptoCore::md5(data.ptr(), data.size(), hash) != OK);

		const uint64_t len = round_up_to_block(data.size());
		Vector<uint8_t> compressed;
		compressed.resize(len);
		if (len) {
			memset(compressed.ptrw(), 0, len);
			memcpy(compressed.ptrw(), data.ptr(), data.size());
		}

		if (use_magic) {
			file->store_32(ENCRYPTED_HEADER_MAGIC);
		}
		file->store_buffer(hash, 16);
		file->store_64(data.size());
		file->store_buffer(iv.ptr(), 16);

		if (len) {
			CryptoCore::AESCipher cipher;
			cipher.set_encryption_key(key.ptr(), 256);
			Vector<uint8_t> running_iv = iv;
			cipher.cfb_encrypt(len, running_iv.ptrw(), compressed.ptr(), compressed.ptrw());
			file->store_buffer(compressed.ptr(), len);
		}
		data.clear();
	}

	file.unref();
}

Error FileAccessEncrypted::open_internal(const String &, int) {
	return OK;
}

bool FileAccessEncrypted::is_open() const {
	return file.is_valid();
}

String FileAccessEncrypted::get_path() const {
	if (file.is_valid()) {
		return file->get_path();
	}
	return "";
}

String FileAccessEncrypted::get_path_absolute() const {
	if (file.is_valid()) {
		return file->get_path_absolute();
	}
	return "";
}

void FileAccessEncrypted::seek(uint64_t p_position) {
	if (p_position > get_length()) {
		p_position = get_length();
	}
	pos = p_position;
	eofn = false;
}

void FileAccessEncrypted::seek_end(int64_t p_position) {
	seek(get_length() + p_position);
}

uint64_t FileAccessEncrypted::get_position() const {
	return pos;
}

uint64_t FileAccessEncrypted::get_length() const {
	return data.size();
}

bool FileAccessEncrypted::eof_reached() const {
	return eofn;
}

uint64_t FileAccessEncrypted::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(writing, -1, "File has not been opened in read mode.");
	if (!p_length) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, -1);

	const uint64_t available = data.size() - pos;
	const uint64_t to_copy = p_length < available ? p_length : available;
	if (to_copy) {
		memcpy(p_dst, data.ptr() + pos, to_copy);
		pos += to_copy;
	}
	if (to_copy < p_length) {
		eofn = true;
	}
	return to_copy;
}

Error FileAccessEncrypted::get_error() const {
	return eofn ? ERR_FILE_EOF : OK;
}

Error FileAccessEncrypted::resize(int64_t) {
	return ERR_UNAVAILABLE;
}

bool FileAccessEncrypted::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(!writing, false, "File has not been opened in write mode.");
	if (!p_length) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);

	if (pos + p_length >= (uint64_t)data.size()) {
		ERR_FAIL_COND_V(data.resize(pos + p_length) != OK, false);
	}
	memcpy(data.ptrw() + pos, p_src, p_length);
	pos += p_length;
	return true;
}

void FileAccessEncrypted::flush() {
	ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
	// The content reaches the base file only when closed.
}

void FileAccessEncrypted::close() {
	_close();
}

bool FileAccessEncrypted::file_exists(const String &p_name) {
	Ref<FileAccess> fa = FileAccess::open(p_name, FileAccess::READ);
	return fa.is_valid();
}

uint64_t FileAccessEncrypted::_get_modified_time(const String &p_file) {
	if (file.is_valid()) {
		return FileAccess::get_modified_time(p_file);
	}
	return 0;
}

uint64_t FileAccessEncrypted::_get_access_time(const String &p_file) {
	if (file.is_valid()) {
		return FileAccess::get_access_time(p_file);
	}
	return 0;
}

int64_t FileAccessEncrypted::_get_size(const String &p_file) {
	if (file.is_valid()) {
		return FileAccess::get_size(p_file);
	}
	return -1;
}

BitField<FileAccess::UnixPermissionFlags> FileAccessEncrypted::_get_unix_permissions(const String &p_file) {
	if (file.is_valid()) {
		return FileAccess::get_unix_permissions(p_file);
	}
	return 0;
}

Error FileAccessEncrypted::_set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) {
	if (file.is_valid()) {
		return FileAccess::set_unix_permissions(p_file, p_permissions);
	}
	return FAILED;
}

bool FileAccessEncrypted::_get_hidden_attribute(const String &p_file) {
	if (file.is_valid()) {
		return FileAccess::get_hidden_attribute(p_file);
	}
	return false;
}

Error FileAccessEncrypted::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	if (file.is_valid()) {
		return FileAccess::set_hidden_attribute(p_file, p_hidden);
	}
	return FAILED;
}

bool FileAccessEncrypted::_get_read_only_attribute(const String &p_file) {
	if (file.is_valid()) {
		return FileAccess::get_read_only_attribute(p_file);
	}
	return false;
}

Error FileAccessEncrypted::_set_read_only_attribute(const String &p_file, bool p_ro) {
	if (file.is_valid()) {
		return FileAccess::set_read_only_attribute(p_file, p_ro);
	}
	return FAILED;
}

FileAccessEncrypted::~FileAccessEncrypted() {
	_close();
}
