#include "core/string/ustring.h"

#include "core/string/char_utils.h"

// Needles are either 32-bit characters or C-string bytes; bytes are Latin-1
// and must be read unsigned (0xE9 is U+00E9).
static _FORCE_INLINE_ char32_t _code(char32_t p_char) {
	return p_char;
}

static _FORCE_INLINE_ char32_t _code(char p_char) {
	return (uint8_t)p_char;
}

// The case-insensitive searches fold both sides to lower case.
template <bool CASE_INSENSITIVE>
static _FORCE_INLINE_ char32_t _fold_lower(char32_t p_char) {
	if constexpr (CASE_INSENSITIVE) {
		return char_to_lower(p_char);
	} else {
		return p_char;
	}
}

template <bool CASE_INSENSITIVE, typename C>
static bool _matches_at(const char32_t *p_text, const C *p_what, int p_what_len) {
	for (int i = 0; i < p_what_len; i++) {
		if (_fold_lower<CASE_INSENSITIVE>(p_text[i]) != _fold_lower<CASE_INSENSITIVE>(_code(p_what[i]))) {
			return false;
		}
	}
	return true;
}

// First occurrence starting in [p_from, p_end - p_what_len], or -1.
template <bool CASE_INSENSITIVE, typename C>
static int _find_in(const char32_t *p_text, int p_end, const C *p_what, int p_what_len, int p_from) {
	for (int i = p_from; i <= p_end - p_what_len; i++) {
		if (_matches_at<CASE_INSENSITIVE>(p_text + i, p_what, p_what_len)) {
			return i;
		}
	}
	return -1;
}

// A negative start counts from the end, -1 being the last position where the
// needle still fits. -1 when there is no valid start.
static int64_t _search_start(int p_len, int p_what_len, int p_from) {
	const int64_t limit = int64_t(p_len) - p_what_len;
	int64_t from = p_from;
	if (from < 0) {
		from += limit + 1;
	}
	if (p_what_len == 0 || from < 0 || from > limit) {
		return -1;
	}
	return from;
}

template <typename C>
static int _findn(const String &p_text, const C *p_what, int p_what_len, int p_from) {
	const int len = p_text.length();
	const int64_t from = _search_start(len, p_what_len, p_from);
	if (from < 0) {
		return -1;
	}
	return _find_in<true>(p_text.get_data(), len, p_what, p_what_len, (int)from);
}

template <typename C>
static int _rfindn(const String &p_text, const C *p_what, int p_what_len, int p_from) {
	const int64_t from = _search_start(p_text.length(), p_what_len, p_from);
	if (from < 0) {
		return -1;
	}
	const char32_t *src = p_text.get_data();
	for (int i = (int)from; i >= 0; i--) {
		if (_matches_at<true>(src + i, p_what, p_what_len)) {
			return i;
		}
	}
	return -1;
}

static int _cstr_length(const char *p_str) {
	// A null C string reads as empty.
	return p_str ? (int)strlen(p_str) : 0;
}

int String::findn(const String &p_str, int p_from) const {
	return _findn(*this, p_str.get_data(), p_str.length(), p_from);
}

int String::findn(const char *p_str, int p_from) const {
	return _findn(*this, p_str, _cstr_length(p_str), p_from);
}

int String::rfindn(const String &p_str, int p_from) const {
	return _rfindn(*this, p_str.get_data(), p_str.length(), p_from);
}

int String::rfindn(const char *p_str, int p_from) const {
	return _rfindn(*this, p_str, _cstr_length(p_str), p_from);
}

/*************************************************************************/
/* Counting                                                              */
/*************************************************************************/

// Non-overlapping occurrences inside [p_from, p_to), p_to = 0 meaning the end.
template <bool CASE_INSENSITIVE, typename C>
static int _count(const String &p_text, const C *p_what, int p_what_len, int p_from, int p_to) {
	const int len = p_text.length();
	if (p_what_len == 0 || len < p_what_len || p_from < 0 || p_to < 0) {
		return 0;
	}
	if (p_to == 0) {
		p_to = len;
	} else if (p_from >= p_to) {
		return 0;
	}
	// Searching the range in place finds what a copy of it would.
	const int end = MIN(p_to, len);
	const char32_t *src = p_text.get_data();
	int found = 0;
	int pos = p_from;
	while (pos <= end - p_what_len) {
		pos = _find_in<CASE_INSENSITIVE>(src, end, p_what, p_what_len, pos);
		if (pos < 0) {
			break;
		}
		found++;
		pos += p_what_len;
	}
	return found;
}

int String::count(const String &p_string, int p_from, int p_to) const {
	return _count<false>(*this, p_string.get_data(), p_string.length(), p_from, p_to);
}

int String::count(const char *p_string, int p_from, int p_to) const {
	return _count<false>(*this, p_string, _cstr_length(p_string), p_from, p_to);
}

int String::countn(const String &p_string, int p_from, int p_to) const {
	return _count<true>(*this, p_string.get_data(), p_string.length(), p_from, p_to);
}

int String::countn(const char *p_string, int p_from, int p_to) const {
	return _count<true>(*this, p_string, _cstr_length(p_string), p_from, p_to);
}

