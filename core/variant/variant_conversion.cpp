#include "core/variant/variant.h"

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/object/object.h"

#include <cmath>

// Which source types each target type accepts, beyond the same type and Nil.
// Every set ends with NIL. The strict sets guard the arguments of bound
// method calls: they leave out the conversions from text and the text form
// of values, which a caller should not get by accident.

static const Variant::Type _no_sources[] = { Variant::NIL };

static const Variant::Type _bool_sources[] = { Variant::INT, Variant::FLOAT, Variant::STRING, Variant::NIL };
static const Variant::Type _bool_sources_strict[] = { Variant::INT, Variant::FLOAT, Variant::NIL };
static const Variant::Type _int_sources[] = { Variant::BOOL, Variant::FLOAT, Variant::STRING, Variant::NIL };
static const Variant::Type _int_sources_strict[] = { Variant::BOOL, Variant::FLOAT, Variant::NIL };
static const Variant::Type _float_sources[] = { Variant::BOOL, Variant::INT, Variant::STRING, Variant::NIL };
static const Variant::Type _float_sources_strict[] = { Variant::BOOL, Variant::INT, Variant::NIL };

static const Variant::Type _string_sources[] = {
	Variant::BOOL,
	Variant::INT,
	Variant::FLOAT,
	Variant::VECTOR2,
	Variant::VECTOR2I,
	Variant::RECT2,
	Variant::RECT2I,
	Variant::VECTOR3,
	Variant::VECTOR3I,
	Variant::TRANSFORM2D,
	Variant::VECTOR4,
	Variant::VECTOR4I,
	Variant::PLANE,
	Variant::QUATERNION,
	Variant::AABB,
	Variant::BASIS,
	Variant::TRANSFORM3D,
	Variant::PROJECTION,
	Variant::COLOR,
	Variant::STRING_NAME,
	Variant::NODE_PATH,
	Variant::RID,
	Variant::CALLABLE,
	Variant::SIGNAL,
	Variant::DICTIONARY,
	Variant::ARRAY,
	Variant::PACKED_BYTE_ARRAY,
	Variant::PACKED_INT32_ARRAY,
	Variant::PACKED_INT64_ARRAY,
	Variant::PACKED_FLOAT32_ARRAY,
	Variant::PACKED_FLOAT64_ARRAY,
	Variant::PACKED_STRING_ARRAY,
	Variant::PACKED_VECTOR2_ARRAY,
	Variant::PACKED_VECTOR3_ARRAY,
	Variant::PACKED_COLOR_ARRAY,
	Variant::PACKED_VECTOR4_ARRAY,
	Variant::NIL,
};
static const Variant::Type _string_sources_strict[] = { Variant::NODE_PATH, Variant::STRING_NAME, Variant::NIL };

static const Variant::Type _vector2_sources[] = { Variant::VECTOR2I, Variant::NIL };
static const Variant::Type _vector2i_sources[] = { Variant::VECTOR2, Variant::NIL };
static const Variant::Type _rect2_sources[] = { Variant::RECT2I, Variant::NIL };
static const Variant::Type _rect2i_sources[] = { Variant::RECT2, Variant::NIL };
static const Variant::Type _vector3_sources[] = { Variant::VECTOR3I, Variant::NIL };
static const Variant::Type _vector3i_sources[] = { Variant::VECTOR3, Variant::NIL };
static const Variant::Type _transform2d_sources[] = { Variant::TRANSFORM3D, Variant::NIL };
static const Variant::Type _vector4_sources[] = { Variant::VECTOR4I, Variant::NIL };
static const Variant::Type _vector4i_sources[] = { Variant::VECTOR4, Variant::NIL };
static const Variant::Type _quaternion_sources[] = { Variant::BASIS, Variant::NIL };
static const Variant::Type _basis_sources[] = { Variant::QUATERNION, Variant::NIL };
static const Variant::Type _transform3d_sources[] = { Variant::TRANSFORM2D, Variant::QUATERNION, Variant::BASIS, Variant::PROJECTION, Variant::NIL };
static const Variant::Type _projection_sources[] = { Variant::TRANSFORM3D, Variant::NIL };
static const Variant::Type _color_sources[] = { Variant::STRING, Variant::INT, Variant::NIL };
static const Variant::Type _text_sources[] = { Variant::STRING, Variant::NIL }; // StringName and NodePath.
static const Variant::Type _rid_sources[] = { Variant::OBJECT, Variant::NIL };

