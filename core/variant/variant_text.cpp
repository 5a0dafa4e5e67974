#include "core/variant/variant.h"

#include "core/io/json.h"
#include "core/object/object.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_parser.h"

// Packed elements are written at the packed array's own depth: they hold no
// containers, so the depth cannot grow through them.
template <typename T>
static String _stringify_packed(const Vector<T> &p_array, int p_recursion_count) {
	String text = "[";
	const int size = p_array.size();
	const T *elements = p_array.ptr();
	for (int i = 0; i < size; i++) {
		if (i > 0) {
			text += ", ";
		}
		text += stringify_nested(Variant(elements[i]), p_recursion_count);
	}
	text += "]";
	return text;
}

template <typename T>
static String _stringify_packed_ref(Variant::PackedArrayRefBase *p_ref, int p_recursion_count) {
	// The copy holds one reference on the elements while they are read.
	const Vector<T> array = Variant::PackedArrayRef<T>::get_array(p_ref);
	return _stringify_packed(array, p_recursion_count);
}

static String _stringify_dictionary(const Dictionary &p_dictionary, int p_recursion_count) {
	// Every key and value is written before the text is put together.
	LocalVector<String> pairs;
	pairs.reserve((uint32_t)p_dictionary.size());
	for (const KeyValue<Variant, Variant> &entry : p_dictionary) {
		pairs.push_back(stringify_nested(entry.key, p_recursion_count + 1) + ": " + stringify_nested(entry.value, p_recursion_count + 1));
	}

	String text = "{ ";
	for (uint32_t i = 0; i < pairs.size(); i++) {
		if (i > 0) {
			text += ", ";
		}
		text += pairs[i];
	}
	text += " }";
	return text;
}

static String _stringify_array(const Array &p_array, int p_recursion_count) {
	String text = "[";
	const int size = p_array.size();
	for (int i = 0; i < size; i++) {
		if (i > 0) {
			text += ", ";
		}
		text += stringify_nested(p_array[i], p_recursion_count + 1);
	}
	text += "]";
	return text;
}

