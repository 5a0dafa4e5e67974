#pragma once

#include "core/variant/variant.h"

#include <type_traits>

class Object;

// The Variant type of the elements of a TypedArray.
template <typename T, typename = void>
struct TypedArrayElement;

// Objects of one class (and its subclasses).
template <typename T>
struct TypedArrayElement<T, std::enable_if_t<std::is_base_of_v<Object, T>>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
};

#define TYPED_ARRAY_ELEMENT(m_type, m_variant_type)                   \
	template <>                                                       \
	struct TypedArrayElement<m_type> {                                \
		static constexpr Variant::Type VARIANT_TYPE = m_variant_type; \
	};

TYPED_ARRAY_ELEMENT(bool, Variant::BOOL)
TYPED_ARRAY_ELEMENT(int64_t, Variant::INT)
TYPED_ARRAY_ELEMENT(double, Variant::FLOAT)
TYPED_ARRAY_ELEMENT(String, Variant::STRING)
TYPED_ARRAY_ELEMENT(Vector2, Variant::VECTOR2)
TYPED_ARRAY_ELEMENT(Vector2i, Variant::VECTOR2I)
TYPED_ARRAY_ELEMENT(Rect2, Variant::RECT2)
TYPED_ARRAY_ELEMENT(Rect2i, Variant::RECT2I)
TYPED_ARRAY_ELEMENT(Vector3, Variant::VECTOR3)
TYPED_ARRAY_ELEMENT(Vector3i, Variant::VECTOR3I)
TYPED_ARRAY_ELEMENT(Transform2D, Variant::TRANSFORM2D)
TYPED_ARRAY_ELEMENT(Vector4, Variant::VECTOR4)
TYPED_ARRAY_ELEMENT(Vector4i, Variant::VECTOR4I)
TYPED_ARRAY_ELEMENT(Plane, Variant::PLANE)
TYPED_ARRAY_ELEMENT(Quaternion, Variant::QUATERNION)
TYPED_ARRAY_ELEMENT(::AABB, Variant::AABB)
TYPED_ARRAY_ELEMENT(Basis, Variant::BASIS)
TYPED_ARRAY_ELEMENT(Transform3D, Variant::TRANSFORM3D)
TYPED_ARRAY_ELEMENT(Projection, Variant::PROJECTION)
TYPED_ARRAY_ELEMENT(Color, Variant::COLOR)
TYPED_ARRAY_ELEMENT(StringName, Variant::STRING_NAME)
TYPED_ARRAY_ELEMENT(NodePath, Variant::NODE_PATH)
TYPED_ARRAY_ELEMENT(::RID, Variant::RID)
TYPED_ARRAY_ELEMENT(Callable, Variant::CALLABLE)
TYPED_ARRAY_ELEMENT(Signal, Variant::SIGNAL)
TYPED_ARRAY_ELEMENT(Dictionary, Variant::DICTIONARY)
TYPED_ARRAY_ELEMENT(Array, Variant::ARRAY)
TYPED_ARRAY_ELEMENT(PackedByteArray, Variant::PACKED_BYTE_ARRAY)
TYPED_ARRAY_ELEMENT(PackedInt32Array, Variant::PACKED_INT32_ARRAY)
TYPED_ARRAY_ELEMENT(PackedInt64Array, Variant::PACKED_INT64_ARRAY)
TYPED_ARRAY_ELEMENT(PackedFloat32Array, Variant::PACKED_FLOAT32_ARRAY)
TYPED_ARRAY_ELEMENT(PackedFloat64Array, Variant::PACKED_FLOAT64_ARRAY)
TYPED_ARRAY_ELEMENT(PackedStringArray, Variant::PACKED_STRING_ARRAY)
TYPED_ARRAY_ELEMENT(PackedVector2Array, Variant::PACKED_VECTOR2_ARRAY)
TYPED_ARRAY_ELEMENT(PackedVector3Array, Variant::PACKED_VECTOR3_ARRAY)
TYPED_ARRAY_ELEMENT(PackedColorArray, Variant::PACKED_COLOR_ARRAY)
TYPED_ARRAY_ELEMENT(PackedVector4Array, Variant::PACKED_VECTOR4_ARRAY)

#undef TYPED_ARRAY_ELEMENT

// An Array typed at construction to one element type: a built-in type or
// the objects of one class. It adds no state of its own: the type lives in
// the Array's storage, and the template parameter lets bound methods
// describe what their result holds.
template <typename T>
class TypedArray : public Array {
public:
	static constexpr Variant::Type ELEMENT_TYPE = TypedArrayElement<T>::VARIANT_TYPE;

	// The element class's name; empty for built-in elements.
	static StringName element_class_name() {
		if constexpr (ELEMENT_TYPE == Variant::OBJECT) {
			return T::get_nrtype_static()->get_name();
		} else {
			return StringName();
		}
	}

	TypedArray() {
		set_typed(ELEMENT_TYPE, element_class_name(), Variant());
	}
	// Shares p_array's storage when it is typed the same; otherwise a new
	// typed Array receives its elements, converted (Array::assign reports
	// those that do not convert).
	explicit TypedArray(const Array &p_array) {
		set_typed(ELEMENT_TYPE, element_class_name(), Variant());
		if (is_same_typed(p_array)) {
			Array::operator=(p_array);
		} else {
			assign(p_array);
		}
	}
};
