#include "core/io/translation_loader_po.h"

#include "core/io/file_access.h"
#include "core/string/translation.h"
#include "core/variant/variant.h"

namespace {

constexpr uint32_t MO_MAGIC = 0x950412DE;

// One string of an MO table: the bytes and a terminating zero byte, so that
// the last segment ends like the others. False when the table entry or the
// string lies outside the file.
bool read_mo_string(FileAccess *p_file, uint64_t p_table_offset, uint32_t p_index, Vector<uint8_t> &r_bytes) {
	const uint64_t file_length = p_file->get_length();
	const uint64_t entry = p_table_offset + uint64_t(p_index) * 8;
	if (entry + 8 > file_length) {
		return false;
	}
	p_file->seek(entry);
	const uint32_t length = p_file->get_32();
	const uint32_t offset = p_file->get_32();
	if (uint64_t(offset) + uint64_t(length) > file_length) {
		return false;
	}
	if (r_bytes.resize(int64_t(length) + 1) != OK) {
		return false;
	}
	p_file->seek(offset);
	if (p_file->get_buffer(r_bytes.ptrw(), length) != length) {
		return false;
	}
	r_bytes.write[length] = 0;
	return true;
}

String utf8_of(const uint8_t *p_bytes, int64_t p_length) {
	String text;
	if (p_length > 0) {
		text.append_utf8((const char *)p_bytes, (int)p_length);
	}
	return text;
}

// The rule text from "Plural-Forms" up to the end of its line (or of the
// header when no line feed follows).
String plural_rule_line(const String &p_config) {
	const int start = p_config.find("Plural-Forms");
	if (start == -1) {
		return String();
	}
	const int end = p_config.find("\n", start);
	return end == -1 ? p_config.substr(start) : p_config.substr(start, end - start);
}

// Each reader returns the failure text, empty on success.
String read_mo(FileAccess *p_file, const String &p_path, Translation *p_translation, String &r_config) {
	const uint16_t version_major = p_file->get_16();
	const uint16_t version_minor = p_file->get_16();
	if (version_major > 1) {
		return vformat("Unsupported MO file %s, version %d.%d.", p_path, version_major, version_minor);
	}
	const uint32_t string_count = p_file->get_32();
	const uint32_t source_table = p_file->get_32();
	const uint32_t translated_table = p_file->get_32();
	const String corrupt = vformat("Corrupt MO file %s: a string table entry lies outside the file.", p_path);

	Vector<uint8_t> bytes;
	for (uint32_t i = 0; i < string_count; i++) {
		if (!read_mo_string(p_file, source_table, i, bytes)) {
			return corrupt;
		}
		String msg_context;
		String msg_id;
		String msg_id_plural;
		bool id_taken = false;
		const uint8_t *data = bytes.ptr();
		int64_t segment_start = 0;
		for (int64_t j = 0; j < bytes.size(); j++) {
			if (data[j] == 0x04) {
				msg_context = utf8_of(data, j);
				segment_start = j + 1;
			} else if (data[j] == 0) {
				const String segment = utf8_of(data + segment_start, j - segment_start);
				if (!id_taken) {
					msg_id = segment;
					id_taken = true;
				} else {
					msg_id_plural = segment;
				}
				segment_start = j + 1;
			}
		}

		if (!read_mo_string(p_file, translated_table, i, bytes)) {
			return corrupt;
		}
		data = bytes.ptr();
		if (msg_id.is_empty()) {
			r_config = utf8_of(data, bytes.size() - 1);
			const String rule = plural_rule_line(r_config);
			if (!rule.is_empty()) {
				p_translation->set_plural_rules_override(rule);
			}
			continue;
		}

		Vector<String> forms;
		segment_start = 0;
		for (int64_t j = 0; j < bytes.size(); j++) {
			if (data[j] != 0) {
				continue;
			}
			const String segment = utf8_of(data + segment_start, j - segment_start);
			segment_start = j + 1;
			if (msg_id_plural.is_empty()) {
				p_translation->add_message(msg_id, segment, msg_context);
			} else {
				forms.push_back(segment);
			}
		}
		if (!forms.is_empty()) {
			p_translation->add_plural_message(msg_id, forms, msg_context);
		}
	}
	return String();
}

String read_po(FileAccess *p_file, const String &p_path, Translation *p_translation, String &r_config) {
	enum Status {
		STATUS_NONE,
		STATUS_READING_ID,
		STATUS_READING_STRING,
		STATUS_READING_MSGCTXT,
		STATUS_READING_PLURAL,
	};

	p_file->seek(0);
	Status status = STATUS_NONE;
	String msg_context;
	String msg_id;
	String msg_str;
	Vector<String> plural_messages;
	int plural_index = -1;
	int plural_forms = 0;
	bool skip_this = false;
	bool skip_next = false;
	bool context_seen = false;
	int line = 1;

	// Adds the entry under construction (the plural or the singular form).
	auto store_entry = [&]() -> String {
		if (status == STATUS_READING_PLURAL) {
			if (plural_index != plural_forms - 1) {
				return vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", p_path, line);
			}
			p_translation->add_plural_message(msg_id, plural_messages, msg_context);
		} else if (status == STATUS_READING_STRING) {
			p_translation->add_message(msg_id, msg_str, msg_context);
		}
		return String();
	};

	while (true) {
		String l = p_file->get_line().strip_edges();
		const bool is_eof = p_file->eof_reached();

		if (is_eof && l.is_empty()) {
			if (status == STATUS_READING_ID || status == STATUS_READING_MSGCTXT || (status == STATUS_READING_PLURAL && plural_index != plural_forms - 1)) {
				return vformat("Unexpected EOF while reading PO file at: %s:%d.", p_path, line);
			}
			break;
		}

		if (l.begins_with("msgctxt")) {
			if (status != STATUS_READING_STRING && status != STATUS_READING_PLURAL) {
				return vformat("Unexpected 'msgctxt', was expecting 'msgid_plural' or 'msgstr' before 'msgctxt' while parsing: %s:%d.", p_path, line);
			}
			// The context opens the next entry, so the one read so far ends here.
			if (!skip_this && !msg_id.is_empty()) {
				const String failure = store_entry();
				if (!failure.is_empty()) {
					return failure;
				}
			}
			msg_context = String();
			l = l.substr(7).strip_edges();
			status = STATUS_READING_MSGCTXT;
			context_seen = true;
		}

		if (l.begins_with("msgid_plural")) {
			if (plural_forms == 0) {
				return vformat("PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing in header: %s:%d.", p_path, line);
			}
			if (status != STATUS_READING_ID) {
				return vformat("Unexpected 'msgid_plural', was expecting 'msgid' before 'msgid_plural' while parsing: %s:%d.", p_path, line);
			}
			l = l.substr(12).strip_edges();
			status = STATUS_READING_PLURAL;
			plural_messages.clear();
			plural_messages.resize(plural_forms);
			plural_index = -1;
		} else if (l.begins_with("msgid")) {
			if (status == STATUS_READING_ID) {
				return vformat("Unexpected 'msgid', was expecting 'msgstr' while parsing: %s:%d.", p_path, line);
			}
			if (msg_id.is_empty()) {
				// The entry with the empty id is the catalogue header.
				if (r_config.is_empty()) {
					r_config = msg_str;
					const String rule = plural_rule_line(r_config);
					if (!rule.is_empty()) {
						p_translation->set_plural_rules_override(rule);
						plural_forms = p_translation->get_plural_form_count();
					}
				}
			} else if (!context_seen && !skip_this) {
				const String failure = store_entry();
				if (!failure.is_empty()) {
					return failure;
				}
			}
			l = l.substr(5).strip_edges();
			status = STATUS_READING_ID;
			if (!context_seen) {
				msg_context = String();
			}
			msg_id = String();
			msg_str = String();
			context_seen = false;
			skip_this = skip_next;
			skip_next = false;
		}

		if (l.begins_with("msgstr[")) {
			if (status != STATUS_READING_PLURAL) {
				return vformat("Unexpected 'msgstr[]', was expecting 'msgid_plural' before 'msgstr[]' while parsing: %s:%d.", p_path, line);
			}
			// The blocks fill the forms in the order they appear; the index
			// between the brackets is not read.
			l = l.substr(9).strip_edges();
			plural_index++;
		} else if (l.begins_with("msgstr")) {
			if (status != STATUS_READING_ID) {
				return vformat("Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: %s:%d.", p_path, line);
			}
			l = l.substr(6).strip_edges();
			status = STATUS_READING_STRING;
		}

		if (l.is_empty() || l.begins_with("#")) {
			if (l.find("fuzzy") != -1) {
				skip_next = true;
			}
			line++;
			if (is_eof) {
				break;
			}
			continue;
		}

		if (!l.begins_with("\"") || status == STATUS_NONE) {
			return vformat("Invalid line '%s' while parsing: %s:%d.", l, p_path, line);
		}

		l = l.substr(1);
		int end = -1;
		bool escaped = false;
		for (int i = 0; i < l.length(); i++) {
			if (escaped) {
				escaped = false;
			} else if (l[i] == '\\') {
				escaped = true;
			} else if (l[i] == '"') {
				end = i;
				break;
			}
		}
		if (end == -1) {
			return vformat("Expected '\"' at end of message while parsing: %s:%d.", p_path, line);
		}
		l = l.substr(0, end).c_unescape();

		if (status == STATUS_READING_ID) {
			msg_id += l;
		} else if (status == STATUS_READING_STRING) {
			msg_str += l;
		} else if (status == STATUS_READING_MSGCTXT) {
			msg_context += l;
		} else if (status == STATUS_READING_PLURAL && plural_index >= 0) {
			if (plural_index >= plural_forms) {
				return vformat("Unexpected plural form while parsing: %s:%d.", p_path, line);
			}
			plural_messages.write[plural_index] += l;
		}

		line++;
		if (is_eof) {
			break;
		}
	}

	// The last entry has no following keyword to close it.
	if (status == STATUS_READING_PLURAL) {
		if (!skip_this && !msg_id.is_empty()) {
			const String failure = store_entry();
			if (!failure.is_empty()) {
				return failure;
			}
		}
	} else if (status == STATUS_READING_STRING) {
		if (msg_id.is_empty()) {
			if (r_config.is_empty()) {
				r_config = msg_str;
			}
		} else if (!skip_this) {
			store_entry();
		}
	}
	return String();
}

} // namespace

