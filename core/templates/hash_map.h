#pragma once

#include "core/error/error_macros.h"
#include "core/os/engine_allocator.h"
#include "core/string/node_path.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hashfuncs.h"
#include "core/typedefs.h"

#include <type_traits>

// Segments shared by the open-addressing hash containers: the division-free
// slot reduction over the capacity table of hashfuncs.h, the key/value pair
// and the default hasher and comparator.

// floor(2^64 / p) + 1 for each prime p: the multiplier that turns a modulo
// by p into two multiplications.
struct HashTablePrimeInverses {
	uint64_t values[HASH_TABLE_SIZE_MAX] = {};

	constexpr HashTablePrimeInverses() {
		for (uint32_t i = 0; i < HASH_TABLE_SIZE_MAX; i++) {
			// No prime divides 2^64, so (2^64 - 1) / p rounds down to the same
			// quotient as 2^64 / p.
			values[i] = UINT64_MAX / HASH_TABLE_SIZE_PRIMES[i] + 1;
		}
	}
};

static constexpr HashTablePrimeInverses HASH_TABLE_PRIME_INVERSES;
static constexpr const uint64_t *HASH_TABLE_SIZE_PRIMES_INV = HASH_TABLE_PRIME_INVERSES.values;

static_assert(HASH_TABLE_PRIME_INVERSES.values[0] == 0x3333333333333334ull);
static_assert(HASH_TABLE_PRIME_INVERSES.values[1] == 0x13B13B13B13B13B2ull);
static_assert(HASH_TABLE_PRIME_INVERSES.values[28] == 0x2AAAAAA88ull);

// p_n mod p_d for any 32-bit p_n, where p_c is the multiplier of p_d.
_FORCE_INLINE_ uint32_t fastmod(uint32_t p_n, uint64_t p_c, uint32_t p_d) {
	const uint64_t lowbits = p_c * p_n;
	return (uint32_t)(((unsigned __int128)lowbits * p_d) >> 64);
}

// Distance of slot p_pos from the home slot of p_hash, going forward with
// wrap-around, in a table of p_capacity slots (p_capacity_inv its multiplier).
_FORCE_INLINE_ uint32_t hash_table_probe_length(uint32_t p_pos, uint32_t p_hash, uint32_t p_capacity, uint64_t p_capacity_inv) {
	const uint32_t home = fastmod(p_hash, p_capacity_inv, p_capacity);
	return p_pos >= home ? p_pos - home : p_pos - home + p_capacity;
}

_FORCE_INLINE_ uint32_t hash_table_next_pos(uint32_t p_pos, uint32_t p_capacity) {
	return p_pos + 1 == p_capacity ? 0 : p_pos + 1;
}

// Key and value as stored in a map. The key is constant: changing it in
// place would leave the entry in the wrong slot.
template <typename TKey, typename TValue>
struct KeyValue {
	const TKey key;
	TValue value;

	KeyValue(const TKey &p_key, const TValue &p_value) :
			key(p_key), value(p_value) {}
};

// Hashes of the key kinds the containers index by. The containers replace a
// hash of 0, which marks an empty slot, themselves.
struct HashMapHasherDefault {
	static _FORCE_INLINE_ uint32_t hash(const String &p_string) { return p_string.hash(); }
	// Names carry their hash in the shared entry: no text is read.
	static _FORCE_INLINE_ uint32_t hash(const StringName &p_string_name) { return p_string_name.hash(); }
	static _FORCE_INLINE_ uint32_t hash(const NodePath &p_path) { return p_path.hash(); }

	static _FORCE_INLINE_ uint32_t hash(const int32_t p_int) { return hash_fmix32((uint32_t)p_int); }
	static _FORCE_INLINE_ uint32_t hash(const uint32_t p_int) { return hash_fmix32(p_int); }

	static _FORCE_INLINE_ uint32_t hash(const int64_t p_int) { return hash_mix64_to_32((uint64_t)p_int); }
	static _FORCE_INLINE_ uint32_t hash(const uint64_t p_int) { return hash_mix64_to_32(p_int); }
};

template <typename T>
struct HashMapComparatorDefault {
	static _FORCE_INLINE_ bool compare(const T &p_lhs, const T &p_rhs) { return p_lhs == p_rhs; }
};

