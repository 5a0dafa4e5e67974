#include "core/variant/variant_setget.h"

#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_callable.h"

// The member, indexed and keyed access tables of the built-in types, and the
// Variant operations that dispatch through them.

namespace {

using Access = VariantSetGetAccess;

// The index check of the pointer forms, reporting the size by the expression
// the element count stands for ("3", "v.size()").
#define SETGET_FAIL_INDEX(m_index, m_size, m_size_text)                                                  \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                              \
		_err_print_index(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), m_size_text); \
		return;                                                                                          \
	} else                                                                                               \
		((void)0)

template <typename T>
constexpr Variant::Type type_of = Variant::VARIANT_MAX;
template <>
constexpr Variant::Type type_of<String> = Variant::STRING;
template <>
constexpr Variant::Type type_of<Vector2> = Variant::VECTOR2;
template <>
constexpr Variant::Type type_of<Vector2i> = Variant::VECTOR2I;
template <>
constexpr Variant::Type type_of<Rect2> = Variant::RECT2;
template <>
constexpr Variant::Type type_of<Rect2i> = Variant::RECT2I;
template <>
constexpr Variant::Type type_of<Vector3> = Variant::VECTOR3;
template <>
constexpr Variant::Type type_of<Vector3i> = Variant::VECTOR3I;
template <>
constexpr Variant::Type type_of<Transform2D> = Variant::TRANSFORM2D;
template <>
constexpr Variant::Type type_of<Vector4> = Variant::VECTOR4;
template <>
constexpr Variant::Type type_of<Vector4i> = Variant::VECTOR4I;
template <>
constexpr Variant::Type type_of<Plane> = Variant::PLANE;
template <>
constexpr Variant::Type type_of<Quaternion> = Variant::QUATERNION;
template <>
constexpr Variant::Type type_of<::AABB> = Variant::AABB;
template <>
constexpr Variant::Type type_of<Basis> = Variant::BASIS;
template <>
constexpr Variant::Type type_of<Transform3D> = Variant::TRANSFORM3D;
template <>
constexpr Variant::Type type_of<Projection> = Variant::PROJECTION;
template <>
constexpr Variant::Type type_of<Color> = Variant::COLOR;
template <>
constexpr Variant::Type type_of<Dictionary> = Variant::DICTIONARY;
template <>
constexpr Variant::Type type_of<Array> = Variant::ARRAY;
template <>
constexpr Variant::Type type_of<PackedByteArray> = Variant::PACKED_BYTE_ARRAY;
template <>
constexpr Variant::Type type_of<PackedInt32Array> = Variant::PACKED_INT32_ARRAY;
template <>
constexpr Variant::Type type_of<PackedInt64Array> = Variant::PACKED_INT64_ARRAY;
template <>
constexpr Variant::Type type_of<PackedFloat32Array> = Variant::PACKED_FLOAT32_ARRAY;
template <>
constexpr Variant::Type type_of<PackedFloat64Array> = Variant::PACKED_FLOAT64_ARRAY;
template <>
constexpr Variant::Type type_of<PackedStringArray> = Variant::PACKED_STRING_ARRAY;
template <>
constexpr Variant::Type type_of<PackedVector2Array> = Variant::PACKED_VECTOR2_ARRAY;
template <>
constexpr Variant::Type type_of<PackedVector3Array> = Variant::PACKED_VECTOR3_ARRAY;
template <>
constexpr Variant::Type type_of<PackedColorArray> = Variant::PACKED_COLOR_ARRAY;
template <>
constexpr Variant::Type type_of<PackedVector4Array> = Variant::PACKED_VECTOR4_ARRAY;

// ---- How a field or element value travels in each form ----
//
// from_checked: accepts or refuses a Variant of any type. from_validated: a
// Variant already of TYPE. from_ptr / to_ptr: the pointer encoding.
// to_checked retypes the result first when it holds another type; a result
// already of TYPE keeps its storage (a Basis result keeps its block).
// EXACT kinds refuse other types before the index is looked at; number kinds
// take int or float and are tested after it.

template <typename T>
struct Kind {
	static constexpr Variant::Type TYPE = type_of<T>;
	static constexpr bool EXACT = true;

	static _FORCE_INLINE_ bool from_checked(const Variant *p_value, T &r_out) {
		if (p_value->get_type() != TYPE) {
			return false;
		}
		r_out = *Access::payload<T>(p_value);
		return true;
	}
	static _FORCE_INLINE_ T from_validated(const Variant *p_value) { return *Access::payload<T>(p_value); }
	static _FORCE_INLINE_ T from_ptr(const void *p_value) { return *static_cast<const T *>(p_value); }
	static _FORCE_INLINE_ void to_validated(Variant *r_ret, const T &p_value) { *Access::payload<T>(r_ret) = p_value; }
	static _FORCE_INLINE_ void to_checked(Variant *r_ret, const T &p_value) {
		if (r_ret->get_type() != TYPE) {
			*r_ret = Variant(T());
		}
		to_validated(r_ret, p_value);
	}
	static _FORCE_INLINE_ void to_ptr(void *r_ret, const T &p_value) { *static_cast<T *>(r_ret) = p_value; }
};

// Elements of Array and Dictionary: any Variant, as it is.
template <>
struct Kind<Variant> {
	static constexpr Variant::Type TYPE = Variant::NIL;
	static constexpr bool EXACT = false;

	static _FORCE_INLINE_ bool from_checked(const Variant *p_value, Variant &r_out) {
		r_out = *p_value;
		return true;
	}
	static _FORCE_INLINE_ Variant from_validated(const Variant *p_value) { return *p_value; }
	static _FORCE_INLINE_ Variant from_ptr(const void *p_value) { return *static_cast<const Variant *>(p_value); }
	static _FORCE_INLINE_ void to_validated(Variant *r_ret, const Variant &p_value) { *r_ret = p_value; }
	static _FORCE_INLINE_ void to_checked(Variant *r_ret, const Variant &p_value) { *r_ret = p_value; }
	static _FORCE_INLINE_ void to_ptr(void *r_ret, const Variant &p_value) { *static_cast<Variant *>(r_ret) = p_value; }
};

// Numbers are held as T and travel as the Variant's double or int64_t (V).
// N converts a Variant number into T.
template <typename T, typename V, Variant::Type VT, typename N>
struct NumberKind {
	static constexpr Variant::Type TYPE = VT;
	static constexpr bool EXACT = false;

