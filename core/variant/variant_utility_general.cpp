#include "core/variant/variant_utility.h"

#include "core/error/error_list.h"
#include "core/io/marshalls.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/rid.h"
#include "core/variant/variant_parser.h"

// Types, conversion and text.

Variant VariantUtilityFunctions::weakref(const Variant &obj, Callable::CallError &r_error) {
	if (obj.get_type() == Variant::OBJECT) {
		r_error.error = Callable::CallError::CALL_OK;
		Ref<WeakRef> wref;
		wref.instantiate();
		// Only the id is kept: a freed object leaves the reference empty, and
		// a reference-counted one gains no lasting reference.
		Object *target = obj.get_live_object();
		if (target) {
			wref->set_target_object(target);
		}
		return Variant(wref.ptr());
	} else if (obj.get_type() == Variant::NIL) {
		r_error.error = Callable::CallError::CALL_OK;
		Ref<WeakRef> wref;
		wref.instantiate();
		return Variant(wref.ptr());
	}
	r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
	r_error.argument = 0;
	r_error.expected = Variant::OBJECT;
	return Variant();
}

int64_t VariantUtilityFunctions::_typeof(const Variant &obj) {
	return obj.get_type();
}

Variant VariantUtilityFunctions::type_convert(const Variant &p_variant, const int64_t p_type) {
	switch ((uint32_t)p_type) {
		case Variant::NIL:
			return Variant();
		case Variant::BOOL:
			return p_variant.booleanize();
		case Variant::INT:
			return p_variant.operator int64_t();
		case Variant::FLOAT:
			return p_variant.operator double();
		case Variant::STRING:
			return p_variant.operator String();
		case Variant::VECTOR2:
			return p_variant.operator Vector2();
		case Variant::VECTOR2I:
			return p_variant.operator Vector2i();
		case Variant::RECT2:
			return p_variant.operator Rect2();
		case Variant::RECT2I:
			return p_variant.operator Rect2i();
		case Variant::VECTOR3:
			return p_variant.operator Vector3();
		case Variant::VECTOR3I:
			return p_variant.operator Vector3i();
		case Variant::TRANSFORM2D:
			return p_variant.operator Transform2D();
		case Variant::VECTOR4:
			return p_variant.operator Vector4();
		case Variant::VECTOR4I:
			return p_variant.operator Vector4i();
		case Variant::PLANE:
			return p_variant.operator Plane();
		case Variant::QUATERNION:
			return p_variant.operator Quaternion();
		case Variant::AABB:
			return p_variant.operator ::AABB();
		case Variant::BASIS:
			return p_variant.operator Basis();
		case Variant::TRANSFORM3D:
			return p_variant.operator Transform3D();
		case Variant::PROJECTION:
			return p_variant.operator Projection();
		case Variant::COLOR:
			return p_variant.operator Color();
		case Variant::STRING_NAME:
			return p_variant.operator StringName();
		case Variant::NODE_PATH:
			return p_variant.operator NodePath();
		case Variant::RID:
			return p_variant.operator ::RID();
		case Variant::OBJECT:
			// A freed or null object, and every value that is no object,
			// give an Object value holding null.
			return Variant(p_variant.get_live_object());
		case Variant::CALLABLE:
			return p_variant.operator Callable();
		case Variant::SIGNAL:
			return p_variant.operator Signal();
		case Variant::DICTIONARY:
			return p_variant.operator Dictionary();
		case Variant::ARRAY:
			return p_variant.operator Array();
		case Variant::PACKED_BYTE_ARRAY:
			return p_variant.operator PackedByteArray();
		case Variant::PACKED_INT32_ARRAY:
			return p_variant.operator PackedInt32Array();
		case Variant::PACKED_INT64_ARRAY:
			return p_variant.operator PackedInt64Array();
		case Variant::PACKED_FLOAT32_ARRAY:
			return p_variant.operator PackedFloat32Array();
		case Variant::PACKED_FLOAT64_ARRAY:
			return p_variant.operator PackedFloat64Array();
		case Variant::PACKED_STRING_ARRAY:
			return p_variant.operator PackedStringArray();
		case Variant::PACKED_VECTOR2_ARRAY:
			return p_variant.operator PackedVector2Array();
		case Variant::PACKED_VECTOR3_ARRAY:
			return p_variant.operator PackedVector3Array();
		case Variant::PACKED_COLOR_ARRAY:
			return p_variant.operator PackedColorArray();
		case Variant::PACKED_VECTOR4_ARRAY:
			return p_variant.operator PackedVector4Array();
		case Variant::VARIANT_MAX:
			ERR_PRINT("Invalid type argument to type_convert(), use the TYPE_* constants. Returning the unconverted Variant.");
			break;
		default:
			break;
	}
	return p_variant;
}

String VariantUtilityFunctions::concat_argument_texts(const Variant **p_args, int p_arg_count) {
	String s;
	for (int i = 0; i < p_arg_count; i++) {
		s += p_args[i]->operator String();
	}
	return s;
}

String VariantUtilityFunctions::str(const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	if (p_arg_count < 1) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return String();
	}
	r_error.error = Callable::CallError::CALL_OK;
	return concat_argument_texts(p_args, p_arg_count);
}