static const Variant::Type _array_sources[] = {
	Variant::PACKED_BYTE_ARRAY,
	Variant::PACKED_INT32_ARRAY,
	Variant::PACKED_INT64_ARRAY,
	Variant::PACKED_FLOAT32_ARRAY,
	Variant::PACKED_FLOAT64_ARRAY,
	Variant::PACKED_STRING_ARRAY,
	Variant::PACKED_VECTOR2_ARRAY,
	Variant::PACKED_VECTOR3_ARRAY,
	Variant::PACKED_COLOR_ARRAY,
	Variant::PACKED_VECTOR4_ARRAY,
	Variant::NIL,
};
static const Variant::Type _packed_array_sources[] = { Variant::ARRAY, Variant::NIL };

static const Variant::Type *_conversion_sources(Variant::Type p_type_to, bool p_strict) {
	switch (p_type_to) {
		case Variant::BOOL:
			return p_strict ? _bool_sources_strict : _bool_sources;
		case Variant::INT:
			return p_strict ? _int_sources_strict : _int_sources;
		case Variant::FLOAT:
			return p_strict ? _float_sources_strict : _float_sources;
		case Variant::STRING:
			return p_strict ? _string_sources_strict : _string_sources;
		case Variant::VECTOR2:
			return _vector2_sources;
		case Variant::VECTOR2I:
			return _vector2i_sources;
		case Variant::RECT2:
			return _rect2_sources;
		case Variant::RECT2I:
			return _rect2i_sources;
		case Variant::VECTOR3:
			return _vector3_sources;
		case Variant::VECTOR3I:
			return _vector3i_sources;
		case Variant::TRANSFORM2D:
			return _transform2d_sources;
		case Variant::VECTOR4:
			return _vector4_sources;
		case Variant::VECTOR4I:
			return _vector4i_sources;
		case Variant::QUATERNION:
			return _quaternion_sources;
		case Variant::BASIS:
			return _basis_sources;
		case Variant::TRANSFORM3D:
			return _transform3d_sources;
		case Variant::PROJECTION:
			return _projection_sources;
		case Variant::COLOR:
			return _color_sources;
		case Variant::STRING_NAME:
		case Variant::NODE_PATH:
			return _text_sources;
		case Variant::RID:
			return _rid_sources;
		case Variant::ARRAY:
			return _array_sources;
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::PACKED_VECTOR2_ARRAY:
		case Variant::PACKED_VECTOR3_ARRAY:
		case Variant::PACKED_COLOR_ARRAY:
		case Variant::PACKED_VECTOR4_ARRAY:
			return _packed_array_sources;
		default:
			return _no_sources;
	}
}

static bool _can_convert(Variant::Type p_type_from, Variant::Type p_type_to, bool p_strict) {
	if (p_type_from == p_type_to || p_type_to == Variant::NIL) {
		return true;
	}
	if (p_type_from == Variant::NIL) {
		// A null object is still an object.
		return p_type_to == Variant::OBJECT;
	}
	for (const Variant::Type *t = _conversion_sources(p_type_to, p_strict); *t != Variant::NIL; t++) {
		if (*t == p_type_from) {
			return true;
		}
	}
	return false;
}

bool Variant::can_convert(Variant::Type p_type_from, Variant::Type p_type_to) {
	return _can_convert(p_type_from, p_type_to, false);
}

bool Variant::can_convert_strict(Variant::Type p_type_from, Variant::Type p_type_to) {
	return _can_convert(p_type_from, p_type_to, true);
}

// The payload seen as the inline value of the current type.
template <typename T>
static _FORCE_INLINE_ const T &_payload(const uint8_t *p_mem) {
	return *reinterpret_cast<const T *>(p_mem);
}

