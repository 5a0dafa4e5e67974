// Equality, ordering and hashing of Variants: the key equality and key hash
// of hash tables (NaN-aware, strict about types), identity, the string-like
// comparisons used by container searches and sorting, and the total order.

#include "core/variant/variant.h"

#include "core/math/math_funcs.h"
#include "core/templates/hashfuncs.h"

#include <cstring>

namespace {

template <typename T>
_FORCE_INLINE_ const T &payload(const void *p_mem) {
	return *reinterpret_cast<const T *>(p_mem);
}

template <typename T>
_FORCE_INLINE_ const Vector<T> &packed(Variant::PackedArrayRefBase *p_holder) {
	return Variant::PackedArrayRef<T>::get_array(p_holder);
}

// The MurmurHash3 block steps over a sequence of 32-bit words, finalised at
// the end. Floats enter through their normalised words, so +0 and -0 and all
// NaNs hash alike, as the NaN-aware equality needs.
struct WordHash {
	uint32_t h = HASH_MURMUR3_SEED;

	_FORCE_INLINE_ void add(float p_value) { h = hash_murmur3_float(p_value, h); }
	_FORCE_INLINE_ void add(double p_value) { h = hash_murmur3_double(p_value, h); }
	_FORCE_INLINE_ void add_word(uint32_t p_word) { h = hash_murmur3_one_32(p_word, h); }
	_FORCE_INLINE_ void add_int(int32_t p_value) { add_word((uint32_t)p_value); }

	_FORCE_INLINE_ void add(const Vector2 &p_v) {
		add(p_v.x);
		add(p_v.y);
	}
	_FORCE_INLINE_ void add(const Vector3 &p_v) {
		add(p_v.x);
		add(p_v.y);
		add(p_v.z);
	}
	_FORCE_INLINE_ void add(const Vector4 &p_v) {
		add(p_v.x);
		add(p_v.y);
		add(p_v.z);
		add(p_v.w);
	}
	_FORCE_INLINE_ void add(const Color &p_c) {
		add(p_c.r);
		add(p_c.g);
		add(p_c.b);
		add(p_c.a);
	}
	_FORCE_INLINE_ void add(const Vector2i &p_v) {
		add_int(p_v.x);
		add_int(p_v.y);
	}
	_FORCE_INLINE_ void add(const Vector3i &p_v) {
		add_int(p_v.x);
		add_int(p_v.y);
		add_int(p_v.z);
	}
	_FORCE_INLINE_ void add(const Vector4i &p_v) {
		add_int(p_v.x);
		add_int(p_v.y);
		add_int(p_v.z);
		add_int(p_v.w);
	}

	_FORCE_INLINE_ uint32_t finish() const { return hash_fmix32(h); }
};

template <typename T>
uint32_t hash_packed_of_floats(const Vector<T> &p_array) {
	WordHash wh;
	const T *r = p_array.ptr();
	for (int64_t i = 0; i < p_array.size(); i++) {
		wh.add(r[i]);
	}
	return wh.finish();
}

// The integer packed arrays hash as one byte buffer. An empty one does not
// go through the buffer hash: it gives the value of two zero block steps.
template <typename T>
uint32_t hash_packed_bytes(const Vector<T> &p_array) {
	if (p_array.is_empty()) {
		return hash_murmur3_one_64(0);
	}
	return hash_murmur3_buffer(p_array.ptr(), (size_t)p_array.size() * sizeof(T));
}

template <typename T>
bool packed_same_bytes(const Vector<T> &p_a, const Vector<T> &p_b) {
	const int64_t n = p_a.size();
	if (n != p_b.size()) {
		return false;
	}
	return n == 0 || std::memcmp(p_a.ptr(), p_b.ptr(), (size_t)n * sizeof(T)) == 0;
}

// Element by element, equal or both NaN in every component.
template <typename T>
bool packed_same_floats(const Vector<T> &p_a, const Vector<T> &p_b) {
	const int64_t n = p_a.size();
	if (n != p_b.size()) {
		return false;
	}
	const T *a = p_a.ptr();
	const T *b = p_b.ptr();
	for (int64_t i = 0; i < n; i++) {
		if constexpr (std::is_floating_point_v<T>) {
			if (!Math::is_same(a[i], b[i])) {
				return false;
			}
		} else {
			if (!a[i].is_same(b[i])) {
				return false;
			}
		}
	}
	return true;
}

// Code point by code point as unsigned numbers; the end of a text reads as 0,
// so a proper prefix sorts first and equal texts are not less.
bool text_less(const String &p_a, const String &p_b) {
	const char32_t *a = p_a.get_data();
	const char32_t *b = p_b.get_data();
	while (true) {
		const uint32_t ca = (uint32_t)*a;
		const uint32_t cb = (uint32_t)*b;
		if (ca != cb || ca == 0) {
			return ca < cb;
		}
		a++;
		b++;
	}
}

} // namespace

