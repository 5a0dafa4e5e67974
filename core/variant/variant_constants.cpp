// Named constants and enumerations of the value types: Vector3.ZERO,
// Color.ALICE_BLUE, Vector3.Axis.AXIS_X and the like, as scripts, the
// extension interface and the API dump see them.

#include "core/variant/variant.h"

#include "core/templates/hash_map.h"
#include "core/templates/list.h"

#include <bit>
#include <limits>

namespace {

struct ConstantData {
	// Integer constants come first in every listing; no value type has one
	// today, but the queries read them all the same.
	HashMap<StringName, int64_t> value;
	List<StringName> value_order;
	HashMap<StringName, Variant> variant_values;
	List<StringName> variant_value_order;
};

struct EnumData {
	// Enumeration name to its members, both in registration order.
	HashMap<StringName, HashMap<StringName, int32_t>> value;
	// Member name to the enumeration that holds it.
	HashMap<StringName, StringName> value_to_enum;
};

ConstantData *constant_data = nullptr;
EnumData *enum_data = nullptr;

void add_axis_enum(Variant::Type p_type, int p_axes) {
	static const char *const names[4] = { "AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_W" };
	for (int i = 0; i < p_axes; i++) {
		Variant::add_enum_constant(p_type, "Axis", names[i], i);
	}
}

} // namespace

void Variant::add_variant_constant(int p_type, const StringName &p_constant_name, const Variant &p_constant_value) {
	constant_data[p_type].variant_values[p_constant_name] = p_constant_value;
	constant_data[p_type].variant_value_order.push_back(p_constant_name);
}

void Variant::add_enum_constant(int p_type, const StringName &p_enum_type_name, const StringName &p_enumeration_name, int32_t p_value) {
	// A member name must stay unambiguous within its type: scripts write it
	// after the type's name without the enumeration's.
	ERR_FAIL_COND(constant_data[p_type].value.has(p_enumeration_name));
	ERR_FAIL_COND(enum_data[p_type].value.has(p_enumeration_name));
	ERR_FAIL_COND(enum_data[p_type].value_to_enum.has(p_enumeration_name));

	HashMap<StringName, int32_t> *members = enum_data[p_type].value.getptr(p_enum_type_name);
	if (members == nullptr) {
		members = &enum_data[p_type].value.insert(p_enum_type_name, HashMap<StringName, int32_t>())->value;
	}
	(*members)[p_enumeration_name] = p_value;
	enum_data[p_type].value_to_enum[p_enumeration_name] = p_enum_type_name;
}

