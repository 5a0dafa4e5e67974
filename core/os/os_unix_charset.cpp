// Character-set conversion through the C library's iconv, which glibc
// carries itself: nothing to load, so the converter is always there.

#include "core/os/os.h"

#include "core/string/char_buffer.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

typedef iconv_t nr_iconv_t;

// The character set of the user's locale as the environment names it, read
// without changing the process's own locale, which other code relies on.
static CharBuffer _locale_charset() {
	CharBuffer name;
	locale_t loc = newlocale(LC_CTYPE_MASK, "", (locale_t)0);
	if (loc != (locale_t)0) {
		name = CharBuffer(nl_langinfo_l(CODESET, loc));
		freelocale(loc);
	} else {
		name = CharBuffer(nl_langinfo(CODESET));
	}
	return name;
}

static CharBuffer _charset_name(const String &p_encoding) {
	return p_encoding.is_empty() ? _locale_charset() : p_encoding.to_utf8();
}

// Converts p_in into r_out, growing r_out as the converter asks for room.
// Returns 0, or the system's error number of a failed conversion.
static int _convert(nr_iconv_t p_ctx, const uint8_t *p_in, size_t p_in_size, Vector<uint8_t> &r_out) {
	r_out.resize(p_in_size);
	if (p_in_size == 0) {
		return 0;
	}
	char *in_ptr = (char *)p_in;
	size_t in_left = p_in_size;
	char *out_ptr = (char *)r_out.ptrw();
	size_t out_left = r_out.size();

	while (iconv(p_ctx, &in_ptr, &in_left, &out_ptr, &out_left) == (size_t)-1) {
		const int err = errno;
		if (err != E2BIG) {
			return err;
		}
		// Grow by the output rate seen so far for what input is left.
		const size_t size = r_out.size();
		const size_t consumed = p_in_size - in_left;
		const size_t old_pos = size - out_left;
		size_t grow = consumed > 0 ? (size / consumed) * in_left : 0;
		if (grow == 0) {
			// Nothing consumed yet (one character whose output is longer
			// than the whole input) gives no rate: double instead, so that
			// the conversion always progresses.
			grow = size > 16 ? size : 16;
		}
		r_out.resize(size + grow);
		out_ptr = (char *)r_out.ptrw() + old_pos;
		out_left = r_out.size() - old_pos;
	}
	r_out.resize(r_out.size() - out_left);
	return 0;
}

static String _error_text(int p_err) {
	char buf[256];
	// The GNU form: the text may be a static string rather than buf.
	const char *text = strerror_r(p_err, buf, sizeof(buf));
	String ret;
	ret.append_utf8(text);
	return "Conversion failed: " + String::num_int64(p_err) + " - " + ret;
}

String OS::multibyte_to_string(const String &p_encoding, const Vector<uint8_t> &p_array) const {
	const CharBuffer charset = _charset_name(p_encoding);
	nr_iconv_t ctx = iconv_open("UTF-8", charset.get_data());
	ERR_FAIL_COND_V_MSG(ctx == (nr_iconv_t)(-1), String(), "Conversion failed: Unknown encoding");

	Vector<uint8_t> utf8;
	const int err = _convert(ctx, p_array.ptr(), p_array.size(), utf8);
	iconv_close(ctx);
	if (err != 0) {
		ERR_FAIL_V_MSG(String(), _error_text(err));
	}

	String ret;
	ret.append_utf8((const char *)utf8.ptr(), utf8.size());
	return ret;
}

Vector<uint8_t> OS::string_to_multibyte(const String &p_encoding, const String &p_string) const {
	// The terminating NUL is converted too, so the result ends with the
	// target set's own NUL.
	const CharBuffer utf8 = p_string.to_utf8();

	const CharBuffer charset = _charset_name(p_encoding);
	nr_iconv_t ctx = iconv_open(charset.get_data(), "UTF-8");
	ERR_FAIL_COND_V_MSG(ctx == (nr_iconv_t)(-1), PackedByteArray(), "Conversion failed: Unknown encoding");

	Vector<uint8_t> ret;
	const int err = _convert(ctx, (const uint8_t *)utf8.get_data(), utf8.size(), ret);
	iconv_close(ctx);
	if (err != 0) {
		ERR_FAIL_V_MSG(PackedByteArray(), _error_text(err));
	}
	return ret;
}
