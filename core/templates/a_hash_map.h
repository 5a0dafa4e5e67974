#pragma once

#include "core/error/error_macros.h"
#include "core/os/engine_allocator.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/typedefs.h"

#include <initializer_list>
#include <type_traits>

// Hash map whose key/value pairs lie densely in one array, indexed through a
// separate power-of-two table of (hash, pair index) entries. Two allocations
// in all, contiguous iteration and a bit mask instead of a modulo; in return,
// pairs move when the table grows, and an erase moves the last pair into the
// hole, so neither addresses nor order survive changes.
//
// Probing is Robin Hood over the metadata table and deletion is by backward
// shift, as in HashMap. Pairs are relocated bitwise (growth, erase), so key
// and value types must survive a plain byte move.
template <typename TKey, typename TValue,
		typename Hasher = HashMapHasherDefault,
		typename Comparator = HashMapComparatorDefault<TKey>>
class AHashMap {
	friend class AHashMapTestAccess;

public:
	static constexpr uint32_t INITIAL_CAPACITY = 16;
	static constexpr uint32_t EMPTY_HASH = 0;
	// 2^31 slots is the largest power of two a 32-bit mask can describe.
	static constexpr uint32_t MAX_CAPACITY = 1u << 31;

	// One slot of the index table. A hash of 0 marks an empty slot.
	struct Metadata {
		uint32_t hash;
		uint32_t element_idx;
	};

	static_assert(sizeof(Metadata) == 8);

private:
	typedef KeyValue<TKey, TValue> MapKeyValue;

	MapKeyValue *_elements = nullptr;
	Metadata *_metadata = nullptr;
	uint32_t _capacity_mask = INITIAL_CAPACITY - 1;
	uint32_t _size = 0;

	_FORCE_INLINE_ static uint32_t _hash(const TKey &p_key) {
		uint32_t hash = Hasher::hash(p_key);
		if (unlikely(hash == EMPTY_HASH)) {
			hash = EMPTY_HASH + 1;
		}
		return hash;
	}

	// Three quarters of the capacity, minus one: the table grows once the
	// size passes it.
	_FORCE_INLINE_ static constexpr uint32_t _get_resize_count(uint32_t p_capacity_mask) {
		return p_capacity_mask ^ ((p_capacity_mask + 1) >> 2);
	}

	// The smallest power of two at least max(n, 4), minus one. Capped at
	// 2^31 slots so that no request can wrap the mask to a smaller table.
	_FORCE_INLINE_ static constexpr uint32_t _get_capacity_mask(uint32_t p_capacity) {
		if (p_capacity > MAX_CAPACITY) {
			return MAX_CAPACITY - 1;
		}
		return next_power_of_2(MAX(p_capacity, 4u)) - 1;
	}

	// Distance of slot p_pos from the home slot of p_hash, going forward
	// with wrap-around.
	_FORCE_INLINE_ static uint32_t _get_probe_length(uint32_t p_pos, uint32_t p_hash, uint32_t p_capacity_mask) {
		return (p_pos - p_hash) & p_capacity_mask;
	}

	bool _lookup_idx(const TKey &p_key, uint32_t &r_element_idx, uint32_t &r_meta_idx) const {
		if (unlikely(_elements == nullptr)) {
			return false;
		}
		return _lookup_idx_with_hash(p_key, r_element_idx, r_meta_idx, _hash(p_key));
	}

	// p_hash is the key's hash with 0 already mapped to 1.
	bool _lookup_idx_with_hash(const TKey &p_key, uint32_t &r_element_idx, uint32_t &r_meta_idx, uint32_t p_hash) const {
		if (unlikely(_elements == nullptr)) {
			return false;
		}
		const uint32_t mask = _capacity_mask;
		uint32_t pos = p_hash & mask;

		// Keys are compared only when the stored hashes match. At the home
		// slot no entry can be closer to its home than we are, so the
		// ordering test starts at the second slot.
		Metadata meta = _metadata[pos];
		if (meta.hash == p_hash && Comparator::compare(_elements[meta.element_idx].key, p_key)) {
			r_element_idx = meta.element_idx;
			r_meta_idx = pos;
			return true;
		}
		if (meta.hash == EMPTY_HASH) {
			return false;
		}

		for (uint32_t distance = 1;; distance++) {
			pos = (pos + 1) & mask;
			meta = _metadata[pos];
			if (meta.hash == p_hash && Comparator::compare(_elements[meta.element_idx].key, p_key)) {
				r_element_idx = meta.element_idx;
				r_meta_idx = pos;
				return true;
			}
			if (meta.hash == EMPTY_HASH) {
				return false;
			}
			// Robin Hood keeps probe lengths ordered along a run: an entry
			// closer to its home than we are to ours means the key would
			// have taken its slot.
			if (_get_probe_length(pos, meta.hash, mask) < distance) {
				return false;
			}
		}
	}

