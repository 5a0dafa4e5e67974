#pragma once

#include "core/error/error_macros.h"
#include "core/os/engine_allocator.h"
#include "core/string/print_string.h"
#include "core/templates/hash_map.h"
#include "core/typedefs.h"

#include <type_traits>

// Set of keys kept in one dense array, indexed by an open-addressing table
// of the same design as HashMap (prime capacities, Robin Hood probing,
// backward-shift deletion). The table maps slots to key indexes and back.
// Keys are iterated in insertion order until the first erase, which moves
// the last key into the erased one's index. Keys must survive being moved
// to another address by a plain byte copy.
template <typename TKey,
		typename Hasher = HashMapHasherDefault,
		typename Comparator = HashMapComparatorDefault<TKey>>
class HashSet {
public:
	static constexpr uint32_t MIN_CAPACITY_INDEX = 2;
	static constexpr float MAX_OCCUPANCY = 0.75;
	static constexpr uint32_t EMPTY_HASH = 0;

private:
	TKey *_keys = nullptr;
	uint32_t *_hash_to_key = nullptr;
	uint32_t *_key_to_hash = nullptr;
	uint32_t *_hashes = nullptr;

	uint32_t _capacity_idx = MIN_CAPACITY_INDEX;
	uint32_t _size = 0;

	_FORCE_INLINE_ static uint32_t _hash(const TKey &p_key) {
		uint32_t hash = Hasher::hash(p_key);
		if (unlikely(hash == EMPTY_HASH)) {
			hash = EMPTY_HASH + 1;
		}
		return hash;
	}

	// On success r_pos is the key's index in _keys, not its slot.
	bool _lookup_pos(const TKey &p_key, uint32_t &r_pos) const {
		if (_keys == nullptr || _size == 0) {
			return false;
		}
		return _lookup_pos_with_hash(p_key, _hash(p_key), r_pos);
	}

	// Ordered for speed as in HashMap: an entry with our hash has our home
	// slot, so the Robin Hood test could not stop the search at it, and at
	// the home slot that test never stops it.
	bool _lookup_pos_with_hash(const TKey &p_key, uint32_t p_hash, uint32_t &r_pos) const {
		const uint32_t capacity = HASH_TABLE_SIZE_PRIMES[_capacity_idx];
		const uint64_t capacity_inv = HASH_TABLE_SIZE_PRIMES_INV[_capacity_idx];
		uint32_t pos = fastmod(p_hash, capacity_inv, capacity);

		uint32_t stored = _hashes[pos];
		if (stored == p_hash && Comparator::compare(_keys[_hash_to_key[pos]], p_key)) {
			r_pos = _hash_to_key[pos];
			return true;
		}
		if (stored == EMPTY_HASH) {
			return false;
		}

		for (uint32_t distance = 1;; distance++) {
			pos = hash_table_next_pos(pos, capacity);
			stored = _hashes[pos];
			if (stored == p_hash && Comparator::compare(_keys[_hash_to_key[pos]], p_key)) {
				r_pos = _hash_to_key[pos];
				return true;
			}
			if (stored == EMPTY_HASH) {
				return false;
			}
			if (distance > hash_table_probe_length(pos, stored, capacity, capacity_inv)) {
				return false;
			}
		}
	}

	// Robin Hood placement of (hash, key index); every move keeps the two
	// index arrays pointing at each other.
	void _insert_with_hash(uint32_t p_hash, uint32_t p_index) {
		const uint32_t capacity = HASH_TABLE_SIZE_PRIMES[_capacity_idx];
		const uint64_t capacity_inv = HASH_TABLE_SIZE_PRIMES_INV[_capacity_idx];
		uint32_t hash = p_hash;
		uint32_t index = p_index;
		uint32_t pos = fastmod(hash, capacity_inv, capacity);

		// At the home slot no occupant can be closer to its home than the
		// newcomer; the comparison starts at the next slot.
		uint32_t distance = 1;
		if (_hashes[pos] != EMPTY_HASH) {
			pos = hash_table_next_pos(pos, capacity);
			while (_hashes[pos] != EMPTY_HASH) {
				const uint32_t existing_probe_len = hash_table_probe_length(pos, _hashes[pos], capacity, capacity_inv);
				if (existing_probe_len < distance) {
					SWAP(hash, _hashes[pos]);
					const uint32_t displaced = _hash_to_key[pos];
					_key_to_hash[index] = pos;
					_hash_to_key[pos] = index;
					index = displaced;
					distance = existing_probe_len;
				}
				pos = hash_table_next_pos(pos, capacity);
				distance++;
			}
		}

		_hashes[pos] = hash;
		_key_to_hash[index] = pos;
		_hash_to_key[pos] = index;
	}

