#include "core/variant/variant_destruct.h"

#include "core/error/error_macros.h"

// Written once at start-up and read from any thread afterwards, without locks.
static PointerDestructorFunction ptr_destructors[Variant::VARIANT_MAX] = {};

template <typename D>
static void _add_destructor(Variant::Type p_type) {
	ptr_destructors[p_type] = &D::ptr_destruct;
}

void Variant::register_destructors() {
	// A bare StringName and a Signal's name are released only while the name
	// table exists; their destructors already make that test.
	_add_destructor<VariantDestructCopyOnWrite<String>>(STRING);
	_add_destructor<VariantDestruct<StringName>>(STRING_NAME);
	_add_destructor<VariantDestruct<NodePath>>(NODE_PATH);
	_add_destructor<VariantDestruct<Callable>>(CALLABLE);
	_add_destructor<VariantDestruct<Signal>>(SIGNAL);
	_add_destructor<VariantDestruct<Dictionary>>(DICTIONARY);
	_add_destructor<VariantDestruct<Array>>(ARRAY);
	_add_destructor<VariantDestructCopyOnWrite<PackedByteArray>>(PACKED_BYTE_ARRAY);
	_add_destructor<VariantDestructCopyOnWrite<PackedInt32Array>>(PACKED_INT32_ARRAY);
	_add_destructor<VariantDestructCopyOnWrite<PackedInt64Array>>(PACKED_INT64_ARRAY);
	_add_destructor<VariantDestructCopyOnWrite<PackedFloat32Array>>(PACKED_FLOAT32_ARRAY);
	_add_destructor<VariantDestructCopyOnWrite<PackedFloat64Array>>(PACKED_FLOAT64_ARRAY);
	_add_destructor<VariantDestructCopyOnWrite<PackedStringArray>>(PACKED_STRING_ARRAY);
	_add_destructor<VariantDestructCopyOnWrite<PackedVector2Array>>(PACKED_VECTOR2_ARRAY);
	_add_destructor<VariantDestructCopyOnWrite<PackedVector3Array>>(PACKED_VECTOR3_ARRAY);
	_add_destructor<VariantDestructCopyOnWrite<PackedColorArray>>(PACKED_COLOR_ARRAY);
	_add_destructor<VariantDestructCopyOnWrite<PackedVector4Array>>(PACKED_VECTOR4_ARRAY);
}

void Variant::unregister_destructors() {
	// The entries stay: bare values may still be released during shutdown.
}

PointerDestructorFunction Variant::get_ptr_destructor(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return ptr_destructors[p_type];
}

bool Variant::has_destructor(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return ptr_destructors[p_type] != nullptr;
}
