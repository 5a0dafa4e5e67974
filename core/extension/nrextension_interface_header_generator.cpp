#include "core/extension/nrextension_interface_header_generator.h"

#include "core/extension/nrextension_interface.gen.h"
#include "core/variant/variant.h"

#include <zlib.h>

#include <cstdio>

// ---- The embedded document ----

// The size written, or -1 when the data does not expand to exactly p_dst_size
// bytes.
static int _inflate(uint8_t *p_dst, int p_dst_size, const uint8_t *p_src, int p_src_size) {
	uLongf size = (uLongf)p_dst_size;
	if (uncompress(p_dst, &size, p_src, (uLong)p_src_size) != Z_OK || size != (uLongf)p_dst_size) {
		return -1;
	}
	return (int)size;
}

Vector<uint8_t> load_nrextension_interface_file() {
	Vector<uint8_t> data;
	data.resize(_nrextension_interface_data_uncompressed_size);
	const int ret = _inflate(data.ptrw(), _nrextension_interface_data_uncompressed_size, _nrextension_interface_data_compressed, _nrextension_interface_data_compressed_size);
	ERR_FAIL_COND_V_MSG(ret == -1, Vector<uint8_t>(), "Compressed file is corrupt.");
	return data;
}

// ---- Reading the document ----

// The document's JSON, read into Variants: objects become Dictionaries (in
// document order), arrays Arrays, integers ints. The engine has no general
// JSON reader yet; this one reads what the document uses, strictly.
class InterfaceDocumentReader {
	const char32_t *text = nullptr;
	int length = 0;
	int pos = 0;

	void _skip_space() {
		while (pos < length && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) {
			pos++;
		}
	}

	bool _read_hex4(uint32_t &r_value) {
		if (pos + 4 > length) {
			return false;
		}
		r_value = 0;
		for (int i = 0; i < 4; i++) {
			const char32_t c = text[pos++];
			r_value <<= 4;
			if (c >= '0' && c <= '9') {
				r_value |= c - '0';
			} else if (c >= 'a' && c <= 'f') {
				r_value |= c - 'a' + 10;
			} else if (c >= 'A' && c <= 'F') {
				r_value |= c - 'A' + 10;
			} else {
				return false;
			}
		}
		return true;
	}

	Error _read_string(String &r_string) {
		pos++; // The opening quote.
		while (pos < length && text[pos] != '"') {
			char32_t c = text[pos++];
			if (c < 0x20) {
				return ERR_PARSE_ERROR;
			}
			if (c == '\\') {
				if (pos >= length) {
					return ERR_PARSE_ERROR;
				}
				const char32_t e = text[pos++];
				switch (e) {
					case '"':
					case '\\':
					case '/':
						c = e;
						break;
					case 'b':
						c = '\b';
						break;
					case 'f':
						c = '\f';
						break;
					case 'n':
						c = '\n';
						break;
					case 'r':
						c = '\r';
						break;
					case 't':
						c = '\t';
						break;
					case 'u': {
						uint32_t unit = 0;
						if (!_read_hex4(unit)) {
							return ERR_PARSE_ERROR;
						}
						if (unit >= 0xD800 && unit <= 0xDBFF) {
							uint32_t low = 0;
							if (pos + 2 > length || text[pos] != '\\' || text[pos + 1] != 'u') {
								return ERR_PARSE_ERROR;
							}
							pos += 2;
							if (!_read_hex4(low) || low < 0xDC00 || low > 0xDFFF) {
								return ERR_PARSE_ERROR;
							}
							unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
						} else if (unit >= 0xDC00 && unit <= 0xDFFF) {
							return ERR_PARSE_ERROR;
						}
						c = unit;
					} break;
					default:
						return ERR_PARSE_ERROR;
				}
			}
			r_string += c;
		}
		if (pos >= length) {
			return ERR_PARSE_ERROR;
		}
		pos++; // The closing quote.
		return OK;
	}

