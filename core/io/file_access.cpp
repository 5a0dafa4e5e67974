#include "core/io/file_access.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access_compressed.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/io/marshalls.h"
#include "core/os/os.h"
#include "core/string/char_buffer.h"
#include "core/variant/variant.h"

#include <mbedtls/md5.h>
#include <mbedtls/sha256.h>

#include <bit>
#include <cstring>
#include <ctime>

// ---- Byte order ----

template <typename T>
static _FORCE_INLINE_ T _to_file_order(T p_value, bool p_big_endian) {
	constexpr bool host_big = std::endian::native == std::endian::big;
	if (p_big_endian == host_big) {
		return p_value;
	}
	if constexpr (sizeof(T) == 2) {
		return __builtin_bswap16(p_value);
	} else if constexpr (sizeof(T) == 4) {
		return __builtin_bswap32(p_value);
	} else {
		return __builtin_bswap64(p_value);
	}
}

// binary16 to binary32, exactly: subnormal halves become normal floats.
static float _half_to_float(uint16_t p_half) {
	const uint32_t sign = (uint32_t)(p_half & 0x8000) << 16;
	uint32_t exponent = (p_half >> 10) & 0x1f;
	uint32_t mantissa = p_half & 0x3ff;
	uint32_t bits;
	if (exponent == 0) {
		if (mantissa == 0) {
			bits = sign;
		} else {
			exponent = 127 - 15 + 1;
			while (!(mantissa & 0x400)) {
				mantissa <<= 1;
				exponent--;
			}
			mantissa &= 0x3ff;
			bits = sign | (exponent << 23) | (mantissa << 13);
		}
	} else if (exponent == 31) {
		bits = sign | 0x7f800000 | (mantissa << 13);
	} else {
		bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
	}
	return std::bit_cast<float>(bits);
}

// binary32 to binary16: the mantissa is truncated; magnitudes from 65536 up
// become infinities and those below 2^-14 a positive zero.
static uint16_t _float_to_half(float p_value) {
	const uint32_t bits = std::bit_cast<uint32_t>(p_value);
	const uint32_t sign = bits >> 31;
	const uint32_t exponent = (bits >> 23) & 0xff;
	const uint32_t mantissa = bits & 0x7fffff;
	if (exponent >= 143) {
		uint16_t half = (uint16_t)((sign << 15) | 0x7c00);
		if (exponent == 255 && mantissa != 0) {
			half |= 0x3ff;
		}
		return half;
	}
	if (exponent >= 113) {
		return (uint16_t)((sign << 15) | ((exponent - 112) << 10) | (mantissa >> 13));
	}
	return 0;
}

static String _decode_utf8(const uint8_t *p_bytes, int64_t p_length) {
	String text;
	if (p_length > 0) {
		text.append_utf8((const char *)p_bytes, (int)p_length);
	}
	return text;
}

// ---- Life cycle and factory ----

FileAccess::~FileAccess() {
	_delete_temp();
}

void FileAccess::_delete_temp() {
	if (!_is_temp || _temp_keep_after_free) {
		return;
	}
	if (!FileAccess::exists(_temp_path)) {
		return;
	}
	DirAccess::remove_absolute(_temp_path);
}

void FileAccess::set_access_type(AccessType p_access) {
	_access_type = p_access;
}

Ref<FileAccess> FileAccess::create(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, nullptr);
	ERR_FAIL_NULL_V(create_func[p_access], nullptr);

	Ref<FileAccess> ret = create_func[p_access]();
	ret->set_access_type(p_access);
	return ret;
}

Ref<FileAccess> FileAccess::create_for_path(const String &p_path) {
	if (p_path.begins_with("res://") || p_path.begins_with("uid://")) {
		return create(ACCESS_RESOURCES);
	} else if (p_path.begins_with("user://")) {
		return create(ACCESS_USERDATA);
	} else if (p_path.begins_with("pipe://")) {
		return create(ACCESS_PIPE);
	}
	return create(ACCESS_FILESYSTEM);
}

