#include "core/variant/variant.h"

#include "core/error/error_macros.h"
#include "core/object/object.h"

// Iteration keeps no state of its own: everything lives in the caller's
// iterator Variant, and every call reads the iterated value afresh, so a
// container that changes during a loop is seen as it is now. The iterator is
// converted to the number it should hold before use, because a script may
// have replaced it.

namespace {

template <typename T>
_FORCE_INLINE_ const T &payload(const uint8_t *p_mem) {
	return *reinterpret_cast<const T *>(p_mem);
}

template <typename T>
_FORCE_INLINE_ const Vector<T> &packed(const Variant::PackedArrayRefBase *p_holder) {
	return *Variant::PackedArrayRef<T>::get_array_ptr(p_holder);
}

// Positions of sequences: the iterator read as a 32-bit int, or as a 64-bit
// one for 64-bit element arrays.
template <typename I>
bool sequence_next(Variant &r_iter, int64_t p_size) {
	const I idx = r_iter;
	// Compared without adding, so that an iterator at the top of its range
	// cannot overflow.
	if ((int64_t)idx >= p_size - 1) {
		return false;
	}
	r_iter = (int64_t)idx + 1;
	return true;
}

template <typename T>
bool packed_init(const Variant::PackedArrayRefBase *p_holder, Variant &r_iter) {
	if (packed<T>(p_holder).is_empty()) {
		return false;
	}
	r_iter = 0;
	return true;
}

template <typename T, typename I = int32_t>
bool packed_next(const Variant::PackedArrayRefBase *p_holder, Variant &r_iter) {
	return sequence_next<I>(r_iter, packed<T>(p_holder).size());
}

// The element as a Variant: bytes and 32-bit ints become int, 32-bit floats
// become float, the other element types stay what they are. False when the
// iterator is outside the array, with the index and size for the report.
template <typename T, typename I = int32_t>
bool packed_get(const Variant::PackedArrayRefBase *p_holder, const Variant &p_iter, Variant &r_element, int64_t &r_index, int64_t &r_size) {
	const Vector<T> &array = packed<T>(p_holder);
	const I idx = p_iter;
	if (idx < 0 || (int64_t)idx >= (int64_t)array.size()) {
		r_index = idx;
		r_size = array.size();
		return false;
	}
	r_element = Variant(array[idx]);
	return true;
}

// The object behind an Object Variant, or null when iterating it is refused.
// A reference-counted object lives as long as the Variant holds it; any other
// object may have been freed behind the Variant's back, so its id is looked up
// before the address is trusted.
Object *iterated_object(const Variant &p_object_variant, const Variant::ObjectSlot &p_slot) {
	if (p_slot.obj == nullptr) {
		return nullptr;
	}
	if (p_slot.id.is_ref_counted()) {
		return p_slot.obj;
	}
	return p_object_variant.get_live_object();
}

// Calls the object's "_iter_init" or "_iter_next" with a one-element Array
// holding the iterator; the method may replace the element, which becomes the
// new iterator.
bool object_advance(Object *p_object, const StringName &p_method, Variant &r_iter, bool &r_valid) {
	Array ref;
	ref.push_back(r_iter);
	Variant arg = ref;
	const Variant *argptr = &arg;
	Callable::CallError ce;
	const Variant ret = p_object->callp(p_method, &argptr, 1, ce);
	if (ce.error != Callable::CallError::CALL_OK || ref.size() != 1) {
		r_valid = false;
		return false;
	}
	r_iter = ref[0];
	return ret.booleanize();
}

} // namespace

