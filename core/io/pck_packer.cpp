#include "core/io/pck_packer.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/object/class_db.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

static String _target_path(const String &p_target_path) {
	String path = p_target_path.simplify_path();
	if (path.begins_with("res://")) {
		path = path.substr(6);
	}
	return path;
}

static int _hex_value(char32_t p_c) {
	if (p_c >= '0' && p_c <= '9') {
		return p_c - '0';
	}
	if (p_c >= 'a' && p_c <= 'f') {
		return p_c - 'a' + 10;
	}
	return 0;
}

void PCKPacker::_pad() {
	const uint64_t rem = file->get_position() % alignment;
	if (rem != 0) {
		for (uint64_t i = 0; i < alignment - rem; i++) {
			file->store_8(0);
		}
	}
}

void PCKPacker::_bind_methods() {
	ClassDB::bind_method(make_method_definition("pck_start", "pck_path", "alignment", "key", "encrypt_directory"), &PCKPacker::pck_start, 32, String("0000000000000000000000000000000000000000000000000000000000000000"), false);
	ClassDB::bind_method(make_method_definition("add_file", "target_path", "source_path", "encrypt"), &PCKPacker::add_file, false);
	ClassDB::bind_method(make_method_definition("add_file_from_buffer", "target_path", "data", "encrypt"), &PCKPacker::add_file_from_buffer, false);
	ClassDB::bind_method(make_method_definition("add_file_removal", "target_path"), &PCKPacker::add_file_removal);
	ClassDB::bind_method(make_method_definition("flush", "verbose"), &PCKPacker::flush, false);
}

Error PCKPacker::pck_start(const String &p_pck_path, int p_alignment, const String &p_key, bool p_encrypt_directory) {
	ERR_FAIL_COND_V_MSG((p_key.is_empty() || !p_key.is_valid_hex_number(false) || p_key.length() != 64), ERR_CANT_CREATE, "Invalid Encryption Key (must be 64 characters long).");
	ERR_FAIL_COND_V_MSG(p_alignment <= 0, ERR_CANT_CREATE, "Invalid alignment, must be greater then 0.");

	const String _key = p_key.to_lower();
	key.resize(32);
	for (int i = 0; i < 32; i++) {
		key.write[i] = (uint8_t)(16 * _hex_value(_key[i * 2]) + _hex_value(_key[i * 2 + 1]));
	}
	enc_dir = p_encrypt_directory;

	file = FileAccess::open(p_pck_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_CANT_CREATE, vformat("Can't open file to write: '%s'.", String(p_pck_path)));

	alignment = p_alignment;

	file->store_32(PACK_HEADER_MAGIC);
	file->store_32(PACK_FORMAT_VERSION);
	file->store_32(4);
	file->store_32(7);
	file->store_32(2);

	uint32_t pack_flags = PACK_FLAG_RELATIVE_BASE;
	if (enc_dir) {
		pack_flags |= PACK_FLAG_DIR_ENCRYPTED;
	}
	file->store_32(pack_flags);

	file_base_ofs = file->get_position();
	file->store_64(0);
	dir_base_ofs = file->get_position();
	file->store_64(0);

	for (int i = 0; i < 16; i++) {
		file->store_32(0);
	}

	_pad();

	file_base = file->get_position();
	file->seek(file_base_ofs);
	file->store_64(file_base);
	file->seek(file_base);

	files.clear();
	return OK;
}

Error PCKPacker::add_file_removal(const String &p_target_path) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");

	PackerFileRecord pf;
	pf.path = _target_path(p_target_path);
	pf.ofs = file->get_position();
	pf.size = 0;
	pf.removal = true;
	pf.md5.resize(16);
	pf.md5.fill(0);

	files.push_back(pf);
	return OK;
}

Error PCKPacker::add_file_from_buffer(const String &p_target_path, const Vector<uint8_t> &p_data, bool p_encrypt) {
	return _add_file(p_target_path, "<PackedByteArray>", p_data, p_encrypt);
}