FileAccess::CreateFunc FileAccess::get_create_func(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, nullptr);
	return create_func[p_access];
}

Ref<FileAccess> FileAccess::open(const String &p_path, int p_mode_flags, Error *r_error) {
	// Mounted packs answer reads first; writes and opens that skip packs
	// (a sparse pack's own data files) go to the platform access.
	PackRegistry *packs = PackRegistry::get_singleton();
	if (packs && !packs->disabled && p_mode_flags == READ && packs->has_file(p_path)) {
		Ref<FileAccess> packed = packs->open_file(p_path);
		const bool opened = packed.is_valid() && packed->is_open();
		if (r_error) {
			*r_error = opened ? OK : ERR_FILE_CANT_OPEN;
		}
		return opened ? packed : Ref<FileAccess>();
	}

	Ref<FileAccess> ret = create_for_path(p_path);
	if (ret.is_null()) {
		if (r_error) {
			*r_error = ERR_CANT_CREATE;
		}
		return Ref<FileAccess>();
	}
	const Error err = ret->open_internal(p_path, p_mode_flags & ~BYPASS_PACK);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		ret.unref();
	}
	return ret;
}

Ref<FileAccess> FileAccess::open_compressed(const String &p_path, int p_mode_flags, CompressionMode p_compress_mode, Error *r_error) {
	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	fac->setup_format("NCPF", (Compression::Mode)p_compress_mode, 4096);
	// Opened through the base so that the protected opening is reachable.
	Ref<FileAccess> ret = fac;
	const Error err = ret->open_internal(p_path, p_mode_flags);
	last_open_error = err;
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		ret.unref();
	}
	return ret;
}

thread_local Error FileAccess::last_open_error = OK;

Ref<FileAccess> FileAccess::open_encrypted(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv) {
	Ref<FileAccess> f = open(p_path, p_mode_flags, &last_open_error);
	if (last_open_error != OK || f.is_null()) {
		return Ref<FileAccess>();
	}

	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	last_open_error = fae->open_and_parse(f, p_key, (p_mode_flags == WRITE) ? FileAccessEncrypted::WRITE_ENCRYPT : FileAccessEncrypted::READ_DECRYPT, true, p_iv);
	if (last_open_error != OK) {
		return Ref<FileAccess>();
	}
	return fae;
}

Ref<FileAccess> FileAccess::open_encrypted_with_pass(const String &p_path, ModeFlags p_mode_flags, const String &p_pass) {
	Ref<FileAccess> f = open(p_path, p_mode_flags, &last_open_error);
	if (last_open_error != OK || f.is_null()) {
		return Ref<FileAccess>();
	}

	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	last_open_error = fae->open_and_parse_password(f, p_pass, (p_mode_flags == WRITE) ? FileAccessEncrypted::WRITE_ENCRYPT : FileAccessEncrypted::READ_DECRYPT);
	if (last_open_error != OK) {
		return Ref<FileAccess>();
	}
	return fae;
}

Error FileAccess::get_open_error() {
	return last_open_error;
}

bool FileAccess::exists(const String &p_name) {
	PackRegistry *packs = PackRegistry::get_singleton();
	if (packs && !packs->disabled && packs->has_file(p_name)) {
		return true;
	}
	Ref<FileAccess> f = create_for_path(p_name);
	if (f.is_null()) {
		return false;
	}
	return f->file_exists(p_name);
}

Error FileAccess::reopen(const String &p_path, int p_mode_flags) {
	return open_internal(p_path, p_mode_flags);
}

