#pragma once

#include "core/string/string_name.h"
#include "core/string/ustring.h"

// Turns a message into a visibly altered text of the same meaning, so that an
// interface can be reviewed without a real translation: untranslated texts
// stand out, longer texts, non-ASCII characters and right-to-left layout can
// be tried. A translation domain owns one of these with its settings.
class Pseudolocalization {
	bool pseudolocalization_enabled = false;
	bool pseudolocalization_accents_enabled = true;
	bool pseudolocalization_double_vowels_enabled = false;
	bool pseudolocalization_fake_bidi_enabled = false;
	bool pseudolocalization_override_enabled = false;
	bool pseudolocalization_skip_placeholders_enabled = true;
	float pseudolocalization_expansion_ratio = 0.0f;
	String pseudolocalization_prefix = "[";
	String pseudolocalization_suffix = "]";

	// "%s", "%c", "%d", "%o", "%x", "%X" or "%f" starts at p_index, and
	// placeholders are to be kept.
	bool _is_placeholder(const String &p_text, int p_index) const;
	// The replacement of an ASCII letter (one or two characters,
	// NUL-terminated), or null for any other character.
	static const char32_t *_get_accented_version(char32_t p_char);

	String _masking_step(const String &p_text) const;
	String _vowel_doubling_step(const String &p_text) const;
	String _accent_step(const String &p_text) const;
	String _bidi_step(const String &p_text) const;
	String _padding_step(const String &p_text, int p_length) const;

public:
	// The steps do not look at this switch; the owner decides whether its
	// results are pseudolocalized.
	bool is_pseudolocalization_enabled() const { return pseudolocalization_enabled; }
	void set_pseudolocalization_enabled(bool p_enabled) { pseudolocalization_enabled = p_enabled; }
	bool is_pseudolocalization_accents_enabled() const { return pseudolocalization_accents_enabled; }
	void set_pseudolocalization_accents_enabled(bool p_enabled) { pseudolocalization_accents_enabled = p_enabled; }
	bool is_pseudolocalization_double_vowels_enabled() const { return pseudolocalization_double_vowels_enabled; }
	void set_pseudolocalization_double_vowels_enabled(bool p_enabled) { pseudolocalization_double_vowels_enabled = p_enabled; }
	bool is_pseudolocalization_fake_bidi_enabled() const { return pseudolocalization_fake_bidi_enabled; }
	void set_pseudolocalization_fake_bidi_enabled(bool p_enabled) { pseudolocalization_fake_bidi_enabled = p_enabled; }
	bool is_pseudolocalization_override_enabled() const { return pseudolocalization_override_enabled; }
	void set_pseudolocalization_override_enabled(bool p_enabled) { pseudolocalization_override_enabled = p_enabled; }
	bool is_pseudolocalization_skip_placeholders_enabled() const { return pseudolocalization_skip_placeholders_enabled; }
	void set_pseudolocalization_skip_placeholders_enabled(bool p_enabled) { pseudolocalization_skip_placeholders_enabled = p_enabled; }
	float get_pseudolocalization_expansion_ratio() const { return pseudolocalization_expansion_ratio; }
	void set_pseudolocalization_expansion_ratio(float p_ratio) { pseudolocalization_expansion_ratio = p_ratio; }
	String get_pseudolocalization_prefix() const { return pseudolocalization_prefix; }
	void set_pseudolocalization_prefix(const String &p_prefix) { pseudolocalization_prefix = p_prefix; }
	String get_pseudolocalization_suffix() const { return pseudolocalization_suffix; }
	void set_pseudolocalization_suffix(const String &p_suffix) { pseudolocalization_suffix = p_suffix; }

	StringName pseudolocalize(const StringName &p_message) const;
};
