#include "core/variant/variant_parser.h"

#include "core/crypto/crypto_core.h"
#include "core/io/resource.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/object/script_language.h"
#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <cmath>
#include <limits>

namespace {

constexpr int MAX_WRITE_RECURSION = 100;

void report_write_error(int p_line, const char *p_error) {
	// Every report names the public entry, whichever helper met the problem.
	err_print_error_without_message("write", __FILE__, p_line, p_error);
}

// The text of one 32-bit component of a float math type or float packed array.
String component_text(float p_value, bool p_compat) {
	if (p_value == 0.0f) {
		return "0";
	}
	if (p_compat && std::isinf(p_value) && p_value < 0) {
		return "inf_neg";
	}
	if (std::isnan(p_value)) {
		return "nan";
	}
	return String::num_shortest(p_value);
}

// A 64-bit value that a 32-bit float holds exactly is written with the
// float's shorter digits (0.1f stays "0.1", not its 17-digit double text).
String element_text(double p_value, bool p_compat) {
	if (p_value == 0.0) {
		return "0";
	}
	if (p_compat && std::isinf(p_value) && p_value < 0) {
		return "inf_neg";
	}
	if (!std::isnan(p_value) && std::fabs(p_value) <= std::numeric_limits<float>::max()) {
		const float narrow = (float)p_value;
		if ((double)narrow == p_value) {
			return String::num_shortest(narrow);
		}
	}
	return String::num_shortest(p_value);
}

String float_text(double p_value, bool p_compat) {
	String s = element_text(p_value, p_compat);
	if (s != "inf" && s != "-inf" && s != "nan" && s.find_char('.') < 0 && s.find_char('e') < 0 && s.find_char('E') < 0) {
		s += ".0";
	}
	return s;
}

struct StringSink {
	String &out;
	void operator()(const String &p_piece) { out += p_piece; }
	void operator()(const char *p_piece) { out += p_piece; }
};

struct CallbackSink {
	VariantWriter::TextSinkFunc func;
	void *userdata;
	void operator()(const String &p_piece) { func(userdata, p_piece); }
	void operator()(const char *p_piece) { func(userdata, String(p_piece)); }
};

template <typename Sink>
class TextWriter {
	Sink &sink;
	VariantWriter::ResourceEncodeFunc encode_res_func;
	void *encode_res_ud;
	bool compat;

	void _components(const float *p_values, int p_count) {
		for (int i = 0; i < p_count; i++) {
			if (i > 0) {
				sink(", ");
			}
			sink(component_text(p_values[i], compat));
		}
	}

	template <typename T>
	void _integers(const T *p_values, int64_t p_count) {
		for (int64_t i = 0; i < p_count; i++) {
			if (i > 0) {
				sink(", ");
			}
			sink(int_to_string((int64_t)p_values[i]));
		}
	}

	// The text that stands for a resource: the caller's, or a reference to
	// the file it was saved to. Empty when there is none.
	String _resource_text(const Ref<Resource> &p_res) {
		String text;
		if (encode_res_func) {
			text = encode_res_func(encode_res_ud, p_res);
		}
		if (text.is_empty() && p_res->get_path().is_external_resource_path()) {
			text = VariantWriter::resource_reference_text(p_res->get_path());
		}
		return text;
	}

	void _type_text(uint32_t p_builtin, const StringName &p_class_name, const Variant &p_script, const char *p_failure) {
		Script *script = p_script.get_type() == Variant::OBJECT ? dynamic_cast<Script *>(p_script.get_live_object()) : nullptr;
		if (script) {
			const String text = _resource_text(Ref<Resource>(script));
			if (!text.is_empty()) {
				sink(text);
				return;
			}
			report_write_error(__LINE__, p_failure);
			sink(String(p_class_name));
		} else if (p_class_name != StringName()) {
			sink(String(p_class_name));
		} else if (p_builtin != Variant::NIL) {
			sink(Variant::get_type_name((Variant::Type)p_builtin));
		} else {
			sink("Variant");
		}
	}

	void _object(const Variant &p_variant, int p_recursion_count) {
		if (p_recursion_count > MAX_WRITE_RECURSION) {
			report_write_error(__LINE__, "Max recursion reached");
			sink("null");
			return;
		}

		Object *obj = p_variant.get_live_object();
		if (!obj) {
			sink("null");
			return;
		}

		Resource *res = dynamic_cast<Resource *>(obj);
		if (res) {
			const String text = _resource_text(Ref<Resource>(res));
			if (!text.is_empty()) {
				sink(text);
				return;
			}
		}

		sink("Object(" + String(obj->get_class_name()) + ",");

		List<PropertyInfo> props;
		obj->get_property_list(&props);
		bool first = true;
		for (const PropertyInfo &pi : props) {
			if (!(pi.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE))) {
				continue;
			}
			if (!first) {
				sink(",");
			}
			first = false;
			sink("\"" + pi.name + "\":");
			write(obj->get(pi.name), p_recursion_count + 1);
		}