String FileAccess::fix_path(const String &p_path) const {
	const String r_path = p_path.replace("\\", "/");

	switch (_access_type) {
		case ACCESS_RESOURCES: {
			const ProjectSettings *settings = ProjectSettings::get_singleton();
			// "uid://" paths resolve through the resource UID registry once it
			// exists; until then they are passed on unchanged.
			if (settings && r_path.begins_with("res://")) {
				const String resource_path = settings->get_resource_root();
				if (!resource_path.is_empty()) {
					return r_path.replace("res:/", resource_path);
				}
				return r_path.replace("res://", "");
			}
		} break;
		case ACCESS_USERDATA: {
			if (r_path.begins_with("user://")) {
				const String data_dir = OS::get_singleton() ? OS::get_singleton()->get_user_data_dir() : String();
				if (!data_dir.is_empty()) {
					return r_path.replace("user:/", data_dir);
				}
				return r_path.replace("user://", "");
			}
		} break;
		default:
			break;
	}
	return r_path;
}

// ---- Extended attributes: only the platform access has them ----

Vector<uint8_t> FileAccess::_get_extended_attribute([[maybe_unused]] const String &p_file, [[maybe_unused]] const String &p_attribute_name) {
	return Vector<uint8_t>();
}

Error FileAccess::_set_extended_attribute([[maybe_unused]] const String &p_file, [[maybe_unused]] const String &p_attribute_name, [[maybe_unused]] const Vector<uint8_t> &p_data) {
	return ERR_UNAVAILABLE;
}

Error FileAccess::_remove_extended_attribute([[maybe_unused]] const String &p_file, [[maybe_unused]] const String &p_attribute_name) {
	return ERR_UNAVAILABLE;
}

Vector<String> FileAccess::_get_extended_attributes_list([[maybe_unused]] const String &p_file) {
	return Vector<String>();
}

// ---- Typed reads ----

uint8_t FileAccess::get_8() const {
	uint8_t data = 0;
	get_buffer(&data, sizeof(uint8_t));
	return data;
}

uint16_t FileAccess::get_16() const {
	uint16_t data = 0;
	get_buffer(reinterpret_cast<uint8_t *>(&data), sizeof(uint16_t));
	return _to_file_order(data, big_endian);
}

uint32_t FileAccess::get_32() const {
	uint32_t data = 0;
	get_buffer(reinterpret_cast<uint8_t *>(&data), sizeof(uint32_t));
	return _to_file_order(data, big_endian);
}

uint64_t FileAccess::get_64() const {
	uint64_t data = 0;
	get_buffer(reinterpret_cast<uint8_t *>(&data), sizeof(uint64_t));
	return _to_file_order(data, big_endian);
}

float FileAccess::get_half() const {
	return _half_to_float(get_16());
}

float FileAccess::get_float() const {
	return std::bit_cast<float>(get_32());
}

double FileAccess::get_double() const {
	return std::bit_cast<double>(get_64());
}

real_t FileAccess::get_real() const {
	if (reals_are_double) {
		return (real_t)get_double();
	}
	return get_float();
}

// ---- Lines and tokens ----

namespace {

// Collects the bytes of one line: inline storage first, the heap only for
// long lines.
class LineBuffer {
	uint8_t inline_data[256];
	Vector<uint8_t> heap_data;
	uint8_t *data = inline_data;
	uint64_t capacity = sizeof(inline_data);
	uint64_t written = 0;

	bool grow() {
		const uint64_t needed = written + 1;
		uint64_t new_capacity = 1;
		while (new_capacity < needed) {
			new_capacity <<= 1;
		}
		if (heap_data.resize((int64_t)new_capacity) == OK) {
			if (data == inline_data) {
				memcpy(heap_data.ptrw(), inline_data, written);
			}
			data = heap_data.ptrw();
			capacity = new_capacity;
		}
		ERR_FAIL_COND_V(written >= capacity, false);
		return true;
	}

public:
	void push_back(uint8_t p_byte) {
		if (written >= capacity) {
			ERR_FAIL_COND(!grow());
		}
		data[written++] = p_byte;
	}

	String decode() const { return _decode_utf8(data, (int64_t)written); }
};

} // namespace

