#include "core/string/translation_domain.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/string/translation_array.h"
#include "core/string/translation_server.h"

// Locales are matched by the server's scores; a domain used before the
// server exists (or after it is gone) matches nothing.
static int _compare_locales(const String &p_locale_a, const String &p_locale_b) {
	const TranslationServer *server = TranslationServer::get_singleton();
	return server ? server->compare_locales(p_locale_a, p_locale_b) : 0;
}

static String _server_locale() {
	const TranslationServer *server = TranslationServer::get_singleton();
	return server ? server->get_locale() : String();
}

static String _server_fallback_locale() {
	const TranslationServer *server = TranslationServer::get_singleton();
	return server ? server->get_fallback_locale() : String();
}

StringName TranslationDomain::_get_message_from_translations(const StringName &p_message, const StringName &p_context, const String &p_locale) const {
	StringName res;
	int best_score = 0;

	for (const Ref<Translation> &E : translations) {
		const int score = _compare_locales(p_locale, E->get_locale());
		if (score > 0 && score >= best_score) {
			const StringName r = E->get_message(p_message, p_context);
			if (r.is_empty()) {
				continue;
			}
			res = r;
			best_score = score;
			if (score == 10) {
				break;
			}
		}
	}
	return res;
}

StringName TranslationDomain::_get_plural_message_from_translations(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context, const String &p_locale) const {
	StringName res;
	int best_score = 0;

	for (const Ref<Translation> &E : translations) {
		const int score = _compare_locales(p_locale, E->get_locale());
		if (score > 0 && score >= best_score) {
			const StringName r = E->get_plural_message(p_message, p_message_plural, p_n, p_context);
			if (r.is_empty()) {
				continue;
			}
			res = r;
			best_score = score;
			if (score == 10) {
				break;
			}
		}
	}
	return res;
}

StringName TranslationDomain::translate(const StringName &p_message, const StringName &p_context) const {
	if (!enabled) {
		return p_message;
	}

	const String locale = locale_override.is_empty() ? _server_locale() : locale_override;
	StringName res = _get_message_from_translations(p_message, p_context, locale);

	const String fallback = _server_fallback_locale();
	if (res.is_empty() && fallback.length() >= 2) {
		res = _get_message_from_translations(p_message, p_context, fallback);
	}

	if (res.is_empty()) {
		res = p_message;
	}

	// Untranslated texts are altered too: they are what pseudolocalization
	// is meant to expose.
	if (pseudolocalization.is_pseudolocalization_enabled()) {
		return pseudolocalize(res);
	}
	return res;
}

StringName TranslationDomain::translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	const StringName &untranslated = p_n == 1 ? p_message : p_message_plural;
	if (!enabled) {
		return untranslated;
	}

	const String locale = locale_override.is_empty() ? _server_locale() : locale_override;
	StringName res = _get_plural_message_from_translations(p_message, p_message_plural, p_n, p_context, locale);
	if (!res.is_empty()) {
		return res;
	}

	const String fallback = _server_fallback_locale();
	if (fallback.length() < 2) {
		return untranslated;
	}

	res = _get_plural_message_from_translations(p_message, p_message_plural, p_n, p_context, fallback);
	if (!res.is_empty()) {
		return res;
	}
	return untranslated;
}

StringName TranslationDomain::pseudolocalize(const StringName &p_message) const {
	return pseudolocalization.pseudolocalize(p_message);
}

Ref<Translation> TranslationDomain::get_translation_object(const String &p_locale) const {
	Ref<Translation> res;
	int best_score = 0;

	for (const Ref<Translation> &E : translations) {
		const int score = _compare_locales(p_locale, E->get_locale());
		if (score > 0 && score >= best_score) {
			res = E;
			if (score == 10) {
				break;
			}
			best_score = score;
		}
	}
	return res;
}

void TranslationDomain::add_translation(const Ref<Translation> &p_translation) {
	ERR_FAIL_COND_MSG(p_translation.is_null(), "Invalid translation provided.");
	translations.insert(p_translation);
}