		sink(")\n");
	}

	void _dictionary(const Dictionary &p_dict, int p_recursion_count) {
		const bool typed = p_dict.is_typed();
		if (typed) {
			sink("Dictionary[");
			_type_text(p_dict.get_typed_key_builtin(), p_dict.get_typed_key_class_name(), p_dict.get_typed_key_script(), "Failed to encode a path to a custom script for a dictionary key type.");
			sink(", ");
			_type_text(p_dict.get_typed_value_builtin(), p_dict.get_typed_value_class_name(), p_dict.get_typed_value_script(), "Failed to encode a path to a custom script for a dictionary value type.");
			sink("](");
		}

		if (p_recursion_count > MAX_WRITE_RECURSION) {
			report_write_error(__LINE__, "Max recursion reached");
			sink("{}");
		} else {
			LocalVector<Variant> keys = p_dict.get_key_list();
			if (keys.is_empty()) {
				sink("{}");
			} else {
				// Sorted keys give the same text for the same contents,
				// whatever order they were inserted in.
				SortArray<Variant, StringLikeVariantOrder> sorter;
				sorter.sort(keys.ptr(), keys.size());

				sink("{\n");
				for (uint32_t i = 0; i < keys.size(); i++) {
					write(keys[i], p_recursion_count + 1);
					sink(": ");
					write(p_dict[keys[i]], p_recursion_count + 1);
					sink(i + 1 < keys.size() ? ",\n" : "\n");
				}
				sink("}");
			}
		}

		if (typed) {
			sink(")");
		}
	}

	void _array(const Array &p_array, int p_recursion_count) {
		const bool typed = p_array.is_typed();
		if (typed) {
			sink("Array[");
			_type_text(p_array.get_typed_builtin(), p_array.get_typed_class_name(), p_array.get_typed_script(), "Failed to encode a path to a custom script for an array type.");
			sink("](");
		}

		if (p_recursion_count > MAX_WRITE_RECURSION) {
			report_write_error(__LINE__, "Max recursion reached");
			sink("[]");
		} else {
			sink("[");
			const int size = p_array.size();
			for (int i = 0; i < size; i++) {
				if (i > 0) {
					sink(", ");
				}
				write(p_array[i], p_recursion_count + 1);
			}
			sink("]");
		}

		if (typed) {
			sink(")");
		}
	}

	void _byte_array(const PackedByteArray &p_data) {
		sink("PackedByteArray(");
		if (compat) {
			_integers(p_data.ptr(), p_data.size());
		} else if (!p_data.is_empty()) {
			sink("\"");
			sink(CryptoCore::base64_encode_text(p_data.ptr(), p_data.size()));
			sink("\"");
		}
		sink(")");
	}

public:
	TextWriter(Sink &p_sink, VariantWriter::ResourceEncodeFunc p_encode_res_func, void *p_encode_res_ud, bool p_compat) :
			sink(p_sink), encode_res_func(p_encode_res_func), encode_res_ud(p_encode_res_ud), compat(p_compat) {}

