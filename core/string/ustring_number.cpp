#include "core/string/ustring.h"

#include "core/error/error_macros.h"
#include "core/string/char_utils.h"
#include "core/string/grisu2.h"

#include <cmath>
#include <cstdio>
#include <type_traits>

static constexpr char HEX_DIGITS[] = "0123456789abcdef";

// Largest magnitude whose next decimal digit can still be appended without
// leaving the signed 64-bit range (INT64_MAX / 10).
static constexpr uint64_t INT64_MAX_DIV_10 = 922337203685477580ULL;

template <typename C>
static _FORCE_INLINE_ bool _is_digit(C p_char) {
	return p_char >= '0' && p_char <= '9';
}

static _FORCE_INLINE_ char32_t _lower_ascii(char32_t p_char) {
	return (p_char >= 'A' && p_char <= 'Z') ? p_char + ('a' - 'A') : p_char;
}

// The text quoted by the overflow reports.
static String _report_text(const char *p_text, int p_len) {
	String s;
	s.append_latin1(Span<char>(p_text, p_len));
	return s;
}

static String _report_text(const char32_t *p_text, int p_len) {
	String s;
	s.append_utf32_unchecked(Span<char32_t>(p_text, p_len));
	return s;
}

static String _report_text(const wchar_t *p_text, int p_len) {
	return _report_text(reinterpret_cast<const char32_t *>(p_text), p_len);
}

template <typename C>
static int _text_length(const C *p_text) {
	int len = 0;
	while (p_text[len]) {
		len++;
	}
	return len;
}

/*************************************************************************/
/* Decimal parsing                                                       */
/*************************************************************************/

// The lenient parse shared by the String, C string and wide forms: digits
// accumulate, every '-' met while the value is still 0 flips the sign and
// anything else is skipped. p_text is the whole input, quoted on overflow.
template <typename C>
static int64_t _to_int(const C *p_chars, int p_count, const C *p_text, int p_text_len) {
	bool positive = true;
	uint64_t magnitude = 0;
	int digits = 0;

	for (int i = 0; i < p_count; i++) {
		const C c = p_chars[i];
		if (_is_digit(c)) {
			// With 18 digits taken the next one may leave the range. The
			// magnitude is unsigned so that the smallest value fits exactly.
			if (digits >= 18) {
				const bool overflow = magnitude > INT64_MAX_DIV_10 || (magnitude == INT64_MAX_DIV_10 && c > (positive ? '7' : '8'));
				// The report quotes the returned expression as written.
				// clang-format off
				ERR_FAIL_COND_V_MSG(overflow, positive ? 9223372036854775807LL : (-9223372036854775807LL-1), "Cannot represent " + _report_text(p_text, p_text_len) + " as a 64-bit signed integer, since the value is " + (positive ? "too large." : "too small."));
				// clang-format on
			}
			magnitude = magnitude * 10 + (uint64_t)(c - '0');
			digits++;
		} else if (c == '-' && magnitude == 0) {
			positive = !positive;
		}
	}

	return positive ? (int64_t)magnitude : (int64_t)(0 - magnitude);
}

template <typename C>
static int64_t _to_int_pointer(const C *p_str, int p_len) {
	if (p_len < 0) {
		int to = 0;
		while (p_str[to] != 0 && p_str[to] != '.') {
			to++;
		}
		return _to_int(p_str, to, p_str, to + _text_length(p_str + to));
	}
	return _to_int(p_str, p_len, p_str, p_len);
}

int64_t String::to_int() const {
	const int len = length();
	if (len == 0) {
		return 0;
	}
	const char32_t *chars = get_data();
	int to = 0;
	while (to < len && chars[to] != '.') {
		to++;
	}
	return _to_int(chars, to, chars, len);
}

int64_t String::to_int(const char *p_str, int p_len) {
	return _to_int_pointer(p_str, p_len);
}

