#include "core/variant/variant_construct_objects.h"

template <typename E>
static void _add_packed_array_constructors() {
	add_constructor<VariantConstructPackedNoArgs<E>>({});
	add_constructor<VariantConstructPackedCopy<E>>({ "from" });
	add_constructor<VariantConstructPackedFromArray<E>>({ "from" });
}

// Registration, in type order from StringName on; within a type the position
// in the list is the constructor index, so the order is fixed.
void register_constructors_objects() {
	add_constructor<VariantConstructNoArgs<StringName>>({});
	add_constructor<VariantConstructor<StringName, StringName>>({ "from" });
	add_constructor<VariantConstructor<StringName, String>>({ "from" });

	add_constructor<VariantConstructNoArgs<NodePath>>({});
	add_constructor<VariantConstructor<NodePath, NodePath>>({ "from" });
	add_constructor<VariantConstructor<NodePath, String>>({ "from" });

	add_constructor<VariantConstructNoArgs<::RID>>({});
	add_constructor<VariantConstructor<::RID, ::RID>>({ "from" });

	add_constructor<VariantConstructNoObject>({});
	add_constructor<VariantConstructObjectCopy>({ "from" });
	add_constructor<VariantConstructObjectFromNil>({ "from" });

	add_constructor<VariantConstructNoArgs<Callable>>({});
	add_constructor<VariantConstructor<Callable, Callable>>({ "from" });
	add_constructor<VariantConstructObjectAndName<Callable>>({ "object", "method" });

	add_constructor<VariantConstructNoArgs<Signal>>({});
	add_constructor<VariantConstructor<Signal, Signal>>({ "from" });
	add_constructor<VariantConstructObjectAndName<Signal>>({ "object", "signal" });

	add_constructor<VariantConstructNoArgs<Dictionary>>({});
	add_constructor<VariantConstructor<Dictionary, Dictionary>>({ "from" });
	add_constructor<VariantConstructTypedDictionary>({ "base", "key_type", "key_class_name", "key_script", "value_type", "value_class_name", "value_script" });

	add_constructor<VariantConstructNoArgs<Array>>({});
	add_constructor<VariantConstructor<Array, Array>>({ "from" });
	add_constructor<VariantConstructTypedArray>({ "base", "type", "class_name", "script" });
	add_constructor<VariantConstructArrayFromPacked<uint8_t>>({ "from" });
	add_constructor<VariantConstructArrayFromPacked<int32_t>>({ "from" });
	add_constructor<VariantConstructArrayFromPacked<int64_t>>({ "from" });
	add_constructor<VariantConstructArrayFromPacked<float>>({ "from" });
	add_constructor<VariantConstructArrayFromPacked<double>>({ "from" });
	add_constructor<VariantConstructArrayFromPacked<String>>({ "from" });
	add_constructor<VariantConstructArrayFromPacked<Vector2>>({ "from" });
	add_constructor<VariantConstructArrayFromPacked<Vector3>>({ "from" });
	add_constructor<VariantConstructArrayFromPacked<Color>>({ "from" });
	add_constructor<VariantConstructArrayFromPacked<Vector4>>({ "from" });

	_add_packed_array_constructors<uint8_t>();
	_add_packed_array_constructors<int32_t>();
	_add_packed_array_constructors<int64_t>();
	_add_packed_array_constructors<float>();
	_add_packed_array_constructors<double>();
	_add_packed_array_constructors<String>();
	_add_packed_array_constructors<Vector2>();
	_add_packed_array_constructors<Vector3>();
	_add_packed_array_constructors<Color>();
	_add_packed_array_constructors<Vector4>();
}
