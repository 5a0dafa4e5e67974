#include "core/io/marshalls.h"

#include "core/error/error_macros.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/string/node_path.h"
#include "core/templates/list.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"

#include <climits>

void EncodedObjectAsID::_bind_methods() {
	ClassDB::bind_method(make_method_definition("set_object_id", "id"), &EncodedObjectAsID::set_object_id);
	ClassDB::bind_method(make_method_definition("get_object_id"), &EncodedObjectAsID::get_object_id);

	ClassDB::add_property(get_nrtype_static()->get_name(), PropertyInfo(Variant::INT, "object_id"), "set_object_id", "get_object_id");
}

void EncodedObjectAsID::set_object_id(ObjectID p_id) {
	id = p_id;
}

ObjectID EncodedObjectAsID::get_object_id() const {
	return id;
}

// Header word: the type number in the low byte, flags above it.
#define HEADER_TYPE_MASK 0xFF
// Int, float, the real-number math types and their packed arrays: 64-bit
// payload. Object: the payload is an instance id.
#define HEADER_DATA_FLAG_64 (1 << 16)
#define HEADER_DATA_FLAG_OBJECT_AS_ID (1 << 16)
// Array element type kind; Dictionary key type kind.
#define HEADER_DATA_FIELD_TYPED_ARRAY_MASK (0b11 << 16)
#define HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT 16
#define HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_MASK (0b11 << 16)
#define HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_SHIFT 16
// Dictionary value type kind.
#define HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_MASK (0b11 << 18)
#define HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT 18

enum ContainerTypeKind {
	CONTAINER_TYPE_KIND_NONE = 0,
	CONTAINER_TYPE_KIND_BUILTIN = 1,
	CONTAINER_TYPE_KIND_CLASS_NAME = 2,
	CONTAINER_TYPE_KIND_SCRIPT = 3,
};

// The bit 31 of Array and Dictionary counts is reserved.
#define CONTAINER_COUNT_MASK 0x7FFFFFFF
// The node-path layout marker in bit 31 of the name count.
#define NODE_PATH_NEW_FORMAT 0x80000000
#define NODE_PATH_FLAG_ABSOLUTE 1
#define NODE_PATH_FLAG_PROPERTY 2

namespace {

const StringName &encoded_object_as_id_name() {
	return EncodedObjectAsID::get_nrtype_static()->get_name();
}

bool is_script_path(const String &p_path) {
	return !p_path.is_empty() && p_path.begins_with("res://");
}

// The Script resource at a path. Without a resource loader to read files,
// the only script a path can name is one already registered in the resource
// cache under it, which is what a reuse-mode load would hand back.
bool script_exists(const String &p_path) {
	if (!resource_cache_has(p_path)) {
		return false;
	}
	const Ref<Resource> res = resource_cache_get_ref(p_path);
	return res.is_valid() && (res->get_kind_mask() & Object::KIND_SCRIPT);
}

Ref<Script> load_script(const String &p_path) {
	const Ref<Resource> res = resource_cache_get_ref(p_path);
	return Ref<Script>(dynamic_cast<Script *>(res.ptr()));
}

// The script held by a Variant, or null.
Script *script_of(const Variant &p_script) {
	if (p_script.get_type() != Variant::OBJECT) {
		return nullptr;
	}
	return dynamic_cast<Script *>(p_script.get_live_object());
}

uint32_t container_type_kind(const ContainerType &p_type, bool p_full_objects) {
	if (p_type.builtin_type == Variant::NIL) {
		return CONTAINER_TYPE_KIND_NONE;
	}
	if (script_of(p_type.script)) {
		return p_full_objects ? CONTAINER_TYPE_KIND_SCRIPT : CONTAINER_TYPE_KIND_CLASS_NAME;
	}
	if (p_type.class_name != StringName()) {
		return CONTAINER_TYPE_KIND_CLASS_NAME;
	}
	return CONTAINER_TYPE_KIND_BUILTIN;
}

// Reads p_count reals, 32-bit or (with p_wide) 64-bit; the caller has
// checked the length.
void read_reals(const uint8_t *p_buf, bool p_wide, real_t *r_out, int p_count) {
	for (int i = 0; i < p_count; i++) {
		if (p_wide) {
			r_out[i] = (real_t)decode_double(p_buf + i * 8);
		} else {
			r_out[i] = (real_t)decode_float(p_buf + i * 4);
		}
	}
}

void read_int32s(const uint8_t *p_buf, int32_t *r_out, int p_count) {
	for (int i = 0; i < p_count; i++) {
		r_out[i] = (int32_t)decode_uint32(p_buf + i * 4);
	}
}

// Writes p_count reals as float32 when a buffer is given; returns the size.
int write_reals(const real_t *p_values, int p_count, uint8_t *p_buf) {
	if (p_buf) {
		for (int i = 0; i < p_count; i++) {
			encode_float((float)p_values[i], p_buf + i * 4);
		}
	}
	return p_count * 4;
}

int write_int32s(const int32_t *p_values, int p_count, uint8_t *p_buf) {
	if (p_buf) {
		for (int i = 0; i < p_count; i++) {
			encode_uint32((uint32_t)p_values[i], p_buf + i * 4);
		}
	}
	return p_count * 4;
}

} // namespace

