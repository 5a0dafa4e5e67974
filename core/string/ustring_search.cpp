#include "core/string/ustring.h"

#include "core/error/error_macros.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/*************************************************************************/
/* Raw search                                                            */
/*************************************************************************/

// A needle is either a run of 32-bit characters or a Latin-1 byte run; the
// bytes are read unsigned so that 0xE9 finds U+00E9.
static _FORCE_INLINE_ bool _match_at(const char32_t *p_src, const char32_t *p_needle, int p_len) {
	// Test the first character inline: most positions fail there, and a call
	// per position would dominate the search.
	if (p_src[0] != p_needle[0]) {
		return false;
	}
	if (p_len > 16) {
		return memcmp(p_src + 1, p_needle + 1, (p_len - 1) * sizeof(char32_t)) == 0;
	}
	// Short needles (the usual case) compare faster in place than through
	// a library call.
	for (int i = 1; i < p_len; i++) {
		if (p_src[i] != p_needle[i]) {
			return false;
		}
	}
	return true;
}

static _FORCE_INLINE_ bool _match_at(const char32_t *p_src, const char *p_needle, int p_len) {
	if (p_src[0] != (uint8_t)p_needle[0]) {
		return false;
	}
	for (int i = 1; i < p_len; i++) {
		if (p_src[i] != (uint8_t)p_needle[i]) {
			return false;
		}
	}
	return true;
}

static _FORCE_INLINE_ char32_t _needle_char(const char32_t *p_needle, int p_idx) {
	return p_needle[p_idx];
}

static _FORCE_INLINE_ char32_t _needle_char(const char *p_needle, int p_idx) {
	return (uint8_t)p_needle[p_idx];
}

// First position in [p_from, p_end) holding p_char, or -1. Most searches
// spend their time here, so blocks of characters are tested at once.
static _FORCE_INLINE_ int _scan_char(const char32_t *p_src, int p_from, int p_end, char32_t p_char) {
	int i = p_from;
#if defined(__SSE2__)
	const __m128i needle = _mm_set1_epi32((int)p_char);
	for (; i + 8 <= p_end; i += 8) {
		const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p_src + i));
		const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p_src + i + 4));
		const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi32(a, needle), _mm_cmpeq_epi32(b, needle)));
		if (mask != 0) {
			break;
		}
	}
#else
	for (; i + 8 <= p_end; i += 8) {
		const char32_t *s = p_src + i;
		if ((s[0] == p_char) | (s[1] == p_char) | (s[2] == p_char) | (s[3] == p_char) |
				(s[4] == p_char) | (s[5] == p_char) | (s[6] == p_char) | (s[7] == p_char)) {
			break;
		}
	}
#endif
	for (; i < p_end; i++) {
		if (p_src[i] == p_char) {
			return i;
		}
	}
	return -1;
}

// First occurrence at or after p_from (already a valid position), or -1.
// p_needle_len is at least 1.
template <typename C>
static int _find_forward(const char32_t *p_src, int p_len, const C *p_needle, int p_needle_len, int p_from) {
	const int end = p_len - p_needle_len + 1;
	const char32_t first = _needle_char(p_needle, 0);
	int i = p_from;
	while (i < end) {
		// Jump to the next candidate first character, then test the rest.
		i = _scan_char(p_src, i, end, first);
		if (i < 0) {
			return -1;
		}
		if (_match_at(p_src + i, p_needle, p_needle_len)) {
			return i;
		}
		i++;
	}
	return -1;
}

// Last occurrence at or before p_from (already a valid position), or -1.
template <typename C>
static int _find_backward(const char32_t *p_src, const C *p_needle, int p_needle_len, int p_from) {
	if (p_needle_len == 1) {
		const char32_t c = _needle_char(p_needle, 0);
		for (int i = p_from; i >= 0; i--) {
			if (p_src[i] == c) {
				return i;
			}
		}
		return -1;
	}
	for (int i = p_from; i >= 0; i--) {
		if (_match_at(p_src + i, p_needle, p_needle_len)) {
			return i;
		}
	}
	return -1;
}