String Variant::stringify(int p_recursion_count) const {
	switch (type) {
		case NIL:
			return "<null>";
		case BOOL:
			return _data._bool ? "true" : "false";
		case INT:
			return String::num_int64(_data._int);
		case FLOAT:
			// Integral values keep a ".0" so that they still read as floats.
			return String::num_real(_data._float, true);
		case STRING:
			return *reinterpret_cast<const String *>(_data._mem);

		case VECTOR2:
			return reinterpret_cast<const Vector2 *>(_data._mem)->operator String();
		case VECTOR2I:
			return operator Vector2i().operator String();
		case RECT2:
			return reinterpret_cast<const Rect2 *>(_data._mem)->operator String();
		case RECT2I:
			return reinterpret_cast<const Rect2i *>(_data._mem)->operator String();
		case VECTOR3:
			return reinterpret_cast<const Vector3 *>(_data._mem)->operator String();
		case VECTOR3I:
			return reinterpret_cast<const Vector3i *>(_data._mem)->operator String();
		case TRANSFORM2D:
			return _data._transform2d->operator String();
		case VECTOR4:
			return reinterpret_cast<const Vector4 *>(_data._mem)->operator String();
		case VECTOR4I:
			return reinterpret_cast<const Vector4i *>(_data._mem)->operator String();
		case PLANE:
			return reinterpret_cast<const Plane *>(_data._mem)->operator String();
		case QUATERNION:
			return reinterpret_cast<const Quaternion *>(_data._mem)->operator String();
		case AABB:
			return _data._aabb->operator String();
		case BASIS:
			return _data._basis->operator String();
		case TRANSFORM3D:
			return operator Transform3D().operator String();
		case PROJECTION:
			return operator Projection().operator String();
		case COLOR:
			return operator Color().operator String();

		case STRING_NAME:
			return reinterpret_cast<const StringName *>(_data._mem)->operator String();
		case NODE_PATH:
			return reinterpret_cast<const NodePath *>(_data._mem)->operator String();
		case RID:
			return "RID(" + String::num_uint64(reinterpret_cast<const ::RID *>(_data._mem)->get_id()) + ")";

		case OBJECT: {
			const ObjectSlot &slot = _get_obj();
			if (slot.obj == nullptr) {
				return "<Object#null>";
			}
			// A reference-counted object is kept alive by this Variant.
			if (slot.id.is_ref_counted()) {
				return slot.obj->to_string();
			}
			Object *object = ObjectDB::get_instance(slot.id);
			if (object == nullptr) {
				return "<Freed Object>";
			}
			return object->to_string();
		}

		case CALLABLE:
			return reinterpret_cast<const Callable *>(_data._mem)->operator String();
		case SIGNAL:
			return reinterpret_cast<const Signal *>(_data._mem)->operator String();
		case DICTIONARY: {
			// A container that holds itself ends here.
			const int recursion_count = p_recursion_count;
			ERR_FAIL_COND_V_MSG(recursion_count > 100, "{ ... }", "Maximum dictionary recursion reached!");
			return _stringify_dictionary(*reinterpret_cast<const Dictionary *>(_data._mem), recursion_count);
		}
		case ARRAY: {
			const int recursion_count = p_recursion_count;
			ERR_FAIL_COND_V_MSG(recursion_count > 100, "[...]", "Maximum array recursion reached!");
			return _stringify_array(*reinterpret_cast<const Array *>(_data._mem), recursion_count);
		}

		case PACKED_BYTE_ARRAY:
			return _stringify_packed_ref<uint8_t>(_data.packed_array, p_recursion_count);
		case PACKED_INT32_ARRAY:
			return _stringify_packed_ref<int32_t>(_data.packed_array, p_recursion_count);
		case PACKED_INT64_ARRAY:
			return _stringify_packed_ref<int64_t>(_data.packed_array, p_recursion_count);
		case PACKED_FLOAT32_ARRAY:
			return _stringify_packed_ref<float>(_data.packed_array, p_recursion_count);
		case PACKED_FLOAT64_ARRAY:
			return _stringify_packed_ref<double>(_data.packed_array, p_recursion_count);
		case PACKED_STRING_ARRAY:
			return _stringify_packed_ref<String>(_data.packed_array, p_recursion_count);
		case PACKED_VECTOR2_ARRAY:
			return _stringify_packed_ref<Vector2>(_data.packed_array, p_recursion_count);
		case PACKED_VECTOR3_ARRAY:
			return _stringify_packed_ref<Vector3>(_data.packed_array, p_recursion_count);
		case PACKED_COLOR_ARRAY:
			return _stringify_packed_ref<Color>(_data.packed_array, p_recursion_count);
		case PACKED_VECTOR4_ARRAY:
			return _stringify_packed_ref<Vector4>(_data.packed_array, p_recursion_count);

		case VARIANT_MAX:
			break;
	}
	return String();
}

Variant::operator String() const {
	return stringify(0);
}

String Variant::to_json_text() const {
	return JSON::stringify(*this, "", true, false);
}

String Variant::to_constructor_text() const {
	// The text form as files hold it, readable back by the text parser.
	String text;
	VariantWriter::write_to_string(*this, text, nullptr, nullptr, true);
	return text;
}

String stringify_nested(const Variant &p_variant, int p_recursion_count) {
	String text = p_variant.stringify(p_recursion_count);
	switch (p_variant.get_type()) {
		case Variant::STRING:
			return "\"" + text.c_escape() + "\"";
		case Variant::STRING_NAME:
			return "&\"" + text.c_escape() + "\"";
		case Variant::NODE_PATH:
			return "^\"" + text.c_escape() + "\"";
		default:
			return text;
	}
}

String vformat_array(const String &p_text, const Array &p_args) {
	bool error = false;
	const String fmt = p_text.sprintf(Span<Variant>(p_args.begin(), p_args.size()), &error);
	ERR_FAIL_COND_V_MSG(error, String(), String("Formatting error in string \"") + p_text + "\": " + fmt + ".");
	return fmt;
}
