#include "core/variant/variant_construct.h"

#include "core/object/method_info.h"

// One list per type, filled once at start-up and only read afterwards, from
// any thread, without locks. The lists live until the process exits.
static LocalVector<ConstructorRecord> construct_data[Variant::VARIANT_MAX];

void append_constructor_record(Variant::Type p_type, const ConstructorRecord &p_record) {
	construct_data[p_type].push_back(p_record);
}

// Registration, in type order; within a type the position in the list is the
// constructor index that scripts and extensions use, so the order is fixed.

void Variant::register_constructors() {
	add_constructor<VariantConstructNil>({});
	add_constructor<VariantConstructNilFromNil>({ "from" });

	add_constructor<VariantConstructNoArgs<bool>>({});
	add_constructor<VariantConstructor<bool, bool>>({ "from" });
	add_constructor<VariantConstructor<bool, int64_t>>({ "from" });
	add_constructor<VariantConstructor<bool, double>>({ "from" });

	add_constructor<VariantConstructNoArgs<int64_t>>({});
	add_constructor<VariantConstructor<int64_t, int64_t>>({ "from" });
	add_constructor<VariantConstructBuilt<VariantBuildIntFromFloat, int64_t, double>>({ "from" });
	add_constructor<VariantConstructor<int64_t, bool>>({ "from" });
	add_constructor<VariantConstructFromString<int64_t>>({ "from" });

	add_constructor<VariantConstructNoArgs<double>>({});
	add_constructor<VariantConstructor<double, double>>({ "from" });
	add_constructor<VariantConstructor<double, int64_t>>({ "from" });
	add_constructor<VariantConstructor<double, bool>>({ "from" });
	add_constructor<VariantConstructFromString<double>>({ "from" });

	add_constructor<VariantConstructNoArgs<String>>({});
	add_constructor<VariantConstructor<String, String>>({ "from" });
	add_constructor<VariantConstructor<String, StringName>>({ "from" });
	add_constructor<VariantConstructor<String, NodePath>>({ "from" });

	add_constructor<VariantConstructNoArgs<Vector2>>({});
	add_constructor<VariantConstructor<Vector2, Vector2>>({ "from" });
	add_constructor<VariantConstructor<Vector2, Vector2i>>({ "from" });
	add_constructor<VariantConstructor<Vector2, double, double>>({ "x", "y" });

	add_constructor<VariantConstructNoArgs<Vector2i>>({});
	add_constructor<VariantConstructor<Vector2i, Vector2i>>({ "from" });
	add_constructor<VariantConstructor<Vector2i, Vector2>>({ "from" });
	add_constructor<VariantConstructor<Vector2i, int64_t, int64_t>>({ "x", "y" });

	add_constructor<VariantConstructNoArgs<Rect2>>({});
	add_constructor<VariantConstructor<Rect2, Rect2>>({ "from" });
	add_constructor<VariantConstructor<Rect2, Rect2i>>({ "from" });
	add_constructor<VariantConstructor<Rect2, Vector2, Vector2>>({ "position", "size" });
	add_constructor<VariantConstructor<Rect2, double, double, double, double>>({ "x", "y", "width", "height" });

	add_constructor<VariantConstructNoArgs<Rect2i>>({});
	add_constructor<VariantConstructor<Rect2i, Rect2i>>({ "from" });
	add_constructor<VariantConstructor<Rect2i, Rect2>>({ "from" });
	add_constructor<VariantConstructor<Rect2i, Vector2i, Vector2i>>({ "position", "size" });
	add_constructor<VariantConstructor<Rect2i, int64_t, int64_t, int64_t, int64_t>>({ "x", "y", "width", "height" });

	add_constructor<VariantConstructNoArgs<Vector3>>({});
	add_constructor<VariantConstructor<Vector3, Vector3>>({ "from" });
	add_constructor<VariantConstructor<Vector3, Vector3i>>({ "from" });
	add_constructor<VariantConstructor<Vector3, double, double, double>>({ "x", "y", "z" });

	add_constructor<VariantConstructNoArgs<Vector3i>>({});
	add_constructor<VariantConstructor<Vector3i, Vector3i>>({ "from" });
	add_constructor<VariantConstructor<Vector3i, Vector3>>({ "from" });
	add_constructor<VariantConstructor<Vector3i, int64_t, int64_t, int64_t>>({ "x", "y", "z" });

	add_constructor<VariantConstructNoArgs<Vector4>>({});
	add_constructor<VariantConstructor<Vector4, Vector4>>({ "from" });
	add_constructor<VariantConstructor<Vector4, Vector4i>>({ "from" });
	add_constructor<VariantConstructor<Vector4, double, double, double, double>>({ "x", "y", "z", "w" });

	add_constructor<VariantConstructNoArgs<Vector4i>>({});
	add_constructor<VariantConstructor<Vector4i, Vector4i>>({ "from" });
	add_constructor<VariantConstructor<Vector4i, Vector4>>({ "from" });
	add_constructor<VariantConstructor<Vector4i, int64_t, int64_t, int64_t, int64_t>>({ "x", "y", "z", "w" });

	add_constructor<VariantConstructNoArgs<Transform2D>>({});
	add_constructor<VariantConstructor<Transform2D, Transform2D>>({ "from" });
	add_constructor<VariantConstructor<Transform2D, double, Vector2>>({ "rotation", "position" });
	add_constructor<VariantConstructor<Transform2D, double, Vector2, double, Vector2>>({ "rotation", "scale", "skew", "position" });
	add_constructor<VariantConstructor<Transform2D, Vector2, Vector2, Vector2>>({ "x_axis", "y_axis", "origin" });

	add_constructor<VariantConstructNoArgs<Plane>>({});
	add_constructor<VariantConstructor<Plane, Plane>>({ "from" });
	add_constructor<VariantConstructor<Plane, Vector3>>({ "normal" });
	add_constructor<VariantConstructor<Plane, Vector3, double>>({ "normal", "d" });
	add_constructor<VariantConstructor<Plane, Vector3, Vector3>>({ "normal", "point" });
	add_constructor<VariantConstructor<Plane, Vector3, Vector3, Vector3>>({ "point1", "point2", "point3" });
	add_constructor<VariantConstructor<Plane, double, double, double, double>>({ "a", "b", "c", "d" });

	add_constructor<VariantConstructNoArgs<Quaternion>>({});
	add_constructor<VariantConstructor<Quaternion, Quaternion>>({ "from" });
	add_constructor<VariantConstructor<Quaternion, Basis>>({ "from" });
	add_constructor<VariantConstructor<Quaternion, Vector3, double>>({ "axis", "angle" });
	add_constructor<VariantConstructor<Quaternion, Vector3, Vector3>>({ "arc_from", "arc_to" });
	add_constructor<VariantConstructor<Quaternion, double, double, double, double>>({ "x", "y", "z", "w" });

	add_constructor<VariantConstructNoArgs<::AABB>>({});
	add_constructor<VariantConstructor<::AABB, ::AABB>>({ "from" });
	add_constructor<VariantConstructor<::AABB, Vector3, Vector3>>({ "position", "size" });

	add_constructor<VariantConstructNoArgs<Basis>>({});
	add_constructor<VariantConstructor<Basis, Basis>>({ "from" });
	add_constructor<VariantConstructor<Basis, Quaternion>>({ "from" });
	add_constructor<VariantConstructor<Basis, Vector3, double>>({ "axis", "angle" });
	add_constructor<VariantConstructor<Basis, Vector3, Vector3, Vector3>>({ "x_axis", "y_axis", "z_axis" });

	add_constructor<VariantConstructNoArgs<Transform3D>>({});
	add_constructor<VariantConstructor<Transform3D, Transform3D>>({ "from" });
	add_constructor<VariantConstructor<Transform3D, Basis, Vector3>>({ "basis", "origin" });
	add_constructor<VariantConstructor<Transform3D, Vector3, Vector3, Vector3, Vector3>>({ "x_axis", "y_axis", "z_axis", "origin" });
	add_constructor<VariantConstructor<Transform3D, Projection>>({ "from" });

	add_constructor<VariantConstructNoArgs<Projection>>({});
	add_constructor<VariantConstructor<Projection, Projection>>({ "from" });
	add_constructor<VariantConstructor<Projection, Transform3D>>({ "from" });
	add_constructor<VariantConstructor<Projection, Vector4, Vector4, Vector4, Vector4>>({ "x_axis", "y_axis", "z_axis", "w_axis" });

	add_constructor<VariantConstructNoArgs<Color>>({});
	add_constructor<VariantConstructor<Color, Color>>({ "from" });
	add_constructor<VariantConstructor<Color, Color, double>>({ "from", "alpha" });
	add_constructor<VariantConstructor<Color, double, double, double>>({ "r", "g", "b" });
	add_constructor<VariantConstructor<Color, double, double, double, double>>({ "r", "g", "b", "a" });
	add_constructor<VariantConstructBuilt<VariantBuildColorFromCode, Color, String>>({ "code" });
	add_constructor<VariantConstructBuilt<VariantBuildColorFromCodeAndAlpha, Color, String, double>>({ "code", "alpha" });

	register_constructors_objects();
}