// Creates objects in blocks of their own from the engine allocator.
template <typename T>
class DefaultTypedAllocator {
public:
	template <typename... Args>
	_FORCE_INLINE_ T *new_allocation(const Args &...p_args) { return memnew(T(p_args...)); }
	_FORCE_INLINE_ void delete_allocation(T *p_allocation) { memdelete(p_allocation); }
};

template <typename TKey, typename TValue>
struct HashMapElement {
	HashMapElement *next = nullptr;
	HashMapElement *prev = nullptr;
	KeyValue<TKey, TValue> data;

	HashMapElement(const TKey &p_key, const TValue &p_value) :
			data(p_key, p_value) {}
};

// Hash map iterated in insertion order. Robin Hood linear probing over a
// separate array of 32-bit hashes, deletion by backward shift, growth at
// three quarters full. Every element is a block of its own, linked in
// insertion order; a rehash moves only the slot pointers, so references to
// values and iterators stay valid until their element is erased.
template <typename TKey, typename TValue,
		typename Hasher = HashMapHasherDefault,
		typename Comparator = HashMapComparatorDefault<TKey>,
		typename Allocator = DefaultTypedAllocator<HashMapElement<TKey, TValue>>>
class HashMap {
public:
	static constexpr uint32_t MIN_CAPACITY_INDEX = 2;
	static constexpr float MAX_OCCUPANCY = 0.75;
	static constexpr uint32_t EMPTY_HASH = 0;

private:
	[[no_unique_address]] Allocator element_alloc;
	HashMapElement<TKey, TValue> **_elements = nullptr;
	uint32_t *_hashes = nullptr;
	HashMapElement<TKey, TValue> *_head_element = nullptr;
	HashMapElement<TKey, TValue> *_tail_element = nullptr;

	uint32_t _capacity_idx = MIN_CAPACITY_INDEX;
	uint32_t _size = 0;

	_FORCE_INLINE_ static uint32_t _hash(const TKey &p_key) {
		uint32_t hash = Hasher::hash(p_key);
		if (unlikely(hash == EMPTY_HASH)) {
			hash = EMPTY_HASH + 1;
		}
		return hash;
	}

	bool _lookup_idx(const TKey &p_key, uint32_t &r_pos) const {
		if (_elements == nullptr || _size == 0) {
			return false;
		}
		return _lookup_idx_unchecked(p_key, _hash(p_key), r_pos);
	}

	// The tests are ordered for speed without changing the outcome. An entry
	// with our hash has our home slot, so its probe length is exactly the
	// distance walked and the Robin Hood test below could not have stopped
	// the search there; it is compared first. At the home slot (distance 0)
	// that test can never stop the search either, so it starts at slot two.
	bool _lookup_idx_unchecked(const TKey &p_key, uint32_t p_hash, uint32_t &r_pos) const {
		const uint32_t capacity = HASH_TABLE_SIZE_PRIMES[_capacity_idx];
		const uint64_t capacity_inv = HASH_TABLE_SIZE_PRIMES_INV[_capacity_idx];
		uint32_t pos = fastmod(p_hash, capacity_inv, capacity);

		uint32_t stored = _hashes[pos];
		if (stored == p_hash && Comparator::compare(_elements[pos]->data.key, p_key)) {
			r_pos = pos;
			return true;
		}
		if (stored == EMPTY_HASH) {
			return false;
		}

		for (uint32_t distance = 1;; distance++) {
			pos = hash_table_next_pos(pos, capacity);
			stored = _hashes[pos];
			if (stored == p_hash && Comparator::compare(_elements[pos]->data.key, p_key)) {
				r_pos = pos;
				return true;
			}
			if (stored == EMPTY_HASH) {
				return false;
			}
			// Robin Hood keeps probe lengths ordered: an entry closer to its
			// home than we are to ours means the key is not here.
			if (distance > hash_table_probe_length(pos, stored, capacity, capacity_inv)) {
				return false;
			}
		}
	}

