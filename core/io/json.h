#pragma once

#include "core/error/error_list.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/string/ustring.h"
#include "core/templates/hash_set.h"
#include "core/variant/variant.h"

struct ContainerType;

// A JSON document held as a Variant, with the outcome of the last parse.
// The reader builds Dictionaries with String keys, Arrays, Strings, floats
// for every number, bools and Nil; the writer is the static stringify().
class JSON : public Resource {
	NRCLASS(JSON, Resource);

public:
	enum TokenType {
		TOKEN_OBJECT_OPEN,
		TOKEN_OBJECT_CLOSE,
		TOKEN_ARRAY_OPEN,
		TOKEN_ARRAY_CLOSE,
		TOKEN_IDENTIFIER,
		TOKEN_STRING,
		TOKEN_NUMBER,
		TOKEN_COLON,
		TOKEN_COMMA,
		TOKEN_EOF,
		TOKEN_MAX,
	};

	struct Token {
		TokenType type = TOKEN_EOF;
		Variant value;
	};

private:
	String parsed_text;
	Variant data;
	String error_message;
	int32_t error_line = 0;

	static const char *tk_name[TOKEN_MAX];

	static void _stringify(String &r_result, const Variant &p_var, const String &p_indent, int p_cur_indent, bool p_sort_keys, HashSet<uint64_t> &p_markers, bool p_full_precision);

	static Error _get_token(const char32_t *p_str, int &r_index, int p_len, Token &r_token, int &r_line, String &r_err_str);
	static Error _read_value(Variant &r_value, const Token &p_token, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str);
	static Error _read_object(Dictionary &r_dict, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str);
	static Error _read_array(Array &r_array, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str);
	static Error _parse_document(const String &p_json, Variant &r_value, String &r_err_str, int &r_err_line);

	// The native encoding: values that JSON cannot hold are written as
	// prefixed Strings or as Dictionaries naming their type, and read back.
	static bool _encode_container_type(Dictionary &r_dict, const String &p_key, const ContainerType &p_type, bool p_full_objects);
	static bool _decode_container_type(const Dictionary &p_dict, const String &p_key, ContainerType &r_type, bool p_allow_objects);

protected:
	static void _bind_methods();

public:
	// Compact when the indent is empty; otherwise one member per line, each
	// level indented by one more copy of p_indent. Cycles, NaN, infinities
	// and excessive depth are written as fixed substitutes.
	static String stringify(const Variant &p_var, const String &p_indent = "", bool p_sort_keys = true, bool p_full_precision = false);
	// The parsed value, or Nil with a printed error when the text is not JSON.
	static Variant parse_string(const String &p_json_string);

	// Any value to a tree of Nil, bool, String, Array and Dictionary (numbers
	// only inside "args"), and back. Objects are written only with
	// p_full_objects and created only with p_allow_objects.
	static Variant from_native(const Variant &p_variant, bool p_full_objects = false);
	static Variant to_native(const Variant &p_json, bool p_allow_objects = false);
	static Variant _from_native(const Variant &p_variant, bool p_full_objects, int p_depth);
	static Variant _to_native(const Variant &p_json, bool p_allow_objects, int p_depth);

	// Parses into this object: data on success, error message and line on
	// failure. With p_keep_text the text is kept whatever the outcome.
	Error parse(const String &p_json_string, bool p_keep_text = false);

	Variant get_data() const { return data; }
	void set_data(const Variant &p_data);
	String get_parsed_text() const { return parsed_text; }
	int get_error_line() const { return error_line; }
	String get_error_message() const { return error_message; }
};

// Loads ".json" files as JSON resources. JSON files carry no UID.
class ResourceFormatLoaderJSON : public ResourceFormatLoader {
	NRCLASS(ResourceFormatLoaderJSON, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
	int64_t get_resource_uid(const String &p_path) const override;
	// This loader answers UID questions itself, so no ".uid" file is made
	// beside a ".json" file.
	bool has_custom_uid_support() const { return true; }
};

// Saves JSON resources as text: the kept source text when there is one,
// otherwise the data written with tab indentation.
class ResourceFormatSaverJSON : public ResourceFormatSaver {
	NRCLASS(ResourceFormatSaverJSON, ResourceFormatSaver);

public:
	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	bool recognize(const Ref<Resource> &p_resource) const override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;
};
