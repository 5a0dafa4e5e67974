#pragma once

#include "core/error/error_list.h"
#include "core/string/string_name.h"
#include "core/templates/span.h"
#include "core/typedefs.h"

#include <initializer_list>

class Variant;
class Callable;
struct ArrayPrivate;
struct ContainerType;

// A shared, optionally typed and read-only list of Variants. Copies of an
// Array share one storage; duplicate() makes a new one.
//
// This header is included by variant.h and must not include it; templates
// that need a complete Variant are defined at the end of variant.h.
class Array {
	mutable ArrayPrivate *_p = nullptr;
	void _ref(const Array &p_from) const;
	void _unref() const;

public:
	// Writable iteration. On a read-only storage, dereferencing hands out a
	// copy in the storage's placeholder, so writes through it are lost.
	struct Iterator {
		_FORCE_INLINE_ Variant &operator*() const;
		_FORCE_INLINE_ Variant *operator->() const;
		_FORCE_INLINE_ Iterator &operator++();
		_FORCE_INLINE_ Iterator &operator--();

		_FORCE_INLINE_ bool operator==(const Iterator &p_other) const { return element_ptr == p_other.element_ptr; }
		_FORCE_INLINE_ bool operator!=(const Iterator &p_other) const { return element_ptr != p_other.element_ptr; }

		_FORCE_INLINE_ Iterator(Variant *p_element_ptr, Variant *p_read_only = nullptr) :
				element_ptr(p_element_ptr), read_only(p_read_only) {}
		_FORCE_INLINE_ Iterator() {}
		_FORCE_INLINE_ Iterator(const Iterator &p_other) :
				element_ptr(p_other.element_ptr), read_only(p_other.read_only) {}
		_FORCE_INLINE_ Iterator &operator=(const Iterator &p_other) {
			element_ptr = p_other.element_ptr;
			read_only = p_other.read_only;
			return *this;
		}

	private:
		Variant *element_ptr = nullptr;
		Variant *read_only = nullptr;
	};

	Iterator begin();
	Iterator end();
	const Variant *begin() const;
	const Variant *end() const;

	// Elements.
	Variant &operator[](int p_idx);
	const Variant &operator[](int p_idx) const;
	void set(int p_idx, const Variant &p_value);
	const Variant &get(int p_idx) const;

	int size() const;
	bool is_empty() const;
	void clear();

	bool operator==(const Array &p_array) const;
	bool operator!=(const Array &p_array) const;
	bool recursive_equal(const Array &p_array, int p_recursion_count) const;

	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;
	void operator=(const Array &p_array);

	void assign(const Array &p_array);
	void push_back(const Variant &p_value);
	_FORCE_INLINE_ void append(const Variant &p_value) { push_back(p_value); }
	void append_array(const Array &p_array);
	Error resize(int p_new_size);
	Error reserve(int p_new_size);

	Error insert(int p_pos, const Variant &p_value);
	void remove_at(int p_pos);
	void fill(const Variant &p_value);

	Variant front() const;
	Variant back() const;
	Variant pick_random() const;

	// Reordering; the Callable forms take two elements and answer whether
	// the first must come before the second.
	void sort();
	void sort_custom(const Callable &p_callable);
	void shuffle();
	int bsearch(const Variant &p_value, bool p_before = true) const;
	int bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before = true) const;
	void reverse();

	// Searches compare Strings and StringNames by their text.
	int find(const Variant &p_value, int p_from = 0) const;
	int find_custom(const Callable &p_callable, int p_from = 0) const;
	int rfind(const Variant &p_value, int p_from = -1) const;
	int rfind_custom(const Callable &p_callable, int p_from = -1) const;
	int count(const Variant &p_value) const;
	bool has(const Variant &p_value) const;

	void erase(const Variant &p_value);

	void push_front(const Variant &p_value);
	Variant pop_back();
	Variant pop_front();
	Variant pop_at(int p_pos);

	// Copies are new, writable storages with this Array's element type.
	// p_deep_subresources_mode is a Variant::DeepDuplicateMode.
	Array duplicate(bool p_deep = false) const;
	Array duplicate_deep(int p_deep_subresources_mode = 1) const;
	Array recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const;

	Array slice(int p_begin, int p_end = INT_MAX, int p_step = 1, bool p_deep = false) const;
	Array filter(const Callable &p_callable) const;
	Array map(const Callable &p_callable) const;
	Variant reduce(const Callable &p_callable, const Variant &p_accum) const;
	bool any(const Callable &p_callable) const;
	bool all(const Callable &p_callable) const;

	bool operator<(const Array &p_array) const;
	bool operator<=(const Array &p_array) const;
	bool operator>(const Array &p_array) const;
	bool operator>=(const Array &p_array) const;

	Variant min() const;
	Variant max() const;

	// The storage's address: the identity of the Array.
	const void *id() const;
	bool is_same_instance(const Array &p_other) const;

	// Typing: only while empty, unshared and untyped.
	void set_typed(const ContainerType &p_element_type);
	void set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script);

	bool is_typed() const;
	bool is_same_typed(const Array &p_other) const;

	ContainerType get_element_type() const;
	uint32_t get_typed_builtin() const;
	StringName get_typed_class_name() const;
	Variant get_typed_script() const;

	// Read-only state belongs to the storage and cannot be undone.
	void make_read_only();
	bool is_read_only() const;
	static Array create_read_only();

	// The elements for reading, without copy-on-write.
	Span<Variant> span() const;

	Array(const Array &p_base, uint32_t p_type, const StringName &p_class_name, const Variant &p_script);
	Array(const Array &p_from);
	Array(std::initializer_list<Variant> p_init);
	Array();
	~Array();
};
