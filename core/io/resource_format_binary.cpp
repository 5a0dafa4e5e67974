#include "core/io/resource_format_binary.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access_compressed.h"
#include "core/io/missing_resource.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <cstring>

// Value type codes of the format. They are the format's own and do not
// follow the Variant type numbers.
enum {
	VARIANT_NIL = 1,
	VARIANT_BOOL = 2,
	VARIANT_INT = 3,
	VARIANT_FLOAT = 4,
	VARIANT_STRING = 5,
	VARIANT_VECTOR2 = 10,
	VARIANT_RECT2 = 11,
	VARIANT_VECTOR3 = 12,
	VARIANT_PLANE = 13,
	VARIANT_QUATERNION = 14,
	VARIANT_AABB = 15,
	VARIANT_BASIS = 16,
	VARIANT_TRANSFORM3D = 17,
	VARIANT_TRANSFORM2D = 18,
	VARIANT_COLOR = 20,
	VARIANT_NODE_PATH = 22,
	VARIANT_RID = 23,
	VARIANT_OBJECT = 24,
	VARIANT_DICTIONARY = 26,
	VARIANT_ARRAY = 30,
	VARIANT_PACKED_BYTE_ARRAY = 31,
	VARIANT_PACKED_INT32_ARRAY = 32,
	VARIANT_PACKED_FLOAT32_ARRAY = 33,
	VARIANT_PACKED_STRING_ARRAY = 34,
	VARIANT_PACKED_VECTOR3_ARRAY = 35,
	VARIANT_PACKED_COLOR_ARRAY = 36,
	VARIANT_PACKED_VECTOR2_ARRAY = 37,
	VARIANT_INT64 = 40,
	VARIANT_DOUBLE = 41,
	VARIANT_CALLABLE = 42,
	VARIANT_SIGNAL = 43,
	VARIANT_STRING_NAME = 44,
	VARIANT_VECTOR2I = 45,
	VARIANT_RECT2I = 46,
	VARIANT_VECTOR3I = 47,
	VARIANT_PACKED_INT64_ARRAY = 48,
	VARIANT_PACKED_FLOAT64_ARRAY = 49,
	VARIANT_VECTOR4 = 50,
	VARIANT_VECTOR4I = 51,
	VARIANT_PROJECTION = 52,
	VARIANT_PACKED_VECTOR4_ARRAY = 53,

	OBJECT_EMPTY = 0,
	OBJECT_EXTERNAL_RESOURCE = 1,
	OBJECT_INTERNAL_RESOURCE = 2,
	OBJECT_EXTERNAL_RESOURCE_INDEX = 3,

	// Header flags.
	FORMAT_FLAG_NAMED_SCENE_IDS = 1,
	FORMAT_FLAG_UIDS = 2,
	FORMAT_FLAG_REAL_T_IS_DOUBLE = 4,
	FORMAT_FLAG_HAS_SCRIPT_CLASS = 8,

	// The reserved words after the header, kept for later use.
	RESERVED_FIELDS = 11,
};

// What this build writes, and the newest it reads.
static constexpr uint32_t ENGINE_VERSION_MAJOR = 4;
static constexpr uint32_t ENGINE_VERSION_MINOR = 7;
static constexpr uint32_t FORMAT_VERSION = 6;
static constexpr const char *ENGINE_VERSION_TEXT = "4.7";

// Nested arrays and dictionaries deeper than this are taken for a damaged
// file rather than followed until the stack gives out.
static constexpr int MAX_PARSE_DEPTH = 1024;

// Lengths and counts up to this many bytes are read without first checking
// them against the rest of the file.
static constexpr uint64_t SMALL_READ = 65536;

static const char *UNSUPPORTED_VERSION_MESSAGE = "File '%s' can't be loaded, as it uses a format version (%d) or engine version (%d.%d) which are not supported by your engine version (%s).";

static Resource *_as_resource(const Variant &p_value) {
	if (p_value.get_type() != Variant::OBJECT) {
		return nullptr;
	}
	Object *object = p_value.get_live_object();
	if (object && (object->get_kind_mask() & Object::KIND_RESOURCE)) {
		return static_cast<Resource *>(object);
	}
	return nullptr;
}

static Variant _resource_variant(const Ref<Resource> &p_resource) {
	return Variant(static_cast<const Object *>(p_resource.ptr()));
}

static String _localize(const String &p_path) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->localize_path(p_path) : p_path;
}

static String _decode_utf8(const char *p_bytes, uint32_t p_len) {
	// The text ends at the first zero byte, or at the count.
	const void *zero = memchr(p_bytes, 0, p_len);
	const int len = zero ? (int)((const char *)zero - p_bytes) : (int)p_len;
	String s;
	if (len > 0) {
		s.append_utf8(p_bytes, len);
	}
	return s;
}

// The compressed container that follows an "RSCC" magic, read from the open
// file positioned just after the magic.
static Ref<FileAccess> _open_compressed_after_magic(const Ref<FileAccess> &p_file, Error &r_error) {
	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	r_error = fac->open_after_magic(p_file);
	if (r_error != OK) {
		return Ref<FileAccess>();
	}
	return fac;
}

// A compressed container for writing, in the form every binary resource
// writer produces.
static Ref<FileAccess> _create_compressed_writer(const String &p_path, Error &r_error) {
	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	fac->setup_format("RSCC", Compression::MODE_ZSTD, 4096);
	r_error = fac->reopen(p_path, FileAccess::WRITE);
	if (r_error != OK) {
		return Ref<FileAccess>();
	}
	return fac;
}

// ---- Reader ----

bool ResourceReaderBinary::_can_read(uint64_t p_bytes) const {
	if (p_bytes <= SMALL_READ) {
		// Small enough to allocate whatever the file says; a short file
		// shows in the read itself. Asking for the position costs a system
		// call, which most values cannot afford.
		return true;
	}
	const uint64_t position = f->get_position();
	const uint64_t length = f->get_length();
	return position <= length && p_bytes <= length - position;
}

void ResourceReaderBinary::set_local_path(const String &p_local_path) {
	local_path = p_local_path;
	res_path = p_local_path;
}

String ResourceReaderBinary::read_counted_string() {
	const int32_t len = (int32_t)f->get_32();
	if (len == 0) {
		return String();
	}
	if (len < 0 || !_can_read((uint64_t)len)) {
		// Only a damaged file gets here; the value being read is refused.
		data_corrupt = true;
		return String();
	}
	if (str_buf.size() < len) {
		str_buf.resize(len);
	}
	char *buf = str_buf.ptrw();
	const uint64_t got = f->get_buffer((uint8_t *)buf, (uint64_t)len);
	if (got != (uint64_t)len) {
		data_corrupt = true;
		return String();
	}
	return _decode_utf8(buf, (uint32_t)len);
}

StringName ResourceReaderBinary::read_name() {
	const uint32_t id = f->get_32();
	if (id & 0x80000000) {
		const uint32_t len = id & 0x7FFFFFFF;
		if (len == 0) {
			return StringName();
		}
		if (!_can_read(len)) {
			data_corrupt = true;
			return StringName();
		}
		if ((uint32_t)str_buf.size() < len) {
			str_buf.resize(len);
		}
		char *buf = str_buf.ptrw();
		if (f->get_buffer((uint8_t *)buf, len) != len) {
			data_corrupt = true;
			return StringName();
		}
		return StringName(_decode_utf8(buf, len));
	}
	if (id >= (uint32_t)name_table.size()) {
		// Outside the string table: an empty name, which the callers refuse.
		data_corrupt = true;
		return StringName();
	}
	return name_table[id];
}

void ResourceReaderBinary::skip_padding(uint32_t p_len) {
	const uint32_t extra = 4 - (p_len % 4);
	if (extra < 4) {
		for (uint32_t i = 0; i < extra; i++) {
			f->get_8();
		}
	}
}

String ResourceReaderBinary::_resolve_relative_path(const String &p_path) const {
	if (p_path.find("://") == -1 && p_path.is_relative_path()) {
		return _localize(res_path.get_base_dir().path_join(p_path));
	}
	return p_path;
}

Error ResourceReaderBinary::parse_variant(Variant &r_v) {
	data_corrupt = false;
	parse_depth = 0;
	return _parse_variant(r_v);
}

namespace {

// Reads a packed array of fixed-width numbers as one block and puts each
// element in the host's order.
template <typename T>
bool read_number_block(const Ref<FileAccess> &p_f, Vector<T> &r_array, uint32_t p_count) {
	r_array.resize(p_count);
	if (p_count == 0) {
		return true;
	}
	uint8_t *bytes = (uint8_t *)r_array.ptrw();
	const uint64_t total = (uint64_t)p_count * sizeof(T);
	if (p_f->get_buffer(bytes, total) != total) {
		return false;
	}
	if (p_f->is_big_endian()) {
		for (uint64_t i = 0; i < total; i += sizeof(T)) {
			for (size_t a = 0, b = sizeof(T) - 1; a < b; a++, b--) {
				const uint8_t t = bytes[i + a];
				bytes[i + a] = bytes[i + b];
				bytes[i + b] = t;
			}
		}
	}
	return true;
}

} // namespace

