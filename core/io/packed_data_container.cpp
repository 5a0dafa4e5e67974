#include "core/io/packed_data_container.h"

#include "core/error/error_macros.h"
#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <algorithm>

// Reading.

uint32_t PackedDataContainer::_type_at_ofs(uint64_t p_ofs) const {
	ERR_FAIL_COND_V(p_ofs + 4 > (uint32_t)data.size(), 0);
	const uint8_t *rd = data.ptr();
	ERR_FAIL_NULL_V(rd, 0);
	return decode_uint32(rd + p_ofs);
}

bool PackedDataContainer::_table_fits(uint64_t p_ofs, uint32_t p_count, uint32_t p_entry_size) const {
	// Stored bytes come from files: a count or table that runs past the end
	// is refused instead of read.
	ERR_FAIL_COND_V_MSG(p_ofs + 8 + uint64_t(p_count) * p_entry_size > (uint32_t)data.size(), false, "Packed container table runs past the end of the data.");
	return true;
}

int PackedDataContainer::_size(uint64_t p_ofs) const {
	ERR_FAIL_COND_V(p_ofs + 4 > (uint32_t)data.size(), 0);
	const uint8_t *rd = data.ptr();
	ERR_FAIL_NULL_V(rd, 0);
	const uint32_t type = decode_uint32(rd + p_ofs);
	if (type != TYPE_ARRAY && type != TYPE_DICT) {
		return -1;
	}
	if (!_table_fits(p_ofs, 0, 0)) {
		return 0;
	}
	const uint32_t count = decode_uint32(rd + p_ofs + 4);
	if (!_table_fits(p_ofs, count, type == TYPE_DICT ? 12 : 4)) {
		return 0;
	}
	return int(count);
}

Variant PackedDataContainer::_get_at_ofs(uint64_t p_ofs, const uint8_t *p_buf, bool &r_err) const {
	if (p_ofs + 4 > (uint32_t)data.size()) {
		r_err = true;
		ERR_FAIL_COND_V(p_ofs + 4 > (uint32_t)data.size(), Variant());
	}
	const uint32_t type = decode_uint32(p_buf + p_ofs);
	if (type == TYPE_ARRAY || type == TYPE_DICT) {
		Ref<PackedDataContainerRef> pdcr;
		pdcr.instantiate();
		pdcr->from = Ref<PackedDataContainer>(const_cast<PackedDataContainer *>(this));
		pdcr->offset = uint32_t(p_ofs);
		return Variant(static_cast<const Object *>(pdcr.ptr()));
	}

	Variant v;
	const Error err = decode_variant(v, p_buf + p_ofs, int(datalen - p_ofs), nullptr, false);
	if (err != OK) {
		r_err = true;
		ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
	}
	return v;
}

Variant PackedDataContainer::_key_at_ofs(uint64_t p_ofs, const Variant &p_key, bool &r_err) const {
	if (p_ofs + 4 > (uint32_t)data.size()) {
		r_err = true;
		ERR_FAIL_COND_V(p_ofs + 4 > (uint32_t)data.size(), Variant());
	}
	const uint8_t *rd = data.ptr();
	if (!rd) {
		r_err = true;
		ERR_FAIL_NULL_V(rd, Variant());
	}

	const uint32_t type = decode_uint32(rd + p_ofs);
	if (type == TYPE_ARRAY) {
		if (!p_key.is_num() || !_table_fits(p_ofs, 0, 0)) {
			r_err = true;
			return Variant();
		}
		const int32_t index = p_key;
		const uint32_t count = decode_uint32(rd + p_ofs + 4);
		if (index < 0 || uint32_t(index) >= count || !_table_fits(p_ofs, count, 4)) {
			r_err = true;
			return Variant();
		}
		const uint32_t element_ofs = decode_uint32(rd + p_ofs + 8 + 4 * uint64_t(index));
		return _get_at_ofs(element_ofs, rd, r_err);
	}

	if (type == TYPE_DICT) {
		if (!_table_fits(p_ofs, 0, 0)) {
			r_err = true;
			return Variant();
		}
		const uint32_t count = decode_uint32(rd + p_ofs + 4);
		if (!_table_fits(p_ofs, count, 12)) {
			r_err = true;
			return Variant();
		}
		const uint32_t hash = p_key.hash();
		bool seen_hash = false;
		for (uint32_t i = 0; i < count; i++) {
			const uint8_t *entry = rd + p_ofs + 8 + 12 * uint64_t(i);
			if (decode_uint32(entry) != hash) {
				// Entries are sorted by hash: past the run, the key is absent.
				if (seen_hash) {
					break;
				}
				continue;
			}
			seen_hash = true;
			const Variant key = _get_at_ofs(decode_uint32(entry + 4), rd, r_err);
			if (r_err) {
				return Variant();
			}
			if (key.hash_compare(p_key)) {
				return _get_at_ofs(decode_uint32(entry + 8), rd, r_err);
			}
		}
	}

	r_err = true;
	return Variant();
}

