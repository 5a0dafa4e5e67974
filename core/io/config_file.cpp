#include "core/io/config_file.h"

#include "core/io/file_access.h"
#include "core/io/file_access_encrypted.h"
#include "core/object/class_db.h"
#include "core/string/string_builder.h"

namespace {

// A key that the reader would take apart is written quoted and escaped.
String _encode_config_key(const String &p_key) {
	bool quote = false;
	for (int i = 0; i < p_key.length(); i++) {
		const char32_t c = p_key[i];
		if (c == '=' || c == '"' || c == ';' || c == '[' || c == ']' || c < 33 || c > 126) {
			quote = true;
			break;
		}
	}
	if (!quote) {
		return p_key;
	}
	return "\"" + p_key.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
}

} // namespace

void ConfigFile::set_value(const String &p_section, const String &p_key, const Variant &p_value) {
	if (p_value.get_type() == Variant::NIL) { // Erase the key.
		if (!values.has(p_section)) {
			return;
		}
		values[p_section].erase(p_key);
		if (values[p_section].is_empty()) {
			values.erase(p_section);
		}
	} else {
		if (!values.has(p_section)) {
			// The keys before the first header live in the empty-named
			// section, which is therefore kept first.
			values.insert(p_section, HashMap<String, Variant>(), p_section.is_empty());
		}
		values[p_section][p_key] = p_value;
	}
}

Variant ConfigFile::get_value(const String &p_section, const String &p_key, const Variant &p_default) const {
	if (!values.has(p_section) || !values[p_section].has(p_key)) {
		ERR_FAIL_COND_V_MSG(p_default.get_type() == Variant::NIL, Variant(),
				vformat("Couldn't find the given section \"%s\" and key \"%s\", and no default was given.", p_section, p_key));
		return p_default;
	}
	return values[p_section][p_key];
}

bool ConfigFile::has_section(const String &p_section) const {
	return values.has(p_section);
}

bool ConfigFile::has_section_key(const String &p_section, const String &p_key) const {
	if (!values.has(p_section)) {
		return false;
	}
	return values[p_section].has(p_key);
}

Vector<String> ConfigFile::get_sections() const {
	Vector<String> sections;
	for (const KeyValue<String, HashMap<String, Variant>> &E : values) {
		sections.push_back(E.key);
	}
	return sections;
}

Vector<String> ConfigFile::get_section_keys(const String &p_section) const {
	Vector<String> keys;
	ERR_FAIL_COND_V_MSG(!values.has(p_section), keys, vformat("Cannot get keys from nonexistent section \"%s\".", p_section));

	for (const KeyValue<String, Variant> &E : values[p_section]) {
		keys.push_back(E.key);
	}
	return keys;
}

void ConfigFile::erase_section(const String &p_section) {
	ERR_FAIL_COND_MSG(!values.has(p_section), vformat("Cannot erase nonexistent section \"%s\".", p_section));
	values.erase(p_section);
}

void ConfigFile::erase_section_key(const String &p_section, const String &p_key) {
	ERR_FAIL_COND_MSG(!values.has(p_section), vformat("Cannot erase key \"%s\" from nonexistent section \"%s\".", p_key, p_section));
	ERR_FAIL_COND_MSG(!values[p_section].has(p_key), vformat("Cannot erase nonexistent key \"%s\" from section \"%s\".", p_key, p_section));

	values[p_section].erase(p_key);
	if (values[p_section].is_empty()) {
		values.erase(p_section);
	}
}

// ---- Writing ----

// Hands the text to p_sink in the order and the parts a file receives it.
template <typename F>
static void _write_text(const HashMap<String, HashMap<String, Variant>> &p_values, F p_sink) {
	bool first = true;
	for (const KeyValue<String, HashMap<String, Variant>> &E : p_values) {
		if (first) {
			first = false;
		} else {
			p_sink("\n");
		}
		if (!E.key.is_empty()) {
			p_sink("[" + E.key.replace("]", "\\]") + "]\n\n");
		}

		for (const KeyValue<String, Variant> &K : E.value) {
			String vstr;
			VariantWriter::write_to_string(K.value, vstr);
			p_sink(_encode_config_key(K.key) + "=" + vstr + "\n");
		}
	}
}

String ConfigFile::encode_to_text() const {
	StringBuilder sb;
	_write_text(values, [&](const String &p_text) { sb.append(p_text); });
	return sb.as_string();
}

void ConfigFile::write_to_file(const Ref<FileAccess> &p_access) const {
	_write_text(values, [&](const String &p_text) { p_access->store_string(p_text); });
}

Error ConfigFile::save(const String &p_path) {
	Error err;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	if (err) {
		return err;
	}
	// Only opening is checked: the writes' own outcome is not looked at.
	write_to_file(file);
	return OK;
}

