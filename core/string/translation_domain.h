#pragma once

#include "core/object/ref_counted.h"
#include "core/string/pseudolocalization.h"
#include "core/string/string_name.h"
#include "core/string/translation.h"
#include "core/string/ustring.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

class TranslationArray;

// Hashes a translation reference by the object it leads to.
struct TranslationRefHasher {
	static _FORCE_INLINE_ uint32_t hash(const Ref<Translation> &p_ref) { return hash_mix64_to_32((uint64_t)(uintptr_t)p_ref.ptr()); }
};

typedef HashSet<Ref<Translation>, TranslationRefHasher> TranslationSet;

// A named group of translations that translates the messages of one part of
// the system. For each message it picks the translation whose locale best
// matches the wanted locale, tries the fallback locale next, and can
// pseudolocalize what it returns.
class TranslationDomain : public RefCounted {
	NRCLASS(TranslationDomain, RefCounted);

	bool enabled = true;
	// Replaces the server's locale for this domain when not empty; kept in
	// standardized form.
	String locale_override;
	// Iterated in insertion order, which breaks ties between equally good
	// translations.
	TranslationSet translations;
	Pseudolocalization pseudolocalization;

	StringName _get_message_from_translations(const StringName &p_message, const StringName &p_context, const String &p_locale) const;
	StringName _get_plural_message_from_translations(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context, const String &p_locale) const;
	bool _translation_matches(const Ref<Translation> &p_translation, const String &p_locale, bool p_exact) const;

	// The script-facing forms of the set operations: Arrays typed to
	// Translation.
	TranslationArray _get_translations_bind() const;
	TranslationArray _find_translations_bind(const String &p_locale, bool p_exact) const;

protected:
	static void _bind_methods();

public:
	StringName translate(const StringName &p_message, const StringName &p_context = StringName()) const;
	StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;
	StringName pseudolocalize(const StringName &p_message) const;

	// The best match for the locale; null when none matches.
	Ref<Translation> get_translation_object(const String &p_locale) const;
	void add_translation(const Ref<Translation> &p_translation);
	void remove_translation(const Ref<Translation> &p_translation);
	void clear();
	TranslationSet get_translations() const;
	bool has_translation(const Ref<Translation> &p_translation) const;
	// Exact: the locale text must be the same; otherwise any positive match
	// score counts.
	bool has_translation_for_locale(const String &p_locale, bool p_exact) const;
	TranslationSet find_translations(const String &p_locale, bool p_exact) const;
	// Each distinct locale of the members once, in set order.
	Vector<String> get_loaded_locales() const;

	String get_locale_override() const { return locale_override; }
	void set_locale_override(const String &p_locale);

	bool is_enabled() const { return enabled; }
	void set_enabled(bool p_enabled) { enabled = p_enabled; }

	bool is_pseudolocalization_enabled() const { return pseudolocalization.is_pseudolocalization_enabled(); }
	void set_pseudolocalization_enabled(bool p_enabled) { pseudolocalization.set_pseudolocalization_enabled(p_enabled); }
	bool is_pseudolocalization_accents_enabled() const { return pseudolocalization.is_pseudolocalization_accents_enabled(); }
	void set_pseudolocalization_accents_enabled(bool p_enabled) { pseudolocalization.set_pseudolocalization_accents_enabled(p_enabled); }
	bool is_pseudolocalization_double_vowels_enabled() const { return pseudolocalization.is_pseudolocalization_double_vowels_enabled(); }
	void set_pseudolocalization_double_vowels_enabled(bool p_enabled) { pseudolocalization.set_pseudolocalization_double_vowels_enabled(p_enabled); }
	bool is_pseudolocalization_fake_bidi_enabled() const { return pseudolocalization.is_pseudolocalization_fake_bidi_enabled(); }
	void set_pseudolocalization_fake_bidi_enabled(bool p_enabled) { pseudolocalization.set_pseudolocalization_fake_bidi_enabled(p_enabled); }
	bool is_pseudolocalization_override_enabled() const { return pseudolocalization.is_pseudolocalization_override_enabled(); }
	void set_pseudolocalization_override_enabled(bool p_enabled) { pseudolocalization.set_pseudolocalization_override_enabled(p_enabled); }
	bool is_pseudolocalization_skip_placeholders_enabled() const { return pseudolocalization.is_pseudolocalization_skip_placeholders_enabled(); }
	void set_pseudolocalization_skip_placeholders_enabled(bool p_enabled) { pseudolocalization.set_pseudolocalization_skip_placeholders_enabled(p_enabled); }
	float get_pseudolocalization_expansion_ratio() const { return pseudolocalization.get_pseudolocalization_expansion_ratio(); }
	void set_pseudolocalization_expansion_ratio(float p_ratio) { pseudolocalization.set_pseudolocalization_expansion_ratio(p_ratio); }
	String get_pseudolocalization_prefix() const { return pseudolocalization.get_pseudolocalization_prefix(); }
	void set_pseudolocalization_prefix(const String &p_prefix) { pseudolocalization.set_pseudolocalization_prefix(p_prefix); }
	String get_pseudolocalization_suffix() const { return pseudolocalization.get_pseudolocalization_suffix(); }
	void set_pseudolocalization_suffix(const String &p_suffix) { pseudolocalization.set_pseudolocalization_suffix(p_suffix); }

	TranslationDomain() {}
};
