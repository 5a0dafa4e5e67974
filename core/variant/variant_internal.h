#pragma once

#include "core/variant/variant.h"

// Direct access to the value a Variant holds, for callers that already know
// its type (validated calls and the like). Nothing is checked: asking for a
// type the Variant does not hold reads or writes the wrong bytes.
class VariantInternal {
public:
	_FORCE_INLINE_ static Variant::Type get_type(const Variant *v) { return v->type; }

	_FORCE_INLINE_ static bool *get_bool(Variant *v) { return &v->_data._bool; }
	_FORCE_INLINE_ static const bool *get_bool(const Variant *v) { return &v->_data._bool; }
	_FORCE_INLINE_ static int64_t *get_int(Variant *v) { return &v->_data._int; }
	_FORCE_INLINE_ static const int64_t *get_int(const Variant *v) { return &v->_data._int; }
	_FORCE_INLINE_ static double *get_float(Variant *v) { return &v->_data._float; }
	_FORCE_INLINE_ static const double *get_float(const Variant *v) { return &v->_data._float; }

	// Values held inline in the payload.
	template <typename T>
	_FORCE_INLINE_ static T *get_inline(Variant *v) { return reinterpret_cast<T *>(v->_data._mem); }
	template <typename T>
	_FORCE_INLINE_ static const T *get_inline(const Variant *v) { return reinterpret_cast<const T *>(v->_data._mem); }

	// Values held in pooled blocks.
	_FORCE_INLINE_ static Transform2D *get_transform2d(Variant *v) { return v->_data._transform2d; }
	_FORCE_INLINE_ static const Transform2D *get_transform2d(const Variant *v) { return v->_data._transform2d; }
	_FORCE_INLINE_ static ::AABB *get_aabb(Variant *v) { return v->_data._aabb; }
	_FORCE_INLINE_ static const ::AABB *get_aabb(const Variant *v) { return v->_data._aabb; }
	_FORCE_INLINE_ static Basis *get_basis(Variant *v) { return v->_data._basis; }
	_FORCE_INLINE_ static const Basis *get_basis(const Variant *v) { return v->_data._basis; }
	_FORCE_INLINE_ static Transform3D *get_transform3d(Variant *v) { return v->_data._transform3d; }
	_FORCE_INLINE_ static const Transform3D *get_transform3d(const Variant *v) { return v->_data._transform3d; }
	_FORCE_INLINE_ static Projection *get_projection(Variant *v) { return v->_data._projection; }
	_FORCE_INLINE_ static const Projection *get_projection(const Variant *v) { return v->_data._projection; }

	// The array inside a packed array's shared holder. Writing through it
	// changes every Variant that shares the holder.
	template <typename T>
	_FORCE_INLINE_ static const Vector<T> *get_packed_array(const Variant *v) { return Variant::PackedArrayRef<T>::get_array_ptr(v->_data.packed_array); }

	// The stored object address, without asking whether it still lives.
	_FORCE_INLINE_ static Object *get_object(const Variant *v) { return v->_get_obj().obj; }
	_FORCE_INLINE_ static ObjectID get_object_id(const Variant *v) { return v->_get_obj().id; }
	// Stores an object (or none) into an OBJECT Variant, taking and dropping
	// references as the object slot does.
	_FORCE_INLINE_ static void object_assign(Variant *v, const Object *o) { v->_get_obj().assign_pointer(const_cast<Object *>(o)); }
};
