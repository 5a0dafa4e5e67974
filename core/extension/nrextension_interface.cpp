#include "core/extension/nrextension_interface.h"

#include "core/config/engine.h"
#include "core/extension/nrextension.h"
#include "core/extension/nrextension_special_compat_hashes.h"
#include "core/extension/nrextension_script_instance.h"
#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/xml_parser.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/engine_allocator.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"
#include "core/version.h"

#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

// Every general interface function lives in this one file, named
// nrextension_ followed by its interface name, so that its reports carry that
// name and this file. The functions trust their pointers as the interface
// describes them: only where the interface says so is a null pointer tested.

// The interface's records mirror the engine's own; the casts below depend on
// that.
static_assert(sizeof(NRExtensionCallError) == sizeof(Callable::CallError));
static_assert(sizeof(NRExtensionBool) == sizeof(bool));
static_assert(sizeof(wchar_t) == sizeof(char32_t), "the wide-character functions treat wchar_t as UTF-32");
static_assert(sizeof(Variant) == 24);
static_assert(sizeof(InstanceBindingCallbacks) == sizeof(NRExtensionInstanceBindingCallbacks));
static_assert(sizeof(Ref<RefCounted>) == sizeof(void *));

static void _copy_call_error(const Callable::CallError &p_error, NRExtensionCallError *r_error) {
	if (r_error) {
		r_error->error = (NRExtensionCallErrorType)p_error.error;
		r_error->argument = p_error.argument;
		r_error->expected = p_error.expected;
	}
}

// ---- Version, memory and error printing ----

static const char *_version_full_name() {
	static const CharBuffer text = (String(VERSION_NAME) + " Engine v" + String::num_int64(VERSION_MAJOR) + "." + String::num_int64(VERSION_MINOR) + "." + String::num_int64(VERSION_PATCH) + "." + VERSION_STATUS + "." + VERSION_BUILD).to_utf8();
	return text.get_data();
}

static void nrextension_get_nivra_version(NRExtensionNivraVersion *r_nivra_version) {
	r_nivra_version->major = VERSION_MAJOR;
	r_nivra_version->minor = VERSION_MINOR;
	r_nivra_version->patch = VERSION_PATCH;
	r_nivra_version->string = _version_full_name();
}

static void nrextension_get_nivra_version2(NRExtensionNivraVersion2 *r_nivra_version) {
	r_nivra_version->major = VERSION_MAJOR;
	r_nivra_version->minor = VERSION_MINOR;
	r_nivra_version->patch = VERSION_PATCH;
	r_nivra_version->hex = VERSION_HEX;
	r_nivra_version->status = VERSION_STATUS;
	r_nivra_version->build = VERSION_BUILD;
	r_nivra_version->hash = VERSION_HASH;
	r_nivra_version->timestamp = VERSION_TIMESTAMP;
	r_nivra_version->string = _version_full_name();
}

static void *nrextension_mem_alloc(size_t p_bytes) {
	return Memory::alloc_static(p_bytes, false);
}

static void *nrextension_mem_realloc(void *p_ptr, size_t p_bytes) {
	return Memory::realloc_static(p_ptr, p_bytes, false);
}

static void nrextension_mem_free(void *p_ptr) {
	Memory::free_static(p_ptr, false);
}

static void *nrextension_mem_alloc2(size_t p_bytes, NRExtensionBool p_pad_align) {
	return Memory::alloc_static(p_bytes, p_pad_align);
}

static void *nrextension_mem_realloc2(void *p_ptr, size_t p_bytes, NRExtensionBool p_pad_align) {
	return Memory::realloc_static(p_ptr, p_bytes, p_pad_align);
}

static void nrextension_mem_free2(void *p_ptr, NRExtensionBool p_pad_align) {
	Memory::free_static(p_ptr, p_pad_align);
}

// The interface gives the text first and the location after it; the printer
// takes the location first.
static void nrextension_print_error(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, NRExtensionBool p_editor_notify) {
	err_print_error(p_function, p_file, p_line, p_description, "", p_editor_notify, ERR_HANDLER_ERROR);
}

static void nrextension_print_error_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, NRExtensionBool p_editor_notify) {
	err_print_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify, ERR_HANDLER_ERROR);
}

static void nrextension_print_warning(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, NRExtensionBool p_editor_notify) {
	err_print_error(p_function, p_file, p_line, p_description, "", p_editor_notify, ERR_HANDLER_WARNING);
}

static void nrextension_print_warning_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, NRExtensionBool p_editor_notify) {
	err_print_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify, ERR_HANDLER_WARNING);
}

static void nrextension_print_script_error(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, NRExtensionBool p_editor_notify) {
	err_print_error(p_function, p_file, p_line, p_description, "", p_editor_notify, ERR_HANDLER_SCRIPT);
}

static void nrextension_print_script_error_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, NRExtensionBool p_editor_notify) {
	err_print_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify, ERR_HANDLER_SCRIPT);
}

static uint64_t nrextension_get_native_struct_size(NRExtensionConstStringNamePtr p_name) {
	const StringName name = *reinterpret_cast<const StringName *>(p_name);
	return ClassDB::get_native_struct_size(name);
}

// ---- Variants ----

static void nrextension_variant_new_copy(NRExtensionUninitializedVariantPtr r_dest, NRExtensionConstVariantPtr p_src) {
	memnew_placement(r_dest, Variant(*reinterpret_cast<const Variant *>(p_src)));
}

static void nrextension_variant_new_nil(NRExtensionUninitializedVariantPtr r_dest) {
	memnew_placement(r_dest, Variant);
}

static void nrextension_variant_destroy(NRExtensionVariantPtr p_self) {
	reinterpret_cast<Variant *>(p_self)->~Variant();
}

static void nrextension_variant_call(NRExtensionVariantPtr p_self, NRExtensionConstStringNamePtr p_method, const NRExtensionConstVariantPtr *p_args, NRExtensionInt p_argument_count, NRExtensionUninitializedVariantPtr r_return, NRExtensionCallError *r_error) {
	Variant *self = reinterpret_cast<Variant *>(p_self);
	const StringName method = *reinterpret_cast<const StringName *>(p_method);
	const Variant **args = (const Variant **)p_args;
	Callable::CallError error;
	Variant *ret = memnew_placement(r_return, Variant);
	self->callp(method, args, p_argument_count, *ret, error);
	_copy_call_error(error, r_error);
}

static void nrextension_variant_call_static(NRExtensionVariantType p_type, NRExtensionConstStringNamePtr p_method, const NRExtensionConstVariantPtr *p_args, NRExtensionInt p_argument_count, NRExtensionUninitializedVariantPtr r_return, NRExtensionCallError *r_error) {
	const StringName method = *reinterpret_cast<const StringName *>(p_method);
	const Variant **args = (const Variant **)p_args;
	Callable::CallError error;
	Variant *ret = memnew_placement(r_return, Variant);
	Variant::call_static((Variant::Type)p_type, method, args, p_argument_count, *ret, error);
	_copy_call_error(error, r_error);
}

static void nrextension_variant_evaluate(NRExtensionVariantOperator p_op, NRExtensionConstVariantPtr p_a, NRExtensionConstVariantPtr p_b, NRExtensionUninitializedVariantPtr r_return, NRExtensionBool *r_valid) {
	const Variant *a = reinterpret_cast<const Variant *>(p_a);
	const Variant *b = reinterpret_cast<const Variant *>(p_b);
	Variant *ret = memnew_placement(r_return, Variant);
	bool valid = false;
	Variant::evaluate((Variant::Operator)p_op, *a, *b, *ret, valid);
	*r_valid = valid;
}

static void nrextension_variant_set(NRExtensionVariantPtr p_self, NRExtensionConstVariantPtr p_key, NRExtensionConstVariantPtr p_value, NRExtensionBool *r_valid) {
	Variant *self = reinterpret_cast<Variant *>(p_self);
	bool valid = false;
	self->set(*reinterpret_cast<const Variant *>(p_key), *reinterpret_cast<const Variant *>(p_value), &valid);
	*r_valid = valid;
}

static void nrextension_variant_set_named(NRExtensionVariantPtr p_self, NRExtensionConstStringNamePtr p_key, NRExtensionConstVariantPtr p_value, NRExtensionBool *r_valid) {
	Variant *self = reinterpret_cast<Variant *>(p_self);
	const StringName key = *reinterpret_cast<const StringName *>(p_key);
	bool valid = false;
	self->set_named(key, *reinterpret_cast<const Variant *>(p_value), valid);
	*r_valid = valid;
}

static void nrextension_variant_set_keyed(NRExtensionVariantPtr p_self, NRExtensionConstVariantPtr p_key, NRExtensionConstVariantPtr p_value, NRExtensionBool *r_valid) {
	Variant *self = reinterpret_cast<Variant *>(p_self);
	bool valid = false;
	self->set_keyed(*reinterpret_cast<const Variant *>(p_key), *reinterpret_cast<const Variant *>(p_value), valid);
	*r_valid = valid;
}

static void nrextension_variant_set_indexed(NRExtensionVariantPtr p_self, NRExtensionInt p_index, NRExtensionConstVariantPtr p_value, NRExtensionBool *r_valid, NRExtensionBool *r_oob) {
	Variant *self = reinterpret_cast<Variant *>(p_self);
	bool valid = false;
	bool oob = false;
	self->set_indexed(p_index, *reinterpret_cast<const Variant *>(p_value), valid, oob);
	*r_valid = valid;
	*r_oob = oob;
}

static void nrextension_variant_get(NRExtensionConstVariantPtr p_self, NRExtensionConstVariantPtr p_key, NRExtensionUninitializedVariantPtr r_ret, NRExtensionBool *r_valid) {
	const Variant *self = reinterpret_cast<const Variant *>(p_self);
	bool valid = false;
	memnew_placement(r_ret, Variant(self->get(*reinterpret_cast<const Variant *>(p_key), &valid)));
	*r_valid = valid;
}

static void nrextension_variant_get_named(NRExtensionConstVariantPtr p_self, NRExtensionConstStringNamePtr p_key, NRExtensionUninitializedVariantPtr r_ret, NRExtensionBool *r_valid) {
	const Variant *self = reinterpret_cast<const Variant *>(p_self);
	const StringName key = *reinterpret_cast<const StringName *>(p_key);
	bool valid = false;
	memnew_placement(r_ret, Variant(self->get_named(key, valid)));
	*r_valid = valid;
}

