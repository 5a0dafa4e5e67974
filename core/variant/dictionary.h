#pragma once

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/typedefs.h"

#include <initializer_list>

class Variant;
class Array;
struct ContainerType;
struct ContainerTypeValidate;
struct DictionaryPrivate;

// Key hashing and key equality of dictionaries: the Variant recursive hash,
// and hash comparison that also matches a String with a StringName of the
// same text. Out of line because Variant is not complete here.
struct DictionaryKeyHasher {
	static uint32_t hash(const Variant &p_key);
};

struct DictionaryKeyComparator {
	static bool compare(const Variant &p_lhs, const Variant &p_rhs);
};

// A shared, insertion-ordered, optionally typed and read-only map from
// Variants to Variants. Copies of a Dictionary share one storage.
//
// This header is included by variant.h and must not include it; templates
// that need a complete Variant are defined at the end of variant.h.
class Dictionary {
	mutable DictionaryPrivate *_p = nullptr;
	void _ref(const Dictionary &p_from) const;
	void _unref() const;

public:
	typedef HashMap<Variant, Variant, DictionaryKeyHasher, DictionaryKeyComparator> Map;
	// Walks the entries in insertion order; a null iterator is the end.
	typedef Map::ConstIterator ConstIterator;

	ConstIterator begin() const;
	ConstIterator end() const;

	// Null gives the first key; otherwise the key after p_key, null after
	// the last one or when p_key is not a key.
	const Variant *next(const Variant *p_key = nullptr) const;
	LocalVector<Variant> get_key_list() const;
	Variant get_key_at_index(int p_index) const;
	Variant get_value_at_index(int p_index) const;

	// On a read-only dictionary the writable accessors hand out a copy in a
	// placeholder; what is written there is never stored.
	Variant &operator[](const Variant &p_key);
	const Variant &operator[](const Variant &p_key) const;

	const Variant *getptr(const Variant &p_key) const;
	Variant *getptr(const Variant &p_key);

	Variant get_valid(const Variant &p_key) const;
	Variant get(const Variant &p_key, const Variant &p_default) const;
	Variant get_or_add(const Variant &p_key, const Variant &p_default);
	bool set(const Variant &p_key, const Variant &p_value);

	int size() const;
	bool is_empty() const;
	void clear();
	void reserve(int p_new_capacity);
	void merge(const Dictionary &p_dictionary, bool p_overwrite = false);
	Dictionary merged(const Dictionary &p_dictionary, bool p_overwrite = false) const;

	bool has(const Variant &p_key) const;
	bool has_all(const Array &p_keys) const;
	Variant find_key(const Variant &p_value) const;

	bool erase(const Variant &p_key);

	bool operator==(const Dictionary &p_dictionary) const;
	bool operator!=(const Dictionary &p_dictionary) const;
	bool recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const;

	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;
	void operator=(const Dictionary &p_dictionary);

	// Replaces the contents with the other dictionary's, converted to this
	// dictionary's key and value types; refuses, changing nothing, when they
	// do not convert.
	void assign(const Dictionary &p_dictionary);
	// Orders the entries by key; keys that do not compare keep their order.
	void sort();

	Array keys() const;
	Array values() const;

	// p_deep_subresources_mode is a Variant::DeepDuplicateMode, passed as an
	// int because Variant is not complete here.
	Dictionary duplicate(bool p_deep = false) const;
	Dictionary duplicate_deep(int p_deep_subresources_mode = 1) const;
	Dictionary recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const;

	// Types can be set once, on an empty dictionary with a single handle.
	void set_typed(const ContainerType &p_key_type, const ContainerType &p_value_type);
	void set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script);

	bool is_typed() const;
	bool is_typed_key() const;
	bool is_typed_value() const;
	bool is_same_typed(const Dictionary &p_other) const;
	bool is_same_typed_key(const Dictionary &p_other) const;
	bool is_same_typed_value(const Dictionary &p_other) const;

	ContainerType get_key_type() const;
	ContainerType get_value_type() const;
	uint32_t get_typed_key_builtin() const;
	uint32_t get_typed_value_builtin() const;
	StringName get_typed_key_class_name() const;
	StringName get_typed_value_class_name() const;
	Variant get_typed_key_script() const;
	Variant get_typed_value_script() const;
	const ContainerTypeValidate &get_key_type_record() const;
	const ContainerTypeValidate &get_value_type_record() const;

	void make_read_only();
	bool is_read_only() const;

	// The storage's identity: equal for handles that share it.
	uint64_t id() const;
	bool is_same_instance(const Dictionary &p_other) const;

	Dictionary(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script);
	Dictionary(const Dictionary &p_from);
	Dictionary(std::initializer_list<KeyValue<Variant, Variant>> p_init);
	Dictionary();
	~Dictionary();
};