Error ResourceReaderBinary::_parse_variant(Variant &r_v) {
	const uint32_t prop_type = f->get_32();

	switch (prop_type) {
		case VARIANT_NIL: {
			r_v = Variant();
		} break;
		case VARIANT_BOOL: {
			r_v = bool(f->get_32());
		} break;
		case VARIANT_INT: {
			r_v = int64_t((int32_t)f->get_32());
		} break;
		case VARIANT_INT64: {
			r_v = (int64_t)f->get_64();
		} break;
		case VARIANT_FLOAT: {
			r_v = (double)f->get_real();
		} break;
		case VARIANT_DOUBLE: {
			r_v = f->get_double();
		} break;
		case VARIANT_STRING: {
			const String s = read_counted_string();
			ERR_FAIL_COND_V(data_corrupt, ERR_FILE_CORRUPT);
			r_v = s;
		} break;
		case VARIANT_VECTOR2: {
			Vector2 v;
			v.x = f->get_real();
			v.y = f->get_real();
			r_v = v;
		} break;
		case VARIANT_VECTOR2I: {
			Vector2i v;
			v.x = (int32_t)f->get_32();
			v.y = (int32_t)f->get_32();
			r_v = v;
		} break;
		case VARIANT_RECT2: {
			Rect2 v;
			v.position.x = f->get_real();
			v.position.y = f->get_real();
			v.size.x = f->get_real();
			v.size.y = f->get_real();
			r_v = v;
		} break;
		case VARIANT_RECT2I: {
			Rect2i v;
			v.position.x = (int32_t)f->get_32();
			v.position.y = (int32_t)f->get_32();
			v.size.x = (int32_t)f->get_32();
			v.size.y = (int32_t)f->get_32();
			r_v = v;
		} break;
		case VARIANT_VECTOR3: {
			Vector3 v;
			v.x = f->get_real();
			v.y = f->get_real();
			v.z = f->get_real();
			r_v = v;
		} break;
		case VARIANT_VECTOR3I: {
			Vector3i v;
			v.x = (int32_t)f->get_32();
			v.y = (int32_t)f->get_32();
			v.z = (int32_t)f->get_32();
			r_v = v;
		} break;
		case VARIANT_VECTOR4: {
			Vector4 v;
			v.x = f->get_real();
			v.y = f->get_real();
			v.z = f->get_real();
			v.w = f->get_real();
			r_v = v;
		} break;
		case VARIANT_VECTOR4I: {
			Vector4i v;
			v.x = (int32_t)f->get_32();
			v.y = (int32_t)f->get_32();
			v.z = (int32_t)f->get_32();
			v.w = (int32_t)f->get_32();
			r_v = v;
		} break;
		case VARIANT_PLANE: {
			Plane v;
			v.normal.x = f->get_real();
			v.normal.y = f->get_real();
			v.normal.z = f->get_real();
			v.d = f->get_real();
			r_v = v;
		} break;
		case VARIANT_QUATERNION: {
			Quaternion v;
			v.x = f->get_real();
			v.y = f->get_real();
			v.z = f->get_real();
			v.w = f->get_real();
			r_v = v;
		} break;
		case VARIANT_AABB: {
			AABB v;
			v.position.x = f->get_real();
			v.position.y = f->get_real();
			v.position.z = f->get_real();
			v.size.x = f->get_real();
			v.size.y = f->get_real();
			v.size.z = f->get_real();
			r_v = v;
		} break;
		case VARIANT_TRANSFORM2D: {
			Transform2D v;
			for (int i = 0; i < 3; i++) {
				v.columns[i].x = f->get_real();
				v.columns[i].y = f->get_real();
			}
			r_v = v;
		} break;
		case VARIANT_BASIS: {
			Basis v;
			for (int i = 0; i < 3; i++) {
				v.rows[i].x = f->get_real();
				v.rows[i].y = f->get_real();
				v.rows[i].z = f->get_real();
			}
			r_v = v;
		} break;
		case VARIANT_TRANSFORM3D: {
			Transform3D v;
			for (int i = 0; i < 3; i++) {
				v.basis.rows[i].x = f->get_real();
				v.basis.rows[i].y = f->get_real();
				v.basis.rows[i].z = f->get_real();
			}
			v.origin.x = f->get_real();
			v.origin.y = f->get_real();
			v.origin.z = f->get_real();
			r_v = v;
		} break;
		case VARIANT_PROJECTION: {
			Projection v;
			for (int i = 0; i < 4; i++) {
				v.columns[i].x = f->get_real();
				v.columns[i].y = f->get_real();
				v.columns[i].z = f->get_real();
				v.columns[i].w = f->get_real();
			}
			r_v = v;
		} break;
		case VARIANT_COLOR: {
			Color v;
			v.r = f->get_float();
			v.g = f->get_float();
			v.b = f->get_float();
			v.a = f->get_float();
			r_v = v;
		} break;
		case VARIANT_STRING_NAME: {
			const String s = read_counted_string();
			ERR_FAIL_COND_V(data_corrupt, ERR_FILE_CORRUPT);
			r_v = StringName(s);
		} break;
		case VARIANT_NODE_PATH: {
			Vector<StringName> names;
			Vector<StringName> subnames;
			const uint32_t name_count = f->get_16();
			uint32_t subname_count = f->get_16();
			const bool absolute = subname_count & 0x8000;
			subname_count &= 0x7FFF;
			if (ver_format < 3) {
				// The oldest files counted one subname less than they hold.
				subname_count += 1;
			}
			for (uint32_t i = 0; i < name_count; i++) {
				names.push_back(read_name());
			}
			for (uint32_t i = 0; i < subname_count; i++) {
				subnames.push_back(read_name());
			}
			ERR_FAIL_COND_V(data_corrupt, ERR_FILE_CORRUPT);
			r_v = NodePath(names, subnames, absolute);
		} break;
		case VARIANT_RID: {
			r_v = int64_t(f->get_32());
		} break;
		case VARIANT_OBJECT: {
			const uint32_t objtype = f->get_32();
			switch (objtype) {
				case OBJECT_EMPTY: {
					// Leaves the value as it is.
				} break;
				case OBJECT_INTERNAL_RESOURCE: {
					const uint32_t index = f->get_32();
					String path;
					if (using_named_scene_ids) {
						ERR_FAIL_INDEX_V((int)index, int_table.size(), ERR_PARSE_ERROR);
						path = int_table[index].path;
					} else {
						path = res_path + "::" + String::num_uint64(index);
					}
					HashMap<String, Ref<Resource>>::Iterator cached = sub_resource_cache.find(path);
					if (!cached) {
						WARN_PRINT(String("Couldn't load resource (no cache): ") + path + ".");
						r_v = Variant();
					} else {
						r_v = _resource_variant(cached->value);
					}
				} break;
				case OBJECT_EXTERNAL_RESOURCE: {
					// The path form of early format versions.
					const String exttype = read_counted_string();
					String path = read_counted_string();
					ERR_FAIL_COND_V(data_corrupt, ERR_FILE_CORRUPT);
					path = _resolve_relative_path(path);
					HashMap<String, String>::Iterator remapped = path_remaps.find(path);
					if (remapped) {
						path = remapped->value;
					}
					Ref<Resource> res = ResourceLoader::load(path, exttype, cache_mode_for_external);
					if (res.is_null()) {
						WARN_PRINT(String("Couldn't load resource: ") + path + ".");
					}
					r_v = _resource_variant(res);
				} break;
				case OBJECT_EXTERNAL_RESOURCE_INDEX: {
					const uint32_t erindex = f->get_32();
					if (erindex >= (uint32_t)ext_table.size()) {
						WARN_PRINT("Broken external resource! (index out of size)");
						r_v = Variant();
					} else {
						ExtResource &entry = ext_table.write[erindex];
						if (entry.load_token.is_null()) {
							break;
						}
						Ref<Resource> res = ResourceLoader::complete_load(entry.load_token);
						if (res.is_valid()) {
							r_v = _resource_variant(res);
						} else if (!ResourceLoader::is_cleaning_tasks()) {
							if (ResourceLoader::get_abort_on_missing_resources()) {
								error = ERR_FILE_MISSING_DEPENDENCIES;
								ERR_FAIL_V_MSG(error, vformat("Can't load dependency: '%s'.", entry.path));
							}
							ResourceLoader::notify_dependency_error(local_path, entry.path, entry.type);
						}
					}
				} break;
				default: {
					ERR_FAIL_V(ERR_FILE_CORRUPT);
				}
			}
		} break;
		case VARIANT_CALLABLE: {
			r_v = Callable();
		} break;
		case VARIANT_SIGNAL: {
			r_v = Signal();
		} break;
		case VARIANT_DICTIONARY: {
			const uint32_t len = f->get_32() & 0x7FFFFFFF;
			// Every entry takes at least two type codes.
			ERR_FAIL_COND_V(!_can_read((uint64_t)len * 8), ERR_FILE_CORRUPT);
			ERR_FAIL_COND_V(parse_depth >= MAX_PARSE_DEPTH, ERR_FILE_CORRUPT);
			parse_depth++;
			Dictionary d;
			for (uint32_t i = 0; i < len; i++) {
				Variant key;
				Error err = _parse_variant(key);
				if (err != OK) {
					parse_depth--;
					ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
				}
				Variant value;
				err = _parse_variant(value);
				if (err != OK) {
					parse_depth--;
					ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
				}
				d[key] = value;
			}
			parse_depth--;
			r_v = d;
		} break;
		case VARIANT_ARRAY: {
			const uint32_t len = f->get_32() & 0x7FFFFFFF;
			// Every element takes at least its type code.
			ERR_FAIL_COND_V(!_can_read((uint64_t)len * 4), ERR_FILE_CORRUPT);
			ERR_FAIL_COND_V(parse_depth >= MAX_PARSE_DEPTH, ERR_FILE_CORRUPT);
			parse_depth++;
			Array a;
			a.resize(len);
			for (uint32_t i = 0; i < len; i++) {
				Variant val;
				const Error err = _parse_variant(val);
				if (err != OK) {
					parse_depth--;
					ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
				}
				a.set(i, val);
			}
			parse_depth--;
			r_v = a;
		} break;
		case VARIANT_PACKED_BYTE_ARRAY: {
			const uint32_t len = f->get_32();
			ERR_FAIL_COND_V(!_can_read(len), ERR_FILE_CORRUPT);
			Vector<uint8_t> array;
			array.resize(len);
			if (len > 0) {
				ERR_FAIL_COND_V(f->get_buffer(array.ptrw(), len) != len, ERR_FILE_CORRUPT);
			}
			skip_padding(len);
			r_v = array;
		} break;
		case VARIANT_PACKED_INT32_ARRAY: {
			const uint32_t len = f->get_32();
			ERR_FAIL_COND_V(!_can_read((uint64_t)len * 4), ERR_FILE_CORRUPT);
			Vector<int32_t> array;
			ERR_FAIL_COND_V(!read_number_block(f, array, len), ERR_FILE_CORRUPT);
			r_v = array;
		} break;
		case VARIANT_PACKED_INT64_ARRAY: {
			const uint32_t len = f->get_32();
			ERR_FAIL_COND_V(!_can_read((uint64_t)len * 8), ERR_FILE_CORRUPT);
			Vector<int64_t> array;
			ERR_FAIL_COND_V(!read_number_block(f, array, len), ERR_FILE_CORRUPT);
			r_v = array;
		} break;
		case VARIANT_PACKED_FLOAT32_ARRAY: {
			const uint32_t len = f->get_32();
			ERR_FAIL_COND_V(!_can_read((uint64_t)len * 4), ERR_FILE_CORRUPT);
			Vector<float> array;
			ERR_FAIL_COND_V(!read_number_block(f, array, len), ERR_FILE_CORRUPT);
			r_v = array;
		} break;
		case VARIANT_PACKED_FLOAT64_ARRAY: {
			const uint32_t len = f->get_32();
			ERR_FAIL_COND_V(!_can_read((uint64_t)len * 8), ERR_FILE_CORRUPT);
			Vector<double> array;
			ERR_FAIL_COND_V(!read_number_block(f, array, len), ERR_FILE_CORRUPT);
			r_v = array;
		} break;
		case VARIANT_PACKED_STRING_ARRAY: {
			const uint32_t len = f->get_32();
			// Every text takes at least its count.
			ERR_FAIL_COND_V(!_can_read((uint64_t)len * 4), ERR_FILE_CORRUPT);
			Vector<String> array;
			array.resize(len);
			String *w = array.ptrw();
			for (uint32_t i = 0; i < len; i++) {
				w[i] = read_counted_string();
			}
			ERR_FAIL_COND_V(data_corrupt, ERR_FILE_CORRUPT);
			r_v = array;
		} break;
		case VARIANT_PACKED_VECTOR2_ARRAY:
		case VARIANT_PACKED_VECTOR3_ARRAY:
		case VARIANT_PACKED_VECTOR4_ARRAY: {
			const uint32_t components = prop_type == VARIANT_PACKED_VECTOR2_ARRAY ? 2 : (prop_type == VARIANT_PACKED_VECTOR3_ARRAY ? 3 : 4);
			const uint32_t len = f->get_32();
			const uint64_t real_width = reals_are_double ? 8 : 4;
			ERR_FAIL_COND_V(!_can_read((uint64_t)len * components * real_width), ERR_FILE_CORRUPT);
			Vector<real_t> values;
			if (real_width == 8) {
				values.resize((int64_t)len * components);
				real_t *w = values.ptrw();
				for (uint64_t i = 0; i < (uint64_t)len * components; i++) {
					w[i] = (real_t)f->get_double();
				}
			} else {
				ERR_FAIL_COND_V(!read_number_block(f, values, len * components), ERR_FILE_CORRUPT);
			}
			const real_t *r = values.ptr();
			if (prop_type == VARIANT_PACKED_VECTOR2_ARRAY) {
				Vector<Vector2> array;
				array.resize(len);
				Vector2 *w = array.ptrw();
				for (uint32_t i = 0; i < len; i++) {
					w[i] = Vector2(r[i * 2], r[i * 2 + 1]);
				}
				r_v = array;
			} else if (prop_type == VARIANT_PACKED_VECTOR3_ARRAY) {
				Vector<Vector3> array;
				array.resize(len);
				Vector3 *w = array.ptrw();
				for (uint32_t i = 0; i < len; i++) {
					w[i] = Vector3(r[i * 3], r[i * 3 + 1], r[i * 3 + 2]);
				}
				r_v = array;
			} else {
				Vector<Vector4> array;
				array.resize(len);
				Vector4 *w = array.ptrw();
				for (uint32_t i = 0; i < len; i++) {
					w[i] = Vector4(r[i * 4], r[i * 4 + 1], r[i * 4 + 2], r[i * 4 + 3]);
				}
				r_v = array;
			}
		} break;
		case VARIANT_PACKED_COLOR_ARRAY: {
			const uint32_t len = f->get_32();
			ERR_FAIL_COND_V(!_can_read((uint64_t)len * 16), ERR_FILE_CORRUPT);
			Vector<float> values;
			ERR_FAIL_COND_V(!read_number_block(f, values, len * 4), ERR_FILE_CORRUPT);
			const float *r = values.ptr();
			Vector<Color> array;
			array.resize(len);
			Color *w = array.ptrw();
			for (uint32_t i = 0; i < len; i++) {
				w[i] = Color(r[i * 4], r[i * 4 + 1], r[i * 4 + 2], r[i * 4 + 3]);
			}
			r_v = array;
		} break;
		default: {
			ERR_FAIL_V(ERR_FILE_CORRUPT);
		}
	}

	return OK;
}