	Error _read_number(Variant &r_value) {
		const int start = pos;
		bool integral = true;
		if (text[pos] == '-') {
			pos++;
		}
		if (pos >= length || text[pos] < '0' || text[pos] > '9') {
			return ERR_PARSE_ERROR;
		}
		while (pos < length) {
			const char32_t c = text[pos];
			if (c >= '0' && c <= '9') {
				pos++;
			} else if (c == '.' || c == 'e' || c == 'E' || c == '+' || (c == '-' && pos > start)) {
				integral = false;
				pos++;
			} else {
				break;
			}
		}
		const String number = String(Span<char32_t>(text + start, pos - start));
		r_value = integral ? Variant(number.to_int()) : Variant(number.to_float());
		return OK;
	}

	Error _read_value(Variant &r_value, int p_depth) {
		if (p_depth > Variant::MAX_RECURSION_DEPTH) {
			return ERR_PARSE_ERROR;
		}
		_skip_space();
		if (pos >= length) {
			return ERR_PARSE_ERROR;
		}
		const char32_t c = text[pos];
		if (c == '{') {
			pos++;
			Dictionary object;
			_skip_space();
			if (pos < length && text[pos] == '}') {
				pos++;
				r_value = object;
				return OK;
			}
			while (true) {
				_skip_space();
				if (pos >= length || text[pos] != '"') {
					return ERR_PARSE_ERROR;
				}
				String key;
				Error err = _read_string(key);
				if (err != OK) {
					return err;
				}
				_skip_space();
				if (pos >= length || text[pos] != ':') {
					return ERR_PARSE_ERROR;
				}
				pos++;
				Variant value;
				err = _read_value(value, p_depth + 1);
				if (err != OK) {
					return err;
				}
				object[key] = value;
				_skip_space();
				if (pos < length && text[pos] == ',') {
					pos++;
				} else if (pos < length && text[pos] == '}') {
					pos++;
					break;
				} else {
					return ERR_PARSE_ERROR;
				}
			}
			r_value = object;
			return OK;
		}
		if (c == '[') {
			pos++;
			Array array;
			_skip_space();
			if (pos < length && text[pos] == ']') {
				pos++;
				r_value = array;
				return OK;
			}
			while (true) {
				Variant value;
				const Error err = _read_value(value, p_depth + 1);
				if (err != OK) {
					return err;
				}
				array.push_back(value);
				_skip_space();
				if (pos < length && text[pos] == ',') {
					pos++;
				} else if (pos < length && text[pos] == ']') {
					pos++;
					break;
				} else {
					return ERR_PARSE_ERROR;
				}
			}
			r_value = array;
			return OK;
		}
		if (c == '"') {
			String string;
			const Error err = _read_string(string);
			r_value = string;
			return err;
		}
		if (c == '-' || (c >= '0' && c <= '9')) {
			return _read_number(r_value);
		}
		static const struct {
			const char *word;
			int length;
		} words[3] = { { "true", 4 }, { "false", 5 }, { "null", 4 } };
		for (int w = 0; w < 3; w++) {
			if (pos + words[w].length <= length && String(Span<char32_t>(text + pos, words[w].length)) == words[w].word) {
				pos += words[w].length;
				r_value = w == 0 ? Variant(true) : (w == 1 ? Variant(false) : Variant());
				return OK;
			}
		}
		return ERR_PARSE_ERROR;
	}

public:
	Error parse(const String &p_text, Variant &r_value) {
		text = p_text.get_data();
		length = p_text.length();
		pos = 0;
		Error err = _read_value(r_value, 0);
		if (err == OK) {
			_skip_space();
			if (pos != length) {
				err = ERR_PARSE_ERROR;
			}
		}
		return err;
	}
};

// ---- Writing the header ----

// The output file; created when opened, so that a failure after opening
// leaves an empty file behind.
class HeaderFile {
	FILE *file = nullptr;

public:
	bool is_null() const { return file == nullptr; }
	void store_string(const String &p_text) {
		const CharBuffer utf8 = p_text.to_utf8();
		fwrite(utf8.get_data(), 1, utf8.length(), file);
	}

