#include "core/string/optimized_translation.h"

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/object/class_db.h"
#include "core/string/char_buffer.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"
#include "thirdparty/smaz/smaz.h"

static constexpr uint32_t EMPTY_SLOT = 0xFFFFFFFF;
static constexpr uint32_t TEXT_HASH_PRIME = 0x01000193;

uint32_t OptimizedTranslation::text_hash(uint32_t p_seed, const char *p_text) {
	uint32_t h = p_seed == 0 ? TEXT_HASH_PRIME : p_seed;
	for (const unsigned char *c = (const unsigned char *)p_text; *c; c++) {
		h = (h * TEXT_HASH_PRIME) ^ (uint32_t)*c;
	}
	return h;
}

bool OptimizedTranslation::generate(const Ref<Translation> &p_from) {
	ERR_FAIL_COND_V(p_from.is_null(), false);

	List<StringName> all_keys;
	p_from->get_message_list(&all_keys);

	// A message with a context is listed as context, U+0004, source text;
	// the tables cannot tell contexts apart.
	LocalVector<StringName> keys;
	for (const StringName &E : all_keys) {
		const String key = E;
		const int separator = key.find_char(0x04);
		if (separator == -1) {
			keys.push_back(E);
		} else {
			WARN_PRINT(vformat("OptimizedTranslation does not support context, ignoring message '%s' with context '%s'.", key.substr(separator + 1), key.substr(0, separator)));
		}
	}

	const uint32_t size = Math::larger_prime(keys.size());

	struct Element {
		uint32_t key;
		CharBuffer source;
	};
	struct TextRecord {
		uint32_t uncompressed_size = 0;
		Vector<uint8_t> stored;
		uint32_t offset = 0;
	};

	Vector<LocalVector<Element>> buckets;
	buckets.resize(size);
	Vector<HashMap<uint32_t, uint32_t>> bucket_maps;
	bucket_maps.resize(size);
	Vector<uint32_t> seeds;
	seeds.resize(size);
	LocalVector<TextRecord> texts;
	texts.resize(keys.size());

	uint32_t total_stored = 0;
	for (uint32_t k = 0; k < keys.size(); k++) {
		const CharBuffer source = String(keys[k]).to_utf8();
		const uint32_t slot = text_hash(0, source.get_data()) % size;
		buckets.write[slot].push_back(Element{ k, source });

		const CharBuffer text = String(p_from->get_message(keys[k])).to_utf8();
		TextRecord &record = texts[k];
		if (text.length() == 0) {
			record.uncompressed_size = 1;
			record.stored.push_back(0);
		} else {
			// The terminating zero byte is part of what is stored.
			const int text_size = text.size();
			record.uncompressed_size = text_size;
			Vector<uint8_t> compressed;
			compressed.resize(text_size);
			const int compressed_size = smaz_compress(text.get_data(), text_size, (char *)compressed.ptrw(), text_size);
			if (compressed_size >= text_size) {
				record.stored.resize(text_size);
				memcpy(record.stored.ptrw(), text.get_data(), text_size);
			} else {
				compressed.resize(compressed_size);
				record.stored = compressed;
			}
		}
		record.offset = total_stored;
		total_stored += record.stored.size();
	}

	// Each bucket gets the smallest seed under which its texts have
	// distinct full hashes.
	uint32_t bucket_table_size = 0;
	for (uint32_t i = 0; i < size; i++) {
		const LocalVector<Element> &bucket = buckets[i];
		if (bucket.is_empty()) {
			continue;
		}
		HashMap<uint32_t, uint32_t> &map = bucket_maps.write[i];
		uint32_t seed = 1;
		uint32_t e = 0;
		while (e < bucket.size()) {
			const uint32_t h = text_hash(seed, bucket[e].source.get_data());
			if (map.has(h)) {
				map.clear();
				seed++;
				e = 0;
				continue;
			}
			map.insert(h, bucket[e].key);
			e++;
		}
		seeds.write[i] = seed;
		bucket_table_size += 2 + bucket.size() * 4;
	}

	ERR_FAIL_COND_V(bucket_table_size == 0, false);

	hash_table.resize(size);
	bucket_table.resize(bucket_table_size);
	int *htw = hash_table.ptrw();
	int *btw = bucket_table.ptrw();

	uint32_t btindex = 0;
	for (uint32_t i = 0; i < size; i++) {
		const HashMap<uint32_t, uint32_t> &map = bucket_maps[i];
		if (map.is_empty()) {
			htw[i] = (int)EMPTY_SLOT;
			continue;
		}
		htw[i] = (int)btindex;
		btw[btindex++] = (int)map.size();
		btw[btindex++] = (int)seeds[i];
		for (const KeyValue<uint32_t, uint32_t> &E : map) {
			const TextRecord &record = texts[E.value];
			btw[btindex++] = (int)E.key;
			btw[btindex++] = (int)record.offset;
			btw[btindex++] = (int)record.stored.size();
			btw[btindex++] = (int)record.uncompressed_size;
		}
	}

	strings.resize(total_stored);
	uint8_t *sw = strings.ptrw();
	for (const TextRecord &record : texts) {
		memcpy(sw + record.offset, record.stored.ptr(), record.stored.size());
	}

	ERR_FAIL_COND_V(btindex != bucket_table_size, false);

	set_locale(p_from->get_locale());
	return true;
}

void OptimizedTranslation::_generate_bind_compat(const Ref<Translation> &p_from) {
	generate(p_from);
}