// Floats to integers: toward zero, saturating at the target's limits, NaN
// giving 0. A plain cast would be undefined outside the target's range.
static _FORCE_INLINE_ int64_t _float_to_int64(double p_value) {
	if (std::isnan(p_value)) {
		return 0;
	}
	if (p_value >= 9223372036854775808.0) {
		return INT64_MAX;
	}
	if (p_value < -9223372036854775808.0) {
		return INT64_MIN;
	}
	return (int64_t)p_value;
}

static _FORCE_INLINE_ uint64_t _float_to_uint64(double p_value) {
	if (!(p_value > 0.0)) {
		return 0; // Negative values and NaN.
	}
	if (p_value >= 18446744073709551616.0) {
		return UINT64_MAX;
	}
	return (uint64_t)p_value;
}

static _FORCE_INLINE_ uint32_t _float_to_uint32(double p_value) {
	if (!(p_value > 0.0)) {
		return 0; // Negative values and NaN.
	}
	if (p_value >= 4294967296.0) {
		return UINT32_MAX;
	}
	return (uint32_t)p_value;
}

// The one rule of every integer target: bool 0 or 1, int narrowed by its
// low bits, String parsed and narrowed alike; only floats narrow their own
// way, by p_from_float.
template <typename T, T (*p_from_float)(double)>
static _FORCE_INLINE_ T _to_integer(Variant::Type p_type, const uint8_t *p_mem) {
	switch (p_type) {
		case Variant::BOOL:
			return _payload<bool>(p_mem) ? 1 : 0;
		case Variant::INT:
			return (T)_payload<int64_t>(p_mem);
		case Variant::FLOAT:
			return p_from_float(_payload<double>(p_mem));
		case Variant::STRING:
			return (T)_payload<String>(p_mem).to_int();
		default:
			return 0;
	}
}

static int64_t _int64_from_float(double p_value) {
	return _float_to_int64(p_value);
}
static int32_t _int32_from_float(double p_value) {
	return Math::float_to_int32(p_value);
}
static int16_t _int16_from_float(double p_value) {
	return (int16_t)Math::float_to_int32(p_value);
}
static int8_t _int8_from_float(double p_value) {
	return (int8_t)Math::float_to_int32(p_value);
}
static uint64_t _uint64_from_float(double p_value) {
	return _float_to_uint64(p_value);
}
static uint32_t _uint32_from_float(double p_value) {
	return _float_to_uint32(p_value);
}
static char32_t _char32_from_float(double p_value) {
	return (char32_t)_float_to_uint32(p_value);
}
static uint16_t _uint16_from_float(double p_value) {
	return (uint16_t)Math::float_to_int32(p_value);
}
static uint8_t _uint8_from_float(double p_value) {
	return (uint8_t)Math::float_to_int32(p_value);
}

Variant::operator bool() const {
	return booleanize();
}

Variant::operator int64_t() const {
	return _to_integer<int64_t, _int64_from_float>(type, _data._mem);
}

Variant::operator int32_t() const {
	return _to_integer<int32_t, _int32_from_float>(type, _data._mem);
}

Variant::operator int16_t() const {
	return _to_integer<int16_t, _int16_from_float>(type, _data._mem);
}

Variant::operator int8_t() const {
	return _to_integer<int8_t, _int8_from_float>(type, _data._mem);
}

Variant::operator uint64_t() const {
	return _to_integer<uint64_t, _uint64_from_float>(type, _data._mem);
}

Variant::operator uint32_t() const {
	return _to_integer<uint32_t, _uint32_from_float>(type, _data._mem);
}

Variant::operator uint16_t() const {
	return _to_integer<uint16_t, _uint16_from_float>(type, _data._mem);
}

Variant::operator uint8_t() const {
	return _to_integer<uint8_t, _uint8_from_float>(type, _data._mem);
}

Variant::operator char32_t() const {
	return _to_integer<char32_t, _char32_from_float>(type, _data._mem);
}

Variant::operator double() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1.0 : 0.0;
		case INT:
			return (double)_data._int;
		case FLOAT:
			return _data._float;
		case STRING:
			return _payload<String>(_data._mem).to_float();
		default:
			return 0.0;
	}
}