	static _FORCE_INLINE_ bool from_checked(const Variant *p_value, T &r_out) {
		switch (p_value->get_type()) {
			case Variant::INT:
				r_out = N::from_int(*Access::payload<int64_t>(p_value));
				return true;
			case Variant::FLOAT:
				r_out = N::from_float(*Access::payload<double>(p_value));
				return true;
			default:
				return false;
		}
	}
	static _FORCE_INLINE_ T from_validated(const Variant *p_value) {
		if constexpr (VT == Variant::FLOAT) {
			return N::from_float(*Access::payload<double>(p_value));
		} else {
			return N::from_int(*Access::payload<int64_t>(p_value));
		}
	}
	static _FORCE_INLINE_ T from_ptr(const void *p_value) {
		if constexpr (VT == Variant::FLOAT) {
			return N::from_float(*static_cast<const double *>(p_value));
		} else {
			return N::from_int(*static_cast<const int64_t *>(p_value));
		}
	}
	static _FORCE_INLINE_ void to_validated(Variant *r_ret, const T &p_value) { *Access::payload<V>(r_ret) = (V)p_value; }
	static _FORCE_INLINE_ void to_checked(Variant *r_ret, const T &p_value) {
		if (r_ret->get_type() != TYPE) {
			*r_ret = Variant(V());
		}
		to_validated(r_ret, p_value);
	}
	static _FORCE_INLINE_ void to_ptr(void *r_ret, const T &p_value) { *static_cast<V *>(r_ret) = (V)p_value; }
};

struct ToF32 {
	static _FORCE_INLINE_ float from_int(int64_t p_v) { return (float)p_v; }
	static _FORCE_INLINE_ float from_float(double p_v) { return (float)p_v; }
};
struct ToF64 {
	static _FORCE_INLINE_ double from_int(int64_t p_v) { return (double)p_v; }
	static _FORCE_INLINE_ double from_float(double p_v) { return p_v; }
};
struct ToI32 {
	static _FORCE_INLINE_ int32_t from_int(int64_t p_v) { return VariantNumbers::int_to_i32(p_v); }
	static _FORCE_INLINE_ int32_t from_float(double p_v) { return VariantNumbers::float_to_i32(p_v); }
};
struct ToI64 {
	static _FORCE_INLINE_ int64_t from_int(int64_t p_v) { return p_v; }
	static _FORCE_INLINE_ int64_t from_float(double p_v) { return VariantNumbers::float_to_i64(p_v); }
};
struct ToU8 {
	static _FORCE_INLINE_ uint8_t from_int(int64_t p_v) { return (uint8_t)(uint64_t)p_v; }
	static _FORCE_INLINE_ uint8_t from_float(double p_v) { return (uint8_t)(uint32_t)VariantNumbers::float_to_i32(p_v); }
};

template <>
struct Kind<float> : NumberKind<float, double, Variant::FLOAT, ToF32> {};
template <>
struct Kind<double> : NumberKind<double, double, Variant::FLOAT, ToF64> {};
template <>
struct Kind<int32_t> : NumberKind<int32_t, int64_t, Variant::INT, ToI32> {};
template <>
struct Kind<int64_t> : NumberKind<int64_t, int64_t, Variant::INT, ToI64> {};
template <>
struct Kind<uint8_t> : NumberKind<uint8_t, int64_t, Variant::INT, ToU8> {};

// ---- The member table ----

struct MemberEntry {
	void (*setter)(Variant *p_base, const Variant *p_value, bool &r_valid) = nullptr;
	void (*getter)(const Variant *p_base, Variant *r_ret) = nullptr;
	Variant::ValidatedSetter validated_setter = nullptr;
	Variant::ValidatedGetter validated_getter = nullptr;
	Variant::PTRSetter ptr_setter = nullptr;
	Variant::PTRGetter ptr_getter = nullptr;
	Variant::Type member_type = Variant::NIL;
};

// Two parallel lists per type: position i of the names names entry i.
LocalVector<StringName> member_names[Variant::VARIANT_MAX];
LocalVector<MemberEntry> member_entries[Variant::VARIANT_MAX];

// The lists are a few entries long: a scan by name identity beats hashing.
const MemberEntry *find_member(Variant::Type p_type, const StringName &p_member) {
	const LocalVector<StringName> &names = member_names[p_type];
	for (uint32_t i = 0; i < names.size(); i++) {
		if (names[i] == p_member) {
			return &member_entries[p_type][i];
		}
	}
	return nullptr;
}

// The six forms of one member. A (the member's accessor) gives Base, Member
// and get/set on a Base value.
template <typename A>
struct MemberOps {
	using B = typename A::Base;
	using M = typename A::Member;
	using K = Kind<M>;

	static void setter(Variant *p_base, const Variant *p_value, bool &r_valid) {
		M value;
		if (!K::from_checked(p_value, value)) {
			r_valid = false;
			return;
		}
		A::set(*Access::payload<B>(p_base), value);
		r_valid = true;
	}
	static void getter(const Variant *p_base, Variant *r_ret) {
		K::to_checked(r_ret, A::get(*Access::payload<B>(p_base)));
	}
	static void validated_setter(Variant *p_base, const Variant *p_value) {
		A::set(*Access::payload<B>(p_base), K::from_validated(p_value));
	}
	static void validated_getter(const Variant *p_base, Variant *r_ret) {
		K::to_validated(r_ret, A::get(*Access::payload<B>(p_base)));
	}
	static void ptr_setter(void *p_base, const void *p_value) {
		A::set(*static_cast<B *>(p_base), K::from_ptr(p_value));
	}
	static void ptr_getter(const void *p_base, void *r_ret) {
		K::to_ptr(r_ret, A::get(*static_cast<const B *>(p_base)));
	}
};

template <typename A>
void register_member(const char *p_name) {
	using Ops = MemberOps<A>;
	MemberEntry entry;
	entry.setter = Ops::setter;
	entry.getter = Ops::getter;
	entry.validated_setter = Ops::validated_setter;
	entry.validated_getter = Ops::validated_getter;
	entry.ptr_setter = Ops::ptr_setter;
	entry.ptr_getter = Ops::ptr_getter;
	entry.member_type = Kind<typename A::Member>::TYPE;

	const Variant::Type base_type = type_of<typename A::Base>;
	const StringName name(p_name);
	member_entries[base_type].push_back(entry);
	member_names[base_type].push_back(name);
}