	void _insert_element(uint32_t p_hash, HashMapElement<TKey, TValue> *p_value) {
		const uint32_t capacity = HASH_TABLE_SIZE_PRIMES[_capacity_idx];
		const uint64_t capacity_inv = HASH_TABLE_SIZE_PRIMES_INV[_capacity_idx];
		uint32_t hash = p_hash;
		HashMapElement<TKey, TValue> *value = p_value;
		uint32_t pos = fastmod(hash, capacity_inv, capacity);

		// At the home slot no occupant can be closer to its home than the
		// newcomer; the comparison starts at the next slot.
		uint32_t distance = 1;
		if (_hashes[pos] != EMPTY_HASH) {
			pos = hash_table_next_pos(pos, capacity);
			while (_hashes[pos] != EMPTY_HASH) {
				// Take the slot from an entry that is closer to its home and
				// carry that entry on instead.
				const uint32_t existing_probe_len = hash_table_probe_length(pos, _hashes[pos], capacity, capacity_inv);
				if (existing_probe_len < distance) {
					SWAP(hash, _hashes[pos]);
					SWAP(value, _elements[pos]);
					distance = existing_probe_len;
				}
				pos = hash_table_next_pos(pos, capacity);
				distance++;
			}
		}

		_elements[pos] = value;
		_hashes[pos] = hash;
		_size++;
	}

	void _allocate_storage() {
		const uint32_t capacity = HASH_TABLE_SIZE_PRIMES[_capacity_idx];
		_hashes = static_cast<uint32_t *>(Memory::alloc_static_zeroed(sizeof(uint32_t) * capacity, false));
		_elements = static_cast<HashMapElement<TKey, TValue> **>(Memory::alloc_static(sizeof(HashMapElement<TKey, TValue> *) * capacity, false));
	}

	// Stored hashes are reused; the hasher is not called again.
	void _resize_and_rehash(uint32_t p_new_capacity_idx) {
		const uint32_t old_capacity = HASH_TABLE_SIZE_PRIMES[_capacity_idx];
		_capacity_idx = MAX(p_new_capacity_idx, MIN_CAPACITY_INDEX);

		HashMapElement<TKey, TValue> **old_elements = _elements;
		uint32_t *old_hashes = _hashes;

		_size = 0;
		_allocate_storage();

		for (uint32_t i = 0; i < old_capacity; i++) {
			if (old_hashes[i] == EMPTY_HASH) {
				continue;
			}
			_insert_element(old_hashes[i], old_elements[i]);
		}

		Memory::free_static(old_elements, false);
		Memory::free_static(old_hashes, false);
	}

	HashMapElement<TKey, TValue> *_insert(const TKey &p_key, const TValue &p_value, bool p_front_insert = false) {
		const uint32_t hash = _hash(p_key);
		uint32_t pos = 0;
		const bool exists = _elements != nullptr && _size != 0 && _lookup_idx_unchecked(p_key, hash, pos);
		if (exists) {
			_elements[pos]->data.value = p_value;
			return _elements[pos];
		}

		if (unlikely(_elements == nullptr)) {
			_allocate_storage();
		}

		const uint32_t capacity = HASH_TABLE_SIZE_PRIMES[_capacity_idx];
		if (_size + 1 > MAX_OCCUPANCY * capacity) {
			ERR_FAIL_COND_V_MSG(_capacity_idx + 1 == HASH_TABLE_SIZE_MAX, nullptr, "Hash table maximum capacity reached, aborting insertion.");
			_resize_and_rehash(_capacity_idx + 1);
		}

		HashMapElement<TKey, TValue> *elem = element_alloc.new_allocation(p_key, p_value);

		if (_tail_element == nullptr) {
			_head_element = elem;
			_tail_element = elem;
		} else if (p_front_insert) {
			_head_element->prev = elem;
			elem->next = _head_element;
			_head_element = elem;
		} else {
			_tail_element->next = elem;
			elem->prev = _tail_element;
			_tail_element = elem;
		}

		_insert_element(hash, elem);
		return elem;
	}

	// Moves the entry in slot p_pos out of the table, pulling the entries
	// after it one slot back until one is at its home or the run ends, so no
	// probe chain is left with a hole. Returns the slot's element.
	HashMapElement<TKey, TValue> *_remove_slot(uint32_t p_pos) {
		const uint32_t capacity = HASH_TABLE_SIZE_PRIMES[_capacity_idx];
		const uint64_t capacity_inv = HASH_TABLE_SIZE_PRIMES_INV[_capacity_idx];
		uint32_t pos = p_pos;
		uint32_t next_pos = hash_table_next_pos(pos, capacity);

		while (_hashes[next_pos] != EMPTY_HASH && hash_table_probe_length(next_pos, _hashes[next_pos], capacity, capacity_inv) != 0) {
			SWAP(_hashes[next_pos], _hashes[pos]);
			SWAP(_elements[next_pos], _elements[pos]);
			pos = next_pos;
			next_pos = hash_table_next_pos(pos, capacity);
		}

		_hashes[pos] = EMPTY_HASH;
		_size--;
		return _elements[pos];
	}