Variant PackedDataContainer::_iter_init_ofs(const Array &p_iter, uint32_t p_offset) const {
	const int count = _size(p_offset);
	if (count == 0) {
		return false;
	}
	if (p_iter.size() != 1) {
		return false;
	}
	Array iter = p_iter;
	iter[0] = 0;
	return true;
}

Variant PackedDataContainer::_iter_next_ofs(const Array &p_iter, uint32_t p_offset) const {
	const int count = _size(p_offset);
	if (p_iter.size() != 1) {
		return false;
	}
	const int32_t pos = p_iter[0];
	if (pos < 0 || pos >= count) {
		return false;
	}
	Array iter = p_iter;
	iter[0] = pos + 1;
	return pos + 1 != count;
}

Variant PackedDataContainer::_iter_get_ofs(const Variant &p_iter, uint32_t p_offset) const {
	const int count = _size(p_offset);
	const int32_t pos = p_iter;
	if (pos < 0 || pos >= count) {
		return Variant();
	}

	// A positive count means a container whose table lies inside the data.
	const uint8_t *rd = data.ptr();
	const uint32_t type = decode_uint32(rd + p_offset);
	bool err = false;
	if (type == TYPE_ARRAY) {
		return _get_at_ofs(decode_uint32(rd + p_offset + 8 + 4 * uint64_t(pos)), rd, err);
	}
	if (type == TYPE_DICT) {
		return _get_at_ofs(decode_uint32(rd + p_offset + 8 + 12 * uint64_t(pos) + 4), rd, err);
	}
	ERR_FAIL_V(Variant());
}

Variant PackedDataContainer::get_by_key(const Variant &p_key, bool *r_valid) const {
	bool err = false;
	const Variant ret = _key_at_ofs(0, p_key, err);
	if (err) {
		return Resource::get_by_key(p_key, r_valid);
	}
	if (r_valid) {
		*r_valid = true;
	}
	return ret;
}

int PackedDataContainer::size() const {
	return _size(0);
}

// Packing.

uint32_t PackedDataContainer::_pack(const Variant &p_data, Vector<uint8_t> &r_block, HashMap<String, uint32_t> &r_string_cache) {
	switch (p_data.get_type()) {
		case Variant::RID:
		case Variant::OBJECT:
			return _pack(Variant(), r_block, r_string_cache);

		case Variant::DICTIONARY: {
			const Dictionary dict = p_data;
			const uint32_t pos = r_block.size();
			const uint32_t count = dict.size();
			r_block.resize(pos + 8 + 12 * count);
			encode_uint32(TYPE_DICT, r_block.ptrw() + pos);
			encode_uint32(count, r_block.ptrw() + pos + 4);

			struct HashedKey {
				uint32_t hash;
				Variant key;
			};
			LocalVector<HashedKey> keys;
			for (const Variant &key : dict.get_key_list()) {
				keys.push_back({ key.hash(), key });
			}
			// Stable, so that keys of equal hash keep the dictionary's order.
			std::stable_sort(keys.begin(), keys.end(), [](const HashedKey &p_a, const HashedKey &p_b) { return p_a.hash < p_b.hash; });

			for (uint32_t i = 0; i < keys.size(); i++) {
				const uint32_t entry = pos + 8 + 12 * i;
				// Nested packing may reallocate the block: write through its
				// current storage every time.
				encode_uint32(keys[i].hash, r_block.ptrw() + entry);
				const uint32_t key_ofs = _pack(keys[i].key, r_block, r_string_cache);
				encode_uint32(key_ofs, r_block.ptrw() + entry + 4);
				const uint32_t value_ofs = _pack(dict[keys[i].key], r_block, r_string_cache);
				encode_uint32(value_ofs, r_block.ptrw() + entry + 8);
			}
			return pos;
		}

		case Variant::ARRAY: {
			const Array array = p_data;
			const uint32_t pos = r_block.size();
			const uint32_t count = array.size();
			r_block.resize(pos + 8 + 4 * count);
			encode_uint32(TYPE_ARRAY, r_block.ptrw() + pos);
			encode_uint32(count, r_block.ptrw() + pos + 4);
			for (uint32_t i = 0; i < count; i++) {
				const uint32_t element_ofs = _pack(array[i], r_block, r_string_cache);
				encode_uint32(element_ofs, r_block.ptrw() + pos + 8 + 4 * i);
			}
			return pos;
		}

		case Variant::STRING: {
			const String text = p_data;
			const uint32_t *cached = r_string_cache.getptr(text);
			if (cached) {
				return *cached;
			}
			r_string_cache.insert(text, r_block.size());
		}
			[[fallthrough]];

		default: {
			// Every other value, the integer vectors, colours and projections
			// included, is stored in its binary encoding.
			int len = 0;
			if (encode_variant(p_data, nullptr, len, false) != OK) {
				return _pack(Variant(), r_block, r_string_cache);
			}
			const uint32_t pos = r_block.size();
			r_block.resize(pos + len);
			encode_variant(p_data, r_block.ptrw() + pos, len, false);
			return pos;
		}
	}
}

