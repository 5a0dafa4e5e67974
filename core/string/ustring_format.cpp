#include "core/string/ustring.h"

#include "core/string/translation_server.h"
#include "core/variant/variant.h"
#include "core/version.h"

// Position of the first '.' in p_str, or -1.
static int _find_point(const String &p_str) {
	const char32_t *chars = p_str.get_data();
	const int len = p_str.length();
	for (int i = 0; i < len; i++) {
		if (chars[i] == '.') {
			return i;
		}
	}
	return -1;
}

static String _zeros(int p_count) {
	String s;
	for (int i = 0; i < p_count; i++) {
		s += U'0';
	}
	return s;
}

/*************************************************************************/
/* Number text                                                           */
/*************************************************************************/

String uint_to_string(uint64_t p_value) {
	return String::num_uint64(p_value, 10, false);
}

String float_to_string(double p_value) {
	return String::num(p_value, -1);
}

int String::decimal_length(int64_t p_value) {
	int length = 1;
	uint64_t magnitude = (uint64_t)p_value;
	if (p_value < 0) {
		length++;
		// Negating in unsigned arithmetic keeps the most negative value exact.
		magnitude = 0 - magnitude;
	}
	while (magnitude >= 10) {
		magnitude /= 10;
		length++;
	}
	return length;
}

double String::to_float() const {
	if (is_empty()) {
		return 0.0;
	}
	return built_in_strtod<char32_t>(get_data());
}

String String::pad_decimals(int p_digits) const {
	String s = *this;
	int c = _find_point(s);

	if (c == -1) {
		if (p_digits <= 0) {
			return s;
		}
		s += U'.';
		c = s.length() - 1;
	} else if (p_digits <= 0) {
		return s.substr(0, c);
	}

	if (s.length() - (c + 1) > p_digits) {
		return s.substr(0, c + p_digits + 1);
	}
	const int zeros = p_digits - (s.length() - (c + 1));
	if (zeros > 0) {
		s += _zeros(zeros);
	}
	return s;
}

String String::pad_zeros(int p_digits) const {
	const int len = length();
	int end = _find_point(*this);
	if (end == -1) {
		end = len;
	}
	if (end == 0) {
		return *this;
	}

	const char32_t *chars = get_data();
	int begin = 0;
	while (begin < end && !(chars[begin] >= '0' && chars[begin] <= '9')) {
		begin++;
	}

	const int zeros = p_digits - (end - begin);
	if (zeros <= 0) {
		return *this;
	}
	// Zeros go before the first digit so that a sign or other prefix stays
	// in front.
	return substr(0, begin) + _zeros(zeros) + substr(begin);
}

/*************************************************************************/
/* Sizes                                                                 */
/*************************************************************************/

String String::humanize_size(uint64_t p_size) {
	static const char *const UNITS[] = { "B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB" };

	int magnitude = 0;
	uint64_t divisor = 1;
	// The magnitude test comes first: 1024^7 does not fit in 64 bits.
	while (magnitude < 6 && p_size > divisor * 1024) {
		divisor *= 1024;
		magnitude++;
	}

	if (magnitude == 0) {
		return uint_to_string(p_size) + " " + translate_ui_text(UNITS[0], String());
	}

	const uint64_t quotient = p_size / divisor;
	int digits;
	if (quotient < 100) {
		digits = 2;
	} else if (quotient < 1024) {
		digits = 1;
	} else {
		digits = 0;
	}
	// Cut, never rounded: 1023.99 KiB must not read as 1024.0 KiB.
	const String number = num((double)p_size / (double)divisor, -1).pad_decimals(digits);
	return number + " " + translate_ui_text(UNITS[magnitude], String());
}

/*************************************************************************/
/* Interface text                                                        */
/*************************************************************************/

String translate_ui_text(const String &p_text, const String &p_context) {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!server) {
		return p_text;
	}

	// The domain is held for the call, so that replacing it meanwhile does
	// not free it under us.
	const Ref<TranslationDomain> domain = server->get_editor_domain();
	if (domain.is_valid()) {
		const String translated = domain->translate(StringName(p_text), StringName(p_context));
		if (!translated.is_empty() && translated != p_text) {
			return translated;
		}
	}
	return server->translate(StringName(p_text), StringName(p_context));
}

static String _plural_default(const String &p_text, const String &p_text_plural, int p_n) {
	return p_n == 1 ? p_text : p_text_plural;
}

String translate_editor_text(const String &p_text, const String &p_context) {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!server) {
		return p_text;
	}
	const Ref<TranslationDomain> domain = server->get_editor_domain();
	return domain->translate(StringName(p_text), StringName(p_context));
}

String translate_editor_text_plural(const String &p_text, const String &p_text_plural, int p_n, const String &p_context) {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!server) {
		return _plural_default(p_text, p_text_plural, p_n);
	}
	const Ref<TranslationDomain> domain = server->get_editor_domain();
	return domain->translate_plural(StringName(p_text), StringName(p_text_plural), p_n, StringName(p_context));
}

// The online manual of this version; documentation texts refer to it as
// "$DOCS_URL".
static String _docs_url() {
	return vformat("https://docs.nivra.org/en/%d.%d", VERSION_MAJOR, VERSION_MINOR);
}

static String _clean_doc_text(const String &p_text) {
	return p_text.dedent().strip_edges();
}

String translate_doc_text(const String &p_text, const String &p_context) {
	const String text = _clean_doc_text(p_text);
	TranslationServer *server = TranslationServer::get_singleton();
	String translated = text;
	if (server) {
		const Ref<TranslationDomain> domain = server->get_documentation_domain();
		translated = domain->translate(StringName(text), StringName(p_context));
	}
	return translated.replace("$DOCS_URL", _docs_url());
}

String translate_doc_text_plural(const String &p_text, const String &p_text_plural, int p_n, const String &p_context) {
	const String text = _clean_doc_text(p_text);
	const String text_plural = _clean_doc_text(p_text_plural);
	TranslationServer *server = TranslationServer::get_singleton();
	String translated;
	if (server) {
		const Ref<TranslationDomain> domain = server->get_documentation_domain();
		translated = domain->translate_plural(StringName(text), StringName(text_plural), p_n, StringName(p_context));
	} else {
		translated = _plural_default(text, text_plural, p_n);
	}
	return translated.replace("$DOCS_URL", _docs_url());
}

String translate_editor_or_project_text_plural(const String &p_text, const String &p_text_plural, int p_n, const String &p_context) {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!server) {
		return _plural_default(p_text, p_text_plural, p_n);
	}
	const Ref<TranslationDomain> domain = server->get_editor_domain();
	const String translated = domain->translate_plural(StringName(p_text), StringName(p_text_plural), p_n, StringName(p_context));
	if (!translated.is_empty() && translated != p_text && translated != p_text_plural) {
		return translated;
	}
	return server->translate_plural(StringName(p_text), StringName(p_text_plural), p_n, StringName(p_context));
}