Error ResourceReaderBinary::open(Ref<FileAccess> p_f, bool p_no_resources, bool p_keep_uuid_paths) {
	error = OK;
	data_corrupt = false;
	f = p_f;

	uint8_t header[4];
	f->get_buffer(header, 4);
	if (header[0] == 'R' && header[1] == 'S' && header[2] == 'C' && header[3] == 'C') {
		Error err = OK;
		Ref<FileAccess> fac = _open_compressed_after_magic(f, err);
		if (err != OK) {
			error = err;
			f.unref();
			ERR_FAIL_V_MSG(error, vformat("Failed to open binary resource file: '%s'.", local_path));
		}
		f = fac;
	} else if (header[0] != 'R' || header[1] != 'S' || header[2] != 'R' || header[3] != 'C') {
		error = ERR_FILE_UNRECOGNIZED;
		f.unref();
		ERR_FAIL_V_MSG(error, vformat("Unrecognized binary resource file: '%s'.", local_path));
	}

	const bool big_endian = f->get_32();
	f->get_32(); // The real width is decided by the flags.
	f->set_big_endian(big_endian);

	const uint32_t ver_major = f->get_32();
	const uint32_t ver_minor = f->get_32();
	ver_format = f->get_32();

	if (ver_format > FORMAT_VERSION || ver_major > ENGINE_VERSION_MAJOR) {
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat(UNSUPPORTED_VERSION_MESSAGE, local_path, ver_format, ver_major, ver_minor, ENGINE_VERSION_TEXT));
	}

	type = read_counted_string();
	importmd_ofs = f->get_64();
	const uint32_t flags = f->get_32();
	using_named_scene_ids = flags & FORMAT_FLAG_NAMED_SCENE_IDS;
	using_uids = flags & FORMAT_FLAG_UIDS;
	reals_are_double = flags & FORMAT_FLAG_REAL_T_IS_DOUBLE;
	f->set_reals_are_double(reals_are_double);

	if (using_uids) {
		uid = (int64_t)f->get_64();
	} else {
		f->get_64();
		uid = ResourceUID::INVALID_ID;
	}

	if (flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) {
		script_class = read_counted_string();
	}

	for (int i = 0; i < RESERVED_FIELDS; i++) {
		f->get_32();
	}

	if (p_no_resources) {
		return error;
	}

	const uint32_t string_table_size = f->get_32();
	if (_can_read((uint64_t)string_table_size * 4)) {
		name_table.resize(string_table_size);
		for (uint32_t i = 0; i < string_table_size && !data_corrupt; i++) {
			name_table.write[i] = read_counted_string();
		}
	} else {
		data_corrupt = true;
	}

	const uint32_t ext_resources_size = data_corrupt ? 0 : f->get_32();
	if (!data_corrupt && !_can_read((uint64_t)ext_resources_size * 8)) {
		data_corrupt = true;
	}
	for (uint32_t i = 0; i < ext_resources_size && !data_corrupt; i++) {
		ExtResource er;
		er.type = read_counted_string();
		er.path = read_counted_string();
		if (using_uids) {
			er.uid = (int64_t)f->get_64();
			if (!p_keep_uuid_paths && er.uid != ResourceUID::INVALID_ID) {
				ResourceUID *registry = ResourceUID::get_singleton();
				if (registry && registry->has_id(er.uid)) {
					// The registry knows where the file is now.
					er.path = registry->get_id_path(er.uid);
				} else if (ResourceLoader::get_resource_uid(res_path) != er.uid) {
					const String uid_text = registry ? registry->id_to_text(er.uid) : String();
					WARN_PRINT(vformat("'%s': In external resource #%d, invalid UID: '%s' - using text path instead: '%s'.", res_path, (int64_t)i, uid_text, er.path));
				}
			}
		}
		ext_table.push_back(er);
	}

	const uint32_t int_resources_size = data_corrupt ? 0 : f->get_32();
	if (!data_corrupt && !_can_read((uint64_t)int_resources_size * 12)) {
		data_corrupt = true;
	}
	for (uint32_t i = 0; i < int_resources_size && !data_corrupt; i++) {
		IntResource ir;
		ir.path = read_counted_string();
		ir.offset = f->get_64();
		int_table.push_back(ir);
	}

	if (f->eof_reached() || data_corrupt) {
		error = ERR_FILE_CORRUPT;
		f.unref();
		ERR_FAIL_V_MSG(error, vformat("Premature end of file (EOF): '%s'.", local_path));
	}

	return error;
}

