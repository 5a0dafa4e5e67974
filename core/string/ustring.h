#pragma once

#include "core/string/char_buffer.h"
#include "core/templates/cowdata.h"
#include "core/templates/span.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

class StringName;
class Variant;

// The engine's text value: a copy-on-write run of 32-bit code points, always
// terminated by a 0 character inside its buffer.
class String {
	CowData<char32_t> _cowdata;
	static constexpr char32_t _null = 0;

	// Grows the buffer to p_length characters plus the terminator and makes it
	// private. Fatal when the buffer cannot be made private. The size is read
	// back as 32 bits, so a longer String is refused like a failed allocation.
	Error _resize_chars(int64_t p_length) {
		constexpr int64_t max_length = INT32_MAX - 1;
		ERR_FAIL_COND_V(p_length < 0 || p_length > max_length, ERR_OUT_OF_MEMORY);
		return _cowdata.resize(p_length + 1);
	}

	bool _is_own_data(const char32_t *p_chars) const;
	static CowData<char32_t> _copy_chars(const Span<char32_t> &p_chars);

public:
	// Storage.

	_FORCE_INLINE_ int size() const { return (int)_cowdata.size(); }
	_FORCE_INLINE_ int length() const {
		int s = size();
		return s ? s - 1 : 0;
	}
	_FORCE_INLINE_ bool is_empty() const { return length() == 0; }
	_FORCE_INLINE_ const char32_t *ptr() const { return _cowdata.ptr(); }
	_FORCE_INLINE_ char32_t *ptrw() { return _cowdata.ptrw(); }
	// Never null: callers can always walk to the terminator.
	_FORCE_INLINE_ const char32_t *get_data() const { return size() ? ptr() : &_null; }
	_FORCE_INLINE_ Error resize(int64_t p_size) { return _cowdata.resize(p_size); }
	_FORCE_INLINE_ void clear() { _cowdata._unref(); }

	// Indices up to length() + 1 read the terminator (0); anything else is a
	// fatal out-of-bounds read.
	_FORCE_INLINE_ const char32_t &operator[](int p_index) const {
		const int len = length();
		if (unlikely(p_index == len || p_index == len + 1)) {
			return _null;
		}
		return _cowdata.get(p_index);
	}
	_FORCE_INLINE_ void set(int p_index, char32_t p_char) { _cowdata.set(p_index, p_char); }

	String substr(int p_from, int p_chars = -1) const;

	// Building from 8-bit, UTF-8, UTF-16 and 32-bit input.

	void append_latin1(const Span<char> &p_cstr);
	void append_latin1(const char *p_cstr) { append_latin1(Span<char>(p_cstr)); }
	Error append_ascii(const Span<char> &p_range);
	Error append_utf8(const char *p_utf8, int p_len = -1);
	Error append_utf16(const char16_t *p_utf16, int p_len = -1, bool p_default_little_endian = true);
	Error append_utf32(const Span<char32_t> &p_cstr);
	void append_utf32_unchecked(const Span<char32_t> &p_cstr);

	static void print_unicode_error(const String &p_message, bool p_critical = false);

	// Encoding.

	CharBuffer to_ascii(bool p_allow_extended = false) const;
	CharBuffer to_utf8(Vector<uint8_t> *r_ch_length_map = nullptr) const;
	Char16Buffer to_utf16() const;

	// Comparison and ordering (ustring_compare.cpp).

	bool operator<(const String &p_str) const;
	bool operator<(const char *p_str) const;
	bool operator<(const char32_t *p_str) const;
	bool operator<(const wchar_t *p_str) const;
	bool operator<=(const String &p_str) const { return !(p_str < *this); }
	bool operator>(const String &p_str) const { return p_str < *this; }
	bool operator>=(const String &p_str) const { return !(*this < p_str); }

	// Three-way comparisons: -1 when this String sorts first, 0 or 1.
	int casecmp_to(const String &p_str) const;
	int nocasecmp_to(const String &p_str) const;
	int naturalcasecmp_to(const String &p_str) const;
	int naturalnocasecmp_to(const String &p_str) const;
	int filecasecmp_to(const String &p_str) const;
	int filenocasecmp_to(const String &p_str) const;

	// Case mapping and word case (ustring_case.cpp).