String FileAccess::get_line() const {
	LineBuffer line;
	uint8_t c = get_8();
	if (eof_reached()) {
		return String();
	}

	while (true) {
		if (c == '\n' || c == '\0') {
			break;
		}
		if (c == '\r') {
			// A CR LF pair ends the line as one terminator; after a lone CR
			// the byte that followed is left for the next read.
			const uint64_t position = get_position();
			const uint8_t next = get_8();
			if (next != '\n') {
				const_cast<FileAccess *>(this)->seek(position - 1);
				get_8();
			}
			break;
		}
		if (get_error() != OK) {
			break;
		}
		line.push_back(c);
		c = get_8();
		if (eof_reached()) {
			break;
		}
	}
	return line.decode();
}

String FileAccess::get_next_token() const {
	LineBuffer token;
	bool collected = false;
	uint8_t c = get_8();
	if (eof_reached()) {
		return String();
	}

	while (true) {
		if (c > ' ') {
			token.push_back(c);
			collected = true;
		} else if (collected) {
			break;
		}
		c = get_8();
		if (eof_reached()) {
			break;
		}
	}
	return token.decode();
}

Vector<String> FileAccess::get_csv_line(const String &p_delim) const {
	ERR_FAIL_COND_V_MSG(p_delim.length() != 1, Vector<String>(), "Only single character delimiters are supported to parse CSV lines.");
	ERR_FAIL_COND_V_MSG(p_delim[0] == '"', Vector<String>(), "The double quotation mark character (\") is not supported as a delimiter for CSV lines.");

	// A record runs on over line breaks while a quoted field is open.
	String line;
	int quote_count = 0;
	do {
		if (eof_reached()) {
			break;
		}
		line += get_line() + "\n";
		quote_count = 0;
		for (int i = 0; i < line.length(); i++) {
			if (line[i] == '"') {
				quote_count++;
			}
		}
	} while (quote_count % 2);

	if (!line.is_empty()) {
		line = line.substr(0, line.length() - 1);
	}

	Vector<String> strings;
	bool in_quote = false;
	String current;
	const char32_t delim = p_delim[0];
	for (int i = 0; i < line.length(); i++) {
		const char32_t c = line[i];
		if (!in_quote && c == delim) {
			strings.push_back(current);
			current = String();
		} else if (c == '"') {
			if (in_quote && line[i + 1] == '"') {
				current += '"';
				i++;
			} else {
				in_quote = !in_quote;
			}
		} else {
			current += c;
		}
	}

	if (in_quote) {
		WARN_PRINT(vformat("Reached end of file before closing '\"' in CSV file '%s'.", get_path()));
	}

	strings.push_back(current);
	return strings;
}

String FileAccess::get_as_utf8_string() const {
	const uint64_t len = get_length();
	Vector<uint8_t> buffer;
	buffer.resize((int64_t)len + 1);

	const uint64_t r = get_buffer(buffer.ptrw(), len);
	ERR_FAIL_COND_V(r != len, String());

	return _decode_utf8(buffer.ptr(), (int64_t)len);
}

// ---- Typed writes ----

bool FileAccess::store_8(uint8_t p_dest) {
	return store_buffer(&p_dest, sizeof(uint8_t));
}

bool FileAccess::store_16(uint16_t p_dest) {
	const uint16_t data = _to_file_order(p_dest, big_endian);
	return store_buffer(reinterpret_cast<const uint8_t *>(&data), sizeof(uint16_t));
}

bool FileAccess::store_32(uint32_t p_dest) {
	const uint32_t data = _to_file_order(p_dest, big_endian);
	return store_buffer(reinterpret_cast<const uint8_t *>(&data), sizeof(uint32_t));
}

bool FileAccess::store_64(uint64_t p_dest) {
	const uint64_t data = _to_file_order(p_dest, big_endian);
	return store_buffer(reinterpret_cast<const uint8_t *>(&data), sizeof(uint64_t));
}

bool FileAccess::store_half(float p_dest) {
	return store_16(_float_to_half(p_dest));
}

bool FileAccess::store_float(float p_dest) {
	return store_32(std::bit_cast<uint32_t>(p_dest));
}

bool FileAccess::store_double(double p_dest) {
	return store_64(std::bit_cast<uint64_t>(p_dest));
}