// Resolves a start position for find/rfind: negative starts count from the
// last position at which the needle can begin. Gives -1 when the needle
// cannot be found from there.
static int _resolve_start(int p_len, int p_needle_len, int p_from) {
	if (p_needle_len == 0 || p_len == 0) {
		return -1;
	}
	const int64_t last = (int64_t)p_len - p_needle_len;
	int64_t from = p_from;
	if (from < 0) {
		from += last + 1;
	}
	if (from < 0 || from > last) {
		return -1;
	}
	return (int)from;
}

static _FORCE_INLINE_ int _cstr_len(const char *p_str) {
	return p_str ? (int)strlen(p_str) : 0;
}

/*************************************************************************/
/* Find                                                                  */
/*************************************************************************/

int String::find_char(char32_t p_char, int p_from) const {
	const int len = length();
	const int from = _resolve_start(len, 1, p_from);
	if (from < 0) {
		return -1;
	}
	return _scan_char(get_data(), from, len, p_char);
}

int String::rfind_char(char32_t p_char, int p_from) const {
	const int from = _resolve_start(length(), 1, p_from);
	if (from < 0) {
		return -1;
	}
	return _find_backward(get_data(), &p_char, 1, from);
}

int String::find(const String &p_str, int p_from) const {
	const int slen = p_str.length();
	const int from = _resolve_start(length(), slen, p_from);
	if (from < 0) {
		return -1;
	}
	return _find_forward(get_data(), length(), p_str.get_data(), slen, from);
}

int String::find(const char *p_str, int p_from) const {
	const int slen = _cstr_len(p_str);
	const int from = _resolve_start(length(), slen, p_from);
	if (from < 0) {
		return -1;
	}
	return _find_forward(get_data(), length(), p_str, slen, from);
}

int String::rfind(const String &p_str, int p_from) const {
	const int slen = p_str.length();
	const int from = _resolve_start(length(), slen, p_from);
	if (from < 0) {
		return -1;
	}
	return _find_backward(get_data(), p_str.get_data(), slen, from);
}

int String::rfind(const char *p_str, int p_from) const {
	const int slen = _cstr_len(p_str);
	const int from = _resolve_start(length(), slen, p_from);
	if (from < 0) {
		return -1;
	}
	return _find_backward(get_data(), p_str, slen, from);
}

int String::findmk(const Vector<String> &p_keys, int p_from, int *r_key) const {
	const int len = length();
	if (p_from < 0 || p_keys.is_empty() || len == 0) {
		return -1;
	}

	const int key_count = (int)p_keys.size();
	const String *keys = p_keys.ptr();
	const char32_t *src = get_data();

	for (int i = p_from; i < len; i++) {
		for (int k = 0; k < key_count; k++) {
			const int klen = keys[k].length();
			if (klen > len - i) {
				continue;
			}
			if (klen == 0 || _match_at(src + i, keys[k].get_data(), klen)) {
				if (r_key) {
					*r_key = k;
				}
				return i;
			}
		}
	}
	return -1;
}

bool String::begins_with(const char *p_string) const {
	if (!p_string) {
		return false;
	}
	const int len = length();
	const char32_t *src = get_data();
	int i = 0;
	for (; p_string[i]; i++) {
		if (i >= len || src[i] != (uint8_t)p_string[i]) {
			return false;
		}
	}
	return true;
}

/*************************************************************************/
/* Slices                                                                */
/*************************************************************************/

template <typename C>
static int _slice_count(const String &p_this, const C *p_splitter, int p_splitter_len) {
	const int len = p_this.length();
	if (len == 0 || p_splitter_len == 0) {
		return 0;
	}
	const char32_t *src = p_this.get_data();
	int count = 1;
	int pos = 0;
	while ((pos = _find_forward(src, len, p_splitter, p_splitter_len, pos)) >= 0) {
		count++;
		pos += p_splitter_len;
	}
	return count;
}