	// Robin Hood placement: the carried entry takes the slot of any
	// occupant closer to its home, and that occupant is carried on instead.
	void _insert_metadata(uint32_t p_hash, uint32_t p_element_idx) {
		const uint32_t mask = _capacity_mask;
		uint32_t pos = p_hash & mask;

		if (_metadata[pos].hash == EMPTY_HASH) {
			_metadata[pos] = { p_hash, p_element_idx };
			return;
		}

		Metadata carried = { p_hash, p_element_idx };
		uint32_t distance = 1;
		pos = (pos + 1) & mask;
		while (_metadata[pos].hash != EMPTY_HASH) {
			const uint32_t existing_probe_len = _get_probe_length(pos, _metadata[pos].hash, mask);
			if (existing_probe_len < distance) {
				SWAP(carried, _metadata[pos]);
				distance = existing_probe_len;
			}
			pos = (pos + 1) & mask;
			distance++;
		}
		_metadata[pos] = carried;
	}

	// Empties slot p_meta_idx, pulling the entries after it one slot back
	// until one is at its home or the run ends: no tombstones, and no probe
	// chain is left with a hole.
	void _remove_metadata(uint32_t p_meta_idx) {
		const uint32_t mask = _capacity_mask;
		uint32_t pos = p_meta_idx;
		uint32_t next_pos = (pos + 1) & mask;

		while (_metadata[next_pos].hash != EMPTY_HASH && _get_probe_length(next_pos, _metadata[next_pos].hash, mask) != 0) {
			SWAP(_metadata[next_pos], _metadata[pos]);
			pos = next_pos;
			next_pos = (pos + 1) & mask;
		}
		_metadata[pos].hash = EMPTY_HASH;
	}

	void _allocate_storage() {
		_metadata = static_cast<Metadata *>(Memory::alloc_static_zeroed(sizeof(Metadata) * ((size_t)_capacity_mask + 1)));
		_elements = static_cast<MapKeyValue *>(Memory::alloc_static(sizeof(MapKeyValue) * ((size_t)_get_resize_count(_capacity_mask) + 1)));
	}

	// Pairs keep their indexes and the stored hashes are reused: the hasher
	// is not called again.
	void _resize_and_rehash(uint32_t p_new_capacity) {
		const uint32_t old_capacity = _capacity_mask + 1;
		Metadata *old_metadata = _metadata;

		_capacity_mask = _get_capacity_mask(p_new_capacity);
		_metadata = static_cast<Metadata *>(Memory::alloc_static_zeroed(sizeof(Metadata) * ((size_t)_capacity_mask + 1)));
		_elements = static_cast<MapKeyValue *>(Memory::realloc_static(static_cast<void *>(_elements), sizeof(MapKeyValue) * ((size_t)_get_resize_count(_capacity_mask) + 1)));

		if (_size != 0) {
			for (uint32_t i = 0; i < old_capacity; i++) {
				if (old_metadata[i].hash != EMPTY_HASH) {
					_insert_metadata(old_metadata[i].hash, old_metadata[i].element_idx);
				}
			}
		}

		Memory::free_static(old_metadata);
	}

	// Appends a pair for a key known to be absent; returns its index.
	uint32_t _insert_element(const TKey &p_key, const TValue &p_value, uint32_t p_hash) {
		if (unlikely(_elements == nullptr)) {
			_allocate_storage();
		}
		if (unlikely(_size > _get_resize_count(_capacity_mask))) {
			return _grow_and_insert_element(p_key, p_value, p_hash);
		}
		memnew_placement(&_elements[_size], MapKeyValue(p_key, p_value));
		_insert_metadata(p_hash, _size);
		return _size++;
	}

	// The key and value are taken by copy: either may be a value stored in
	// this map, which the growth moves.
	_NO_INLINE_ uint32_t _grow_and_insert_element(const TKey p_key, const TValue p_value, uint32_t p_hash) {
		// Doubling past 2^31 slots would wrap the mask; the element array
		// has no room left for the pair.
		CRASH_COND_MSG(_capacity_mask == MAX_CAPACITY - 1, "AHashMap maximum capacity reached.");
		_resize_and_rehash(_capacity_mask * 2);
		memnew_placement(&_elements[_size], MapKeyValue(p_key, p_value));
		_insert_metadata(p_hash, _size);
		return _size++;
	}