static void nrextension_variant_get_keyed(NRExtensionConstVariantPtr p_self, NRExtensionConstVariantPtr p_key, NRExtensionUninitializedVariantPtr r_ret, NRExtensionBool *r_valid) {
	const Variant *self = reinterpret_cast<const Variant *>(p_self);
	bool valid = false;
	memnew_placement(r_ret, Variant(self->get_keyed(*reinterpret_cast<const Variant *>(p_key), valid)));
	*r_valid = valid;
}

static void nrextension_variant_get_indexed(NRExtensionConstVariantPtr p_self, NRExtensionInt p_index, NRExtensionUninitializedVariantPtr r_ret, NRExtensionBool *r_valid, NRExtensionBool *r_oob) {
	const Variant *self = reinterpret_cast<const Variant *>(p_self);
	bool valid = false;
	bool oob = false;
	memnew_placement(r_ret, Variant(self->get_indexed(p_index, valid, oob)));
	*r_valid = valid;
	*r_oob = oob;
}

static NRExtensionBool nrextension_variant_iter_init(NRExtensionConstVariantPtr p_self, NRExtensionUninitializedVariantPtr r_iter, NRExtensionBool *r_valid) {
	const Variant *self = reinterpret_cast<const Variant *>(p_self);
	Variant *iter = memnew_placement(r_iter, Variant);
	bool valid = false;
	const bool has_element = self->iter_init(*iter, valid);
	*r_valid = valid;
	return has_element;
}

static NRExtensionBool nrextension_variant_iter_next(NRExtensionConstVariantPtr p_self, NRExtensionVariantPtr r_iter, NRExtensionBool *r_valid) {
	const Variant *self = reinterpret_cast<const Variant *>(p_self);
	Variant *iter = reinterpret_cast<Variant *>(r_iter);
	bool valid = false;
	const bool has_element = self->iter_next(*iter, valid);
	*r_valid = valid;
	return has_element;
}

static void nrextension_variant_iter_get(NRExtensionConstVariantPtr p_self, NRExtensionVariantPtr r_iter, NRExtensionUninitializedVariantPtr r_ret, NRExtensionBool *r_valid) {
	const Variant *self = reinterpret_cast<const Variant *>(p_self);
	const Variant *iter = reinterpret_cast<const Variant *>(r_iter);
	bool valid = false;
	memnew_placement(r_ret, Variant(self->iter_get(*iter, valid)));
	*r_valid = valid;
}

static NRExtensionInt nrextension_variant_hash(NRExtensionConstVariantPtr p_self) {
	return (NRExtensionInt) reinterpret_cast<const Variant *>(p_self)->hash();
}

static NRExtensionInt nrextension_variant_recursive_hash(NRExtensionConstVariantPtr p_self, NRExtensionInt p_recursion_count) {
	return (NRExtensionInt) reinterpret_cast<const Variant *>(p_self)->recursive_hash(p_recursion_count);
}

static NRExtensionBool nrextension_variant_hash_compare(NRExtensionConstVariantPtr p_self, NRExtensionConstVariantPtr p_other) {
	return reinterpret_cast<const Variant *>(p_self)->hash_compare(*reinterpret_cast<const Variant *>(p_other), 0, true);
}

static NRExtensionBool nrextension_variant_booleanize(NRExtensionConstVariantPtr p_self) {
	return reinterpret_cast<const Variant *>(p_self)->booleanize();
}

// The previous content of r_ret is not released: callers hand in storage
// that holds no live value.
static void nrextension_variant_duplicate(NRExtensionConstVariantPtr p_self, NRExtensionVariantPtr r_ret, NRExtensionBool p_deep) {
	memnew_placement(r_ret, Variant(reinterpret_cast<const Variant *>(p_self)->duplicate(p_deep)));
}

static void nrextension_variant_stringify(NRExtensionConstVariantPtr p_self, NRExtensionStringPtr r_ret) {
	memnew_placement(r_ret, String(reinterpret_cast<const Variant *>(p_self)->stringify()));
}

static NRExtensionVariantType nrextension_variant_get_type(NRExtensionConstVariantPtr p_self) {
	return (NRExtensionVariantType) reinterpret_cast<const Variant *>(p_self)->get_type();
}

static NRExtensionBool nrextension_variant_has_method(NRExtensionConstVariantPtr p_self, NRExtensionConstStringNamePtr p_method) {
	const StringName method = *reinterpret_cast<const StringName *>(p_method);
	return reinterpret_cast<const Variant *>(p_self)->has_method(method);
}

static NRExtensionBool nrextension_variant_has_member(NRExtensionVariantType p_type, NRExtensionConstStringNamePtr p_member) {
	const StringName member = *reinterpret_cast<const StringName *>(p_member);
	return Variant::has_member((Variant::Type)p_type, member);
}

static NRExtensionBool nrextension_variant_has_key(NRExtensionConstVariantPtr p_self, NRExtensionConstVariantPtr p_key, NRExtensionBool *r_valid) {
	bool valid = false;
	const bool has = reinterpret_cast<const Variant *>(p_self)->has_key(*reinterpret_cast<const Variant *>(p_key), valid);
	*r_valid = valid;
	return has;
}

// Read from the Variant alone, so that the id of an object freed meanwhile
// still comes back.
static NRObjectInstanceID nrextension_variant_get_object_instance_id(NRExtensionConstVariantPtr p_self) {
	const Variant *self = reinterpret_cast<const Variant *>(p_self);
	if (self->get_type() != Variant::OBJECT) {
		return 0;
	}
	return (uint64_t)VariantInternal::get_object_id(self);
}

static void nrextension_variant_get_type_name(NRExtensionVariantType p_type, NRExtensionUninitializedStringPtr r_name) {
	memnew_placement(r_name, String(Variant::get_type_name((Variant::Type)p_type)));
}

static NRExtensionVariantType nrextension_variant_get_type_by_name(NRExtensionConstStringPtr p_type_name) {
	return (NRExtensionVariantType)Variant::get_type_by_name(*reinterpret_cast<const String *>(p_type_name));
}

static NRExtensionBool nrextension_variant_can_convert(NRExtensionVariantType p_from, NRExtensionVariantType p_to) {
	return Variant::can_convert((Variant::Type)p_from, (Variant::Type)p_to);
}

static NRExtensionBool nrextension_variant_can_convert_strict(NRExtensionVariantType p_from, NRExtensionVariantType p_to) {
	return Variant::can_convert_strict((Variant::Type)p_from, (Variant::Type)p_to);
}

// ---- Built-in type function pointers ----

// The bare value of each type as the pointer forms take it: ints as int64_t,
// floats as double, an Object as its address, everything else as itself.
template <int T>
struct BareType;
#define BARE_TYPE(m_type, m_bare) \
	template <>                   \
	struct BareType<m_type> {     \
		typedef m_bare type;      \
	};
BARE_TYPE(Variant::BOOL, bool)
BARE_TYPE(Variant::INT, int64_t)
BARE_TYPE(Variant::FLOAT, double)
BARE_TYPE(Variant::STRING, String)
BARE_TYPE(Variant::VECTOR2, Vector2)
BARE_TYPE(Variant::VECTOR2I, Vector2i)
BARE_TYPE(Variant::RECT2, Rect2)
BARE_TYPE(Variant::RECT2I, Rect2i)
BARE_TYPE(Variant::VECTOR3, Vector3)
BARE_TYPE(Variant::VECTOR3I, Vector3i)
BARE_TYPE(Variant::TRANSFORM2D, Transform2D)
BARE_TYPE(Variant::VECTOR4, Vector4)
BARE_TYPE(Variant::VECTOR4I, Vector4i)
BARE_TYPE(Variant::PLANE, Plane)
BARE_TYPE(Variant::QUATERNION, Quaternion)
BARE_TYPE(Variant::AABB, ::AABB)
BARE_TYPE(Variant::BASIS, Basis)
BARE_TYPE(Variant::TRANSFORM3D, Transform3D)
BARE_TYPE(Variant::PROJECTION, Projection)
BARE_TYPE(Variant::COLOR, Color)
BARE_TYPE(Variant::STRING_NAME, StringName)
BARE_TYPE(Variant::NODE_PATH, NodePath)
BARE_TYPE(Variant::RID, ::RID)
BARE_TYPE(Variant::OBJECT, Object *)
BARE_TYPE(Variant::CALLABLE, Callable)
BARE_TYPE(Variant::SIGNAL, Signal)
BARE_TYPE(Variant::DICTIONARY, Dictionary)
BARE_TYPE(Variant::ARRAY, Array)
BARE_TYPE(Variant::PACKED_BYTE_ARRAY, PackedByteArray)
BARE_TYPE(Variant::PACKED_INT32_ARRAY, PackedInt32Array)
BARE_TYPE(Variant::PACKED_INT64_ARRAY, PackedInt64Array)
BARE_TYPE(Variant::PACKED_FLOAT32_ARRAY, PackedFloat32Array)
BARE_TYPE(Variant::PACKED_FLOAT64_ARRAY, PackedFloat64Array)
BARE_TYPE(Variant::PACKED_STRING_ARRAY, PackedStringArray)
BARE_TYPE(Variant::PACKED_VECTOR2_ARRAY, PackedVector2Array)
BARE_TYPE(Variant::PACKED_VECTOR3_ARRAY, PackedVector3Array)
BARE_TYPE(Variant::PACKED_COLOR_ARRAY, PackedColorArray)
BARE_TYPE(Variant::PACKED_VECTOR4_ARRAY, PackedVector4Array)
#undef BARE_TYPE

template <int T>
struct BareTypeAccess {
	typedef typename BareType<T>::type Bare;

	static void from_type(NRExtensionUninitializedVariantPtr r_dest, NRExtensionTypePtr p_value) {
		memnew_placement(r_dest, Variant(*reinterpret_cast<const Bare *>(p_value)));
	}

	static void to_type(NRExtensionUninitializedTypePtr r_dest, NRExtensionVariantPtr p_variant) {
		memnew_placement(r_dest, Bare(reinterpret_cast<Variant *>(p_variant)->operator Bare()));
	}

	// Where the value lives inside a Variant of this type; the tag is not
	// looked at.
	static void *internal_pointer(NRExtensionVariantPtr p_variant) {
		Variant *v = reinterpret_cast<Variant *>(p_variant);
		if constexpr (T == Variant::BOOL) {
			return VariantInternal::get_bool(v);
		} else if constexpr (T == Variant::INT) {
			return VariantInternal::get_int(v);
		} else if constexpr (T == Variant::FLOAT) {
			return VariantInternal::get_float(v);
		} else if constexpr (T == Variant::TRANSFORM2D) {
			return VariantInternal::get_transform2d(v);
		} else if constexpr (T == Variant::AABB) {
			return VariantInternal::get_aabb(v);
		} else if constexpr (T == Variant::BASIS) {
			return VariantInternal::get_basis(v);
		} else if constexpr (T == Variant::TRANSFORM3D) {
			return VariantInternal::get_transform3d(v);
		} else if constexpr (T == Variant::PROJECTION) {
			return VariantInternal::get_projection(v);
		} else if constexpr (T == Variant::OBJECT) {
			return &VariantInternal::get_inline<Variant::ObjectSlot>(v)->obj;
		} else if constexpr (T >= Variant::PACKED_BYTE_ARRAY) {
			return const_cast<Bare *>(VariantInternal::get_packed_array<std::remove_cvref_t<decltype(*std::declval<Bare>().ptr())>>(v));
		} else {
			return VariantInternal::get_inline<Bare>(v);
		}
	}
};