void TranslationDomain::remove_translation(const Ref<Translation> &p_translation) {
	translations.erase(p_translation);
}

void TranslationDomain::clear() {
	translations.clear();
}

TranslationSet TranslationDomain::get_translations() const {
	return translations;
}

bool TranslationDomain::has_translation(const Ref<Translation> &p_translation) const {
	return translations.has(p_translation);
}

bool TranslationDomain::_translation_matches(const Ref<Translation> &p_translation, const String &p_locale, bool p_exact) const {
	if (p_exact) {
		return p_translation->get_locale() == p_locale;
	}
	return _compare_locales(p_locale, p_translation->get_locale()) > 0;
}

bool TranslationDomain::has_translation_for_locale(const String &p_locale, bool p_exact) const {
	for (const Ref<Translation> &E : translations) {
		if (_translation_matches(E, p_locale, p_exact)) {
			return true;
		}
	}
	return false;
}

TranslationSet TranslationDomain::find_translations(const String &p_locale, bool p_exact) const {
	TranslationSet res;
	for (const Ref<Translation> &E : translations) {
		if (_translation_matches(E, p_locale, p_exact)) {
			res.insert(E);
		}
	}
	return res;
}

Vector<String> TranslationDomain::get_loaded_locales() const {
	Vector<String> locales;
	for (const Ref<Translation> &E : translations) {
		const String locale = E->get_locale();
		if (!locales.has(locale)) {
			locales.push_back(locale);
		}
	}
	return locales;
}

void TranslationDomain::set_locale_override(const String &p_locale) {
	if (p_locale.is_empty()) {
		locale_override = String();
		return;
	}
	const TranslationServer *server = TranslationServer::get_singleton();
	locale_override = server ? server->standardize_locale(p_locale) : p_locale;
}

TranslationArray TranslationDomain::_get_translations_bind() const {
	return TranslationArray(translations);
}

TranslationArray TranslationDomain::_find_translations_bind(const String &p_locale, bool p_exact) const {
	return TranslationArray(find_translations(p_locale, p_exact));
}

