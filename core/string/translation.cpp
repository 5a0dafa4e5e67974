#include "core/string/translation.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/string/plural_rules.h"
#include "core/string/translation_server.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <bit>

// The separator between context and source text in the message list, as in
// the MO format.
static constexpr char32_t CONTEXT_SEPARATOR = 0x04;

// Rules for when neither an override nor the locale's own rules apply.
static const char *const DEFAULT_PLURAL_RULES = "nplurals=2; plural=(n != 1);";

uint32_t Translation::TranslationKey::hash() const {
	uint32_t h = HASH_MURMUR3_SEED;
	h = hash_murmur3_one_32(msgctxt.hash(), h);
	h = hash_murmur3_one_32(msgid.hash(), h);
	return hash_fmix32(h);
}

void Translation::_check_for_incompatibility(const String &p_msgctxt, const String &p_msgid) const {
	if (p_msgctxt.is_empty() && p_msgid.is_empty()) {
		WARN_PRINT("Both context and the untranslated string are empty. This may cause issues with the translation system and external tools.");
	}
	if (p_msgctxt.find_char(CONTEXT_SEPARATOR) != -1) {
		WARN_PRINT(vformat("Found EOT character (0x04) within context '%s'. This may cause issues with the translation system and external tools.", p_msgctxt));
	}
	if (p_msgid.find_char(CONTEXT_SEPARATOR) != -1) {
		WARN_PRINT(vformat("Found EOT character (0x04) within untranslated string '%s'. This may cause issues with the translation system and external tools.", p_msgid));
	}
}

void Translation::_clear_plural_rules_cache() const {
	if (plural_rules_cache) {
		memdelete(plural_rules_cache);
		plural_rules_cache = nullptr;
	}
}

bool Translation::_call_virtual_lookup(const StringName &p_name, const Variant **p_args, int p_argcount, StringName &r_ret) const {
	ScriptInstance *instance = get_script_instance();
	if (instance) {
		Callable::CallError ce;
		const Variant ret = instance->call(p_name, p_args, p_argcount, ce);
		if (ce.error == Callable::CallError::CALL_OK) {
			r_ret = ret;
			return true;
		}
	}
	return false;
}

PackedStringArray Translation::_get_message_list() const {
	List<StringName> messages;
	get_message_list(&messages);

	PackedStringArray ret;
	ret.resize(messages.size());
	int i = 0;
	for (const StringName &message : messages) {
		ret.write[i++] = message;
	}
	return ret;
}

Dictionary Translation::_get_messages() const {
	Dictionary d;
	for (const KeyValue<TranslationKey, Vector<StringName>> &E : message_map) {
		Array key;
		key.push_back(E.key.msgctxt);
		key.push_back(E.key.msgid);

		Array forms;
		for (const StringName &form : E.value) {
			forms.push_back(form);
		}
		d[key] = forms;
	}
	return d;
}

void Translation::_set_messages(const Dictionary &p_messages) {
	message_map.clear();

	for (const KeyValue<Variant, Variant> &E : p_messages) {
		switch (E.key.get_type()) {
			case Variant::STRING:
			case Variant::STRING_NAME: {
				// The older form: no context, one translated text.
				const StringName msgid = E.key;
				_check_for_incompatibility(String(), msgid);
				Vector<StringName> forms;
				forms.push_back(StringName(E.value));
				message_map[TranslationKey{ StringName(), msgid }] = forms;
			} break;
			case Variant::ARRAY: {
				const Array storage_key = E.key;
				// A key without its two parts names no message.
				if (storage_key.size() < 2) {
					WARN_PRINT(vformat("Invalid key in messages dictionary: expected [context, untranslated string], got an Array of size %d.", storage_key.size()));
					continue;
				}
				const StringName msgctxt = storage_key[0];
				const StringName msgid = storage_key[1];

				const Array storage_value = E.value;
				ERR_CONTINUE_MSG(storage_value.is_empty(), vformat("No translated strings for untranslated string '%s' with context '%s'.", msgid, msgctxt));

				Vector<StringName> forms;
				forms.resize(storage_value.size());
				for (int i = 0; i < storage_value.size(); i++) {
					forms.write[i] = storage_value[i];
				}
				_check_for_incompatibility(msgctxt, msgid);
				message_map[TranslationKey{ msgctxt, msgid }] = forms;
			} break;
			default: {
				WARN_PRINT(vformat("Invalid key type in messages dictionary: %s.", Variant::get_type_name(E.key.get_type())));
			} break;
		}
	}
}