// Plain fields.
#define SETGET_FIELD(m_accessor, m_base, m_member, m_field)                                               \
	struct m_accessor {                                                                                   \
		using Base = m_base;                                                                              \
		using Member = m_member;                                                                          \
		static _FORCE_INLINE_ Member get(const Base &p_base) { return p_base.m_field; }                   \
		static _FORCE_INLINE_ void set(Base &p_base, const Member &p_value) { p_base.m_field = p_value; } \
	}

SETGET_FIELD(Vector2X, Vector2, float, x);
SETGET_FIELD(Vector2Y, Vector2, float, y);
SETGET_FIELD(Vector2iX, Vector2i, int32_t, x);
SETGET_FIELD(Vector2iY, Vector2i, int32_t, y);
SETGET_FIELD(Vector3X, Vector3, float, x);
SETGET_FIELD(Vector3Y, Vector3, float, y);
SETGET_FIELD(Vector3Z, Vector3, float, z);
SETGET_FIELD(Vector3iX, Vector3i, int32_t, x);
SETGET_FIELD(Vector3iY, Vector3i, int32_t, y);
SETGET_FIELD(Vector3iZ, Vector3i, int32_t, z);
SETGET_FIELD(Vector4X, Vector4, float, x);
SETGET_FIELD(Vector4Y, Vector4, float, y);
SETGET_FIELD(Vector4Z, Vector4, float, z);
SETGET_FIELD(Vector4W, Vector4, float, w);
SETGET_FIELD(Vector4iX, Vector4i, int32_t, x);
SETGET_FIELD(Vector4iY, Vector4i, int32_t, y);
SETGET_FIELD(Vector4iZ, Vector4i, int32_t, z);
SETGET_FIELD(Vector4iW, Vector4i, int32_t, w);
SETGET_FIELD(Rect2Position, Rect2, Vector2, position);
SETGET_FIELD(Rect2Size, Rect2, Vector2, size);
SETGET_FIELD(Rect2iPosition, Rect2i, Vector2i, position);
SETGET_FIELD(Rect2iSize, Rect2i, Vector2i, size);
SETGET_FIELD(AABBPosition, ::AABB, Vector3, position);
SETGET_FIELD(AABBSize, ::AABB, Vector3, size);
SETGET_FIELD(Transform2DX, Transform2D, Vector2, columns[0]);
SETGET_FIELD(Transform2DY, Transform2D, Vector2, columns[1]);
SETGET_FIELD(Transform2DOrigin, Transform2D, Vector2, columns[2]);
SETGET_FIELD(PlaneX, Plane, float, normal.x);
SETGET_FIELD(PlaneY, Plane, float, normal.y);
SETGET_FIELD(PlaneZ, Plane, float, normal.z);
SETGET_FIELD(PlaneD, Plane, float, d);
SETGET_FIELD(PlaneNormal, Plane, Vector3, normal);
SETGET_FIELD(QuaternionX, Quaternion, float, x);
SETGET_FIELD(QuaternionY, Quaternion, float, y);
SETGET_FIELD(QuaternionZ, Quaternion, float, z);
SETGET_FIELD(QuaternionW, Quaternion, float, w);
SETGET_FIELD(Transform3DBasis, Transform3D, Basis, basis);
SETGET_FIELD(Transform3DOrigin, Transform3D, Vector3, origin);
SETGET_FIELD(ProjectionX, Projection, Vector4, columns[0]);
SETGET_FIELD(ProjectionY, Projection, Vector4, columns[1]);
SETGET_FIELD(ProjectionZ, Projection, Vector4, columns[2]);
SETGET_FIELD(ProjectionW, Projection, Vector4, columns[3]);
SETGET_FIELD(ColorR, Color, float, r);
SETGET_FIELD(ColorG, Color, float, g);
SETGET_FIELD(ColorB, Color, float, b);
SETGET_FIELD(ColorA, Color, float, a);

#undef SETGET_FIELD

// The basis is stored by rows; its members are the columns.
template <int C>
struct BasisColumn {
	using Base = Basis;
	using Member = Vector3;
	static _FORCE_INLINE_ Member get(const Base &p_base) { return p_base.get_column(C); }
	static _FORCE_INLINE_ void set(Base &p_base, const Member &p_value) { p_base.set_column(C, p_value); }
};

// "end" is derived: setting it resizes and never moves.
template <typename B, typename V>
struct RectEnd {
	using Base = B;
	using Member = V;
	static _FORCE_INLINE_ Member get(const Base &p_base) { return p_base.position + p_base.size; }
	static _FORCE_INLINE_ void set(Base &p_base, const Member &p_value) { p_base.size = p_value - p_base.position; }
};

// The integer rectangle wraps around instead of overflowing.
struct Rect2iEnd {
	using Base = Rect2i;
	using Member = Vector2i;
	static _FORCE_INLINE_ int32_t add(int32_t p_a, int32_t p_b) { return (int32_t)((uint32_t)p_a + (uint32_t)p_b); }
	static _FORCE_INLINE_ int32_t sub(int32_t p_a, int32_t p_b) { return (int32_t)((uint32_t)p_a - (uint32_t)p_b); }
	static _FORCE_INLINE_ Member get(const Base &p_base) {
		return Vector2i(add(p_base.position.x, p_base.size.x), add(p_base.position.y, p_base.size.y));
	}
	static _FORCE_INLINE_ void set(Base &p_base, const Member &p_value) {
		p_base.size = Vector2i(sub(p_value.x, p_base.position.x), sub(p_value.y, p_base.position.y));
	}
};

// A channel as 0..255: read rounded half away from zero and clamped; written
// clamped and scaled back. The other channels stay as they are.
template <int C>
struct ColorChannel8 {
	using Base = Color;
	using Member = int32_t;
	static _FORCE_INLINE_ Member get(const Base &p_base) {
		const float scaled = Math::round(p_base.components[C] * 255.0f);
		if (!(scaled > 0.0f)) {
			return 0; // Negative, zero or NaN.
		}
		return scaled >= 255.0f ? 255 : (int32_t)scaled;
	}
	static _FORCE_INLINE_ void set(Base &p_base, const Member &p_value) {
		p_base.components[C] = (float)CLAMP(p_value, 0, 255) / 255.0f;
	}
};

