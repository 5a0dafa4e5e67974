#pragma once

#include "core/io/resource.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

// An Array or Dictionary packed into one flat block of bytes and read back
// lazily: a lookup decodes only the value asked for, and a nested container
// comes back as a PackedDataContainerRef that points into the same bytes.
//
// Layout (little-endian 32-bit words), each value at an offset, the root at 0:
//   Dictionary: 0xFFFFFFFF, count, count entries of (key hash, key offset,
//               value offset), sorted by hash;
//   Array:      0xFFFFFFFE, count, count element offsets;
//   other:      the value's binary Variant encoding.
class PackedDataContainer : public Resource {
	NRCLASS(PackedDataContainer, Resource);

	static constexpr uint32_t TYPE_DICT = 0xFFFFFFFF;
	static constexpr uint32_t TYPE_ARRAY = 0xFFFFFFFE;

	Vector<uint8_t> data;
	uint32_t datalen = 0;

	friend class PackedDataContainerRef;

	static uint32_t _pack(const Variant &p_data, Vector<uint8_t> &r_block, HashMap<String, uint32_t> &r_string_cache);

	// Offsets are taken as 64-bit so that the bounds test cannot wrap.
	uint32_t _type_at_ofs(uint64_t p_ofs) const;
	int _size(uint64_t p_ofs) const;
	Variant _get_at_ofs(uint64_t p_ofs, const uint8_t *p_buf, bool &r_err) const;
	Variant _key_at_ofs(uint64_t p_ofs, const Variant &p_key, bool &r_err) const;
	// Whether the table of count entries of p_entry_size bytes that follows
	// the container header at p_ofs lies inside the data.
	bool _table_fits(uint64_t p_ofs, uint32_t p_count, uint32_t p_entry_size) const;

	Variant _iter_init_ofs(const Array &p_iter, uint32_t p_offset) const;
	Variant _iter_next_ofs(const Array &p_iter, uint32_t p_offset) const;
	Variant _iter_get_ofs(const Variant &p_iter, uint32_t p_offset) const;

protected:
	static void _bind_methods();

public:
	void _set_data(const Vector<uint8_t> &p_data);
	Vector<uint8_t> _get_data() const;

	Variant _iter_init(const Array &p_iter);
	Variant _iter_next(const Array &p_iter);
	Variant _iter_get(const Variant &p_iter);

	// Keys of the root container first, then the object's own properties.
	Variant get_by_key(const Variant &p_key, bool *r_valid = nullptr) const override;

	Error pack(const Variant &p_data);
	int size() const;

	PackedDataContainer() {}
};

// A view of one nested container inside a PackedDataContainer's bytes. It
// keeps the container alive and reads its current bytes.
class PackedDataContainerRef : public RefCounted {
	NRCLASS(PackedDataContainerRef, RefCounted);

	friend class PackedDataContainer;

	uint32_t offset = 0;
	Ref<PackedDataContainer> from;

protected:
	static void _bind_methods();

public:
	Variant _iter_init(const Array &p_iter);
	Variant _iter_next(const Array &p_iter);
	Variant _iter_get(const Variant &p_iter);

	// Only the container's own keys: a missing one is invalid.
	Variant get_by_key(const Variant &p_key, bool *r_valid = nullptr) const override;

	int size() const;
	uint32_t get_offset() const { return offset; }

	PackedDataContainerRef() {}
};