bool Variant::hash_compare(const Variant &p_variant, int p_recursion_count, bool p_semantic_comparison) const {
	if (type != p_variant.type) {
		return false;
	}

	const void *a = _data._mem;
	const void *b = p_variant._data._mem;

	switch (type) {
		case NIL:
			return true;
		case BOOL:
			return _data._bool == p_variant._data._bool;
		case INT:
			return _data._int == p_variant._data._int;
		case FLOAT: {
			const double fa = _data._float;
			const double fb = p_variant._data._float;
			return fa == fb || (p_semantic_comparison && Math::is_nan(fa) && Math::is_nan(fb));
		}
		case STRING:
			return payload<String>(a) == payload<String>(b);

		case VECTOR2:
			return payload<Vector2>(a).is_same(payload<Vector2>(b));
		case VECTOR2I:
			return payload<Vector2i>(a) == payload<Vector2i>(b);
		case RECT2:
			return payload<Rect2>(a).is_same(payload<Rect2>(b));
		case RECT2I:
			return payload<Rect2i>(a) == payload<Rect2i>(b);
		case VECTOR3:
			return payload<Vector3>(a).is_same(payload<Vector3>(b));
		case VECTOR3I:
			return payload<Vector3i>(a) == payload<Vector3i>(b);
		case TRANSFORM2D:
			return _data._transform2d->is_same(*p_variant._data._transform2d);
		case VECTOR4:
			return payload<Vector4>(a).is_same(payload<Vector4>(b));
		case VECTOR4I:
			return payload<Vector4i>(a) == payload<Vector4i>(b);
		case PLANE:
			return payload<Plane>(a).is_same(payload<Plane>(b));
		case QUATERNION:
			return payload<Quaternion>(a).is_same(payload<Quaternion>(b));
		case AABB:
			return _data._aabb->is_same(*p_variant._data._aabb);
		case BASIS:
			return _data._basis->is_same(*p_variant._data._basis);
		case TRANSFORM3D:
			return _data._transform3d->is_same(*p_variant._data._transform3d);
		case PROJECTION:
			return _data._projection->is_same(*p_variant._data._projection);
		case COLOR:
			return payload<Color>(a).is_same(payload<Color>(b));

		case STRING_NAME:
			// Interned: one entry per text, so identity is equality.
			return payload<StringName>(a) == payload<StringName>(b);
		case NODE_PATH:
			return payload<NodePath>(a) == payload<NodePath>(b);
		case RID:
			return payload<::RID>(a) == payload<::RID>(b);
		case OBJECT:
			// Two Variants whose objects are both gone compare equal.
			return get_live_object() == p_variant.get_live_object();
		case CALLABLE:
			return payload<Callable>(a) == payload<Callable>(b);
		case SIGNAL:
			return payload<Signal>(a) == payload<Signal>(b);
		case DICTIONARY:
			return payload<Dictionary>(a).recursive_equal(payload<Dictionary>(b), p_recursion_count + 1);
		case ARRAY:
			return payload<Array>(a).recursive_equal(payload<Array>(b), p_recursion_count + 1);

		case PACKED_BYTE_ARRAY:
			return packed_same_bytes(packed<uint8_t>(_data.packed_array), packed<uint8_t>(p_variant._data.packed_array));
		case PACKED_INT32_ARRAY:
			return packed_same_bytes(packed<int32_t>(_data.packed_array), packed<int32_t>(p_variant._data.packed_array));
		case PACKED_INT64_ARRAY:
			return packed_same_bytes(packed<int64_t>(_data.packed_array), packed<int64_t>(p_variant._data.packed_array));
		case PACKED_FLOAT32_ARRAY:
			return packed_same_floats(packed<float>(_data.packed_array), packed<float>(p_variant._data.packed_array));
		case PACKED_FLOAT64_ARRAY:
			return packed_same_floats(packed<double>(_data.packed_array), packed<double>(p_variant._data.packed_array));
		case PACKED_STRING_ARRAY:
			return packed<String>(_data.packed_array) == packed<String>(p_variant._data.packed_array);
		case PACKED_VECTOR2_ARRAY:
			return packed_same_floats(packed<Vector2>(_data.packed_array), packed<Vector2>(p_variant._data.packed_array));
		case PACKED_VECTOR3_ARRAY:
			return packed_same_floats(packed<Vector3>(_data.packed_array), packed<Vector3>(p_variant._data.packed_array));
		case PACKED_COLOR_ARRAY:
			return packed_same_floats(packed<Color>(_data.packed_array), packed<Color>(p_variant._data.packed_array));
		case PACKED_VECTOR4_ARRAY:
			return packed_same_floats(packed<Vector4>(_data.packed_array), packed<Vector4>(p_variant._data.packed_array));

		case VARIANT_MAX:
			break;
	}
	return false;
}

