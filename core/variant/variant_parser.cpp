#include "core/variant/variant_parser.h"

#include "core/io/file_access.h"
#include "core/string/string_name.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

// Streams.

char32_t VariantParser::Stream::next_char() {
	if (read_ahead_pos < read_ahead_count) {
		return read_ahead_buffer[read_ahead_pos++];
	}

	read_ahead_count = _read_buffer(read_ahead_buffer, read_ahead ? READ_AHEAD_SIZE : 1);
	if (read_ahead_count == 0) {
		// Every later call asks the source again.
		read_ahead_pos = 1;
		end_reached = true;
		return 0;
	}
	read_ahead_pos = 1;
	return read_ahead_buffer[0];
}

bool VariantParser::Stream::at_end() const {
	return read_ahead ? end_reached : source_at_end();
}

VariantParser::StreamFile::StreamFile(bool p_read_ahead) {
	read_ahead = p_read_ahead;
}

VariantParser::StreamFile::~StreamFile() {
}

uint32_t VariantParser::StreamFile::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
	ERR_FAIL_COND_V(!p_num_chars, 0);

	// A refill asks for at most the read-ahead size, so the bytes fit on the stack.
	uint8_t stack_bytes[READ_AHEAD_SIZE];
	LocalVector<uint8_t> large;
	uint8_t *bytes = stack_bytes;
	if (p_num_chars > READ_AHEAD_SIZE) {
		large.resize(p_num_chars);
		bytes = large.ptr();
	}

	const uint64_t num_read = file->get_buffer(bytes, p_num_chars);
	ERR_FAIL_COND_V(num_read == 18446744073709551615ULL, 0);

	for (uint64_t i = 0; i < num_read; i++) {
		p_buffer[i] = bytes[i];
	}
	return (uint32_t)num_read;
}

bool VariantParser::StreamFile::source_at_end() const {
	return file->eof_reached();
}

uint32_t VariantParser::StreamString::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
	ERR_FAIL_COND_V(!p_num_chars, 0);
	ERR_FAIL_NULL_V(p_buffer, 0);

	const int64_t left = (int64_t)text.length() - position;
	const uint32_t available = left > 0 ? (uint32_t)left : 0;
	const char32_t *src = text.get_data();

	if (available >= p_num_chars) {
		memcpy(p_buffer, src + position, p_num_chars * sizeof(char32_t));
		position += p_num_chars;
		return p_num_chars;
	}

	if (available > 0) {
		memcpy(p_buffer, src + position, available * sizeof(char32_t));
		position += available;
	}
	p_buffer[available] = 0;
	return available;
}

bool VariantParser::StreamString::source_at_end() const {
	return position > text.length();
}

// Tokenizer.

const char *VariantParser::token_display_names[VariantParser::TOKEN_MAX] = {
	"'{'",
	"'}'",
	"'['",
	"']'",
	"'('",
	"')'",
	"identifier",
	"string",
	"string_name",
	"number",
	"color",
	"':'",
	"','",
	"'.'",
	"'='",
	"EOF",
	"ERROR",
};

namespace {

// Builds the text of identifiers, numbers and colors. Short texts, the
// usual case, stay in the fixed area and never allocate.
class StringBuffer {
	static constexpr int FIXED_SIZE = 64;

	char32_t fixed[FIXED_SIZE];
	String heap;
	int len = 0;

	char32_t *_data() { return heap.is_empty() ? fixed : heap.ptrw(); }

	void _reserve(int p_size) {
		if (p_size <= FIXED_SIZE && heap.is_empty()) {
			return;
		}
		if (heap.is_empty()) {
			// The whole area is given to the String; its characters past
			// the length are never read.
			heap.resize(next_power_of_2((uint32_t)p_size));
			memcpy(heap.ptrw(), fixed, len * sizeof(char32_t));
		} else if (p_size > heap.size()) {
			heap.resize(next_power_of_2((uint32_t)p_size));
		}
	}

public:
	void append(char32_t p_char) {
		_reserve(len + 2);
		char32_t *data = _data();
		data[len++] = p_char;
		data[len] = 0;
	}

	const char32_t *get_data() {
		_reserve(len + 1);
		char32_t *data = _data();
		data[len] = 0;
		return data;
	}

	int length() const { return len; }

	String as_string() {
		String s;
		s.append_utf32(Span<char32_t>(get_data(), len));
		return s;
	}