Ref<Resource> TranslationLoaderPO::load_translation(const Ref<FileAccess> &p_file, Error *r_error) {
	if (r_error) {
		*r_error = ERR_FILE_CORRUPT;
	}
	ERR_FAIL_COND_V(p_file.is_null(), Ref<Resource>());

	Ref<Translation> translation;
	translation.instantiate();
	const String path = p_file->get_path();
	String config;

	const uint32_t magic = p_file->get_32();
	const String failure = magic == MO_MAGIC ? read_mo(p_file.ptr(), path, translation.ptr(), config) : read_po(p_file.ptr(), path, translation.ptr(), config);
	if (!failure.is_empty()) {
		ERR_FAIL_V_MSG(Ref<Resource>(), failure);
	}

	ERR_FAIL_COND_V_MSG(config.is_empty(), Ref<Resource>(), vformat("No config found in file: '%s'.", path));

	const Vector<String> header_lines = config.split("\n");
	for (const String &header_line : header_lines) {
		const String entry = header_line.strip_edges();
		const int colon = entry.find(":");
		if (colon == -1) {
			continue;
		}
		const String name = entry.substr(0, colon).strip_edges();
		const String value = entry.substr(colon + 1).strip_edges();
		if (name == "X-Language" || name == "Language") {
			translation->set_locale(value);
		}
	}

	if (r_error) {
		*r_error = OK;
	}
	return translation;
}

Ref<Resource> TranslationLoaderPO::load(const String &p_path, const String &, Error *r_error, bool, float *, CacheMode) {
	if (r_error) {
		*r_error = ERR_CANT_OPEN;
	}
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(file.is_null(), Ref<Resource>(), vformat("Cannot open file '%s'.", p_path));
	return load_translation(file, r_error);
}

void TranslationLoaderPO::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("po");
	p_extensions->push_back("mo");
}

bool TranslationLoaderPO::handles_type(const String &p_type) const {
	return p_type == "Translation";
}

String TranslationLoaderPO::get_resource_type(const String &p_path) const {
	const String extension = p_path.get_extension().to_lower();
	if (extension == "po" || extension == "mo") {
		return "Translation";
	}
	return String();
}
