#pragma once

#include "core/variant/variant.h"
#include "core/variant/variant_op.h"

// The bare value of a Variant as the pointer forms of the operator, method
// and constructor tables read and write it; Nil has none.
inline const void *variant_bare(const Variant &p_value) {
	switch (p_value.get_type()) {
#define BARE(m_type, m_cpp) \
	case Variant::m_type:   \
		return &VariantOpAccess::get<m_cpp>(&p_value);
		BARE(BOOL, bool)
		BARE(INT, int64_t)
		BARE(FLOAT, double)
		BARE(STRING, String)
		BARE(VECTOR2, Vector2)
		BARE(VECTOR2I, Vector2i)
		BARE(RECT2, Rect2)
		BARE(RECT2I, Rect2i)
		BARE(VECTOR3, Vector3)
		BARE(VECTOR3I, Vector3i)
		BARE(TRANSFORM2D, Transform2D)
		BARE(VECTOR4, Vector4)
		BARE(VECTOR4I, Vector4i)
		BARE(PLANE, Plane)
		BARE(QUATERNION, Quaternion)
		BARE(AABB, ::AABB)
		BARE(BASIS, Basis)
		BARE(TRANSFORM3D, Transform3D)
		BARE(PROJECTION, Projection)
		BARE(COLOR, Color)
		BARE(STRING_NAME, StringName)
		BARE(NODE_PATH, NodePath)
		BARE(RID, ::RID)
		BARE(OBJECT, Object *)
		BARE(CALLABLE, Callable)
		BARE(SIGNAL, Signal)
		BARE(DICTIONARY, Dictionary)
		BARE(ARRAY, Array)
		BARE(PACKED_BYTE_ARRAY, PackedByteArray)
		BARE(PACKED_INT32_ARRAY, PackedInt32Array)
		BARE(PACKED_INT64_ARRAY, PackedInt64Array)
		BARE(PACKED_FLOAT32_ARRAY, PackedFloat32Array)
		BARE(PACKED_FLOAT64_ARRAY, PackedFloat64Array)
		BARE(PACKED_STRING_ARRAY, PackedStringArray)
		BARE(PACKED_VECTOR2_ARRAY, PackedVector2Array)
		BARE(PACKED_VECTOR3_ARRAY, PackedVector3Array)
		BARE(PACKED_COLOR_ARRAY, PackedColorArray)
		BARE(PACKED_VECTOR4_ARRAY, PackedVector4Array)
#undef BARE
		default:
			return nullptr;
	}
}

inline void *variant_bare(Variant &p_value) {
	return const_cast<void *>(variant_bare(static_cast<const Variant &>(p_value)));
}