Error ResourceReaderBinary::load() {
	if (error != OK) {
		return error;
	}

	for (int i = 0; i < ext_table.size(); i++) {
		ExtResource &entry = ext_table.write[i];
		String path = entry.path;
		HashMap<String, String>::Iterator remapped = path_remaps.find(path);
		if (remapped) {
			path = remapped->value;
		}
		path = _resolve_relative_path(path);
		entry.path = path;

		const ResourceLoader::LoadRunMode run_mode = use_sub_threads ? ResourceLoader::RUN_IN_POOL_DISTRIBUTED : ResourceLoader::RUN_ON_CALLER;
		entry.load_token = ResourceLoader::_load_start(path, entry.type, run_mode, cache_mode_for_external);
		if (entry.load_token.is_null()) {
			if (ResourceLoader::get_abort_on_missing_resources()) {
				error = ERR_FILE_MISSING_DEPENDENCIES;
				ERR_FAIL_V_MSG(error, vformat("Can't load dependency: '%s'.", path));
			}
			ResourceLoader::notify_dependency_error(local_path, path, entry.type);
		}
	}

	if (int_table.is_empty()) {
		return ERR_FILE_EOF;
	}

	for (int i = 0; i < int_table.size(); i++) {
		const bool main = i == (int_table.size() - 1);

		String path;
		String id;
		if (!main) {
			path = int_table[i].path;
			if (path.begins_with("local://")) {
				id = path.substr(8);
				path = res_path + "::" + id;
				int_table.write[i].path = path;
			}
			if (cache_mode == ResourceLoaderConstants::CACHE_MODE_REUSE && resource_cache_has(path)) {
				Ref<Resource> cached = resource_cache_get_ref(path);
				if (cached.is_valid()) {
					// Already alive: its body is not read again.
					error = OK;
					sub_resource_cache[path] = cached;
					continue;
				}
			}
		} else if (cache_mode != ResourceLoaderConstants::CACHE_MODE_IGNORE && !resource_cache_has(res_path)) {
			path = res_path;
		}

		f->seek(int_table[i].offset);
		const String t = read_counted_string();
		if (data_corrupt) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V(error);
		}

		Ref<Resource> res;
		MissingResource *missing_resource = nullptr;

		if (main) {
			res = ResourceLoader::get_resource_ref_override(local_path);
		}

		if (res.is_null() && cache_mode == ResourceLoaderConstants::CACHE_MODE_REPLACE && !path.is_empty() && resource_cache_has(path)) {
			Ref<Resource> cached = resource_cache_get_ref(path);
			if (cached.is_valid() && cached->get_class() == t) {
				cached->reset_state();
				res = cached;
			}
		}

		const bool reused = res.is_valid();
		if (!reused) {
			Object *obj = ClassDB::instantiate(t);
			if (!obj) {
				if (ResourceLoader::get_create_missing_resources()) {
					missing_resource = memnew(MissingResource);
					missing_resource->set_original_class(t);
					missing_resource->set_recording_properties(true);
					obj = missing_resource;
				} else {
					error = ERR_FILE_CORRUPT;
					ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': Resource of unrecognized type in file: '%s'.", local_path, t));
				}
			}

			Resource *r = (obj->get_kind_mask() & Object::KIND_RESOURCE) ? static_cast<Resource *>(obj) : nullptr;
			if (!r) {
				const String obj_class = obj->get_class();
				error = ERR_FILE_CORRUPT;
				memdelete(obj);
				ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': Resource type in resource field not a resource, type is: %s.", local_path, obj_class));
			}
			res = Ref<Resource>(r);
		}

		if (!reused || main) {
			if (!path.is_empty()) {
				if (cache_mode != ResourceLoaderConstants::CACHE_MODE_IGNORE) {
					res->set_path(path, cache_mode == ResourceLoaderConstants::CACHE_MODE_REPLACE);
				} else {
					res->set_path_cache(path);
				}
			}
			res->set_scene_unique_id(id);
		}

		if (!main) {
			sub_resource_cache[path] = res;
		}

		const uint32_t pc = f->get_32();
		Dictionary missing_resource_properties;

		for (uint32_t j = 0; j < pc; j++) {
			const StringName name = read_name();
			if (name == StringName()) {
				error = ERR_FILE_CORRUPT;
				ERR_FAIL_V(ERR_FILE_CORRUPT);
			}

			Variant value;
			error = parse_variant(value);
			if (error) {
				return error;
			}

			bool set_valid = true;
			if (value.get_type() == Variant::OBJECT && missing_resource == nullptr && ResourceLoader::get_create_missing_resources()) {
				// A sub-resource of a missing class is kept aside rather than
				// assigned to a property that would refuse it.
				Object *held = value.get_live_object();
				if (held && held->is_class("MissingResource")) {
					missing_resource_properties[name] = value;
					set_valid = false;
				}
			}

			if (value.get_type() == Variant::ARRAY) {
				const Array set_array = value;
				bool is_get_valid = false;
				const Variant get_value = res->get(name, &is_get_valid);
				if (is_get_valid && get_value.get_type() == Variant::ARRAY) {
					const Array get_array = get_value;
					if (!set_array.is_same_typed(get_array)) {
						value = Array(set_array, get_array.get_typed_builtin(), get_array.get_typed_class_name(), get_array.get_typed_script());
					}
				}
			}

			if (value.get_type() == Variant::DICTIONARY) {
				const Dictionary set_dict = value;
				bool is_get_valid = false;
				const Variant get_value = res->get(name, &is_get_valid);
				if (is_get_valid && get_value.get_type() == Variant::DICTIONARY) {
					const Dictionary get_dict = get_value;
					if (!set_dict.is_same_typed(get_dict)) {
						value = Dictionary(set_dict, get_dict.get_typed_key_builtin(), get_dict.get_typed_key_class_name(), get_dict.get_typed_key_script(),
								get_dict.get_typed_value_builtin(), get_dict.get_typed_value_class_name(), get_dict.get_typed_value_script());
					}
				}
			}

			if (set_valid) {
				res->set(name, value);
			}
		}

		if (missing_resource) {
			missing_resource->set_recording_properties(false);
		}
		if (!missing_resource_properties.is_empty()) {
			res->set_meta("_missing_resources", missing_resource_properties);
		}
		res->set_edited(false);

		if (progress) {
			*progress = (i + 1) / float(int_table.size());
		}

		loaded_resources.push_back(res);

		if (main) {
			f.unref();
			resource = res;
			resource->set_translation_remapped(translation_remapped);
			error = OK;
			return OK;
		}
	}

	return ERR_FILE_EOF;
}

void ResourceReaderBinary::get_dependencies(Ref<FileAccess> p_f, List<String> *p_dependencies, bool p_add_types) {
	open(p_f, false, true);
	if (error) {
		return;
	}

	for (int i = 0; i < ext_table.size(); i++) {
		const ExtResource &entry = ext_table[i];
		String dep;
		String fallback_path;

		if (entry.uid != ResourceUID::INVALID_ID) {
			ResourceUID *registry = ResourceUID::get_singleton();
			dep = registry ? registry->id_to_text(entry.uid) : String();
			fallback_path = entry.path;
		} else {
			dep = entry.path;
		}

		if (p_add_types && !entry.type.is_empty()) {
			dep += "::" + entry.type;
		}
		if (!fallback_path.is_empty()) {
			if (!p_add_types) {
				dep += "::"; // An empty type slot.
			}
			dep += "::" + fallback_path;
		}

		p_dependencies->push_back(dep);
	}
}

void ResourceReaderBinary::get_classes_used(Ref<FileAccess> p_f, HashSet<StringName> *p_classes) {
	open(p_f, false, true);
	if (error) {
		return;
	}

	for (int i = 0; i < int_table.size(); i++) {
		f->seek(int_table[i].offset);
		const String t = read_counted_string();
		if (f->get_error() != OK || data_corrupt) {
			data_corrupt = false;
			continue;
		}
		if (!t.is_empty() && ClassDB::class_exists(t)) {
			p_classes->insert(t);
		}
	}
}

String ResourceReaderBinary::recognize_type(Ref<FileAccess> p_f) {
	error = OK;
	f = p_f;

	uint8_t header[4];
	f->get_buffer(header, 4);
	if (header[0] == 'R' && header[1] == 'S' && header[2] == 'C' && header[3] == 'C') {
		Error err = OK;
		Ref<FileAccess> fac = _open_compressed_after_magic(f, err);
		if (err != OK) {
			error = err;
			f.unref();
			return String();
		}
		f = fac;
	} else if (header[0] != 'R' || header[1] != 'S' || header[2] != 'R' || header[3] != 'C') {
		error = ERR_FILE_UNRECOGNIZED;
		f.unref();
		return String();
	}

	const bool big_endian = f->get_32();
	f->get_32();
	f->set_big_endian(big_endian);

	const uint32_t ver_major = f->get_32();
	f->get_32(); // Minor version, not checked.
	const uint32_t ver_fmt = f->get_32();

	if (ver_fmt > FORMAT_VERSION || ver_major > ENGINE_VERSION_MAJOR) {
		f.unref();
		return String();
	}

	return read_counted_string();
}

String ResourceReaderBinary::recognize_script_class(Ref<FileAccess> p_f) {
	recognize_type(p_f); // Reads up to and including the type.
	if (f.is_null()) {
		return String();
	}

	f->get_64(); // Reserved offset.
	const uint32_t flags = f->get_32();
	f->get_64(); // UID.
	if (flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) {
		return read_counted_string();
	}
	return String();
}

// ---- Format loader ----

Ref<Resource> ResourceFormatLoaderBinary::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	if (r_error) {
		*r_error = ERR_CANT_OPEN;
	}

	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, Ref<Resource>(), vformat("Cannot open file '%s'.", p_path));

	ResourceReaderBinary loader;
	switch (p_cache_mode) {
		case CACHE_MODE_IGNORE:
		case CACHE_MODE_REUSE:
		case CACHE_MODE_REPLACE:
			loader.cache_mode = p_cache_mode;
			loader.cache_mode_for_external = CACHE_MODE_REUSE;
			break;
		case CACHE_MODE_IGNORE_DEEP:
			loader.cache_mode = CACHE_MODE_IGNORE;
			loader.cache_mode_for_external = p_cache_mode;
			break;
		case CACHE_MODE_REPLACE_DEEP:
			loader.cache_mode = CACHE_MODE_REPLACE;
			loader.cache_mode_for_external = p_cache_mode;
			break;
	}
	loader.use_sub_threads = p_use_sub_threads;
	loader.progress = r_progress;
	loader.set_local_path(_localize(!p_original_path.is_empty() ? p_original_path : p_path));

	loader.open(f);
	err = loader.load();

	if (r_error) {
		*r_error = err;
	}
	if (err) {
		return Ref<Resource>();
	}
	return loader.resource;
}

static void _sorted_lower(List<String> &p_from, List<String> *p_extensions) {
	p_from.sort();
	for (const String &E : p_from) {
		p_extensions->push_back(E.to_lower());
	}
}

void ResourceFormatLoaderBinary::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty()) {
		get_recognized_extensions(p_extensions);
		return;
	}
	if (p_type == "NRExtension") {
		// Extension libraries are never stored in this format.
		return;
	}
	List<String> extensions;
	ClassDB::get_extensions_for_type(p_type, &extensions);
	_sorted_lower(extensions, p_extensions);
}

void ResourceFormatLoaderBinary::get_recognized_extensions(List<String> *p_extensions) const {
	List<String> extensions;
	ClassDB::get_resource_base_extensions(&extensions);
	_sorted_lower(extensions, p_extensions);
}

bool ResourceFormatLoaderBinary::handles_type(const String &) const {
	return true;
}

void ResourceFormatLoaderBinary::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_MSG(f.is_null(), vformat("Cannot open file '%s'.", p_path));

	ResourceReaderBinary loader;
	loader.set_local_path(_localize(p_path));
	loader.get_dependencies(f, p_dependencies, p_add_types);
}