	explicit HeaderFile(const String &p_path) {
		file = fopen(p_path.to_utf8().get_data(), "wb");
	}
	~HeaderFile() {
		if (file) {
			fclose(file);
		}
	}
	HeaderFile(const HeaderFile &) = delete;
	HeaderFile &operator=(const HeaderFile &) = delete;
};

// A name declared with a type: a pointer type keeps its star beside the name.
static String _declaration(const String &p_type, const String &p_name) {
	if (p_type.ends_with("*")) {
		return p_type.substr(0, p_type.length() - 1) + " *" + p_name;
	}
	if (p_name.is_empty()) {
		return p_type;
	}
	return p_type + " " + p_name;
}

static String _deprecation_text(const Dictionary &p_deprecated) {
	Vector<String> parts;
	parts.push_back(vformat("Deprecated in Nivra %s.", p_deprecated.get("since", "")));
	if (p_deprecated.has("message")) {
		parts.push_back(p_deprecated["message"]);
	}
	if (p_deprecated.has("replace_with")) {
		parts.push_back(vformat("Use `%s` instead.", p_deprecated["replace_with"]));
	}
	return String(" ").join(parts);
}

static String _deprecation_suffix(const Dictionary &p_entry) {
	if (!p_entry.has("deprecated")) {
		return String();
	}
	return vformat(" /* %s */", _deprecation_text(p_entry["deprecated"]));
}

static String _description_comment(const Array &p_lines, const String &p_indent) {
	if (p_lines.size() == 1) {
		return vformat("%s/* %s */\n", p_indent, p_lines[0]);
	}
	String text;
	for (int i = 0; i < p_lines.size(); i++) {
		const String line = p_lines[i];
		text += p_indent + (i == 0 ? "/*" : " *");
		text += line.is_empty() ? String("\n") : " " + line + "\n";
	}
	return text + p_indent + " */\n";
}

static String _function_type(const Dictionary &p_function, const String &p_name) {
	Vector<String> arguments;
	const Array args = p_function.get("arguments", Array());
	for (int i = 0; i < args.size(); i++) {
		const Dictionary arg = args[i];
		arguments.push_back(_declaration(arg["type"], arg.get("name", "")));
	}
	String return_type = "void";
	if (p_function.has("return_value")) {
		return_type = Dictionary(p_function["return_value"])["type"];
	}
	return vformat("typedef %s;%s\n", _declaration(return_type, vformat("(*%s)(%s)", p_name, String(", ").join(arguments))), _deprecation_suffix(p_function));
}

static String _type_definition(const Dictionary &p_type) {
	String text;
	if (p_type.has("description")) {
		text += _description_comment(p_type["description"], "");
	}
	const String kind = p_type["kind"];
	const String name = p_type["name"];
	if (kind == "handle") {
		const String type = bool(p_type.get("is_const", false)) ? "const void*" : "void*";
		text += vformat("typedef %s;%s\n", _declaration(type, name), _deprecation_suffix(p_type));
	} else if (kind == "alias") {
		text += vformat("typedef %s;%s\n", _declaration(p_type["type"], name), _deprecation_suffix(p_type));
	} else if (kind == "enum") {
		text += "typedef enum {\n";
		const Array values = p_type["values"];
		for (int i = 0; i < values.size(); i++) {
			const Dictionary value = values[i];
			if (value.has("description")) {
				text += _description_comment(value["description"], "\t");
			}
			text += vformat("\t%s = %s,\n", value["name"], value["value"]);
		}
		text += vformat("} %s;%s\n\n", name, _deprecation_suffix(p_type));
	} else if (kind == "function") {
		text += _function_type(p_type, name);
	} else if (kind == "struct") {
		text += "typedef struct {\n";
		const Array members = p_type["members"];
		for (int i = 0; i < members.size(); i++) {
			const Dictionary member = members[i];
			if (member.has("description")) {
				text += _description_comment(member["description"], "\t");
			}
			text += vformat("\t%s;\n", _declaration(member["type"], member["name"]));
		}
		text += vformat("} %s;%s\n\n", name, _deprecation_suffix(p_type));
	}
	return text;
}

