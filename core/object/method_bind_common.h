#pragma once

#include "core/error/error_macros.h"
#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/required_param.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <type_traits>
#include <utility>

// The bind templates: one wrapper per method shape, instantiated per method
// signature. What varies per parameter type is gathered in four traits:
//  - MethodArgInfo<T>: the Variant type, description and metadata code;
//  - MethodArgFromVariant<T>: the checked conversion of the Variant call;
//  - VariantStorage<T>: reading a parameter from, and writing a result into,
//    a Variant known to hold the type (validated call);
//  - PtrToArg<T>: the pointer-call representation.
// Parameters are looked up by their type without const and reference.

// Argument metadata codes: the exact native width or precision behind an int
// or float value.
enum MethodArgMetadata : int {
	METHOD_ARG_METADATA_NONE = 0,
	METHOD_ARG_METADATA_INT_IS_INT8 = 1,
	METHOD_ARG_METADATA_INT_IS_INT16 = 2,
	METHOD_ARG_METADATA_INT_IS_INT32 = 3,
	METHOD_ARG_METADATA_INT_IS_INT64 = 4,
	METHOD_ARG_METADATA_INT_IS_UINT8 = 5,
	METHOD_ARG_METADATA_INT_IS_UINT16 = 6,
	METHOD_ARG_METADATA_INT_IS_UINT32 = 7,
	METHOD_ARG_METADATA_INT_IS_UINT64 = 8,
	METHOD_ARG_METADATA_REAL_IS_FLOAT = 9,
	METHOD_ARG_METADATA_REAL_IS_DOUBLE = 10,
	METHOD_ARG_METADATA_INT_IS_CHAR32 = 12,
	METHOD_ARG_METADATA_OBJECT_IS_REQUIRED = 13,
};

// The dotted class name of an enum from its "::"-qualified name: a class enum
// keeps its class and enum names ("Object::ConnectFlags" gives
// "Object.ConnectFlags", "A::B::C" gives "B.C"), a global one its own name.
StringName enum_qualified_name(const String &p_qualified_name);

// A set of flags of an enum, carried as an int.
template <typename T>
class BitField {
	int64_t value = 0;

public:
	_FORCE_INLINE_ constexpr BitField() = default;
	_FORCE_INLINE_ constexpr BitField(int64_t p_value) :
			value(p_value) {}
	_FORCE_INLINE_ constexpr BitField(T p_value) :
			value((int64_t)p_value) {}
	_FORCE_INLINE_ constexpr operator int64_t() const { return value; }
	_FORCE_INLINE_ constexpr bool has_flag(T p_flag) const { return (value & (int64_t)p_flag) != 0; }
};

template <typename T>
using method_arg_base_t = std::remove_cv_t<std::remove_reference_t<T>>;

// ---- Descriptions ----

template <typename T, typename = void>
struct MethodArgInfo;

#define METHOD_ARG_INFO(m_type, m_variant_type, m_metadata)                                          \
	template <>                                                                                      \
	struct MethodArgInfo<m_type> {                                                                   \
		static constexpr Variant::Type VARIANT_TYPE = m_variant_type;                                \
		static constexpr int METADATA = m_metadata;                                                  \
		static inline PropertyInfo get_class_info() { return PropertyInfo(VARIANT_TYPE, String()); } \
	};