Variant::operator float() const {
	// Each source is rounded to single precision once, never through an
	// intermediate double.
	switch (type) {
		case BOOL:
			return _data._bool ? 1.0f : 0.0f;
		case INT:
			return (float)_data._int;
		case FLOAT:
			return (float)_data._float;
		case STRING:
			return (float)_payload<String>(_data._mem).to_float();
		default:
			return 0.0f;
	}
}

Variant::operator StringName() const {
	switch (type) {
		case STRING_NAME:
			return _payload<StringName>(_data._mem);
		case STRING:
			return StringName(_payload<String>(_data._mem));
		default:
			// Other values are not names, even if they have a text form.
			return StringName();
	}
}

Variant::operator NodePath() const {
	switch (type) {
		case NODE_PATH:
			return _payload<NodePath>(_data._mem);
		case STRING:
			return NodePath(_payload<String>(_data._mem));
		default:
			return NodePath();
	}
}

Variant::operator Vector2() const {
	switch (type) {
		case VECTOR2:
			return _payload<Vector2>(_data._mem);
		case VECTOR2I:
			return Vector2(_payload<Vector2i>(_data._mem));
		case VECTOR3: {
			const Vector3 &v = _payload<Vector3>(_data._mem);
			return Vector2(v.x, v.y);
		}
		case VECTOR3I: {
			const Vector3i &v = _payload<Vector3i>(_data._mem);
			return Vector2((real_t)v.x, (real_t)v.y);
		}
		case VECTOR4: {
			const Vector4 &v = _payload<Vector4>(_data._mem);
			return Vector2(v.x, v.y);
		}
		case VECTOR4I: {
			const Vector4i &v = _payload<Vector4i>(_data._mem);
			return Vector2((real_t)v.x, (real_t)v.y);
		}
		default:
			return Vector2();
	}
}

Variant::operator Vector2i() const {
	switch (type) {
		case VECTOR2:
			return Vector2i(_payload<Vector2>(_data._mem));
		case VECTOR2I:
			return _payload<Vector2i>(_data._mem);
		case VECTOR3:
		case VECTOR3I:
		case VECTOR4:
		case VECTOR4I:
			// The integer vectors pass through single precision on the way.
			return Vector2i(operator Vector2());
		default:
			return Vector2i();
	}
}

Variant::operator Vector3() const {
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = _payload<Vector2>(_data._mem);
			return Vector3(v.x, v.y, 0);
		}
		case VECTOR2I: {
			const Vector2i &v = _payload<Vector2i>(_data._mem);
			return Vector3((real_t)v.x, (real_t)v.y, 0);
		}
		case VECTOR3:
			return _payload<Vector3>(_data._mem);
		case VECTOR3I:
			return Vector3(_payload<Vector3i>(_data._mem));
		case VECTOR4: {
			const Vector4 &v = _payload<Vector4>(_data._mem);
			return Vector3(v.x, v.y, v.z);
		}
		case VECTOR4I: {
			const Vector4i &v = _payload<Vector4i>(_data._mem);
			return Vector3((real_t)v.x, (real_t)v.y, (real_t)v.z);
		}
		default:
			return Vector3();
	}
}

Variant::operator Vector3i() const {
	switch (type) {
		case VECTOR2: {
			const Vector2i v = Vector2i(_payload<Vector2>(_data._mem));
			return Vector3i(v.x, v.y, 0);
		}
		case VECTOR2I: {
			const Vector2i &v = _payload<Vector2i>(_data._mem);
			return Vector3i(v.x, v.y, 0);
		}
		case VECTOR3:
			return Vector3i(_payload<Vector3>(_data._mem));
		case VECTOR3I:
			return _payload<Vector3i>(_data._mem);
		case VECTOR4: {
			const Vector4 &v = _payload<Vector4>(_data._mem);
			return Vector3i(Vector3(v.x, v.y, v.z));
		}
		case VECTOR4I: {
			const Vector4i &v = _payload<Vector4i>(_data._mem);
			return Vector3i(v.x, v.y, v.z);
		}
		default:
			return Vector3i();
	}
}