Error ConfigFile::save_encrypted(const String &p_path, const Vector<uint8_t> &p_key) {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::WRITE, &err);
	if (err) {
		return err;
	}

	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	err = fae->open_and_parse(f, p_key, FileAccessEncrypted::WRITE_ENCRYPT, true, Vector<uint8_t>());
	if (err) {
		return err;
	}
	// Encrypted and written when the access goes at the end of the call.
	write_to_file(fae);
	return OK;
}

Error ConfigFile::save_encrypted_pass(const String &p_path, const String &p_pass) {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::WRITE, &err);
	if (err) {
		return err;
	}

	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	err = fae->open_and_parse_password(f, p_pass, FileAccessEncrypted::WRITE_ENCRYPT);
	if (err) {
		return err;
	}
	write_to_file(fae);
	return OK;
}

// ---- Reading ----

Error ConfigFile::load_encrypted(const String &p_path, const Vector<uint8_t> &p_key) {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (err) {
		return err;
	}

	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	err = fae->open_and_parse(f, p_key, FileAccessEncrypted::READ_DECRYPT, true, Vector<uint8_t>());
	if (err) {
		return err;
	}
	VariantParser::StreamFile stream;
	stream.file = fae;
	return _parse(p_path, &stream);
}

Error ConfigFile::load_encrypted_pass(const String &p_path, const String &p_pass) {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (err) {
		return err;
	}

	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	err = fae->open_and_parse_password(f, p_pass, FileAccessEncrypted::READ_DECRYPT);
	if (err) {
		return err;
	}
	VariantParser::StreamFile stream;
	stream.file = fae;
	return _parse(p_path, &stream);
}

Error ConfigFile::load(const String &p_path) {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (f.is_null()) {
		return err;
	}
	return load_from_access(f);
}

Error ConfigFile::load_from_access(const Ref<FileAccess> &p_access) {
	VariantParser::StreamFile stream;
	stream.file = p_access;
	return _parse(p_access->get_path(), &stream);
}

Error ConfigFile::parse(const String &p_data) {
	VariantParser::StreamString stream(p_data);
	return _parse("<string>", &stream);
}

Error ConfigFile::_parse(const String &p_path, VariantParser::Stream *p_stream) {
	String assign;
	Variant value;
	VariantParser::TagRecord next_tag;

	int lines = 0;
	String error_text;
	String section;

	while (true) {
		assign = String();
		next_tag.fields.clear();
		next_tag.name = String();

		const Error err = VariantParser::read_tag_or_assignment(p_stream, lines, error_text, next_tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			return OK;
		} else if (err != OK) {
			ERR_PRINT(vformat("ConfigFile parse error at %s:%d: %s.", p_path, lines, error_text));
			return err;
		}

		if (!assign.is_empty()) {
			set_value(section, assign, value);
		} else if (!next_tag.name.is_empty()) {
			section = next_tag.name.replace("\\]", "]");
		}
	}
}

void ConfigFile::clear() {
	values.clear();
}

void ConfigFile::_bind_methods() {
	ClassDB::bind_method(make_method_definition("set_value", "section", "key", "value"), &ConfigFile::set_value);
	ClassDB::bind_method(make_method_definition("get_value", "section", "key", "default"), &ConfigFile::get_value, Variant());

	ClassDB::bind_method(make_method_definition("has_section", "section"), &ConfigFile::has_section);
	ClassDB::bind_method(make_method_definition("has_section_key", "section", "key"), &ConfigFile::has_section_key);

	ClassDB::bind_method(make_method_definition("get_sections"), &ConfigFile::get_sections);
	ClassDB::bind_method(make_method_definition("get_section_keys", "section"), &ConfigFile::get_section_keys);

	ClassDB::bind_method(make_method_definition("erase_section", "section"), &ConfigFile::erase_section);
	ClassDB::bind_method(make_method_definition("erase_section_key", "section", "key"), &ConfigFile::erase_section_key);

	ClassDB::bind_method(make_method_definition("load", "path"), &ConfigFile::load);
	ClassDB::bind_method(make_method_definition("parse", "data"), &ConfigFile::parse);
	ClassDB::bind_method(make_method_definition("save", "path"), &ConfigFile::save);

	ClassDB::bind_method(make_method_definition("encode_to_text"), &ConfigFile::encode_to_text);

	ClassDB::set_method_error_return_values("ConfigFile", "load", Vector<Error>{ ERR_FILE_CANT_OPEN });

	ClassDB::bind_method(make_method_definition("load_encrypted", "path", "key"), &ConfigFile::load_encrypted);
	ClassDB::bind_method(make_method_definition("load_encrypted_pass", "path", "password"), &ConfigFile::load_encrypted_pass);
	ClassDB::bind_method(make_method_definition("save_encrypted", "path", "key"), &ConfigFile::save_encrypted);
	ClassDB::bind_method(make_method_definition("save_encrypted_pass", "path", "password"), &ConfigFile::save_encrypted_pass);

	ClassDB::bind_method(make_method_definition("clear"), &ConfigFile::clear);
}