	void _free_elements() {
		HashMapElement<TKey, TValue> *current = _tail_element;
		while (current != nullptr) {
			HashMapElement<TKey, TValue> *prev = current->prev;
			element_alloc.delete_allocation(current);
			current = prev;
		}
		_head_element = nullptr;
		_tail_element = nullptr;
	}

	void _copy_from(const HashMap &p_other) {
		for (const HashMapElement<TKey, TValue> *E = p_other._head_element; E; E = E->next) {
			_insert(E->data.key, E->data.value);
		}
	}

public:
	_FORCE_INLINE_ uint32_t get_capacity() const { return HASH_TABLE_SIZE_PRIMES[_capacity_idx]; }
	_FORCE_INLINE_ uint32_t size() const { return _size; }
	_FORCE_INLINE_ bool is_empty() const { return _size == 0; }

	// Keeps the capacity and the arrays.
	void clear() {
		if (_elements == nullptr || _size == 0) {
			return;
		}
		_free_elements();
		memset(_hashes, 0, sizeof(uint32_t) * HASH_TABLE_SIZE_PRIMES[_capacity_idx]);
		_size = 0;
	}

	TValue &get(const TKey &p_key) {
		uint32_t pos = 0;
		const bool exists = _lookup_idx(p_key, pos);
		CRASH_COND_MSG(!exists, "HashMap key not found.");
		return _elements[pos]->data.value;
	}

	const TValue &get(const TKey &p_key) const {
		uint32_t pos = 0;
		const bool exists = _lookup_idx(p_key, pos);
		CRASH_COND_MSG(!exists, "HashMap key not found.");
		return _elements[pos]->data.value;
	}

	const TValue *getptr(const TKey &p_key) const {
		uint32_t pos = 0;
		if (_lookup_idx(p_key, pos)) {
			return &_elements[pos]->data.value;
		}
		return nullptr;
	}

	TValue *getptr(const TKey &p_key) {
		uint32_t pos = 0;
		if (_lookup_idx(p_key, pos)) {
			return &_elements[pos]->data.value;
		}
		return nullptr;
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		uint32_t pos = 0;
		return _lookup_idx(p_key, pos);
	}

	bool erase(const TKey &p_key) {
		uint32_t pos = 0;
		if (!_lookup_idx(p_key, pos)) {
			return false;
		}

		HashMapElement<TKey, TValue> *elem = _remove_slot(pos);

		if (_head_element == elem) {
			_head_element = elem->next;
		}
		if (_tail_element == elem) {
			_tail_element = elem->prev;
		}
		if (elem->prev) {
			elem->prev->next = elem->next;
		}
		if (elem->next) {
			elem->next->prev = elem->prev;
		}

		element_alloc.delete_allocation(elem);
		return true;
	}

	// Gives an element a new key; it keeps its value, its address and its
	// place in the iteration order.
	bool replace_key(const TKey &p_old_key, const TKey &p_new_key) {
		ERR_FAIL_COND_V(_elements == nullptr || _size == 0, false);
		if (Comparator::compare(p_old_key, p_new_key)) {
			return true;
		}
		const uint32_t new_hash = _hash(p_new_key);
		uint32_t idx = 0;
		ERR_FAIL_COND_V(_lookup_idx_unchecked(p_new_key, new_hash, idx), false);
		ERR_FAIL_COND_V(!_lookup_idx(p_old_key, idx), false);

		HashMapElement<TKey, TValue> *element = _remove_slot(idx);

		// The pair is rebuilt in place: its key is constant while it is in
		// the table.
		TValue value = std::move(element->data.value);
		element->data.~KeyValue<TKey, TValue>();
		new (static_cast<void *>(&element->data)) KeyValue<TKey, TValue>(p_new_key, value);

		_insert_element(new_hash, element);
		return true;
	}

