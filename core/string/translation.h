#pragma once

#include "core/io/resource.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

class Dictionary;
class PluralRules;

// The translated messages of one locale. A message is addressed by its
// source text and an optional context, and carries either one translated
// text or the list of its plural forms, the form for a count being chosen by
// the plural rules of the locale (or by an override of them). Scripts and
// native extensions may take over the two lookups through the virtuals
// "_get_message" and "_get_plural_message".
class Translation : public Resource {
	NRCLASS(Translation, Resource);

public:
	// Names compare by identity, so a key compares two pointers.
	struct TranslationKey {
		StringName msgctxt;
		StringName msgid;

		// MurmurHash3 steps over the two name hashes, context first.
		uint32_t hash() const;
		bool operator==(const TranslationKey &p_other) const { return msgctxt == p_other.msgctxt && msgid == p_other.msgid; }
	};

	struct TranslationKeyHasher {
		static _FORCE_INLINE_ uint32_t hash(const TranslationKey &p_key) { return p_key.hash(); }
	};

private:
	String locale = "en";
	// Index 0 is the singular (or only) form; a stored vector is never empty.
	HashMap<TranslationKey, Vector<StringName>, TranslationKeyHasher> message_map;
	// Built on the first plural lookup; owned.
	mutable PluralRules *plural_rules_cache = nullptr;
	String plural_rules_override;

	// Warns about keys that confuse the message list and the file formats;
	// the message is stored all the same.
	void _check_for_incompatibility(const String &p_msgctxt, const String &p_msgid) const;
	void _clear_plural_rules_cache() const;

	// Offers a lookup to the script-overridable virtual of that name: the
	// attached script first. True when it answered.
	bool _call_virtual_lookup(const StringName &p_name, const Variant **p_args, int p_argcount, StringName &r_ret) const;

protected:
	static void _bind_methods();

public:
	// Translations (and their subclasses) map ".translation" files to this
	// class instead of the generic "res".
	static void register_custom_class_data();

	// The overridable operations, in the order derived classes see them.
	virtual PackedStringArray _get_message_list() const;
	virtual Dictionary _get_messages() const;
	virtual void _set_messages(const Dictionary &p_messages);
	virtual void add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context = StringName());
	virtual void add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context = StringName());
	// The empty name when the message is absent: falling back to the source
	// text is the caller's business.
	virtual StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const;
	virtual StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context = StringName()) const;
	virtual void erase_message(const StringName &p_src_text, const StringName &p_context = StringName());
	// A message with a context is listed as context, U+0004, source text.
	virtual void get_message_list(List<StringName> *r_messages) const;
	virtual int get_message_count() const;
	virtual Vector<String> get_translated_message_list() const;

	void set_locale(const String &p_locale);
	String get_locale() const { return locale; }

	void set_plural_rules_override(const String &p_rules);
	String get_plural_rules_override() const { return plural_rules_override; }

	// The rules in effect, owned by the translation: valid until the locale
	// or the override changes.
	PluralRules *resolve_plural_rules() const;
	int get_plural_form_count() const;

	String get_save_class_name() const override { return "Translation"; }

	Translation();
	~Translation() override;
};