template <typename C>
static String _slice(const String &p_this, const C *p_splitter, int p_splitter_len, int p_slice) {
	const int len = p_this.length();
	if (len == 0 || p_splitter_len == 0 || p_slice < 0) {
		return String();
	}
	const char32_t *src = p_this.get_data();
	int pos = _find_forward(src, len, p_splitter, p_splitter_len, 0);
	if (pos < 0) {
		return p_this;
	}

	int from = 0;
	for (int i = 0;; i++) {
		const int end = pos < 0 ? len : pos;
		if (i == p_slice) {
			return p_this.substr(from, end - from);
		}
		if (pos < 0) {
			return String();
		}
		from = end + p_splitter_len;
		pos = _find_forward(src, len, p_splitter, p_splitter_len, from);
	}
}

int String::get_slice_count(const String &p_splitter) const {
	return _slice_count(*this, p_splitter.get_data(), p_splitter.length());
}

int String::get_slice_count(const char *p_splitter) const {
	return _slice_count(*this, p_splitter, _cstr_len(p_splitter));
}

String String::get_slice(const String &p_splitter, int p_slice) const {
	return _slice(*this, p_splitter.get_data(), p_splitter.length(), p_slice);
}

String String::get_slice(const char *p_splitter, int p_slice) const {
	return _slice(*this, p_splitter, _cstr_len(p_splitter), p_slice);
}

String String::get_slicec(char32_t p_splitter, int p_slice) const {
	const int len = length();
	if (len == 0 || p_slice < 0) {
		return String();
	}
	const char32_t *src = get_data();
	int from = 0;
	int slice = 0;
	for (int i = 0; i <= len; i++) {
		if (i == len || src[i] == p_splitter) {
			if (slice == p_slice) {
				return substr(from, i - from);
			}
			slice++;
			from = i + 1;
		}
	}
	return String();
}

/*************************************************************************/
/* Splitting                                                             */
/*************************************************************************/

// Walks the segments of a split from the left, handing each segment's start and
// character count to p_segment; the last segment under p_maxsplit runs to the
// end of the text.
template <typename C, typename F>
static void _split_walk(const char32_t *p_src, int p_len, const C *p_splitter, int p_splitter_len, bool p_allow_empty, int p_maxsplit, F &&p_segment) {
	int segments = 0;
	int from = 0;
	while (true) {
		int end;
		if (p_splitter_len == 0) {
			// Every segment is one character long.
			end = from + 1;
		} else {
			end = _find_forward(p_src, p_len, p_splitter, p_splitter_len, from);
			if (end < 0) {
				end = p_len;
			}
		}

		if (p_allow_empty || end > from) {
			if (p_maxsplit > 0 && segments == p_maxsplit) {
				p_segment(from, p_len - from);
				break;
			}
			p_segment(from, end - from);
			segments++;
		}

		if (end == p_len) {
			break;
		}
		from = end + p_splitter_len;
	}
}

template <typename C>
static Vector<String> _split(const String &p_this, const C *p_splitter, int p_splitter_len, bool p_allow_empty, int p_maxsplit) {
	Vector<String> ret;
	const int len = p_this.length();
	if (len == 0) {
		if (p_allow_empty) {
			ret.push_back(String());
		}
		return ret;
	}

	// The result is allocated once: the segments of a typical split are
	// remembered on the stack during one pass over the text; longer splits
	// are counted first and walked again to fill.
	constexpr int KEPT = 32;
	int kept_from[KEPT];
	int kept_chars[KEPT];
	const char32_t *src = p_this.get_data();
	int count = 0;
	_split_walk(src, len, p_splitter, p_splitter_len, p_allow_empty, p_maxsplit, [&](int p_from, int p_chars) {
		if (count < KEPT) {
			kept_from[count] = p_from;
			kept_chars[count] = p_chars;
		}
		count++;
	});
	if (count == 0 || ret.resize(count) != OK) {
		return ret;
	}
	String *dst = ret.ptrw();
	if (count <= KEPT) {
		for (int i = 0; i < count; i++) {
			dst[i] = p_this.substr(kept_from[i], kept_chars[i]);
		}
	} else {
		_split_walk(src, len, p_splitter, p_splitter_len, p_allow_empty, p_maxsplit, [&](int p_from, int p_chars) {
			*dst++ = p_this.substr(p_from, p_chars);
		});
	}
	return ret;
}