String VariantUtilityFunctions::error_string(int64_t error) {
	const uint32_t code = (uint32_t)error;
	if (code >= (uint32_t)ERR_MAX) {
		return String("(invalid error code)");
	}
	return String(error_names[code]);
}

String VariantUtilityFunctions::type_string(int64_t p_type) {
	ERR_FAIL_INDEX_V_MSG((int)p_type, (int)Variant::VARIANT_MAX, "<invalid type>", "Invalid type argument to type_string(), use the TYPE_* constants.");
	return Variant::get_type_name((Variant::Type)p_type);
}

// Printing.

static String join_argument_texts(const Variant **p_args, int p_arg_count, const char *p_separator) {
	String s;
	for (int i = 0; i < p_arg_count; i++) {
		if (i > 0) {
			s += p_separator;
		}
		s += p_args[i]->operator String();
	}
	return s;
}

void VariantUtilityFunctions::print(const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	print_line_text(concat_argument_texts(p_args, p_arg_count));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::print_rich(const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	print_rich_text(concat_argument_texts(p_args, p_arg_count));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::printerr(const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	print_error_text(concat_argument_texts(p_args, p_arg_count));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::printt(const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	print_line_text(join_argument_texts(p_args, p_arg_count, "\t"));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::prints(const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	print_line_text(join_argument_texts(p_args, p_arg_count, " "));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::printraw(const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	print_raw_text(concat_argument_texts(p_args, p_arg_count));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::print_verbose(const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	// Tested before any text is built: a disabled verbose print converts
	// nothing.
	if (verbose_output_enabled()) {
		print_line_text(concat_argument_texts(p_args, p_arg_count));
	}
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::push_error(const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	if (p_arg_count < 1) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return;
	}
	ERR_PRINT(concat_argument_texts(p_args, p_arg_count));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::push_warning(const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	if (p_arg_count < 1) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return;
	}
	WARN_PRINT(concat_argument_texts(p_args, p_arg_count));
	r_error.error = Callable::CallError::CALL_OK;
}

// Text form.

String VariantUtilityFunctions::var_to_str(const Variant &p_var) {
	String vars;
	// The writer's Error is of no use here: what it wrote is the answer.
	VariantWriter::write_to_string(p_var, vars);
	return vars;
}

Variant VariantUtilityFunctions::str_to_var(const String &p_var) {
	VariantParser::StreamString ss;
	ss.text = p_var;

	String errs;
	int line;
	Variant ret;
	// A parse failure is not reported: the value is what the parser left.
	(void)VariantParser::read_single_value(&ss, ret, errs, line);
	return ret;
}

// Binary form. The first encoding pass only measures, so the array is
// allocated once at its final length.

static PackedByteArray encode_to_bytes(const Variant &p_var, bool p_full_objects) {
	int len;
	Error err = encode_variant(p_var, nullptr, len, p_full_objects);
	if (err != OK) {
		return PackedByteArray();
	}

	PackedByteArray barr;
	barr.resize(len);
	err = encode_variant(p_var, barr.ptrw(), len, p_full_objects);
	if (err != OK) {
		return PackedByteArray();
	}
	return barr;
}

static Variant decode_from_bytes(const PackedByteArray &p_arr, bool p_allow_objects) {
	Variant ret;
	const Error err = decode_variant(ret, p_arr.ptr(), p_arr.size(), nullptr, p_allow_objects);
	if (err != OK) {
		return Variant();
	}
	return ret;
}

PackedByteArray VariantUtilityFunctions::var_to_bytes(const Variant &p_var) {
	return encode_to_bytes(p_var, false);
}

Variant VariantUtilityFunctions::bytes_to_var(const PackedByteArray &p_arr) {
	return decode_from_bytes(p_arr, false);
}

PackedByteArray VariantUtilityFunctions::var_to_bytes_with_objects(const Variant &p_var) {
	return encode_to_bytes(p_var, true);
}

Variant VariantUtilityFunctions::bytes_to_var_with_objects(const PackedByteArray &p_arr) {
	return decode_from_bytes(p_arr, true);
}

int64_t VariantUtilityFunctions::hash(const Variant &p_arr) {
	return (int64_t)(uint64_t)p_arr.hash();
}

// Objects and resource ids.

Object *VariantUtilityFunctions::instance_from_id(int64_t p_id) {
	return ObjectDB::get_instance(ObjectID(p_id));
}

bool VariantUtilityFunctions::is_instance_id_valid(int64_t p_id) {
	return ObjectDB::get_instance(ObjectID(p_id)) != nullptr;
}

bool VariantUtilityFunctions::is_instance_valid(const Variant &p_instance) {
	if (p_instance.get_type() != Variant::OBJECT) {
		return false;
	}
	return p_instance.get_live_object() != nullptr;
}

uint64_t VariantUtilityFunctions::rid_allocate_id() {
	return rid_id_counter.increment();
}

RID VariantUtilityFunctions::rid_from_int64(uint64_t p_base) {
	return RID::from_uint64(p_base);
}

bool VariantUtilityFunctions::is_same(const Variant &p_a, const Variant &p_b) {
	return p_a.identity_equal(p_b);
}