METHOD_ARG_INFO(bool, Variant::BOOL, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(int8_t, Variant::INT, METHOD_ARG_METADATA_INT_IS_INT8)
METHOD_ARG_INFO(int16_t, Variant::INT, METHOD_ARG_METADATA_INT_IS_INT16)
METHOD_ARG_INFO(int32_t, Variant::INT, METHOD_ARG_METADATA_INT_IS_INT32)
METHOD_ARG_INFO(int64_t, Variant::INT, METHOD_ARG_METADATA_INT_IS_INT64)
METHOD_ARG_INFO(uint8_t, Variant::INT, METHOD_ARG_METADATA_INT_IS_UINT8)
METHOD_ARG_INFO(uint16_t, Variant::INT, METHOD_ARG_METADATA_INT_IS_UINT16)
METHOD_ARG_INFO(uint32_t, Variant::INT, METHOD_ARG_METADATA_INT_IS_UINT32)
METHOD_ARG_INFO(uint64_t, Variant::INT, METHOD_ARG_METADATA_INT_IS_UINT64)
METHOD_ARG_INFO(char32_t, Variant::INT, METHOD_ARG_METADATA_INT_IS_CHAR32)
METHOD_ARG_INFO(float, Variant::FLOAT, METHOD_ARG_METADATA_REAL_IS_FLOAT)
METHOD_ARG_INFO(double, Variant::FLOAT, METHOD_ARG_METADATA_REAL_IS_DOUBLE)
METHOD_ARG_INFO(String, Variant::STRING, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(Vector2, Variant::VECTOR2, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(Vector2i, Variant::VECTOR2I, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(Rect2, Variant::RECT2, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(Rect2i, Variant::RECT2I, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(Vector3, Variant::VECTOR3, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(Vector3i, Variant::VECTOR3I, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(Transform2D, Variant::TRANSFORM2D, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(Vector4, Variant::VECTOR4, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(Vector4i, Variant::VECTOR4I, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(Plane, Variant::PLANE, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(Quaternion, Variant::QUATERNION, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(::AABB, Variant::AABB, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(Basis, Variant::BASIS, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(Transform3D, Variant::TRANSFORM3D, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(Projection, Variant::PROJECTION, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(Color, Variant::COLOR, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(StringName, Variant::STRING_NAME, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(NodePath, Variant::NODE_PATH, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(::RID, Variant::RID, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(Callable, Variant::CALLABLE, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(Signal, Variant::SIGNAL, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(Dictionary, Variant::DICTIONARY, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(Array, Variant::ARRAY, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(PackedByteArray, Variant::PACKED_BYTE_ARRAY, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(PackedInt32Array, Variant::PACKED_INT32_ARRAY, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(PackedInt64Array, Variant::PACKED_INT64_ARRAY, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(PackedFloat32Array, Variant::PACKED_FLOAT32_ARRAY, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(PackedFloat64Array, Variant::PACKED_FLOAT64_ARRAY, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(PackedStringArray, Variant::PACKED_STRING_ARRAY, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(PackedVector2Array, Variant::PACKED_VECTOR2_ARRAY, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(PackedVector3Array, Variant::PACKED_VECTOR3_ARRAY, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(PackedColorArray, Variant::PACKED_COLOR_ARRAY, METHOD_ARG_METADATA_NONE)
METHOD_ARG_INFO(PackedVector4Array, Variant::PACKED_VECTOR4_ARRAY, METHOD_ARG_METADATA_NONE)

#undef METHOD_ARG_INFO

// No return value.
template <>
struct MethodArgInfo<void> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
	static constexpr int METADATA = METHOD_ARG_METADATA_NONE;
	static inline PropertyInfo get_class_info() { return PropertyInfo(); }
};

// Any value.
template <>
struct MethodArgInfo<Variant> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
	static constexpr int METADATA = METHOD_ARG_METADATA_NONE;
	static inline PropertyInfo get_class_info() { return PropertyInfo(Variant::NIL, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT); }
};

template <>
struct MethodArgInfo<ObjectID> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static constexpr int METADATA = METHOD_ARG_METADATA_INT_IS_UINT64;
	static inline PropertyInfo get_class_info() { return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_OBJECTID); }
};

// A pointer to an object of class T.
template <typename T>
struct MethodArgInfo<T *, std::enable_if_t<std::is_base_of_v<Object, std::remove_cv_t<T>>>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static constexpr int METADATA = METHOD_ARG_METADATA_NONE;
	static inline PropertyInfo get_class_info() { return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT, std::remove_cv_t<T>::get_nrtype_static()->get_name()); }
};

// A counted reference to an object of class T: described as a resource type.
template <typename T>
struct MethodArgInfo<Ref<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static constexpr int METADATA = METHOD_ARG_METADATA_NONE;
	static inline PropertyInfo get_class_info() { return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, String(T::get_nrtype_static()->get_name())); }
};

// A required object: described like a Ref when its class is reference-counted,
// like an object pointer otherwise, and marked "required".
template <typename T>
struct MethodArgInfo<RequiredParam<T>> {
	using Class = std::remove_cv_t<T>;
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static constexpr int METADATA = METHOD_ARG_METADATA_OBJECT_IS_REQUIRED;
	static inline PropertyInfo get_class_info() {
		if constexpr (std::is_base_of_v<RefCounted, Class>) {
			return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, String(Class::get_nrtype_static()->get_name()));
		} else {
			return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT, Class::get_nrtype_static()->get_name());
		}
	}
};

// Enums and bit fields travel as ints. An enum (or the bit field of one) that
// appears in a bound signature declares its type once, at global scope, with
// its qualified name: DECLARE_ENUM_TYPE(MyClass::Mode).
#define DECLARE_ENUM_TYPE(m_enum)                                                                                                                                           \
	template <>                                                                                                                                                             \
	struct MethodArgInfo<m_enum> {                                                                                                                                          \
		static constexpr Variant::Type VARIANT_TYPE = Variant::INT;                                                                                                         \
		static constexpr int METADATA = METHOD_ARG_METADATA_NONE;                                                                                                           \
		static inline PropertyInfo get_class_info() {                                                                                                                       \
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, enum_qualified_name(#m_enum)); \
		}                                                                                                                                                                   \
	};

#define DECLARE_BITFIELD_TYPE(m_enum)                                                                                                                                           \
	template <>                                                                                                                                                                 \
	struct MethodArgInfo<BitField<m_enum>> {                                                                                                                                    \
		static constexpr Variant::Type VARIANT_TYPE = Variant::INT;                                                                                                             \
		static constexpr int METADATA = METHOD_ARG_METADATA_NONE;                                                                                                               \
		static inline PropertyInfo get_class_info() {                                                                                                                           \
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_BITFIELD, enum_qualified_name(#m_enum)); \
		}                                                                                                                                                                       \
	};

DECLARE_ENUM_TYPE(Error)
DECLARE_ENUM_TYPE(Variant::Type)

// ---- Conversions of the Variant call ----

// The native value of a Variant argument, by the Variant's own conversions.
template <typename T, typename = void>
struct MethodArgFromVariant {
	static _FORCE_INLINE_ T cast(const Variant &p_variant) { return p_variant.operator T(); }
	// Beyond the strict type test, whether the held value suits the type.
	static _FORCE_INLINE_ bool holds_acceptable(const Variant &) { return true; }
};

template <>
struct MethodArgFromVariant<Variant> {
	static _FORCE_INLINE_ const Variant &cast(const Variant &p_variant) { return p_variant; }
	static _FORCE_INLINE_ bool holds_acceptable(const Variant &) { return true; }
};

template <typename T>
struct MethodArgFromVariant<T, std::enable_if_t<std::is_enum_v<T>>> {
	static _FORCE_INLINE_ T cast(const Variant &p_variant) { return (T)(int64_t)p_variant; }
	static _FORCE_INLINE_ bool holds_acceptable(const Variant &) { return true; }
};

template <typename T>
struct MethodArgFromVariant<BitField<T>> {
	static _FORCE_INLINE_ BitField<T> cast(const Variant &p_variant) { return BitField<T>((int64_t)p_variant); }
	static _FORCE_INLINE_ bool holds_acceptable(const Variant &) { return true; }
};

// Whether a live object is of class T, by the class markers.
template <typename T>
_FORCE_INLINE_ bool method_arg_object_is_of_class(const Object *p_object) {
	return p_object->is_class_marker(T::get_class_marker_static());
}

// An object parameter takes the held object when it is of the parameter's
// class, else null. Only a live object is looked at: a freed one reads as
// none.
template <typename T>
struct MethodArgFromVariant<T *, std::enable_if_t<std::is_base_of_v<Object, std::remove_cv_t<T>>>> {
	using Class = std::remove_cv_t<T>;
	static _FORCE_INLINE_ T *cast(const Variant &p_variant) {
		Object *object = p_variant.get_live_object();
		if (object && method_arg_object_is_of_class<Class>(object)) {
			return static_cast<Class *>(object);
		}
		return nullptr;
	}
	static _FORCE_INLINE_ bool holds_acceptable(const Variant &p_variant) {
		if (p_variant.get_type() != Variant::OBJECT) {
			return true;
		}
		Object *object = p_variant.get_live_object();
		return object == nullptr || method_arg_object_is_of_class<Class>(object);
	}
};

// A Ref parameter holds a new reference for the call; an object of another
// class gives an empty Ref and no argument error.
template <typename T>
struct MethodArgFromVariant<Ref<T>> {
	static _FORCE_INLINE_ Ref<T> cast(const Variant &p_variant) {
		Object *object = p_variant.get_live_object();
		Ref<T> ref;
		if (object && method_arg_object_is_of_class<T>(object)) {
			ref = Ref<T>(static_cast<T *>(object));
		}
		return ref;
	}
	static _FORCE_INLINE_ bool holds_acceptable(const Variant &) { return true; }
};

// A required object never mismatches: an object of another class (or a freed
// one) arrives as null, and the bound function reports it.
template <typename T>
struct MethodArgFromVariant<RequiredParam<T>> {
	using Class = std::remove_cv_t<T>;
	static _FORCE_INLINE_ RequiredParam<T> cast(const Variant &p_variant) {
		Object *object = p_variant.get_live_object();
		if (object && method_arg_object_is_of_class<Class>(object)) {
			return RequiredParam<T>(static_cast<Class *>(object));
		}
		return RequiredParam<T>();
	}
	static _FORCE_INLINE_ bool holds_acceptable(const Variant &) { return true; }
};

// The Variant made of a returned value: enums and ObjectIDs become ints.
template <typename T, typename = void>
struct MethodArgToVariant {
	static _FORCE_INLINE_ Variant convert(const T &p_value) { return Variant(p_value); }
};

template <typename T>
struct MethodArgToVariant<T, std::enable_if_t<std::is_enum_v<T>>> {
	static _FORCE_INLINE_ Variant convert(T p_value) { return Variant((int64_t)p_value); }
};

template <typename T>
struct MethodArgToVariant<BitField<T>> {
	static _FORCE_INLINE_ Variant convert(BitField<T> p_value) { return Variant((int64_t)p_value); }
};

template <typename T>
struct MethodArgToVariant<Ref<T>> {
	static _FORCE_INLINE_ Variant convert(const Ref<T> &p_value) { return Variant(static_cast<const Object *>(p_value.ptr())); }
};

// ---- Validated call: values read from and written into Variant storage ----

template <typename T, typename = void>
struct VariantStorage;

#define VARIANT_STORAGE_INLINE(m_type)                                                                                           \
	template <>                                                                                                                  \
	struct VariantStorage<m_type> {                                                                                              \
		static _FORCE_INLINE_ const m_type &get(const Variant *v) { return *VariantInternal::get_inline<m_type>(v); }            \
		static _FORCE_INLINE_ void set(Variant *v, const m_type &p_value) { *VariantInternal::get_inline<m_type>(v) = p_value; } \
	};

VARIANT_STORAGE_INLINE(String)
VARIANT_STORAGE_INLINE(Vector2)
VARIANT_STORAGE_INLINE(Vector2i)
VARIANT_STORAGE_INLINE(Rect2)
VARIANT_STORAGE_INLINE(Rect2i)
VARIANT_STORAGE_INLINE(Vector3)
VARIANT_STORAGE_INLINE(Vector3i)
VARIANT_STORAGE_INLINE(Vector4)
VARIANT_STORAGE_INLINE(Vector4i)
VARIANT_STORAGE_INLINE(Plane)
VARIANT_STORAGE_INLINE(Quaternion)
VARIANT_STORAGE_INLINE(Color)
VARIANT_STORAGE_INLINE(StringName)
VARIANT_STORAGE_INLINE(NodePath)
VARIANT_STORAGE_INLINE(::RID)
VARIANT_STORAGE_INLINE(Callable)
VARIANT_STORAGE_INLINE(Signal)
VARIANT_STORAGE_INLINE(Dictionary)
VARIANT_STORAGE_INLINE(Array)

#undef VARIANT_STORAGE_INLINE

#define VARIANT_STORAGE_BLOCK(m_type, m_getter)                                                                        \
	template <>                                                                                                        \
	struct VariantStorage<m_type> {                                                                                    \
		static _FORCE_INLINE_ const m_type &get(const Variant *v) { return *VariantInternal::m_getter(v); }            \
		static _FORCE_INLINE_ void set(Variant *v, const m_type &p_value) { *VariantInternal::m_getter(v) = p_value; } \
	};

VARIANT_STORAGE_BLOCK(Transform2D, get_transform2d)
VARIANT_STORAGE_BLOCK(::AABB, get_aabb)
VARIANT_STORAGE_BLOCK(Basis, get_basis)
VARIANT_STORAGE_BLOCK(Transform3D, get_transform3d)
VARIANT_STORAGE_BLOCK(Projection, get_projection)

#undef VARIANT_STORAGE_BLOCK

template <>
struct VariantStorage<bool> {
	static _FORCE_INLINE_ bool get(const Variant *v) { return *VariantInternal::get_bool(v); }
	static _FORCE_INLINE_ void set(Variant *v, bool p_value) { *VariantInternal::get_bool(v) = p_value; }
};

// Integers of every width, characters and enums: the 64-bit value narrowed on
// the way in, widened by the type's own signedness on the way out.
template <typename T>
struct VariantStorage<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
	static _FORCE_INLINE_ T get(const Variant *v) { return (T)*VariantInternal::get_int(v); }
	static _FORCE_INLINE_ void set(Variant *v, T p_value) { *VariantInternal::get_int(v) = (int64_t)p_value; }
};

template <typename T>
struct VariantStorage<BitField<T>> {
	static _FORCE_INLINE_ BitField<T> get(const Variant *v) { return BitField<T>(*VariantInternal::get_int(v)); }
	static _FORCE_INLINE_ void set(Variant *v, BitField<T> p_value) { *VariantInternal::get_int(v) = (int64_t)p_value; }
};

template <>
struct VariantStorage<ObjectID> {
	static _FORCE_INLINE_ ObjectID get(const Variant *v) { return ObjectID((uint64_t)*VariantInternal::get_int(v)); }
	static _FORCE_INLINE_ void set(Variant *v, ObjectID p_value) { *VariantInternal::get_int(v) = (int64_t)(uint64_t)p_value; }
};

template <typename T>
struct VariantStorage<T, std::enable_if_t<std::is_floating_point_v<T>>> {
	static _FORCE_INLINE_ T get(const Variant *v) { return (T)*VariantInternal::get_float(v); }
	static _FORCE_INLINE_ void set(Variant *v, T p_value) { *VariantInternal::get_float(v) = (double)p_value; }
};

template <>
struct VariantStorage<Variant> {
	static _FORCE_INLINE_ const Variant &get(const Variant *v) { return *v; }
	static _FORCE_INLINE_ void set(Variant *v, const Variant &p_value) { *v = p_value; }
};

// Packed arrays are read in place. A result replaces the Variant's value
// instead of being written into the shared holder, which other Variants may
// hold too.
template <typename T>
struct VariantStorage<Vector<T>> {
	static _FORCE_INLINE_ const Vector<T> &get(const Variant *v) { return *VariantInternal::get_packed_array<T>(v); }
	static _FORCE_INLINE_ void set(Variant *v, const Vector<T> &p_value) { *v = Variant(p_value); }
};

template <typename T>
struct VariantStorage<T *, std::enable_if_t<std::is_base_of_v<Object, std::remove_cv_t<T>>>> {
	static _FORCE_INLINE_ T *get(const Variant *v) { return static_cast<T *>(VariantInternal::get_object(v)); }
	static _FORCE_INLINE_ void set(Variant *v, const T *p_value) { VariantInternal::object_assign(v, p_value); }
};

template <typename T>
struct VariantStorage<Ref<T>> {
	static _FORCE_INLINE_ Ref<T> get(const Variant *v) {
		Object *object = VariantInternal::get_object(v);
		Ref<T> ref;
		if (object && method_arg_object_is_of_class<T>(object)) {
			ref = Ref<T>(static_cast<T *>(object));
		}
		return ref;
	}
	static _FORCE_INLINE_ void set(Variant *v, const Ref<T> &p_value) { VariantInternal::object_assign(v, p_value.ptr()); }
};

template <typename T>
struct VariantStorage<RequiredParam<T>> {
	using Class = std::remove_cv_t<T>;
	static _FORCE_INLINE_ RequiredParam<T> get(const Variant *v) {
		Object *object = VariantInternal::get_object(v);
		if (object && method_arg_object_is_of_class<Class>(object)) {
			return RequiredParam<T>(static_cast<Class *>(object));
		}
		return RequiredParam<T>();
	}
};

// ---- Pointer call representation ----

// Plain values: the native value itself, read by reference and assigned.
template <typename T, typename = void>
struct PtrToArg {
	static _FORCE_INLINE_ const T &convert(const void *p_ptr) { return *reinterpret_cast<const T *>(p_ptr); }
	static _FORCE_INLINE_ void encode(const T &p_value, void *p_ptr) { *reinterpret_cast<T *>(p_ptr) = p_value; }
};

// bool is one byte; any non-zero byte is true.
template <>
struct PtrToArg<bool> {
	static _FORCE_INLINE_ bool convert(const void *p_ptr) { return *reinterpret_cast<const uint8_t *>(p_ptr) != 0; }
	static _FORCE_INLINE_ void encode(bool p_value, void *p_ptr) { *reinterpret_cast<uint8_t *>(p_ptr) = p_value ? 1 : 0; }
};

// Integers of every width, characters and enums travel as 64 bits.
template <typename T>
struct PtrToArg<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
	static _FORCE_INLINE_ T convert(const void *p_ptr) { return (T) * reinterpret_cast<const int64_t *>(p_ptr); }
	static _FORCE_INLINE_ void encode(T p_value, void *p_ptr) { *reinterpret_cast<int64_t *>(p_ptr) = (int64_t)p_value; }
};

template <typename T>
struct PtrToArg<BitField<T>> {
	static _FORCE_INLINE_ BitField<T> convert(const void *p_ptr) { return BitField<T>(*reinterpret_cast<const int64_t *>(p_ptr)); }
	static _FORCE_INLINE_ void encode(BitField<T> p_value, void *p_ptr) { *reinterpret_cast<int64_t *>(p_ptr) = (int64_t)p_value; }
};

template <>
struct PtrToArg<ObjectID> {
	static _FORCE_INLINE_ ObjectID convert(const void *p_ptr) { return ObjectID(*reinterpret_cast<const uint64_t *>(p_ptr)); }
	static _FORCE_INLINE_ void encode(ObjectID p_value, void *p_ptr) { *reinterpret_cast<uint64_t *>(p_ptr) = (uint64_t)p_value; }
};

// Floats of either precision travel as doubles.
template <typename T>
struct PtrToArg<T, std::enable_if_t<std::is_floating_point_v<T>>> {
	static _FORCE_INLINE_ T convert(const void *p_ptr) { return (T) * reinterpret_cast<const double *>(p_ptr); }
	static _FORCE_INLINE_ void encode(T p_value, void *p_ptr) { *reinterpret_cast<double *>(p_ptr) = (double)p_value; }
};

// An object travels as a pointer to its address; a null argument pointer is
// a null object.
template <typename T>
struct PtrToArg<T *, std::enable_if_t<std::is_base_of_v<Object, std::remove_cv_t<T>>>> {
	static _FORCE_INLINE_ T *convert(const void *p_ptr) { return likely(p_ptr) ? *reinterpret_cast<T *const *>(p_ptr) : nullptr; }
	static _FORCE_INLINE_ void encode(T *p_value, void *p_ptr) { *reinterpret_cast<T **>(p_ptr) = p_value; }
};

template <typename T>
struct PtrToArg<RequiredParam<T>> {
	static _FORCE_INLINE_ RequiredParam<T> convert(const void *p_ptr) { return likely(p_ptr) ? RequiredParam<T>(*reinterpret_cast<T *const *>(p_ptr)) : RequiredParam<T>(); }
};

// A Ref travels as the slot that holds the object's address, which is the
// layout of a Ref handle. The call takes a reference of its own.
template <typename T>
struct PtrToArg<Ref<T>> {
	static_assert(sizeof(Ref<T>) == sizeof(T *), "a Ref handle is the object's address");
	static _FORCE_INLINE_ Ref<T> convert(const void *p_ptr) {
		Ref<T> ref;
		if (likely(p_ptr)) {
			T *object = *reinterpret_cast<T *const *>(p_ptr);
			if (object) {
				ref = Ref<T>(object);
			}
		}
		return ref;
	}
	static _FORCE_INLINE_ void encode(const Ref<T> &p_value, void *p_ptr) { *reinterpret_cast<Ref<T> *>(p_ptr) = p_value; }
};

// A TypedArray result is an Array whose description names the element type.
template <typename T>
struct MethodArgInfo<TypedArray<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::ARRAY;
	static constexpr int METADATA = METHOD_ARG_METADATA_NONE;
	static inline PropertyInfo get_class_info() {
		// The hint names the element: its Variant type, or its class.
		if constexpr (TypedArray<T>::ELEMENT_TYPE == Variant::OBJECT) {
			return PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, String(TypedArray<T>::element_class_name()));
		} else {
			return PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, Variant::get_type_name(TypedArray<T>::ELEMENT_TYPE));
		}
	}
};

// A typed-array argument is built from the Array the caller passed: it
// shares the caller's storage when the typing already matches, otherwise the
// elements are assigned (and converted, with reports for those that do not
// convert) into a new typed Array.
template <typename T>
_FORCE_INLINE_ TypedArray<T> method_arg_typed_array_from(const Array &p_source) {
	return TypedArray<T>(p_source);
}

template <typename T>
struct MethodArgFromVariant<TypedArray<T>> {
	static _FORCE_INLINE_ TypedArray<T> cast(const Variant &p_variant) { return method_arg_typed_array_from<T>(p_variant.operator Array()); }
	static _FORCE_INLINE_ bool holds_acceptable(const Variant &) { return true; }
};

template <typename T>
struct VariantStorage<TypedArray<T>> {
	static _FORCE_INLINE_ TypedArray<T> get(const Variant *v) { return method_arg_typed_array_from<T>(*VariantInternal::get_inline<Array>(v)); }
	static _FORCE_INLINE_ void set(Variant *v, const TypedArray<T> &p_value) { *VariantInternal::get_inline<Array>(v) = p_value; }
};

template <typename T>
struct PtrToArg<TypedArray<T>> {
	static _FORCE_INLINE_ TypedArray<T> convert(const void *p_ptr) { return method_arg_typed_array_from<T>(*reinterpret_cast<const Array *>(p_ptr)); }
	static _FORCE_INLINE_ void encode(const TypedArray<T> &p_value, void *p_ptr) { *reinterpret_cast<Array *>(p_ptr) = p_value; }
};

// ---- Shared call machinery ----

namespace method_bind_detail {

template <typename P>
using Base = method_arg_base_t<P>;

// Tests one argument of the Variant call; a failure is recorded and the call
// goes on, so that the last failing argument is the one reported.
template <typename P>
_FORCE_INLINE_ void check_argument(const Variant &p_arg, int p_index, Callable::CallError &r_error) {
	constexpr Variant::Type type = MethodArgInfo<Base<P>>::VARIANT_TYPE;
	if (!Variant::can_convert_strict(p_arg.get_type(), type) || !MethodArgFromVariant<Base<P>>::holds_acceptable(p_arg)) {
		r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
		r_error.argument = p_index;
		r_error.expected = type;
	}
}

// The argument list of the Variant call: the caller's arguments, then the
// defaults of the missing trailing parameters. False after a count failure,
// which is then in r_error.
template <int t_param_count>
_FORCE_INLINE_ bool gather_arguments(const Vector<Variant> &p_defaults, const Variant **p_args, int p_arg_count, const Variant **r_args, Callable::CallError &r_error) {
	if ((uint32_t)p_arg_count > (uint32_t)t_param_count) {
		r_error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
		r_error.expected = t_param_count;
		return false;
	}
	const int default_count = p_defaults.size();
	const int missing = t_param_count - p_arg_count;
	if (missing > default_count) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = t_param_count;
		return false;
	}
	for (int i = 0; i < p_arg_count; i++) {
		r_args[i] = p_args[i];
	}
	const Variant *defaults = p_defaults.ptr();
	for (int i = p_arg_count; i < t_param_count; i++) {
		r_args[i] = &defaults[default_count - t_param_count + i];
	}
	r_error.error = Callable::CallError::CALL_OK;
	return true;
}

template <typename... P, size_t... Is>
_FORCE_INLINE_ void check_arguments(const Variant **p_args, Callable::CallError &r_error, std::index_sequence<Is...>) {
	(check_argument<P>(*p_args[Is], (int)Is, r_error), ...);
}

// Invokes p_func with the arguments converted from Variants, from Variant
// storage or from pointer-call slots.
template <typename... P, typename F, size_t... Is>
_FORCE_INLINE_ decltype(auto) invoke_from_variants(F &&p_func, const Variant **p_args, std::index_sequence<Is...>) {
	return p_func(MethodArgFromVariant<Base<P>>::cast(*p_args[Is])...);
}

template <typename... P, typename F, size_t... Is>
_FORCE_INLINE_ decltype(auto) invoke_from_storage(F &&p_func, const Variant **p_args, std::index_sequence<Is...>) {
	return p_func(VariantStorage<Base<P>>::get(p_args[Is])...);
}

template <typename... P, typename F, size_t... Is>
_FORCE_INLINE_ decltype(auto) invoke_from_pointers(F &&p_func, const void **p_args, std::index_sequence<Is...>) {
	return p_func(PtrToArg<Base<P>>::convert(p_args[Is])...);
}

// The tables of one signature, in parameter order; the spare entry keeps the
// arrays valid for methods without parameters.
template <typename... P>
struct Signature {
	static constexpr int COUNT = sizeof...(P);
	static constexpr Variant::Type types[COUNT + 1] = { MethodArgInfo<Base<P>>::VARIANT_TYPE..., Variant::NIL };
	static constexpr int metadata[COUNT + 1] = { MethodArgInfo<Base<P>>::METADATA..., METHOD_ARG_METADATA_NONE };
	static PropertyInfo info(int p_index) {
		static PropertyInfo (*const infos[COUNT + 1])() = { &MethodArgInfo<Base<P>>::get_class_info..., &MethodArgInfo<void>::get_class_info };
		return infos[p_index]();
	}
};

} // namespace method_bind_detail

// What every fixed-arity wrapper answers about its parameters and return
// value (R is void for the shapes that return nothing).
template <typename R, typename... P>
class MethodBindFixedArity : public MethodBind {
protected:
	using Sig = method_bind_detail::Signature<P...>;
	using Indices = std::index_sequence_for<P...>;
	static constexpr int PARAM_COUNT = sizeof...(P);

	// The Variant call's front half: count, defaults and argument tests.
	_FORCE_INLINE_ bool prepare_call(const Variant **p_args, int p_arg_count, const Variant **r_args, Callable::CallError &r_error) const {
		if (!method_bind_detail::gather_arguments<PARAM_COUNT>(get_default_arguments(), p_args, p_arg_count, r_args, r_error)) {
			return false;
		}
		method_bind_detail::check_arguments<P...>(r_args, r_error, Indices{});
		return true;
	}

public:
	Variant::Type compute_argument_type(int p_argument) const override {
		if (p_argument >= 0 && p_argument < PARAM_COUNT) {
			return Sig::types[p_argument];
		}
		return MethodArgInfo<method_arg_base_t<R>>::VARIANT_TYPE;
	}

	PropertyInfo compute_argument_info(int p_argument) const override {
		if (p_argument >= 0 && p_argument < PARAM_COUNT) {
			return Sig::info(p_argument);
		}
		return MethodArgInfo<method_arg_base_t<R>>::get_class_info();
	}

	int get_argument_meta(int p_argument) const override {
		if (p_argument >= 0 && p_argument < PARAM_COUNT) {
			return Sig::metadata[p_argument];
		}
		if (p_argument < 0) {
			return MethodArgInfo<method_arg_base_t<R>>::METADATA;
		}
		return METHOD_ARG_METADATA_NONE;
	}
};

// Non-const member function, no return value.
template <typename T, typename... P>
class MethodBindT : public MethodBindFixedArity<void, P...> {
	using Base = MethodBindFixedArity<void, P...>;
	void (T::*method)(P...);

public:
	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		const Variant *args[Base::PARAM_COUNT + 1];
		if (!this->prepare_call(p_args, p_arg_count, args, r_error)) {
			return Variant();
		}
		T *instance = static_cast<T *>(p_object);
		method_bind_detail::invoke_from_variants<P...>([&](auto &&...a) { (instance->*method)(std::forward<decltype(a)>(a)...); }, args, typename Base::Indices{});
		return Variant();
	}

	void validated_call(Object *p_object, const Variant **p_args, Variant *) const override {
		T *instance = static_cast<T *>(p_object);
		method_bind_detail::invoke_from_storage<P...>([&](auto &&...a) { (instance->*method)(std::forward<decltype(a)>(a)...); }, p_args, typename Base::Indices{});
	}

	void ptrcall(Object *p_object, const void **p_args, void *) const override {
		T *instance = static_cast<T *>(p_object);
		method_bind_detail::invoke_from_pointers<P...>([&](auto &&...a) { (instance->*method)(std::forward<decltype(a)>(a)...); }, p_args, typename Base::Indices{});
	}

	explicit MethodBindT(void (T::*p_method)(P...)) :
			method(p_method) {
		this->set_argument_count_and_types(Base::PARAM_COUNT);
	}
};

// Const member function, no return value.
template <typename T, typename... P>
class MethodBindTC : public MethodBindFixedArity<void, P...> {
	using Base = MethodBindFixedArity<void, P...>;
	void (T::*method)(P...) const;

public:
	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		const Variant *args[Base::PARAM_COUNT + 1];
		if (!this->prepare_call(p_args, p_arg_count, args, r_error)) {
			return Variant();
		}
		const T *instance = static_cast<const T *>(p_object);
		method_bind_detail::invoke_from_variants<P...>([&](auto &&...a) { (instance->*method)(std::forward<decltype(a)>(a)...); }, args, typename Base::Indices{});
		return Variant();
	}

	void validated_call(Object *p_object, const Variant **p_args, Variant *) const override {
		const T *instance = static_cast<const T *>(p_object);
		method_bind_detail::invoke_from_storage<P...>([&](auto &&...a) { (instance->*method)(std::forward<decltype(a)>(a)...); }, p_args, typename Base::Indices{});
	}

	void ptrcall(Object *p_object, const void **p_args, void *) const override {
		const T *instance = static_cast<const T *>(p_object);
		method_bind_detail::invoke_from_pointers<P...>([&](auto &&...a) { (instance->*method)(std::forward<decltype(a)>(a)...); }, p_args, typename Base::Indices{});
	}

	explicit MethodBindTC(void (T::*p_method)(P...) const) :
			method(p_method) {
		this->set_const_flag();
		this->set_argument_count_and_types(Base::PARAM_COUNT);
	}
};

// Non-const member function with a return value.
template <typename T, typename R, typename... P>
class MethodBindTR : public MethodBindFixedArity<R, P...> {
	using Base = MethodBindFixedArity<R, P...>;
	using RB = method_arg_base_t<R>;
	R (T::*method)
	(P...);

public:
	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		const Variant *args[Base::PARAM_COUNT + 1];
		if (!this->prepare_call(p_args, p_arg_count, args, r_error)) {
			return Variant();
		}
		T *instance = static_cast<T *>(p_object);
		return MethodArgToVariant<RB>::convert(method_bind_detail::invoke_from_variants<P...>([&](auto &&...a) -> R { return (instance->*method)(std::forward<decltype(a)>(a)...); }, args, typename Base::Indices{}));
	}

	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {
		T *instance = static_cast<T *>(p_object);
		VariantStorage<RB>::set(r_ret, method_bind_detail::invoke_from_storage<P...>([&](auto &&...a) -> R { return (instance->*method)(std::forward<decltype(a)>(a)...); }, p_args, typename Base::Indices{}));
	}

	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {
		T *instance = static_cast<T *>(p_object);
		PtrToArg<RB>::encode(method_bind_detail::invoke_from_pointers<P...>([&](auto &&...a) -> R { return (instance->*method)(std::forward<decltype(a)>(a)...); }, p_args, typename Base::Indices{}), r_ret);
	}

	explicit MethodBindTR(R (T::*p_method)(P...)) :
			method(p_method) {
		this->set_returns_flag();
		this->set_argument_count_and_types(Base::PARAM_COUNT);
	}
};

// Const member function with a return value.
template <typename T, typename R, typename... P>
class MethodBindTRC : public MethodBindFixedArity<R, P...> {
	using Base = MethodBindFixedArity<R, P...>;
	using RB = method_arg_base_t<R>;
	R (T::*method)
	(P...) const;

public:
	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		const Variant *args[Base::PARAM_COUNT + 1];
		if (!this->prepare_call(p_args, p_arg_count, args, r_error)) {
			return Variant();
		}
		const T *instance = static_cast<const T *>(p_object);
		return MethodArgToVariant<RB>::convert(method_bind_detail::invoke_from_variants<P...>([&](auto &&...a) -> R { return (instance->*method)(std::forward<decltype(a)>(a)...); }, args, typename Base::Indices{}));
	}

	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {
		const T *instance = static_cast<const T *>(p_object);
		VariantStorage<RB>::set(r_ret, method_bind_detail::invoke_from_storage<P...>([&](auto &&...a) -> R { return (instance->*method)(std::forward<decltype(a)>(a)...); }, p_args, typename Base::Indices{}));
	}

	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {
		const T *instance = static_cast<const T *>(p_object);
		PtrToArg<RB>::encode(method_bind_detail::invoke_from_pointers<P...>([&](auto &&...a) -> R { return (instance->*method)(std::forward<decltype(a)>(a)...); }, p_args, typename Base::Indices{}), r_ret);
	}

	explicit MethodBindTRC(R (T::*p_method)(P...) const) :
			method(p_method) {
		this->set_returns_flag();
		this->set_const_flag();
		this->set_argument_count_and_types(Base::PARAM_COUNT);
	}
};

// Static function, no return value; the object argument is ignored.
template <typename... P>
class MethodBindTS : public MethodBindFixedArity<void, P...> {
	using Base = MethodBindFixedArity<void, P...>;
	void (*function)(P...);

public:
	Variant call(Object *, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		const Variant *args[Base::PARAM_COUNT + 1];
		if (!this->prepare_call(p_args, p_arg_count, args, r_error)) {
			return Variant();
		}
		method_bind_detail::invoke_from_variants<P...>([&](auto &&...a) { function(std::forward<decltype(a)>(a)...); }, args, typename Base::Indices{});
		return Variant();
	}

	void validated_call(Object *, const Variant **p_args, Variant *) const override {
		method_bind_detail::invoke_from_storage<P...>([&](auto &&...a) { function(std::forward<decltype(a)>(a)...); }, p_args, typename Base::Indices{});
	}

	void ptrcall(Object *, const void **p_args, void *) const override {
		method_bind_detail::invoke_from_pointers<P...>([&](auto &&...a) { function(std::forward<decltype(a)>(a)...); }, p_args, typename Base::Indices{});
	}

	explicit MethodBindTS(void (*p_function)(P...)) :
			function(p_function) {
		this->set_static_flag();
		this->set_argument_count_and_types(Base::PARAM_COUNT);
	}
};

// Static function with a return value; the object argument is ignored.
template <typename R, typename... P>
class MethodBindTRS : public MethodBindFixedArity<R, P...> {
	using Base = MethodBindFixedArity<R, P...>;
	using RB = method_arg_base_t<R>;
	R (*function)
	(P...);

public:
	Variant call(Object *, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		const Variant *args[Base::PARAM_COUNT + 1];
		if (!this->prepare_call(p_args, p_arg_count, args, r_error)) {
			return Variant();
		}
		return MethodArgToVariant<RB>::convert(method_bind_detail::invoke_from_variants<P...>([&](auto &&...a) -> R { return function(std::forward<decltype(a)>(a)...); }, args, typename Base::Indices{}));
	}

	void validated_call(Object *, const Variant **p_args, Variant *r_ret) const override {
		VariantStorage<RB>::set(r_ret, method_bind_detail::invoke_from_storage<P...>([&](auto &&...a) -> R { return function(std::forward<decltype(a)>(a)...); }, p_args, typename Base::Indices{}));
	}

	void ptrcall(Object *, const void **p_args, void *r_ret) const override {
		PtrToArg<RB>::encode(method_bind_detail::invoke_from_pointers<P...>([&](auto &&...a) -> R { return function(std::forward<decltype(a)>(a)...); }, p_args, typename Base::Indices{}), r_ret);
	}

	explicit MethodBindTRS(R (*p_function)(P...)) :
			function(p_function) {
		this->set_static_flag();
		this->set_returns_flag();
		this->set_argument_count_and_types(Base::PARAM_COUNT);
	}
};

// Methods that take their arguments as a list: (arguments, count, error
// record). The method counts, tests and reports; the wrapper passes the call
// through unchanged and has no validated or pointer call.
template <typename T, typename R, bool t_returns>
class MethodBindVarArgBase : public MethodBind {
protected:
	R (T::*method)
	(const Variant **, int, Callable::CallError &);
	MethodInfo method_info;

public:
	PropertyInfo compute_argument_info(int p_argument) const override {
		if (p_argument < 0) {
			// A Variant result is any value only when the binding says so;
			// some methods return a plain Variant that is always null.
			if constexpr (std::is_same_v<method_arg_base_t<R>, Variant>) {
				return method_info.return_value;
			}
			return MethodArgInfo<method_arg_base_t<R>>::get_class_info();
		}
		if (p_argument < method_info.arguments.size()) {
			return method_info.arguments[p_argument];
		}
		return PropertyInfo(Variant::NIL, String("arg_") + String::num_int64(p_argument), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
	}

	Variant::Type compute_argument_type(int p_argument) const override {
		return compute_argument_info(p_argument).type;
	}

	int get_argument_meta(int) const override {
		return METHOD_ARG_METADATA_NONE;
	}

	void validated_call(Object *, const Variant **, Variant *) const override {
		ERR_FAIL_MSG("Validated call can't be used with vararg methods. This is a bug.");
	}

	void ptrcall(Object *, const void **, void *) const override {
		ERR_FAIL_MSG("ptrcall can't be used with vararg methods. This is a bug.");
	}

	bool is_vararg() const override { return true; }

	const MethodInfo &get_method_info() const { return method_info; }

	MethodBindVarArgBase(R (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_method_info, bool p_return_nil_is_variant) :
			method(p_method),
			method_info(p_method_info) {
		set_argument_count_and_types(method_info.arguments.size());
		if (method_info.arguments.size() > 0) {
			Vector<StringName> names;
			names.resize(method_info.arguments.size());
			for (int i = 0; i < names.size(); i++) {
				names.write[i] = method_info.arguments[i].name;
			}
			set_argument_names(names);
		}
		if (p_return_nil_is_variant) {
			method_info.return_value.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
		if constexpr (t_returns) {
			set_returns_flag();
		}
	}
};

template <typename T>
class MethodBindVarArgT : public MethodBindVarArgBase<T, void, false> {
	using Base = MethodBindVarArgBase<T, void, false>;

public:
	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		(static_cast<T *>(p_object)->*Base::method)(p_args, p_arg_count, r_error);
		return Variant();
	}

	MethodBindVarArgT(void (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_method_info, bool p_return_nil_is_variant) :
			Base(p_method, p_method_info, p_return_nil_is_variant) {}
};

template <typename T, typename R>
class MethodBindVarArgTR : public MethodBindVarArgBase<T, R, true> {
	using Base = MethodBindVarArgBase<T, R, true>;

public:
	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		return MethodArgToVariant<method_arg_base_t<R>>::convert((static_cast<T *>(p_object)->*Base::method)(p_args, p_arg_count, r_error));
	}

	MethodBindVarArgTR(R (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_method_info, bool p_return_nil_is_variant) :
			Base(p_method, p_method_info, p_return_nil_is_variant) {}
};

// ---- Creation ----

// The class whose registration binds a method of T.
template <typename T>
_FORCE_INLINE_ StringName method_bind_class_name() {
	return T::get_nrtype_static()->get_name();
}

template <typename T, typename... P>
MethodBind *create_method_bind(void (T::*p_method)(P...)) {
	MethodBind *bind = memnew((MethodBindT<T, P...>)(p_method));
	bind->set_instance_class(method_bind_class_name<T>());
	return bind;
}

template <typename T, typename... P>
MethodBind *create_method_bind(void (T::*p_method)(P...) const) {
	MethodBind *bind = memnew((MethodBindTC<T, P...>)(p_method));
	bind->set_instance_class(method_bind_class_name<T>());
	return bind;
}

template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...)) {
	MethodBind *bind = memnew((MethodBindTR<T, R, P...>)(p_method));
	bind->set_instance_class(method_bind_class_name<T>());
	if constexpr (std::is_pointer_v<R>) {
		bind->set_returns_raw_object_flag();
	}
	return bind;
}

template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...) const) {
	MethodBind *bind = memnew((MethodBindTRC<T, R, P...>)(p_method));
	bind->set_instance_class(method_bind_class_name<T>());
	if constexpr (std::is_pointer_v<R>) {
		bind->set_returns_raw_object_flag();
	}
	return bind;
}

// The class database names the declaring class of a static function.
template <typename... P>
MethodBind *create_static_method_bind(void (*p_function)(P...)) {
	return memnew((MethodBindTS<P...>)(p_function));
}

template <typename R, typename... P>
MethodBind *create_static_method_bind(R (*p_function)(P...)) {
	MethodBind *bind = memnew((MethodBindTRS<R, P...>)(p_function));
	if constexpr (std::is_pointer_v<R>) {
		bind->set_returns_raw_object_flag();
	}
	return bind;
}

template <typename T>
MethodBind *create_vararg_method_bind(void (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_info, bool p_return_nil_is_variant) {
	MethodBind *bind = memnew((MethodBindVarArgT<T>)(p_method, p_info, p_return_nil_is_variant));
	bind->set_instance_class(method_bind_class_name<T>());
	return bind;
}

template <typename T, typename R>
MethodBind *create_vararg_method_bind(R (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_info, bool p_return_nil_is_variant) {
	MethodBind *bind = memnew((MethodBindVarArgTR<T, R>)(p_method, p_info, p_return_nil_is_variant));
	bind->set_instance_class(method_bind_class_name<T>());
	return bind;
}