	String to_upper() const;
	String to_lower() const;
	String separate_compound_words() const;
	String capitalize() const;
	String to_camel_case() const;
	String to_pascal_case() const;
	String to_snake_case() const;
	String to_kebab_case() const;

	// Integer and hexadecimal text, floating-point text (ustring_number.cpp).

	// Decimal parsers. They are lenient (characters they cannot use are
	// skipped) but never wrap: out-of-range values are reported and clamped.
	// The String form and the pointer forms with a negative length stop at the
	// first '.'.
	int64_t to_int() const;
	static int64_t to_int(const char *p_str, int p_len = -1);
	static int64_t to_int(const wchar_t *p_str, int p_len = -1);
	// Skips to the first sign or digit, then reads digits up to the first
	// other character. p_clamp silences the overflow report.
	static int64_t to_int(const char32_t *p_str, int p_len = -1, bool p_clamp = false);
	int64_t hex_to_int() const;
	int64_t bin_to_int() const;
	bool is_valid_int() const;
	bool is_numeric() const;

	static String num_int64(int64_t p_num, int p_base = 10, bool p_capitalize_hex = false);
	static String num_uint64(uint64_t p_num, int p_base = 10, bool p_capitalize_hex = false);

	static String md5_hex(const uint8_t *p_md5);
	static String hex_encode_buffer(const uint8_t *p_buffer, int p_len);
	Vector<uint8_t> hex_decode() const;

	static double to_float(const char *p_str);
	static double to_float(const wchar_t *p_str, const wchar_t **r_end = nullptr);
	static double to_float(const char32_t *p_str, const char32_t **r_end = nullptr);

	// Fixed decimals with trailing zeros trimmed; a negative count lets the
	// magnitude choose.
	static String num(double p_num, int p_decimals = -1);
	// The text of the math types: integral values are written as integers.
	static String num_real(double p_num, bool p_trailing = true);
	static String num_real(float p_num, bool p_trailing = true);
	// The shortest text that reads back as the same value.
	static String num_shortest(double p_num);
	static String num_shortest(float p_num);

	// Formatting and number text (ustring_format.cpp).

	static String humanize_size(uint64_t p_size);
	String pad_decimals(int p_digits) const;
	String pad_zeros(int p_digits) const;
	static int decimal_length(int64_t p_value);
	double to_float() const;

	// Formatting with values (ustring_sprintf.cpp).

	// printf-style patterns filled from values. A bad pattern gives the text
	// of the error instead of a result and leaves *p_error true; nothing is
	// printed.
	String sprintf(const Span<Variant> &p_values, bool *p_error) const;
	// Replaces placeholders by the values of an Array, a Dictionary or an
	// Object's properties; every "_" of the placeholder stands for the key.
	String format(const Variant &p_values, const String &p_placeholder = "{_}") const;

	// Padding, quoting and byte buffers (ustring_buffer.cpp).

	// The pad text is added (minimum length - length) times whatever its own
	// length, so a longer pad overshoots the minimum and an empty one adds
	// nothing.
	String lpad(int p_min_length, const String &p_character = " ") const;
	String rpad(int p_min_length, const String &p_character = " ") const;
	String quote(const String &p_quotechar = "\"") const;
	// p_quote, this text, p_quote again.
	String surrounded_by(const String &p_quote) const;
	// Drops one character at each end of a quoted text (see is_quoted).
	String unquote() const;
	// Encoded bytes without a terminator; 16- and 32-bit units are written in
	// the machine's byte order. Characters that cannot be encoded are
	// reported by the encoders.
	Vector<uint8_t> to_ascii_buffer() const;
	Vector<uint8_t> to_utf8_buffer() const;
	Vector<uint8_t> to_utf16_buffer() const;
	Vector<uint8_t> to_utf32_buffer() const;
	Vector<uint8_t> to_wchar_buffer() const;
	// The operating system's conversion to a named character set.
	Vector<uint8_t> to_multibyte_char_buffer(const String &p_encoding = String()) const;

	// Search, slices, splitting, URL parts (ustring_search.cpp).

