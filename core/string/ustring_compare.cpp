#include "core/string/ustring.h"

#include "core/string/char_utils.h"

#include <type_traits>

/*************************************************************************/
/* Ordering                                                              */
/*************************************************************************/

// Code-point order; p_other's units are read unsigned (bytes as Latin-1).
// The terminator sorts before every character, so a proper prefix is less.
template <typename C>
static bool _less_than(const String &p_str, const C *p_other) {
	using U = std::make_unsigned_t<C>;
	const U *b = reinterpret_cast<const U *>(p_other);
	static constexpr U empty = 0;
	if (b == nullptr) {
		b = &empty;
	}
	if (p_str.is_empty()) {
		return *b != 0;
	}
	const char32_t *a = p_str.get_data();
	while (*a && *a == (char32_t)*b) {
		a++;
		b++;
	}
	return *a < (char32_t)*b;
}

bool String::operator<(const String &p_str) const {
	return _less_than(*this, p_str.get_data());
}

bool String::operator<(const char *p_str) const {
	return _less_than(*this, p_str);
}

bool String::operator<(const char32_t *p_str) const {
	return _less_than(*this, p_str);
}

bool String::operator<(const wchar_t *p_str) const {
	return _less_than(*this, reinterpret_cast<const char32_t *>(p_str));
}

/*************************************************************************/
/* Three-way comparisons                                                 */
/*************************************************************************/

template <bool CASE_INSENSITIVE>
static _FORCE_INLINE_ char32_t _fold(char32_t p_char) {
	if constexpr (CASE_INSENSITIVE) {
		return char_to_upper(p_char);
	} else {
		return p_char;
	}
}

template <bool CASE_INSENSITIVE>
static int _compare(const String &p_a, const String &p_b) {
	if (p_a.is_empty()) {
		return p_b.is_empty() ? 0 : -1;
	}
	if (p_b.is_empty()) {
		return 1;
	}
	const char32_t *a = p_a.get_data();
	const char32_t *b = p_b.get_data();
	while (true) {
		if (*b == 0) {
			return *a == 0 ? 0 : 1;
		}
		if (*a == 0) {
			return -1;
		}
		const char32_t ca = _fold<CASE_INSENSITIVE>(*a);
		const char32_t cb = _fold<CASE_INSENSITIVE>(*b);
		if (ca < cb) {
			return -1;
		}
		if (ca > cb) {
			return 1;
		}
		a++;
		b++;
	}
}

int String::casecmp_to(const String &p_str) const {
	return _compare<false>(*this, p_str);
}

int String::nocasecmp_to(const String &p_str) const {
	return _compare<true>(*this, p_str);
}

// Natural order from the given positions: numbers compare by value (leading
// zeros ignored), names starting with '.' come first, digits before other
// characters.
template <bool CASE_INSENSITIVE>
static int _natural_compare(const char32_t *a, const char32_t *b) {
	while (*a == '.') {
		if (*b != '.') {
			return -1;
		}
		b++;
		if (*b == 0) {
			return 1;
		}
		a++;
		if (*a == 0) {
			return -1;
		}
	}
	if (*b == '.') {
		return 1;
	}

	while (true) {
		if (*a == 0) {
			return *b ? -1 : 0;
		}
		if (*b == 0) {
			return 1;
		}

		if (!is_digit(*a)) {
			if (is_digit(*b)) {
				return 1;
			}
			const char32_t ca = _fold<CASE_INSENSITIVE>(*a);
			const char32_t cb = _fold<CASE_INSENSITIVE>(*b);
			if (ca < cb) {
				return -1;
			}
			if (ca > cb) {
				return 1;
			}
			a++;
			b++;
			continue;
		}

		if (!is_digit(*b)) {
			return -1;
		}

		const char32_t *a_end = a;
		while (is_digit(*a_end)) {
			a_end++;
		}
		const char32_t *b_end = b;
		while (is_digit(*b_end)) {
			b_end++;
		}
		while (a < a_end && *a == '0') {
			a++;
		}
		while (b < b_end && *b == '0') {
			b++;
		}
		const ptrdiff_t a_digits = a_end - a;
		const ptrdiff_t b_digits = b_end - b;
		if (a_digits < b_digits) {
			return -1;
		}
		if (a_digits > b_digits) {
			return 1;
		}
		for (; a < a_end; a++, b++) {
			if (*a < *b) {
				return -1;
			}
			if (*a > *b) {
				return 1;
			}
		}
	}
}

int String::naturalcasecmp_to(const String &p_str) const {
	return _natural_compare<false>(get_data(), p_str.get_data());
}

int String::naturalnocasecmp_to(const String &p_str) const {
	return _natural_compare<true>(get_data(), p_str.get_data());
}

// File-name order: '_' sorts below every character except '.', then the
// natural order decides.
template <bool CASE_INSENSITIVE>
static int _file_compare(const char32_t *a, const char32_t *b) {
	while (*a == '_' || *b == '_') {
		if (*a == '_' && *b == '_') {
			a++;
			b++;
		} else if (*a == '_') {
			if (*b == 0) {
				// The other name ended: leave the rest to the natural order,
				// which sorts the longer name last.
				break;
			}
			return *b == '.' ? 1 : -1;
		} else {
			if (*a == 0) {
				break;
			}
			return *a == '.' ? -1 : 1;
		}
	}
	return _natural_compare<CASE_INSENSITIVE>(a, b);
}

int String::filecasecmp_to(const String &p_str) const {
	return _file_compare<false>(get_data(), p_str.get_data());
}

int String::filenocasecmp_to(const String &p_str) const {
	return _file_compare<true>(get_data(), p_str.get_data());
}