void TranslationDomain::_bind_methods() {
	ClassDB::bind_method(make_method_definition("get_translation_object", "locale"), &TranslationDomain::get_translation_object);
	ClassDB::bind_method(make_method_definition("add_translation", "translation"), &TranslationDomain::add_translation);
	ClassDB::bind_method(make_method_definition("remove_translation", "translation"), &TranslationDomain::remove_translation);
	ClassDB::bind_method(make_method_definition("clear"), &TranslationDomain::clear);
	ClassDB::bind_method(make_method_definition("get_translations"), &TranslationDomain::_get_translations_bind);
	ClassDB::bind_method(make_method_definition("has_translation_for_locale", "locale", "exact"), &TranslationDomain::has_translation_for_locale);
	ClassDB::bind_method(make_method_definition("has_translation", "translation"), &TranslationDomain::has_translation);
	ClassDB::bind_method(make_method_definition("find_translations", "locale", "exact"), &TranslationDomain::_find_translations_bind);
	ClassDB::bind_method(make_method_definition("translate", "message", "context"), &TranslationDomain::translate, StringName());
	ClassDB::bind_method(make_method_definition("translate_plural", "message", "message_plural", "n", "context"), &TranslationDomain::translate_plural, StringName());

	ClassDB::bind_method(make_method_definition("get_locale_override"), &TranslationDomain::get_locale_override);
	ClassDB::bind_method(make_method_definition("set_locale_override", "locale"), &TranslationDomain::set_locale_override);

	ClassDB::bind_method(make_method_definition("is_enabled"), &TranslationDomain::is_enabled);
	ClassDB::bind_method(make_method_definition("set_enabled", "enabled"), &TranslationDomain::set_enabled);

	ClassDB::bind_method(make_method_definition("is_pseudolocalization_enabled"), &TranslationDomain::is_pseudolocalization_enabled);
	ClassDB::bind_method(make_method_definition("set_pseudolocalization_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_enabled);
	ClassDB::bind_method(make_method_definition("is_pseudolocalization_accents_enabled"), &TranslationDomain::is_pseudolocalization_accents_enabled);
	ClassDB::bind_method(make_method_definition("set_pseudolocalization_accents_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_accents_enabled);
	ClassDB::bind_method(make_method_definition("is_pseudolocalization_double_vowels_enabled"), &TranslationDomain::is_pseudolocalization_double_vowels_enabled);
	ClassDB::bind_method(make_method_definition("set_pseudolocalization_double_vowels_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_double_vowels_enabled);
	ClassDB::bind_method(make_method_definition("is_pseudolocalization_fake_bidi_enabled"), &TranslationDomain::is_pseudolocalization_fake_bidi_enabled);
	ClassDB::bind_method(make_method_definition("set_pseudolocalization_fake_bidi_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_fake_bidi_enabled);
	ClassDB::bind_method(make_method_definition("is_pseudolocalization_override_enabled"), &TranslationDomain::is_pseudolocalization_override_enabled);
	ClassDB::bind_method(make_method_definition("set_pseudolocalization_override_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_override_enabled);
	ClassDB::bind_method(make_method_definition("is_pseudolocalization_skip_placeholders_enabled"), &TranslationDomain::is_pseudolocalization_skip_placeholders_enabled);
	ClassDB::bind_method(make_method_definition("set_pseudolocalization_skip_placeholders_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_skip_placeholders_enabled);
	ClassDB::bind_method(make_method_definition("get_pseudolocalization_expansion_ratio"), &TranslationDomain::get_pseudolocalization_expansion_ratio);
	ClassDB::bind_method(make_method_definition("set_pseudolocalization_expansion_ratio", "ratio"), &TranslationDomain::set_pseudolocalization_expansion_ratio);
	ClassDB::bind_method(make_method_definition("get_pseudolocalization_prefix"), &TranslationDomain::get_pseudolocalization_prefix);
	ClassDB::bind_method(make_method_definition("set_pseudolocalization_prefix", "prefix"), &TranslationDomain::set_pseudolocalization_prefix);
	ClassDB::bind_method(make_method_definition("get_pseudolocalization_suffix"), &TranslationDomain::get_pseudolocalization_suffix);
	ClassDB::bind_method(make_method_definition("set_pseudolocalization_suffix", "suffix"), &TranslationDomain::set_pseudolocalization_suffix);
	ClassDB::bind_method(make_method_definition("pseudolocalize", "message"), &TranslationDomain::pseudolocalize);

	const StringName class_name = get_nrtype_static()->get_name();
	ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "enabled"), "set_enabled", "is_enabled");
	ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "pseudolocalization_enabled"), "set_pseudolocalization_enabled", "is_pseudolocalization_enabled");
	ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "pseudolocalization_accents_enabled"), "set_pseudolocalization_accents_enabled", "is_pseudolocalization_accents_enabled");
	ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "pseudolocalization_double_vowels_enabled"), "set_pseudolocalization_double_vowels_enabled", "is_pseudolocalization_double_vowels_enabled");
	ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "pseudolocalization_fake_bidi_enabled"), "set_pseudolocalization_fake_bidi_enabled", "is_pseudolocalization_fake_bidi_enabled");
	ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "pseudolocalization_override_enabled"), "set_pseudolocalization_override_enabled", "is_pseudolocalization_override_enabled");
	ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "pseudolocalization_skip_placeholders_enabled"), "set_pseudolocalization_skip_placeholders_enabled", "is_pseudolocalization_skip_placeholders_enabled");
	ClassDB::add_property(class_name, PropertyInfo(Variant::FLOAT, "pseudolocalization_expansion_ratio"), "set_pseudolocalization_expansion_ratio", "get_pseudolocalization_expansion_ratio");
	ClassDB::add_property(class_name, PropertyInfo(Variant::STRING, "pseudolocalization_prefix"), "set_pseudolocalization_prefix", "get_pseudolocalization_prefix");
	ClassDB::add_property(class_name, PropertyInfo(Variant::STRING, "pseudolocalization_suffix"), "set_pseudolocalization_suffix", "get_pseudolocalization_suffix");
}