	// Positions are character indices, -1 for "not found". A negative start
	// counts from the end; an empty needle is never found. C-string needles
	// and delimiters are Latin-1, one character per byte.
	int find_char(char32_t p_char, int p_from = 0) const;
	int rfind_char(char32_t p_char, int p_from = -1) const;
	bool contains_char(char32_t p_char) const { return find_char(p_char) != -1; }
	int find(const String &p_str, int p_from = 0) const;
	int find(const char *p_str, int p_from = 0) const;
	int rfind(const String &p_str, int p_from = -1) const;
	int rfind(const char *p_str, int p_from = -1) const;
	// First position at which any of the keys occurs; r_key receives the index
	// of the first key that matched there.
	int findmk(const Vector<String> &p_keys, int p_from = 0, int *r_key = nullptr) const;
	bool begins_with(const char *p_string) const;

	int get_slice_count(const String &p_splitter) const;
	int get_slice_count(const char *p_splitter) const;
	String get_slice(const String &p_splitter, int p_slice) const;
	String get_slice(const char *p_splitter, int p_slice) const;
	String get_slicec(char32_t p_splitter, int p_slice) const;

	// A p_maxsplit above 0 caps the number of cuts; the rest of the text
	// becomes the last (for rsplit, the first) segment.
	Vector<String> split(const String &p_splitter = "", bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> split(const char *p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> rsplit(const String &p_splitter = "", bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> rsplit(const char *p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> split_spaces(int p_maxsplit = 0) const;
	Vector<double> split_floats(const String &p_splitter, bool p_allow_empty = true) const;
	Vector<float> split_floats_mk(const Vector<String> &p_splitters, bool p_allow_empty = true) const;
	Vector<int32_t> split_ints(const String &p_splitter, bool p_allow_empty = true) const;
	Vector<int32_t> split_ints_mk(const Vector<String> &p_splitters, bool p_allow_empty = true) const;

	// This String is the separator.
	String join(const Vector<String> &p_parts) const;
	// White space here is every character up to 32.
	String strip_edges(bool p_left = true, bool p_right = true) const;
	String replace_char(char32_t p_key, char32_t p_with) const;
	// Every line prefixed with its right-aligned number and " | ".
	String get_with_code_lines() const;
	// r_scheme keeps its "://"; a query stays in r_path.
	Error parse_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const;

	// Search without case, counting, matching (ustring_match.cpp).

	int findn(const String &p_str, int p_from = 0) const;
	int findn(const char *p_str, int p_from = 0) const;
	int rfindn(const String &p_str, int p_from = -1) const;
	int rfindn(const char *p_str, int p_from = -1) const;
	int count(const String &p_string, int p_from = 0, int p_to = 0) const;
	int count(const char *p_string, int p_from = 0, int p_to = 0) const;
	int countn(const String &p_string, int p_from = 0, int p_to = 0) const;
	int countn(const char *p_string, int p_from = 0, int p_to = 0) const;
	bool begins_with(const String &p_string) const;
	bool ends_with(const String &p_string) const;
	bool ends_with(const char *p_string) const;
	bool is_enclosed_by(const String &p_string) const;
	bool is_quoted() const;
	bool is_subsequence_of(const String &p_string) const;
	bool is_subsequence_ofn(const String &p_string) const;
	bool match(const String &p_wildcard) const;
	bool matchn(const String &p_wildcard) const;
	float similarity(const String &p_string) const;
	Vector<String> bigrams() const;
	bool is_lowercase_only() const;

	// Editing and replacing (ustring_edit.cpp).

	// Each returns an edited copy; when nothing changes, the copy shares this
	// String's buffer. C-string keys and replacements are Latin-1.
	String insert(int p_at_pos, const String &p_string) const;
	String erase(int p_pos, int p_chars = 1) const;
	// A negative count counts from the end: left(-1) drops the last character.
	String left(int p_len) const;
	String right(int p_len) const;
	String remove_char(char32_t p_what) const;
	String remove_chars(const String &p_chars) const;
	String remove_chars(const char *p_chars) const;
	// Occurrences never overlap: each search resumes after the previous match.
	String replace(const String &p_key, const String &p_with) const;
	String replace(const char *p_key, const char *p_with) const;
	String replacen(const String &p_key, const String &p_with) const;
	String replacen(const char *p_key, const char *p_with) const;
	String replace_first(const String &p_key, const String &p_with) const;
	String replace_first(const char *p_key, const char *p_with) const;
	String replace_chars(const String &p_keys, char32_t p_with) const;
	String replace_chars(const char *p_keys, char32_t p_with) const;
	String repeat(int p_count) const;
	String reverse() const;
	// The character at p_idx, or 0 (with a report) outside the text.
	char32_t unicode_at(int p_idx) const;
	// Empty lines are left without the prefix.
	String indent(const String &p_prefix) const;
	// Removes the indentation of the first line with text from every line
	// that shares it.
	String dedent() const;
	// Drops the control characters 0 to 31.
	String strip_escapes() const;
	String lstrip(const String &p_chars) const;
	String rstrip(const String &p_chars) const;
	String trim_prefix(const String &p_prefix) const;
	String trim_prefix(const char *p_prefix) const;
	String trim_suffix(const String &p_suffix) const;
	String trim_suffix(const char *p_suffix) const;

	// Path strings (ustring_path.cpp).

	// Pure text operations: nothing here touches the file system. "/" and
	// the backslash both separate; drive, share and scheme prefixes such as
	// "C:/", "//server" and "res://" are kept as roots.
	String simplify_path() const;
	bool is_absolute_path() const;
	bool is_relative_path() const { return !is_absolute_path(); }
	bool is_share_path() const;
	// A resource file rather than a sub-resource reference ("::").
	bool is_external_resource_path() const;
	String get_base_dir() const;
	String get_file() const;
	String get_extension() const;
	String get_basename() const;
	String path_join(const String &p_file) const;
	// Ends in "/"; the target comes back unchanged when the two paths share
	// no root.
	String relative_path_to(const String &p_path) const;
	String relative_path_to_file(const String &p_path) const;

	// Escaping and URI encoding (ustring_escape.cpp).

	String c_escape() const;
	String c_escape_keep_newlines() const;
	// Backslashes doubled, then a backslash before each double quote; nothing else changes.
	String escape_backslashes_and_quotes() const;
	String c_unescape() const;
	String json_escape() const;
	String xml_escape(bool p_escape_quotes = false) const;
	String xml_unescape() const;
	// Percent-encoding of the UTF-8 bytes.
	String uri_encode() const;
	// uri_decode reads "+" as a space; uri_file_decode keeps it.
	String uri_decode() const;
	String uri_file_decode() const;
	// Configuration-file keys: quoted and escaped only when a character
	// would break the key syntax.
	String quote_key_if_needed() const;

	// Validation and identifiers (ustring_validate.cpp).

	bool is_valid_hex_number(bool p_with_prefix) const;
	bool is_valid_float() const;
	bool is_valid_ascii_identifier() const;
	bool is_valid_unicode_identifier() const;
	String to_ascii_identifier() const;
	String to_unicode_identifier() const;
	// No surrogate and nothing above U+10FFFF.
	bool has_only_scalar_values() const;
	bool is_valid_filename() const;
	String validate_filename() const;
	String validate_node_name() const;
	// The refused node-name characters, for messages.
	static String list_invalid_node_name_characters(bool p_allow_internal = false);
	bool is_valid_html_color() const;
	bool is_valid_ip_address() const;

	// Hashes and digests (ustring_hash.cpp).

	// The multiply-by-33 hash: bytes count unsigned, so ASCII text hashes the
	// same as a String or as bytes. A count of 0 or below hashes nothing.
	static uint32_t hash(const char32_t *p_cstr, int p_len);
	static uint32_t hash(const char32_t *p_cstr);
	static uint32_t hash(const wchar_t *p_cstr, int p_len);
	static uint32_t hash(const wchar_t *p_cstr);
	static uint32_t hash(const char *p_cstr, int p_len);
	static uint32_t hash(const char *p_cstr);
	uint32_t hash() const;
	uint64_t hash64() const;

	// Digests of the UTF-8 text: lower-case hexadecimal, or the raw bytes.
	String md5_text() const;
	String sha1_text() const;
	String sha256_text() const;
	Vector<uint8_t> md5_buffer() const;
	Vector<uint8_t> sha1_buffer() const;
	Vector<uint8_t> sha256_buffer() const;

	// Concatenation and assignment.

	String &operator+=(const String &p_str);
	String &operator+=(const char *p_str);
	String &operator+=(const wchar_t *p_str);
	String &operator+=(const char32_t *p_str);
	String &operator+=(char32_t p_char);

	String operator+(const String &p_str) const;
	String operator+(const char *p_str) const;
	String operator+(const wchar_t *p_str) const;
	String operator+(const char32_t *p_str) const;
	String operator+(char32_t p_char) const;

	String &operator=(const char *p_str);
	String &operator=(const wchar_t *p_str);
	String &operator=(const char32_t *p_str);

	// Equality.

	bool operator==(const String &p_str) const;
	bool operator!=(const String &p_str) const { return !(*this == p_str); }
	bool operator==(const char *p_str) const;
	bool operator!=(const char *p_str) const { return !(*this == p_str); }
	bool operator==(const char32_t *p_str) const;
	bool operator!=(const char32_t *p_str) const { return !(*this == p_str); }
	bool operator==(const wchar_t *p_str) const;
	bool operator!=(const wchar_t *p_str) const { return !(*this == p_str); }
	bool operator==(const Span<char32_t> &p_span) const;
	// By text (string_name.cpp).
	bool operator==(const StringName &p_name) const;
	bool operator!=(const StringName &p_name) const;

	_FORCE_INLINE_ String() = default;
	_FORCE_INLINE_ String(const String &p_str) = default;
	_FORCE_INLINE_ String(String &&p_str) = default;
	_FORCE_INLINE_ String &operator=(const String &p_str) = default;
	_FORCE_INLINE_ String &operator=(String &&p_str) = default;

	String(const char *p_str) { append_latin1(p_str); }
	String(const wchar_t *p_str);
	String(const char32_t *p_str);
	String(const char *p_str, int p_clip_to_len);
	String(const char32_t *p_str, int p_clip_to_len);
	explicit String(const Span<char32_t> &p_span) { append_utf32(p_span); }
};

typedef Vector<String> PackedStringArray;
typedef Vector<int32_t> PackedInt32Array;
typedef Vector<float> PackedFloat32Array;
typedef Vector<double> PackedFloat64Array;
typedef Vector<uint8_t> PackedByteArray;

String operator+(const char *p_chr, const String &p_str);
String operator+(const wchar_t *p_chr, const String &p_str);
String operator+(const char32_t *p_chr, const String &p_str);
String operator+(char32_t p_chr, const String &p_str);

bool operator==(const char *p_chr, const String &p_str);
bool operator==(const wchar_t *p_chr, const String &p_str);
bool operator==(const char32_t *p_chr, const String &p_str);
bool operator!=(const char *p_chr, const String &p_str);
bool operator!=(const wchar_t *p_chr, const String &p_str);
bool operator!=(const char32_t *p_chr, const String &p_str);

// Number text shorthands (ustring_number.cpp, ustring_format.cpp).

String int_to_string(int64_t p_value);
String uint_to_string(uint64_t p_value);
String float_to_string(double p_value);

// Locale-independent text to double for 8-bit, char32_t and wide text;
// r_end receives the position after the last character used.
template <typename C>
double built_in_strtod(const C *p_string, const C **r_end = nullptr);

// Interface text through the editor's own translations first.
String translate_ui_text(const String &p_text, const String &p_context = String());

// The editor's and the class reference's texts, translated through their own
// translation domains; unchanged (the plural forms chosen by the count) while
// no translation server exists.
String translate_editor_text(const String &p_text, const String &p_context = String());
String translate_editor_text_plural(const String &p_text, const String &p_text_plural, int p_n, const String &p_context = String());
// Documentation texts lose their common indentation and surrounding blanks,
// and "$DOCS_URL" becomes the address of this version's manual.
String translate_doc_text(const String &p_text, const String &p_context = String());
String translate_doc_text_plural(const String &p_text, const String &p_text_plural, int p_n, const String &p_context = String());
// The editor's plural translation when it has one, else the project's.
String translate_editor_or_project_text_plural(const String &p_text, const String &p_text_plural, int p_n, const String &p_context = String());

static_assert(sizeof(wchar_t) == sizeof(char32_t), "wide characters are 32-bit on the supported platforms");