bool Variant::identity_equal(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return false;
	}
	switch (type) {
		case OBJECT:
			return _get_obj().id == p_variant._get_obj().id;
		case DICTIONARY:
			return payload<Dictionary>(_data._mem).is_same_instance(payload<Dictionary>(p_variant._data._mem));
		case ARRAY:
			return payload<Array>(_data._mem).is_same_instance(payload<Array>(p_variant._data._mem));
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY:
			return _data.packed_array == p_variant._data.packed_array;
		default:
			return hash_compare(p_variant, 0, true);
	}
}

bool Variant::operator==(const Variant &p_variant) const {
	return hash_compare(p_variant);
}

bool Variant::operator!=(const Variant &p_variant) const {
	return !hash_compare(p_variant);
}

bool Variant::operator<(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return type < p_variant.type;
	}
	// Within a type the order is the type's less-than operator; a type without
	// one is unordered, so neither value sorts before the other.
	Variant result;
	bool valid = false;
	evaluate(OP_LESS, *this, p_variant, result, valid);
	return valid && result.booleanize();
}

uint32_t Variant::hash() const {
	return recursive_hash(0);
}

uint32_t Variant::recursive_hash(int p_recursion_count) const {
	const void *m = _data._mem;

	switch (type) {
		case NIL:
			return 0;
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return hash_mix64_to_32((uint64_t)_data._int);
		case FLOAT:
			// Two block steps, no finaliser.
			return hash_murmur3_double(_data._float);
		case STRING:
			return payload<String>(m).hash();

		case VECTOR2: {
			WordHash wh;
			wh.add(payload<Vector2>(m));
			return wh.finish();
		}
		case VECTOR2I: {
			WordHash wh;
			wh.add(payload<Vector2i>(m));
			return wh.finish();
		}
		case RECT2: {
			const Rect2 &r = payload<Rect2>(m);
			WordHash wh;
			wh.add(r.position);
			wh.add(r.size);
			return wh.finish();
		}
		case RECT2I: {
			const Rect2i &r = payload<Rect2i>(m);
			WordHash wh;
			wh.add(r.position);
			wh.add(r.size);
			return wh.finish();
		}
		case VECTOR3: {
			WordHash wh;
			wh.add(payload<Vector3>(m));
			return wh.finish();
		}
		case VECTOR3I: {
			WordHash wh;
			wh.add(payload<Vector3i>(m));
			return wh.finish();
		}
		case TRANSFORM2D: {
			const Transform2D &t = *_data._transform2d;
			WordHash wh;
			wh.add(t.columns[0]);
			wh.add(t.columns[1]);
			wh.add(t.columns[2]);
			return wh.finish();
		}
		case VECTOR4: {
			WordHash wh;
			wh.add(payload<Vector4>(m));
			return wh.finish();
		}
		case VECTOR4I: {
			WordHash wh;
			wh.add(payload<Vector4i>(m));
			return wh.finish();
		}
		case PLANE: {
			const Plane &p = payload<Plane>(m);
			WordHash wh;
			wh.add(p.normal);
			wh.add(p.d);
			return wh.finish();
		}
		case QUATERNION: {
			const Quaternion &q = payload<Quaternion>(m);
			WordHash wh;
			wh.add(q.x);
			wh.add(q.y);
			wh.add(q.z);
			wh.add(q.w);
			return wh.finish();
		}
		case AABB: {
			const ::AABB &b = *_data._aabb;
			WordHash wh;
			wh.add(b.position);
			wh.add(b.size);
			return wh.finish();
		}
		case BASIS: {
			const Basis &b = *_data._basis;
			WordHash wh;
			wh.add(b.rows[0]);
			wh.add(b.rows[1]);
			wh.add(b.rows[2]);
			return wh.finish();
		}
		case TRANSFORM3D: {
			const Transform3D &t = *_data._transform3d;
			WordHash wh;
			wh.add(t.basis.rows[0]);
			wh.add(t.basis.rows[1]);
			wh.add(t.basis.rows[2]);
			wh.add(t.origin);
			return wh.finish();
		}
		case PROJECTION: {
			const Projection &p = *_data._projection;
			WordHash wh;
			for (int i = 0; i < 4; i++) {
				wh.add(p.columns[i]);
			}
			return wh.finish();
		}
		case COLOR: {
			WordHash wh;
			wh.add(payload<Color>(m));
			return wh.finish();
		}

		case STRING_NAME:
			return payload<StringName>(m).hash();
		case NODE_PATH: {
			const NodePath &np = payload<NodePath>(m);
			return np.is_empty() ? 0 : np.hash();
		}
		case RID:
			return hash_mix64_to_32(payload<::RID>(m).get_id());
		case OBJECT:
			// The address, not the id: the slot may hold an address whose
			// object is gone, and hashing must not look it up.
			return hash_mix64_to_32((uint64_t)(uintptr_t)_get_obj().obj);
		case CALLABLE:
			return payload<Callable>(m).hash();
		case SIGNAL: {
			const Signal &s = payload<Signal>(m);
			return hash_murmur3_one_64((uint64_t)s.get_object_id(), s.get_name().hash());
		}
		case DICTIONARY:
			return payload<Dictionary>(m).recursive_hash(p_recursion_count);
		case ARRAY:
			return payload<Array>(m).recursive_hash(p_recursion_count);

		case PACKED_BYTE_ARRAY:
			return hash_packed_bytes(packed<uint8_t>(_data.packed_array));
		case PACKED_INT32_ARRAY:
			return hash_packed_bytes(packed<int32_t>(_data.packed_array));
		case PACKED_INT64_ARRAY:
			return hash_packed_bytes(packed<int64_t>(_data.packed_array));
		case PACKED_FLOAT32_ARRAY: {
			const PackedFloat32Array &arr = packed<float>(_data.packed_array);
			if (arr.is_empty()) {
				return hash_murmur3_one_32(0);
			}
			return hash_packed_of_floats(arr);
		}
		case PACKED_FLOAT64_ARRAY: {
			const PackedFloat64Array &arr = packed<double>(_data.packed_array);
			if (arr.is_empty()) {
				return hash_murmur3_one_64(0);
			}
			return hash_packed_of_floats(arr);
		}
		case PACKED_STRING_ARRAY: {
			const PackedStringArray &arr = packed<String>(_data.packed_array);
			if (arr.is_empty()) {
				return HASH_MURMUR3_SEED;
			}
			WordHash wh;
			const String *r = arr.ptr();
			for (int64_t i = 0; i < arr.size(); i++) {
				wh.add_word(r[i].hash());
			}
			return wh.finish();
		}
		case PACKED_VECTOR2_ARRAY: {
			const PackedVector2Array &arr = packed<Vector2>(_data.packed_array);
			return arr.is_empty() ? HASH_MURMUR3_SEED : hash_packed_of_floats(arr);
		}
		case PACKED_VECTOR3_ARRAY: {
			const PackedVector3Array &arr = packed<Vector3>(_data.packed_array);
			return arr.is_empty() ? HASH_MURMUR3_SEED : hash_packed_of_floats(arr);
		}
		case PACKED_COLOR_ARRAY: {
			const PackedColorArray &arr = packed<Color>(_data.packed_array);
			return arr.is_empty() ? HASH_MURMUR3_SEED : hash_packed_of_floats(arr);
		}
		case PACKED_VECTOR4_ARRAY: {
			const PackedVector4Array &arr = packed<Vector4>(_data.packed_array);
			return arr.is_empty() ? HASH_MURMUR3_SEED : hash_packed_of_floats(arr);
		}

		case VARIANT_MAX:
			break;
	}
	return 0;
}