/*************************************************************************/
/* Prefixes, suffixes, quotes                                            */
/*************************************************************************/

bool String::begins_with(const String &p_string) const {
	const int l = p_string.length();
	if (l > length()) {
		return false;
	}
	if (l == 0) {
		return true;
	}
	return memcmp(get_data(), p_string.get_data(), l * sizeof(char32_t)) == 0;
}

bool String::ends_with(const String &p_string) const {
	const int l = p_string.length();
	const int len = length();
	if (l > len) {
		return false;
	}
	if (l == 0) {
		return true;
	}
	return memcmp(get_data() + (len - l), p_string.get_data(), l * sizeof(char32_t)) == 0;
}

bool String::ends_with(const char *p_string) const {
	if (p_string == nullptr) {
		return false;
	}
	const int l = (int)strlen(p_string);
	const int len = length();
	if (l == 0) {
		return true;
	}
	if (len < l) {
		return false;
	}
	return _matches_at<false>(get_data() + (len - l), p_string, l);
}

bool String::is_enclosed_by(const String &p_string) const {
	return begins_with(p_string) && ends_with(p_string);
}

bool String::is_quoted() const {
	return is_enclosed_by(U"\"") || is_enclosed_by(U"'");
}

/*************************************************************************/
/* Subsequences                                                          */
/*************************************************************************/

template <bool CASE_INSENSITIVE>
static bool _is_subsequence(const String &p_sub, const String &p_text) {
	const int len = p_sub.length();
	if (len == 0) {
		return true;
	}
	if (len > p_text.length()) {
		return false;
	}
	const char32_t *sub = p_sub.get_data();
	for (const char32_t *t = p_text.get_data(); *t; t++) {
		if (_fold_lower<CASE_INSENSITIVE>(*t) == _fold_lower<CASE_INSENSITIVE>(*sub)) {
			sub++;
			if (*sub == 0) {
				return true;
			}
		}
	}
	return false;
}

bool String::is_subsequence_of(const String &p_string) const {
	return _is_subsequence<false>(*this, p_string);
}

bool String::is_subsequence_ofn(const String &p_string) const {
	return _is_subsequence<true>(*this, p_string);
}

/*************************************************************************/
/* Wildcards                                                             */
/*************************************************************************/

// "*" matches any run of characters (empty and '.' included), "?" any one
// character except '.'. Only "*" recurses, so the depth is bounded by the
// number of stars in the pattern rather than by its length.
static bool match_wildcard_pattern(const char32_t *p_pattern, const char32_t *p_string, bool p_case_sensitive) {
	while (true) {
		switch (*p_pattern) {
			case '*': {
				while (*p_pattern == '*') {
					p_pattern++;
				}
				for (;; p_string++) {
					if (match_wildcard_pattern(p_pattern, p_string, p_case_sensitive)) {
						return true;
					}
					if (*p_string == 0) {
						return false;
					}
				}
			}
			case '?': {
				if (*p_string == 0 || *p_string == '.') {
					return false;
				}
			} break;
			case 0: {
				return *p_string == 0;
			}
			default: {
				const char32_t p = p_case_sensitive ? *p_pattern : char_to_upper(*p_pattern);
				const char32_t s = p_case_sensitive ? *p_string : char_to_upper(*p_string);
				if (p != s) {
					return false;
				}
			} break;
		}
		p_pattern++;
		p_string++;
	}
}

bool String::match(const String &p_wildcard) const {
	if (p_wildcard.is_empty() || is_empty()) {
		return false;
	}
	return match_wildcard_pattern(p_wildcard.get_data(), get_data(), true);
}

bool String::matchn(const String &p_wildcard) const {
	if (p_wildcard.is_empty() || is_empty()) {
		return false;
	}
	return match_wildcard_pattern(p_wildcard.get_data(), get_data(), false);
}

/*************************************************************************/
/* Similarity                                                            */
/*************************************************************************/

float String::similarity(const String &p_string) const {
	if (*this == p_string) {
		return 1.0f;
	}
	if (length() < 2 || p_string.length() < 2) {
		return 0.0f;
	}
	const int src_size = length() - 1;
	const int tgt_size = p_string.length() - 1;
	const char32_t *src = get_data();
	const char32_t *tgt = p_string.get_data();

	// The other's bigrams are not used up: a repeated bigram counts each time.
	int inter = 0;
	for (int i = 0; i < src_size; i++) {
		for (int j = 0; j < tgt_size; j++) {
			if (src[i] == tgt[j] && src[i + 1] == tgt[j + 1]) {
				inter++;
				break;
			}
		}
	}
	return (2.0f * inter) / float(src_size + tgt_size);
}

Vector<String> String::bigrams() const {
	const int n_pairs = length() - 1;
	Vector<String> b;
	if (n_pairs <= 0) {
		return b;
	}
	if (b.resize(n_pairs) != OK) {
		return Vector<String>();
	}
	String *w = b.ptrw();
	for (int i = 0; i < n_pairs; i++) {
		w[i] = substr(i, 2);
	}
	return b;
}

bool String::is_lowercase_only() const {
	for (const char32_t *c = get_data(); *c; c++) {
		if (is_unicode_upper_case(*c)) {
			return false;
		}
	}
	return true;
}