int64_t String::to_int(const wchar_t *p_str, int p_len) {
	return _to_int_pointer(p_str, p_len);
}

int64_t String::to_int(const char32_t *p_str, int p_len, bool p_clamp) {
	if (p_len == 0 || !p_str[0]) {
		return 0;
	}

	const char32_t *limit = p_len < 0 ? nullptr : p_str + p_len;
	const char32_t *str = p_str;
	int sign = 1;
	bool reading_sign = true;
	uint64_t magnitude = 0;
	int digits = 0;

	while (*str && (!limit || str < limit)) {
		const char32_t c = *str++;
		if (reading_sign) {
			if (c == '-' || c == '+') {
				sign = c == '-' ? -1 : 1;
				reading_sign = false;
				continue;
			}
			if (!_is_digit(c)) {
				continue;
			}
			reading_sign = false;
		}
		if (!_is_digit(c)) {
			break;
		}
		if (digits >= 18) {
			const bool overflow = magnitude > INT64_MAX_DIV_10 || (magnitude == INT64_MAX_DIV_10 && c > (sign == 1 ? '7' : '8'));
			if (overflow) {
				if (p_clamp) {
					return sign == 1 ? INT64_MAX : INT64_MIN;
				}
				int run = 0;
				while (p_str[run] && (p_len < 0 || run < p_len)) {
					run++;
				}
				// The report quotes the returned expression as written.
				// clang-format off
				ERR_FAIL_V_MSG(sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL-1), "Cannot represent " + _report_text(p_str, run) + " as a 64-bit signed integer, since the value is " + (sign == 1 ? "too large." : "too small."));
				// clang-format on
			}
		}
		magnitude = magnitude * 10 + (uint64_t)(c - '0');
		digits++;
	}

	return sign == 1 ? (int64_t)magnitude : (int64_t)(0 - magnitude);
}

/*************************************************************************/
/* Hexadecimal and binary parsing                                        */
/*************************************************************************/

int64_t String::hex_to_int() const {
	const int len = length();
	if (len == 0) {
		return 0;
	}

	const char32_t *s = get_data();
	int64_t sign = 1;
	if (s[0] == '-') {
		sign = -1;
		s++;
	}
	if (len > 2 && s[0] == '0' && _lower_ascii(s[1]) == 'x') {
		s += 2;
	}

	uint64_t hex = 0;
	while (*s) {
		const int n = hex_digit_value(*s);
		if (n < 0) {
			String code = num_uint64(*s, 16, true);
			while (code.length() < 4) {
				code = "0" + code;
			}
			ERR_FAIL_V_MSG(0, "Invalid hexadecimal notation character \"" + _report_text(s, 1) + "\" (U+" + code + ") in string \"" + *this + "\".");
		}
		// Only the smallest value may reach a magnitude of 2^63.
		const bool overflow = hex > 0x7FFFFFFFFFFFFFFULL && (sign == 1 || hex != 0x800000000000000ULL || n != 0);
		// The report quotes the returned expression as written.
		// clang-format off
		ERR_FAIL_COND_V_MSG(overflow, sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL-1), "Cannot represent " + *this + " as a 64-bit signed integer, since the value is " + (sign == 1 ? "too large." : "too small."));
		// clang-format on
		hex = hex * 16 + n;
		s++;
	}

	return sign == 1 ? (int64_t)hex : (int64_t)(0 - hex);
}