void Variant::register_builtin_constants() {
	constant_data = memnew_arr_template<ConstantData>(Variant::VARIANT_MAX);
	enum_data = memnew_arr_template<EnumData>(Variant::VARIANT_MAX);

	for (int i = 0; i < Color::get_named_color_count(); i++) {
		add_variant_constant(Variant::COLOR, StringName(Color::get_named_color_name(i)), Color::get_named_color(i));
	}

	const real_t inf = std::numeric_limits<real_t>::infinity();
	const int32_t int_min = std::numeric_limits<int32_t>::min();
	const int32_t int_max = std::numeric_limits<int32_t>::max();

	add_axis_enum(Variant::VECTOR3, 3);
	add_variant_constant(Variant::VECTOR3, "ZERO", Vector3(0, 0, 0));
	add_variant_constant(Variant::VECTOR3, "ONE", Vector3(1, 1, 1));
	add_variant_constant(Variant::VECTOR3, "INF", Vector3(inf, inf, inf));
	add_variant_constant(Variant::VECTOR3, "LEFT", Vector3(-1, 0, 0));
	add_variant_constant(Variant::VECTOR3, "RIGHT", Vector3(1, 0, 0));
	add_variant_constant(Variant::VECTOR3, "UP", Vector3(0, 1, 0));
	add_variant_constant(Variant::VECTOR3, "DOWN", Vector3(0, -1, 0));
	add_variant_constant(Variant::VECTOR3, "FORWARD", Vector3(0, 0, -1));
	add_variant_constant(Variant::VECTOR3, "BACK", Vector3(0, 0, 1));
	// A model faces +z: its left is the viewer's right.
	add_variant_constant(Variant::VECTOR3, "MODEL_LEFT", Vector3(1, 0, 0));
	add_variant_constant(Variant::VECTOR3, "MODEL_RIGHT", Vector3(-1, 0, 0));
	add_variant_constant(Variant::VECTOR3, "MODEL_TOP", Vector3(0, 1, 0));
	add_variant_constant(Variant::VECTOR3, "MODEL_BOTTOM", Vector3(0, -1, 0));
	add_variant_constant(Variant::VECTOR3, "MODEL_FRONT", Vector3(0, 0, 1));
	add_variant_constant(Variant::VECTOR3, "MODEL_REAR", Vector3(0, 0, -1));

	add_axis_enum(Variant::VECTOR4, 4);
	add_variant_constant(Variant::VECTOR4, "ZERO", Vector4(0, 0, 0, 0));
	add_variant_constant(Variant::VECTOR4, "ONE", Vector4(1, 1, 1, 1));
	add_variant_constant(Variant::VECTOR4, "INF", Vector4(inf, inf, inf, inf));

	add_axis_enum(Variant::VECTOR3I, 3);

	add_axis_enum(Variant::VECTOR4I, 4);
	add_variant_constant(Variant::VECTOR4I, "ZERO", Vector4i(0, 0, 0, 0));
	add_variant_constant(Variant::VECTOR4I, "ONE", Vector4i(1, 1, 1, 1));
	add_variant_constant(Variant::VECTOR4I, "MIN", Vector4i(int_min, int_min, int_min, int_min));
	add_variant_constant(Variant::VECTOR4I, "MAX", Vector4i(int_max, int_max, int_max, int_max));

	add_variant_constant(Variant::VECTOR3I, "ZERO", Vector3i(0, 0, 0));
	add_variant_constant(Variant::VECTOR3I, "ONE", Vector3i(1, 1, 1));
	add_variant_constant(Variant::VECTOR3I, "MIN", Vector3i(int_min, int_min, int_min));
	add_variant_constant(Variant::VECTOR3I, "MAX", Vector3i(int_max, int_max, int_max));
	add_variant_constant(Variant::VECTOR3I, "LEFT", Vector3i(-1, 0, 0));
	add_variant_constant(Variant::VECTOR3I, "RIGHT", Vector3i(1, 0, 0));
	add_variant_constant(Variant::VECTOR3I, "UP", Vector3i(0, 1, 0));
	add_variant_constant(Variant::VECTOR3I, "DOWN", Vector3i(0, -1, 0));
	add_variant_constant(Variant::VECTOR3I, "FORWARD", Vector3i(0, 0, -1));
	add_variant_constant(Variant::VECTOR3I, "BACK", Vector3i(0, 0, 1));

	add_axis_enum(Variant::VECTOR2, 2);
	add_axis_enum(Variant::VECTOR2I, 2);

	// The 2D y axis points down.
	add_variant_constant(Variant::VECTOR2, "ZERO", Vector2(0, 0));
	add_variant_constant(Variant::VECTOR2, "ONE", Vector2(1, 1));
	add_variant_constant(Variant::VECTOR2, "INF", Vector2(inf, inf));
	add_variant_constant(Variant::VECTOR2, "LEFT", Vector2(-1, 0));
	add_variant_constant(Variant::VECTOR2, "RIGHT", Vector2(1, 0));
	add_variant_constant(Variant::VECTOR2, "UP", Vector2(0, -1));
	add_variant_constant(Variant::VECTOR2, "DOWN", Vector2(0, 1));

	add_variant_constant(Variant::VECTOR2I, "ZERO", Vector2i(0, 0));
	add_variant_constant(Variant::VECTOR2I, "ONE", Vector2i(1, 1));
	add_variant_constant(Variant::VECTOR2I, "MIN", Vector2i(int_min, int_min));
	add_variant_constant(Variant::VECTOR2I, "MAX", Vector2i(int_max, int_max));
	add_variant_constant(Variant::VECTOR2I, "LEFT", Vector2i(-1, 0));
	add_variant_constant(Variant::VECTOR2I, "RIGHT", Vector2i(1, 0));
	add_variant_constant(Variant::VECTOR2I, "UP", Vector2i(0, -1));
	add_variant_constant(Variant::VECTOR2I, "DOWN", Vector2i(0, 1));

	add_variant_constant(Variant::TRANSFORM2D, "IDENTITY", Transform2D(Vector2(1, 0), Vector2(0, 1), Vector2(0, 0)));
	add_variant_constant(Variant::TRANSFORM2D, "FLIP_X", Transform2D(Vector2(-1, 0), Vector2(0, 1), Vector2(0, 0)));
	add_variant_constant(Variant::TRANSFORM2D, "FLIP_Y", Transform2D(Vector2(1, 0), Vector2(0, -1), Vector2(0, 0)));

	const Basis identity(1, 0, 0, 0, 1, 0, 0, 0, 1);
	const Basis flip_x(-1, 0, 0, 0, 1, 0, 0, 0, 1);
	const Basis flip_y(1, 0, 0, 0, -1, 0, 0, 0, 1);
	const Basis flip_z(1, 0, 0, 0, 1, 0, 0, 0, -1);

	add_variant_constant(Variant::TRANSFORM3D, "IDENTITY", Transform3D(identity, Vector3(0, 0, 0)));
	add_variant_constant(Variant::TRANSFORM3D, "FLIP_X", Transform3D(flip_x, Vector3(0, 0, 0)));
	add_variant_constant(Variant::TRANSFORM3D, "FLIP_Y", Transform3D(flip_y, Vector3(0, 0, 0)));
	add_variant_constant(Variant::TRANSFORM3D, "FLIP_Z", Transform3D(flip_z, Vector3(0, 0, 0)));

	add_variant_constant(Variant::BASIS, "IDENTITY", identity);
	add_variant_constant(Variant::BASIS, "FLIP_X", flip_x);
	add_variant_constant(Variant::BASIS, "FLIP_Y", flip_y);
	add_variant_constant(Variant::BASIS, "FLIP_Z", flip_z);

	add_variant_constant(Variant::PLANE, "PLANE_YZ", Plane(Vector3(1, 0, 0), 0));
	add_variant_constant(Variant::PLANE, "PLANE_XZ", Plane(Vector3(0, 1, 0), 0));
	add_variant_constant(Variant::PLANE, "PLANE_XY", Plane(Vector3(0, 0, 1), 0));

	add_variant_constant(Variant::QUATERNION, "IDENTITY", Quaternion(0, 0, 0, 1));

	add_enum_constant(Variant::PROJECTION, "Planes", "PLANE_NEAR", Projection::PLANE_NEAR);
	add_enum_constant(Variant::PROJECTION, "Planes", "PLANE_FAR", Projection::PLANE_FAR);
	add_enum_constant(Variant::PROJECTION, "Planes", "PLANE_LEFT", Projection::PLANE_LEFT);
	add_enum_constant(Variant::PROJECTION, "Planes", "PLANE_TOP", Projection::PLANE_TOP);
	add_enum_constant(Variant::PROJECTION, "Planes", "PLANE_RIGHT", Projection::PLANE_RIGHT);
	add_enum_constant(Variant::PROJECTION, "Planes", "PLANE_BOTTOM", Projection::PLANE_BOTTOM);

	// Spelled out rather than taken from the default constructor, so that
	// both stay what their names say whatever that constructor does.
	add_variant_constant(Variant::PROJECTION, "IDENTITY", Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)));
	add_variant_constant(Variant::PROJECTION, "ZERO", Projection(Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0)));
}