void Translation::add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context) {
	_check_for_incompatibility(p_context, p_src_text);
	Vector<StringName> forms;
	forms.push_back(p_xlated_text);
	message_map[TranslationKey{ p_context, p_src_text }] = forms;
}

void Translation::add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context) {
	ERR_FAIL_COND_MSG(p_plural_xlated_texts.is_empty(), "Parameter vector p_plural_xlated_texts passed in is empty.");

	Vector<StringName> forms;
	forms.resize(p_plural_xlated_texts.size());
	for (int i = 0; i < p_plural_xlated_texts.size(); i++) {
		forms.write[i] = p_plural_xlated_texts[i];
	}
	_check_for_incompatibility(p_context, p_src_text);
	message_map[TranslationKey{ p_context, p_src_text }] = forms;
}

StringName Translation::get_message(const StringName &p_src_text, const StringName &p_context) const {
	static const StringName virtual_name("_get_message", true);
	const Variant src_text = p_src_text;
	const Variant context = p_context;
	const Variant *args[2] = { &src_text, &context };
	StringName ret;
	if (_call_virtual_lookup(virtual_name, args, 2, ret)) {
		return ret;
	}

	const Vector<StringName> *msgstrs = message_map.getptr(TranslationKey{ p_context, p_src_text });
	if (!msgstrs) {
		return StringName();
	}
	return (*msgstrs)[0];
}

StringName Translation::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context) const {
	static const StringName virtual_name("_get_plural_message", true);
	const Variant src_text = p_src_text;
	const Variant plural_text = p_plural_text;
	const Variant n = p_n;
	const Variant context = p_context;
	const Variant *args[4] = { &src_text, &plural_text, &n, &context };
	StringName ret;
	if (_call_virtual_lookup(virtual_name, args, 4, ret)) {
		return ret;
	}

	ERR_FAIL_COND_V_MSG(p_n < 0, StringName(), "N passed into translation to get a plural message should not be negative. For negative numbers, use singular translation please. Search \"gettext PO Plural Forms\" online for details on translating negative numbers.");

	const Vector<StringName> *msgstrs = message_map.getptr(TranslationKey{ p_context, p_src_text });
	if (!msgstrs) {
		return StringName();
	}

	const int index = resolve_plural_rules()->evaluate(p_n);
	ERR_FAIL_INDEX_V_MSG(index, msgstrs->size(), StringName(), "Plural index returned or number of plural translations is not valid.");
	return (*msgstrs)[index];
}

void Translation::erase_message(const StringName &p_src_text, const StringName &p_context) {
	message_map.erase(TranslationKey{ p_context, p_src_text });
}

void Translation::get_message_list(List<StringName> *r_messages) const {
	for (const KeyValue<TranslationKey, Vector<StringName>> &E : message_map) {
		if (E.key.msgctxt.is_empty()) {
			r_messages->push_back(E.key.msgid);
		} else {
			String joined = E.key.msgctxt;
			joined += CONTEXT_SEPARATOR;
			joined += String(E.key.msgid);
			r_messages->push_back(StringName(joined));
		}
	}
}

int Translation::get_message_count() const {
	return message_map.size();
}

Vector<String> Translation::get_translated_message_list() const {
	Vector<String> msgstrs;
	for (const KeyValue<TranslationKey, Vector<StringName>> &E : message_map) {
		for (const StringName &form : E.value) {
			msgstrs.push_back(form);
		}
	}
	return msgstrs;
}

void Translation::set_locale(const String &p_locale) {
	locale = TranslationServer::get_singleton() ? TranslationServer::get_singleton()->standardize_locale(p_locale) : p_locale;
	// An override does not depend on the locale, so its rules stay.
	if (plural_rules_override.is_empty()) {
		_clear_plural_rules_cache();
	}
}

void Translation::set_plural_rules_override(const String &p_rules) {
	plural_rules_override = p_rules;
	_clear_plural_rules_cache();
}

