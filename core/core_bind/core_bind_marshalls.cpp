#include "core/core_bind/core_bind_marshalls.h"

#include "core/crypto/crypto_core.h"
#include "core/io/marshalls.h"
#include "core/object/class_db.h"

namespace CoreBind {

Marshalls::Marshalls() {
	singleton = this;
}

Marshalls::~Marshalls() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

String Marshalls::variant_to_base64(const Variant &p_var, bool p_full_objects) {
	int len;
	Error err = encode_variant(p_var, nullptr, len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, "", "Error when trying to encode Variant.");

	Vector<uint8_t> buff;
	buff.resize(len);
	uint8_t *w = buff.ptrw();

	err = encode_variant(p_var, &w[0], len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, "", "Error when trying to encode Variant.");

	String ret = CryptoCore::base64_encode_text(&w[0], len);
	ERR_FAIL_COND_V(ret.is_empty(), ret);

	return ret;
}

Variant Marshalls::base64_to_variant(const String &p_str, bool p_allow_objects) {
	int strlen = p_str.length();
	CharBuffer cstr = p_str.to_ascii();

	Vector<uint8_t> buf;
	buf.resize(strlen / 4 * 3 + 1);
	uint8_t *w = buf.ptrw();

	size_t len = 0;
	ERR_FAIL_COND_V(CryptoCore::b64_decode(&w[0], buf.size(), &len, (unsigned char *)cstr.get_data(), strlen) != OK, Variant());

	Variant v;
	Error err = decode_variant(v, &w[0], (int)len, nullptr, p_allow_objects);
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");

	return v;
}

String Marshalls::raw_to_base64(const Vector<uint8_t> &p_arr) {
	String ret = CryptoCore::base64_encode_text(p_arr.ptr(), p_arr.size());
	ERR_FAIL_COND_V(ret.is_empty(), ret);
	return ret;
}

Vector<uint8_t> Marshalls::base64_to_raw(const String &p_str) {
	int strlen = p_str.length();
	CharBuffer cstr = p_str.to_ascii();

	size_t arr_len = 0;
	Vector<uint8_t> buf;
	{
		buf.resize(strlen / 4 * 3 + 1);
		uint8_t *w = buf.ptrw();

		ERR_FAIL_COND_V(CryptoCore::b64_decode(&w[0], buf.size(), &arr_len, (unsigned char *)cstr.get_data(), strlen) != OK, Vector<uint8_t>());
	}
	buf.resize(arr_len);

	return buf;
}

String Marshalls::utf8_to_base64(const String &p_str) {
	if (p_str.is_empty()) {
		return String();
	}

	CharBuffer cstr = p_str.to_utf8();
	String ret = CryptoCore::base64_encode_text((const uint8_t *)cstr.get_data(), cstr.length());
	ERR_FAIL_COND_V(ret.is_empty(), ret);
	return ret;
}

String Marshalls::base64_to_utf8(const String &p_str) {
	int strlen = p_str.length();
	CharBuffer cstr = p_str.to_ascii();

	Vector<uint8_t> buf;
	buf.resize(strlen / 4 * 3 + 1 + 1);
	uint8_t *w = buf.ptrw();

	size_t len = 0;
	ERR_FAIL_COND_V(CryptoCore::b64_decode(&w[0], buf.size(), &len, (unsigned char *)cstr.get_data(), strlen) != OK, String());

	w[len] = 0;
	String ret;
	ret.append_utf8((const char *)&w[0]);

	return ret;
}

void Marshalls::_bind_methods() {
	::ClassDB::bind_method(make_method_definition("variant_to_base64", "variant", "full_objects"), &Marshalls::variant_to_base64, false);
	::ClassDB::bind_method(make_method_definition("base64_to_variant", "base64_str", "allow_objects"), &Marshalls::base64_to_variant, false);

	::ClassDB::bind_method(make_method_definition("raw_to_base64", "array"), &Marshalls::raw_to_base64);
	::ClassDB::bind_method(make_method_definition("base64_to_raw", "base64_str"), &Marshalls::base64_to_raw);

	::ClassDB::bind_method(make_method_definition("utf8_to_base64", "utf8_str"), &Marshalls::utf8_to_base64);
	::ClassDB::bind_method(make_method_definition("base64_to_utf8", "base64_str"), &Marshalls::base64_to_utf8);
}

} // namespace CoreBind