// Hue, saturation and value: setting one keeps the other two and the alpha,
// and recomputes r, g and b without clamping.
struct ColorH {
	using Base = Color;
	using Member = float;
	static _FORCE_INLINE_ Member get(const Base &p_base) { return p_base.get_h(); }
	static _FORCE_INLINE_ void set(Base &p_base, const Member &p_value) { p_base.set_hsv(p_value, p_base.get_s(), p_base.get_v(), p_base.a); }
};
struct ColorS {
	using Base = Color;
	using Member = float;
	static _FORCE_INLINE_ Member get(const Base &p_base) { return p_base.get_s(); }
	static _FORCE_INLINE_ void set(Base &p_base, const Member &p_value) { p_base.set_hsv(p_base.get_h(), p_value, p_base.get_v(), p_base.a); }
};
struct ColorV {
	using Base = Color;
	using Member = float;
	static _FORCE_INLINE_ Member get(const Base &p_base) { return p_base.get_v(); }
	static _FORCE_INLINE_ void set(Base &p_base, const Member &p_value) { p_base.set_hsv(p_base.get_h(), p_base.get_s(), p_value, p_base.a); }
};

// The Okhsl components; setting one clamps all four channels into 0..1.
struct ColorOkHslH {
	using Base = Color;
	using Member = float;
	static _FORCE_INLINE_ Member get(const Base &p_base) { return p_base.get_ok_hsl_h(); }
	static _FORCE_INLINE_ void set(Base &p_base, const Member &p_value) { p_base.set_ok_hsl(p_value, p_base.get_ok_hsl_s(), p_base.get_ok_hsl_l(), p_base.a); }
};
struct ColorOkHslS {
	using Base = Color;
	using Member = float;
	static _FORCE_INLINE_ Member get(const Base &p_base) { return p_base.get_ok_hsl_s(); }
	static _FORCE_INLINE_ void set(Base &p_base, const Member &p_value) { p_base.set_ok_hsl(p_base.get_ok_hsl_h(), p_value, p_base.get_ok_hsl_l(), p_base.a); }
};
struct ColorOkHslL {
	using Base = Color;
	using Member = float;
	static _FORCE_INLINE_ Member get(const Base &p_base) { return p_base.get_ok_hsl_l(); }
	static _FORCE_INLINE_ void set(Base &p_base, const Member &p_value) { p_base.set_ok_hsl(p_base.get_ok_hsl_h(), p_base.get_ok_hsl_s(), p_value, p_base.a); }
};

void register_named_members() {
	register_member<Vector2X>("x");
	register_member<Vector2Y>("y");

	register_member<Vector2iX>("x");
	register_member<Vector2iY>("y");

	register_member<Vector3X>("x");
	register_member<Vector3Y>("y");
	register_member<Vector3Z>("z");

	register_member<Vector3iX>("x");
	register_member<Vector3iY>("y");
	register_member<Vector3iZ>("z");

	register_member<Vector4X>("x");
	register_member<Vector4Y>("y");
	register_member<Vector4Z>("z");
	register_member<Vector4W>("w");

	register_member<Vector4iX>("x");
	register_member<Vector4iY>("y");
	register_member<Vector4iZ>("z");
	register_member<Vector4iW>("w");

	register_member<Rect2Position>("position");
	register_member<Rect2Size>("size");
	register_member<RectEnd<Rect2, Vector2>>("end");

	register_member<Rect2iPosition>("position");
	register_member<Rect2iSize>("size");
	register_member<Rect2iEnd>("end");

	register_member<AABBPosition>("position");
	register_member<AABBSize>("size");
	register_member<RectEnd<::AABB, Vector3>>("end");

	register_member<Transform2DX>("x");
	register_member<Transform2DY>("y");
	register_member<Transform2DOrigin>("origin");

	register_member<PlaneX>("x");
	register_member<PlaneY>("y");
	register_member<PlaneZ>("z");
	register_member<PlaneD>("d");
	register_member<PlaneNormal>("normal");

	register_member<QuaternionX>("x");
	register_member<QuaternionY>("y");
	register_member<QuaternionZ>("z");
	register_member<QuaternionW>("w");

	register_member<BasisColumn<0>>("x");
	register_member<BasisColumn<1>>("y");
	register_member<BasisColumn<2>>("z");

	register_member<Transform3DBasis>("basis");
	register_member<Transform3DOrigin>("origin");

	register_member<ProjectionX>("x");
	register_member<ProjectionY>("y");
	register_member<ProjectionZ>("z");
	register_member<ProjectionW>("w");

	register_member<ColorR>("r");
	register_member<ColorG>("g");
	register_member<ColorB>("b");
	register_member<ColorA>("a");
	register_member<ColorChannel8<0>>("r8");
	register_member<ColorChannel8<1>>("g8");
	register_member<ColorChannel8<2>>("b8");
	register_member<ColorChannel8<3>>("a8");
	register_member<ColorH>("h");
	register_member<ColorS>("s");
	register_member<ColorV>("v");
	register_member<ColorOkHslH>("ok_hsl_h");
	register_member<ColorOkHslS>("ok_hsl_s");
	register_member<ColorOkHslL>("ok_hsl_l");
}

// ---- The indexed table ----

struct IndexedEntry {
	void (*setter)(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) = nullptr;
	Variant::ValidatedIndexedGetter getter = nullptr;
	Variant::ValidatedIndexedSetter validated_setter = nullptr;
	Variant::ValidatedIndexedGetter validated_getter = nullptr;
	Variant::PTRIndexedSetter ptr_setter = nullptr;
	Variant::PTRIndexedGetter ptr_getter = nullptr;
	Variant::Type element_type = Variant::NIL;
	uint32_t element_usage = PROPERTY_USAGE_DEFAULT;
	bool registered = false;
};

IndexedEntry indexed_entries[Variant::VARIANT_MAX];

// Fixed-size values and matrices: every negative index is out of bounds.
// A gives Base, Elem, COUNT, COUNT_TEXT and get/set by position.
template <typename A>
struct FixedIndexedOps {
	using B = typename A::Base;
	using E = typename A::Elem;
	using K = Kind<E>;

	static _FORCE_INLINE_ bool in_range(int64_t p_index) { return (uint64_t)p_index < (uint64_t)A::COUNT; }

	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		*r_valid = false;
		*r_oob = false;
		if (K::EXACT && p_value->get_type() != K::TYPE) {
			return;
		}
		if (!in_range(p_index)) {
			*r_oob = true;
			return;
		}
		E value;
		if (!K::from_checked(p_value, value)) {
			return;
		}
		A::set(*Access::payload<B>(p_base), p_index, value);
		*r_valid = true;
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		if (!in_range(p_index)) {
			*r_oob = true;
			return;
		}
		K::to_checked(r_ret, A::get(*Access::payload<B>(p_base), p_index));
		*r_oob = false;
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		if (!in_range(p_index)) {
			*r_oob = true;
			return;
		}
		A::set(*Access::payload<B>(p_base), p_index, K::from_validated(p_value));
		*r_oob = false;
	}
	static void ptr_set(void *p_base, int64_t index, const void *p_value) {
		SETGET_FAIL_INDEX(index, A::COUNT, A::COUNT_TEXT);
		A::set(*static_cast<B *>(p_base), index, K::from_ptr(p_value));
	}
	static void ptr_get(const void *p_base, int64_t index, void *r_ret) {
		SETGET_FAIL_INDEX(index, A::COUNT, A::COUNT_TEXT);
		K::to_ptr(r_ret, A::get(*static_cast<const B *>(p_base), index));
	}
};

