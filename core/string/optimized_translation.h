#pragma once

#include "core/string/translation.h"
#include "core/templates/vector.h"

// A translation compressed for shipping: the translated texts live in one
// byte block (each smaz-compressed when that makes it smaller), found through
// a hash table whose buckets carry a perfect-hash seed each. The source texts
// are not kept, so lookups go by their hashes alone, without contexts or
// plural forms, and the message list cannot be given.
class OptimizedTranslation : public Translation {
	NRCLASS(OptimizedTranslation, Translation);

	// One word per slot: where the slot's bucket starts in bucket_table, or
	// 0xFFFFFFFF for a slot without keys. Words are read as unsigned.
	Vector<int> hash_table;
	// Per bucket: element count, seed, then per element the key hash, the
	// text's offset in strings, its stored size and its uncompressed size.
	Vector<int> bucket_table;
	Vector<uint8_t> strings;

	// The text of one bucket element, or false when the tables do not hold
	// together there.
	bool _decode_text(uint32_t p_offset, uint32_t p_stored_size, uint32_t p_uncompressed_size, String &r_text) const;
	void _generate_bind_compat(const Ref<Translation> &p_from);

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	// FNV-style multiply-and-XOR over the UTF-8 bytes up to the first zero
	// byte; a seed of 0 stands for the FNV prime.
	static uint32_t text_hash(uint32_t p_seed, const char *p_text);

	// Builds the tables from the messages of p_from that have no context.
	bool generate(const Ref<Translation> &p_from);

	PackedStringArray _get_message_list() const override;
	StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const override;
	StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context = StringName()) const override;
	void get_message_list(List<StringName> *r_messages) const override;
	int get_message_count() const override;
	Vector<String> get_translated_message_list() const override;

	OptimizedTranslation() {}
};