Variant::operator Vector4() const {
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = _payload<Vector2>(_data._mem);
			return Vector4(v.x, v.y, 0, 0);
		}
		case VECTOR2I: {
			const Vector2i &v = _payload<Vector2i>(_data._mem);
			return Vector4((real_t)v.x, (real_t)v.y, 0, 0);
		}
		case VECTOR3: {
			const Vector3 &v = _payload<Vector3>(_data._mem);
			return Vector4(v.x, v.y, v.z, 0);
		}
		case VECTOR3I: {
			const Vector3i &v = _payload<Vector3i>(_data._mem);
			return Vector4((real_t)v.x, (real_t)v.y, (real_t)v.z, 0);
		}
		case VECTOR4:
			return _payload<Vector4>(_data._mem);
		case VECTOR4I:
			return Vector4(_payload<Vector4i>(_data._mem));
		default:
			return Vector4();
	}
}

Variant::operator Vector4i() const {
	switch (type) {
		case VECTOR2: {
			const Vector2i v = Vector2i(_payload<Vector2>(_data._mem));
			return Vector4i(v.x, v.y, 0, 0);
		}
		case VECTOR2I: {
			const Vector2i &v = _payload<Vector2i>(_data._mem);
			return Vector4i(v.x, v.y, 0, 0);
		}
		case VECTOR3: {
			const Vector3i v = Vector3i(_payload<Vector3>(_data._mem));
			return Vector4i(v.x, v.y, v.z, 0);
		}
		case VECTOR3I: {
			const Vector3i &v = _payload<Vector3i>(_data._mem);
			return Vector4i(v.x, v.y, v.z, 0);
		}
		case VECTOR4:
			return Vector4i(_payload<Vector4>(_data._mem));
		case VECTOR4I:
			return _payload<Vector4i>(_data._mem);
		default:
			return Vector4i();
	}
}

Variant::operator Rect2() const {
	switch (type) {
		case RECT2:
			return _payload<Rect2>(_data._mem);
		case RECT2I:
			return Rect2(_payload<Rect2i>(_data._mem));
		default:
			return Rect2();
	}
}

Variant::operator Rect2i() const {
	switch (type) {
		case RECT2:
			return Rect2i(_payload<Rect2>(_data._mem));
		case RECT2I:
			return _payload<Rect2i>(_data._mem);
		default:
			return Rect2i();
	}
}

Variant::operator Plane() const {
	if (type == PLANE) {
		return _payload<Plane>(_data._mem);
	}
	return Plane();
}

Variant::operator ::AABB() const {
	if (type == AABB) {
		return *_data._aabb;
	}
	return ::AABB();
}

Variant::operator Quaternion() const {
	switch (type) {
		case QUATERNION:
			return _payload<Quaternion>(_data._mem);
		case BASIS:
			return _data._basis->get_quaternion();
		case TRANSFORM3D:
			return _data._transform3d->basis.get_quaternion();
		default:
			return Quaternion();
	}
}

Variant::operator Basis() const {
	switch (type) {
		case QUATERNION:
			return Basis(_payload<Quaternion>(_data._mem));
		case BASIS:
			return *_data._basis;
		case TRANSFORM3D:
			return _data._transform3d->basis;
		default:
			return Basis();
	}
}

Variant::operator Transform2D() const {
	switch (type) {
		case TRANSFORM2D:
			return *_data._transform2d;
		case TRANSFORM3D: {
			// The plane z = 0 of the 3D transform.
			const Transform3D &t = *_data._transform3d;
			return Transform2D(
					t.basis.rows[0][0], t.basis.rows[1][0],
					t.basis.rows[0][1], t.basis.rows[1][1],
					t.origin.x, t.origin.y);
		}
		default:
			return Transform2D();
	}
}