template <int N>
constexpr const char *count_text = N == 2 ? "2" : (N == 3 ? "3" : "4");

// Components of the vectors, Quaternion and Color, in storage order.
template <typename B, typename E, int N>
struct ComponentIndex {
	using Base = B;
	using Elem = E;
	static constexpr int64_t COUNT = N;
	static constexpr const char *COUNT_TEXT = count_text<N>;
	static _FORCE_INLINE_ E get(const B &p_base, int64_t p_index) { return p_base[(int)p_index]; }
	static _FORCE_INLINE_ void set(B &p_base, int64_t p_index, const E &p_value) { p_base[(int)p_index] = p_value; }
};

template <typename B, typename E, int N>
struct ColumnIndex {
	using Base = B;
	using Elem = E;
	static constexpr int64_t COUNT = N;
	static constexpr const char *COUNT_TEXT = count_text<N>;
	static _FORCE_INLINE_ E get(const B &p_base, int64_t p_index) { return p_base.columns[p_index]; }
	static _FORCE_INLINE_ void set(B &p_base, int64_t p_index, const E &p_value) { p_base.columns[p_index] = p_value; }
};

struct BasisColumnIndex {
	using Base = Basis;
	using Elem = Vector3;
	static constexpr int64_t COUNT = 3;
	static constexpr const char *COUNT_TEXT = "3";
	static _FORCE_INLINE_ Vector3 get(const Basis &p_base, int64_t p_index) { return p_base.get_column((int)p_index); }
	static _FORCE_INLINE_ void set(Basis &p_base, int64_t p_index, const Vector3 &p_value) { p_base.set_column((int)p_index, p_value); }
};

// Strings, Arrays and packed arrays: a negative index counts from the end,
// once. A gives Base, Elem, SIZE_TEXT, size, get, set and refuses_writes.
template <typename A>
struct SequenceIndexedOps {
	using B = typename A::Base;
	using E = typename A::Elem;
	using K = Kind<E>;

	static _FORCE_INLINE_ bool resolve(int64_t &r_index, int64_t p_count) {
		if (r_index < 0) {
			r_index += p_count;
		}
		return r_index >= 0 && r_index < p_count;
	}

	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		B &v = *Access::payload<B>(p_base);
		*r_valid = false;
		*r_oob = false;
		if (A::refuses_writes(v)) {
			*r_oob = true;
			return;
		}
		if (K::EXACT && p_value->get_type() != K::TYPE) {
			return;
		}
		if (!resolve(p_index, A::size(v))) {
			*r_oob = true;
			return;
		}
		E value;
		if (!K::from_checked(p_value, value)) {
			return;
		}
		A::set(v, p_index, value);
		*r_valid = true;
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		const B &v = *Access::payload<B>(p_base);
		if (!resolve(p_index, A::size(v))) {
			*r_oob = true;
			return;
		}
		K::to_checked(r_ret, A::get(v, p_index));
		*r_oob = false;
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		B &v = *Access::payload<B>(p_base);
		if (A::refuses_writes(v) || !resolve(p_index, A::size(v))) {
			*r_oob = true;
			return;
		}
		A::set(v, p_index, K::from_validated(p_value));
		*r_oob = false;
	}
	static void ptr_set(void *p_base, int64_t index, const void *p_value) {
		B &v = *static_cast<B *>(p_base);
		if (index < 0) {
			index += A::size(v);
		}
		SETGET_FAIL_INDEX(index, A::size(v), A::SIZE_TEXT);
		A::set(v, index, K::from_ptr(p_value));
	}
	static void ptr_get(const void *p_base, int64_t index, void *r_ret) {
		const B &v = *static_cast<const B *>(p_base);
		if (index < 0) {
			index += A::size(v);
		}
		SETGET_FAIL_INDEX(index, A::size(v), A::SIZE_TEXT);
		K::to_ptr(r_ret, A::get(v, index));
	}
};

// A character is read as a one-character String. Writing stores the first
// character of the value, or removes the character when the value is empty.
struct StringIndex {
	using Base = String;
	using Elem = String;
	static constexpr const char *SIZE_TEXT = "v.length()";
	static _FORCE_INLINE_ int64_t size(const String &p_base) { return p_base.length(); }
	static _FORCE_INLINE_ bool refuses_writes(const String &) { return false; }
	static String get(const String &p_base, int64_t p_index) {
		const char32_t c = p_base[(int)p_index];
		String ret;
		ret.append_utf32(Span<char32_t>(&c, 1));
		return ret;
	}
	static void set(String &p_base, int64_t p_index, const String &p_value) {
		if (p_value.is_empty()) {
			p_base = p_base.erase((int)p_index, 1);
		} else {
			p_base.set((int)p_index, p_value[0]);
		}
	}
};

// Writes go through Array::set, which applies the typed-array rules.
struct ArrayIndex {
	using Base = Array;
	using Elem = Variant;
	static constexpr const char *SIZE_TEXT = "v.size()";
	static _FORCE_INLINE_ int64_t size(const Array &p_base) { return p_base.size(); }
	static _FORCE_INLINE_ bool refuses_writes(const Array &p_base) { return p_base.is_read_only(); }
	static _FORCE_INLINE_ Variant get(const Array &p_base, int64_t p_index) { return p_base[(int)p_index]; }
	static _FORCE_INLINE_ void set(Array &p_base, int64_t p_index, const Variant &p_value) { p_base.set((int)p_index, p_value); }
};

template <typename E>
struct PackedIndex {
	using Base = Vector<E>;
	using Elem = E;
	static constexpr const char *SIZE_TEXT = "v.size()";
	static _FORCE_INLINE_ int64_t size(const Base &p_base) { return p_base.size(); }
	static _FORCE_INLINE_ bool refuses_writes(const Base &) { return false; }
	static _FORCE_INLINE_ E get(const Base &p_base, int64_t p_index) { return p_base[p_index]; }
	static _FORCE_INLINE_ void set(Base &p_base, int64_t p_index, const E &p_value) { p_base.set(p_index, p_value); }
};