	void _allocate_storage() {
		const uint32_t capacity = HASH_TABLE_SIZE_PRIMES[_capacity_idx];
		_hashes = static_cast<uint32_t *>(Memory::alloc_static_zeroed(sizeof(uint32_t) * capacity, false));
		_keys = static_cast<TKey *>(Memory::alloc_static(sizeof(TKey) * capacity, false));
		_key_to_hash = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity, false));
		_hash_to_key = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity, false));
	}

	// Stored hashes are reused; the hasher is not called again. Keys keep
	// their indexes and are relocated bitwise with their array.
	void _resize_and_rehash(uint32_t p_new_capacity_idx) {
		_capacity_idx = MAX(p_new_capacity_idx, MIN_CAPACITY_INDEX);
		const uint32_t capacity = HASH_TABLE_SIZE_PRIMES[_capacity_idx];

		uint32_t *old_hashes = _hashes;
		uint32_t *old_key_to_hash = _key_to_hash;

		_hashes = static_cast<uint32_t *>(Memory::alloc_static_zeroed(sizeof(uint32_t) * capacity, false));
		_keys = static_cast<TKey *>(Memory::realloc_static(static_cast<void *>(_keys), sizeof(TKey) * capacity, false));
		_key_to_hash = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity, false));
		_hash_to_key = static_cast<uint32_t *>(Memory::realloc_static(_hash_to_key, sizeof(uint32_t) * capacity, false));

		for (uint32_t i = 0; i < _size; i++) {
			_insert_with_hash(old_hashes[old_key_to_hash[i]], i);
		}

		Memory::free_static(old_hashes, false);
		Memory::free_static(old_key_to_hash, false);
	}

	int32_t _insert(const TKey &p_key) {
		if (unlikely(_keys == nullptr)) {
			_allocate_storage();
		}

		const uint32_t hash = _hash(p_key);
		uint32_t pos = 0;
		if (_size != 0 && _lookup_pos_with_hash(p_key, hash, pos)) {
			return (int32_t)pos;
		}

		const uint32_t capacity = HASH_TABLE_SIZE_PRIMES[_capacity_idx];
		if (_size + 1 > MAX_OCCUPANCY * capacity) {
			ERR_FAIL_COND_V_MSG(_capacity_idx + 1 == HASH_TABLE_SIZE_MAX, -1, "Hash table maximum capacity reached, aborting insertion.");
			_resize_and_rehash(_capacity_idx + 1);
		}

		// Through void *: a char * target would select the allocating
		// operator new(size_t, const char *).
		memnew_placement(static_cast<void *>(&_keys[_size]), TKey(p_key));
		_insert_with_hash(hash, _size);
		_size++;
		return (int32_t)_size - 1;
	}

	void _destroy_keys() {
		if constexpr (!std::is_trivially_destructible_v<TKey>) {
			for (uint32_t i = 0; i < _size; i++) {
				_keys[i].~TKey();
			}
		}
	}

	void _release() {
		clear();
		if (_keys != nullptr) {
			Memory::free_static(static_cast<void *>(_keys), false);
			Memory::free_static(_key_to_hash, false);
			Memory::free_static(_hash_to_key, false);
			Memory::free_static(_hashes, false);
			_keys = nullptr;
			_key_to_hash = nullptr;
			_hash_to_key = nullptr;
			_hashes = nullptr;
		}
		_capacity_idx = MIN_CAPACITY_INDEX;
	}

	void _steal(HashSet &p_other) {
		_keys = p_other._keys;
		_hash_to_key = p_other._hash_to_key;
		_key_to_hash = p_other._key_to_hash;
		_hashes = p_other._hashes;
		_capacity_idx = p_other._capacity_idx;
		_size = p_other._size;
		p_other._keys = nullptr;
		p_other._hash_to_key = nullptr;
		p_other._key_to_hash = nullptr;
		p_other._hashes = nullptr;
		p_other._capacity_idx = MIN_CAPACITY_INDEX;
		p_other._size = 0;
	}