static Error _decode_string(const uint8_t *&buf, int &len, int *r_len, String &r_string) {
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);

	const int32_t strlen = (int32_t)decode_uint32(buf);
	const int32_t pad = strlen % 4 ? 4 - strlen % 4 : 0;
	buf += 4;
	len -= 4;

	// Take care of overflow when checking the bounds.
	ERR_FAIL_COND_V(strlen < 0 || strlen > 0x7FFFFFFF - pad, ERR_FILE_EOF);
	ERR_FAIL_COND_V(strlen + pad > len, ERR_FILE_EOF);

	String str;
	ERR_FAIL_COND_V(str.append_utf8((const char *)buf, strlen) != OK, ERR_INVALID_DATA);
	r_string = str;

	buf += strlen + pad;
	len -= strlen + pad;
	if (r_len) {
		*r_len += 4 + strlen + pad;
	}
	return OK;
}

static Error _decode_container_type(const uint8_t *&buf, int &len, int *r_len, bool p_allow_objects, uint32_t p_kind, ContainerType &r_type) {
	switch (p_kind) {
		case CONTAINER_TYPE_KIND_NONE: {
			return OK;
		}
		case CONTAINER_TYPE_KIND_BUILTIN: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			const uint32_t bt = decode_uint32(buf);
			buf += 4;
			len -= 4;
			if (r_len) {
				*r_len += 4;
			}
			ERR_FAIL_UNSIGNED_INDEX_V(bt, Variant::VARIANT_MAX, ERR_INVALID_DATA);
			r_type.builtin_type = Variant::Type(bt);
			if (!p_allow_objects && r_type.builtin_type == Variant::OBJECT) {
				r_type.class_name = encoded_object_as_id_name();
			}
			return OK;
		}
		case CONTAINER_TYPE_KIND_CLASS_NAME: {
			String str;
			const Error err = _decode_string(buf, len, r_len, str);
			if (err) {
				return err;
			}
			r_type.builtin_type = Variant::OBJECT;
			r_type.class_name = p_allow_objects ? StringName(str) : encoded_object_as_id_name();
			return OK;
		}
		case CONTAINER_TYPE_KIND_SCRIPT: {
			String path;
			const Error err = _decode_string(buf, len, r_len, path);
			if (err) {
				return err;
			}
			r_type.builtin_type = Variant::OBJECT;
			if (!p_allow_objects) {
				r_type.class_name = encoded_object_as_id_name();
				return OK;
			}
			ERR_FAIL_COND_V_MSG(!is_script_path(path) || !script_exists(path), ERR_INVALID_DATA, vformat("Invalid script path \"%s\".", path));
			const Ref<Script> script = load_script(path);
			ERR_FAIL_COND_V_MSG(script.is_null(), ERR_INVALID_DATA, vformat("Can't load script at path \"%s\".", path));
			r_type.script = Variant(script.ptr());
			r_type.class_name = script->get_instance_base_type();
			return OK;
		}
	}
	ERR_FAIL_V(ERR_INVALID_DATA);
}