// A Dictionary takes the index as an int key; an absent key is what counts
// as out of bounds, and a read-only dictionary reports its refusal so.
struct DictionaryIndexedOps {
	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		Dictionary &d = *Access::payload<Dictionary>(p_base);
		*r_valid = d.set(Variant(p_index), *p_value);
		*r_oob = d.is_read_only();
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		const Variant *ptr = Access::payload<Dictionary>(p_base)->getptr(Variant(p_index));
		if (ptr == nullptr) {
			*r_oob = true;
			return;
		}
		*r_ret = *ptr;
		*r_oob = false;
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Dictionary &d = *Access::payload<Dictionary>(p_base);
		d.set(Variant(p_index), *p_value);
		*r_oob = d.is_read_only();
	}
	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		static_cast<Dictionary *>(p_base)->set(Variant(p_index), *static_cast<const Variant *>(p_value));
	}
	static void ptr_get(const void *p_base, int64_t p_index, void *r_ret) {
		const Variant *ptr = static_cast<const Dictionary *>(p_base)->getptr(Variant(p_index));
		ERR_FAIL_NULL(ptr);
		*static_cast<Variant *>(r_ret) = *ptr;
	}
};

template <typename Ops, typename E>
void register_indexed(Variant::Type p_type, uint32_t p_usage = PROPERTY_USAGE_DEFAULT) {
	IndexedEntry &entry = indexed_entries[p_type];
	entry.setter = Ops::setter;
	entry.getter = Ops::getter;
	entry.validated_setter = Ops::validated_setter;
	entry.validated_getter = Ops::getter;
	entry.ptr_setter = Ops::ptr_set;
	entry.ptr_getter = Ops::ptr_get;
	entry.element_type = Kind<E>::TYPE;
	entry.element_usage = p_usage;
	entry.registered = true;
}

template <typename A>
void register_fixed() {
	register_indexed<FixedIndexedOps<A>, typename A::Elem>(type_of<typename A::Base>);
}

template <typename A>
void register_sequence(uint32_t p_usage = PROPERTY_USAGE_DEFAULT) {
	register_indexed<SequenceIndexedOps<A>, typename A::Elem>(type_of<typename A::Base>, p_usage);
}

void register_indexed_entries() {
	register_sequence<StringIndex>();

	register_fixed<ComponentIndex<Vector2, float, 2>>();
	register_fixed<ComponentIndex<Vector2i, int32_t, 2>>();
	register_fixed<ComponentIndex<Vector3, float, 3>>();
	register_fixed<ComponentIndex<Vector3i, int32_t, 3>>();
	register_fixed<ComponentIndex<Vector4, float, 4>>();
	register_fixed<ComponentIndex<Vector4i, int32_t, 4>>();
	register_fixed<ComponentIndex<Quaternion, float, 4>>();
	register_fixed<ComponentIndex<Color, float, 4>>();

	register_fixed<ColumnIndex<Transform2D, Vector2, 3>>();
	register_fixed<BasisColumnIndex>();
	register_fixed<ColumnIndex<Projection, Vector4, 4>>();

	register_sequence<ArrayIndex>(PROPERTY_USAGE_NIL_IS_VARIANT);
	register_indexed<DictionaryIndexedOps, Variant>(Variant::DICTIONARY);

	register_sequence<PackedIndex<uint8_t>>();
	register_sequence<PackedIndex<int32_t>>();
	register_sequence<PackedIndex<int64_t>>();
	register_sequence<PackedIndex<float>>();
	register_sequence<PackedIndex<double>>();
	register_sequence<PackedIndex<String>>();
	register_sequence<PackedIndex<Vector2>>();
	register_sequence<PackedIndex<Vector3>>();
	register_sequence<PackedIndex<Color>>();
	register_sequence<PackedIndex<Vector4>>();
}

// ---- The keyed table ----

struct KeyedEntry {
	Variant::ValidatedKeyedSetter validated_setter = nullptr;
	Variant::ValidatedKeyedGetter validated_getter = nullptr;
	Variant::ValidatedKeyedChecker validated_checker = nullptr;
	Variant::PTRKeyedSetter ptr_setter = nullptr;
	Variant::PTRKeyedGetter ptr_getter = nullptr;
	Variant::PTRKeyedChecker ptr_checker = nullptr;
	bool registered = false;
};

KeyedEntry keyed_entries[Variant::VARIANT_MAX];

struct DictionaryKeyedOps {
	static void validated_setter(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid) {
		*r_valid = Access::payload<Dictionary>(p_base)->set(*p_key, *p_value);
	}
	static void validated_getter(const Variant *p_base, const Variant *p_key, Variant *r_ret, bool *r_valid) {
		const Variant *ptr = Access::payload<Dictionary>(p_base)->getptr(*p_key);
		if (ptr == nullptr) {
			*r_valid = false;
			return;
		}
		*r_ret = *ptr;
		*r_valid = true;
	}
	static bool validated_checker(const Variant *p_base, const Variant *p_key, bool *r_valid) {
		*r_valid = true;
		return Access::payload<Dictionary>(p_base)->has(*p_key);
	}
	static void ptr_set(void *p_base, const Variant *p_key, const Variant *p_value) {
		static_cast<Dictionary *>(p_base)->set(*p_key, *p_value);
	}
	static void ptr_get(const void *p_base, const Variant *p_key, Variant *r_ret) {
		const Variant *ptr = static_cast<const Dictionary *>(p_base)->getptr(*p_key);
		ERR_FAIL_NULL(ptr);
		*r_ret = *ptr;
	}
	static bool ptr_has(const void *p_base, const Variant *p_key) {
		return static_cast<const Dictionary *>(p_base)->has(*p_key);
	}
};

// An Object is keyed by property name only (Object::set_by_key and
// get_by_key). The validated forms go through the live object, so a freed
// one counts as absent; the pointer forms receive the address of the object
// pointer.
Object *object_from_ptr(const void *p_base) {
	return p_base ? *static_cast<Object *const *>(p_base) : nullptr;
}