	int64_t as_int() { return String::to_int(get_data(), -1, false); }
	double as_double() { return String::to_float(get_data()); }
};

bool is_hex_digit(char32_t c) {
	return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hex_value(char32_t c) {
	if (c >= '0' && c <= '9') {
		return c - '0';
	}
	if (c >= 'a' && c <= 'f') {
		return c - 'a' + 10;
	}
	return c - 'A' + 10;
}

bool is_ascii_letter(char32_t c) {
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char32_t c) {
	return c >= '0' && c <= '9';
}

bool is_lead_surrogate(char32_t c) {
	return c >= 0xD800 && c <= 0xDBFF;
}

bool is_trail_surrogate(char32_t c) {
	return c >= 0xDC00 && c <= 0xDFFF;
}

Error token_error(VariantParser::Token &r_token, String &r_err_str, const char *p_message) {
	r_err_str = p_message;
	r_token.type = VariantParser::TOKEN_ERROR;
	return ERR_PARSE_ERROR;
}

// The body of a string literal, after its opening quote.
Error read_string_literal(VariantParser::Stream *p_stream, VariantParser::Token &r_token, int &line, String &r_err_str, bool p_string_name) {
	String str;
	char32_t lead = 0;

	while (true) {
		char32_t ch = p_stream->next_char();
		if (ch == 0) {
			return token_error(r_token, r_err_str, "Unterminated string");
		}

		if (ch == '\\') {
			char32_t next = p_stream->next_char();
			if (next == 0) {
				return token_error(r_token, r_err_str, "Unterminated string");
			}

			char32_t res = 0;
			switch (next) {
				// The writer escapes the bell and the vertical tab too; read
				// back as their letters they would change the text.
				case 'a':
					res = 7;
					break;
				case 'v':
					res = 11;
					break;
				case 'b':
					res = 8;
					break;
				case 't':
					res = 9;
					break;
				case 'n':
					res = 10;
					break;
				case 'f':
					res = 12;
					break;
				case 'r':
					res = 13;
					break;
				case 'u':
				case 'U': {
					const int digits = next == 'u' ? 4 : 6;
					for (int j = 0; j < digits; j++) {
						char32_t c = p_stream->next_char();
						if (c == 0) {
							return token_error(r_token, r_err_str, "Unterminated string");
						}
						if (!is_hex_digit(c)) {
							return token_error(r_token, r_err_str, "Malformed hex constant in string");
						}
						res = (res << 4) | (char32_t)hex_value(c);
					}
				} break;
				default:
					res = next;
					break;
			}

			// Only escapes pair up into one character; raw text never does.
			if (lead != 0) {
				if (!is_trail_surrogate(res)) {
					return token_error(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
				}
				str += (char32_t)(0x10000 + ((lead - 0xD800) << 10) + (res - 0xDC00));
				lead = 0;
			} else if (is_lead_surrogate(res)) {
				lead = res;
			} else if (is_trail_surrogate(res)) {
				return token_error(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired trail surrogate");
			} else {
				str += res;
			}
			continue;
		}

		if (lead != 0) {
			return token_error(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
		}
		if (ch == '"') {
			break;
		}
		if (ch == '\n') {
			line++;
		}
		str += ch;
	}

	if (p_stream->decodes_utf8()) {
		// A file's bytes arrive one per character; only here are they put
		// together into code points.
		const CharBuffer bytes = str.to_ascii(true);
		str = String();
		str.append_utf8(bytes.get_data(), bytes.length());
	}

	if (p_string_name) {
		r_token.type = VariantParser::TOKEN_STRING_NAME;
		r_token.value = StringName(str);
	} else {
		r_token.type = VariantParser::TOKEN_STRING;
		r_token.value = str;
	}
	return OK;
}

} // namespace

Error VariantParser::get_token(Stream *p_stream, Token &r_token, int &line, String &r_err_str) {
	while (true) {
		char32_t cchar;
		if (p_stream->pushed_back_char) {
			cchar = p_stream->pushed_back_char;
			p_stream->pushed_back_char = 0;
		} else {
			cchar = p_stream->next_char();
			if (p_stream->at_end()) {
				r_token.type = TOKEN_EOF;
				return OK;
			}
		}

		switch (cchar) {
			case 0: {
				r_token.type = TOKEN_EOF;
				return OK;
			}
			case '\n': {
				line++;
				continue;
			}
			case ';': {
				while (true) {
					char32_t ch = p_stream->next_char();
					if (p_stream->at_end()) {
						r_token.type = TOKEN_EOF;
						return OK;
					}
					if (ch == '\n') {
						line++;
						break;
					}
				}
				continue;
			}
			case '{':
				r_token.type = TOKEN_BRACE_OPEN;
				return OK;
			case '}':
				r_token.type = TOKEN_BRACE_CLOSE;
				return OK;
			case '[':
				r_token.type = TOKEN_BRACKET_OPEN;
				return OK;
			case ']':
				r_token.type = TOKEN_BRACKET_CLOSE;
				return OK;
			case '(':
				r_token.type = TOKEN_PAREN_OPEN;
				return OK;
			case ')':
				r_token.type = TOKEN_PAREN_CLOSE;
				return OK;
			case ':':
				r_token.type = TOKEN_COLON;
				return OK;
			case ',':
				r_token.type = TOKEN_COMMA;
				return OK;
			case '.':
				r_token.type = TOKEN_PERIOD;
				return OK;
			case '=':
				r_token.type = TOKEN_EQUAL;
				return OK;
			case '#': {
				StringBuffer color_str;
				color_str.append('#');
				while (true) {
					char32_t ch = p_stream->next_char();
					if (p_stream->at_end()) {
						r_token.type = TOKEN_EOF;
						return OK;
					}
					if (!is_hex_digit(ch)) {
						p_stream->pushed_back_char = ch;
						break;
					}
					color_str.append(ch);
				}
				r_token.type = TOKEN_COLOR;
				r_token.value = Color::html(color_str.as_string());
				return OK;
			}
			case '"': {
				return read_string_literal(p_stream, r_token, line, r_err_str, false);
			}
			case '&':
			case '@': {
				if (p_stream->next_char() != '"') {
					return token_error(r_token, r_err_str, "Expected '\"' after '&'");
				}
				return read_string_literal(p_stream, r_token, line, r_err_str, true);
			}
			default: {
				if (cchar <= 32) {
					// White space and the other control characters.
					continue;
				}
				break;
			}
		}

		StringBuffer token_text;
		if (cchar == '-') {
			token_text.append('-');
			cchar = p_stream->next_char();
		}

		if (is_digit(cchar)) {
			enum {
				READING_INT,
				READING_DEC,
				READING_EXP,
			} reading = READING_INT;
			bool is_float = false;
			bool exp_sign = false;
			bool exp_beg = false;

			char32_t c = cchar;
			while (true) {
				bool stop = false;
				switch (reading) {
					case READING_INT: {
						if (is_digit(c)) {
							// Taken as is.
						} else if (c == '.') {
							reading = READING_DEC;
							is_float = true;
						} else if (c == 'e' || c == 'E') {
							reading = READING_EXP;
							is_float = true;
						} else {
							stop = true;
						}
					} break;
					case READING_DEC: {
						if (is_digit(c)) {
							// Taken as is.
						} else if (c == 'e' || c == 'E') {
							reading = READING_EXP;
						} else {
							stop = true;
						}
					} break;
					case READING_EXP: {
						if (is_digit(c)) {
							exp_beg = true;
						} else if ((c == '-' || c == '+') && !exp_sign && !exp_beg) {
							exp_sign = true;
						} else {
							stop = true;
						}
					} break;
				}
				if (stop) {
					break;
				}
				token_text.append(c);
				c = p_stream->next_char();
			}

			p_stream->pushed_back_char = c;
			r_token.type = TOKEN_NUMBER;
			if (is_float) {
				r_token.value = token_text.as_double();
			} else {
				r_token.value = token_text.as_int();
			}
			return OK;
		}

		if (is_ascii_letter(cchar) || cchar == '_') {
			char32_t c = cchar;
			while (is_ascii_letter(c) || c == '_' || is_digit(c)) {
				token_text.append(c);
				c = p_stream->next_char();
			}
			p_stream->pushed_back_char = c;
			r_token.type = TOKEN_IDENTIFIER;
			r_token.value = token_text.as_string();
			return OK;
		}

		return token_error(r_token, r_err_str, "Unexpected character");
	}
}
namespace {

Error parse_error(String &r_err_str, const char *p_message) {
	r_err_str = p_message;
	return ERR_PARSE_ERROR;
}

} // namespace

// Tags and assignments.

Error VariantParser::read_tag_body(Token &token, Stream *p_stream, int &line, String &r_err_str, TagRecord &r_tag, ResourceCallbacks *p_res_parser, bool p_simple_tag) {
	r_tag.fields.clear();

	if (token.type != TOKEN_BRACKET_OPEN) {
		return parse_error(r_err_str, "Expected '['");
	}

	if (p_simple_tag) {
		r_tag.name = String();
		r_tag.fields.clear();

		const bool as_bytes = p_stream->decodes_utf8();
		LocalVector<char> bytes;
		String name;
		bool escaping = false;

		while (true) {
			char32_t c = p_stream->next_char();
			if (p_stream->at_end()) {
				return parse_error(r_err_str, "Unexpected EOF while parsing simple tag");
			}
			if (c == ']' && !escaping) {
				break;
			}
			// A backslash protects the "]" after it and stays in the text.
			escaping = c == '\\';
			if (as_bytes) {
				bytes.push_back((char)c);
			} else {
				name += c;
			}
		}

		if (as_bytes) {
			name.append_utf8(bytes.ptr(), (int)bytes.size());
		}
		r_tag.name = name.strip_edges();
		return OK;
	}

	get_token(p_stream, token, line, r_err_str);
	if (token.type != TOKEN_IDENTIFIER) {
		return parse_error(r_err_str, "Expected identifier (tag name)");
	}
	r_tag.name = token.value;

	bool parsing_tag = true;
	while (true) {
		if (p_stream->at_end()) {
			r_err_str = vformat("Unexpected EOF while parsing tag '%s'", r_tag.name);
			return ERR_FILE_CORRUPT;
		}

		get_token(p_stream, token, line, r_err_str);
		if (token.type == TOKEN_BRACKET_CLOSE) {
			return OK;
		}

		if (parsing_tag && (token.type == TOKEN_PERIOD || token.type == TOKEN_COLON)) {
			r_tag.name += token.type == TOKEN_PERIOD ? "." : ":";
			get_token(p_stream, token, line, r_err_str);
			if (token.type != TOKEN_IDENTIFIER) {
				return parse_error(r_err_str, "Expected identifier");
			}
			r_tag.name += String(token.value);
			continue;
		}

		parsing_tag = false;
		if (token.type != TOKEN_IDENTIFIER) {
			return parse_error(r_err_str, "Expected identifier");
		}
		const String id = token.value;

		get_token(p_stream, token, line, r_err_str);
		if (token.type != TOKEN_EQUAL) {
			return parse_error(r_err_str, "Expected '=' after identifier");
		}

		get_token(p_stream, token, line, r_err_str);
		Variant value;
		Error err = read_value(token, value, p_stream, line, r_err_str, p_res_parser);
		if (err != OK) {
			return err;
		}
		r_tag.fields[id] = value;
	}
}

Error VariantParser::read_tag(Stream *p_stream, int &line, String &r_err_str, TagRecord &r_tag, ResourceCallbacks *p_res_parser, bool p_simple_tag) {
	Token token;
	get_token(p_stream, token, line, r_err_str);
	if (token.type == TOKEN_EOF) {
		return ERR_FILE_EOF;
	}
	if (token.type != TOKEN_BRACKET_OPEN) {
		return parse_error(r_err_str, "Expected '['");
	}
	return read_tag_body(token, p_stream, line, r_err_str, r_tag, p_res_parser, p_simple_tag);
}

Error VariantParser::read_tag_or_assignment(Stream *p_stream, int &line, String &r_err_str, TagRecord &r_tag, String &r_assign, Variant &r_value, ResourceCallbacks *p_res_parser, bool p_simple_tag) {
	r_assign = String();
	String what;

	while (true) {
		char32_t c;
		if (p_stream->pushed_back_char) {
			c = p_stream->pushed_back_char;
			p_stream->pushed_back_char = 0;
		} else {
			c = p_stream->next_char();
		}
		if (p_stream->at_end()) {
			return ERR_FILE_EOF;
		}

		if (c == '[') {
			if (what.is_empty()) {
				p_stream->pushed_back_char = '[';
				return read_tag(p_stream, line, r_err_str, r_tag, p_res_parser, p_simple_tag);
			}
			what += c;
		} else if (c == ';') {
			while (true) {
				char32_t ch = p_stream->next_char();
				if (p_stream->at_end()) {
					return ERR_FILE_EOF;
				}
				if (ch == '\n') {
					line++;
					break;
				}
			}
		} else if (c < 33) {
			// White space never becomes part of a key.
			if (c == '\n') {
				line++;
			}
		} else if (c == '=') {
			r_assign = what;
			Token token;
			get_token(p_stream, token, line, r_err_str);
			return read_value(token, r_value, p_stream, line, r_err_str, p_res_parser);
		} else if (c == '"') {
			// A quoted key may hold white space, "=" and escapes.
			p_stream->pushed_back_char = '"';
			Token tk;
			Error err = get_token(p_stream, tk, line, r_err_str);
			if (err != OK) {
				return err;
			}
			what = tk.value;
		} else {
			what += c;
		}
	}
}

Error VariantParser::read_single_value(Stream *p_stream, Variant &r_ret, String &r_err_str, int &r_err_line, ResourceCallbacks *p_res_parser) {
	Token token;
	Error err = get_token(p_stream, token, r_err_line, r_err_str);
	if (err != OK) {
		return err;
	}
	if (token.type == TOKEN_EOF) {
		return ERR_FILE_EOF;
	}
	return read_value(token, r_ret, p_stream, r_err_line, r_err_str, p_res_parser);
}