bool Variant::iter_init(Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT: {
			r_iter = 0;
			return _data._int > 0;
		}
		case FLOAT: {
			r_iter = 0.0;
			return _data._float > 0.0;
		}
		case VECTOR2: {
			const Vector2 &range = payload<Vector2>(_data._mem);
			r_iter = (double)range.x;
			return range.x < range.y;
		}
		case VECTOR2I: {
			const Vector2i &range = payload<Vector2i>(_data._mem);
			r_iter = (int64_t)range.x;
			return range.x < range.y;
		}
		case VECTOR3: {
			const Vector3 &range = payload<Vector3>(_data._mem);
			const double from = range.x;
			const double to = range.y;
			const double step = range.z;
			r_iter = from;
			if (from == to) {
				return false;
			}
			return from < to ? step > 0 : step < 0;
		}
		case VECTOR3I: {
			const Vector3i &range = payload<Vector3i>(_data._mem);
			const int64_t from = range.x;
			const int64_t to = range.y;
			const int64_t step = range.z;
			r_iter = from;
			if (from == to) {
				return false;
			}
			return from < to ? step > 0 : step < 0;
		}
		case OBJECT: {
			Object *object = iterated_object(*this, _get_obj());
			if (object == nullptr) {
				r_valid = false;
				return false;
			}
			static const StringName iter_init_name("_iter_init", true);
			return object_advance(object, iter_init_name, r_iter, r_valid);
		}
		case STRING: {
			if (payload<String>(_data._mem).is_empty()) {
				return false;
			}
			r_iter = 0;
			return true;
		}
		case DICTIONARY: {
			const Variant *first = payload<Dictionary>(_data._mem).next(nullptr);
			if (first == nullptr) {
				return false;
			}
			r_iter = *first;
			return true;
		}
		case ARRAY: {
			if (payload<Array>(_data._mem).is_empty()) {
				return false;
			}
			r_iter = 0;
			return true;
		}
		case PACKED_BYTE_ARRAY:
			return packed_init<uint8_t>(_data.packed_array, r_iter);
		case PACKED_INT32_ARRAY:
			return packed_init<int32_t>(_data.packed_array, r_iter);
		case PACKED_INT64_ARRAY:
			return packed_init<int64_t>(_data.packed_array, r_iter);
		case PACKED_FLOAT32_ARRAY:
			return packed_init<float>(_data.packed_array, r_iter);
		case PACKED_FLOAT64_ARRAY:
			return packed_init<double>(_data.packed_array, r_iter);
		case PACKED_STRING_ARRAY:
			return packed_init<String>(_data.packed_array, r_iter);
		case PACKED_VECTOR2_ARRAY:
			return packed_init<Vector2>(_data.packed_array, r_iter);
		case PACKED_VECTOR3_ARRAY:
			return packed_init<Vector3>(_data.packed_array, r_iter);
		case PACKED_COLOR_ARRAY:
			return packed_init<Color>(_data.packed_array, r_iter);
		case PACKED_VECTOR4_ARRAY:
			return packed_init<Vector4>(_data.packed_array, r_iter);
		default:
			break;
	}
	r_valid = false;
	return false;
}

bool Variant::iter_next(Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT: {
			// An iterator that a script set to the top of the 64-bit range
			// is past every end.
			int64_t idx;
			if (__builtin_add_overflow((int64_t)r_iter, (int64_t)1, &idx) || idx >= _data._int) {
				return false;
			}
			r_iter = idx;
			return true;
		}
		case FLOAT: {
			const double idx = (double)r_iter + 1.0;
			if (idx >= _data._float) {
				return false;
			}
			r_iter = idx;
			return true;
		}
		case VECTOR2: {
			const double to = payload<Vector2>(_data._mem).y;
			const double idx = (double)r_iter + 1.0;
			if (idx >= to) {
				return false;
			}
			r_iter = idx;
			return true;
		}
		case VECTOR2I: {
			const int64_t to = payload<Vector2i>(_data._mem).y;
			int64_t idx;
			if (__builtin_add_overflow((int64_t)r_iter, (int64_t)1, &idx) || idx >= to) {
				return false;
			}
			r_iter = idx;
			return true;
		}
		case VECTOR3: {
			const Vector3 &range = payload<Vector3>(_data._mem);
			const double to = range.y;
			const double step = range.z;
			const double idx = (double)r_iter + step;
			if ((step < 0 && idx <= to) || (step > 0 && idx >= to)) {
				return false;
			}
			r_iter = idx;
			return true;
		}
		case VECTOR3I: {
			const Vector3i &range = payload<Vector3i>(_data._mem);
			const int64_t to = range.y;
			const int64_t step = range.z;
			const int64_t current = (int64_t)r_iter;
			// A script may have put any 64-bit value in the iterator: a sum
			// that leaves the 64-bit range is past the end in the step's
			// direction.
			int64_t idx;
			if (__builtin_add_overflow(current, step, &idx)) {
				return false;
			}
			if ((step < 0 && idx <= to) || (step > 0 && idx >= to)) {
				return false;
			}
			r_iter = idx;
			return true;
		}
		case OBJECT: {
			Object *object = iterated_object(*this, _get_obj());
			if (object == nullptr) {
				r_valid = false;
				return false;
			}
			static const StringName iter_next_name("_iter_next", true);
			return object_advance(object, iter_next_name, r_iter, r_valid);
		}
		case STRING:
			return sequence_next<int32_t>(r_iter, payload<String>(_data._mem).length());
		case DICTIONARY: {
			const Variant *following = payload<Dictionary>(_data._mem).next(&r_iter);
			if (following == nullptr) {
				return false;
			}
			r_iter = *following;
			return true;
		}
		case ARRAY:
			return sequence_next<int32_t>(r_iter, payload<Array>(_data._mem).size());
		case PACKED_BYTE_ARRAY:
			return packed_next<uint8_t>(_data.packed_array, r_iter);
		case PACKED_INT32_ARRAY:
			return packed_next<int32_t>(_data.packed_array, r_iter);
		case PACKED_INT64_ARRAY:
			return packed_next<int64_t, int64_t>(_data.packed_array, r_iter);
		case PACKED_FLOAT32_ARRAY:
			return packed_next<float>(_data.packed_array, r_iter);
		case PACKED_FLOAT64_ARRAY:
			return packed_next<double>(_data.packed_array, r_iter);
		case PACKED_STRING_ARRAY:
			return packed_next<String>(_data.packed_array, r_iter);
		case PACKED_VECTOR2_ARRAY:
			return packed_next<Vector2>(_data.packed_array, r_iter);
		case PACKED_VECTOR3_ARRAY:
			return packed_next<Vector3>(_data.packed_array, r_iter);
		case PACKED_COLOR_ARRAY:
			return packed_next<Color>(_data.packed_array, r_iter);
		case PACKED_VECTOR4_ARRAY:
			return packed_next<Vector4>(_data.packed_array, r_iter);
		default:
			break;
	}
	r_valid = false;
	return false;
}