void ResourceFormatLoaderBinary::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_MSG(f.is_null(), vformat("Cannot open file '%s'.", p_path));

	ResourceReaderBinary loader;
	loader.set_local_path(_localize(p_path));
	loader.get_classes_used(f, r_classes);
	// Scenes also name the classes of their nodes; scenes cannot be loaded
	// by this build yet, so their node classes are not listed.
}

String ResourceFormatLoaderBinary::get_resource_type(const String &p_path) const {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return String();
	}

	ResourceReaderBinary loader;
	loader.set_local_path(_localize(p_path));
	const String r = loader.recognize_type(f);
	return ClassDB::get_compatibility_remapped_class(r);
}

String ResourceFormatLoaderBinary::get_resource_script_class(const String &p_path) const {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return String();
	}

	ResourceReaderBinary loader;
	loader.set_local_path(_localize(p_path));
	return loader.recognize_script_class(f);
}

int64_t ResourceFormatLoaderBinary::get_resource_uid(const String &p_path) const {
	const String ext = p_path.get_extension().to_lower();
	if (!ClassDB::is_resource_extension(ext)) {
		return ResourceUID::INVALID_ID;
	}

	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return ResourceUID::INVALID_ID;
	}

	ResourceReaderBinary loader;
	loader.set_local_path(_localize(p_path));
	loader.open(f, true);
	if (loader.error != OK) {
		return ResourceUID::INVALID_ID;
	}
	return loader.uid;
}

// ---- Dependency renaming and UID rewriting ----

namespace {

// Counted strings of the rewrites. A length that cannot be right refuses the
// rewrite, which leaves the existing file as it is.
bool read_rewrite_string(const Ref<FileAccess> &p_f, String &r_string) {
	const int32_t len = (int32_t)p_f->get_32();
	if (len == 0) {
		r_string = String();
		return true;
	}
	if (len < 0) {
		return false;
	}
	const uint64_t position = p_f->get_position();
	const uint64_t length = p_f->get_length();
	if (position > length || (uint64_t)len > length - position) {
		return false;
	}
	Vector<char> buf;
	buf.resize(len);
	if (p_f->get_buffer((uint8_t *)buf.ptrw(), len) != (uint64_t)len) {
		return false;
	}
	r_string = _decode_utf8(buf.ptr(), (uint32_t)len);
	return true;
}

void write_rewrite_string(const Ref<FileAccess> &p_f, const String &p_string) {
	const CharBuffer utf8 = p_string.to_utf8();
	p_f->store_32((uint32_t)(utf8.length() + 1));
	p_f->store_buffer((const uint8_t *)utf8.get_data(), utf8.length() + 1);
}

// The rest of the file, unchanged.
void copy_rest(const Ref<FileAccess> &p_from, const Ref<FileAccess> &p_to) {
	uint8_t buf[4096];
	while (true) {
		const uint64_t got = p_from->get_buffer(buf, sizeof(buf));
		if (got == 0 || got == UINT64_MAX) {
			break;
		}
		p_to->store_buffer(buf, got);
		if (got < sizeof(buf)) {
			break;
		}
	}
}

} // namespace

Error ResourceFormatLoaderBinary::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_CANT_OPEN, vformat("Cannot open file '%s'.", p_path));

	Ref<FileAccess> fw;
	const String local_path = p_path.get_base_dir();

	uint8_t header[4];
	f->get_buffer(header, 4);
	if (header[0] == 'R' && header[1] == 'S' && header[2] == 'C' && header[3] == 'C') {
		Error err = OK;
		Ref<FileAccess> fac = _open_compressed_after_magic(f, err);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot open file '%s'.", p_path));
		f = fac;

		fw = _create_compressed_writer(p_path + ".depren", err);
		ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, vformat("Cannot create file '%s.depren'.", p_path));
	} else if (header[0] != 'R' || header[1] != 'S' || header[2] != 'R' || header[3] != 'C') {
		ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("Unrecognized binary resource file '%s'.", p_path));
	} else {
		fw = FileAccess::open(p_path + ".depren", FileAccess::WRITE);
		ERR_FAIL_COND_V_MSG(fw.is_null(), ERR_CANT_CREATE, vformat("Cannot create file '%s.depren'.", p_path));

		const uint8_t magic[4] = { 'R', 'S', 'R', 'C' };
		fw->store_buffer(magic, 4);
	}

	const bool big_endian = f->get_32();
	const bool use_real64 = f->get_32();
	f->set_big_endian(big_endian);

	fw->store_32(big_endian);
	fw->store_32(use_real64);
	fw->set_big_endian(big_endian);

	const uint32_t ver_major = f->get_32();
	const uint32_t ver_minor = f->get_32();
	const uint32_t ver_format = f->get_32();

	if (ver_format == 0) {
		// Too old to rewrite in place: load it with the renames applied and
		// save it again in the current format.
		fw.unref();
		{
			// The access that fits the path, so that a project path is found
			// too.
			Ref<DirAccess> da = DirAccess::create_for_path(p_path + ".depren");
			da->remove(p_path + ".depren");
		}

		WARN_PRINT(vformat("This file is old, so it can't refactor dependencies, opening and resaving '%s'.", p_path));

		Error err = OK;
		f = FileAccess::open(p_path, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(err != OK, ERR_FILE_CANT_OPEN, vformat("Cannot open file '%s'.", p_path));

		Ref<Resource> res;
		{
			ResourceReaderBinary loader;
			loader.set_local_path(_localize(p_path));
			loader.path_remaps = p_map;
			loader.open(f);
			err = loader.load();
			ERR_FAIL_COND_V(err != OK, ERR_FILE_CORRUPT);
			res = loader.resource;
		}
		ERR_FAIL_COND_V(res.is_null(), ERR_FILE_CORRUPT);
		ERR_FAIL_NULL_V(ResourceFormatSaverBinary::singleton, ERR_UNAVAILABLE);

		return ResourceFormatSaverBinary::singleton->save(res, p_path);
	}

	if (ver_format > FORMAT_VERSION || ver_major > ENGINE_VERSION_MAJOR) {
		ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat(UNSUPPORTED_VERSION_MESSAGE, p_path, ver_format, ver_major, ver_minor, ENGINE_VERSION_TEXT));
	}

	// The file keeps its version numbers.
	fw->store_32(ver_major);
	fw->store_32(ver_minor);
	fw->store_32(ver_format);

	String text;
	ERR_FAIL_COND_V(!read_rewrite_string(f, text), ERR_FILE_CORRUPT);
	write_rewrite_string(fw, text);

	const uint64_t md_ofs = f->get_position();
	const uint64_t importmd_ofs = f->get_64();
	fw->store_64(0); // Patched once the size difference is known.

	const uint32_t flags = f->get_32();
	const bool using_uids = flags & FORMAT_FLAG_UIDS;
	const uint64_t uid_data = f->get_64();
	fw->store_32(flags);
	fw->store_64(uid_data);
	if (flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) {
		ERR_FAIL_COND_V(!read_rewrite_string(f, text), ERR_FILE_CORRUPT);
		write_rewrite_string(fw, text);
	}

	for (int i = 0; i < RESERVED_FIELDS; i++) {
		fw->store_32(0);
		f->get_32();
	}

	// String table.
	const uint32_t string_table_size = f->get_32();
	fw->store_32(string_table_size);
	for (uint32_t i = 0; i < string_table_size; i++) {
		ERR_FAIL_COND_V(!read_rewrite_string(f, text), ERR_FILE_CORRUPT);
		write_rewrite_string(fw, text);
	}

	// External resources, renamed.
	const uint32_t ext_resources_size = f->get_32();
	fw->store_32(ext_resources_size);
	for (uint32_t i = 0; i < ext_resources_size; i++) {
		String ext_type;
		String path;
		ERR_FAIL_COND_V(!read_rewrite_string(f, ext_type), ERR_FILE_CORRUPT);
		ERR_FAIL_COND_V(!read_rewrite_string(f, path), ERR_FILE_CORRUPT);

		if (using_uids) {
			const ResourceUID::ID uid = (int64_t)f->get_64();
			ResourceUID *registry = ResourceUID::get_singleton();
			if (uid != ResourceUID::INVALID_ID && registry && registry->has_id(uid)) {
				path = registry->get_id_path(uid);
			}
		}

		const bool relative = !path.begins_with("res://");
		if (relative) {
			path = local_path.path_join(path).simplify_path();
		}

		HashMap<String, String>::ConstIterator renamed = p_map.find(path);
		if (renamed) {
			path = renamed->value;
		}

		const String full_path = path;
		if (relative) {
			path = local_path.relative_path_to_file(path);
		}

		write_rewrite_string(fw, ext_type);
		write_rewrite_string(fw, path);

		if (using_uids) {
			fw->store_64((uint64_t)ResourceSaver::get_resource_id_for_path(full_path, false));
		}
	}

	const int64_t size_diff = (int64_t)fw->get_position() - (int64_t)f->get_position();

	// Internal resources, moved by the size difference.
	const uint32_t int_resources_size = f->get_32();
	fw->store_32(int_resources_size);
	for (uint32_t i = 0; i < int_resources_size; i++) {
		ERR_FAIL_COND_V(!read_rewrite_string(f, text), ERR_FILE_CORRUPT);
		const uint64_t offset = f->get_64();
		write_rewrite_string(fw, text);
		fw->store_64(offset + size_diff);
	}

	copy_rest(f, fw);
	f.unref();

	const bool all_ok = fw->get_error() == OK || fw->get_error() == ERR_FILE_EOF;

	fw->seek(md_ofs);
	fw->store_64(importmd_ofs + size_diff);

	if (!all_ok) {
		return ERR_CANT_CREATE;
	}

	fw.unref(); // Closes it; a compressed copy writes its last block now.

	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_RESOURCES);
	if (da->file_exists(p_path + ".depren")) {
		da->remove(p_path);
		da->rename(p_path + ".depren", p_path);
	}
	return OK;
}

// ---- Writer ----

void ResourceWriterBinary::write_counted_string(Ref<FileAccess> p_f, const String &p_string, bool p_bit_on_len) {
	const CharBuffer utf8 = p_string.to_utf8();
	if (p_bit_on_len) {
		p_f->store_32((uint32_t)(utf8.length() + 1) | 0x80000000);
	} else {
		p_f->store_32((uint32_t)(utf8.length() + 1));
	}
	p_f->store_buffer((const uint8_t *)utf8.get_data(), utf8.length() + 1);
}