	void _destroy_elements() {
		if constexpr (!std::is_trivially_destructible_v<MapKeyValue>) {
			for (uint32_t i = 0; i < _size; i++) {
				_elements[i].~MapKeyValue();
			}
		}
	}

	void _init_from(const AHashMap &p_other) {
		_capacity_mask = p_other._capacity_mask;
		_size = p_other._size;

		if (p_other._size == 0) {
			return;
		}

		_metadata = static_cast<Metadata *>(Memory::alloc_static(sizeof(Metadata) * ((size_t)_capacity_mask + 1)));
		_elements = static_cast<MapKeyValue *>(Memory::alloc_static(sizeof(MapKeyValue) * ((size_t)_get_resize_count(_capacity_mask) + 1)));
		memcpy(static_cast<void *>(_metadata), p_other._metadata, sizeof(Metadata) * ((size_t)_capacity_mask + 1));
		for (uint32_t i = 0; i < _size; i++) {
			memnew_placement(&_elements[i], MapKeyValue(p_other._elements[i]));
		}
	}

	void _steal(AHashMap &p_other) {
		_elements = p_other._elements;
		_metadata = p_other._metadata;
		_capacity_mask = p_other._capacity_mask;
		_size = p_other._size;
		p_other._elements = nullptr;
		p_other._metadata = nullptr;
		p_other._capacity_mask = 0;
		p_other._size = 0;
	}

public:
	/* Iteration, over the dense pair array */

	struct ConstIterator {
		_FORCE_INLINE_ const MapKeyValue &operator*() const { return *pair; }
		_FORCE_INLINE_ const MapKeyValue *operator->() const { return pair; }
		_FORCE_INLINE_ ConstIterator &operator++() {
			pair++;
			return *this;
		}
		// Stepping back from the first pair gives the end iterator.
		_FORCE_INLINE_ ConstIterator &operator--() {
			if (pair == begin) {
				pair = end;
			} else {
				pair--;
			}
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const ConstIterator &b) const { return pair == b.pair; }
		_FORCE_INLINE_ bool operator!=(const ConstIterator &b) const { return pair != b.pair; }
		_FORCE_INLINE_ explicit operator bool() const { return pair != end; }
		_FORCE_INLINE_ bool is_valid() const { return pair != end; }

		_FORCE_INLINE_ ConstIterator(const MapKeyValue *p_key_value, const MapKeyValue *p_begin, const MapKeyValue *p_end) :
				pair(p_key_value), begin(p_begin), end(p_end) {}
		_FORCE_INLINE_ ConstIterator() {}

	private:
		const MapKeyValue *pair = nullptr;
		const MapKeyValue *begin = nullptr;
		const MapKeyValue *end = nullptr;
	};

	struct Iterator {
		_FORCE_INLINE_ MapKeyValue &operator*() const { return *pair; }
		_FORCE_INLINE_ MapKeyValue *operator->() const { return pair; }
		_FORCE_INLINE_ Iterator &operator++() {
			pair++;
			return *this;
		}
		// Stepping back from the first pair gives the end iterator.
		_FORCE_INLINE_ Iterator &operator--() {
			if (pair == begin) {
				pair = end;
			} else {
				pair--;
			}
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &b) const { return pair == b.pair; }
		_FORCE_INLINE_ bool operator!=(const Iterator &b) const { return pair != b.pair; }
		_FORCE_INLINE_ explicit operator bool() const { return pair != end; }
		_FORCE_INLINE_ bool is_valid() const { return pair != end; }

		_FORCE_INLINE_ operator ConstIterator() const { return ConstIterator(pair, begin, end); }

		_FORCE_INLINE_ Iterator(MapKeyValue *p_key_value, MapKeyValue *p_begin, MapKeyValue *p_end) :
				pair(p_key_value), begin(p_begin), end(p_end) {}
		_FORCE_INLINE_ Iterator() {}

	private:
		MapKeyValue *pair = nullptr;
		MapKeyValue *begin = nullptr;
		MapKeyValue *end = nullptr;
	};

	_FORCE_INLINE_ uint32_t get_capacity() const { return _capacity_mask + 1; }
	_FORCE_INLINE_ uint32_t size() const { return _size; }
	_FORCE_INLINE_ bool is_empty() const { return _size == 0; }