void Variant::unregister_builtin_constants() {
	memdelete_arr(constant_data);
	constant_data = nullptr;
	memdelete_arr(enum_data);
	enum_data = nullptr;
}

// Queries. The type is compared unsigned, so that a negative one is out of
// range as well and is printed as its unsigned value.

void Variant::get_constants_for_type(Variant::Type p_type_number, List<StringName> *p_constants) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX(p_type, Variant::VARIANT_MAX);
	const ConstantData &cd = constant_data[p_type];
	for (const StringName &name : cd.value_order) {
		p_constants->push_back(name);
	}
	for (const StringName &name : cd.variant_value_order) {
		p_constants->push_back(name);
	}
}

int Variant::get_constants_count_for_type(Variant::Type p_type_number) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	const ConstantData &cd = constant_data[p_type];
	return (int)(cd.value.size() + cd.variant_values.size());
}

bool Variant::has_constant(Variant::Type p_type_number, const StringName &p_value) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const ConstantData &cd = constant_data[p_type];
	return cd.value.has(p_value) || cd.variant_values.has(p_value);
}

Variant Variant::get_constant_value(Variant::Type p_type_number, const StringName &p_value, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const ConstantData &cd = constant_data[p_type];

	const int64_t *integer = cd.value.getptr(p_value);
	if (integer) {
		if (r_valid) {
			*r_valid = true;
		}
		return *integer;
	}
	const Variant *value = cd.variant_values.getptr(p_value);
	if (value) {
		if (r_valid) {
			*r_valid = true;
		}
		return *value;
	}
	return -1;
}

void Variant::get_enums_for_type(Variant::Type p_type_number, List<StringName> *p_enums) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX(p_type, Variant::VARIANT_MAX);
	for (const KeyValue<StringName, HashMap<StringName, int32_t>> &E : enum_data[p_type].value) {
		p_enums->push_back(E.key);
	}
}

void Variant::get_enumerations_for_enum(Variant::Type p_type_number, const StringName &p_enum_name, List<StringName> *p_enumerations) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX(p_type, Variant::VARIANT_MAX);
	const HashMap<StringName, int32_t> *members = enum_data[p_type].value.getptr(p_enum_name);
	if (members == nullptr) {
		return;
	}
	for (const KeyValue<StringName, int32_t> &E : *members) {
		p_enumerations->push_back(E.key);
	}
}

int Variant::get_enum_value(Variant::Type p_type_number, const StringName &p_enum_name, const StringName &p_enumeration, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	const HashMap<StringName, int32_t> *members = enum_data[p_type].value.getptr(p_enum_name);
	if (members == nullptr) {
		return -1;
	}
	const int32_t *value = members->getptr(p_enumeration);
	if (value == nullptr) {
		return -1;
	}
	if (r_valid) {
		*r_valid = true;
	}
	return *value;
}

bool Variant::has_enum(Variant::Type p_type_number, const StringName &p_enum_name) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return enum_data[p_type].value.has(p_enum_name);
}

StringName Variant::get_enum_for_enumeration(Variant::Type p_type_number, const StringName &p_enumeration) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, StringName());
	const StringName *name = enum_data[p_type].value_to_enum.getptr(p_enumeration);
	return name ? *name : StringName();
}