PluralRules *Translation::resolve_plural_rules() const {
	if (plural_rules_cache) {
		return plural_rules_cache;
	}

	// A text that does not parse is reported by the parser; the next source
	// of rules takes over.
	if (!plural_rules_override.is_empty()) {
		plural_rules_cache = PluralRules::parse(plural_rules_override);
		if (plural_rules_cache) {
			return plural_rules_cache;
		}
	}

	const TranslationServer *server = TranslationServer::get_singleton();
	const String locale_rules = server ? server->get_plural_rules(locale) : String();
	if (!locale_rules.is_empty()) {
		plural_rules_cache = PluralRules::parse(locale_rules);
		if (plural_rules_cache) {
			return plural_rules_cache;
		}
	}

	plural_rules_cache = PluralRules::parse(DEFAULT_PLURAL_RULES);
	return plural_rules_cache;
}

int Translation::get_plural_form_count() const {
	return resolve_plural_rules()->get_nplurals();
}

void Translation::register_custom_class_data() {
	register_base_extension("translation", get_nrtype_static()->get_name());
}

void Translation::_bind_methods() {
	ClassDB::bind_method(make_method_definition("set_locale", "locale"), &Translation::set_locale);
	ClassDB::bind_method(make_method_definition("get_locale"), &Translation::get_locale);
	ClassDB::bind_method(make_method_definition("add_message", "src_message", "xlated_message", "context"), &Translation::add_message, StringName());
	ClassDB::bind_method(make_method_definition("add_plural_message", "src_message", "xlated_messages", "context"), &Translation::add_plural_message, StringName());
	ClassDB::bind_method(make_method_definition("get_message", "src_message", "context"), &Translation::get_message, StringName());
	ClassDB::bind_method(make_method_definition("get_plural_message", "src_message", "src_plural_message", "n", "context"), &Translation::get_plural_message, StringName());
	ClassDB::bind_method(make_method_definition("erase_message", "src_message", "context"), &Translation::erase_message, StringName());
	ClassDB::bind_method(make_method_definition("get_message_list"), &Translation::_get_message_list);
	ClassDB::bind_method(make_method_definition("get_translated_message_list"), &Translation::get_translated_message_list);
	ClassDB::bind_method(make_method_definition("get_message_count"), &Translation::get_message_count);
	ClassDB::bind_method(make_method_definition("_set_messages", "messages"), &Translation::_set_messages);
	ClassDB::bind_method(make_method_definition("_get_messages"), &Translation::_get_messages);
	ClassDB::bind_method(make_method_definition("set_plural_rules_override", "rules"), &Translation::set_plural_rules_override);
	ClassDB::bind_method(make_method_definition("get_plural_rules_override"), &Translation::get_plural_rules_override);

	const StringName class_name = get_nrtype_static()->get_name();

	MethodInfo get_plural(Variant::STRING_NAME, "_get_plural_message", PropertyInfo(Variant::STRING_NAME, ""), PropertyInfo(Variant::STRING_NAME, ""), PropertyInfo(Variant::INT, ""), PropertyInfo(Variant::STRING_NAME, ""));
	get_plural.flags = METHOD_FLAG_CONST;
	get_plural.arguments_metadata = { METHOD_ARG_METADATA_NONE, METHOD_ARG_METADATA_NONE, METHOD_ARG_METADATA_INT_IS_INT32, METHOD_ARG_METADATA_NONE };
	ClassDB::add_virtual_method(class_name, get_plural, true, { "src_message", "src_plural_message", "n", "context" });

	MethodInfo get_single(Variant::STRING_NAME, "_get_message", PropertyInfo(Variant::STRING_NAME, ""), PropertyInfo(Variant::STRING_NAME, ""));
	get_single.flags = METHOD_FLAG_CONST;
	ClassDB::add_virtual_method(class_name, get_single, true, { "src_message", "context" });

	ClassDB::add_property(class_name, PropertyInfo(Variant::DICTIONARY, "messages", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_messages", "_get_messages");
	ClassDB::add_property(class_name, PropertyInfo(Variant::STRING, "locale", PROPERTY_HINT_LOCALE_ID), "set_locale", "get_locale");
	ClassDB::add_property(class_name, PropertyInfo(Variant::STRING, "plural_rules_override"), "set_plural_rules_override", "get_plural_rules_override");

	Resource::register_base_extension("translation", class_name);
}

Translation::Translation() {
}

Translation::~Translation() {
	_clear_plural_rules_cache();
}