// Empties every list; the storage stays for a later registration.
void Variant::unregister_constructors() {
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		construct_data[i].clear();
	}
}

// The first constructor whose argument count matches and whose every argument
// passes the strict conversion test wins, so the list order decides between
// constructors that accept the same arguments.
void Variant::construct(Variant::Type p_type, Variant &r_base, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);

	const LocalVector<ConstructorRecord> &constructors = construct_data[p_type];
	for (uint32_t i = 0; i < constructors.size(); i++) {
		const ConstructorRecord &record = constructors[i];
		if (record.argument_count != p_argcount) {
			continue;
		}
		bool accepted = true;
		for (int j = 0; j < p_argcount; j++) {
			if (!Variant::can_convert_strict(p_args[j]->get_type(), record.get_argument_type(j))) {
				accepted = false;
				break;
			}
		}
		if (accepted) {
			record.construct(r_base, p_args, r_error);
			return;
		}
	}
	// The caller reports it; the result and the rest of the record stay.
	r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
}

int Variant::get_constructor_count(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	return (int)construct_data[p_type].size();
}

ValidatedConstructFunction Variant::get_validated_constructor(Variant::Type p_type, int p_constructor) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), nullptr);
	return construct_data[p_type][p_constructor].validated_construct;
}

PointerConstructFunction Variant::get_ptr_constructor(Variant::Type p_type, int p_constructor) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), nullptr);
	return construct_data[p_type][p_constructor].ptr_construct;
}

