#pragma once

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

class FileAccess;
class Resource;

// Reads the text form of Variant values, tags and assignments. The readers
// never print: a failure comes back as an Error with the message in the
// caller's error text and the caller's line counter at the line reached.
class VariantParser {
public:
	// A character source with read-ahead and one pushed-back character.
	class Stream {
	public:
		static constexpr uint32_t READ_AHEAD_SIZE = 2048;

		char32_t read_ahead_buffer[READ_AHEAD_SIZE];
		uint32_t read_ahead_pos = 0;
		uint32_t read_ahead_count = 0;
		bool end_reached = false;
		// Off, a refill takes one character at a time, so that a file is
		// never read past what has been handed out.
		bool read_ahead = true;
		// A character handed back by a reader; 0 means none.
		char32_t pushed_back_char = 0;

		// Delivers up to p_num_chars characters; 0 once the source is exhausted.
		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) = 0;
		// The source's own end test.
		virtual bool source_at_end() const = 0;
		// Whether string literals are re-decoded as UTF-8 at their closing quote.
		virtual bool decodes_utf8() const = 0;

		// The next character, or 0 once the source is exhausted.
		char32_t next_char();
		bool at_end() const;

		virtual ~Stream() {}
	};

	// A stream over an open file. Bytes are handed out one per character;
	// UTF-8 is put together only inside string literals.
	class StreamFile : public Stream {
	public:
		Ref<FileAccess> file;

		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
		virtual bool source_at_end() const override;
		virtual bool decodes_utf8() const override { return true; }

		StreamFile(bool p_read_ahead = true);
		~StreamFile();
	};

	// A stream over a whole String; its characters already are code points.
	class StreamString : public Stream {
	public:
		String text;
		int position = 0;

		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
		virtual bool source_at_end() const override;
		virtual bool decodes_utf8() const override { return false; }

		StreamString() {}
		explicit StreamString(const String &p_text) :
				text(p_text) {}
	};

	enum TokenType {
		TOKEN_BRACE_OPEN,
		TOKEN_BRACE_CLOSE,
		TOKEN_BRACKET_OPEN,
		TOKEN_BRACKET_CLOSE,
		TOKEN_PAREN_OPEN,
		TOKEN_PAREN_CLOSE,
		TOKEN_IDENTIFIER,
		TOKEN_STRING,
		TOKEN_STRING_NAME,
		TOKEN_NUMBER,
		TOKEN_COLOR,
		TOKEN_COLON,
		TOKEN_COMMA,
		TOKEN_PERIOD,
		TOKEN_EQUAL,
		TOKEN_EOF,
		TOKEN_ERROR,
		TOKEN_MAX
	};

	// Only identifier, string, string-name, number and color tokens set the
	// value; every other token leaves the previous token's value in place.
	struct Token {
		TokenType type = TOKEN_EOF;
		Variant value;
	};

	static const char *token_display_names[TOKEN_MAX];

	struct TagRecord {
		String name;
		HashMap<String, Variant> fields;
	};

	// Resolves one resource reference: called right after the "(", it reads
	// its arguments and the closing ")" itself.
	typedef Error (*ParseResourceFunc)(void *p_userdata, Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str);

	struct ResourceCallbacks {
		void *userdata = nullptr;
		ParseResourceFunc resource_func = nullptr;
		ParseResourceFunc ext_resource_func = nullptr;
		ParseResourceFunc sub_resource_func = nullptr;
	};

	static Error get_token(Stream *p_stream, Token &r_token, int &line, String &r_err_str);

	static Error read_value(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str, ResourceCallbacks *p_res_parser = nullptr);
	static Error read_dictionary_body(Dictionary &object, Stream *p_stream, int &line, String &r_err_str, ResourceCallbacks *p_res_parser = nullptr);
	static Error read_array_body(Array &array, Stream *p_stream, int &line, String &r_err_str, ResourceCallbacks *p_res_parser = nullptr);

	template <typename T>
	static Error read_number_arguments(Stream *p_stream, Vector<T> &r_construct, int &line, String &r_err_str);
	static Error read_byte_array_arguments(Stream *p_stream, Vector<uint8_t> &r_construct, int &line, String &r_err_str);

	static Error read_tag_or_assignment(Stream *p_stream, int &line, String &r_err_str, TagRecord &r_tag, String &r_assign, Variant &r_value, ResourceCallbacks *p_res_parser = nullptr, bool p_simple_tag = false);
	static Error read_tag(Stream *p_stream, int &line, String &r_err_str, TagRecord &r_tag, ResourceCallbacks *p_res_parser = nullptr, bool p_simple_tag = false);
	static Error read_tag_body(Token &token, Stream *p_stream, int &line, String &r_err_str, TagRecord &r_tag, ResourceCallbacks *p_res_parser = nullptr, bool p_simple_tag = false);
	static Error read_single_value(Stream *p_stream, Variant &r_ret, String &r_err_str, int &r_err_line, ResourceCallbacks *p_res_parser = nullptr);
};

// Writes the text form that VariantParser reads back. It never stops
// part-way: a problem is reported and a placeholder text stands in its place.
class VariantWriter {
public:
	typedef void (*TextSinkFunc)(void *p_userdata, const String &p_string);
	typedef String (*ResourceEncodeFunc)(void *p_userdata, const Ref<Resource> &p_resource);

	static Error write(const Variant &p_variant, TextSinkFunc p_store_string_func, void *p_store_string_ud, ResourceEncodeFunc p_encode_res_func, void *p_encode_res_ud, int p_recursion_count = 0, bool p_compat = true);
	static Error write_to_string(const Variant &p_variant, String &r_string, ResourceEncodeFunc p_encode_res_func = nullptr, void *p_encode_res_ud = nullptr, bool p_compat = true);
	static String resource_reference_text(const String &p_path);
};