public:
	_FORCE_INLINE_ uint32_t get_capacity() const { return HASH_TABLE_SIZE_PRIMES[_capacity_idx]; }
	_FORCE_INLINE_ uint32_t size() const { return _size; }
	_FORCE_INLINE_ bool is_empty() const { return _size == 0; }

	// Keeps the capacity and the arrays.
	void clear() {
		if (_keys == nullptr || _size == 0) {
			return;
		}
		memset(_hashes, 0, sizeof(uint32_t) * HASH_TABLE_SIZE_PRIMES[_capacity_idx]);
		_destroy_keys();
		_size = 0;
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		uint32_t pos = 0;
		return _lookup_pos(p_key, pos);
	}

	bool erase(const TKey &p_key) {
		uint32_t key_pos = 0;
		if (!_lookup_pos(p_key, key_pos)) {
			return false;
		}

		const uint32_t capacity = HASH_TABLE_SIZE_PRIMES[_capacity_idx];
		const uint64_t capacity_inv = HASH_TABLE_SIZE_PRIMES_INV[_capacity_idx];
		uint32_t pos = _key_to_hash[key_pos];
		uint32_t next_pos = hash_table_next_pos(pos, capacity);

		// Backward shift: pull the following entries one slot back until one
		// is at its home or the run ends, so no probe chain keeps a hole.
		while (_hashes[next_pos] != EMPTY_HASH && hash_table_probe_length(next_pos, _hashes[next_pos], capacity, capacity_inv) != 0) {
			const uint32_t kpos = _hash_to_key[pos];
			const uint32_t kpos_next = _hash_to_key[next_pos];
			SWAP(_key_to_hash[kpos], _key_to_hash[kpos_next]);
			SWAP(_hashes[next_pos], _hashes[pos]);
			SWAP(_hash_to_key[next_pos], _hash_to_key[pos]);

			pos = next_pos;
			next_pos = hash_table_next_pos(pos, capacity);
		}

		_hashes[pos] = EMPTY_HASH;
		_keys[key_pos].~TKey();
		_size--;

		// Keep the keys dense: the last key takes the erased one's index.
		if (key_pos < _size) {
			memnew_placement(static_cast<void *>(&_keys[key_pos]), TKey(std::move(_keys[_size])));
			_keys[_size].~TKey();
			const uint32_t last_slot = _key_to_hash[_size];
			_key_to_hash[key_pos] = last_slot;
			_hash_to_key[last_slot] = key_pos;
		}

		return true;
	}

	// Grows the table ahead of time to hold at least p_new_capacity slots;
	// never shrinks. Without storage only the index moves.
	void reserve(uint32_t p_new_capacity) {
		uint32_t new_capacity_idx = _capacity_idx;

		while (HASH_TABLE_SIZE_PRIMES[new_capacity_idx] < p_new_capacity) {
			ERR_FAIL_COND(new_capacity_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX);
			new_capacity_idx++;
		}

		if (new_capacity_idx == _capacity_idx) {
			if (p_new_capacity < _size && verbose_output_enabled()) {
				WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
			}
			return;
		}

		if (_keys == nullptr) {
			_capacity_idx = new_capacity_idx;
			return;
		}

		_resize_and_rehash(new_capacity_idx);
	}

	/* Iteration, over the dense key array */

	struct Iterator {
		_FORCE_INLINE_ const TKey &operator*() const { return keys[index]; }
		_FORCE_INLINE_ const TKey *operator->() const { return &keys[index]; }
		_FORCE_INLINE_ Iterator &operator++() {
			index++;
			if (index >= (int32_t)num_keys) {
				index = -1;
				keys = nullptr;
				num_keys = 0;
			}
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &b) const { return keys == b.keys && index == b.index; }
		_FORCE_INLINE_ bool operator!=(const Iterator &b) const { return !(*this == b); }
		_FORCE_INLINE_ explicit operator bool() const { return keys != nullptr && index >= 0; }
		_FORCE_INLINE_ int32_t get_index() const { return index; }

		_FORCE_INLINE_ Iterator(const TKey *p_keys, uint32_t p_num_keys, int32_t p_index = 0) :
				keys(p_keys), num_keys(p_num_keys), index(p_index) {
			if (num_keys == 0 || index < 0) {
				keys = nullptr;
				num_keys = 0;
				index = -1;
			}
		}
		_FORCE_INLINE_ Iterator() {}

	private:
		const TKey *keys = nullptr;
		uint32_t num_keys = 0;
		int32_t index = -1;
	};

	_FORCE_INLINE_ Iterator begin() const { return Iterator(_keys, _size, 0); }
	_FORCE_INLINE_ Iterator end() const { return Iterator(); }

	Iterator find(const TKey &p_key) const {
		uint32_t pos = 0;
		if (!_lookup_pos(p_key, pos)) {
			return end();
		}
		return Iterator(_keys, _size, (int32_t)pos);
	}

	// An existing key is not inserted again; its iterator is returned. At
	// the capacity limit the iterator is invalid.
	Iterator insert(const TKey &p_key) {
		const int32_t index = _insert(p_key);
		return Iterator(_keys, _size, index);
	}

	/* Constructors */

	HashSet(const HashSet &p_other) {
		_capacity_idx = p_other._capacity_idx;
		_size = p_other._size;

		if (p_other._size == 0) {
			return;
		}

		_allocate_storage();
		const uint32_t capacity = HASH_TABLE_SIZE_PRIMES[_capacity_idx];
		for (uint32_t i = 0; i < _size; i++) {
			memnew_placement(static_cast<void *>(&_keys[i]), TKey(p_other._keys[i]));
			_key_to_hash[i] = p_other._key_to_hash[i];
		}
		memcpy(_hashes, p_other._hashes, sizeof(uint32_t) * capacity);
		memcpy(_hash_to_key, p_other._hash_to_key, sizeof(uint32_t) * capacity);
	}

	HashSet(HashSet &&p_other) { _steal(p_other); }

	HashSet &operator=(const HashSet &p_other) {
		if (this == &p_other) {
			return *this;
		}
		clear();
		reserve(HASH_TABLE_SIZE_PRIMES[p_other._capacity_idx]);
		for (uint32_t i = 0; i < p_other._size; i++) {
			_insert(p_other._keys[i]);
		}
		return *this;
	}

	HashSet &operator=(HashSet &&p_other) {
		if (this != &p_other) {
			_release();
			_steal(p_other);
		}
		return *this;
	}

	HashSet() {}

	~HashSet() { _release(); }
};