Error PCKPacker::add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");

	Ref<FileAccess> f = FileAccess::open(p_source_path, FileAccess::READ);
	if (f.is_null()) {
		return ERR_FILE_CANT_OPEN;
	}

	Vector<uint8_t> data;
	data.resize(f->get_length());
	if (!data.is_empty()) {
		f->get_buffer(data.ptrw(), data.size());
	}
	return _add_file(p_target_path, p_source_path, data, p_encrypt);
}

Error PCKPacker::_add_file(const String &p_target_path, const String &p_source_path, const Vector<uint8_t> &p_data, bool p_encrypt) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");

	PackerFileRecord pf;
	pf.path = _target_path(p_target_path);
	pf.src_path = p_source_path;
	pf.ofs = file->get_position();
	pf.size = p_data.size();
	pf.md5.resize(16);
	CryptoCore::md5(p_data.ptr(), p_data.size(), pf.md5.ptrw());
	pf.encrypted = p_encrypt;

	Ref<FileAccess> ftmp = file;
	Ref<FileAccessEncrypted> fae;
	if (p_encrypt) {
		fae.instantiate();
		ERR_FAIL_COND_V(fae.is_null(), ERR_CANT_CREATE);

		const Error err = fae->open_and_parse(file, key, FileAccessEncrypted::WRITE_ENCRYPT, false, Vector<uint8_t>());
		ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
		ftmp = fae;
	}

	ftmp->store_buffer(p_data.ptr(), p_data.size());

	if (fae.is_valid()) {
		// Releasing the writer writes its container at the record's offset.
		ftmp.unref();
		fae.unref();
	}

	_pad();

	files.push_back(pf);
	return OK;
}

Error PCKPacker::flush(bool p_verbose) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");

	_pad();

	const uint64_t dir_offset = file->get_position();
	file->seek(dir_base_ofs);
	file->store_64(dir_offset);
	file->seek(dir_offset);

	file->store_32(files.size());

	Ref<FileAccess> fhead = file;
	Ref<FileAccessEncrypted> fae;
	if (enc_dir) {
		fae.instantiate();
		ERR_FAIL_COND_V(fae.is_null(), ERR_CANT_CREATE);

		const Error err = fae->open_and_parse(file, key, FileAccessEncrypted::WRITE_ENCRYPT, false, Vector<uint8_t>());
		ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
		fhead = fae;
	}

	const int count = files.size();
	for (int i = 0; i < count; i++) {
		const PackerFileRecord &pf = files[i];
		const CharBuffer utf8 = pf.path.to_utf8();
		const uint32_t string_len = utf8.length();
		const uint32_t pad = (string_len % 4) ? 4 - (string_len % 4) : 0;

		fhead->store_32(string_len + pad);
		fhead->store_buffer((const uint8_t *)utf8.get_data(), string_len);
		for (uint32_t j = 0; j < pad; j++) {
			fhead->store_8(0);
		}

		fhead->store_64(pf.ofs - file_base);
		fhead->store_64(pf.size);
		fhead->store_buffer(pf.md5.ptr(), 16);

		uint32_t flags = 0;
		if (pf.encrypted) {
			flags |= ENTRY_FLAG_ENCRYPTED;
		}
		if (pf.removal) {
			flags |= ENTRY_FLAG_REMOVAL;
		}
		fhead->store_32(flags);

		if (p_verbose) {
			const int percent = (int)((float)(i + 1) / (float)count * 100.0f);
			print_line_text(vformat("[%d/%d - %d%%] PCKPacker flush: %s -> %s", i + 1, count, percent, pf.src_path, pf.path));
		}
	}

	if (fae.is_valid()) {
		fhead.unref();
		fae.unref();
	}

	file.unref();
	return OK;
}

PCKPacker::~PCKPacker() {
	if (file.is_valid()) {
		flush();
	}
}