int Variant::get_constructor_argument_count(Variant::Type p_type, int p_constructor) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), -1);
	return construct_data[p_type][p_constructor].argument_count;
}

// The argument index goes to the constructor's own function unchecked: it
// answers for indexes past the last argument too.
Variant::Type Variant::get_constructor_argument_type(Variant::Type p_type, int p_constructor, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), Variant::VARIANT_MAX);
	return construct_data[p_type][p_constructor].get_argument_type(p_argument);
}

String Variant::get_constructor_argument_name(Variant::Type p_type, int p_constructor, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, String());
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), String());
	const Vector<String> &arg_names = construct_data[p_type][p_constructor].arg_names;
	ERR_FAIL_INDEX_V(p_argument, arg_names.size(), String());
	return arg_names[p_argument];
}

void Variant::get_constructor_list(Type p_type, List<MethodInfo> *r_list) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);

	MethodInfo mi;
	mi.name = get_type_name(p_type);
	mi.return_value.type = p_type;
	mi.flags = METHOD_FLAG_NORMAL;
	mi.id = 0;

	const int count = get_constructor_count(p_type);
	for (int i = 0; i < count; i++) {
		mi.arguments.clear();
		const int argument_count = get_constructor_argument_count(p_type, i);
		for (int j = 0; j < argument_count; j++) {
			PropertyInfo argument;
			argument.type = get_constructor_argument_type(p_type, i, j);
			argument.name = get_constructor_argument_name(p_type, i, j);
			mi.arguments.push_back(argument);
		}
		r_list->push_back(mi);
	}
}