template <typename C>
static Vector<String> _rsplit(const String &p_this, const C *p_splitter, int p_splitter_len, bool p_allow_empty, int p_maxsplit) {
	Vector<String> ret;
	const int len = p_this.length();
	if (len == 0) {
		if (p_allow_empty) {
			ret.push_back(String());
		}
		return ret;
	}

	const char32_t *src = p_this.get_data();
	int remaining = len;
	bool remainder_done = false;

	while (remaining >= p_splitter_len) {
		if (p_maxsplit > 0 && ret.size() >= p_maxsplit) {
			break;
		}
		int left_edge;
		if (p_splitter_len == 0) {
			// Every segment is one character long; once the characters run out
			// there is nothing left to cut, and no empty segment to add.
			if (remaining == 0) {
				remainder_done = true;
				break;
			}
			left_edge = remaining - 1;
		} else {
			left_edge = _find_backward(src, p_splitter, p_splitter_len, remaining - p_splitter_len);
		}

		if (left_edge < 0) {
			ret.push_back(p_this.substr(0, remaining));
			remainder_done = true;
			break;
		}

		const int segment_start = left_edge + p_splitter_len;
		if (p_allow_empty || segment_start < remaining) {
			ret.push_back(p_this.substr(segment_start, remaining - segment_start));
		}
		remaining = left_edge;
	}

	if (!remainder_done && (remaining > 0 || p_allow_empty)) {
		ret.push_back(p_this.substr(0, remaining));
	}

	ret.reverse();
	return ret;
}

Vector<String> String::split(const String &p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return _split(*this, p_splitter.get_data(), p_splitter.length(), p_allow_empty, p_maxsplit);
}

Vector<String> String::split(const char *p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return _split(*this, p_splitter, _cstr_len(p_splitter), p_allow_empty, p_maxsplit);
}

Vector<String> String::rsplit(const String &p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return _rsplit(*this, p_splitter.get_data(), p_splitter.length(), p_allow_empty, p_maxsplit);
}

Vector<String> String::rsplit(const char *p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return _rsplit(*this, p_splitter, _cstr_len(p_splitter), p_allow_empty, p_maxsplit);
}

Vector<String> String::split_spaces(int p_maxsplit) const {
	Vector<String> ret;
	const int len = length();
	if (len == 0) {
		return ret;
	}

	// The walk includes the terminator, which ends the last word.
	const char32_t *src = get_data();
	int from = 0;
	bool inside = false;
	for (int i = 0; i <= len; i++) {
		const bool space = src[i] <= 32;
		if (!space && !inside) {
			inside = true;
			from = i;
		} else if (space && inside) {
			if (p_maxsplit > 0 && ret.size() == p_maxsplit) {
				ret.push_back(substr(from));
				break;
			}
			ret.push_back(substr(from, i - from));
			inside = false;
		}
	}
	return ret;
}

/*************************************************************************/
/* Numbers from segments                                                 */
/*************************************************************************/

// An empty delimiter never occurs in the number splits.
static Vector<String> _non_empty_keys(const Vector<String> &p_keys) {
	for (const String &key : p_keys) {
		if (key.is_empty()) {
			Vector<String> keys;
			for (const String &k : p_keys) {
				if (!k.is_empty()) {
					keys.push_back(k);
				}
			}
			return keys;
		}
	}
	return p_keys;
}