// The object form: the value handed over is an object's address.
template <>
void BareTypeAccess<Variant::OBJECT>::from_type(NRExtensionUninitializedVariantPtr r_dest, NRExtensionTypePtr p_value) {
	memnew_placement(r_dest, Variant(*reinterpret_cast<Object *const *>(p_value)));
}

template <>
void BareTypeAccess<Variant::OBJECT>::to_type(NRExtensionUninitializedTypePtr r_dest, NRExtensionVariantPtr p_variant) {
	*reinterpret_cast<Object **>(r_dest) = reinterpret_cast<Variant *>(p_variant)->operator Object *();
}

template <size_t... I>
static constexpr auto _make_from_type_table(std::index_sequence<I...>) {
	return std::array<NRExtensionVariantFromTypeConstructorFunc, sizeof...(I)>{ &BareTypeAccess<(int)I + 1>::from_type... };
}
template <size_t... I>
static constexpr auto _make_to_type_table(std::index_sequence<I...>) {
	return std::array<NRExtensionTypeFromVariantConstructorFunc, sizeof...(I)>{ &BareTypeAccess<(int)I + 1>::to_type... };
}
template <size_t... I>
static constexpr auto _make_internal_pointer_table(std::index_sequence<I...>) {
	return std::array<NRExtensionVariantGetInternalPtrFunc, sizeof...(I)>{ &BareTypeAccess<(int)I + 1>::internal_pointer... };
}

// Indexed by type minus one: Nil has no bare form.
static constexpr auto from_type_constructors = _make_from_type_table(std::make_index_sequence<Variant::VARIANT_MAX - 1>());
static constexpr auto to_type_constructors = _make_to_type_table(std::make_index_sequence<Variant::VARIANT_MAX - 1>());
static constexpr auto internal_pointer_getters = _make_internal_pointer_table(std::make_index_sequence<Variant::VARIANT_MAX - 1>());

static NRExtensionVariantFromTypeConstructorFunc nrextension_get_variant_from_type_constructor(NRExtensionVariantType p_type) {
	if (p_type <= NREXTENSION_VARIANT_TYPE_NIL || p_type >= NREXTENSION_VARIANT_TYPE_VARIANT_MAX) {
		ERR_FAIL_V_MSG(nullptr, "Getting Variant conversion function with invalid type");
	}
	return from_type_constructors[p_type - 1];
}

static NRExtensionTypeFromVariantConstructorFunc nrextension_get_variant_to_type_constructor(NRExtensionVariantType p_type) {
	if (p_type <= NREXTENSION_VARIANT_TYPE_NIL || p_type >= NREXTENSION_VARIANT_TYPE_VARIANT_MAX) {
		ERR_FAIL_V_MSG(nullptr, "Getting Variant conversion function with invalid type");
	}
	return to_type_constructors[p_type - 1];
}

static NRExtensionVariantGetInternalPtrFunc nrextension_variant_get_ptr_internal_getter(NRExtensionVariantType p_type) {
	if (p_type <= NREXTENSION_VARIANT_TYPE_NIL || p_type >= NREXTENSION_VARIANT_TYPE_VARIANT_MAX) {
		ERR_FAIL_V_MSG(nullptr, "Getting Variant get internal pointer function with invalid type.");
	}
	return internal_pointer_getters[p_type - 1];
}

static NRExtensionPtrOperatorEvaluator nrextension_variant_get_ptr_operator_evaluator(NRExtensionVariantOperator p_operator, NRExtensionVariantType p_type_a, NRExtensionVariantType p_type_b) {
	return (NRExtensionPtrOperatorEvaluator)Variant::get_ptr_operator_evaluator((Variant::Operator)p_operator, (Variant::Type)p_type_a, (Variant::Type)p_type_b);
}

static NRExtensionPtrBuiltInMethod nrextension_variant_get_ptr_builtin_method(NRExtensionVariantType p_type, NRExtensionConstStringNamePtr p_method, NRExtensionInt p_hash) {
	const StringName method = *reinterpret_cast<const StringName *>(p_method);
	const uint32_t hash = (uint32_t)p_hash;
	const Variant::PTRBuiltInMethod function = Variant::get_ptr_builtin_method_with_compatibility((Variant::Type)p_type, method, hash);
	if (!function) {
		ERR_PRINT("Error getting method " + String(method) + ", missing or hash mismatch.");
		return nullptr;
	}
	return (NRExtensionPtrBuiltInMethod)function;
}

static NRExtensionPtrConstructor nrextension_variant_get_ptr_constructor(NRExtensionVariantType p_type, int32_t p_constructor) {
	return (NRExtensionPtrConstructor)Variant::get_ptr_constructor((Variant::Type)p_type, p_constructor);
}

static NRExtensionPtrDestructor nrextension_variant_get_ptr_destructor(NRExtensionVariantType p_type) {
	return (NRExtensionPtrDestructor)Variant::get_ptr_destructor((Variant::Type)p_type);
}

static void nrextension_variant_construct(NRExtensionVariantType p_type, NRExtensionUninitializedVariantPtr r_base, const NRExtensionConstVariantPtr *p_args, int32_t p_argument_count, NRExtensionCallError *r_error) {
	Variant *base = memnew_placement(r_base, Variant);
	Callable::CallError error;
	Variant::construct((Variant::Type)p_type, *base, (const Variant **)p_args, p_argument_count, error);
	_copy_call_error(error, r_error);
}

static NRExtensionPtrSetter nrextension_variant_get_ptr_setter(NRExtensionVariantType p_type, NRExtensionConstStringNamePtr p_member) {
	const StringName member = *reinterpret_cast<const StringName *>(p_member);
	return (NRExtensionPtrSetter)Variant::get_member_ptr_setter((Variant::Type)p_type, member);
}

static NRExtensionPtrGetter nrextension_variant_get_ptr_getter(NRExtensionVariantType p_type, NRExtensionConstStringNamePtr p_member) {
	const StringName member = *reinterpret_cast<const StringName *>(p_member);
	return (NRExtensionPtrGetter)Variant::get_member_ptr_getter((Variant::Type)p_type, member);
}

static NRExtensionPtrIndexedSetter nrextension_variant_get_ptr_indexed_setter(NRExtensionVariantType p_type) {
	return (NRExtensionPtrIndexedSetter)Variant::get_member_ptr_indexed_setter((Variant::Type)p_type);
}

static NRExtensionPtrIndexedGetter nrextension_variant_get_ptr_indexed_getter(NRExtensionVariantType p_type) {
	return (NRExtensionPtrIndexedGetter)Variant::get_member_ptr_indexed_getter((Variant::Type)p_type);
}

static NRExtensionPtrKeyedSetter nrextension_variant_get_ptr_keyed_setter(NRExtensionVariantType p_type) {
	return (NRExtensionPtrKeyedSetter)Variant::get_member_ptr_keyed_setter((Variant::Type)p_type);
}

static NRExtensionPtrKeyedGetter nrextension_variant_get_ptr_keyed_getter(NRExtensionVariantType p_type) {
	return (NRExtensionPtrKeyedGetter)Variant::get_member_ptr_keyed_getter((Variant::Type)p_type);
}

// The engine's checkers answer bool, the interface's a 32-bit value: calling
// one through the other's type would leave the upper bits undefined, so each
// type gets a thunk that widens the answer.
template <int T>
static uint32_t _keyed_checker_thunk(NRExtensionConstVariantPtr p_base, NRExtensionConstVariantPtr p_key) {
	return Variant::get_member_ptr_keyed_checker((Variant::Type)T)(p_base, reinterpret_cast<const Variant *>(p_key)) ? 1 : 0;
}
template <size_t... I>
static constexpr auto _make_keyed_checker_table(std::index_sequence<I...>) {
	return std::array<NRExtensionPtrKeyedChecker, sizeof...(I)>{ &_keyed_checker_thunk<(int)I>... };
}
static constexpr auto keyed_checker_thunks = _make_keyed_checker_table(std::make_index_sequence<Variant::VARIANT_MAX>());

static NRExtensionPtrKeyedChecker nrextension_variant_get_ptr_keyed_checker(NRExtensionVariantType p_type) {
	if (!Variant::get_member_ptr_keyed_checker((Variant::Type)p_type)) {
		return nullptr; // Also what a type out of range gives, after its report.
	}
	return keyed_checker_thunks[p_type];
}

static void nrextension_variant_get_constant_value(NRExtensionVariantType p_type, NRExtensionConstStringNamePtr p_constant, NRExtensionUninitializedVariantPtr r_ret) {
	const StringName constant = *reinterpret_cast<const StringName *>(p_constant);
	memnew_placement(r_ret, Variant(Variant::get_constant_value((Variant::Type)p_type, constant)));
}

static NRExtensionPtrUtilityFunction nrextension_variant_get_ptr_utility_function(NRExtensionConstStringNamePtr p_function, NRExtensionInt p_hash) {
	// One report per process: a binding built for another version would
	// otherwise print one line per function.
	static bool mismatch_reported = false;
	const StringName function = *reinterpret_cast<const StringName *>(p_function);
	const uint32_t hash = Variant::get_utility_function_hash(function);
	if (p_hash == (NRExtensionInt)hash) {
		return (NRExtensionPtrUtilityFunction)Variant::get_ptr_utility_function(function);
	}
	if (!mismatch_reported) {
		mismatch_reported = true;
		ERR_PRINT("Error getting utility function " + String(function) + ", hash mismatch.");
	}
	return nullptr;
}

// ---- Strings and string names ----

// The units before the first 0, reading at most p_max units (all of them when
// p_max is negative).
template <typename C>
static int64_t _units_before_terminator(const C *p_text, int64_t p_max) {
	if (!p_text) {
		return 0;
	}
	int64_t length = 0;
	while ((p_max < 0 || length < p_max) && p_text[length] != 0) {
		length++;
	}
	return length;
}