	// Keeps the storage and the capacity.
	void clear() {
		if (_elements == nullptr || _size == 0) {
			return;
		}
		memset(static_cast<void *>(_metadata), 0, sizeof(Metadata) * ((size_t)_capacity_mask + 1));
		_destroy_elements();
		_size = 0;
	}

	TValue &get(const TKey &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		const bool exists = _lookup_idx(p_key, element_idx, meta_idx);
		CRASH_COND_MSG(!exists, "AHashMap key not found.");
		return _elements[element_idx].value;
	}

	const TValue &get(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		const bool exists = _lookup_idx(p_key, element_idx, meta_idx);
		CRASH_COND_MSG(!exists, "AHashMap key not found.");
		return _elements[element_idx].value;
	}

	const TValue *getptr(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_idx(p_key, element_idx, meta_idx)) {
			return &_elements[element_idx].value;
		}
		return nullptr;
	}

	TValue *getptr(const TKey &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_idx(p_key, element_idx, meta_idx)) {
			return &_elements[element_idx].value;
		}
		return nullptr;
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		return _lookup_idx(p_key, element_idx, meta_idx);
	}

	// The pair's index in iteration order, or -1.
	int32_t get_index(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_idx(p_key, element_idx, meta_idx)) {
			return (int32_t)element_idx;
		}
		return -1;
	}

	_FORCE_INLINE_ int32_t find_index(const TKey &p_key) const { return get_index(p_key); }

	KeyValue<TKey, TValue> &get_by_index(uint32_t p_index) {
		CRASH_BAD_UNSIGNED_INDEX(p_index, _size);
		return _elements[p_index];
	}

	const KeyValue<TKey, TValue> &get_by_index(uint32_t p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, _size);
		return _elements[p_index];
	}

	bool erase(const TKey &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (!_lookup_idx(p_key, element_idx, meta_idx)) {
			return false;
		}

		_remove_metadata(meta_idx);
		_elements[element_idx].~MapKeyValue();
		_size--;

		// Keep the pairs dense: the last pair takes the erased one's index,
		// and its slot is re-pointed. The slot is found by the pair's index,
		// so no key is compared.
		if (element_idx < _size) {
			memcpy(static_cast<void *>(&_elements[element_idx]), static_cast<const void *>(&_elements[_size]), sizeof(MapKeyValue));
			const uint32_t mask = _capacity_mask;
			const uint32_t last_hash = _hash(_elements[element_idx].key);
			uint32_t pos = last_hash & mask;
			while (_metadata[pos].hash != last_hash || _metadata[pos].element_idx != _size) {
				pos = (pos + 1) & mask;
			}
			_metadata[pos].element_idx = element_idx;
		}

		return true;
	}

	// Gives a pair a new key; it keeps its value and its index.
	bool replace_key(const TKey &p_old_key, const TKey &p_new_key) {
		if (Comparator::compare(p_old_key, p_new_key)) {
			return true;
		}
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		ERR_FAIL_COND_V(_lookup_idx(p_new_key, element_idx, meta_idx), false);
		ERR_FAIL_COND_V(!_lookup_idx(p_old_key, element_idx, meta_idx), false);

		// The pair is rebuilt in place: its key is constant while it is in
		// the table. The new key is copied first, as it may be this very
		// pair's value.
		const TKey new_key = p_new_key;
		MapKeyValue &element = _elements[element_idx];
		TValue value = std::move(element.value);
		element.~MapKeyValue();
		memnew_placement(&element, MapKeyValue(new_key, value));

		_remove_metadata(meta_idx);
		_insert_metadata(_hash(new_key), element_idx);
		return true;
	}

	// Plans or grows the capacity in slots (not pairs). Without storage only
	// the planned capacity changes, possibly below the default; with storage
	// the table never shrinks.
	void reserve(uint32_t p_new_capacity) {
		if (_elements == nullptr) {
			_capacity_mask = _get_capacity_mask(p_new_capacity);
			return;
		}
		if (p_new_capacity > (uint64_t)_capacity_mask + 1 && _capacity_mask != MAX_CAPACITY - 1) {
			_resize_and_rehash(p_new_capacity);
			return;
		}
		if (p_new_capacity < _size && verbose_output_enabled()) {
			WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
	}

	_FORCE_INLINE_ Iterator begin() { return Iterator(_elements, _elements, _elements + _size); }
	_FORCE_INLINE_ Iterator end() { return Iterator(_elements + _size, _elements, _elements + _size); }
	_FORCE_INLINE_ Iterator last() {
		if (unlikely(_size == 0)) {
			return Iterator();
		}
		return Iterator(_elements + _size - 1, _elements, _elements + _size);
	}

	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(_elements, _elements, _elements + _size); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(_elements + _size, _elements, _elements + _size); }
	_FORCE_INLINE_ ConstIterator last() const {
		if (unlikely(_size == 0)) {
			return ConstIterator();
		}
		return ConstIterator(_elements + _size - 1, _elements, _elements + _size);
	}

	Iterator find(const TKey &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (!_lookup_idx(p_key, element_idx, meta_idx)) {
			return end();
		}
		return Iterator(_elements + element_idx, _elements, _elements + _size);
	}

	ConstIterator find(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (!_lookup_idx(p_key, element_idx, meta_idx)) {
			return end();
		}
		return ConstIterator(_elements + element_idx, _elements, _elements + _size);
	}

	// Erases the key of the iterator's pair; an end iterator does nothing.
	void remove(const ConstIterator &p_iter) {
		if (p_iter.is_valid()) {
			erase(p_iter->key);
		}
	}

	// False when the index is not below the size.
	bool erase_by_index(uint32_t p_index) {
		if (p_index >= _size) {
			return false;
		}
		return erase(_elements[p_index].key);
	}

	/* Indexing */

	const TValue &operator[](const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		const bool exists = _lookup_idx(p_key, element_idx, meta_idx);
		CRASH_COND(!exists);
		return _elements[element_idx].value;
	}

	// A missing key is first inserted with a default value.
	TValue &operator[](const TKey &p_key) {
		const uint32_t hash = _hash(p_key);
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_idx_with_hash(p_key, element_idx, meta_idx, hash)) {
			return _elements[element_idx].value;
		}
		// The insertion may move the array: index it only afterwards.
		const uint32_t new_idx = _insert_element(p_key, TValue(), hash);
		return _elements[new_idx].value;
	}

	/* Insertion */

	// An existing key gets the value assigned in place and keeps its index.
	Iterator insert(const TKey &p_key, const TValue &p_value) {
		const uint32_t hash = _hash(p_key);
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_idx_with_hash(p_key, element_idx, meta_idx, hash)) {
			_elements[element_idx].value = p_value;
		} else {
			element_idx = _insert_element(p_key, p_value, hash);
		}
		return Iterator(_elements + element_idx, _elements, _elements + _size);
	}

	// Inserts without looking the key up: the caller guarantees it is absent.
	Iterator insert_new(const TKey &p_key, const TValue &p_value) {
		const uint32_t element_idx = _insert_element(p_key, p_value, _hash(p_key));
		return Iterator(_elements + element_idx, _elements, _elements + _size);
	}

	/* Lifetime */

	// Releases the storage and returns to the default capacity.
	void reset() {
		if (_elements != nullptr) {
			_destroy_elements();
			Memory::free_static(static_cast<void *>(_elements));
			Memory::free_static(_metadata);
			_elements = nullptr;
			_metadata = nullptr;
		}
		_capacity_mask = INITIAL_CAPACITY - 1;
		_size = 0;
	}

	AHashMap(const AHashMap &p_other) { _init_from(p_other); }

	// The source keeps no storage and a capacity of one slot.
	AHashMap(AHashMap &&p_other) { _steal(p_other); }

	AHashMap &operator=(const AHashMap &p_other) {
		if (this == &p_other) {
			return *this;
		}
		reset();
		_init_from(p_other);
		return *this;
	}

	AHashMap &operator=(AHashMap &&p_other) {
		if (this != &p_other) {
			reset();
			_steal(p_other);
		}
		return *this;
	}

	explicit AHashMap(uint32_t p_initial_capacity) :
			_capacity_mask(_get_capacity_mask(p_initial_capacity)) {}

	// A repeated key keeps the last value.
	AHashMap(std::initializer_list<KeyValue<TKey, TValue>> p_init) :
			_capacity_mask(_get_capacity_mask((uint32_t)p_init.size())) {
		for (const KeyValue<TKey, TValue> &E : p_init) {
			insert(E.key, E.value);
		}
	}

	AHashMap() {}

	~AHashMap() { reset(); }
};

// The common instances are compiled once, in a_hash_map.cpp.
extern template class AHashMap<int32_t, int32_t>;
extern template class AHashMap<uint32_t, int32_t>;
extern template class AHashMap<String, int32_t>;
extern template class AHashMap<StringName, StringName>;
class Variant;
extern template class AHashMap<StringName, Variant>;
extern template class AHashMap<StringName, int32_t>;
