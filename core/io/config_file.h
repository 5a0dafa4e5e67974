#pragma once

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"
#include "core/variant/variant_parser.h"

class FileAccess;

// Named sections of key/value pairs whose values are Variants, read and
// written in the engine's configuration text format: "[section]" headers
// and key=value lines, values in the Variant text form. Sections and keys
// keep the order in which they were first set.
class ConfigFile : public RefCounted {
	NRCLASS(ConfigFile, RefCounted);

	HashMap<String, HashMap<String, Variant>> values;

	Error _parse(const String &p_path, VariantParser::Stream *p_stream);

protected:
	static void _bind_methods();

public:
	// Storing Nil removes the key, and the section with its last key.
	void set_value(const String &p_section, const String &p_key, const Variant &p_value);
	Variant get_value(const String &p_section, const String &p_key, const Variant &p_default = Variant()) const;

	bool has_section(const String &p_section) const;
	bool has_section_key(const String &p_section, const String &p_key) const;

	Vector<String> get_sections() const;
	Vector<String> get_section_keys(const String &p_section) const;

	void erase_section(const String &p_section);
	void erase_section_key(const String &p_section, const String &p_key);

	// Loading merges into what the object holds.
	Error load(const String &p_path);
	Error parse(const String &p_data);
	Error save(const String &p_path);

	// The same in a file encrypted with a 32-byte key or a password.
	Error load_encrypted(const String &p_path, const Vector<uint8_t> &p_key);
	Error load_encrypted_pass(const String &p_path, const String &p_pass);
	Error save_encrypted(const String &p_path, const Vector<uint8_t> &p_key);
	Error save_encrypted_pass(const String &p_path, const String &p_pass);

	String encode_to_text() const;

	void clear();

	Error load_from_access(const Ref<FileAccess> &p_access);
	void write_to_file(const Ref<FileAccess> &p_access) const;

	ConfigFile() {}
};