bool StringLikeVariantComparator::compare(const Variant &p_lhs, const Variant &p_rhs) {
	if (p_lhs.hash_compare(p_rhs, 0, true)) {
		return true;
	}
	if (p_lhs.type == Variant::STRING && p_rhs.type == Variant::STRING_NAME) {
		return payload<StringName>(p_rhs._data._mem) == payload<String>(p_lhs._data._mem);
	}
	if (p_lhs.type == Variant::STRING_NAME && p_rhs.type == Variant::STRING) {
		return payload<StringName>(p_lhs._data._mem) == payload<String>(p_rhs._data._mem);
	}
	return false;
}

bool StringLikeVariantOrder::compare(const Variant &p_lhs, const Variant &p_rhs) {
	if (p_lhs.is_string() && p_rhs.is_string()) {
		// A name hands out its text as a shared copy; a String is read in place.
		String lhs_name_text;
		String rhs_name_text;
		const String *lhs = &lhs_name_text;
		const String *rhs = &rhs_name_text;
		if (p_lhs.type == Variant::STRING) {
			lhs = &payload<String>(p_lhs._data._mem);
		} else {
			lhs_name_text = payload<StringName>(p_lhs._data._mem);
		}
		if (p_rhs.type == Variant::STRING) {
			rhs = &payload<String>(p_rhs._data._mem);
		} else {
			rhs_name_text = payload<StringName>(p_rhs._data._mem);
		}
		return text_less(*lhs, *rhs);
	}
	return p_lhs < p_rhs;
}