bool FileAccess::store_real(real_t p_real) {
	// Reals are 32-bit in this build, whatever the file's readers expect.
	return store_float((float)p_real);
}

bool FileAccess::store_string(const String &p_string) {
	if (p_string.is_empty()) {
		return true;
	}
	const CharBuffer cs = p_string.to_utf8();
	return store_buffer(reinterpret_cast<const uint8_t *>(cs.get_data()), (uint64_t)cs.length());
}

bool FileAccess::store_line(const String &p_line) {
	return store_string(p_line) && store_8('\n');
}

bool FileAccess::store_csv_line(const Vector<String> &p_values, const String &p_delim) {
	ERR_FAIL_COND_V(p_delim.length() != 1, false);

	String line;
	const int size = p_values.size();
	for (int i = 0; i < size; ++i) {
		String value = p_values[i];
		if (value.find_char('"') != -1 || value.find(p_delim) != -1 || value.find_char('\n') != -1) {
			value = "\"" + value.replace("\"", "\"\"") + "\"";
		}
		if (i < size - 1) {
			value += p_delim;
		}
		line += value;
	}
	return store_line(line);
}

bool FileAccess::store_pascal_string(const String &p_string) {
	const CharBuffer cs = p_string.to_utf8();
	return store_32((uint32_t)cs.length()) && store_buffer(reinterpret_cast<const uint8_t *>(cs.get_data()), (uint64_t)cs.length());
}

String FileAccess::get_pascal_string() {
	const uint32_t length = get_32();
	Vector<uint8_t> buffer;
	buffer.resize((int64_t)length + 1);
	uint64_t read = get_buffer(buffer.ptrw(), length);
	if (read > length) {
		// The all-ones count of a failed read.
		read = 0;
	}
	return _decode_utf8(buffer.ptr(), (int64_t)read);
}

// ---- Variants ----

Variant FileAccess::get_var(bool p_allow_objects) const {
	const uint32_t len = get_32();
	Vector<uint8_t> buff;
	buff.resize((int64_t)len);
	uint64_t read = get_buffer(buff.ptrw(), len);
	if (read > len) {
		read = 0; // The all-ones count of a failed read.
	}
	buff.resize((int64_t)read);
	ERR_FAIL_COND_V((uint32_t)buff.size() != len, Variant());

	Variant v;
	const Error err = decode_variant(v, buff.ptr(), buff.size(), nullptr, p_allow_objects);
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
	return v;
}

bool FileAccess::store_var(const Variant &p_var, bool p_full_objects) {
	// Measured first: nothing is written unless the value encodes.
	int len;
	Error err = encode_variant(p_var, nullptr, len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, false, "Error when trying to encode Variant.");

	Vector<uint8_t> buff;
	buff.resize(len);
	err = encode_variant(p_var, buff.ptrw(), len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, false, "Error when trying to encode Variant.");

	if (!store_32((uint32_t)len)) {
		return false;
	}
	return len == 0 || store_buffer(buff.ptr(), (uint64_t)len);
}

// ---- Whole files ----

Vector<uint8_t> FileAccess::get_file_as_bytes(const String &p_path, Error *r_error) {
	Ref<FileAccess> f = FileAccess::open(p_path, READ, r_error);
	if (f.is_null()) {
		if (r_error) { // The caller reports.
			return Vector<uint8_t>();
		}
		ERR_FAIL_V_MSG(Vector<uint8_t>(), vformat("Can't open file from path '%s'.", String(p_path)));
	}
	Vector<uint8_t> data;
	data.resize((int64_t)f->get_length());
	f->get_buffer(data.ptrw(), (uint64_t)data.size());
	return data;
}

String FileAccess::get_file_as_string(const String &p_path, Error *r_error) {
	Error err;
	const Vector<uint8_t> array = get_file_as_bytes(p_path, &err);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		if (r_error) {
			return String();
		}
		ERR_FAIL_V_MSG(String(), vformat("Can't get file as string from path '%s'.", String(p_path)));
	}
	return _decode_utf8(array.ptr(), array.size());
}

