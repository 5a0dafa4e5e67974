#include "core/string/ustring.h"

#include "core/string/char_utils.h"
#include "core/string/ucaps.h"

/*************************************************************************/
/* Single characters                                                     */
/*************************************************************************/

template <size_t N>
static char32_t _map_char(const CaseMapping (&p_table)[N], char32_t p_char) {
	size_t low = 0;
	size_t high = N;
	while (low < high) {
		const size_t middle = low + (high - low) / 2;
		if (p_table[middle].from < p_char) {
			low = middle + 1;
		} else {
			high = middle;
		}
	}
	return (low < N && p_table[low].from == p_char) ? p_table[low].to : p_char;
}

template <size_t N>
static bool _in_ranges(const CaseRange (&p_ranges)[N], char32_t p_char) {
	// Find the first range that ends at or after the character.
	size_t low = 0;
	size_t high = N;
	while (low < high) {
		const size_t middle = low + (high - low) / 2;
		if (p_ranges[middle].last < p_char) {
			low = middle + 1;
		} else {
			high = middle;
		}
	}
	return low < N && p_ranges[low].first <= p_char;
}

char32_t char_to_upper(char32_t p_char) {
	return _map_char(upper_case_table, p_char);
}

char32_t char_to_lower(char32_t p_char) {
	return _map_char(lower_case_table, p_char);
}

bool is_unicode_upper_case(char32_t p_char) {
	return _in_ranges(upper_case_ranges, p_char);
}

bool is_unicode_lower_case(char32_t p_char) {
	return _in_ranges(lower_case_ranges, p_char);
}

/*************************************************************************/
/* Whole Strings                                                         */
/*************************************************************************/

String String::to_upper() const {
	if (is_empty()) {
		return *this;
	}
	const int len = length();
	String upper;
	if (upper._resize_chars(len) != OK) {
		return String();
	}
	const char32_t *src = get_data();
	char32_t *dst = upper.ptrw();
	for (int i = 0; i < len; i++) {
		dst[i] = char_to_upper(src[i]);
	}
	dst[len] = 0;
	return upper;
}

String String::to_lower() const {
	if (is_empty()) {
		return *this;
	}
	const int len = length();
	String lower;
	if (lower._resize_chars(len) != OK) {
		return String();
	}
	const char32_t *src = get_data();
	char32_t *dst = lower.ptrw();
	for (int i = 0; i < len; i++) {
		dst[i] = char_to_lower(src[i]);
	}
	dst[len] = 0;
	return lower;
}

/*************************************************************************/
/* Word case                                                             */
/*************************************************************************/

// Whether a word starts at p_index (1 <= p_index < p_len): a change from
// lower to upper case (aA), the last capital of an acronym or number before a
// lower-case run (AAa, 2Aa), a lower-case run after a number (2aa), or a
// number after letters (A2, a2).
static bool _is_word_boundary(const char32_t *p_text, int p_len, int p_index) {
	const char32_t prev = p_text[p_index - 1];
	const char32_t cur = p_text[p_index];
	const bool prev_upper = is_unicode_upper_case(prev);
	const bool prev_lower = is_unicode_lower_case(prev);
	const bool prev_digit = is_digit(prev);
	const bool cur_upper = is_unicode_upper_case(cur);
	const bool cur_lower = is_unicode_lower_case(cur);
	const bool cur_digit = is_digit(cur);
	const bool next_lower = p_index + 1 < p_len && is_unicode_lower_case(p_text[p_index + 1]);

	return (prev_lower && cur_upper) ||
			((prev_upper || prev_digit) && cur_upper && next_lower) ||
			(prev_digit && cur_lower && next_lower) ||
			((prev_upper || prev_lower) && cur_digit);
}

String String::separate_compound_words() const {
	if (is_empty()) {
		return *this;
	}
	const int len = length();
	const char32_t *src = get_data();

	int boundaries = 0;
	for (int i = 1; i < len; i++) {
		boundaries += _is_word_boundary(src, len, i);
	}

	String words;
	if (words._resize_chars(int64_t(len) + boundaries) != OK) {
		return String();
	}
	char32_t *dst = words.ptrw();
	for (int i = 0; i < len; i++) {
		if (i > 0 && _is_word_boundary(src, len, i)) {
			*dst++ = ' ';
		}
		// Existing separators become word breaks too.
		const char32_t c = src[i];
		*dst++ = (is_white_space(c) || is_hyphen(c) || is_underscore(c)) ? U' ' : char_to_lower(c);
	}
	*dst = 0;
	return words;
}

// Every space of a String fresh from separate_compound_words becomes
// p_separator; the buffer is not shared, so it is changed in place.
static String _join_with(String p_words, char32_t p_separator) {
	if (p_words.is_empty()) {
		return p_words;
	}
	char32_t *c = p_words.ptrw();
	for (; *c; c++) {
		if (*c == ' ') {
			*c = p_separator;
		}
	}
	return p_words;
}

enum class WordJoin {
	SPACED, // Every initial upper-cased, words separated by one space.
	CAMEL, // First initial lower-cased, the others upper-cased, no spaces.
	PASCAL, // Every initial upper-cased, no spaces.
};

static String _join_words(const String &p_text, WordJoin p_join) {
	if (p_text.is_empty()) {
		return p_text;
	}
	const String words = p_text.separate_compound_words();
	const char32_t *src = words.get_data();

	// Trim white space (every character up to 32) from both ends.
	int begin = 0;
	int end = words.length();
	while (begin < end && src[begin] <= 32) {
		begin++;
	}
	while (end > begin && src[end - 1] <= 32) {
		end--;
	}
	if (begin == end) {
		return String();
	}

	String out;
	if (out.resize(int64_t(end - begin) + 1) != OK) {
		return String();
	}
	char32_t *dst = out.ptrw();
	char32_t *const start = dst;

	// The trimmed text starts with a character above 32, so the first word is
	// never empty; empty words between repeated spaces are skipped.
	bool first_word = true;
	int i = begin;
	while (i < end) {
		int word_end = i;
		while (word_end < end && src[word_end] != ' ') {
			word_end++;
		}
		if (word_end > i) {
			if (!first_word && p_join == WordJoin::SPACED) {
				*dst++ = ' ';
			}
			*dst++ = (first_word && p_join == WordJoin::CAMEL) ? char_to_lower(src[i]) : char_to_upper(src[i]);
			for (int j = i + 1; j < word_end; j++) {
				*dst++ = src[j];
			}
			first_word = false;
		}
		i = word_end + 1;
	}
	*dst = 0;
	out.resize(dst - start + 1);
	return out;
}

String String::capitalize() const {
	return _join_words(*this, WordJoin::SPACED);
}

String String::to_camel_case() const {
	return _join_words(*this, WordJoin::CAMEL);
}

String String::to_pascal_case() const {
	return _join_words(*this, WordJoin::PASCAL);
}

String String::to_snake_case() const {
	return _join_with(separate_compound_words(), '_');
}

String String::to_kebab_case() const {
	return _join_with(separate_compound_words(), '-');
}