Error PackedDataContainer::pack(const Variant &p_data) {
	ERR_FAIL_COND_V_MSG(p_data.get_type() != Variant::ARRAY && p_data.get_type() != Variant::DICTIONARY, ERR_INVALID_DATA, "PackedDataContainer can pack only Array and Dictionary type.");

	Vector<uint8_t> block;
	HashMap<String, uint32_t> string_cache;
	_pack(p_data, block, string_cache);
	datalen = block.size();
	data = block;
	return OK;
}

void PackedDataContainer::_set_data(const Vector<uint8_t> &p_data) {
	data = p_data;
	datalen = data.size();
}

Vector<uint8_t> PackedDataContainer::_get_data() const {
	return data;
}

Variant PackedDataContainer::_iter_init(const Array &p_iter) {
	return _iter_init_ofs(p_iter, 0);
}

Variant PackedDataContainer::_iter_next(const Array &p_iter) {
	return _iter_next_ofs(p_iter, 0);
}

Variant PackedDataContainer::_iter_get(const Variant &p_iter) {
	return _iter_get_ofs(p_iter, 0);
}

void PackedDataContainer::_bind_methods() {
	const StringName class_name = get_nrtype_static()->get_name();

	ClassDB::bind_method(make_method_definition("_set_data", "data"), &PackedDataContainer::_set_data);
	ClassDB::bind_method(make_method_definition("_get_data"), &PackedDataContainer::_get_data);
	ClassDB::bind_method(make_method_definition("_iter_init", "iter"), &PackedDataContainer::_iter_init);
	ClassDB::bind_method(make_method_definition("_iter_get", "iter"), &PackedDataContainer::_iter_get);
	ClassDB::bind_method(make_method_definition("_iter_next", "iter"), &PackedDataContainer::_iter_next);
	ClassDB::bind_method(make_method_definition("pack", "value"), &PackedDataContainer::pack);
	ClassDB::bind_method(make_method_definition("size"), &PackedDataContainer::size);

	ClassDB::set_method_error_return_values(class_name, "pack", Vector<Error>({ ERR_INVALID_DATA }));

	ClassDB::add_property(class_name, PropertyInfo(Variant::PACKED_BYTE_ARRAY, "__data__", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_data", "_get_data");
}

// The view.

Variant PackedDataContainerRef::_iter_init(const Array &p_iter) {
	ERR_FAIL_COND_V(from.is_null(), Variant(false));
	return from->_iter_init_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::_iter_next(const Array &p_iter) {
	ERR_FAIL_COND_V(from.is_null(), Variant(false));
	return from->_iter_next_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::_iter_get(const Variant &p_iter) {
	ERR_FAIL_COND_V(from.is_null(), Variant());
	return from->_iter_get_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::get_by_key(const Variant &p_key, bool *r_valid) const {
	bool err = from.is_null();
	const Variant ret = err ? Variant() : from->_key_at_ofs(offset, p_key, err);
	if (r_valid) {
		*r_valid = !err;
	}
	return ret;
}

int PackedDataContainerRef::size() const {
	ERR_FAIL_COND_V(from.is_null(), 0);
	return from->_size(offset);
}

void PackedDataContainerRef::_bind_methods() {
	ClassDB::bind_method(make_method_definition("size"), &PackedDataContainerRef::size);
	ClassDB::bind_method(make_method_definition("_iter_init", "iter"), &PackedDataContainerRef::_iter_init);
	ClassDB::bind_method(make_method_definition("_iter_get", "iter"), &PackedDataContainerRef::_iter_get);
	ClassDB::bind_method(make_method_definition("_iter_next", "iter"), &PackedDataContainerRef::_iter_next);
}