// ---- Digests ----

// Feeds the file to p_update in blocks of up to 32768 bytes, stopping after
// a block shorter than 4096.
template <typename F>
static void _digest_file(const Ref<FileAccess> &p_file, F p_update) {
	unsigned char step[32768];
	while (true) {
		const uint64_t br = p_file->get_buffer(step, sizeof(step));
		if (br > sizeof(step)) {
			break; // A failed read.
		}
		if (br > 0) {
			p_update(step, (size_t)br);
		}
		if (br < 4096) {
			break;
		}
	}
}

String FileAccess::get_md5(const String &p_file) {
	Ref<FileAccess> f = FileAccess::open(p_file, READ);
	if (f.is_null()) {
		return String();
	}
	mbedtls_md5_context ctx;
	mbedtls_md5_init(&ctx);
	mbedtls_md5_starts_ret(&ctx);
	_digest_file(f, [&](const unsigned char *p_data, size_t p_len) { mbedtls_md5_update_ret(&ctx, p_data, p_len); });
	unsigned char hash[16];
	mbedtls_md5_finish_ret(&ctx, hash);
	mbedtls_md5_free(&ctx);
	return String::hex_encode_buffer(hash, 16);
}

String FileAccess::get_multiple_md5(const Vector<String> &p_file) {
	mbedtls_md5_context ctx;
	mbedtls_md5_init(&ctx);
	mbedtls_md5_starts_ret(&ctx);
	for (int i = 0; i < p_file.size(); i++) {
		Ref<FileAccess> f = FileAccess::open(p_file[i], READ);
		ERR_CONTINUE(f.is_null());
		_digest_file(f, [&](const unsigned char *p_data, size_t p_len) { mbedtls_md5_update_ret(&ctx, p_data, p_len); });
	}
	unsigned char hash[16];
	mbedtls_md5_finish_ret(&ctx, hash);
	mbedtls_md5_free(&ctx);
	return String::hex_encode_buffer(hash, 16);
}

String FileAccess::get_sha256(const String &p_file) {
	Ref<FileAccess> f = FileAccess::open(p_file, READ);
	if (f.is_null()) {
		return String();
	}
	mbedtls_sha256_context ctx;
	mbedtls_sha256_init(&ctx);
	mbedtls_sha256_starts_ret(&ctx, 0);
	_digest_file(f, [&](const unsigned char *p_data, size_t p_len) { mbedtls_sha256_update_ret(&ctx, p_data, p_len); });
	unsigned char hash[32];
	mbedtls_sha256_finish_ret(&ctx, hash);
	mbedtls_sha256_free(&ctx);
	return String::hex_encode_buffer(hash, 32);
}

// ---- Path attributes ----
// Files inside loaded packs answer neutrally once packs exist; every other
// path reaches the platform access.

uint64_t FileAccess::get_modified_time(const String &p_file) {
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), 0, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_modified_time(p_file);
}

uint64_t FileAccess::get_access_time(const String &p_file) {
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), 0, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_access_time(p_file);
}

int64_t FileAccess::get_size(const String &p_file) {
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), -1, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_size(p_file);
}

BitField<FileAccess::UnixPermissionFlags> FileAccess::get_unix_permissions(const String &p_file) {
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), 0, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_unix_permissions(p_file);
}

Error FileAccess::set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) {
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_set_unix_permissions(p_file, p_permissions);
}

bool FileAccess::get_hidden_attribute(const String &p_file) {
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), false, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_hidden_attribute(p_file);
}

Error FileAccess::set_hidden_attribute(const String &p_file, bool p_hidden) {
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_set_hidden_attribute(p_file, p_hidden);
}

bool FileAccess::get_read_only_attribute(const String &p_file) {
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), false, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_read_only_attribute(p_file);
}

Error FileAccess::set_read_only_attribute(const String &p_file, bool p_ro) {
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_set_read_only_attribute(p_file, p_ro);
}