// The string parsers count in int; longer texts are not something an
// extension hands over in one call.
static int _parse_length(NRExtensionInt p_size) {
	return p_size < 0 ? -1 : (int)MIN(p_size, (NRExtensionInt)INT32_MAX);
}

static void nrextension_string_new_with_latin1_chars(NRExtensionUninitializedStringPtr r_dest, const char *p_contents) {
	String *dest = memnew_placement(r_dest, String);
	if (p_contents) {
		dest->append_latin1(Span<char>(p_contents, _units_before_terminator(p_contents, -1)));
	}
}

static void nrextension_string_new_with_utf8_chars(NRExtensionUninitializedStringPtr r_dest, const char *p_contents) {
	String *dest = memnew_placement(r_dest, String);
	dest->append_utf8(p_contents);
}

static void nrextension_string_new_with_utf16_chars(NRExtensionUninitializedStringPtr r_dest, const char16_t *p_contents) {
	String *dest = memnew_placement(r_dest, String);
	dest->append_utf16(p_contents);
}

static void nrextension_string_new_with_utf32_chars(NRExtensionUninitializedStringPtr r_dest, const char32_t *p_contents) {
	String *dest = memnew_placement(r_dest, String);
	dest->append_utf32(Span<char32_t>(p_contents, _units_before_terminator(p_contents, -1)));
}

static void nrextension_string_new_with_wide_chars(NRExtensionUninitializedStringPtr r_dest, const wchar_t *p_contents) {
	nrextension_string_new_with_utf32_chars(r_dest, reinterpret_cast<const char32_t *>(p_contents));
}

static void nrextension_string_new_with_latin1_chars_and_len(NRExtensionUninitializedStringPtr r_dest, const char *p_contents, NRExtensionInt p_size) {
	String *dest = memnew_placement(r_dest, String);
	if (p_contents) {
		dest->append_latin1(Span<char>(p_contents, _units_before_terminator(p_contents, p_size)));
	}
}

static void nrextension_string_new_with_utf8_chars_and_len(NRExtensionUninitializedStringPtr r_dest, const char *p_contents, NRExtensionInt p_size) {
	String *dest = memnew_placement(r_dest, String);
	dest->append_utf8(p_contents, _parse_length(p_size));
}

static NRExtensionInt nrextension_string_new_with_utf8_chars_and_len2(NRExtensionUninitializedStringPtr r_dest, const char *p_contents, NRExtensionInt p_size) {
	String *dest = memnew_placement(r_dest, String);
	return (NRExtensionInt)dest->append_utf8(p_contents, _parse_length(p_size));
}

static void nrextension_string_new_with_utf16_chars_and_len(NRExtensionUninitializedStringPtr r_dest, const char16_t *p_contents, NRExtensionInt p_char_count) {
	String *dest = memnew_placement(r_dest, String);
	dest->append_utf16(p_contents, _parse_length(p_char_count));
}

static NRExtensionInt nrextension_string_new_with_utf16_chars_and_len2(NRExtensionUninitializedStringPtr r_dest, const char16_t *p_contents, NRExtensionInt p_char_count, NRExtensionBool p_default_little_endian) {
	String *dest = memnew_placement(r_dest, String);
	return (NRExtensionInt)dest->append_utf16(p_contents, _parse_length(p_char_count), p_default_little_endian);
}

static void nrextension_string_new_with_utf32_chars_and_len(NRExtensionUninitializedStringPtr r_dest, const char32_t *p_contents, NRExtensionInt p_char_count) {
	String *dest = memnew_placement(r_dest, String);
	dest->append_utf32(Span<char32_t>(p_contents, _units_before_terminator(p_contents, p_char_count)));
}

static void nrextension_string_new_with_wide_chars_and_len(NRExtensionUninitializedStringPtr r_dest, const wchar_t *p_contents, NRExtensionInt p_char_count) {
	nrextension_string_new_with_utf32_chars_and_len(r_dest, reinterpret_cast<const char32_t *>(p_contents), p_char_count);
}

// The encoded length comes back whatever fits: a caller asks once without a
// buffer, allocates and asks again. No terminator is written.
template <typename C>
static NRExtensionInt _copy_encoded(const C *p_encoded, int64_t p_length, C *r_text, NRExtensionInt p_max_write_length) {
	if (r_text && p_max_write_length > 0) {
		memcpy(r_text, p_encoded, sizeof(C) * MIN(p_length, p_max_write_length));
	}
	return p_length;
}

static NRExtensionInt nrextension_string_to_latin1_chars(NRExtensionConstStringPtr p_self, char *r_text, NRExtensionInt p_max_write_length) {
	const CharBuffer encoded = reinterpret_cast<const String *>(p_self)->to_ascii(true);
	return _copy_encoded(encoded.get_data(), encoded.length(), r_text, p_max_write_length);
}

static NRExtensionInt nrextension_string_to_utf8_chars(NRExtensionConstStringPtr p_self, char *r_text, NRExtensionInt p_max_write_length) {
	const CharBuffer encoded = reinterpret_cast<const String *>(p_self)->to_utf8();
	return _copy_encoded(encoded.get_data(), encoded.length(), r_text, p_max_write_length);
}

static NRExtensionInt nrextension_string_to_utf16_chars(NRExtensionConstStringPtr p_self, char16_t *r_text, NRExtensionInt p_max_write_length) {
	const Char16Buffer encoded = reinterpret_cast<const String *>(p_self)->to_utf16();
	return _copy_encoded(encoded.get_data(), encoded.length(), r_text, p_max_write_length);
}

static NRExtensionInt nrextension_string_to_utf32_chars(NRExtensionConstStringPtr p_self, char32_t *r_text, NRExtensionInt p_max_write_length) {
	const String *self = reinterpret_cast<const String *>(p_self);
	return _copy_encoded(self->get_data(), self->length(), r_text, p_max_write_length);
}

static NRExtensionInt nrextension_string_to_wide_chars(NRExtensionConstStringPtr p_self, wchar_t *r_text, NRExtensionInt p_max_write_length) {
	return nrextension_string_to_utf32_chars(p_self, reinterpret_cast<char32_t *>(r_text), p_max_write_length);
}