int ResourceWriterBinary::intern_name(const StringName &p_string) {
	HashMap<StringName, int>::Iterator found = name_map.find(p_string);
	if (found) {
		return found->value;
	}
	const int index = name_table.size();
	name_map[p_string] = index;
	name_table.push_back(p_string);
	return index;
}

String ResourceWriterBinary::saved_class_name(const Ref<Resource> &p_resource) {
	const MissingResource *missing = dynamic_cast<const MissingResource *>(p_resource.ptr());
	if (missing) {
		return missing->get_original_class();
	}
	return p_resource->get_class();
}

static bool _skip_save(const Resource *p_resource) {
	return p_resource->get_meta("_skip_save_", false);
}

void ResourceWriterBinary::write_variant(Ref<FileAccess> p_f, const Variant &p_property, HashMap<Ref<Resource>, int, ResourceRefHasher> &p_resource_map, HashMap<Ref<Resource>, int, ResourceRefHasher> &p_external_map, HashMap<StringName, int> &p_string_map, const PropertyInfo &p_hint) {
	(void)p_hint;
	switch (p_property.get_type()) {
		case Variant::NIL: {
			p_f->store_32(VARIANT_NIL);
		} break;
		case Variant::BOOL: {
			p_f->store_32(VARIANT_BOOL);
			const bool val = p_property;
			p_f->store_32(val);
		} break;
		case Variant::INT: {
			const int64_t val = p_property;
			if (val == (int64_t)(int32_t)val) {
				p_f->store_32(VARIANT_INT);
				p_f->store_32((uint32_t)(int32_t)val);
			} else {
				p_f->store_32(VARIANT_INT64);
				p_f->store_64((uint64_t)val);
			}
		} break;
		case Variant::FLOAT: {
			const double d = p_property;
			const float fl = (float)d;
			if ((double)fl == d) {
				p_f->store_32(VARIANT_FLOAT);
				p_f->store_real(fl);
			} else {
				// NaN lands here too: it never compares equal.
				p_f->store_32(VARIANT_DOUBLE);
				p_f->store_double(d);
			}
		} break;
		case Variant::STRING: {
			p_f->store_32(VARIANT_STRING);
			const String val = p_property;
			write_counted_string(p_f, val);
		} break;
		case Variant::VECTOR2: {
			p_f->store_32(VARIANT_VECTOR2);
			const Vector2 val = p_property;
			p_f->store_real(val.x);
			p_f->store_real(val.y);
		} break;
		case Variant::VECTOR2I: {
			p_f->store_32(VARIANT_VECTOR2I);
			const Vector2i val = p_property;
			p_f->store_32((uint32_t)val.x);
			p_f->store_32((uint32_t)val.y);
		} break;
		case Variant::RECT2: {
			p_f->store_32(VARIANT_RECT2);
			const Rect2 val = p_property;
			p_f->store_real(val.position.x);
			p_f->store_real(val.position.y);
			p_f->store_real(val.size.x);
			p_f->store_real(val.size.y);
		} break;
		case Variant::RECT2I: {
			p_f->store_32(VARIANT_RECT2I);
			const Rect2i val = p_property;
			p_f->store_32((uint32_t)val.position.x);
			p_f->store_32((uint32_t)val.position.y);
			p_f->store_32((uint32_t)val.size.x);
			p_f->store_32((uint32_t)val.size.y);
		} break;
		case Variant::VECTOR3: {
			p_f->store_32(VARIANT_VECTOR3);
			const Vector3 val = p_property;
			p_f->store_real(val.x);
			p_f->store_real(val.y);
			p_f->store_real(val.z);
		} break;
		case Variant::VECTOR3I: {
			p_f->store_32(VARIANT_VECTOR3I);
			const Vector3i val = p_property;
			p_f->store_32((uint32_t)val.x);
			p_f->store_32((uint32_t)val.y);
			p_f->store_32((uint32_t)val.z);
		} break;
		case Variant::VECTOR4: {
			p_f->store_32(VARIANT_VECTOR4);
			const Vector4 val = p_property;
			p_f->store_real(val.x);
			p_f->store_real(val.y);
			p_f->store_real(val.z);
			p_f->store_real(val.w);
		} break;
		case Variant::VECTOR4I: {
			p_f->store_32(VARIANT_VECTOR4I);
			const Vector4i val = p_property;
			p_f->store_32((uint32_t)val.x);
			p_f->store_32((uint32_t)val.y);
			p_f->store_32((uint32_t)val.z);
			p_f->store_32((uint32_t)val.w);
		} break;
		case Variant::PLANE: {
			p_f->store_32(VARIANT_PLANE);
			const Plane val = p_property;
			p_f->store_real(val.normal.x);
			p_f->store_real(val.normal.y);
			p_f->store_real(val.normal.z);
			p_f->store_real(val.d);
		} break;
		case Variant::QUATERNION: {
			p_f->store_32(VARIANT_QUATERNION);
			const Quaternion val = p_property;
			p_f->store_real(val.x);
			p_f->store_real(val.y);
			p_f->store_real(val.z);
			p_f->store_real(val.w);
		} break;
		case Variant::AABB: {
			p_f->store_32(VARIANT_AABB);
			const AABB val = p_property;
			p_f->store_real(val.position.x);
			p_f->store_real(val.position.y);
			p_f->store_real(val.position.z);
			p_f->store_real(val.size.x);
			p_f->store_real(val.size.y);
			p_f->store_real(val.size.z);
		} break;
		case Variant::TRANSFORM2D: {
			p_f->store_32(VARIANT_TRANSFORM2D);
			const Transform2D val = p_property;
			for (int i = 0; i < 3; i++) {
				p_f->store_real(val.columns[i].x);
				p_f->store_real(val.columns[i].y);
			}
		} break;
		case Variant::BASIS: {
			p_f->store_32(VARIANT_BASIS);
			const Basis val = p_property;
			for (int i = 0; i < 3; i++) {
				p_f->store_real(val.rows[i].x);
				p_f->store_real(val.rows[i].y);
				p_f->store_real(val.rows[i].z);
			}
		} break;
		case Variant::TRANSFORM3D: {
			p_f->store_32(VARIANT_TRANSFORM3D);
			const Transform3D val = p_property;
			for (int i = 0; i < 3; i++) {
				p_f->store_real(val.basis.rows[i].x);
				p_f->store_real(val.basis.rows[i].y);
				p_f->store_real(val.basis.rows[i].z);
			}
			p_f->store_real(val.origin.x);
			p_f->store_real(val.origin.y);
			p_f->store_real(val.origin.z);
		} break;
		case Variant::PROJECTION: {
			p_f->store_32(VARIANT_PROJECTION);
			const Projection val = p_property;
			for (int i = 0; i < 4; i++) {
				p_f->store_real(val.columns[i].x);
				p_f->store_real(val.columns[i].y);
				p_f->store_real(val.columns[i].z);
				p_f->store_real(val.columns[i].w);
			}
		} break;
		case Variant::COLOR: {
			p_f->store_32(VARIANT_COLOR);
			const Color val = p_property;
			p_f->store_float(val.r);
			p_f->store_float(val.g);
			p_f->store_float(val.b);
			p_f->store_float(val.a);
		} break;
		case Variant::STRING_NAME: {
			p_f->store_32(VARIANT_STRING_NAME);
			const String val = p_property;
			write_counted_string(p_f, val);
		} break;
		case Variant::NODE_PATH: {
			p_f->store_32(VARIANT_NODE_PATH);
			const NodePath np = p_property;
			p_f->store_16((uint16_t)np.get_name_count());
			uint16_t snc = (uint16_t)np.get_subname_count();
			if (np.is_absolute()) {
				snc |= 0x8000;
			}
			p_f->store_16(snc);
			for (int i = 0; i < np.get_name_count(); i++) {
				const StringName name = np.get_name(i);
				HashMap<StringName, int>::Iterator found = p_string_map.find(name);
				if (found) {
					p_f->store_32((uint32_t)found->value);
				} else {
					write_counted_string(p_f, name, true);
				}
			}
			for (int i = 0; i < np.get_subname_count(); i++) {
				const StringName name = np.get_subname(i);
				HashMap<StringName, int>::Iterator found = p_string_map.find(name);
				if (found) {
					p_f->store_32((uint32_t)found->value);
				} else {
					write_counted_string(p_f, name, true);
				}
			}
		} break;
		case Variant::RID: {
			p_f->store_32(VARIANT_RID);
			WARN_PRINT("Can't save RIDs.");
			const RID val = p_property;
			p_f->store_32((uint32_t)val.get_id());
		} break;
		case Variant::OBJECT: {
			p_f->store_32(VARIANT_OBJECT);
			const Ref<Resource> res(_as_resource(p_property));
			if (res.is_null() || _skip_save(res.ptr())) {
				p_f->store_32(OBJECT_EMPTY);
				return;
			}

			if (res->is_built_in()) {
				HashMap<Ref<Resource>, int, ResourceRefHasher>::Iterator internal = p_resource_map.find(res);
				if (!internal) {
					p_f->store_32(OBJECT_EMPTY);
					ERR_FAIL_MSG("Resource was not pre cached for the resource section, most likely due to circular reference.");
				}
				p_f->store_32(OBJECT_INTERNAL_RESOURCE);
				p_f->store_32((uint32_t)internal->value);
				return;
			}

			HashMap<Ref<Resource>, int, ResourceRefHasher>::Iterator external = p_external_map.find(res);
			if (external) {
				p_f->store_32(OBJECT_EXTERNAL_RESOURCE_INDEX);
				p_f->store_32((uint32_t)external->value);
				return;
			}
			// A file resource that is not external: embedded under the
			// bundle flag, it is read back as the embedded copy; the refused
			// back-reference to the file being saved is read back as null.
			HashMap<Ref<Resource>, int, ResourceRefHasher>::Iterator embedded = p_resource_map.find(res);
			if (embedded) {
				p_f->store_32(OBJECT_INTERNAL_RESOURCE);
				p_f->store_32((uint32_t)embedded->value);
			} else {
				p_f->store_32(OBJECT_EMPTY);
			}
		} break;
		case Variant::CALLABLE: {
			p_f->store_32(VARIANT_CALLABLE);
			WARN_PRINT("Can't save Callables.");
		} break;
		case Variant::SIGNAL: {
			p_f->store_32(VARIANT_SIGNAL);
			WARN_PRINT("Can't save Signals.");
		} break;
		case Variant::DICTIONARY: {
			p_f->store_32(VARIANT_DICTIONARY);
			const Dictionary d = p_property;
			p_f->store_32((uint32_t)d.size());
			for (const KeyValue<Variant, Variant> &kv : d) {
				write_variant(p_f, kv.key, p_resource_map, p_external_map, p_string_map);
				write_variant(p_f, kv.value, p_resource_map, p_external_map, p_string_map);
			}
		} break;
		case Variant::ARRAY: {
			p_f->store_32(VARIANT_ARRAY);
			const Array a = p_property;
			p_f->store_32((uint32_t)a.size());
			for (int i = 0; i < a.size(); i++) {
				write_variant(p_f, a[i], p_resource_map, p_external_map, p_string_map);
			}
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			p_f->store_32(VARIANT_PACKED_BYTE_ARRAY);
			const Vector<uint8_t> arr = p_property;
			const uint32_t len = (uint32_t)arr.size();
			p_f->store_32(len);
			if (len > 0) {
				p_f->store_buffer(arr.ptr(), len);
			}
			const uint32_t extra = 4 - (len % 4);
			if (extra < 4) {
				for (uint32_t i = 0; i < extra; i++) {
					p_f->store_8(0);
				}
			}
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			p_f->store_32(VARIANT_PACKED_INT32_ARRAY);
			const Vector<int32_t> arr = p_property;
			p_f->store_32((uint32_t)arr.size());
			for (const int32_t v : arr) {
				p_f->store_32((uint32_t)v);
			}
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			p_f->store_32(VARIANT_PACKED_INT64_ARRAY);
			const Vector<int64_t> arr = p_property;
			p_f->store_32((uint32_t)arr.size());
			for (const int64_t v : arr) {
				p_f->store_64((uint64_t)v);
			}
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			p_f->store_32(VARIANT_PACKED_FLOAT32_ARRAY);
			const Vector<float> arr = p_property;
			p_f->store_32((uint32_t)arr.size());
			for (const float v : arr) {
				p_f->store_float(v);
			}
		} break;
		case Variant::PACKED_FLOAT64_ARRAY: {
			p_f->store_32(VARIANT_PACKED_FLOAT64_ARRAY);
			const Vector<double> arr = p_property;
			p_f->store_32((uint32_t)arr.size());
			for (const double v : arr) {
				p_f->store_double(v);
			}
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			p_f->store_32(VARIANT_PACKED_STRING_ARRAY);
			const Vector<String> arr = p_property;
			p_f->store_32((uint32_t)arr.size());
			for (const String &s : arr) {
				write_counted_string(p_f, s);
			}
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			p_f->store_32(VARIANT_PACKED_VECTOR2_ARRAY);
			const Vector<Vector2> arr = p_property;
			p_f->store_32((uint32_t)arr.size());
			for (const Vector2 &v : arr) {
				p_f->store_real(v.x);
				p_f->store_real(v.y);
			}
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			p_f->store_32(VARIANT_PACKED_VECTOR3_ARRAY);
			const Vector<Vector3> arr = p_property;
			p_f->store_32((uint32_t)arr.size());
			for (const Vector3 &v : arr) {
				p_f->store_real(v.x);
				p_f->store_real(v.y);
				p_f->store_real(v.z);
			}
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			p_f->store_32(VARIANT_PACKED_VECTOR4_ARRAY);
			const Vector<Vector4> arr = p_property;
			p_f->store_32((uint32_t)arr.size());
			for (const Vector4 &v : arr) {
				p_f->store_real(v.x);
				p_f->store_real(v.y);
				p_f->store_real(v.z);
				p_f->store_real(v.w);
			}
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			p_f->store_32(VARIANT_PACKED_COLOR_ARRAY);
			const Vector<Color> arr = p_property;
			p_f->store_32((uint32_t)arr.size());
			for (const Color &c : arr) {
				p_f->store_float(c.r);
				p_f->store_float(c.g);
				p_f->store_float(c.b);
				p_f->store_float(c.a);
			}
		} break;
		default: {
			ERR_FAIL_MSG("Invalid variant.");
		}
	}
}