// Reads a packed array of fixed-size elements: the signed count, then
// count elements of p_elem_size bytes each, converted by p_read.
template <typename T, typename ReadElement>
static Error _decode_packed_array(const uint8_t *buf, int len, int &r_consumed, int elem_size, Vector<T> &r_array, ReadElement p_read) {
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	const int32_t count = (int32_t)decode_uint32(buf);
	buf += 4;
	len -= 4;

	ERR_FAIL_COND_V(count < 0 || count > 2147483647 / elem_size, ERR_INVALID_DATA);
	ERR_FAIL_COND_V(count * elem_size > len, ERR_INVALID_DATA);

	Vector<T> data;
	if (count) {
		ERR_FAIL_COND_V(data.resize(count) != OK, ERR_OUT_OF_MEMORY);
		T *w = data.ptrw();
		for (int32_t i = 0; i < count; i++) {
			w[i] = p_read(buf + i * elem_size);
		}
	}
	r_array = data;
	r_consumed += 4 + count * elem_size;
	return OK;
}

Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_objects, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY, "Variant is too deep. Bailing.");

	const uint8_t *buf = p_buffer;
	int len = p_len;

	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);

	const uint32_t header = decode_uint32(buf);
	ERR_FAIL_COND_V((header & 0xFF) >= Variant::VARIANT_MAX, ERR_INVALID_DATA);

	buf += 4;
	len -= 4;
	int consumed = 4;

	const bool wide = (header & HEADER_DATA_FLAG_64) != 0;
	const int real_size = wide ? 8 : 4;

	switch (Variant::Type(header & HEADER_TYPE_MASK)) {
		case Variant::NIL: {
			r_variant = Variant();
		} break;
		case Variant::BOOL: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			r_variant = decode_uint32(buf) != 0;
			consumed += 4;
		} break;
		case Variant::INT: {
			if (wide) {
				ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
				r_variant = (int64_t)decode_uint64(buf);
				consumed += 8;
			} else {
				ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
				r_variant = (int64_t)(int32_t)decode_uint32(buf);
				consumed += 4;
			}
		} break;
		case Variant::FLOAT: {
			if (wide) {
				ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
				r_variant = decode_double(buf);
				consumed += 8;
			} else {
				ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
				r_variant = (double)decode_float(buf);
				consumed += 4;
			}
		} break;
		case Variant::STRING: {
			String str;
			const Error err = _decode_string(buf, len, &consumed, str);
			if (err) {
				return err;
			}
			r_variant = str;
		} break;

		// Math types.
		case Variant::VECTOR2: {
			ERR_FAIL_COND_V(len < real_size * 2, ERR_INVALID_DATA);
			Vector2 val;
			read_reals(buf, wide, val.coord, 2);
			r_variant = val;
			consumed += real_size * 2;
		} break;
		case Variant::VECTOR2I: {
			ERR_FAIL_COND_V(len < 4 * 2, ERR_INVALID_DATA);
			Vector2i val;
			read_int32s(buf, val.coord, 2);
			r_variant = val;
			consumed += 4 * 2;
		} break;
		case Variant::RECT2: {
			ERR_FAIL_COND_V(len < real_size * 4, ERR_INVALID_DATA);
			real_t v[4];
			read_reals(buf, wide, v, 4);
			r_variant = Rect2(v[0], v[1], v[2], v[3]);
			consumed += real_size * 4;
		} break;
		case Variant::RECT2I: {
			ERR_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			int32_t v[4];
			read_int32s(buf, v, 4);
			r_variant = Rect2i(v[0], v[1], v[2], v[3]);
			consumed += 4 * 4;
		} break;
		case Variant::VECTOR3: {
			ERR_FAIL_COND_V(len < real_size * 3, ERR_INVALID_DATA);
			Vector3 val;
			read_reals(buf, wide, val.coord, 3);
			r_variant = val;
			consumed += real_size * 3;
		} break;
		case Variant::VECTOR3I: {
			ERR_FAIL_COND_V(len < 4 * 3, ERR_INVALID_DATA);
			Vector3i val;
			read_int32s(buf, val.coord, 3);
			r_variant = val;
			consumed += 4 * 3;
		} break;
		case Variant::TRANSFORM2D: {
			ERR_FAIL_COND_V(len < real_size * 6, ERR_INVALID_DATA);
			real_t v[6];
			read_reals(buf, wide, v, 6);
			Transform2D val;
			for (int i = 0; i < 3; i++) {
				val.columns[i] = Vector2(v[i * 2 + 0], v[i * 2 + 1]);
			}
			r_variant = val;
			consumed += real_size * 6;
		} break;
		case Variant::VECTOR4: {
			ERR_FAIL_COND_V(len < real_size * 4, ERR_INVALID_DATA);
			Vector4 val;
			read_reals(buf, wide, val.coord, 4);
			r_variant = val;
			consumed += real_size * 4;
		} break;
		case Variant::VECTOR4I: {
			ERR_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			Vector4i val;
			read_int32s(buf, val.coord, 4);
			r_variant = val;
			consumed += 4 * 4;
		} break;
		case Variant::PLANE: {
			ERR_FAIL_COND_V(len < real_size * 4, ERR_INVALID_DATA);
			real_t v[4];
			read_reals(buf, wide, v, 4);
			r_variant = Plane(v[0], v[1], v[2], v[3]);
			consumed += real_size * 4;
		} break;
		case Variant::QUATERNION: {
			ERR_FAIL_COND_V(len < real_size * 4, ERR_INVALID_DATA);
			real_t v[4];
			read_reals(buf, wide, v, 4);
			r_variant = Quaternion(v[0], v[1], v[2], v[3]);
			consumed += real_size * 4;
		} break;
		case Variant::AABB: {
			ERR_FAIL_COND_V(len < real_size * 6, ERR_INVALID_DATA);
			real_t v[6];
			read_reals(buf, wide, v, 6);
			r_variant = ::AABB(Vector3(v[0], v[1], v[2]), Vector3(v[3], v[4], v[5]));
			consumed += real_size * 6;
		} break;
		case Variant::BASIS: {
			ERR_FAIL_COND_V(len < real_size * 9, ERR_INVALID_DATA);
			real_t v[9];
			read_reals(buf, wide, v, 9);
			Basis val;
			for (int i = 0; i < 3; i++) {
				val.rows[i] = Vector3(v[i * 3 + 0], v[i * 3 + 1], v[i * 3 + 2]);
			}
			r_variant = val;
			consumed += real_size * 9;
		} break;
		case Variant::TRANSFORM3D: {
			ERR_FAIL_COND_V(len < real_size * 12, ERR_INVALID_DATA);
			real_t v[12];
			read_reals(buf, wide, v, 12);
			Transform3D val;
			for (int i = 0; i < 3; i++) {
				val.basis.rows[i] = Vector3(v[i * 3 + 0], v[i * 3 + 1], v[i * 3 + 2]);
			}
			val.origin = Vector3(v[9], v[10], v[11]);
			r_variant = val;
			consumed += real_size * 12;
		} break;
		case Variant::PROJECTION: {
			ERR_FAIL_COND_V(len < real_size * 16, ERR_INVALID_DATA);
			real_t v[16];
			read_reals(buf, wide, v, 16);
			Projection val;
			for (int i = 0; i < 4; i++) {
				val.columns[i] = Vector4(v[i * 4 + 0], v[i * 4 + 1], v[i * 4 + 2], v[i * 4 + 3]);
			}
			r_variant = val;
			consumed += real_size * 16;
		} break;

		// Misc types.
		case Variant::COLOR: {
			ERR_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			r_variant = Color(decode_float(buf), decode_float(buf + 4), decode_float(buf + 8), decode_float(buf + 12));
			consumed += 4 * 4;
		} break;
		case Variant::STRING_NAME: {
			String str;
			const Error err = _decode_string(buf, len, &consumed, str);
			if (err) {
				return err;
			}
			r_variant = StringName(str);
		} break;
		case Variant::NODE_PATH: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			const uint32_t strlen = decode_uint32(buf);
			if (!(strlen & NODE_PATH_NEW_FORMAT)) {
				// The layout before the name and subname counts is not read.
				ERR_FAIL_V(ERR_INVALID_DATA);
			}
			ERR_FAIL_COND_V(len < 12, ERR_INVALID_DATA);

			const uint32_t namecount = strlen & CONTAINER_COUNT_MASK;
			uint32_t subnamecount = decode_uint32(buf + 4);
			const uint32_t np_flags = decode_uint32(buf + 8) & 0xFF;
			if (np_flags & NODE_PATH_FLAG_PROPERTY) {
				// The old form kept the property apart from the subnames.
				subnamecount++;
			}
			buf += 12;
			len -= 12;
			consumed += 12;

			// Every string read consumes at least its length word, so a count
			// beyond the input ends at the first string that is not there.
			const uint64_t total = (uint64_t)namecount + subnamecount;
			Vector<StringName> names;
			Vector<StringName> subnames;
			for (uint64_t i = 0; i < total; i++) {
				String str;
				const Error err = _decode_string(buf, len, &consumed, str);
				if (err) {
					return err;
				}
				if (i < namecount) {
					names.push_back(str);
				} else {
					subnames.push_back(str);
				}
			}
			r_variant = NodePath(names, subnames, np_flags & NODE_PATH_FLAG_ABSOLUTE);
		} break;
		case Variant::RID: {
			ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
			r_variant = ::RID::from_uint64(decode_uint64(buf));
			consumed += 8;
		} break;
		case Variant::OBJECT: {
			if (header & HEADER_DATA_FLAG_OBJECT_AS_ID) {
				// An id travels whether or not objects are allowed: the
				// receiver gets a placeholder, never the object.
				ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
				const ObjectID val = ObjectID(decode_uint64(buf));
				consumed += 8;

				if (val.is_null()) {
					r_variant = Variant((Object *)nullptr);
				} else {
					Ref<EncodedObjectAsID> obj_as_id;
					obj_as_id.instantiate();
					obj_as_id->set_object_id(val);
					r_variant = Variant(obj_as_id.ptr());
				}
				break;
			}

			ERR_FAIL_COND_V(!p_allow_objects, ERR_UNAUTHORIZED);

			String str;
			Error err = _decode_string(buf, len, &consumed, str);
			if (err) {
				return err;
			}

			if (str.is_empty()) {
				r_variant = Variant((Object *)nullptr);
				break;
			}

			ERR_FAIL_COND_V(!ClassDB::can_instantiate(str), ERR_INVALID_DATA);

			Object *obj = ClassDB::instantiate(str);
			ERR_FAIL_NULL_V(obj, ERR_UNAVAILABLE);

			// A reference-counted object lives through this reference; any
			// other object is freed here when decoding fails part-way.
			Ref<RefCounted> ref;
			if (obj->is_ref_counted()) {
				ref = Ref<RefCounted>(static_cast<RefCounted *>(obj));
			}
			auto discard = [&]() {
				if (ref.is_null()) {
					memdelete(obj);
				}
			};

			if (len < 4) {
				discard();
				ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			}
			const int32_t count = (int32_t)decode_uint32(buf);
			buf += 4;
			len -= 4;
			consumed += 4;

			for (int32_t i = 0; i < count; i++) {
				String name;
				err = _decode_string(buf, len, &consumed, name);
				if (err) {
					discard();
					return err;
				}

				Variant value;
				int used = 0;
				err = decode_variant(value, buf, len, &used, true, p_depth + 1);
				if (err) {
					discard();
					return err;
				}
				buf += used;
				len -= used;
				consumed += used;

				if (name != "script" || value.get_type() == Variant::NIL) {
					obj->set(name, value);
					continue;
				}

				if (value.get_type() != Variant::STRING) {
					discard();
					ERR_FAIL_V_MSG(ERR_INVALID_DATA, "Invalid value for \"script\" property, expected script path as String.");
				}
				const String path = value;
				if (!is_script_path(path) || !script_exists(path)) {
					discard();
					ERR_FAIL_V_MSG(ERR_INVALID_DATA, vformat("Invalid script path \"%s\".", path));
				}
				const Ref<Script> script = load_script(path);
				if (script.is_null()) {
					discard();
					ERR_FAIL_V_MSG(ERR_INVALID_DATA, vformat("Can't load script at path \"%s\".", path));
				}
				obj->set_script(Variant(script.ptr()));
			}

			r_variant = Variant(obj);
		} break;
		case Variant::CALLABLE: {
			r_variant = Callable();
		} break;
		case Variant::SIGNAL: {
			String name;
			const Error err = _decode_string(buf, len, &consumed, name);
			if (err) {
				return err;
			}
			ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
			const ObjectID id = ObjectID(decode_uint64(buf));
			consumed += 8;
			r_variant = Signal(id, StringName(name));
		} break;
		case Variant::DICTIONARY: {
			ContainerType key_type;
			ContainerType value_type;
			Error err = _decode_container_type(buf, len, &consumed, p_allow_objects, (header & HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_MASK) >> HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_SHIFT, key_type);
			if (err) {
				return err;
			}
			err = _decode_container_type(buf, len, &consumed, p_allow_objects, (header & HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_MASK) >> HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT, value_type);
			if (err) {
				return err;
			}

			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			const uint32_t count = decode_uint32(buf) & CONTAINER_COUNT_MASK;
			buf += 4;
			len -= 4;
			consumed += 4;

			Dictionary dict;
			if (key_type.builtin_type != Variant::NIL || value_type.builtin_type != Variant::NIL) {
				dict.set_typed(key_type, value_type);
			}

			for (uint32_t i = 0; i < count; i++) {
				Variant key, value;
				int used = 0;
				err = decode_variant(key, buf, len, &used, p_allow_objects, p_depth + 1);
				ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
				buf += used;
				len -= used;
				consumed += used;

				err = decode_variant(value, buf, len, &used, p_allow_objects, p_depth + 1);
				ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
				buf += used;
				len -= used;
				consumed += used;

				dict[key] = value;
			}
			r_variant = dict;
		} break;
		case Variant::ARRAY: {
			ContainerType element_type;
			Error err = _decode_container_type(buf, len, &consumed, p_allow_objects, (header & HEADER_DATA_FIELD_TYPED_ARRAY_MASK) >> HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT, element_type);
			if (err) {
				return err;
			}

			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			const uint32_t count = decode_uint32(buf) & CONTAINER_COUNT_MASK;
			buf += 4;
			len -= 4;
			consumed += 4;

			Array array;
			if (element_type.builtin_type != Variant::NIL) {
				array.set_typed(element_type);
			}

			for (uint32_t i = 0; i < count; i++) {
				Variant value;
				int used = 0;
				err = decode_variant(value, buf, len, &used, p_allow_objects, p_depth + 1);
				ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
				buf += used;
				len -= used;
				consumed += used;

				array.push_back(value);
			}
			r_variant = array;
		} break;

		// Packed arrays.
		case Variant::PACKED_BYTE_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			const int32_t count = (int32_t)decode_uint32(buf);
			buf += 4;
			len -= 4;
			ERR_FAIL_COND_V(count < 0 || count > len, ERR_INVALID_DATA);

			PackedByteArray data;
			if (count) {
				ERR_FAIL_COND_V(data.resize(count) != OK, ERR_OUT_OF_MEMORY);
				memcpy(data.ptrw(), buf, count);
			}
			r_variant = data;
			// The padding counts even when the input ends before it.
			consumed += 4 + count + (count % 4 ? 4 - count % 4 : 0);
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			PackedInt32Array data;
			const Error err = _decode_packed_array(buf, len, consumed, 4, data, [](const uint8_t *p) { return (int32_t)decode_uint32(p); });
			if (err) {
				return err;
			}
			r_variant = data;
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			PackedInt64Array data;
			const Error err = _decode_packed_array(buf, len, consumed, 8, data, [](const uint8_t *p) { return (int64_t)decode_uint64(p); });
			if (err) {
				return err;
			}
			r_variant = data;
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			PackedFloat32Array data;
			const Error err = _decode_packed_array(buf, len, consumed, 4, data, [](const uint8_t *p) { return decode_float(p); });
			if (err) {
				return err;
			}
			r_variant = data;
		} break;
		case Variant::PACKED_FLOAT64_ARRAY: {
			PackedFloat64Array data;
			const Error err = _decode_packed_array(buf, len, consumed, 8, data, [](const uint8_t *p) { return decode_double(p); });
			if (err) {
				return err;
			}
			r_variant = data;
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			const int32_t count = (int32_t)decode_uint32(buf);
			buf += 4;
			len -= 4;
			consumed += 4;

			PackedStringArray strings;
			for (int32_t i = 0; i < count; i++) {
				String str;
				const Error err = _decode_string(buf, len, &consumed, str);
				if (err) {
					return err;
				}
				strings.push_back(str);
			}
			r_variant = strings;
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			PackedVector2Array data;
			const Error err = _decode_packed_array(buf, len, consumed, real_size * 2, data, [wide](const uint8_t *p) {
				Vector2 v;
				read_reals(p, wide, v.coord, 2);
				return v;
			});
			if (err) {
				return err;
			}
			r_variant = data;
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			PackedVector3Array data;
			const Error err = _decode_packed_array(buf, len, consumed, real_size * 3, data, [wide](const uint8_t *p) {
				Vector3 v;
				read_reals(p, wide, v.coord, 3);
				return v;
			});
			if (err) {
				return err;
			}
			r_variant = data;
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			PackedColorArray data;
			const Error err = _decode_packed_array(buf, len, consumed, 16, data, [](const uint8_t *p) {
				return Color(decode_float(p), decode_float(p + 4), decode_float(p + 8), decode_float(p + 12));
			});
			if (err) {
				return err;
			}
			r_variant = data;
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			PackedVector4Array data;
			const Error err = _decode_packed_array(buf, len, consumed, real_size * 4, data, [wide](const uint8_t *p) {
				Vector4 v;
				read_reals(p, wide, v.coord, 4);
				return v;
			});
			if (err) {
				return err;
			}
			r_variant = data;
		} break;
		default: {
			ERR_FAIL_V(ERR_BUG);
		}
	}

	if (r_len) {
		*r_len = consumed;
	}
	return OK;
}