// Cuts at a String delimiter (p_keys null) or at any of p_keys, and hands each
// kept segment's bounds to p_take.
template <typename F>
static void _split_segments(const String &p_this, const String *p_splitter, const Vector<String> *p_keys, bool p_allow_empty, F p_take) {
	const int len = p_this.length();
	const int splitter_len = p_splitter ? p_splitter->length() : 0;
	int from = 0;
	while (true) {
		int end;
		int cut_len = 0;
		if (p_keys) {
			int key = -1;
			end = p_this.findmk(*p_keys, from, &key);
			if (end >= 0) {
				cut_len = (*p_keys)[key].length();
			}
		} else {
			end = p_this.find(*p_splitter, from);
			cut_len = splitter_len;
		}
		if (end < 0) {
			end = len;
		}

		if (p_allow_empty || end > from) {
			p_take(from, end);
		}

		if (end == len) {
			break;
		}
		from = end + cut_len;
	}
}

// Parses each segment in place in one private copy: the segment's end is
// terminated for the parse and restored afterwards.
template <typename T>
static Vector<T> _split_floats(const String &p_this, const String *p_splitter, const Vector<String> *p_keys, bool p_allow_empty) {
	Vector<T> ret;
	String buffer = p_this;
	_split_segments(p_this, p_splitter, p_keys, p_allow_empty, [&](int p_from, int p_end) {
		// An empty String may have no buffer to terminate; its only segment
		// parses as 0 all the same.
		if (p_end >= buffer.size()) {
			ret.push_back((T)built_in_strtod<char32_t>(buffer.get_data() + p_from));
			return;
		}
		const char32_t saved = buffer[p_end];
		buffer.set(p_end, 0);
		ret.push_back((T)built_in_strtod<char32_t>(buffer.get_data() + p_from));
		buffer.set(p_end, saved);
	});
	return ret;
}

static Vector<int32_t> _split_ints(const String &p_this, const String *p_splitter, const Vector<String> *p_keys, bool p_allow_empty) {
	Vector<int32_t> ret;
	const char32_t *src = p_this.get_data();
	_split_segments(p_this, p_splitter, p_keys, p_allow_empty, [&](int p_from, int p_end) {
		ret.push_back((int32_t)(uint32_t)(uint64_t)String::to_int(src + p_from, p_end - p_from));
	});
	return ret;
}

Vector<double> String::split_floats(const String &p_splitter, bool p_allow_empty) const {
	return _split_floats<double>(*this, &p_splitter, nullptr, p_allow_empty);
}

Vector<float> String::split_floats_mk(const Vector<String> &p_splitters, bool p_allow_empty) const {
	const Vector<String> keys = _non_empty_keys(p_splitters);
	return _split_floats<float>(*this, nullptr, &keys, p_allow_empty);
}

Vector<int32_t> String::split_ints(const String &p_splitter, bool p_allow_empty) const {
	return _split_ints(*this, &p_splitter, nullptr, p_allow_empty);
}

Vector<int32_t> String::split_ints_mk(const Vector<String> &p_splitters, bool p_allow_empty) const {
	const Vector<String> keys = _non_empty_keys(p_splitters);
	return _split_ints(*this, nullptr, &keys, p_allow_empty);
}

/*************************************************************************/
/* Joining, trimming, replacing one character                            */
/*************************************************************************/

String String::join(const Vector<String> &p_parts) const {
	const int64_t count = p_parts.size();
	if (count == 0) {
		return String();
	}
	if (count == 1) {
		return p_parts[0];
	}

	const int sep_len = length();
	int64_t total = (int64_t)sep_len * (count - 1);
	for (const String &part : p_parts) {
		total += part.length();
	}
	if (total == 0) {
		return String();
	}

	String ret;
	if (ret._resize_chars(total) != OK) {
		return String();
	}
	char32_t *dst = ret.ptrw();
	const char32_t *sep = get_data();
	for (int64_t i = 0; i < count; i++) {
		if (i > 0 && sep_len > 0) {
			memcpy(dst, sep, sep_len * sizeof(char32_t));
			dst += sep_len;
		}
		const String &part = p_parts[i];
		const int part_len = part.length();
		if (part_len > 0) {
			memcpy(dst, part.get_data(), part_len * sizeof(char32_t));
			dst += part_len;
		}
	}
	*dst = 0;
	return ret;
}