	// Reorders the iteration order by key, stably: p_less(a, b) is true when
	// a goes before b. Only the links change; the table, the elements and
	// their addresses stay. An already sorted prefix is kept as one run.
	template <typename Less>
	void sort(const Less &p_less) {
		if (_size < 2) {
			return;
		}
		HashMapElement<TKey, TValue> *last_sorted = _head_element;
		uint32_t sorted_count = 1;
		while (last_sorted->next != nullptr && !p_less(last_sorted->next->data.key, last_sorted->data.key)) {
			last_sorted = last_sorted->next;
			sorted_count++;
		}
		if (last_sorted->next == nullptr) {
			return;
		}
		HashMapElement<TKey, TValue> *rest = last_sorted->next;
		last_sorted->next = nullptr;
		rest = _sort_run(rest, _size - sorted_count, p_less);
		HashMapElement<TKey, TValue> *first = _merge_runs(_head_element, rest, p_less);

		HashMapElement<TKey, TValue> *prev = nullptr;
		for (HashMapElement<TKey, TValue> *E = first; E != nullptr; E = E->next) {
			E->prev = prev;
			prev = E;
		}
		_head_element = first;
		_tail_element = prev;
	}

private:
	// Merge sort of a null-terminated run of p_count elements linked by next;
	// the first half takes the extra element of an odd count.
	template <typename Less>
	static HashMapElement<TKey, TValue> *_sort_run(HashMapElement<TKey, TValue> *p_run, uint32_t p_count, const Less &p_less) {
		if (p_count < 2) {
			return p_run;
		}
		const uint32_t first_count = (p_count + 1) / 2;
		HashMapElement<TKey, TValue> *middle = p_run;
		for (uint32_t i = 1; i < first_count; i++) {
			middle = middle->next;
		}
		HashMapElement<TKey, TValue> *second = middle->next;
		middle->next = nullptr;
		HashMapElement<TKey, TValue> *a = _sort_run(p_run, first_count, p_less);
		HashMapElement<TKey, TValue> *b = _sort_run(second, p_count - first_count, p_less);
		return _merge_runs(a, b, p_less);
	}

	// Takes from the second run only when its key is strictly less, which
	// keeps equal or unordered keys in their previous order.
	template <typename Less>
	static HashMapElement<TKey, TValue> *_merge_runs(HashMapElement<TKey, TValue> *p_a, HashMapElement<TKey, TValue> *p_b, const Less &p_less) {
		HashMapElement<TKey, TValue> *result = nullptr;
		HashMapElement<TKey, TValue> **tail = &result;
		while (p_a != nullptr && p_b != nullptr) {
			if (p_less(p_b->data.key, p_a->data.key)) {
				*tail = p_b;
				p_b = p_b->next;
			} else {
				*tail = p_a;
				p_a = p_a->next;
			}
			tail = &(*tail)->next;
		}
		*tail = p_a != nullptr ? p_a : p_b;
		return result;
	}

public:
	// Grows the table ahead of time to hold at least p_new_capacity slots;
	// never shrinks. Without storage only the index moves.
	void reserve(uint32_t p_new_capacity) {
		uint32_t new_idx = _capacity_idx;

		while (HASH_TABLE_SIZE_PRIMES[new_idx] < p_new_capacity) {
			ERR_FAIL_COND(new_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX);
			new_idx++;
		}

		if (new_idx == _capacity_idx) {
			if (p_new_capacity < _size && verbose_output_enabled()) {
				WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
			}
			return;
		}

		if (_elements == nullptr) {
			_capacity_idx = new_idx;
			return;
		}

		_resize_and_rehash(new_idx);
	}

	/* Iteration, in insertion order */

	struct ConstIterator {
		_FORCE_INLINE_ const KeyValue<TKey, TValue> &operator*() const { return E->data; }
		_FORCE_INLINE_ const KeyValue<TKey, TValue> *operator->() const { return &E->data; }
		_FORCE_INLINE_ ConstIterator &operator++() {
			if (E) {
				E = E->next;
			}
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const ConstIterator &b) const { return E == b.E; }
		_FORCE_INLINE_ bool operator!=(const ConstIterator &b) const { return E != b.E; }
		_FORCE_INLINE_ explicit operator bool() const { return E != nullptr; }

		_FORCE_INLINE_ ConstIterator(const HashMapElement<TKey, TValue> *p_E) :
				E(p_E) {}
		_FORCE_INLINE_ ConstIterator() {}