Vector<uint8_t> FileAccess::get_extended_attribute(const String &p_file, const String &p_attribute_name) {
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), Vector<uint8_t>(), vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_extended_attribute(p_file, p_attribute_name);
}

String FileAccess::get_extended_attribute_string(const String &p_file, const String &p_attribute_name) {
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), String(), vformat("Cannot create FileAccess for path '%s'.", p_file));
	const Vector<uint8_t> data = fa->_get_extended_attribute(p_file, p_attribute_name);
	return _decode_utf8(data.ptr(), data.size());
}

Error FileAccess::set_extended_attribute(const String &p_file, const String &p_attribute_name, const Vector<uint8_t> &p_data) {
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_set_extended_attribute(p_file, p_attribute_name, p_data);
}

Error FileAccess::set_extended_attribute_string(const String &p_file, const String &p_attribute_name, const String &p_data) {
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	// The stored value keeps its terminating zero byte.
	const CharBuffer cs = p_data.to_utf8();
	Vector<uint8_t> data;
	data.resize(cs.length() + 1);
	memcpy(data.ptrw(), cs.get_data(), cs.length());
	data.ptrw()[cs.length()] = 0;
	return fa->_set_extended_attribute(p_file, p_attribute_name, data);
}

Error FileAccess::remove_extended_attribute(const String &p_file, const String &p_attribute_name) {
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_remove_extended_attribute(p_file, p_attribute_name);
}

Vector<String> FileAccess::get_extended_attributes_list(const String &p_file) {
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), Vector<String>(), vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_extended_attributes_list(p_file);
}

// ---- Temporary files ----

// The local date and time as YYYYMMDDhhmmss.
static String _local_time_stamp() {
	const time_t now = time(nullptr);
	struct tm local;
	localtime_r(&now, &local);
	char buf[32];
	strftime(buf, sizeof(buf), "%Y%m%d%H%M%S", &local);
	return String(buf);
}

Ref<FileAccess> FileAccess::create_temp(int p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep, Error *r_error) {
	Error dummy;
	Error &error = r_error ? *r_error : dummy;
	const String ERROR_COMMON_PREFIX = "Error while creating temporary file";

	if (!p_prefix.is_empty() && !p_prefix.is_valid_filename()) {
		error = ERR_FILE_BAD_PATH;
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: "%s" is not a valid prefix.)", ERROR_COMMON_PREFIX, p_prefix));
	}
	if (!p_extension.is_empty() && !p_extension.is_valid_filename()) {
		error = ERR_FILE_BAD_PATH;
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: "%s" is not a valid extension.)", ERROR_COMMON_PREFIX, p_extension));
	}

	const String temp_dir = OS::get_singleton() ? OS::get_singleton()->get_temp_dir() : String(".");
	String extension = p_extension;
	if (extension.begins_with(".")) {
		extension = extension.substr(1);
	}

	String path;
	uint32_t i = 0;
	do {
		const uint64_t ticks = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
		String name = _local_time_stamp() + String::num_uint64(ticks);
		if (i > 0) {
			name += String::num_uint64(i);
		}
		if (!p_prefix.is_empty()) {
			name = p_prefix + "-" + name;
		}
		if (!extension.is_empty()) {
			name += "." + extension;
		}
		path = temp_dir.path_join(name);
		i++;
	} while (FileAccess::exists(path) || DirAccess::exists(path));

	// Created first, so that the caller's mode may be a reading one.
	error = OK;
	{
		Ref<FileAccess> temp = FileAccess::open(path, FileAccess::WRITE, &error);
		if (temp.is_null()) {
			ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: could not create "%s".)", ERROR_COMMON_PREFIX, path));
		}
		temp->flush();
	}

	Ref<FileAccess> ret = FileAccess::open(path, p_mode_flags, &error);
	if (ret.is_null()) {
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: could not open "%s".)", ERROR_COMMON_PREFIX, path));
	}

	ret->_is_temp = true;
	ret->_temp_keep_after_free = p_keep;
	ret->_temp_path = ret->get_path_absolute();
	error = OK;
	return ret;
}