static void _write_string(const String &p_string, uint8_t *&buf, int &r_len) {
	const CharBuffer utf8 = p_string.to_utf8();
	if (buf) {
		encode_uint32(utf8.length(), buf);
		buf += 4;
		memcpy(buf, utf8.get_data(), utf8.length());
		buf += utf8.length();
	}

	r_len += 4 + utf8.length();
	while (r_len % 4) {
		r_len++; // Pad.
		if (buf) {
			*(buf++) = 0;
		}
	}
}

static Error _encode_container_type(const ContainerType &p_type, uint8_t *&buf, int &r_len, bool p_full_objects) {
	if (p_type.builtin_type == Variant::NIL) {
		return OK;
	}
	const Script *script = script_of(p_type.script);
	if (script) {
		if (p_full_objects) {
			const String path = script->get_path();
			ERR_FAIL_COND_V_MSG(!is_script_path(path), ERR_UNAVAILABLE, "Failed to encode a path to a custom script for a container type.");
			_write_string(path, buf, r_len);
		} else {
			_write_string(encoded_object_as_id_name(), buf, r_len);
		}
	} else if (p_type.class_name != StringName()) {
		_write_string(p_full_objects ? String(p_type.class_name) : String(encoded_object_as_id_name()), buf, r_len);
	} else {
		if (buf) {
			encode_uint32(p_type.builtin_type, buf);
			buf += 4;
		}
		r_len += 4;
	}
	return OK;
}

