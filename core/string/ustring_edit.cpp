#include "core/string/ustring.h"

#include "core/error/error_macros.h"
#include "core/templates/local_vector.h"

#include <cstring>

// Runs of replacement text are either 32-bit characters or Latin-1 bytes,
// one character per byte.

static _FORCE_INLINE_ void _copy_run(char32_t *p_dst, const char32_t *p_src, int p_len) {
	if (p_len > 0) {
		memcpy(p_dst, p_src, p_len * sizeof(char32_t));
	}
}

static _FORCE_INLINE_ void _copy_run(char32_t *p_dst, const char *p_src, int p_len) {
	for (int i = 0; i < p_len; i++) {
		p_dst[i] = (uint8_t)p_src[i];
	}
}

static _FORCE_INLINE_ char32_t _run_char(const char32_t *p_run, int p_idx) {
	return p_run[p_idx];
}

static _FORCE_INLINE_ char32_t _run_char(const char *p_run, int p_idx) {
	return (uint8_t)p_run[p_idx];
}

template <typename C>
static bool _run_has(const C *p_run, int p_len, char32_t p_char) {
	for (int i = 0; i < p_len; i++) {
		if (_run_char(p_run, i) == p_char) {
			return true;
		}
	}
	return false;
}

static _FORCE_INLINE_ int _cstr_len(const char *p_str) {
	return p_str ? (int)strlen(p_str) : 0;
}

// A String of p_length characters, terminated, with its characters left for
// the caller to fill. Empty when the buffer cannot grow.
static String _alloc_chars(int64_t p_length, char32_t *&r_dst) {
	String ret;
	r_dst = nullptr;
	// A String's length is a signed 32-bit value; a longer result would
	// overflow it, so it is refused before anything is allocated.
	ERR_FAIL_COND_V_MSG(p_length > INT32_MAX - 1, ret, "The resulting string would be too long.");
	if (p_length > 0 && ret.resize(p_length + 1) == OK) {
		r_dst = ret.ptrw();
		r_dst[p_length] = 0;
	}
	return ret;
}

/*************************************************************************/
/* Insertion, erasure, left and right parts                              */
/*************************************************************************/

String String::insert(int p_at_pos, const String &p_string) const {
	if (p_string.is_empty() || p_at_pos < 0) {
		return *this;
	}
	const int len = length();
	if (len == 0) {
		return p_string;
	}
	if (p_at_pos > len) {
		p_at_pos = len;
	}

	const int ins_len = p_string.length();
	char32_t *dst;
	String ret = _alloc_chars((int64_t)len + ins_len, dst);
	if (!dst) {
		return *this;
	}
	const char32_t *src = get_data();
	_copy_run(dst, src, p_at_pos);
	_copy_run(dst + p_at_pos, p_string.get_data(), ins_len);
	_copy_run(dst + p_at_pos + ins_len, src + p_at_pos, len - p_at_pos);
	return ret;
}

String String::erase(int p_pos, int p_chars) const {
	ERR_FAIL_COND_V_MSG(p_pos < 0, "", "Invalid starting position for `String.erase()`: " + num_int64(p_pos) + ". Starting position must be positive or zero.");
	ERR_FAIL_COND_V_MSG(p_chars < 0, "", "Invalid character count for `String.erase()`: " + num_int64(p_chars) + ". Character count must be positive or zero.");

	const int len = length();
	if (p_chars == 0 || p_pos >= len) {
		return *this;
	}
	// Only what exists is erased.
	const int end = (int)MIN((int64_t)p_pos + p_chars, (int64_t)len);
	if (p_pos == 0) {
		return substr(end);
	}
	if (end == len) {
		return substr(0, p_pos);
	}

	char32_t *dst;
	String ret = _alloc_chars((int64_t)len - (end - p_pos), dst);
	if (!dst) {
		return *this;
	}
	const char32_t *src = get_data();
	_copy_run(dst, src, p_pos);
	_copy_run(dst + p_pos, src + end, len - end);
	return ret;
}

String String::left(int p_len) const {
	const int len = length();
	int64_t n = p_len;
	if (n < 0) {
		n += len;
	}
	if (n < 1) {
		return String();
	}
	if (n >= len) {
		return *this;
	}
	return substr(0, (int)n);
}