Variant::operator Transform3D() const {
	switch (type) {
		case TRANSFORM2D: {
			// The 2D transform acting on x and y, leaving z alone.
			const Transform2D &t = *_data._transform2d;
			const Basis basis(
					t.columns[0].x, t.columns[1].x, 0,
					t.columns[0].y, t.columns[1].y, 0,
					0, 0, 1);
			return Transform3D(basis, Vector3(t.columns[2].x, t.columns[2].y, 0));
		}
		case QUATERNION:
			return Transform3D(Basis(_payload<Quaternion>(_data._mem)), Vector3());
		case BASIS:
			return Transform3D(*_data._basis, Vector3());
		case TRANSFORM3D:
			return *_data._transform3d;
		case PROJECTION:
			return Transform3D(*_data._projection);
		default:
			return Transform3D();
	}
}

Variant::operator Projection() const {
	switch (type) {
		case TRANSFORM2D:
		case QUATERNION:
		case BASIS:
		case TRANSFORM3D:
			return Projection(operator Transform3D());
		case PROJECTION:
			return *_data._projection;
		default:
			return Projection();
	}
}

Variant::operator Color() const {
	switch (type) {
		case COLOR:
			return _payload<Color>(_data._mem);
		case INT:
			return Color::hex((uint32_t)_data._int);
		case STRING: {
			const String &text = _payload<String>(_data._mem);
			if (Color::html_is_valid(text)) {
				return Color::html(text);
			}
			return Color::named(text);
		}
		default:
			return Color();
	}
}

Variant::operator ::RID() const {
	if (type == RID) {
		return _payload<::RID>(_data._mem);
	}
	if (type != OBJECT || _get_obj().obj == nullptr) {
		return ::RID();
	}
	// The object is looked up even without a debugger: a freed object must
	// never be called through the stale address this Variant still holds.
	ERR_FAIL_NULL_V_MSG(ObjectDB::get_instance(_get_obj().id), ::RID(), "Invalid pointer (object was freed).");
	static const StringName get_rid_name("get_rid", true);
	Callable::CallError ce;
	const Variant ret = _get_obj().obj->callp(get_rid_name, nullptr, 0, ce);
	if (ce.error == Callable::CallError::CALL_OK && ret.get_type() == RID) {
		return _payload<::RID>(ret._data._mem);
	}
	return ::RID();
}

Variant::operator Callable() const {
	if (type == CALLABLE) {
		return _payload<Callable>(_data._mem);
	}
	return Callable();
}

Variant::operator Signal() const {
	if (type == SIGNAL) {
		return _payload<Signal>(_data._mem);
	}
	return Signal();
}

Variant::operator Dictionary() const {
	if (type == DICTIONARY) {
		return _payload<Dictionary>(_data._mem);
	}
	return Dictionary();
}

Variant::operator Array() const {
	if (type == ARRAY) {
		return _payload<Array>(_data._mem);
	}
	return array_from_variant(*this);
}

// The packed accessors hand out the holder's vector, sharing its elements
// copy-on-write; any other source is converted into a new vector.

#define PACKED_ACCESSOR(m_array, m_type, m_element)                          \
	Variant::operator m_array() const {                                      \
		if (type == m_type) {                                                \
			return PackedArrayRef<m_element>::get_array(_data.packed_array); \
		}                                                                    \
		return packed_array_from_variant<m_element>(*this);                  \
	}

PACKED_ACCESSOR(PackedByteArray, PACKED_BYTE_ARRAY, uint8_t)
PACKED_ACCESSOR(PackedInt32Array, PACKED_INT32_ARRAY, int32_t)
PACKED_ACCESSOR(PackedInt64Array, PACKED_INT64_ARRAY, int64_t)
PACKED_ACCESSOR(PackedFloat32Array, PACKED_FLOAT32_ARRAY, float)
PACKED_ACCESSOR(PackedFloat64Array, PACKED_FLOAT64_ARRAY, double)
PACKED_ACCESSOR(PackedStringArray, PACKED_STRING_ARRAY, String)
PACKED_ACCESSOR(PackedVector2Array, PACKED_VECTOR2_ARRAY, Vector2)
PACKED_ACCESSOR(PackedVector3Array, PACKED_VECTOR3_ARRAY, Vector3)
PACKED_ACCESSOR(PackedColorArray, PACKED_COLOR_ARRAY, Color)
PACKED_ACCESSOR(PackedVector4Array, PACKED_VECTOR4_ARRAY, Vector4)

#undef PACKED_ACCESSOR