// "get_nivra_version" is declared as NRExtensionInterfaceGetNivraVersion.
static String _interface_type_name(const Dictionary &p_function) {
	if (p_function.has("legacy_type_name")) {
		return p_function["legacy_type_name"];
	}
	String name = "NRExtensionInterface";
	const Vector<String> parts = String(p_function["name"]).split("_");
	for (const String &part : parts) {
		name += part.substr(0, 1).to_upper() + part.substr(1);
	}
	return name;
}

static String _interface_function(const Dictionary &p_function) {
	Vector<String> lines;
	lines.push_back("@name " + String(p_function["name"]));
	lines.push_back("@since " + String(p_function["since"]));
	if (p_function.has("deprecated")) {
		lines.push_back("@deprecated " + _deprecation_text(p_function["deprecated"]));
	}
	const Array description = p_function.get("description", Array());
	for (int i = 0; i < description.size(); i++) {
		if (i < 2) {
			lines.push_back(String());
		}
		lines.push_back(description[i]);
	}
	const Array arguments = p_function.get("arguments", Array());
	if (!arguments.is_empty()) {
		lines.push_back(String());
		for (int i = 0; i < arguments.size(); i++) {
			const Dictionary argument = arguments[i];
			String line = "@param " + String(argument["name"]);
			const Array argument_description = argument.get("description", Array());
			for (int j = 0; j < argument_description.size(); j++) {
				line += " " + String(argument_description[j]);
			}
			lines.push_back(line);
		}
	}
	if (p_function.has("return_value")) {
		lines.push_back(String());
		String line = "@return";
		const Array return_description = Dictionary(p_function["return_value"]).get("description", Array());
		for (int j = 0; j < return_description.size(); j++) {
			line += " " + String(return_description[j]);
		}
		lines.push_back(line);
	}
	const Array see = p_function.get("see", Array());
	if (!see.is_empty()) {
		lines.push_back(String());
		for (int i = 0; i < see.size(); i++) {
			lines.push_back("@see " + String(see[i]));
		}
	}

	String text = "/**\n";
	for (const String &line : lines) {
		text += line.is_empty() ? String(" *\n") : " * " + line + "\n";
	}
	text += " */\n";

	// A function's typedef never carries the deprecation note; the comment
	// above it does.
	Dictionary type = p_function.duplicate();
	type.erase("deprecated");
	text += _function_type(type, _interface_type_name(p_function));
	return text + "\n";
}

void generate_nrextension_interface_header(const String &p_path) {
	HeaderFile fa(p_path);
	ERR_FAIL_COND_MSG(fa.is_null(), vformat("Cannot open file '%s' for writing.", p_path));

	Variant parsed;
	{
		const Vector<uint8_t> bytes = load_nrextension_interface_file();
		String json_text;
		json_text.append_utf8((const char *)bytes.ptr(), bytes.size());
		InterfaceDocumentReader reader;
		const Error err = reader.parse(json_text, parsed);
		ERR_FAIL_COND(err);
	}
	const Dictionary data = parsed;
	ERR_FAIL_COND(data.is_empty());

	String header = "/**************************************************************************/\n/*  nrextension_interface.h                                               */\n";
	const Array copyright = data.get("_copyright", Array());
	for (int i = 0; i < copyright.size(); i++) {
		header += String(copyright[i]) + "\n";
	}

	header += "\n#pragma once\n\n/* This is a C class header, you can copy it and use it directly in your own binders.\n * Together with the `extension_api.json` file, you should be able to generate any binder.\n */\n\n#ifndef __cplusplus\n#include <stddef.h>\n#include <stdint.h>\n\ntypedef uint32_t char32_t;\ntypedef uint16_t char16_t;\n#else\n#include <cstddef>\n#include <cstdint>\n\nextern \"C\" {\n#endif\n\n";

	const Array types = data.get("types", Array());
	for (int i = 0; i < types.size(); i++) {
		header += _type_definition(types[i]);
	}
	const Array interface = data.get("interface", Array());
	for (int i = 0; i < interface.size(); i++) {
		header += _interface_function(interface[i]);
	}

	header += "#ifdef __cplusplus\n}\n#endif\n";
	fa.store_string(header);
}