	private:
		const HashMapElement<TKey, TValue> *E = nullptr;
	};

	struct Iterator {
		_FORCE_INLINE_ KeyValue<TKey, TValue> &operator*() const { return E->data; }
		_FORCE_INLINE_ KeyValue<TKey, TValue> *operator->() const { return &E->data; }
		_FORCE_INLINE_ Iterator &operator++() {
			if (E) {
				E = E->next;
			}
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &b) const { return E == b.E; }
		_FORCE_INLINE_ bool operator!=(const Iterator &b) const { return E != b.E; }
		_FORCE_INLINE_ explicit operator bool() const { return E != nullptr; }

		_FORCE_INLINE_ operator ConstIterator() const { return ConstIterator(E); }

		_FORCE_INLINE_ Iterator(HashMapElement<TKey, TValue> *p_E) :
				E(p_E) {}
		_FORCE_INLINE_ Iterator() {}

	private:
		HashMapElement<TKey, TValue> *E = nullptr;
	};

	_FORCE_INLINE_ Iterator begin() { return Iterator(_head_element); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(_head_element); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }

	Iterator find(const TKey &p_key) {
		uint32_t pos = 0;
		if (!_lookup_idx(p_key, pos)) {
			return end();
		}
		return Iterator(_elements[pos]);
	}

	ConstIterator find(const TKey &p_key) const {
		uint32_t pos = 0;
		if (!_lookup_idx(p_key, pos)) {
			return end();
		}
		return ConstIterator(_elements[pos]);
	}

	/* Indexing */

	const TValue &operator[](const TKey &p_key) const {
		uint32_t pos = 0;
		const bool exists = _lookup_idx(p_key, pos);
		CRASH_COND(!exists);
		return _elements[pos]->data.value;
	}

	// A missing key is inserted with a default-constructed value.
	TValue &operator[](const TKey &p_key) {
		uint32_t pos = 0;
		if (_lookup_idx(p_key, pos)) {
			return _elements[pos]->data.value;
		}
		HashMapElement<TKey, TValue> *elem = _insert(p_key, TValue());
		// The table is at its largest and full; there is no element whose
		// value could be handed back.
		CRASH_COND(elem == nullptr);
		return elem->data.value;
	}

	/* Insertion */

	// An existing key gets the new value and keeps its place in the order.
	Iterator insert(const TKey &p_key, const TValue &p_value, bool p_front_insert = false) {
		return Iterator(_insert(p_key, p_value, p_front_insert));
	}

	/* Constructors */

	HashMap(const HashMap &p_other) {
		reserve(HASH_TABLE_SIZE_PRIMES[p_other._capacity_idx]);
		_copy_from(p_other);
	}

	HashMap(HashMap &&p_other) { _steal(p_other); }

	// A larger capacity of this map stays.
	HashMap &operator=(const HashMap &p_other) {
		if (this == &p_other) {
			return *this;
		}
		clear();
		reserve(HASH_TABLE_SIZE_PRIMES[p_other._capacity_idx]);
		_copy_from(p_other);
		return *this;
	}

	HashMap &operator=(HashMap &&p_other) {
		if (this == &p_other) {
			return *this;
		}
		_release();
		_steal(p_other);
		return *this;
	}

	HashMap() {}

	~HashMap() { _release(); }

private:
	void _release() {
		_free_elements();
		if (_elements != nullptr) {
			Memory::free_static(_elements, false);
			Memory::free_static(_hashes, false);
			_elements = nullptr;
			_hashes = nullptr;
		}
		_size = 0;
		_capacity_idx = MIN_CAPACITY_INDEX;
	}

	// Takes p_other's storage and elements, leaving it empty at the minimum
	// capacity.
	void _steal(HashMap &p_other) {
		_elements = p_other._elements;
		_hashes = p_other._hashes;
		_head_element = p_other._head_element;
		_tail_element = p_other._tail_element;
		_capacity_idx = p_other._capacity_idx;
		_size = p_other._size;
		p_other._elements = nullptr;
		p_other._hashes = nullptr;
		p_other._head_element = nullptr;
		p_other._tail_element = nullptr;
		p_other._capacity_idx = MIN_CAPACITY_INDEX;
		p_other._size = 0;
	}
};