// Any index up to the length is allowed: the length itself addresses the
// terminator. An empty String has no storage, so nothing is handed out.
static char32_t *nrextension_string_operator_index(NRExtensionStringPtr p_self, NRExtensionInt p_index) {
	String *self = reinterpret_cast<String *>(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return &self->ptrw()[p_index];
}

static const char32_t *nrextension_string_operator_index_const(NRExtensionConstStringPtr p_self, NRExtensionInt p_index) {
	const String *self = reinterpret_cast<const String *>(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return &self->ptr()[p_index];
}

static void nrextension_string_operator_plus_eq_string(NRExtensionStringPtr p_self, NRExtensionConstStringPtr p_b) {
	*reinterpret_cast<String *>(p_self) += *reinterpret_cast<const String *>(p_b);
}

static void nrextension_string_operator_plus_eq_char(NRExtensionStringPtr p_self, char32_t p_b) {
	*reinterpret_cast<String *>(p_self) += p_b;
}

static void nrextension_string_operator_plus_eq_cstr(NRExtensionStringPtr p_self, const char *p_b) {
	*reinterpret_cast<String *>(p_self) += p_b;
}

static void nrextension_string_operator_plus_eq_wcstr(NRExtensionStringPtr p_self, const wchar_t *p_b) {
	*reinterpret_cast<String *>(p_self) += p_b;
}

static void nrextension_string_operator_plus_eq_c32str(NRExtensionStringPtr p_self, const char32_t *p_b) {
	*reinterpret_cast<String *>(p_self) += p_b;
}

// The caller writes the new characters and the terminator itself.
static NRExtensionInt nrextension_string_resize(NRExtensionStringPtr p_self, NRExtensionInt p_resize) {
	return (NRExtensionInt) reinterpret_cast<String *>(p_self)->resize(p_resize);
}

static void nrextension_string_name_new_with_latin1_chars(NRExtensionUninitializedStringNamePtr r_dest, const char *p_contents, NRExtensionBool p_is_static) {
	memnew_placement(r_dest, StringName(p_contents, p_is_static));
}

static void nrextension_string_name_new_with_utf8_chars(NRExtensionUninitializedStringNamePtr r_dest, const char *p_contents) {
	String text;
	text.append_utf8(p_contents);
	memnew_placement(r_dest, StringName(text));
}

static void nrextension_string_name_new_with_utf8_chars_and_len(NRExtensionUninitializedStringNamePtr r_dest, const char *p_contents, NRExtensionInt p_size) {
	String text;
	text.append_utf8(p_contents, _parse_length(p_size));
	memnew_placement(r_dest, StringName(text));
}

// ---- XML ----

// The extension's bytes are read in place: it keeps them alive while the
// parser is used.
static NRExtensionInt nrextension_xml_parser_open_buffer(NRExtensionObjectPtr p_instance, const uint8_t *p_buffer, size_t p_size) {
	XMLParser *xml = static_cast<XMLParser *>(reinterpret_cast<Object *>(p_instance));
	return (NRExtensionInt)xml->_open_buffer(p_buffer, p_size);
}

// ---- Images ----

// The pixel bytes of an Image the extension holds. The writable form makes the
// buffer unique first, so images that shared it keep their bytes.
static uint8_t *nrextension_image_ptrw(NRExtensionObjectPtr p_instance) {
	Image *image = static_cast<Image *>(reinterpret_cast<Object *>(p_instance));
	return image->ptrw();
}

static const uint8_t *nrextension_image_ptr(NRExtensionObjectPtr p_instance) {
	const Image *image = static_cast<const Image *>(reinterpret_cast<const Object *>(p_instance));
	return image->ptr();
}

// ---- Files ----

// Block reads and writes on a FileAccess an extension holds, as the object
// pointer that it was handed.
static void nrextension_file_access_store_buffer(NRExtensionObjectPtr p_instance, const uint8_t *p_src, uint64_t p_length) {
	FileAccess *fa = static_cast<FileAccess *>(reinterpret_cast<Object *>(p_instance));
	fa->store_buffer(p_src, p_length);
}

static uint64_t nrextension_file_access_get_buffer(NRExtensionConstObjectPtr p_instance, uint8_t *p_dst, uint64_t p_length) {
	const FileAccess *fa = static_cast<const FileAccess *>(reinterpret_cast<const Object *>(p_instance));
	return fa->get_buffer(p_dst, p_length);
}

// ---- Worker tasks and containers ----

static int64_t nrextension_worker_thread_pool_add_native_group_task(NRExtensionObjectPtr p_instance, NRExtensionWorkerThreadPoolGroupTask p_func, void *p_userdata, int32_t p_elements, int32_t p_tasks, NRExtensionBool p_high_priority, NRExtensionConstStringPtr p_description) {
	WorkerThreadPool *pool = reinterpret_cast<WorkerThreadPool *>(p_instance);
	const String *description = reinterpret_cast<const String *>(p_description);
	return (int64_t)pool->add_native_group_task(p_func, p_userdata, p_elements, p_tasks, p_high_priority, *description);
}

static int64_t nrextension_worker_thread_pool_add_native_task(NRExtensionObjectPtr p_instance, NRExtensionWorkerThreadPoolTask p_func, void *p_userdata, NRExtensionBool p_high_priority, NRExtensionConstStringPtr p_description) {
	WorkerThreadPool *pool = reinterpret_cast<WorkerThreadPool *>(p_instance);
	const String *description = reinterpret_cast<const String *>(p_description);
	return (int64_t)pool->add_native_task(p_func, p_userdata, p_high_priority, *description);
}

// The writable form makes a shared block the array's own before it hands out
// an address, so that writing through it changes no other copy.
template <typename T>
static T *_packed_array_element(void *p_self, NRExtensionInt p_index) {
	Vector<T> *self = reinterpret_cast<Vector<T> *>(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return &self->ptrw()[p_index];
}

template <typename T>
static const T *_packed_array_element_const(const void *p_self, NRExtensionInt p_index) {
	const Vector<T> *self = reinterpret_cast<const Vector<T> *>(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return &self->ptr()[p_index];
}

#define PACKED_ARRAY_INDEX(m_name, m_element, m_result, m_const_result)                                                                      \
	static m_result nrextension_packed_##m_name##_array_operator_index(NRExtensionTypePtr p_self, NRExtensionInt p_index) {                  \
		return (m_result)_packed_array_element<m_element>(p_self, p_index);                                                                  \
	}                                                                                                                                        \
	static m_const_result nrextension_packed_##m_name##_array_operator_index_const(NRExtensionConstTypePtr p_self, NRExtensionInt p_index) { \
		return (m_const_result)_packed_array_element_const<m_element>(p_self, p_index);                                                      \
	}

PACKED_ARRAY_INDEX(byte, uint8_t, uint8_t *, const uint8_t *)
PACKED_ARRAY_INDEX(color, Color, NRExtensionTypePtr, NRExtensionTypePtr)
PACKED_ARRAY_INDEX(float32, float, float *, const float *)
PACKED_ARRAY_INDEX(float64, double, double *, const double *)
PACKED_ARRAY_INDEX(int32, int32_t, int32_t *, const int32_t *)
PACKED_ARRAY_INDEX(int64, int64_t, int64_t *, const int64_t *)
PACKED_ARRAY_INDEX(string, String, NRExtensionStringPtr, NRExtensionStringPtr)
PACKED_ARRAY_INDEX(vector2, Vector2, NRExtensionTypePtr, NRExtensionTypePtr)
PACKED_ARRAY_INDEX(vector3, Vector3, NRExtensionTypePtr, NRExtensionTypePtr)
PACKED_ARRAY_INDEX(vector4, Vector4, NRExtensionTypePtr, NRExtensionTypePtr)
#undef PACKED_ARRAY_INDEX

// The bound is checked on the whole 64-bit index before the Array's own
// 32-bit element access sees it, so that no index wraps into range.
static NRExtensionVariantPtr nrextension_array_operator_index(NRExtensionTypePtr p_self, NRExtensionInt p_index) {
	Array *self = reinterpret_cast<Array *>(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return &self->operator[]((int)p_index);
}

static NRExtensionVariantPtr nrextension_array_operator_index_const(NRExtensionConstTypePtr p_self, NRExtensionInt p_index) {
	const Array *self = reinterpret_cast<const Array *>(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return (NRExtensionVariantPtr)&self->operator[]((int)p_index);
}

// Assigning an Array shares its storage.
static void nrextension_array_ref(NRExtensionTypePtr p_self, NRExtensionConstTypePtr p_from) {
	*reinterpret_cast<Array *>(p_self) = *reinterpret_cast<const Array *>(p_from);
}

static void nrextension_array_set_typed(NRExtensionTypePtr p_self, NRExtensionVariantType p_type, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstVariantPtr p_script) {
	Array *self = reinterpret_cast<Array *>(p_self);
	const StringName class_name = *reinterpret_cast<const StringName *>(p_class_name);
	self->set_typed((uint32_t)p_type, class_name, *reinterpret_cast<const Variant *>(p_script));
}

static NRExtensionVariantPtr nrextension_dictionary_operator_index(NRExtensionTypePtr p_self, NRExtensionConstVariantPtr p_key) {
	Dictionary *self = reinterpret_cast<Dictionary *>(p_self);
	return &self->operator[](*reinterpret_cast<const Variant *>(p_key));
}

static NRExtensionVariantPtr nrextension_dictionary_operator_index_const(NRExtensionConstTypePtr p_self, NRExtensionConstVariantPtr p_key) {
	const Dictionary *self = reinterpret_cast<const Dictionary *>(p_self);
	return (NRExtensionVariantPtr)&self->operator[](*reinterpret_cast<const Variant *>(p_key));
}

static void nrextension_dictionary_set_typed(NRExtensionTypePtr p_self, NRExtensionVariantType p_key_type, NRExtensionConstStringNamePtr p_key_class_name, NRExtensionConstVariantPtr p_key_script, NRExtensionVariantType p_value_type, NRExtensionConstStringNamePtr p_value_class_name, NRExtensionConstVariantPtr p_value_script) {
	Dictionary *self = reinterpret_cast<Dictionary *>(p_self);
	const StringName key_class_name = *reinterpret_cast<const StringName *>(p_key_class_name);
	const StringName value_class_name = *reinterpret_cast<const StringName *>(p_value_class_name);
	self->set_typed((uint32_t)p_key_type, key_class_name, *reinterpret_cast<const Variant *>(p_key_script), (uint32_t)p_value_type, value_class_name, *reinterpret_cast<const Variant *>(p_value_script));
}

// ---- Objects, references and the class database ----

static void nrextension_object_method_bind_call(NRExtensionMethodBindPtr p_method_bind, NRExtensionObjectPtr p_instance, const NRExtensionConstVariantPtr *p_args, NRExtensionInt p_arg_count, NRExtensionUninitializedVariantPtr r_ret, NRExtensionCallError *r_error) {
	const MethodBind *bind = reinterpret_cast<const MethodBind *>(p_method_bind);
	Object *instance = reinterpret_cast<Object *>(p_instance);
	Callable::CallError error;
	memnew_placement(r_ret, Variant(bind->call(instance, (const Variant **)p_args, p_arg_count, error)));
	_copy_call_error(error, r_error);
}

static void nrextension_object_method_bind_ptrcall(NRExtensionMethodBindPtr p_method_bind, NRExtensionObjectPtr p_instance, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_ret) {
	const MethodBind *bind = reinterpret_cast<const MethodBind *>(p_method_bind);
	bind->ptrcall(reinterpret_cast<Object *>(p_instance), (const void **)p_args, r_ret);
}

// memdelete asks the pre-delete step first and keeps the object when it
// refuses.
static void nrextension_object_destroy(NRExtensionObjectPtr p_o) {
	memdelete(reinterpret_cast<Object *>(p_o));
}

// An unknown name, or an editor-only singleton outside the editor, is
// reported by the Engine and gives null.
static NRExtensionObjectPtr nrextension_global_get_singleton(NRExtensionConstStringNamePtr p_name) {
	const StringName name = *reinterpret_cast<const StringName *>(p_name);
	return reinterpret_cast<NRExtensionObjectPtr>(Engine::get_singleton()->get_singleton_object(name));
}

static void *nrextension_object_get_instance_binding(NRExtensionObjectPtr p_o, void *p_token, const NRExtensionInstanceBindingCallbacks *p_callbacks) {
	return reinterpret_cast<Object *>(p_o)->get_instance_binding(p_token, reinterpret_cast<const InstanceBindingCallbacks *>(p_callbacks));
}

static void nrextension_object_set_instance(NRExtensionObjectPtr p_o, NRExtensionConstStringNamePtr p_classname, NRExtensionClassInstancePtr p_instance) {
	ClassDB::set_object_extension_instance(reinterpret_cast<Object *>(p_o), *reinterpret_cast<const StringName *>(p_classname), p_instance);
}

static NRExtensionBool nrextension_object_get_class_name(NRExtensionConstObjectPtr p_object, NRExtensionClassLibraryPtr p_library, NRExtensionUninitializedStringNamePtr r_class_name) {
	if (p_object == nullptr) {
		return false;
	}
	const Object *o = reinterpret_cast<const Object *>(p_object);
	memnew_placement(r_class_name, StringName(o->get_class_name_for_library(reinterpret_cast<const NRExtension *>(p_library))));
	return true;
}

static void nrextension_object_set_instance_binding(NRExtensionObjectPtr p_o, void *p_token, void *p_binding, const NRExtensionInstanceBindingCallbacks *p_callbacks) {
	reinterpret_cast<Object *>(p_o)->set_instance_binding(p_token, p_binding, reinterpret_cast<const InstanceBindingCallbacks *>(p_callbacks));
}

static void nrextension_object_free_instance_binding(NRExtensionObjectPtr p_o, void *p_token) {
	reinterpret_cast<Object *>(p_o)->free_instance_binding(p_token);
}

static NRExtensionObjectPtr nrextension_object_cast_to(NRExtensionConstObjectPtr p_object, void *p_class_tag) {
	if (!p_object) {
		return nullptr;
	}
	Object *object = const_cast<Object *>(reinterpret_cast<const Object *>(p_object));
	return object->is_class_marker(p_class_tag) ? object : nullptr;
}

static NRExtensionObjectPtr nrextension_object_get_instance_from_id(NRObjectInstanceID p_instance_id) {
	return ObjectDB::get_instance(ObjectID(p_instance_id));
}

static NRObjectInstanceID nrextension_object_get_instance_id(NRExtensionConstObjectPtr p_object) {
	return (uint64_t) reinterpret_cast<const Object *>(p_object)->get_instance_id();
}

static NRExtensionBool nrextension_object_has_script_method(NRExtensionConstObjectPtr p_object, NRExtensionConstStringNamePtr p_method) {
	const Object *object = reinterpret_cast<const Object *>(p_object);
	const StringName method = *reinterpret_cast<const StringName *>(p_method);
	const ScriptInstance *script_instance = object->get_script_instance();
	return script_instance ? script_instance->has_method(method) : false;
}

// The object's own call by name: its script instance first, then its class.
static void nrextension_object_call_script_method(NRExtensionObjectPtr p_object, NRExtensionConstStringNamePtr p_method, const NRExtensionConstVariantPtr *p_args, NRExtensionInt p_argument_count, NRExtensionUninitializedVariantPtr r_return, NRExtensionCallError *r_error) {
	Object *object = reinterpret_cast<Object *>(p_object);
	const StringName method = *reinterpret_cast<const StringName *>(p_method);
	Variant *ret = memnew_placement(r_return, Variant);
	Callable::CallError error;
	*ret = object->callp(method, (const Variant **)p_args, p_argument_count, error);
	_copy_call_error(error, r_error);
}

static NRExtensionObjectPtr nrextension_ref_get_object(NRExtensionConstRefPtr p_ref) {
	const Ref<RefCounted> *ref = reinterpret_cast<const Ref<RefCounted> *>(p_ref);
	if (ref == nullptr) {
		return nullptr;
	}
	return ref->ptr();
}

// Only a reference-counted object can be held; anything else empties the
// handle. The new reference is taken before the old one goes.
static void nrextension_ref_set_object(NRExtensionRefPtr p_ref, NRExtensionObjectPtr p_object) {
	Ref<RefCounted> *ref = reinterpret_cast<Ref<RefCounted> *>(p_ref);
	ERR_FAIL_NULL(ref);
	Object *object = reinterpret_cast<Object *>(p_object);
	RefCounted *ref_counted = (object && object->is_ref_counted()) ? static_cast<RefCounted *>(object) : nullptr;
	*ref = ref_counted;
}

static NRExtensionObjectPtr nrextension_classdb_construct_object(NRExtensionConstStringNamePtr p_classname) {
	const StringName classname = *reinterpret_cast<const StringName *>(p_classname);
	return ClassDB::instantiate_no_placeholders(classname);
}

static NRExtensionObjectPtr nrextension_classdb_construct_object2(NRExtensionConstStringNamePtr p_classname) {
	const StringName classname = *reinterpret_cast<const StringName *>(p_classname);
	return ClassDB::instantiate_without_postinitialization(classname);
}

static NRExtensionObjectPtr nrextension_classdb_construct_object3(NRExtensionConstStringNamePtr p_classname) {
	const StringName classname = *reinterpret_cast<const StringName *>(p_classname);
	return ClassDB::instantiate_referenced_without_postinitialization(classname);
}

static NRExtensionMethodBindPtr nrextension_classdb_get_method_bind(NRExtensionConstStringNamePtr p_classname, NRExtensionConstStringNamePtr p_methodname, NRExtensionInt p_hash) {
	const StringName classname = *reinterpret_cast<const StringName *>(p_classname);
	const StringName methodname = *reinterpret_cast<const StringName *>(p_methodname);
	bool exists = false;
	MethodBind *mb = ClassDB::get_method_with_compatibility(classname, methodname, p_hash, &exists);
	if (!mb && exists) {
		// Hashes of older interface versions that no bind carries any more.
		uint32_t current_hash = 0;
		if (NRExtensionSpecialCompatHashes::find_current_hash(classname, methodname, (uint32_t)p_hash, current_hash)) {
			mb = ClassDB::get_method_with_compatibility(classname, methodname, current_hash, &exists);
		}
	}
	if (!mb && exists) {
		ERR_PRINT(vformat("Method '%s.%s' has changed and no compatibility fallback has been provided. Please open an issue.", classname, methodname));
		return nullptr;
	}
	ERR_FAIL_NULL_V(mb, nullptr);
	return mb;
}

// Reads the class map without the database's lock: the tags are written
// while classes register, before any extension runs.
class NRExtensionClassDBAccess {
public:
	static const void *get_class_tag(const StringName &p_class) {
		const ClassDB::ClassInfo *info = ClassDB::classes.getptr(p_class);
		return info ? info->class_tag : nullptr;
	}
};

static void *nrextension_classdb_get_class_tag(NRExtensionConstStringNamePtr p_classname) {
	const StringName classname = *reinterpret_cast<const StringName *>(p_classname);
	return const_cast<void *>(NRExtensionClassDBAccess::get_class_tag(classname));
}

// ---- Editor ----

static void nrextension_editor_add_plugin(NRExtensionConstStringNamePtr p_class_name) {
	NRExtension::add_editor_plugin_class(*reinterpret_cast<const StringName *>(p_class_name));
}

static void nrextension_editor_remove_plugin(NRExtensionConstStringNamePtr p_class_name) {
	NRExtension::remove_editor_plugin_class(*reinterpret_cast<const StringName *>(p_class_name));
}

static void nrextension_editor_help_load_xml_from_utf8_chars(const char *p_data) {
	NRExtension::load_xml_buffer(p_data, (int)strlen(p_data));
}

static void nrextension_editor_help_load_xml_from_utf8_chars_and_len(const char *p_data, NRExtensionInt p_size) {
	NRExtension::load_xml_buffer(p_data, (int)p_size);
}

// ---- Custom callables ----

// A Callable implemented by an extension: every operation goes to the
// callbacks of the record it was made from.
class CallableCustomExtension : public CallableCustom {
	void *userdata = nullptr;
	void *token = nullptr;
	ObjectID object;
	NRExtensionCallableCustomCall call_func = nullptr;
	NRExtensionCallableCustomIsValid is_valid_func = nullptr;
	NRExtensionCallableCustomFree free_func = nullptr;
	NRExtensionCallableCustomEqual equal_func = nullptr;
	NRExtensionCallableCustomLessThan less_than_func = nullptr;
	NRExtensionCallableCustomToString to_string_func = nullptr;
	NRExtensionCallableCustomGetArgumentCount get_argument_count_func = nullptr;
	uint32_t cached_hash = 0;

	static const CallableCustomExtension *_of(const CallableCustom *p_custom) {
		return static_cast<const CallableCustomExtension *>(p_custom);
	}
	static bool _default_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		return _of(p_a)->call_func == _of(p_b)->call_func && _of(p_a)->userdata == _of(p_b)->userdata;
	}
	static bool _custom_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		if (_of(p_a)->equal_func != _of(p_b)->equal_func) {
			return false;
		}
		return _of(p_a)->equal_func(_of(p_a)->userdata, _of(p_b)->userdata);
	}
	static bool _default_less(const CallableCustom *p_a, const CallableCustom *p_b) {
		if (_of(p_a)->call_func != _of(p_b)->call_func) {
			return (uintptr_t)_of(p_a)->call_func < (uintptr_t)_of(p_b)->call_func;
		}
		return (uintptr_t)_of(p_a)->userdata < (uintptr_t)_of(p_b)->userdata;
	}
	static bool _custom_less(const CallableCustom *p_a, const CallableCustom *p_b) {
		if (_of(p_a)->less_than_func != _of(p_b)->less_than_func) {
			return _default_less(p_a, p_b);
		}
		return _of(p_a)->less_than_func(_of(p_a)->userdata, _of(p_b)->userdata);
	}

public:
	uint32_t hash() const override { return cached_hash; }

	String get_as_text() const override {
		if (to_string_func) {
			NRExtensionBool is_valid = false;
			String text;
			to_string_func(userdata, &is_valid, &text);
			if (is_valid) {
				return text;
			}
		}
		return "<CallableCustom>";
	}

	EqualTest get_equal_test() const override { return equal_func ? &_custom_equal : &_default_equal; }
	LessTest get_less_test() const override { return less_than_func ? &_custom_less : &_default_less; }

	bool is_valid() const override {
		if (is_valid_func && !is_valid_func(userdata)) {
			return false;
		}
		return call_func != nullptr;
	}

	StringName get_method() const override { return StringName(); }
	ObjectID get_object() const override { return object; }

	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		NRExtensionCallError error = { NREXTENSION_CALL_OK, 0, 0 };
		call_func(userdata, (const NRExtensionConstVariantPtr *)p_arguments, p_argcount, &r_return_value, &error);
		r_call_error.error = (Callable::CallError::Error)error.error;
		r_call_error.argument = error.argument;
		r_call_error.expected = error.expected;
	}

	int get_argument_count(bool &r_is_valid) const override {
		if (get_argument_count_func) {
			NRExtensionBool is_valid = false;
			const NRExtensionInt count = get_argument_count_func(userdata, &is_valid);
			if (is_valid) {
				r_is_valid = true;
				return (int)count;
			}
		}
		r_is_valid = false;
		return 0;
	}

	void *get_userdata(void *p_token) const { return p_token == token ? userdata : nullptr; }

	// The older record is the newer one without get_argument_count_func.
	template <typename Info>
	explicit CallableCustomExtension(const Info *p_info) {
		userdata = p_info->callable_userdata;
		token = p_info->token;
		object = ObjectID(p_info->object_id);
		call_func = p_info->call_func;
		is_valid_func = p_info->is_valid_func;
		free_func = p_info->free_func;
		equal_func = p_info->equal_func;
		less_than_func = p_info->less_than_func;
		to_string_func = p_info->to_string_func;
		if constexpr (std::is_same_v<Info, NRExtensionCallableCustomInfo2>) {
			get_argument_count_func = p_info->get_argument_count_func;
		}
		if (p_info->hash_func) {
			cached_hash = p_info->hash_func(userdata);
		} else {
			// The identity of a callable without its own hash: the call
			// function and the user data, block steps only.
			cached_hash = hash_murmur3_one_64((uint64_t)(uintptr_t)call_func);
			cached_hash = hash_murmur3_one_64((uint64_t)(uintptr_t)userdata, cached_hash);
		}
	}

	~CallableCustomExtension() override {
		if (free_func) {
			free_func(userdata);
		}
	}
};

static void nrextension_callable_custom_create(NRExtensionUninitializedTypePtr r_callable, NRExtensionCallableCustomInfo *p_callable_custom_info) {
	memnew_placement(r_callable, Callable(memnew(CallableCustomExtension(p_callable_custom_info))));
}

static void nrextension_callable_custom_create2(NRExtensionUninitializedTypePtr r_callable, NRExtensionCallableCustomInfo2 *p_callable_custom_info) {
	memnew_placement(r_callable, Callable(memnew(CallableCustomExtension(p_callable_custom_info))));
}

// The token keeps one extension from reading another's data.
static void *nrextension_callable_custom_get_userdata(NRExtensionConstTypePtr p_callable, void *p_token) {
	const Callable *callable = reinterpret_cast<const Callable *>(p_callable);
	if (!callable->is_custom()) {
		return nullptr;
	}
	const CallableCustomExtension *custom = dynamic_cast<const CallableCustomExtension *>(callable->get_custom());
	if (!custom) {
		return nullptr;
	}
	return custom->get_userdata(p_token);
}

// ---- Registration ----

// Each function is checked against the type that the interface description
// gives it, so the header and the implementation cannot drift apart.
#define REGISTER_INTERFACE_FUNC(m_name, m_type)                                                                                \
	static_assert(std::is_same_v<decltype(&nrextension_##m_name), m_type>, "nrextension_" #m_name " does not match " #m_type); \
	NRExtension::register_interface_function(#m_name, (NRExtensionInterfaceFunctionPtr)&nrextension_##m_name)

void NRExtension::setup_interface_functions() {
	REGISTER_INTERFACE_FUNC(get_nivra_version, NRExtensionInterfaceGetNivraVersion);
	REGISTER_INTERFACE_FUNC(get_nivra_version2, NRExtensionInterfaceGetNivraVersion2);
	REGISTER_INTERFACE_FUNC(mem_alloc, NRExtensionInterfaceMemAlloc);
	REGISTER_INTERFACE_FUNC(mem_realloc, NRExtensionInterfaceMemRealloc);
	REGISTER_INTERFACE_FUNC(mem_free, NRExtensionInterfaceMemFree);
	REGISTER_INTERFACE_FUNC(mem_alloc2, NRExtensionInterfaceMemAlloc2);
	REGISTER_INTERFACE_FUNC(mem_realloc2, NRExtensionInterfaceMemRealloc2);
	REGISTER_INTERFACE_FUNC(mem_free2, NRExtensionInterfaceMemFree2);
	REGISTER_INTERFACE_FUNC(print_error, NRExtensionInterfacePrintError);
	REGISTER_INTERFACE_FUNC(print_error_with_message, NRExtensionInterfacePrintErrorWithMessage);
	REGISTER_INTERFACE_FUNC(print_warning, NRExtensionInterfacePrintWarning);
	REGISTER_INTERFACE_FUNC(print_warning_with_message, NRExtensionInterfacePrintWarningWithMessage);
	REGISTER_INTERFACE_FUNC(print_script_error, NRExtensionInterfacePrintScriptError);
	REGISTER_INTERFACE_FUNC(print_script_error_with_message, NRExtensionInterfacePrintScriptErrorWithMessage);
	REGISTER_INTERFACE_FUNC(get_native_struct_size, NRExtensionInterfaceGetNativeStructSize);
	REGISTER_INTERFACE_FUNC(variant_new_copy, NRExtensionInterfaceVariantNewCopy);
	REGISTER_INTERFACE_FUNC(variant_new_nil, NRExtensionInterfaceVariantNewNil);
	REGISTER_INTERFACE_FUNC(variant_destroy, NRExtensionInterfaceVariantDestroy);
	REGISTER_INTERFACE_FUNC(variant_call, NRExtensionInterfaceVariantCall);
	REGISTER_INTERFACE_FUNC(variant_call_static, NRExtensionInterfaceVariantCallStatic);
	REGISTER_INTERFACE_FUNC(variant_evaluate, NRExtensionInterfaceVariantEvaluate);
	REGISTER_INTERFACE_FUNC(variant_set, NRExtensionInterfaceVariantSet);
	REGISTER_INTERFACE_FUNC(variant_set_named, NRExtensionInterfaceVariantSetNamed);
	REGISTER_INTERFACE_FUNC(variant_set_keyed, NRExtensionInterfaceVariantSetKeyed);
	REGISTER_INTERFACE_FUNC(variant_set_indexed, NRExtensionInterfaceVariantSetIndexed);
	REGISTER_INTERFACE_FUNC(variant_get, NRExtensionInterfaceVariantGet);
	REGISTER_INTERFACE_FUNC(variant_get_named, NRExtensionInterfaceVariantGetNamed);
	REGISTER_INTERFACE_FUNC(variant_get_keyed, NRExtensionInterfaceVariantGetKeyed);
	REGISTER_INTERFACE_FUNC(variant_get_indexed, NRExtensionInterfaceVariantGetIndexed);
	REGISTER_INTERFACE_FUNC(variant_iter_init, NRExtensionInterfaceVariantIterInit);
	REGISTER_INTERFACE_FUNC(variant_iter_next, NRExtensionInterfaceVariantIterNext);
	REGISTER_INTERFACE_FUNC(variant_iter_get, NRExtensionInterfaceVariantIterGet);
	REGISTER_INTERFACE_FUNC(variant_hash, NRExtensionInterfaceVariantHash);
	REGISTER_INTERFACE_FUNC(variant_recursive_hash, NRExtensionInterfaceVariantRecursiveHash);
	REGISTER_INTERFACE_FUNC(variant_hash_compare, NRExtensionInterfaceVariantHashCompare);
	REGISTER_INTERFACE_FUNC(variant_booleanize, NRExtensionInterfaceVariantBooleanize);
	REGISTER_INTERFACE_FUNC(variant_duplicate, NRExtensionInterfaceVariantDuplicate);
	REGISTER_INTERFACE_FUNC(variant_stringify, NRExtensionInterfaceVariantStringify);
	REGISTER_INTERFACE_FUNC(variant_get_type, NRExtensionInterfaceVariantGetType);
	REGISTER_INTERFACE_FUNC(variant_has_method, NRExtensionInterfaceVariantHasMethod);
	REGISTER_INTERFACE_FUNC(variant_has_member, NRExtensionInterfaceVariantHasMember);
	REGISTER_INTERFACE_FUNC(variant_has_key, NRExtensionInterfaceVariantHasKey);
	REGISTER_INTERFACE_FUNC(variant_get_object_instance_id, NRExtensionInterfaceVariantGetObjectInstanceId);
	REGISTER_INTERFACE_FUNC(variant_get_type_name, NRExtensionInterfaceVariantGetTypeName);
	REGISTER_INTERFACE_FUNC(variant_get_type_by_name, NRExtensionInterfaceVariantGetTypeByName);
	REGISTER_INTERFACE_FUNC(variant_can_convert, NRExtensionInterfaceVariantCanConvert);
	REGISTER_INTERFACE_FUNC(variant_can_convert_strict, NRExtensionInterfaceVariantCanConvertStrict);
	REGISTER_INTERFACE_FUNC(get_variant_from_type_constructor, NRExtensionInterfaceGetVariantFromTypeConstructor);
	REGISTER_INTERFACE_FUNC(get_variant_to_type_constructor, NRExtensionInterfaceGetVariantToTypeConstructor);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_internal_getter, NRExtensionInterfaceGetVariantGetInternalPtrFunc);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_operator_evaluator, NRExtensionInterfaceVariantGetPtrOperatorEvaluator);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_builtin_method, NRExtensionInterfaceVariantGetPtrBuiltinMethod);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_constructor, NRExtensionInterfaceVariantGetPtrConstructor);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_destructor, NRExtensionInterfaceVariantGetPtrDestructor);
	REGISTER_INTERFACE_FUNC(variant_construct, NRExtensionInterfaceVariantConstruct);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_setter, NRExtensionInterfaceVariantGetPtrSetter);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_getter, NRExtensionInterfaceVariantGetPtrGetter);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_indexed_setter, NRExtensionInterfaceVariantGetPtrIndexedSetter);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_indexed_getter, NRExtensionInterfaceVariantGetPtrIndexedGetter);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_keyed_setter, NRExtensionInterfaceVariantGetPtrKeyedSetter);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_keyed_getter, NRExtensionInterfaceVariantGetPtrKeyedGetter);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_keyed_checker, NRExtensionInterfaceVariantGetPtrKeyedChecker);
	REGISTER_INTERFACE_FUNC(variant_get_constant_value, NRExtensionInterfaceVariantGetConstantValue);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_utility_function, NRExtensionInterfaceVariantGetPtrUtilityFunction);
	REGISTER_INTERFACE_FUNC(string_new_with_latin1_chars, NRExtensionInterfaceStringNewWithLatin1Chars);
	REGISTER_INTERFACE_FUNC(string_new_with_utf8_chars, NRExtensionInterfaceStringNewWithUtf8Chars);
	REGISTER_INTERFACE_FUNC(string_new_with_utf16_chars, NRExtensionInterfaceStringNewWithUtf16Chars);
	REGISTER_INTERFACE_FUNC(string_new_with_utf32_chars, NRExtensionInterfaceStringNewWithUtf32Chars);
	REGISTER_INTERFACE_FUNC(string_new_with_wide_chars, NRExtensionInterfaceStringNewWithWideChars);
	REGISTER_INTERFACE_FUNC(string_new_with_latin1_chars_and_len, NRExtensionInterfaceStringNewWithLatin1CharsAndLen);
	REGISTER_INTERFACE_FUNC(string_new_with_utf8_chars_and_len, NRExtensionInterfaceStringNewWithUtf8CharsAndLen);
	REGISTER_INTERFACE_FUNC(string_new_with_utf8_chars_and_len2, NRExtensionInterfaceStringNewWithUtf8CharsAndLen2);
	REGISTER_INTERFACE_FUNC(string_new_with_utf16_chars_and_len, NRExtensionInterfaceStringNewWithUtf16CharsAndLen);
	REGISTER_INTERFACE_FUNC(string_new_with_utf16_chars_and_len2, NRExtensionInterfaceStringNewWithUtf16CharsAndLen2);
	REGISTER_INTERFACE_FUNC(string_new_with_utf32_chars_and_len, NRExtensionInterfaceStringNewWithUtf32CharsAndLen);
	REGISTER_INTERFACE_FUNC(string_new_with_wide_chars_and_len, NRExtensionInterfaceStringNewWithWideCharsAndLen);
	REGISTER_INTERFACE_FUNC(string_to_latin1_chars, NRExtensionInterfaceStringToLatin1Chars);
	REGISTER_INTERFACE_FUNC(string_to_utf8_chars, NRExtensionInterfaceStringToUtf8Chars);
	REGISTER_INTERFACE_FUNC(string_to_utf16_chars, NRExtensionInterfaceStringToUtf16Chars);
	REGISTER_INTERFACE_FUNC(string_to_utf32_chars, NRExtensionInterfaceStringToUtf32Chars);
	REGISTER_INTERFACE_FUNC(string_to_wide_chars, NRExtensionInterfaceStringToWideChars);
	REGISTER_INTERFACE_FUNC(string_operator_index, NRExtensionInterfaceStringOperatorIndex);
	REGISTER_INTERFACE_FUNC(string_operator_index_const, NRExtensionInterfaceStringOperatorIndexConst);
	REGISTER_INTERFACE_FUNC(string_operator_plus_eq_string, NRExtensionInterfaceStringOperatorPlusEqString);
	REGISTER_INTERFACE_FUNC(string_operator_plus_eq_char, NRExtensionInterfaceStringOperatorPlusEqChar);
	REGISTER_INTERFACE_FUNC(string_operator_plus_eq_cstr, NRExtensionInterfaceStringOperatorPlusEqCstr);
	REGISTER_INTERFACE_FUNC(string_operator_plus_eq_wcstr, NRExtensionInterfaceStringOperatorPlusEqWcstr);
	REGISTER_INTERFACE_FUNC(string_operator_plus_eq_c32str, NRExtensionInterfaceStringOperatorPlusEqC32str);
	REGISTER_INTERFACE_FUNC(string_resize, NRExtensionInterfaceStringResize);
	REGISTER_INTERFACE_FUNC(string_name_new_with_latin1_chars, NRExtensionInterfaceStringNameNewWithLatin1Chars);
	REGISTER_INTERFACE_FUNC(string_name_new_with_utf8_chars, NRExtensionInterfaceStringNameNewWithUtf8Chars);
	REGISTER_INTERFACE_FUNC(string_name_new_with_utf8_chars_and_len, NRExtensionInterfaceStringNameNewWithUtf8CharsAndLen);
	REGISTER_INTERFACE_FUNC(xml_parser_open_buffer, NRExtensionInterfaceXmlParserOpenBuffer);
	REGISTER_INTERFACE_FUNC(file_access_store_buffer, NRExtensionInterfaceFileAccessStoreBuffer);
	REGISTER_INTERFACE_FUNC(file_access_get_buffer, NRExtensionInterfaceFileAccessGetBuffer);
	REGISTER_INTERFACE_FUNC(worker_thread_pool_add_native_group_task, NRExtensionInterfaceWorkerThreadPoolAddNativeGroupTask);
	REGISTER_INTERFACE_FUNC(worker_thread_pool_add_native_task, NRExtensionInterfaceWorkerThreadPoolAddNativeTask);
	REGISTER_INTERFACE_FUNC(packed_byte_array_operator_index, NRExtensionInterfacePackedByteArrayOperatorIndex);
	REGISTER_INTERFACE_FUNC(packed_byte_array_operator_index_const, NRExtensionInterfacePackedByteArrayOperatorIndexConst);
	REGISTER_INTERFACE_FUNC(packed_color_array_operator_index, NRExtensionInterfacePackedColorArrayOperatorIndex);
	REGISTER_INTERFACE_FUNC(packed_color_array_operator_index_const, NRExtensionInterfacePackedColorArrayOperatorIndexConst);
	REGISTER_INTERFACE_FUNC(packed_float32_array_operator_index, NRExtensionInterfacePackedFloat32ArrayOperatorIndex);
	REGISTER_INTERFACE_FUNC(packed_float32_array_operator_index_const, NRExtensionInterfacePackedFloat32ArrayOperatorIndexConst);
	REGISTER_INTERFACE_FUNC(packed_float64_array_operator_index, NRExtensionInterfacePackedFloat64ArrayOperatorIndex);
	REGISTER_INTERFACE_FUNC(packed_float64_array_operator_index_const, NRExtensionInterfacePackedFloat64ArrayOperatorIndexConst);
	REGISTER_INTERFACE_FUNC(packed_int32_array_operator_index, NRExtensionInterfacePackedInt32ArrayOperatorIndex);
	REGISTER_INTERFACE_FUNC(packed_int32_array_operator_index_const, NRExtensionInterfacePackedInt32ArrayOperatorIndexConst);
	REGISTER_INTERFACE_FUNC(packed_int64_array_operator_index, NRExtensionInterfacePackedInt64ArrayOperatorIndex);
	REGISTER_INTERFACE_FUNC(packed_int64_array_operator_index_const, NRExtensionInterfacePackedInt64ArrayOperatorIndexConst);
	REGISTER_INTERFACE_FUNC(packed_string_array_operator_index, NRExtensionInterfacePackedStringArrayOperatorIndex);
	REGISTER_INTERFACE_FUNC(packed_string_array_operator_index_const, NRExtensionInterfacePackedStringArrayOperatorIndexConst);
	REGISTER_INTERFACE_FUNC(packed_vector2_array_operator_index, NRExtensionInterfacePackedVector2ArrayOperatorIndex);
	REGISTER_INTERFACE_FUNC(packed_vector2_array_operator_index_const, NRExtensionInterfacePackedVector2ArrayOperatorIndexConst);
	REGISTER_INTERFACE_FUNC(packed_vector3_array_operator_index, NRExtensionInterfacePackedVector3ArrayOperatorIndex);
	REGISTER_INTERFACE_FUNC(packed_vector3_array_operator_index_const, NRExtensionInterfacePackedVector3ArrayOperatorIndexConst);
	REGISTER_INTERFACE_FUNC(packed_vector4_array_operator_index, NRExtensionInterfacePackedVector4ArrayOperatorIndex);
	REGISTER_INTERFACE_FUNC(packed_vector4_array_operator_index_const, NRExtensionInterfacePackedVector4ArrayOperatorIndexConst);
	REGISTER_INTERFACE_FUNC(array_operator_index, NRExtensionInterfaceArrayOperatorIndex);
	REGISTER_INTERFACE_FUNC(array_operator_index_const, NRExtensionInterfaceArrayOperatorIndexConst);
	REGISTER_INTERFACE_FUNC(array_ref, NRExtensionInterfaceArrayRef);
	REGISTER_INTERFACE_FUNC(array_set_typed, NRExtensionInterfaceArraySetTyped);
	REGISTER_INTERFACE_FUNC(dictionary_operator_index, NRExtensionInterfaceDictionaryOperatorIndex);
	REGISTER_INTERFACE_FUNC(dictionary_operator_index_const, NRExtensionInterfaceDictionaryOperatorIndexConst);
	REGISTER_INTERFACE_FUNC(dictionary_set_typed, NRExtensionInterfaceDictionarySetTyped);
	REGISTER_INTERFACE_FUNC(object_method_bind_call, NRExtensionInterfaceObjectMethodBindCall);
	REGISTER_INTERFACE_FUNC(object_method_bind_ptrcall, NRExtensionInterfaceObjectMethodBindPtrcall);
	REGISTER_INTERFACE_FUNC(object_destroy, NRExtensionInterfaceObjectDestroy);
	REGISTER_INTERFACE_FUNC(global_get_singleton, NRExtensionInterfaceGlobalGetSingleton);
	REGISTER_INTERFACE_FUNC(object_get_instance_binding, NRExtensionInterfaceObjectGetInstanceBinding);
	REGISTER_INTERFACE_FUNC(object_set_instance_binding, NRExtensionInterfaceObjectSetInstanceBinding);
	REGISTER_INTERFACE_FUNC(object_free_instance_binding, NRExtensionInterfaceObjectFreeInstanceBinding);
	REGISTER_INTERFACE_FUNC(object_set_instance, NRExtensionInterfaceObjectSetInstance);
	REGISTER_INTERFACE_FUNC(object_get_class_name, NRExtensionInterfaceObjectGetClassName);
	REGISTER_INTERFACE_FUNC(object_cast_to, NRExtensionInterfaceObjectCastTo);
	REGISTER_INTERFACE_FUNC(object_get_instance_from_id, NRExtensionInterfaceObjectGetInstanceFromId);
	REGISTER_INTERFACE_FUNC(object_get_instance_id, NRExtensionInterfaceObjectGetInstanceId);
	REGISTER_INTERFACE_FUNC(object_has_script_method, NRExtensionInterfaceObjectHasScriptMethod);
	REGISTER_INTERFACE_FUNC(object_call_script_method, NRExtensionInterfaceObjectCallScriptMethod);
	REGISTER_INTERFACE_FUNC(ref_get_object, NRExtensionInterfaceRefGetObject);
	REGISTER_INTERFACE_FUNC(ref_set_object, NRExtensionInterfaceRefSetObject);
	REGISTER_INTERFACE_FUNC(script_instance_create, NRExtensionInterfaceScriptInstanceCreate);
	REGISTER_INTERFACE_FUNC(script_instance_create2, NRExtensionInterfaceScriptInstanceCreate2);
	REGISTER_INTERFACE_FUNC(script_instance_create3, NRExtensionInterfaceScriptInstanceCreate3);
	REGISTER_INTERFACE_FUNC(placeholder_script_instance_create, NRExtensionInterfacePlaceHolderScriptInstanceCreate);
	REGISTER_INTERFACE_FUNC(placeholder_script_instance_update, NRExtensionInterfacePlaceHolderScriptInstanceUpdate);
	REGISTER_INTERFACE_FUNC(object_get_script_instance, NRExtensionInterfaceObjectGetScriptInstance);
	REGISTER_INTERFACE_FUNC(object_set_script_instance, NRExtensionInterfaceObjectSetScriptInstance);
	REGISTER_INTERFACE_FUNC(callable_custom_create, NRExtensionInterfaceCallableCustomCreate);
	REGISTER_INTERFACE_FUNC(callable_custom_create2, NRExtensionInterfaceCallableCustomCreate2);
	REGISTER_INTERFACE_FUNC(callable_custom_get_userdata, NRExtensionInterfaceCallableCustomGetUserData);
	REGISTER_INTERFACE_FUNC(classdb_construct_object, NRExtensionInterfaceClassdbConstructObject);
	REGISTER_INTERFACE_FUNC(classdb_construct_object2, NRExtensionInterfaceClassdbConstructObject2);
	REGISTER_INTERFACE_FUNC(classdb_construct_object3, NRExtensionInterfaceClassdbConstructObject3);
	REGISTER_INTERFACE_FUNC(classdb_get_method_bind, NRExtensionInterfaceClassdbGetMethodBind);
	REGISTER_INTERFACE_FUNC(classdb_get_class_tag, NRExtensionInterfaceClassdbGetClassTag);
	REGISTER_INTERFACE_FUNC(editor_add_plugin, NRExtensionInterfaceEditorAddPlugin);
	REGISTER_INTERFACE_FUNC(editor_remove_plugin, NRExtensionInterfaceEditorRemovePlugin);
	REGISTER_INTERFACE_FUNC(editor_help_load_xml_from_utf8_chars, NRExtensionsInterfaceEditorHelpLoadXmlFromUtf8Chars);
	REGISTER_INTERFACE_FUNC(editor_help_load_xml_from_utf8_chars_and_len, NRExtensionsInterfaceEditorHelpLoadXmlFromUtf8CharsAndLen);
	REGISTER_INTERFACE_FUNC(image_ptrw, NRExtensionInterfaceImagePtrw);
	REGISTER_INTERFACE_FUNC(image_ptr, NRExtensionInterfaceImagePtr);
}

#undef REGISTER_INTERFACE_FUNC