void ResourceWriterBinary::_find_resources(const Variant &p_variant, bool p_main) {
	switch (p_variant.get_type()) {
		case Variant::OBJECT: {
			const Ref<Resource> res(_as_resource(p_variant));
			if (res.is_null() || external_map.has(res) || _skip_save(res.ptr())) {
				return;
			}

			if (!p_main && !bundle_resources && !res->is_built_in()) {
				if (res->get_path() == target_path) {
					ERR_PRINT(vformat("Circular reference to resource being saved found: '%s' will be null next time it's loaded.", target_path));
					return;
				}
				const int index = external_map.size();
				external_map[res] = index;
				return;
			}

			if (visited_set.has(res)) {
				return;
			}
			visited_set.insert(res);

			List<PropertyInfo> property_list;
			res->get_property_list(&property_list);
			for (const PropertyInfo &E : property_list) {
				if (!(E.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				const Variant value = res->get(E.name);
				if (E.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
					captured_values[CapturedKey{ res.ptr(), E.name }] = value;
					// Stored inside the file, but what it leads to is not
					// gathered.
					const Ref<Resource> sres(_as_resource(value));
					if (sres.is_valid() && !visited_set.has(sres)) {
						visited_set.insert(sres);
						internal_list.push_back(sres);
					}
				} else {
					_find_resources(value);
				}
			}

			internal_list.push_back(res);
		} break;
		case Variant::ARRAY: {
			const Array varray = p_variant;
			_find_resources(varray.get_typed_script());
			for (int i = 0; i < varray.size(); i++) {
				_find_resources(varray[i]);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary d = p_variant;
			_find_resources(d.get_typed_key_script());
			_find_resources(d.get_typed_value_script());
			for (const KeyValue<Variant, Variant> &kv : d) {
				_find_resources(kv.key);
				_find_resources(kv.value);
			}
		} break;
		case Variant::NODE_PATH: {
			// Names of node paths go to the string table.
			const NodePath np = p_variant;
			for (int i = 0; i < np.get_name_count(); i++) {
				intern_name(np.get_name(i));
			}
			for (int i = 0; i < np.get_subname_count(); i++) {
				intern_name(np.get_subname(i));
			}
		} break;
		default: {
		}
	}
}

// The value a property has when nobody set it: the script's default when
// the resource's script gives one, else the class's.
static Variant _property_default_value(const Ref<Resource> &p_resource, const StringName &p_name) {
	const Variant script_value = p_resource->get_script();
	Object *script_object = script_value.get_live_object();
	if (script_object && (script_object->get_kind_mask() & Object::KIND_SCRIPT)) {
		Variant value;
		if (static_cast<Script *>(script_object)->get_property_default_value(p_name, value)) {
			return value;
		}
	}
	return ClassDB::class_get_default_property_value(p_resource->get_class_name(), p_name);
}

Error ResourceWriterBinary::save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);

	// Saves to one path give fresh sub-resources the same ids each time.
	Resource::seed_scene_unique_id_generator(p_path.hash());

	Error err = OK;
	Ref<FileAccess> f;
	if (p_flags & ResourceSaver::FLAG_COMPRESS) {
		f = _create_compressed_writer(p_path, err);
	} else {
		f = FileAccess::open(p_path, FileAccess::WRITE, &err);
	}
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot create file '%s'.", p_path));

	relative_paths = p_flags & ResourceSaver::FLAG_RELATIVE_PATHS;
	skip_editor = p_flags & ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES;
	bundle_resources = p_flags & ResourceSaver::FLAG_BUNDLE_RESOURCES;
	big_endian = p_flags & ResourceSaver::FLAG_SAVE_BIG_ENDIAN;
	takeover_paths = p_flags & ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS;

	if (!p_path.begins_with("res://")) {
		takeover_paths = false;
	}

	target_dir = p_path.get_base_dir();
	target_path = _localize(p_path);

	_find_resources(_resource_variant(p_resource), true);

	if (!(p_flags & ResourceSaver::FLAG_COMPRESS)) {
		const uint8_t magic[4] = { 'R', 'S', 'R', 'C' };
		f->store_buffer(magic, 4);
	}

	// Byte order and real width are always little-endian; the rest follows
	// the byte order.
	f->store_32(big_endian ? 1 : 0);
	f->store_32(0);
	f->set_big_endian(big_endian);

	f->store_32(ENGINE_VERSION_MAJOR);
	f->store_32(ENGINE_VERSION_MINOR);
	f->store_32(FORMAT_VERSION);

	if (f->get_error() != OK && f->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}

	write_counted_string(f, saved_class_name(p_resource));
	f->store_64(0); // Reserved offset.

	uint32_t format_flags = FORMAT_FLAG_NAMED_SCENE_IDS | FORMAT_FLAG_UIDS;
	String script_class;
	if (!p_resource->is_class("PackedScene")) {
		const Variant script_value = p_resource->get_script();
		Object *script_object = script_value.get_live_object();
		if (script_object && (script_object->get_kind_mask() & Object::KIND_SCRIPT)) {
			script_class = static_cast<Script *>(script_object)->get_global_name();
			if (!script_class.is_empty()) {
				format_flags |= FORMAT_FLAG_HAS_SCRIPT_CLASS;
			}
		}
	}
	f->store_32(format_flags);
	f->store_64((uint64_t)ResourceSaver::get_resource_id_for_path(p_path, true));
	if (format_flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) {
		write_counted_string(f, script_class);
	}

	for (int i = 0; i < RESERVED_FIELDS; i++) {
		f->store_32(0);
	}

	List<ResourceData> resources;
	{
		for (const Ref<Resource> &E : internal_list) {
			ResourceData &rd = resources.push_back(ResourceData())->get();
			rd.type = saved_class_name(E);

			const Dictionary missing_resource_properties = E->get_meta("_missing_resources", Dictionary());

			List<PropertyInfo> property_list;
			E->get_property_list(&property_list);

			for (const PropertyInfo &F : property_list) {
				if (skip_editor && F.name.begins_with("__editor")) {
					continue;
				}
				if (F.name == "metadata/_missing_resources") {
					continue;
				}
				if (!(F.usage & PROPERTY_USAGE_STORAGE) && !missing_resource_properties.has(F.name)) {
					continue;
				}

				Property p;
				p.name_idx = intern_name(F.name);

				if (F.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
					HashMap<CapturedKey, Variant, CapturedKeyHasher>::Iterator captured = captured_values.find(CapturedKey{ E.ptr(), F.name });
					if (captured) {
						p.value = captured->value;
					}
				} else {
					p.value = E->get(F.name);
				}

				if (F.type == Variant::OBJECT && missing_resource_properties.has(F.name)) {
					// A value kept aside on loading because its class was
					// missing goes back in its place.
					if (!_as_resource(p.value)) {
						p.value = missing_resource_properties[F.name];
					}
				}

				if (F.name != "script") {
					const Variant default_value = _property_default_value(E, F.name);
					if (default_value.get_type() != Variant::NIL) {
						Variant equal;
						bool valid = false;
						Variant::evaluate(Variant::OP_EQUAL, p.value, default_value, equal, valid);
						if (valid && bool(equal)) {
							continue;
						}
					}
				}

				p.pi = F;
				rd.properties.push_back(p);
			}
		}
	}

	f->store_32((uint32_t)name_table.size());
	for (const StringName &name : name_table) {
		write_counted_string(f, name);
	}

	// External resources, by index.
	Vector<Ref<Resource>> save_order;
	save_order.resize(external_map.size());
	for (const KeyValue<Ref<Resource>, int> &E : external_map) {
		save_order.write[E.value] = E.key;
	}

	f->store_32((uint32_t)save_order.size());
	for (int i = 0; i < save_order.size(); i++) {
		write_counted_string(f, save_order[i]->get_save_class_name());
		String res_path = save_order[i]->get_path();
		if (relative_paths) {
			res_path = target_dir.relative_path_to_file(res_path);
		}
		write_counted_string(f, res_path);
		f->store_64((uint64_t)ResourceSaver::get_resource_id_for_path(save_order[i]->get_path(), false));
	}

	// Scene-unique ids: keep the first of each, renew the duplicates.
	HashSet<String> used_unique_ids;
	for (const Ref<Resource> &r : internal_list) {
		if (r->is_built_in()) {
			const String id = r->get_scene_unique_id();
			if (!id.is_empty()) {
				if (used_unique_ids.has(id)) {
					r->set_scene_unique_id("");
				} else {
					used_unique_ids.insert(id);
				}
			}
		}
	}

	f->store_32((uint32_t)internal_list.size());

	HashMap<Ref<Resource>, int, ResourceRefHasher> resource_map;
	Vector<uint64_t> ofs_pos;
	int res_index = 0;
	for (const Ref<Resource> &r : internal_list) {
		if (r->is_built_in()) {
			if (r->get_scene_unique_id().is_empty()) {
				String new_id;
				while (true) {
					new_id = saved_class_name(r) + "_" + Resource::generate_scene_unique_id();
					if (!used_unique_ids.has(new_id)) {
						break;
					}
				}
				r->set_scene_unique_id(new_id);
				used_unique_ids.insert(new_id);
			}

			write_counted_string(f, "local://" + r->get_scene_unique_id());
			if (takeover_paths) {
				r->set_path(p_path + "::" + r->get_scene_unique_id(), true);
			}
			r->set_edited(false);
		} else {
			write_counted_string(f, r->get_path());
		}
		ofs_pos.push_back(f->get_position());
		f->store_64(0); // Patched once the body is written.
		resource_map[r] = res_index++;
	}

	Vector<uint64_t> ofs_table;
	for (const ResourceData &rd : resources) {
		ofs_table.push_back(f->get_position());
		write_counted_string(f, rd.type);
		f->store_32((uint32_t)rd.properties.size());

		for (const Property &p : rd.properties) {
			f->store_32((uint32_t)p.name_idx);
			write_variant(f, p.value, resource_map, external_map, name_map, p.pi);
		}
	}

	for (int i = 0; i < ofs_table.size(); i++) {
		f->seek(ofs_pos[i]);
		f->store_64(ofs_table[i]);
	}

	f->seek_end();

	const uint8_t end_magic[4] = { 'R', 'S', 'R', 'C' };
	f->store_buffer(end_magic, 4);

	if (f->get_error() != OK && f->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

Error ResourceWriterBinary::set_uid(const String &p_path, ResourceUID::ID p_uid) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_CANT_OPEN, vformat("Cannot open file '%s'.", p_path));

	Ref<FileAccess> fw;

	uint8_t header[4];
	f->get_buffer(header, 4);
	if (header[0] == 'R' && header[1] == 'S' && header[2] == 'C' && header[3] == 'C') {
		Error err = OK;
		Ref<FileAccess> fac = _open_compressed_after_magic(f, err);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot open file '%s'.", p_path));
		f = fac;

		fw = _create_compressed_writer(p_path + ".uidren", err);
		ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, vformat("Cannot create file '%s.uidren'.", p_path));
	} else if (header[0] != 'R' || header[1] != 'S' || header[2] != 'R' || header[3] != 'C') {
		// Not this format: another saver may know it.
		return ERR_FILE_UNRECOGNIZED;
	} else {
		fw = FileAccess::open(p_path + ".uidren", FileAccess::WRITE);
		ERR_FAIL_COND_V_MSG(fw.is_null(), ERR_CANT_CREATE, vformat("Cannot create file '%s.uidren'.", p_path));

		const uint8_t magic[4] = { 'R', 'S', 'R', 'C' };
		fw->store_buffer(magic, 4);
	}

	const bool big_endian = f->get_32();
	const bool use_real64 = f->get_32();
	f->set_big_endian(big_endian);

	fw->store_32(big_endian);
	fw->store_32(use_real64);
	fw->set_big_endian(big_endian);

	const uint32_t ver_major = f->get_32();
	const uint32_t ver_minor = f->get_32();
	const uint32_t ver_format = f->get_32();

	if (ver_format == 0) {
		fw.unref();
		{
			Ref<DirAccess> da = DirAccess::create_for_path(p_path + ".uidren");
			da->remove(p_path + ".uidren");
		}
		WARN_PRINT(vformat("This file is old, so it does not support UIDs, opening and resaving '%s'.", p_path));
		return ERR_UNAVAILABLE;
	}

	if (ver_format > FORMAT_VERSION || ver_major > ENGINE_VERSION_MAJOR) {
		ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat(UNSUPPORTED_VERSION_MESSAGE, p_path, ver_format, ver_major, ver_minor, ENGINE_VERSION_TEXT));
	}

	fw->store_32(ver_major);
	fw->store_32(ver_minor);
	fw->store_32(ver_format);

	String text;
	ERR_FAIL_COND_V(!read_rewrite_string(f, text), ERR_FILE_CORRUPT);
	write_rewrite_string(fw, text);

	const uint64_t md_ofs = fw->get_position();
	const uint64_t importmd_ofs = f->get_64();
	fw->store_64(importmd_ofs);

	const uint32_t flags = f->get_32();
	f->get_64(); // The old UID.
	fw->store_32(flags | FORMAT_FLAG_UIDS);
	fw->store_64((uint64_t)p_uid);

	if (flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) {
		ERR_FAIL_COND_V(!read_rewrite_string(f, text), ERR_FILE_CORRUPT);
		write_rewrite_string(fw, text);
	}

	if (!(flags & FORMAT_FLAG_UIDS)) {
		// With the flag set, readers expect a UID in every external entry:
		// a file that had none gets them (none known), and everything after
		// the external table moves by the bytes they take.
		for (int i = 0; i < RESERVED_FIELDS; i++) {
			fw->store_32(f->get_32());
		}
		const uint32_t string_table_size = f->get_32();
		fw->store_32(string_table_size);
		for (uint32_t i = 0; i < string_table_size; i++) {
			ERR_FAIL_COND_V(!read_rewrite_string(f, text), ERR_FILE_CORRUPT);
			write_rewrite_string(fw, text);
		}
		const uint32_t ext_resources_size = f->get_32();
		fw->store_32(ext_resources_size);
		for (uint32_t i = 0; i < ext_resources_size; i++) {
			for (int field = 0; field < 2; field++) {
				ERR_FAIL_COND_V(!read_rewrite_string(f, text), ERR_FILE_CORRUPT);
				write_rewrite_string(fw, text);
			}
			fw->store_64((uint64_t)ResourceUID::INVALID_ID);
		}
		const int64_t size_diff = (int64_t)fw->get_position() - (int64_t)f->get_position();
		const uint32_t int_resources_size = f->get_32();
		fw->store_32(int_resources_size);
		for (uint32_t i = 0; i < int_resources_size; i++) {
			ERR_FAIL_COND_V(!read_rewrite_string(f, text), ERR_FILE_CORRUPT);
			write_rewrite_string(fw, text);
			fw->store_64(f->get_64() + size_diff);
		}
		copy_rest(f, fw);
		if (size_diff != 0) {
			fw->seek(md_ofs);
			fw->store_64(importmd_ofs + size_diff);
		}
	} else {
		// The header keeps its length, so every later position stays.
		copy_rest(f, fw);
	}
	f.unref();

	if (fw->get_error() != OK && fw->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}

	fw.unref();

	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_RESOURCES);
	da->remove(p_path);
	da->rename(p_path + ".uidren", p_path);
	return OK;
}

// ---- Format saver ----

Error ResourceFormatSaverBinary::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	const String local_path = _localize(p_path);
	ResourceWriterBinary saver;
	return saver.save(local_path, p_resource, p_flags);
}

Error ResourceFormatSaverBinary::set_uid(const String &p_path, int64_t p_uid) {
	const String local_path = _localize(p_path);
	ResourceWriterBinary saver;
	return saver.set_uid(local_path, p_uid);
}

bool ResourceFormatSaverBinary::recognize(const Ref<Resource> &) const {
	return true;
}

void ResourceFormatSaverBinary::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	const String base = p_resource->get_default_extension().to_lower();
	p_extensions->push_back(base);
	if (base != "res") {
		p_extensions->push_back("res");
	}
}

ResourceFormatSaverBinary::ResourceFormatSaverBinary() {
	singleton = this;
}

ResourceFormatSaverBinary::~ResourceFormatSaverBinary() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