// Writes a packed array of fixed-size elements: the count, then each
// element through p_write, which returns the bytes it writes.
template <typename T, typename WriteElement>
static void _encode_packed_array(const Vector<T> &p_data, int p_elem_size, uint8_t *&buf, int &r_len, WriteElement p_write) {
	const int count = p_data.size();
	if (buf) {
		encode_uint32(count, buf);
		buf += 4;
		const T *r = p_data.ptr();
		for (int i = 0; i < count; i++) {
			p_write(r[i], buf);
			buf += p_elem_size;
		}
	}
	r_len += 4 + count * p_elem_size;
}

Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool p_full_objects, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY, "Potential infinite recursion detected. Bailing.");

	uint8_t *buf = r_buffer;
	r_len = 0;

	uint32_t header = p_variant.get_type();

	switch (p_variant.get_type()) {
		case Variant::INT: {
			const int64_t val = p_variant;
			if (val > (int64_t)INT_MAX || val < (int64_t)INT_MIN) {
				header |= HEADER_DATA_FLAG_64;
			}
		} break;
		case Variant::FLOAT: {
			const double d = p_variant;
			const float f = (float)d;
			// A NaN never compares equal, so it always goes as a double.
			if (double(f) != d) {
				header |= HEADER_DATA_FLAG_64;
			}
		} break;
		case Variant::OBJECT: {
			// A freed object is sent as Nil.
			if (!p_variant.get_live_object()) {
				if (buf) {
					encode_uint32(Variant::NIL, buf);
				}
				r_len += 4;
				return OK;
			}
			if (!p_full_objects) {
				header |= HEADER_DATA_FLAG_OBJECT_AS_ID;
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;
			header |= container_type_kind(dict.get_key_type(), p_full_objects) << HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_SHIFT;
			header |= container_type_kind(dict.get_value_type(), p_full_objects) << HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT;
		} break;
		case Variant::ARRAY: {
			const Array array = p_variant;
			header |= container_type_kind(array.get_element_type(), p_full_objects) << HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT;
		} break;
		default: {
			// Reals are 32-bit in this engine: the math types never need the
			// wide flag.
		}
	}

	if (buf) {
		encode_uint32(header, buf);
		buf += 4;
	}
	r_len += 4;

	switch (p_variant.get_type()) {
		case Variant::NIL: {
		} break;
		case Variant::BOOL: {
			if (buf) {
				encode_uint32(p_variant.operator bool(), buf);
			}
			r_len += 4;
		} break;
		case Variant::INT: {
			if (header & HEADER_DATA_FLAG_64) {
				if (buf) {
					encode_uint64((uint64_t)p_variant.operator int64_t(), buf);
				}
				r_len += 8;
			} else {
				if (buf) {
					encode_uint32((uint32_t)(int32_t)p_variant.operator int64_t(), buf);
				}
				r_len += 4;
			}
		} break;
		case Variant::FLOAT: {
			if (header & HEADER_DATA_FLAG_64) {
				if (buf) {
					encode_double(p_variant.operator double(), buf);
				}
				r_len += 8;
			} else {
				if (buf) {
					encode_float((float)p_variant.operator double(), buf);
				}
				r_len += 4;
			}
		} break;
		case Variant::STRING:
		case Variant::STRING_NAME: {
			_write_string(p_variant.operator String(), buf, r_len);
		} break;

		// Math types.
		case Variant::VECTOR2: {
			const Vector2 v = p_variant;
			r_len += write_reals(v.coord, 2, buf);
		} break;
		case Variant::VECTOR2I: {
			const Vector2i v = p_variant;
			r_len += write_int32s(v.coord, 2, buf);
		} break;
		case Variant::RECT2: {
			const Rect2 r = p_variant;
			const real_t v[4] = { r.position.x, r.position.y, r.size.x, r.size.y };
			r_len += write_reals(v, 4, buf);
		} break;
		case Variant::RECT2I: {
			const Rect2i r = p_variant;
			const int32_t v[4] = { r.position.x, r.position.y, r.size.x, r.size.y };
			r_len += write_int32s(v, 4, buf);
		} break;
		case Variant::VECTOR3: {
			const Vector3 v = p_variant;
			r_len += write_reals(v.coord, 3, buf);
		} break;
		case Variant::VECTOR3I: {
			const Vector3i v = p_variant;
			r_len += write_int32s(v.coord, 3, buf);
		} break;
		case Variant::TRANSFORM2D: {
			const Transform2D t = p_variant;
			real_t v[6];
			for (int i = 0; i < 3; i++) {
				v[i * 2 + 0] = t.columns[i].x;
				v[i * 2 + 1] = t.columns[i].y;
			}
			r_len += write_reals(v, 6, buf);
		} break;
		case Variant::VECTOR4: {
			const Vector4 v = p_variant;
			r_len += write_reals(v.coord, 4, buf);
		} break;
		case Variant::VECTOR4I: {
			const Vector4i v = p_variant;
			r_len += write_int32s(v.coord, 4, buf);
		} break;
		case Variant::PLANE: {
			const Plane p = p_variant;
			const real_t v[4] = { p.normal.x, p.normal.y, p.normal.z, p.d };
			r_len += write_reals(v, 4, buf);
		} break;
		case Variant::QUATERNION: {
			const Quaternion q = p_variant;
			const real_t v[4] = { q.x, q.y, q.z, q.w };
			r_len += write_reals(v, 4, buf);
		} break;
		case Variant::AABB: {
			const ::AABB aabb = p_variant;
			const real_t v[6] = { aabb.position.x, aabb.position.y, aabb.position.z, aabb.size.x, aabb.size.y, aabb.size.z };
			r_len += write_reals(v, 6, buf);
		} break;
		case Variant::BASIS: {
			const Basis b = p_variant;
			real_t v[9];
			for (int i = 0; i < 3; i++) {
				for (int j = 0; j < 3; j++) {
					v[i * 3 + j] = b.rows[i][j];
				}
			}
			r_len += write_reals(v, 9, buf);
		} break;
		case Variant::TRANSFORM3D: {
			const Transform3D t = p_variant;
			real_t v[12];
			for (int i = 0; i < 3; i++) {
				for (int j = 0; j < 3; j++) {
					v[i * 3 + j] = t.basis.rows[i][j];
				}
			}
			v[9] = t.origin.x;
			v[10] = t.origin.y;
			v[11] = t.origin.z;
			r_len += write_reals(v, 12, buf);
		} break;
		case Variant::PROJECTION: {
			const Projection p = p_variant;
			real_t v[16];
			for (int i = 0; i < 4; i++) {
				for (int j = 0; j < 4; j++) {
					v[i * 4 + j] = p.columns[i][j];
				}
			}
			r_len += write_reals(v, 16, buf);
		} break;

		// Misc types.
		case Variant::COLOR: {
			const Color c = p_variant;
			if (buf) {
				encode_float(c.r, buf + 0);
				encode_float(c.g, buf + 4);
				encode_float(c.b, buf + 8);
				encode_float(c.a, buf + 12);
			}
			r_len += 16;
		} break;
		case Variant::NODE_PATH: {
			const NodePath np = p_variant;
			const int name_count = np.get_name_count();
			const int subname_count = np.get_subname_count();
			if (buf) {
				encode_uint32(uint32_t(name_count) | NODE_PATH_NEW_FORMAT, buf + 0);
				encode_uint32(subname_count, buf + 4);
				encode_uint32(np.is_absolute() ? NODE_PATH_FLAG_ABSOLUTE : 0, buf + 8);
				buf += 12;
			}
			r_len += 12;

			for (int i = 0; i < name_count + subname_count; i++) {
				const String str = i < name_count ? String(np.get_name(i)) : String(np.get_subname(i - name_count));
				_write_string(str, buf, r_len);
			}
		} break;
		case Variant::RID: {
			const ::RID rid = p_variant;
			if (buf) {
				encode_uint64(rid.get_id(), buf);
			}
			r_len += 8;
		} break;
		case Variant::OBJECT: {
			Object *obj = p_variant.get_live_object();
			if (!p_full_objects) {
				if (buf) {
					encode_uint64((uint64_t)obj->get_instance_id(), buf);
				}
				r_len += 8;
				break;
			}

			ERR_FAIL_COND_V(!ClassDB::can_instantiate(obj->get_class_name()), ERR_INVALID_PARAMETER);

			_write_string(obj->get_class_name(), buf, r_len);

			List<PropertyInfo> props;
			obj->get_property_list(&props);

			int32_t pc = 0;
			for (const PropertyInfo &E : props) {
				if (E.usage & PROPERTY_USAGE_STORAGE) {
					pc++;
				}
			}
			if (buf) {
				encode_uint32(pc, buf);
				buf += 4;
			}
			r_len += 4;

			for (const PropertyInfo &E : props) {
				if (!(E.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				_write_string(E.name, buf, r_len);

				Variant value;
				if (E.name == "script") {
					const Script *script = script_of(obj->get_script());
					if (script) {
						const String path = script->get_path();
						ERR_FAIL_COND_V_MSG(!is_script_path(path), ERR_UNAVAILABLE, "Failed to encode a path to a custom script.");
						value = path;
					}
				} else {
					value = obj->get(E.name);
				}

				int len = 0;
				const Error err = encode_variant(value, buf, len, true, p_depth + 1);
				ERR_FAIL_COND_V(err, err);
				ERR_FAIL_COND_V(len % 4, ERR_BUG);
				r_len += len;
				if (buf) {
					buf += len;
				}
			}
		} break;
		case Variant::CALLABLE: {
		} break;
		case Variant::SIGNAL: {
			const Signal signal = p_variant;
			_write_string(signal.get_name(), buf, r_len);
			if (buf) {
				encode_uint64((uint64_t)signal.get_object_id(), buf);
				buf += 8;
			}
			r_len += 8;
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;

			Error err = _encode_container_type(dict.get_key_type(), buf, r_len, p_full_objects);
			ERR_FAIL_COND_V(err, err);
			err = _encode_container_type(dict.get_value_type(), buf, r_len, p_full_objects);
			ERR_FAIL_COND_V(err, err);

			if (buf) {
				encode_uint32(uint32_t(dict.size()) & CONTAINER_COUNT_MASK, buf);
				buf += 4;
			}
			r_len += 4;

			for (const KeyValue<Variant, Variant> &kv : dict) {
				int len = 0;
				err = encode_variant(kv.key, buf, len, p_full_objects, p_depth + 1);
				ERR_FAIL_COND_V(err, err);
				ERR_FAIL_COND_V(len % 4, ERR_BUG);
				r_len += len;
				if (buf) {
					buf += len;
				}

				err = encode_variant(kv.value, buf, len, p_full_objects, p_depth + 1);
				ERR_FAIL_COND_V(err, err);
				ERR_FAIL_COND_V(len % 4, ERR_BUG);
				r_len += len;
				if (buf) {
					buf += len;
				}
			}
		} break;
		case Variant::ARRAY: {
			const Array array = p_variant;

			Error err = _encode_container_type(array.get_element_type(), buf, r_len, p_full_objects);
			ERR_FAIL_COND_V(err, err);

			if (buf) {
				encode_uint32(uint32_t(array.size()) & CONTAINER_COUNT_MASK, buf);
				buf += 4;
			}
			r_len += 4;

			for (const Variant &var : array) {
				int len = 0;
				err = encode_variant(var, buf, len, p_full_objects, p_depth + 1);
				ERR_FAIL_COND_V(err, err);
				ERR_FAIL_COND_V(len % 4, ERR_BUG);
				r_len += len;
				if (buf) {
					buf += len;
				}
			}
		} break;

		// Packed arrays.
		case Variant::PACKED_BYTE_ARRAY: {
			const PackedByteArray data = p_variant;
			const int datalen = data.size();
			if (buf) {
				encode_uint32(datalen, buf);
				buf += 4;
				if (datalen) {
					memcpy(buf, data.ptr(), datalen);
				}
				buf += datalen;
			}
			r_len += 4 + datalen;
			while (r_len % 4) {
				r_len++;
				if (buf) {
					*(buf++) = 0;
				}
			}
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			_encode_packed_array(p_variant.operator PackedInt32Array(), 4, buf, r_len, [](int32_t v, uint8_t *p) { encode_uint32((uint32_t)v, p); });
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			_encode_packed_array(p_variant.operator PackedInt64Array(), 8, buf, r_len, [](int64_t v, uint8_t *p) { encode_uint64((uint64_t)v, p); });
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			_encode_packed_array(p_variant.operator PackedFloat32Array(), 4, buf, r_len, [](float v, uint8_t *p) { encode_float(v, p); });
		} break;
		case Variant::PACKED_FLOAT64_ARRAY: {
			_encode_packed_array(p_variant.operator PackedFloat64Array(), 8, buf, r_len, [](double v, uint8_t *p) { encode_double(v, p); });
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			const PackedStringArray data = p_variant;
			const int count = data.size();
			if (buf) {
				encode_uint32(count, buf);
				buf += 4;
			}
			r_len += 4;

			for (int i = 0; i < count; i++) {
				const CharBuffer utf8 = data[i].to_utf8();
				if (buf) {
					encode_uint32(utf8.length() + 1, buf);
					buf += 4;
					memcpy(buf, utf8.get_data(), utf8.length() + 1);
					buf += utf8.length() + 1;
				}
				r_len += 4 + utf8.length() + 1;
				while (r_len % 4) {
					r_len++; // Pad.
					if (buf) {
						*(buf++) = 0;
					}
				}
			}
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			_encode_packed_array(p_variant.operator PackedVector2Array(), 8, buf, r_len, [](const Vector2 &v, uint8_t *p) { write_reals(v.coord, 2, p); });
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			_encode_packed_array(p_variant.operator PackedVector3Array(), 12, buf, r_len, [](const Vector3 &v, uint8_t *p) { write_reals(v.coord, 3, p); });
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			_encode_packed_array(p_variant.operator PackedColorArray(), 16, buf, r_len, [](const Color &c, uint8_t *p) {
				encode_float(c.r, p + 0);
				encode_float(c.g, p + 4);
				encode_float(c.b, p + 8);
				encode_float(c.a, p + 12);
			});
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			_encode_packed_array(p_variant.operator PackedVector4Array(), 16, buf, r_len, [](const Vector4 &v, uint8_t *p) { write_reals(v.coord, 4, p); });
		} break;
		default: {
			ERR_FAIL_V(ERR_BUG);
		}
	}

	return OK;
}