String String::right(int p_len) const {
	const int len = length();
	int64_t n = p_len;
	if (n < 0) {
		n += len;
	}
	if (n < 1) {
		return String();
	}
	if (n >= len) {
		return *this;
	}
	return substr(len - (int)n);
}

/*************************************************************************/
/* Removal                                                               */
/*************************************************************************/

// Copies p_this without the characters for which p_drop holds, allocating
// the final length once; unchanged text is returned shared.
template <typename F>
static String _remove_where(const String &p_this, F p_drop) {
	const int len = p_this.length();
	const char32_t *src = p_this.get_data();
	int dropped = 0;
	for (int i = 0; i < len; i++) {
		if (p_drop(src[i])) {
			dropped++;
		}
	}
	if (dropped == 0) {
		return p_this;
	}

	char32_t *dst;
	String ret = _alloc_chars(len - dropped, dst);
	if (!dst) {
		return len == dropped ? String() : p_this;
	}
	for (int i = 0; i < len; i++) {
		if (!p_drop(src[i])) {
			*dst++ = src[i];
		}
	}
	return ret;
}

template <typename C>
static String _remove_chars(const String &p_this, const C *p_chars, int p_chars_len) {
	if (p_chars_len == 0) {
		return p_this;
	}
	if (p_chars_len == 1) {
		return p_this.remove_char(_run_char(p_chars, 0));
	}
	return _remove_where(p_this, [&](char32_t p_c) { return _run_has(p_chars, p_chars_len, p_c); });
}

String String::remove_char(char32_t p_what) const {
	if (p_what == 0) {
		return *this;
	}
	return _remove_where(*this, [p_what](char32_t p_c) { return p_c == p_what; });
}

String String::remove_chars(const String &p_chars) const {
	return _remove_chars(*this, p_chars.get_data(), p_chars.length());
}

String String::remove_chars(const char *p_chars) const {
	return _remove_chars(*this, p_chars, _cstr_len(p_chars));
}

String String::strip_escapes() const {
	return _remove_where(*this, [](char32_t p_c) { return p_c < 32; });
}

/*************************************************************************/
/* Replacing                                                             */
/*************************************************************************/

// Every non-overlapping occurrence of p_key (a String or a Latin-1 C string)
// replaced by the run p_with. Matches are collected first so that the result
// is allocated once.
template <typename K, typename W>
static String _replace_common(const String &p_this, const K &p_key, int p_key_len, const W *p_with, int p_with_len, bool p_case_insensitive) {
	const int64_t key_length = p_key_len;
	if (key_length == 0 || p_this.is_empty()) {
		return p_this;
	}

	// The first matches are kept on the stack, which covers nearly every
	// call without touching the allocator; the growable array takes the rest.
	constexpr uint32_t KEPT = 32;
	int kept[KEPT];
	LocalVector<int> found;
	uint32_t count = 0;
	int64_t result = p_case_insensitive ? p_this.findn(p_key, 0) : p_this.find(p_key, 0);
	while (result >= 0) {
		if (count < KEPT) {
			kept[count] = (int)result;
		} else {
			found.push_back((int)result);
		}
		count++;
		ERR_FAIL_COND_V_MSG((result + key_length) > 2147483647, p_this, "Key length too long");
		const int from = (int)(result + key_length);
		result = p_case_insensitive ? p_this.findn(p_key, from) : p_this.find(p_key, from);
	}
	if (count == 0) {
		return p_this;
	}

	const int len = p_this.length();
	const int64_t new_length = len + (int64_t)count * (p_with_len - key_length);
	if (new_length == 0) {
		return String();
	}
	char32_t *dst;
	String ret = _alloc_chars(new_length, dst);
	if (!dst) {
		return p_this;
	}

	const char32_t *src = p_this.get_data();
	int last = 0;
	for (uint32_t i = 0; i < count; i++) {
		const int pos = i < KEPT ? kept[i] : found[i - KEPT];
		_copy_run(dst, src + last, pos - last);
		dst += pos - last;
		_copy_run(dst, p_with, p_with_len);
		dst += p_with_len;
		last = pos + p_key_len;
	}
	_copy_run(dst, src + last, len - last);
	return ret;
}