	Error write(const Variant &p_variant, int p_recursion_count) {
		switch (p_variant.get_type()) {
			case Variant::NIL: {
				sink("null");
			} break;
			case Variant::BOOL: {
				sink(p_variant.booleanize() ? "true" : "false");
			} break;
			case Variant::INT: {
				sink(int_to_string(p_variant.operator int64_t()));
			} break;
			case Variant::FLOAT: {
				sink(float_text(p_variant.operator double(), compat));
			} break;
			case Variant::STRING: {
				const String str = p_variant;
				sink("\"" + str.escape_backslashes_and_quotes() + "\"");
			} break;
			case Variant::VECTOR2: {
				const Vector2 v = p_variant;
				const float c[] = { v.x, v.y };
				sink("Vector2(");
				_components(c, 2);
				sink(")");
			} break;
			case Variant::VECTOR2I: {
				const Vector2i v = p_variant;
				const int32_t c[] = { v.x, v.y };
				sink("Vector2i(");
				_integers(c, 2);
				sink(")");
			} break;
			case Variant::RECT2: {
				const Rect2 r = p_variant;
				const float c[] = { r.position.x, r.position.y, r.size.x, r.size.y };
				sink("Rect2(");
				_components(c, 4);
				sink(")");
			} break;
			case Variant::RECT2I: {
				const Rect2i r = p_variant;
				const int32_t c[] = { r.position.x, r.position.y, r.size.x, r.size.y };
				sink("Rect2i(");
				_integers(c, 4);
				sink(")");
			} break;
			case Variant::VECTOR3: {
				const Vector3 v = p_variant;
				const float c[] = { v.x, v.y, v.z };
				sink("Vector3(");
				_components(c, 3);
				sink(")");
			} break;
			case Variant::VECTOR3I: {
				const Vector3i v = p_variant;
				const int32_t c[] = { v.x, v.y, v.z };
				sink("Vector3i(");
				_integers(c, 3);
				sink(")");
			} break;
			case Variant::TRANSFORM2D: {
				const Transform2D m = p_variant;
				const float c[] = { m.columns[0].x, m.columns[0].y, m.columns[1].x, m.columns[1].y, m.columns[2].x, m.columns[2].y };
				sink("Transform2D(");
				_components(c, 6);
				sink(")");
			} break;
			case Variant::VECTOR4: {
				const Vector4 v = p_variant;
				const float c[] = { v.x, v.y, v.z, v.w };
				sink("Vector4(");
				_components(c, 4);
				sink(")");
			} break;
			case Variant::VECTOR4I: {
				const Vector4i v = p_variant;
				const int32_t c[] = { v.x, v.y, v.z, v.w };
				sink("Vector4i(");
				_integers(c, 4);
				sink(")");
			} break;
			case Variant::PLANE: {
				const Plane p = p_variant;
				const float c[] = { p.normal.x, p.normal.y, p.normal.z, p.d };
				sink("Plane(");
				_components(c, 4);
				sink(")");
			} break;
			case Variant::QUATERNION: {
				const Quaternion q = p_variant;
				const float c[] = { q.x, q.y, q.z, q.w };
				sink("Quaternion(");
				_components(c, 4);
				sink(")");
			} break;
			case Variant::AABB: {
				const ::AABB a = p_variant;
				const float c[] = { a.position.x, a.position.y, a.position.z, a.size.x, a.size.y, a.size.z };
				sink("AABB(");
				_components(c, 6);
				sink(")");
			} break;
			case Variant::BASIS: {
				const Basis b = p_variant;
				float c[9];
				for (int i = 0; i < 3; i++) {
					c[i * 3 + 0] = b.rows[i].x;
					c[i * 3 + 1] = b.rows[i].y;
					c[i * 3 + 2] = b.rows[i].z;
				}
				sink("Basis(");
				_components(c, 9);
				sink(")");
			} break;
			case Variant::TRANSFORM3D: {
				const Transform3D t = p_variant;
				float c[12];
				for (int i = 0; i < 3; i++) {
					c[i * 3 + 0] = t.basis.rows[i].x;
					c[i * 3 + 1] = t.basis.rows[i].y;
					c[i * 3 + 2] = t.basis.rows[i].z;
				}
				c[9] = t.origin.x;
				c[10] = t.origin.y;
				c[11] = t.origin.z;
				sink("Transform3D(");
				_components(c, 12);
				sink(")");
			} break;
			case Variant::PROJECTION: {
				const Projection p = p_variant;
				float c[16];
				for (int i = 0; i < 4; i++) {
					c[i * 4 + 0] = p.columns[i].x;
					c[i * 4 + 1] = p.columns[i].y;
					c[i * 4 + 2] = p.columns[i].z;
					c[i * 4 + 3] = p.columns[i].w;
				}
				sink("Projection(");
				_components(c, 16);
				sink(")");
			} break;
			case Variant::COLOR: {
				const Color col = p_variant;
				const float c[] = { col.r, col.g, col.b, col.a };
				sink("Color(");
				_components(c, 4);
				sink(")");
			} break;
			case Variant::STRING_NAME: {
				const String str = p_variant;
				sink("&\"" + str.c_escape() + "\"");
			} break;
			case Variant::NODE_PATH: {
				const String str = p_variant;
				sink("NodePath(\"" + str.c_escape() + "\")");
			} break;
			case Variant::RID: {
				const ::RID rid = p_variant;
				if (rid.get_id() == 0) {
					sink("RID()");
				} else {
					sink("RID(" + int_to_string((int64_t)rid.get_id()) + ")");
				}
			} break;
			case Variant::OBJECT: {
				_object(p_variant, p_recursion_count);
			} break;
			case Variant::CALLABLE: {
				sink("Callable()");
			} break;
			case Variant::SIGNAL: {
				sink("Signal()");
			} break;
			case Variant::DICTIONARY: {
				_dictionary(p_variant, p_recursion_count);
			} break;
			case Variant::ARRAY: {
				_array(p_variant, p_recursion_count);
			} break;
			case Variant::PACKED_BYTE_ARRAY: {
				_byte_array(p_variant);
			} break;
			case Variant::PACKED_INT32_ARRAY: {
				const PackedInt32Array data = p_variant;
				sink("PackedInt32Array(");
				_integers(data.ptr(), data.size());
				sink(")");
			} break;
			case Variant::PACKED_INT64_ARRAY: {
				const PackedInt64Array data = p_variant;
				sink("PackedInt64Array(");
				_integers(data.ptr(), data.size());
				sink(")");
			} break;
			case Variant::PACKED_FLOAT32_ARRAY: {
				const PackedFloat32Array data = p_variant;
				sink("PackedFloat32Array(");
				_components(data.ptr(), data.size());
				sink(")");
			} break;
			case Variant::PACKED_FLOAT64_ARRAY: {
				const PackedFloat64Array data = p_variant;
				sink("PackedFloat64Array(");
				const double *r = data.ptr();
				for (int i = 0; i < data.size(); i++) {
					if (i > 0) {
						sink(", ");
					}
					sink(element_text(r[i], compat));
				}
				sink(")");
			} break;
			case Variant::PACKED_STRING_ARRAY: {
				const PackedStringArray data = p_variant;
				sink("PackedStringArray(");
				const String *r = data.ptr();
				for (int i = 0; i < data.size(); i++) {
					if (i > 0) {
						sink(", ");
					}
					sink("\"" + r[i].c_escape() + "\"");
				}
				sink(")");
			} break;
			case Variant::PACKED_VECTOR2_ARRAY: {
				const PackedVector2Array data = p_variant;
				sink("PackedVector2Array(");
				static_assert(sizeof(Vector2) == 2 * sizeof(float));
				_components((const float *)data.ptr(), data.size() * 2);
				sink(")");
			} break;
			case Variant::PACKED_VECTOR3_ARRAY: {
				const PackedVector3Array data = p_variant;
				sink("PackedVector3Array(");
				static_assert(sizeof(Vector3) == 3 * sizeof(float));
				_components((const float *)data.ptr(), data.size() * 3);
				sink(")");
			} break;
			case Variant::PACKED_COLOR_ARRAY: {
				const PackedColorArray data = p_variant;
				sink("PackedColorArray(");
				static_assert(sizeof(Color) == 4 * sizeof(float));
				_components((const float *)data.ptr(), data.size() * 4);
				sink(")");
			} break;
			case Variant::PACKED_VECTOR4_ARRAY: {
				const PackedVector4Array data = p_variant;
				sink("PackedVector4Array(");
				static_assert(sizeof(Vector4) == 4 * sizeof(float));
				_components((const float *)data.ptr(), data.size() * 4);
				sink(")");
			} break;
			default: {
				report_write_error(__LINE__, "Unknown variant type");
				return ERR_BUG;
			}
		}
		return OK;
	}
};

} // namespace

Error VariantWriter::write(const Variant &p_variant, TextSinkFunc p_store_string_func, void *p_store_string_ud, ResourceEncodeFunc p_encode_res_func, void *p_encode_res_ud, int p_recursion_count, bool p_compat) {
	CallbackSink sink{ p_store_string_func, p_store_string_ud };
	TextWriter<CallbackSink> writer(sink, p_encode_res_func, p_encode_res_ud, p_compat);
	return writer.write(p_variant, p_recursion_count);
}

Error VariantWriter::write_to_string(const Variant &p_variant, String &r_string, ResourceEncodeFunc p_encode_res_func, void *p_encode_res_ud, bool p_compat) {
	r_string = String();
	StringSink sink{ r_string };
	TextWriter<StringSink> writer(sink, p_encode_res_func, p_encode_res_ud, p_compat);
	return writer.write(p_variant, 0);
}

String VariantWriter::resource_reference_text(const String &p_path) {
	// Resource identifiers are not part of the engine yet, so no path has
	// one: the reference is the path alone.
	return "Resource(\"" + p_path.escape_backslashes_and_quotes() + "\")";
}