bool OptimizedTranslation::_decode_text(uint32_t p_offset, uint32_t p_stored_size, uint32_t p_uncompressed_size, String &r_text) const {
	// The tables may come from a damaged file: a text that does not lie
	// inside the byte block counts as absent.
	const uint64_t end = (uint64_t)p_offset + p_stored_size;
	if (p_stored_size == 0 || end > (uint64_t)strings.size()) {
		return false;
	}
	const char *stored = (const char *)strings.ptr() + p_offset;

	if (p_stored_size == p_uncompressed_size) {
		int length = 0;
		while (length < (int)p_stored_size && stored[length] != 0) {
			length++;
		}
		r_text = String();
		r_text.append_utf8(stored, length);
		return true;
	}

	// A compressed text never expands to more than its stored form allows;
	// the bound keeps a damaged size from asking for a huge buffer.
	if (p_uncompressed_size == 0 || p_uncompressed_size > p_stored_size * 8 + 8) {
		return false;
	}
	LocalVector<char> uncompressed;
	uncompressed.resize(p_uncompressed_size + 1);
	const int written = smaz_decompress(stored, p_stored_size, uncompressed.ptr(), p_uncompressed_size);
	if (written < 0 || written > (int)p_uncompressed_size) {
		return false;
	}
	uncompressed[written] = 0;
	r_text = String();
	r_text.append_utf8(uncompressed.ptr());
	return true;
}

StringName OptimizedTranslation::get_message(const StringName &p_src_text, const StringName &p_context) const {
	(void)p_context;
	const int htsize = hash_table.size();
	if (htsize == 0) {
		return StringName();
	}

	const CharBuffer source = String(p_src_text).to_utf8();
	const uint32_t h = text_hash(0, source.get_data());
	const uint32_t p = (uint32_t)hash_table[h % (uint32_t)htsize];
	if (p == EMPTY_SLOT) {
		return StringName();
	}

	const uint32_t btsize = (uint32_t)bucket_table.size();
	const uint32_t *bt = (const uint32_t *)bucket_table.ptr();
	if ((uint64_t)p + 2 > btsize) {
		return StringName();
	}
	const uint32_t count = bt[p];
	const uint32_t seed = bt[p + 1];
	if (count < 1 || (uint64_t)p + 2 + (uint64_t)count * 4 > btsize) {
		return StringName();
	}

	const uint32_t h2 = text_hash(seed, source.get_data());
	for (uint32_t i = 0; i < count; i++) {
		const uint32_t *element = bt + p + 2 + i * 4;
		if (element[0] != h2) {
			continue;
		}
		String text;
		if (!_decode_text(element[1], element[2], element[3], text)) {
			return StringName();
		}
		return StringName(text);
	}
	return StringName();
}

StringName OptimizedTranslation::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context) const {
	(void)p_plural_text;
	(void)p_n;
	// Only the singular forms are stored.
	return get_message(p_src_text, p_context);
}

Vector<String> OptimizedTranslation::get_translated_message_list() const {
	Vector<String> msgs;
	const uint32_t btsize = (uint32_t)bucket_table.size();
	const uint32_t *bt = (const uint32_t *)bucket_table.ptr();

	for (int i = 0; i < hash_table.size(); i++) {
		const uint32_t p = (uint32_t)hash_table[i];
		if (p == EMPTY_SLOT || (uint64_t)p + 2 > btsize) {
			continue;
		}
		const uint32_t count = bt[p];
		if ((uint64_t)p + 2 + (uint64_t)count * 4 > btsize) {
			continue;
		}
		for (uint32_t j = 0; j < count; j++) {
			const uint32_t *element = bt + p + 2 + j * 4;
			String text;
			if (_decode_text(element[1], element[2], element[3], text)) {
				msgs.push_back(text);
			}
		}
	}
	return msgs;
}

PackedStringArray OptimizedTranslation::_get_message_list() const {
	WARN_PRINT_ONCE("OptimizedTranslation does not store the message texts to be translated.");
	return PackedStringArray();
}

void OptimizedTranslation::get_message_list(List<StringName> *r_messages) const {
	(void)r_messages;
	WARN_PRINT_ONCE("OptimizedTranslation does not store the message texts to be translated.");
}

int OptimizedTranslation::get_message_count() const {
	WARN_PRINT_ONCE("OptimizedTranslation does not store the message texts to be translated.");
	return 0;
}

bool OptimizedTranslation::_set(const StringName &p_name, const Variant &p_value) {
	const String name = p_name;
	if (name == "hash_table") {
		hash_table = p_value;
	} else if (name == "bucket_table") {
		bucket_table = p_value;
	} else if (name == "strings") {
		strings = p_value;
	} else if (name == "load_from") {
		Ref<Translation> from;
		from = p_value.get_live_object();
		generate(from);
	} else {
		return false;
	}
	return true;
}

bool OptimizedTranslation::_get(const StringName &p_name, Variant &r_ret) const {
	const String name = p_name;
	if (name == "hash_table") {
		r_ret = hash_table;
	} else if (name == "bucket_table") {
		r_ret = bucket_table;
	} else if (name == "strings") {
		r_ret = strings;
	} else {
		return false;
	}
	return true;
}

void OptimizedTranslation::_get_property_list(List<PropertyInfo> *p_list) const {
	p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "hash_table", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "bucket_table", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::PACKED_BYTE_ARRAY, "strings", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::OBJECT, "load_from", PROPERTY_HINT_RESOURCE_TYPE, "Translation", PROPERTY_USAGE_EDITOR));
}

void OptimizedTranslation::_bind_methods() {
	ClassDB::bind_method(make_method_definition("generate", "from"), &OptimizedTranslation::generate);
}

void OptimizedTranslation::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(make_method_definition("generate", "from"), &OptimizedTranslation::_generate_bind_compat);
}