int64_t String::bin_to_int() const {
	const int len = length();
	if (len == 0) {
		return 0;
	}

	const char32_t *s = get_data();
	int64_t sign = 1;
	if (s[0] == '-') {
		sign = -1;
		s++;
	}
	if (len > 2 && s[0] == '0' && _lower_ascii(s[1]) == 'b') {
		s += 2;
	}

	uint64_t binary = 0;
	while (*s) {
		const char32_t c = *s;
		uint64_t n;
		if (c == '0' || c == '1') {
			n = c - '0';
		} else {
			return 0;
		}
		const bool overflow = binary > 0x3FFFFFFFFFFFFFFFULL && (sign == 1 || binary != 0x4000000000000000ULL || n != 0);
		// The report quotes the returned expression as written.
		// clang-format off
		ERR_FAIL_COND_V_MSG(overflow, sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL-1), "Cannot represent " + *this + " as a 64-bit signed integer, since the value is " + (sign == 1 ? "too large." : "too small."));
		// clang-format on
		binary = binary * 2 + n;
		s++;
	}

	return sign == 1 ? (int64_t)binary : (int64_t)(0 - binary);
}

/*************************************************************************/
/* Validity tests                                                        */
/*************************************************************************/

bool String::is_valid_int() const {
	const int len = length();
	if (len == 0) {
		return false;
	}

	const char32_t *chars = get_data();
	int from = 0;
	if (len != 1 && (chars[0] == '+' || chars[0] == '-')) {
		from++;
	}
	for (int i = from; i < len; i++) {
		if (!_is_digit(chars[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_numeric() const {
	const int len = length();
	if (len == 0) {
		return false;
	}

	const char32_t *chars = get_data();
	int from = chars[0] == '-' ? 1 : 0;
	bool dot = false;
	for (int i = from; i < len; i++) {
		if (chars[i] == '.') {
			if (dot) {
				return false;
			}
			dot = true;
		} else if (!_is_digit(chars[i])) {
			return false;
		}
	}
	return true;
}

/*************************************************************************/
/* Integers as text                                                      */
/*************************************************************************/

static _FORCE_INLINE_ char32_t _digit_char(uint32_t p_digit, bool p_capitalize) {
	return p_digit < 10 ? (char32_t)('0' + p_digit) : (char32_t)((p_capitalize ? 'A' : 'a') + p_digit - 10);
}

String String::num_int64(int64_t p_num, int base, bool p_capitalize_hex) {
	ERR_FAIL_COND_V_MSG(base < 2 || base > 36, "", "Cannot convert to base " + num_int64(base) + ", since the value is " + (base < 2 ? "less than 2." : "greater than 36."));

	const bool negative = p_num < 0;
	int chars = negative ? 1 : 0;
	int64_t n = p_num;
	do {
		n /= base;
		chars++;
	} while (n);

	String s;
	s._resize_chars(chars);
	char32_t *c = s.ptrw();
	c[chars] = 0;
	n = p_num;
	do {
		// The remainder keeps the sign of n; its absolute value is the digit,
		// which also covers the smallest value without negating it.
		const int64_t mod = n % base;
		c[--chars] = _digit_char((uint32_t)(mod < 0 ? -mod : mod), p_capitalize_hex);
		n /= base;
	} while (n);
	if (negative) {
		c[0] = '-';
	}
	return s;
}

String String::num_uint64(uint64_t p_num, int base, bool p_capitalize_hex) {
	ERR_FAIL_COND_V_MSG(base < 2 || base > 36, "", "Cannot convert to base " + num_int64(base) + ", since the value is " + (base < 2 ? "less than 2." : "greater than 36."));

	int chars = 0;
	uint64_t n = p_num;
	do {
		n /= (uint64_t)base;
		chars++;
	} while (n);

	String s;
	s._resize_chars(chars);
	char32_t *c = s.ptrw();
	c[chars] = 0;
	n = p_num;
	do {
		c[--chars] = _digit_char((uint32_t)(n % (uint64_t)base), p_capitalize_hex);
		n /= (uint64_t)base;
	} while (n);
	return s;
}

String int_to_string(int64_t p_value) {
	return String::num_int64(p_value, 10);
}

/*************************************************************************/
/* Hexadecimal buffers                                                   */
/*************************************************************************/

String String::md5_hex(const uint8_t *p_md5) {
	return hex_encode_buffer(p_md5, 16);
}

String String::hex_encode_buffer(const uint8_t *p_buffer, int p_len) {
	if (p_len <= 0) {
		return String();
	}

	String s;
	s._resize_chars((int64_t)p_len * 2);
	char32_t *c = s.ptrw();
	for (int i = 0; i < p_len; i++) {
		c[i * 2] = HEX_DIGITS[p_buffer[i] >> 4];
		c[i * 2 + 1] = HEX_DIGITS[p_buffer[i] & 0xf];
	}
	c[(int64_t)p_len * 2] = 0;
	return s;
}

Vector<uint8_t> String::hex_decode() const {
	ERR_FAIL_COND_V_MSG(length() % 2 != 0, Vector<uint8_t>(), "Hexadecimal string of uneven length.");

	const int bytes = length() / 2;
	Vector<uint8_t> out;
	if (bytes == 0) {
		return out;
	}
	out.resize(bytes);
	uint8_t *dst = out.ptrw();
	const char32_t *src = get_data();
	for (int i = 0; i < length(); i++) {
		const int nibble = hex_digit_value(src[i]);
		if (nibble < 0) {
			ERR_FAIL_V_MSG(Vector<uint8_t>(), "Invalid hexadecimal character \"" + _report_text(src + i, 1) + "\" at index " + num_int64(i) + ".");
		}
		if (i % 2 == 0) {
			dst[i / 2] = (uint8_t)(nibble << 4);
		} else {
			dst[i / 2] |= (uint8_t)nibble;
		}
	}
	return out;
}

/*************************************************************************/
/* Floating-point parsing                                                */
/*************************************************************************/

// Decimal exponents above this only overflow or underflow a double.
static constexpr int MAX_DECIMAL_EXPONENT = 511;

// POWERS_OF_10[i] is 10^(2^i); any exponent up to 511 is a product of them.
static constexpr double POWERS_OF_10[] = {
	10.,
	100.,
	1.0e4,
	1.0e8,
	1.0e16,
	1.0e32,
	1.0e64,
	1.0e128,
	1.0e256,
};

// Mantissa digits beyond this many only move the decimal point: a double has
// no room for more.
static constexpr int MAX_MANTISSA_DIGITS = 18;

// Locale-independent text to double. The digits are collected as integers and
// scaled by at most nine multiplications, so the last bit is not always
// correctly rounded.
template <typename C>
double built_in_strtod(const C *p_string, const C **r_end) {
	const C *p = p_string;
	while (*p == ' ' || *p == '\t' || *p == '\n') {
		p++;
	}

	bool negative = false;
	if (*p == '-') {
		negative = true;
		p++;
	} else if (*p == '+') {
		p++;
	}

	// Mantissa: digits with at most one point. point is the number of digits
	// before the point.
	const C *mantissa_start = p;
	int digits = 0;
	int point = -1;
	for (;; p++) {
		const C c = *p;
		if (_is_digit(c)) {
			digits++;
		} else if (c == '.' && point < 0) {
			point = digits;
		} else {
			break;
		}
	}
	const C *mantissa_end = p;
	if (point < 0) {
		point = digits;
	}

	if (digits == 0) {
		if (r_end) {
			*r_end = p_string;
		}
		return negative ? -0.0 : 0.0;
	}

	int used = digits;
	int64_t exponent;
	if (digits > MAX_MANTISSA_DIGITS) {
		used = MAX_MANTISSA_DIGITS;
		exponent = (int64_t)point - MAX_MANTISSA_DIGITS;
	} else {
		exponent = (int64_t)point - digits;
	}

	// Two 9-digit halves keep the integer arithmetic within 32 bits each.
	uint32_t high = 0;
	uint32_t low = 0;
	const C *d = mantissa_start;
	for (int taken = 0; taken < used; d++) {
		if (*d == '.') {
			continue;
		}
		if (used - taken > 9) {
			high = high * 10 + (uint32_t)(*d - '0');
		} else {
			low = low * 10 + (uint32_t)(*d - '0');
		}
		taken++;
	}
	double fraction = 1.0e9 * high + low;

	// Exponent: an 'e' counts only when digits follow it (after one sign).
	p = mantissa_end;
	if (*p == 'e' || *p == 'E') {
		const C *e = p + 1;
		bool exponent_negative = false;
		if (*e == '-') {
			exponent_negative = true;
			e++;
		} else if (*e == '+') {
			e++;
		}
		if (_is_digit(*e)) {
			// Saturate far above anything meaningful so that long runs of
			// exponent digits cannot overflow, while a long mantissa can still
			// cancel a large written exponent.
			int64_t written = 0;
			while (_is_digit(*e)) {
				if (written < ((int64_t)1 << 40)) {
					written = written * 10 + (*e - '0');
				}
				e++;
			}
			exponent += exponent_negative ? -written : written;
			p = e;
		}
	}

	bool exponent_negative = exponent < 0;
	int64_t magnitude = exponent_negative ? -exponent : exponent;
	if (magnitude > MAX_DECIMAL_EXPONENT) {
		WARN_PRINT("Exponent too high");
		magnitude = MAX_DECIMAL_EXPONENT;
	}

	// Below 1e-308 the divisor itself would overflow to infinity and every
	// subnormal would read as zero; take the first 300 decades apart so the
	// rest of the division stays finite.
	if (exponent_negative && magnitude > 300) {
		fraction /= 1e300;
		magnitude -= 300;
	}

	double scale = 1.0;
	for (int i = 0; magnitude != 0; magnitude >>= 1, i++) {
		if (magnitude & 1) {
			scale *= POWERS_OF_10[i];
		}
	}
	if (exponent_negative) {
		fraction /= scale;
	} else {
		fraction *= scale;
	}

	if (r_end) {
		*r_end = p;
	}
	return negative ? -fraction : fraction;
}

template double built_in_strtod<char>(const char *p_string, const char **r_end);
template double built_in_strtod<char32_t>(const char32_t *p_string, const char32_t **r_end);
template double built_in_strtod<wchar_t>(const wchar_t *p_string, const wchar_t **r_end);

double String::to_float(const char *p_str) {
	return built_in_strtod<char>(p_str);
}

double String::to_float(const char32_t *p_str, const char32_t **r_end) {
	return built_in_strtod<char32_t>(p_str, r_end);
}

double String::to_float(const wchar_t *p_str, const wchar_t **r_end) {
	return built_in_strtod<wchar_t>(p_str, r_end);
}

/*************************************************************************/
/* Floating-point text                                                   */
/*************************************************************************/

// The integral digits of every double fit (at most 309, with a sign and the
// point). A text cut at the end loses only decimals of a value so large that
// they are all zeros.
static constexpr int NUM_BUFFER_SIZE = 325;
static constexpr int NUM_MAX_DECIMALS = 32;

String String::num(double p_num, int p_decimals) {
	if (std::isnan(p_num)) {
		return "nan";
	}
	if (std::isinf(p_num)) {
		return p_num < 0 ? "-inf" : "inf";
	}

	if (p_decimals < 0) {
		p_decimals = 14;
		const double magnitude = std::fabs(p_num);
		if (magnitude > 10) {
			p_decimals -= (int)std::floor(std::log10(magnitude));
		}
	}
	if (p_decimals > NUM_MAX_DECIMALS) {
		p_decimals = NUM_MAX_DECIMALS;
	}

	char buf[NUM_BUFFER_SIZE];
	if (p_decimals < 0) {
		// Magnitudes of 1e15 and above have no decimals worth printing.
		snprintf(buf, NUM_BUFFER_SIZE, "%lf", p_num);
	} else {
		snprintf(buf, NUM_BUFFER_SIZE, "%.*lf", p_decimals, p_num);
	}
	buf[NUM_BUFFER_SIZE - 1] = 0;

	// Trim trailing zeros of the decimals, keeping one digit after the point.
	if (strchr(buf, '.')) {
		int len = (int)strlen(buf);
		while (len > 0 && buf[len - 1] == '0') {
			len--;
		}
		if (len > 0 && buf[len - 1] == '.') {
			len++;
		}
		buf[len] = 0;
	}

	String s;
	s.append_latin1(buf);
	return s;
}

String String::num_real(double p_num, bool p_trailing) {
	if (std::isfinite(p_num) && p_num >= -9223372036854775808.0 && p_num < 9223372036854775808.0 && p_num == (double)(int64_t)p_num) {
		String s = int_to_string((int64_t)p_num);
		if (p_trailing) {
			s += ".0";
		}
		return s;
	}

	int decimals = 14;
	const double magnitude = std::fabs(p_num);
	if (std::isfinite(p_num) && magnitude > 10) {
		decimals -= (int)std::floor(std::log10(magnitude));
	}
	return num(p_num, decimals);
}

String String::num_real(float p_num, bool p_trailing) {
	if (std::isfinite(p_num) && p_num >= -9223372036854775808.0f && p_num < 9223372036854775808.0f && p_num == (float)(int64_t)p_num) {
		String s = int_to_string((int64_t)p_num);
		if (p_trailing) {
			s += ".0";
		}
		return s;
	}

	int decimals = 6;
	const float magnitude = std::fabs(p_num);
	if (std::isfinite(p_num) && magnitude > 10) {
		decimals -= (int)std::floor(std::log10(magnitude));
	}
	return num((double)p_num, decimals);
}

// Lays out the shortest digits of a finite value: plain notation while the
// decimal point stays within 15 digits of the first one (or at most 3 zeros
// after it), exponent notation otherwise.
template <typename T>
static String _num_shortest(T p_num) {
	if (!std::isfinite(p_num)) {
		return String::num((double)p_num);
	}

	// Sign, 17 digits, a point, up to 3 leading zeros or "e-308".
	char buf[32];
	char *w = buf;
	if (std::signbit(p_num)) {
		*w++ = '-';
		p_num = -p_num;
	}

	if (p_num == 0) {
		*w++ = '0';
	} else {
		char digits[20];
		int K = 0;
		int k = 0;
		if constexpr (std::is_same_v<T, float>) {
			shortest_digits_float(digits, k, K, p_num);
		} else {
			shortest_digits(digits, k, K, p_num);
		}
		const int n = k + K;

		if (K >= 0 && n <= 15) {
			memcpy(w, digits, k);
			w += k;
			memset(w, '0', K);
			w += K;
		} else if (n > 0 && n <= 15) {
			memcpy(w, digits, n);
			w += n;
			*w++ = '.';
			memcpy(w, digits + n, k - n);
			w += k - n;
		} else if (n > -4 && n <= 0) {
			*w++ = '0';
			*w++ = '.';
			memset(w, '0', -n);
			w += -n;
			memcpy(w, digits, k);
			w += k;
		} else {
			*w++ = digits[0];
			if (k > 1) {
				*w++ = '.';
				memcpy(w, digits + 1, k - 1);
				w += k - 1;
			}
			*w++ = 'e';
			int e = n - 1;
			if (e < 0) {
				*w++ = '-';
				e = -e;
			} else {
				*w++ = '+';
			}
			if (e >= 100) {
				*w++ = (char)('0' + e / 100);
				e %= 100;
			}
			*w++ = (char)('0' + e / 10);
			*w++ = (char)('0' + e % 10);
		}
	}

	String s;
	s.append_ascii(Span<char>(buf, w - buf));
	return s;
}

String String::num_shortest(double p_num) {
	return _num_shortest(p_num);
}

String String::num_shortest(float p_num) {
	return _num_shortest(p_num);
}