struct ObjectKeyedOps {
	static void validated_setter(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid) {
		Object *obj = p_base->get_live_object();
		if (obj == nullptr) {
			*r_valid = false;
			return;
		}
		obj->set_by_key(*p_key, *p_value, r_valid);
	}
	static void validated_getter(const Variant *p_base, const Variant *p_key, Variant *r_ret, bool *r_valid) {
		const Object *obj = p_base->get_live_object();
		if (obj == nullptr) {
			*r_valid = false;
			*r_ret = Variant();
			return;
		}
		*r_ret = obj->get_by_key(*p_key, r_valid);
	}
	static bool validated_checker(const Variant *p_base, const Variant *p_key, bool *r_valid) {
		const Object *obj = p_base->get_live_object();
		if (obj == nullptr) {
			*r_valid = false;
			return false;
		}
		*r_valid = true;
		bool found = false;
		obj->get_by_key(*p_key, &found);
		return found;
	}
	static void ptr_set(void *p_base, const Variant *p_key, const Variant *p_value) {
		Object *obj = object_from_ptr(p_base);
		ERR_FAIL_NULL(obj);
		obj->set_by_key(*p_key, *p_value);
	}
	static void ptr_get(const void *p_base, const Variant *p_key, Variant *r_ret) {
		const Object *obj = object_from_ptr(p_base);
		ERR_FAIL_NULL(obj);
		*r_ret = obj->get_by_key(*p_key);
	}
	static bool ptr_has(const void *p_base, const Variant *p_key) {
		const Object *obj = object_from_ptr(p_base);
		ERR_FAIL_NULL_V(obj, false);
		bool found = false;
		obj->get_by_key(*p_key, &found);
		return found;
	}
};

template <typename Ops>
void register_keyed(Variant::Type p_type) {
	KeyedEntry &entry = keyed_entries[p_type];
	entry.validated_setter = Ops::validated_setter;
	entry.validated_getter = Ops::validated_getter;
	entry.validated_checker = Ops::validated_checker;
	entry.ptr_setter = Ops::ptr_set;
	entry.ptr_getter = Ops::ptr_get;
	entry.ptr_checker = Ops::ptr_has;
	entry.registered = true;
}

void register_keyed_entries() {
	register_keyed<DictionaryKeyedOps>(Variant::DICTIONARY);
	register_keyed<ObjectKeyedOps>(Variant::OBJECT);
}

// A float key indexes by truncation toward zero. Values beyond the int64
// range saturate and NaN takes the most negative index, so that neither
// reaches an element.
int64_t float_key_to_index(double p_key) {
	if (std::isnan(p_key)) {
		return INT64_MIN;
	}
	return VariantNumbers::float_to_i64(p_key);
}

#undef SETGET_FAIL_INDEX

} // namespace

// ---- Registration ----

void Variant::register_access_tables() {
	register_named_members();
	register_indexed_entries();
	register_keyed_entries();
}

void Variant::clear_member_tables() {
	for (int i = 0; i < VARIANT_MAX; i++) {
		member_entries[i].clear();
		// A name releases its entry only while the name table exists.
		member_names[i].clear();
	}
}

// ---- Member queries ----

bool Variant::has_member(Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return find_member(p_type, p_member) != nullptr;
}

Variant::Type Variant::get_member_type(Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	const MemberEntry *entry = find_member(p_type, p_member);
	return entry ? entry->member_type : NIL;
}

void Variant::get_member_list(Type p_type, List<StringName> *r_members) {
	// A bad type number would read outside the tables.
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	for (const StringName &name : member_names[p_type]) {
		r_members->push_back(name);
	}
}

int Variant::get_member_count(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	return (int)member_names[p_type].size();
}

Variant::ValidatedSetter Variant::get_member_validated_setter(Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const MemberEntry *entry = find_member(p_type, p_member);
	return entry ? entry->validated_setter : nullptr;
}

Variant::ValidatedGetter Variant::get_member_validated_getter(Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const MemberEntry *entry = find_member(p_type, p_member);
	return entry ? entry->validated_getter : nullptr;
}

Variant::PTRSetter Variant::get_member_ptr_setter(Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const MemberEntry *entry = find_member(p_type, p_member);
	return entry ? entry->ptr_setter : nullptr;
}

Variant::PTRGetter Variant::get_member_ptr_getter(Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const MemberEntry *entry = find_member(p_type, p_member);
	return entry ? entry->ptr_getter : nullptr;
}

// ---- Indexed queries ----

bool Variant::has_indexing(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return indexed_entries[p_type].registered;
}

Variant::Type Variant::get_indexed_element_type(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	return indexed_entries[p_type].element_type;
}

uint32_t Variant::get_indexed_element_usage(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, PROPERTY_USAGE_DEFAULT);
	return indexed_entries[p_type].element_usage;
}

Variant::ValidatedIndexedSetter Variant::get_member_validated_indexed_setter(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return indexed_entries[p_type].validated_setter;
}

Variant::ValidatedIndexedGetter Variant::get_member_validated_indexed_getter(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return indexed_entries[p_type].validated_getter;
}

Variant::PTRIndexedSetter Variant::get_member_ptr_indexed_setter(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return indexed_entries[p_type].ptr_setter;
}

Variant::PTRIndexedGetter Variant::get_member_ptr_indexed_getter(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return indexed_entries[p_type].ptr_getter;
}

// ---- Keyed queries ----

bool Variant::is_keyed(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, false);
	return keyed_entries[p_type].registered;
}

Variant::ValidatedKeyedSetter Variant::get_member_validated_keyed_setter(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return keyed_entries[p_type].validated_setter;
}

Variant::ValidatedKeyedGetter Variant::get_member_validated_keyed_getter(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return keyed_entries[p_type].validated_getter;
}

Variant::ValidatedKeyedChecker Variant::get_member_validated_keyed_checker(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return keyed_entries[p_type].validated_checker;
}

Variant::PTRKeyedSetter Variant::get_member_ptr_keyed_setter(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return keyed_entries[p_type].ptr_setter;
}

Variant::PTRKeyedGetter Variant::get_member_ptr_keyed_getter(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return keyed_entries[p_type].ptr_getter;
}

Variant::PTRKeyedChecker Variant::get_member_ptr_keyed_checker(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return keyed_entries[p_type].ptr_checker;
}

// ---- Instance operations ----

void Variant::set_named(const StringName &p_member, const Variant &p_value, bool &r_valid) {
	if (!member_entries[type].is_empty()) {
		const MemberEntry *entry = find_member(type, p_member);
		if (entry == nullptr) {
			r_valid = false;
			return;
		}
		entry->setter(this, &p_value, r_valid);
		return;
	}

	switch (type) {
		case DICTIONARY:
			// Stored under a StringName key.
			r_valid = Access::payload<Dictionary>(this)->set(Variant(p_member), p_value);
			return;
		case OBJECT: {
			Object *obj = get_live_object();
			if (obj == nullptr) {
				r_valid = false;
				return;
			}
			obj->set(p_member, p_value, &r_valid);
			return;
		}
		default:
			r_valid = false;
			return;
	}
}