template <typename K, typename W>
static String _replace_first(const String &p_this, const K &p_key, int p_key_len, const W *p_with, int p_with_len) {
	const int pos = p_this.find(p_key);
	if (pos < 0) {
		return p_this;
	}
	const int len = p_this.length();
	const int64_t new_length = (int64_t)len - p_key_len + p_with_len;
	if (new_length == 0) {
		return String();
	}
	char32_t *dst;
	String ret = _alloc_chars(new_length, dst);
	if (!dst) {
		return p_this;
	}
	const char32_t *src = p_this.get_data();
	_copy_run(dst, src, pos);
	_copy_run(dst + pos, p_with, p_with_len);
	_copy_run(dst + pos + p_with_len, src + pos + p_key_len, len - pos - p_key_len);
	return ret;
}

// Every character of the set p_keys replaced by p_with.
template <typename C>
static String _replace_chars_common(const String &p_this, const C *p_keys, int p_keys_len, char32_t p_with) {
	ERR_FAIL_COND_V_MSG(p_with == 0, p_this, "`with` must not be the NUL character.");

	if (p_keys_len == 0) {
		return p_this;
	}
	if (p_keys_len == 1) {
		return p_this.replace_char(_run_char(p_keys, 0), p_with);
	}

	const int len = p_this.length();
	const char32_t *src = p_this.get_data();
	int first = -1;
	for (int i = 0; i < len; i++) {
		if (_run_has(p_keys, p_keys_len, src[i])) {
			first = i;
			break;
		}
	}
	if (first < 0) {
		return p_this;
	}

	char32_t *dst;
	String ret = _alloc_chars(len, dst);
	if (!dst) {
		return p_this;
	}
	_copy_run(dst, src, first);
	for (int i = first; i < len; i++) {
		dst[i] = _run_has(p_keys, p_keys_len, src[i]) ? p_with : src[i];
	}
	return ret;
}

String String::replace(const String &p_key, const String &p_with) const {
	return _replace_common(*this, p_key, p_key.length(), p_with.get_data(), p_with.length(), false);
}

String String::replace(const char *p_key, const char *p_with) const {
	return _replace_common(*this, p_key, _cstr_len(p_key), p_with, _cstr_len(p_with), false);
}

String String::replacen(const String &p_key, const String &p_with) const {
	return _replace_common(*this, p_key, p_key.length(), p_with.get_data(), p_with.length(), true);
}

String String::replacen(const char *p_key, const char *p_with) const {
	return _replace_common(*this, p_key, _cstr_len(p_key), p_with, _cstr_len(p_with), true);
}

String String::replace_first(const String &p_key, const String &p_with) const {
	return _replace_first(*this, p_key, p_key.length(), p_with.get_data(), p_with.length());
}

String String::replace_first(const char *p_key, const char *p_with) const {
	return _replace_first(*this, p_key, _cstr_len(p_key), p_with, _cstr_len(p_with));
}

String String::replace_chars(const String &p_keys, char32_t p_with) const {
	return _replace_chars_common(*this, p_keys.get_data(), p_keys.length(), p_with);
}

String String::replace_chars(const char *p_keys, char32_t p_with) const {
	return _replace_chars_common(*this, p_keys, _cstr_len(p_keys), p_with);
}

/*************************************************************************/
/* Repetition, reversal, character access                                */
/*************************************************************************/

String String::repeat(int p_count) const {
	ERR_FAIL_COND_V_MSG(p_count < 0, "", "Parameter count should be a positive number.");

	if (p_count == 0) {
		return String();
	}
	if (p_count == 1) {
		return *this;
	}
	const int len = length();
	if (len == 0) {
		return String();
	}

	const int64_t total = (int64_t)len * p_count;
	char32_t *dst;
	String ret = _alloc_chars(total, dst);
	if (!dst) {
		return String();
	}
	// One copy, then the filled part doubles with each block copy.
	_copy_run(dst, get_data(), len);
	int64_t filled = len;
	while (filled < total) {
		const int64_t chunk = MIN(filled, total - filled);
		memcpy(dst + filled, dst, chunk * sizeof(char32_t));
		filled += chunk;
	}
	return ret;
}