Variant Variant::iter_get(const Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	// Set by the sequences whose iterator is outside them.
	const char *bad_type = nullptr;
	int64_t bad_index = 0;
	int64_t bad_size = 0;
	Variant element;
	switch (type) {
		case INT:
			return (int64_t)r_iter;
		case FLOAT:
		case VECTOR2:
		case VECTOR3:
			return (double)r_iter;
		case VECTOR2I:
		case VECTOR3I:
			return (int64_t)r_iter;
		case OBJECT: {
			Object *object = iterated_object(*this, _get_obj());
			if (object == nullptr) {
				r_valid = false;
				return Variant();
			}
			static const StringName iter_get_name("_iter_get", true);
			const Variant *argptr = &r_iter;
			Callable::CallError ce;
			Variant ret = object->callp(iter_get_name, &argptr, 1, ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				r_valid = false;
				return Variant();
			}
			return ret;
		}
		case STRING:
			return payload<String>(_data._mem).substr((int32_t)r_iter, 1);
		case DICTIONARY:
			return r_iter;
		case ARRAY: {
			const Array &array = payload<Array>(_data._mem);
			const int32_t idx = r_iter;
			if (idx >= 0 && idx < array.size()) {
				return array.get(idx);
			}
			bad_type = "Array";
			bad_index = idx;
			bad_size = array.size();
		} break;
		case PACKED_BYTE_ARRAY:
			if (packed_get<uint8_t>(_data.packed_array, r_iter, element, bad_index, bad_size)) {
				return element;
			}
			bad_type = "PackedByteArray";
			break;
		case PACKED_INT32_ARRAY:
			if (packed_get<int32_t>(_data.packed_array, r_iter, element, bad_index, bad_size)) {
				return element;
			}
			bad_type = "PackedInt32Array";
			break;
		case PACKED_INT64_ARRAY:
			if (packed_get<int64_t, int64_t>(_data.packed_array, r_iter, element, bad_index, bad_size)) {
				return element;
			}
			bad_type = "PackedInt64Array";
			break;
		case PACKED_FLOAT32_ARRAY:
			if (packed_get<float>(_data.packed_array, r_iter, element, bad_index, bad_size)) {
				return element;
			}
			bad_type = "PackedFloat32Array";
			break;
		case PACKED_FLOAT64_ARRAY:
			if (packed_get<double>(_data.packed_array, r_iter, element, bad_index, bad_size)) {
				return element;
			}
			bad_type = "PackedFloat64Array";
			break;
		case PACKED_STRING_ARRAY:
			if (packed_get<String>(_data.packed_array, r_iter, element, bad_index, bad_size)) {
				return element;
			}
			bad_type = "PackedStringArray";
			break;
		case PACKED_VECTOR2_ARRAY:
			if (packed_get<Vector2>(_data.packed_array, r_iter, element, bad_index, bad_size)) {
				return element;
			}
			bad_type = "PackedVector2Array";
			break;
		case PACKED_VECTOR3_ARRAY:
			if (packed_get<Vector3>(_data.packed_array, r_iter, element, bad_index, bad_size)) {
				return element;
			}
			bad_type = "PackedVector3Array";
			break;
		case PACKED_COLOR_ARRAY:
			if (packed_get<Color>(_data.packed_array, r_iter, element, bad_index, bad_size)) {
				return element;
			}
			bad_type = "PackedColorArray";
			break;
		case PACKED_VECTOR4_ARRAY:
			if (packed_get<Vector4>(_data.packed_array, r_iter, element, bad_index, bad_size)) {
				return element;
			}
			bad_type = "PackedVector4Array";
			break;
		default:
			break;
	}
	if (bad_type != nullptr) {
		// A stale index, typically after the container shrank in the loop.
		ERR_PRINT(vformat("iter_get: Index %d is out of bounds for %s of size %d.", bad_index, bad_type, bad_size));
	}
	r_valid = false;
	return Variant();
}