Variant Variant::get_named(const StringName &p_member, bool &r_valid) const {
	if (!member_entries[type].is_empty()) {
		const MemberEntry *entry = find_member(type, p_member);
		if (entry != nullptr) {
			Variant ret;
			entry->getter(this, &ret);
			r_valid = true;
			return ret;
		}
	}

	switch (type) {
		case DICTIONARY: {
			const Variant *ptr = Access::payload<Dictionary>(this)->getptr(Variant(p_member));
			if (ptr == nullptr) {
				r_valid = false;
				return Variant();
			}
			r_valid = true;
			return *ptr;
		}
		case OBJECT: {
			const Object *obj = get_live_object();
			if (obj == nullptr) {
				r_valid = false;
				return Variant("Instance base is null.");
			}
			return obj->get(p_member, &r_valid);
		}
		default:
			// A built-in method's name reads as a callable bound to a copy
			// of this value.
			if (Variant::has_builtin_method(type, p_member)) {
				r_valid = true;
				return Callable(memnew(VariantCallable(*this, p_member)));
			}
			r_valid = false;
			return Variant();
	}
}

void Variant::set_indexed(int64_t p_index, const Variant &p_value, bool &r_valid, bool &r_oob) {
	const IndexedEntry &entry = indexed_entries[type];
	if (!entry.registered) {
		r_valid = false;
		r_oob = false;
		return;
	}
	entry.setter(this, p_index, &p_value, &r_valid, &r_oob);
}

Variant Variant::get_indexed(int64_t p_index, bool &r_valid, bool &r_oob) const {
	const IndexedEntry &entry = indexed_entries[type];
	if (!entry.registered) {
		r_valid = false;
		r_oob = false;
		return Variant();
	}
	Variant ret;
	r_oob = false;
	entry.getter(this, p_index, &ret, &r_oob);
	r_valid = !r_oob;
	return ret;
}

void Variant::set_keyed(const Variant &p_key, const Variant &p_value, bool &r_valid) {
	const KeyedEntry &entry = keyed_entries[type];
	if (!entry.registered) {
		r_valid = false;
		return;
	}
	entry.validated_setter(this, &p_key, &p_value, &r_valid);
}

Variant Variant::get_keyed(const Variant &p_key, bool &r_valid) const {
	const KeyedEntry &entry = keyed_entries[type];
	if (!entry.registered) {
		r_valid = false;
		return Variant();
	}
	Variant ret;
	entry.validated_getter(this, &p_key, &ret, &r_valid);
	return ret;
}

bool Variant::has_key(const Variant &p_key, bool &r_valid) const {
	const KeyedEntry &entry = keyed_entries[type];
	if (!entry.registered) {
		r_valid = false;
		return false;
	}
	return entry.validated_checker(this, &p_key, &r_valid);
}

void Variant::set(const Variant &p_key, const Variant &p_value, bool *r_valid, AccessError *r_error) {
	if (r_error) {
		*r_error = ACCESS_OK;
	}

	if (type == DICTIONARY || type == OBJECT) {
		const KeyedEntry &entry = keyed_entries[type];
		bool ok = false;
		if (entry.registered) {
			entry.validated_setter(this, &p_key, &p_value, &ok);
		}
		if (r_valid) {
			*r_valid = ok;
			if (!ok && r_error) {
				*r_error = ACCESS_KEYED_FAILED;
			}
		}
		return;
	}

	bool ok = false;
	switch (p_key.type) {
		case INT:
		case FLOAT: {
			const IndexedEntry &entry = indexed_entries[type];
			if (entry.registered) {
				const int64_t index = p_key.type == INT ? p_key._data._int : float_key_to_index(p_key._data._float);
				bool oob = false;
				entry.setter(this, index, &p_value, &ok, &oob);
				if (oob) {
					ok = false;
					if (r_error) {
						*r_error = ACCESS_INDEX_OUT_OF_BOUNDS;
					}
				}
			}
		} break;
		case STRING: {
			const StringName name(*Access::payload<String>(&p_key));
			set_named(name, p_value, ok);
			if (!ok && r_error) {
				*r_error = ACCESS_NAMED_FAILED;
			}
		} break;
		case STRING_NAME: {
			set_named(*Access::payload<StringName>(&p_key), p_value, ok);
			if (!ok && r_error) {
				*r_error = ACCESS_NAMED_FAILED;
			}
		} break;
		default:
			break;
	}
	if (r_valid) {
		*r_valid = ok;
	}
}

Variant Variant::get(const Variant &p_key, bool *r_valid, AccessError *r_error) const {
	if (r_error) {
		*r_error = ACCESS_OK;
	}

	Variant ret;
	if (type == DICTIONARY || type == OBJECT) {
		const KeyedEntry &entry = keyed_entries[type];
		bool ok = false;
		if (entry.registered) {
			entry.validated_getter(this, &p_key, &ret, &ok);
		}
		if (r_valid) {
			*r_valid = ok;
			if (!ok && r_error) {
				*r_error = ACCESS_KEYED_FAILED;
			}
		}
		return ret;
	}

	bool ok = false;
	switch (p_key.type) {
		case INT:
		case FLOAT: {
			const IndexedEntry &entry = indexed_entries[type];
			if (entry.registered) {
				const int64_t index = p_key.type == INT ? p_key._data._int : float_key_to_index(p_key._data._float);
				bool oob = false;
				entry.getter(this, index, &ret, &oob);
				ok = !oob;
				if (oob && r_error) {
					*r_error = ACCESS_INDEX_OUT_OF_BOUNDS;
				}
			}
		} break;
		case STRING: {
			const StringName name(*Access::payload<String>(&p_key));
			ret = get_named(name, ok);
			if (!ok && r_error) {
				*r_error = ACCESS_NAMED_FAILED;
			}
		} break;
		case STRING_NAME: {
			ret = get_named(*Access::payload<StringName>(&p_key), ok);
			if (!ok && r_error) {
				*r_error = ACCESS_NAMED_FAILED;
			}
		} break;
		default:
			break;
	}
	if (r_valid) {
		*r_valid = ok;
	}
	return ret;
}