String String::strip_edges(bool p_left, bool p_right) const {
	const int len = length();
	const char32_t *src = get_data();
	int beg = 0;
	int end = len;

	if (p_left) {
		while (beg < len && src[beg] <= 32) {
			beg++;
		}
	}
	if (p_right) {
		while (end > beg && src[end - 1] <= 32) {
			end--;
		}
	}

	if (beg == 0 && end == len) {
		return *this;
	}
	if (end <= beg) {
		return String();
	}
	return substr(beg, end - beg);
}

String String::replace_char(char32_t p_key, char32_t p_with) const {
	ERR_FAIL_COND_V_MSG(p_with == 0, *this, "`with` must not be the NUL character.");

	if (p_key == 0) {
		return *this;
	}
	const int first = find_char(p_key);
	if (first < 0) {
		return *this;
	}

	const int len = length();
	String ret;
	if (ret._resize_chars(len) != OK) {
		return *this;
	}
	char32_t *dst = ret.ptrw();
	const char32_t *src = get_data();
	memcpy(dst, src, first * sizeof(char32_t));
	for (int i = first; i < len; i++) {
		dst[i] = src[i] == p_key ? p_with : src[i];
	}
	dst[len] = 0;
	return ret;
}

String String::get_with_code_lines() const {
	const Vector<String> lines = split("\n");
	String ret;
	for (int i = 0; i < lines.size(); i++) {
		if (i > 0) {
			ret += "\n";
		}
		// The line number right-aligned in four columns.
		const String number = num_int64(i + 1);
		for (int pad = number.length(); pad < 4; pad++) {
			ret += " ";
		}
		ret += number;
		ret += " | ";
		ret += lines[i];
	}
	return ret;
}

/*************************************************************************/
/* URL parts                                                             */
/*************************************************************************/

static _FORCE_INLINE_ bool _is_scheme_char(char32_t p_c) {
	return (p_c >= 'a' && p_c <= 'z') || (p_c >= 'A' && p_c <= 'Z') || (p_c >= '0' && p_c <= '9') || p_c == '+' || p_c == '-' || p_c == '.';
}

Error String::parse_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const {
	r_scheme = String();
	r_host = String();
	r_port = 0;
	r_path = String();
	r_fragment = String();

	String base = *this;

	int pos = base.find("://");
	if (pos != -1) {
		bool is_scheme_valid = true;
		for (int i = 0; i < pos; i++) {
			const char32_t c = base[i];
			if (!_is_scheme_char(c)) {
				is_scheme_valid = false;
				break;
			}
		}
		if (is_scheme_valid) {
			r_scheme = base.substr(0, pos + 3).to_lower();
			base = base.substr(pos + 3);
		}
	}

	pos = base.find_char('#');
	if (pos != -1) {
		r_fragment = base.substr(pos + 1);
		base = base.substr(0, pos);
	}

	pos = base.find_char('/');
	if (pos != -1) {
		r_path = base.substr(pos);
		base = base.substr(0, pos);
	}

	// Credentials are not kept.
	pos = base.find_char('@');
	if (pos != -1) {
		base = base.substr(pos + 1);
	}

	if (base.begins_with("[")) {
		// A bracketed host (IPv6) may hold ':' itself.
		pos = base.rfind_char(']');
		if (pos == -1) {
			return ERR_INVALID_PARAMETER;
		}
		r_host = base.substr(1, pos - 1);
		base = base.substr(pos + 1);
	} else {
		if (base.get_slice_count(":") > 2) {
			return ERR_INVALID_PARAMETER;
		}
		pos = base.rfind_char(':');
		if (pos == -1) {
			r_host = base;
			base = String();
		} else {
			r_host = base.substr(0, pos);
			base = base.substr(pos);
		}
	}

	if (r_host.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	r_host = r_host.to_lower();

	if (base.begins_with(":")) {
		base = base.substr(1);
		if (!base.is_valid_int()) {
			return ERR_INVALID_PARAMETER;
		}
		const int64_t port = base.to_int();
		if (port < 1 || port > 65535) {
			return ERR_INVALID_PARAMETER;
		}
		r_port = (int)port;
	}

	return OK;
}