String String::reverse() const {
	const int len = length();
	if (len < 2) {
		return *this;
	}
	char32_t *dst;
	String ret = _alloc_chars(len, dst);
	if (!dst) {
		return *this;
	}
	const char32_t *src = get_data();
	for (int i = 0; i < len; i++) {
		dst[i] = src[len - 1 - i];
	}
	return ret;
}

char32_t String::unicode_at(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, length(), 0);
	return get_data()[p_idx];
}

/*************************************************************************/
/* Indentation                                                           */
/*************************************************************************/

String String::indent(const String &p_prefix) const {
	const int len = length();
	const int prefix_len = p_prefix.length();
	const char32_t *src = get_data();

	// Lines that get the prefix: every line with content, the last one
	// included when no line feed ends it.
	int prefixed = 0;
	int line_start = 0;
	for (int i = 0; i < len; i++) {
		if (src[i] == '\n') {
			if (i != line_start) {
				prefixed++;
			}
			line_start = i + 1;
		}
	}
	if (line_start != len) {
		prefixed++;
	}
	if (prefixed == 0 || prefix_len == 0) {
		return *this;
	}

	char32_t *dst;
	String ret = _alloc_chars((int64_t)len + (int64_t)prefixed * prefix_len, dst);
	if (!dst) {
		return *this;
	}
	const char32_t *prefix = p_prefix.get_data();
	bool at_line_start = true;
	for (int i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (at_line_start && c != '\n') {
			_copy_run(dst, prefix, prefix_len);
			dst += prefix_len;
		}
		*dst++ = c;
		at_line_start = c == '\n';
	}
	return ret;
}

String String::dedent() const {
	const int len = length();
	const char32_t *src = get_data();

	String new_string;
	String reference;
	bool has_text = false;
	bool has_indent = false;
	int line_start = 0;
	int indent_stop = -1;

	for (int i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (c == '\n') {
			if (has_text) {
				new_string += substr(indent_stop, i - indent_stop);
			}
			new_string += U'\n';
			has_text = false;
			line_start = i + 1;
			indent_stop = -1;
		} else if (!has_text) {
			if (c > 32) {
				has_text = true;
				if (!has_indent) {
					// The first line with text sets the reference.
					reference = substr(line_start, i - line_start);
					indent_stop = i;
					has_indent = true;
				}
			}
			if (has_indent && indent_stop == -1) {
				const int j = i - line_start;
				if (j >= reference.length() || c != reference[j]) {
					indent_stop = i;
				}
			}
		}
	}

	if (has_text) {
		new_string += substr(indent_stop, len - indent_stop);
	}
	return new_string;
}

/*************************************************************************/
/* Stripping sets, prefixes and suffixes                                 */
/*************************************************************************/

String String::lstrip(const String &p_chars) const {
	const int len = length();
	const int set_len = p_chars.length();
	if (set_len == 0) {
		return *this;
	}
	const char32_t *src = get_data();
	const char32_t *set = p_chars.get_data();
	int beg = 0;
	while (beg < len && _run_has(set, set_len, src[beg])) {
		beg++;
	}
	if (beg == 0) {
		return *this;
	}
	return substr(beg);
}

String String::rstrip(const String &p_chars) const {
	const int len = length();
	const int set_len = p_chars.length();
	if (set_len == 0) {
		return *this;
	}
	const char32_t *src = get_data();
	const char32_t *set = p_chars.get_data();
	int end = len;
	while (end > 0 && _run_has(set, set_len, src[end - 1])) {
		end--;
	}
	if (end == len) {
		return *this;
	}
	return substr(0, end);
}

String String::trim_prefix(const String &p_prefix) const {
	if (begins_with(p_prefix)) {
		return substr(p_prefix.length());
	}
	return *this;
}

String String::trim_prefix(const char *p_prefix) const {
	if (begins_with(p_prefix)) {
		return substr(_cstr_len(p_prefix));
	}
	return *this;
}

String String::trim_suffix(const String &p_suffix) const {
	if (ends_with(p_suffix)) {
		return substr(0, length() - p_suffix.length());
	}
	return *this;
}

String String::trim_suffix(const char *p_suffix) const {
	if (ends_with(p_suffix)) {
		return substr(0, length() - _cstr_len(p_suffix));
	}
	return *this;
}
