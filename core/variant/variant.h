#pragma once

#include "core/error/error_list.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/face3.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/object_id.h"
#include "core/os/engine_allocator.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/rid.h"
#include "core/templates/list.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"

class Object;
class RefCounted;
class IPAddress;
class Variant;
struct MethodInfo;
struct PropertyInfo;

// The forms of a registered constructor that callers fetch once by type and
// index: the validated form takes arguments known to hold the declared types,
// the pointer form builds raw values into storage that holds no live value.
typedef void (*ValidatedConstructFunction)(Variant *r_ret, const Variant **p_args);
typedef void (*PointerConstructFunction)(void *p_base, const void **p_args);
template <typename T, typename A>
class List;
class Variant;

typedef Vector<uint8_t> PackedByteArray;
typedef Vector<int32_t> PackedInt32Array;
typedef Vector<int64_t> PackedInt64Array;
typedef Vector<float> PackedFloat32Array;
typedef Vector<double> PackedFloat64Array;
typedef Vector<String> PackedStringArray;
typedef Vector<Vector2> PackedVector2Array;
typedef Vector<Vector3> PackedVector3Array;
typedef Vector<Color> PackedColorArray;
typedef Vector<Vector4> PackedVector4Array;

// The three forms of an operator evaluator (core/variant/variant_op.h): the
// checked form on Variants of any type, the validated form for operands known
// to have the registered types, and the pointer form on bare values.
typedef void (*VariantEvaluatorFunction)(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid);
typedef void (*ValidatedEvaluatorFunction)(const Variant *p_left, const Variant *p_right, Variant *r_ret);
typedef void (*PointerEvaluatorFunction)(const void *p_left, const void *p_right, void *r_ret);

// Releases a bare value of one type held outside any Variant
// (core/variant/variant_destruct.h); the storage then holds no live value.
typedef void (*PointerDestructorFunction)(void *p_base);

// The engine's dynamic value: a type number and a 16-byte payload that holds
// any of the built-in types. Small values live in the payload; Transform2D,
// AABB, Basis, Transform3D and Projection live in pooled blocks; containers,
// strings and packed arrays are shared handles. A record whose bytes are all
// zero is a valid Nil, which lets vectors of Variants grow by zero-filling.
class Variant {
public:
	// The numbering is fixed: every per-type table is indexed by it.
	enum Type {
		NIL,

		// atomic types
		BOOL,
		INT,
		FLOAT,
		STRING,

		// math types
		VECTOR2,
		VECTOR2I,
		RECT2,
		RECT2I,
		VECTOR3,
		VECTOR3I,
		TRANSFORM2D,
		VECTOR4,
		VECTOR4I,
		PLANE,
		QUATERNION,
		AABB,
		BASIS,
		TRANSFORM3D,
		PROJECTION,

		// misc types
		COLOR,
		STRING_NAME,
		NODE_PATH,
		RID,
		OBJECT,
		CALLABLE,
		SIGNAL,
		DICTIONARY,
		ARRAY,

		// typed arrays
		PACKED_BYTE_ARRAY,
		PACKED_INT32_ARRAY,
		PACKED_INT64_ARRAY,
		PACKED_FLOAT32_ARRAY,
		PACKED_FLOAT64_ARRAY,
		PACKED_STRING_ARRAY,
		PACKED_VECTOR2_ARRAY,
		PACKED_VECTOR3_ARRAY,
		PACKED_COLOR_ARRAY,
		PACKED_VECTOR4_ARRAY,

		VARIANT_MAX
	};

	// The operator numbers of the evaluator tables.
	enum Operator {
		// comparison
		OP_EQUAL,
		OP_NOT_EQUAL,
		OP_LESS,
		OP_LESS_EQUAL,
		OP_GREATER,
		OP_GREATER_EQUAL,
		// mathematic
		OP_ADD,
		OP_SUBTRACT,
		OP_MULTIPLY,
		OP_DIVIDE,
		OP_NEGATE,
		OP_POSITIVE,
		OP_MODULE,
		OP_POWER,
		// bitwise
		OP_SHIFT_LEFT,
		OP_SHIFT_RIGHT,
		OP_BIT_AND,
		OP_BIT_OR,
		OP_BIT_XOR,
		OP_BIT_NEGATE,
		// logic
		OP_AND,
		OP_OR,
		OP_XOR,
		OP_NOT,
		// containment
		OP_IN,
		OP_MAX
	};

	// How duplication treats sub-resources held in the value.
	enum DeepDuplicateMode {
		DEEP_DUPLICATE_NONE,
		DEEP_DUPLICATE_INTERNAL,
		DEEP_DUPLICATE_ALL,
		DEEP_DUPLICATE_MAX
	};
	// The bound that duplicate_deep checks its mode against.
	static constexpr int RESOURCE_DEEP_DUPLICATE_MAX = DEEP_DUPLICATE_MAX;

	// The deepest nesting that the text readers and writers accept.
	static constexpr int MAX_RECURSION_DEPTH = 1024;

	// Whether destroying a value of each type has to release something; tested
	// inline so that plain values never call out.
	static constexpr bool type_needs_destruction[VARIANT_MAX] = {
		false, false, false, false, true, // NIL BOOL INT FLOAT STRING
		false, false, false, false, false, false, // VECTOR2 VECTOR2I RECT2 RECT2I VECTOR3 VECTOR3I
		true, false, false, false, false, // TRANSFORM2D VECTOR4 VECTOR4I PLANE QUATERNION
		true, true, true, true, // AABB BASIS TRANSFORM3D PROJECTION
		false, true, true, false, true, true, true, true, true, // COLOR STRING_NAME NODE_PATH RID OBJECT CALLABLE SIGNAL DICTIONARY ARRAY
		true, true, true, true, true, true, true, true, true, true, // packed arrays
	};

	// The shared holder of a packed array: Variants copied from one another
	// share it, so a packed array behaves by reference among Variants.
	struct PackedArrayRefBase {
		SafeRefCount refcount;
		_FORCE_INLINE_ PackedArrayRefBase *reference() {
			if (refcount.ref()) {
				return this;
			}
			return nullptr;
		}
		static _FORCE_INLINE_ PackedArrayRefBase *reference_from(PackedArrayRefBase *p_base, PackedArrayRefBase *p_from) {
			if (p_base == p_from) {
				return p_base; // Same holder, nothing to do.
			}
			if (p_from->reference()) {
				if (p_base->refcount.unref()) {
					destroy(p_base);
				}
				return p_from;
			}
			return p_base; // Keep the own holder: the other one is going away.
		}
		static _FORCE_INLINE_ void destroy(PackedArrayRefBase *p_array) {
			p_array->~PackedArrayRefBase();
			Memory::free_static(p_array);
		}
		virtual ~PackedArrayRefBase() {}
	};

	template <typename T>
	struct PackedArrayRef : public PackedArrayRefBase {
		Vector<T> array;
		static _FORCE_INLINE_ PackedArrayRef<T> *create() {
			PackedArrayRef<T> *r = memnew_placement(Memory::alloc_static(sizeof(PackedArrayRef<T>)), PackedArrayRef<T>);
			r->refcount.init(1);
			return r;
		}
		static _FORCE_INLINE_ PackedArrayRef<T> *create(const Vector<T> &p_from) {
			PackedArrayRef<T> *r = memnew_placement(Memory::alloc_static(sizeof(PackedArrayRef<T>)), PackedArrayRef<T>);
			r->array = p_from;
			r->refcount.init(1);
			return r;
		}
		static _FORCE_INLINE_ const Vector<T> &get_array(PackedArrayRefBase *p_base) {
			return static_cast<PackedArrayRef<T> *>(p_base)->array;
		}
		static _FORCE_INLINE_ Vector<T> *get_array_ptr(const PackedArrayRefBase *p_base) {
			return &const_cast<PackedArrayRef<T> *>(static_cast<const PackedArrayRef<T> *>(p_base))->array;
		}
	};

	// The payload of an OBJECT Variant. The address is trusted only after the
	// object database confirms that the id is still live.
	struct ObjectSlot {
		ObjectID id;
		Object *obj = nullptr;

		void assign(const ObjectSlot &p_other);
		void assign_pointer(Object *p_object);
		void release();
	};

	// Pools of the fixed-size blocks behind the large math types.
	static void *alloc_block_24();
	static void free_block_24(void *p_block);
	static void *alloc_block_48();
	static void free_block_48(void *p_block);
	static void *alloc_block_64();
	static void free_block_64(void *p_block);

private:
	friend struct _VariantCall;
	friend class VariantInternal;
	// The constructors retype results and read argument values in place.
	friend class VariantConstructAccess;
	friend class VariantOpAccess;
	friend class VariantSetGetAccess;
	// The string-like comparisons read the held String or StringName in place.
	friend struct StringLikeVariantComparator;
	friend struct StringLikeVariantOrder;

	Type type = NIL;

	union {
		bool _bool;
		int64_t _int;
		double _float;
		Transform2D *_transform2d;
		::AABB *_aabb;
		Basis *_basis;
		Transform3D *_transform3d;
		Projection *_projection;
		PackedArrayRefBase *packed_array;
		void *_ptr;
		uint64_t _words[2];
		uint8_t _mem[sizeof(ObjectSlot) > (sizeof(real_t) * 4) ? sizeof(ObjectSlot) : (sizeof(real_t) * 4)]{ 0 };
	} _data alignas(8);

	static_assert(sizeof(ObjectSlot) == 16, "the object slot fills the payload");

	_FORCE_INLINE_ ObjectSlot &_get_obj() { return *reinterpret_cast<ObjectSlot *>(&_data._mem[0]); }
	_FORCE_INLINE_ const ObjectSlot &_get_obj() const { return *reinterpret_cast<const ObjectSlot *>(&_data._mem[0]); }

	void copy_from(const Variant &p_variant);
	void _assign(const Variant &p_variant);
	void destroy_contents();

	_FORCE_INLINE_ void _clear_internal() {
		if (unlikely(type_needs_destruction[type])) {
			destroy_contents();
		}
		type = NIL;
	}

public:
	_FORCE_INLINE_ Type get_type() const { return type; }
	static String get_type_name(Variant::Type p_type);
	static Variant::Type get_type_by_name(const String &p_type_name);
	static bool can_convert(Type p_type_from, Type p_type_to);
	static bool can_convert_strict(Type p_type_from, Type p_type_to);
	static bool is_type_shared(Variant::Type p_type);

	bool is_ref_counted() const;
	_FORCE_INLINE_ bool is_num() const { return type == INT || type == FLOAT; }
	_FORCE_INLINE_ bool is_string() const { return type == STRING || type == STRING_NAME; }
	_FORCE_INLINE_ bool is_array() const { return type >= ARRAY; }
	bool is_shared() const;
	bool is_zero() const;
	bool is_one() const;
	bool is_null() const { return type == NIL; }
	bool is_read_only() const;

	// Object access: the stored address without checks, or the object after
	// the database confirmed it is still live.
	bool holds_no_object() const;
	Object *get_live_object() const;
	Object *get_live_object(bool &r_previously_freed) const;

	// Conversions: never fail loudly; an unhandled source gives the target's
	// default value.
	operator bool() const;
	operator int64_t() const;
	operator int32_t() const;
	operator int16_t() const;
	operator int8_t() const;
	operator uint64_t() const;
	operator uint32_t() const;
	operator uint16_t() const;
	operator uint8_t() const;
	operator char32_t() const;
	// The platform's second 64-bit integer types, when they are distinct.
	template <typename T, std::enable_if_t<std::is_same_v<T, long long> && !std::is_same_v<long long, int64_t>, int> = 0>
	operator T() const { return (T) operator int64_t(); }
	template <typename T, std::enable_if_t<std::is_same_v<T, unsigned long long> && !std::is_same_v<unsigned long long, uint64_t>, int> = 0>
	operator T() const { return (T) operator uint64_t(); }

	operator ObjectID() const;

	operator float() const;
	operator double() const;
	operator String() const;
	operator StringName() const;
	operator Vector2() const;
	operator Vector2i() const;
	operator Rect2() const;
	operator Rect2i() const;
	operator Vector3() const;
	operator Vector3i() const;
	operator Vector4() const;
	operator Vector4i() const;
	operator Plane() const;
	operator ::AABB() const;
	operator Quaternion() const;
	operator Basis() const;
	operator Transform2D() const;
	operator Transform3D() const;
	operator Projection() const;

	operator Color() const;
	operator NodePath() const;
	operator ::RID() const;

	operator Object *() const;

	operator Callable() const;
	operator Signal() const;

	operator Dictionary() const;
	operator Array() const;

	operator PackedByteArray() const;
	operator PackedInt32Array() const;
	operator PackedInt64Array() const;
	operator PackedFloat32Array() const;
	operator PackedFloat64Array() const;
	operator PackedStringArray() const;
	operator PackedVector2Array() const;
	operator PackedVector3Array() const;
	operator PackedColorArray() const;
	operator PackedVector4Array() const;

	operator Vector<::RID>() const;
	operator Vector<Plane>() const;
	operator Vector<Face3>() const;
	operator Vector<Variant>() const;
	operator Vector<StringName>() const;

	operator IPAddress() const;

	// Construction from every supported native value.
	Variant(bool p_bool);
	Variant(int64_t p_int64);
	Variant(int32_t p_int32);
	Variant(int16_t p_int16);
	Variant(int8_t p_int8);
	Variant(uint64_t p_uint64);
	Variant(uint32_t p_uint32);
	Variant(uint16_t p_uint16);
	Variant(uint8_t p_uint8);
	Variant(char32_t p_char);
	template <typename T, std::enable_if_t<std::is_same_v<T, long long> && !std::is_same_v<long long, int64_t>, int> = 0>
	Variant(T p_value) :
			Variant((int64_t)p_value) {}
	template <typename T, std::enable_if_t<std::is_same_v<T, unsigned long long> && !std::is_same_v<unsigned long long, uint64_t>, int> = 0>
	Variant(T p_value) :
			Variant((uint64_t)p_value) {}
	Variant(float p_float);
	Variant(double p_double);
	Variant(const ObjectID &p_id);
	Variant(const String &p_string);
	Variant(const StringName &p_string);
	Variant(const char *const p_cstring);
	Variant(const char32_t *p_wstring);
	Variant(const Vector2 &p_vector2);
	Variant(const Vector2i &p_vector2i);
	Variant(const Rect2 &p_rect2);
	Variant(const Rect2i &p_rect2i);
	Variant(const Vector3 &p_vector3);
	Variant(const Vector3i &p_vector3i);
	Variant(const Vector4 &p_vector4);
	Variant(const Vector4i &p_vector4i);
	Variant(const Plane &p_plane);
	Variant(const ::AABB &p_aabb);
	Variant(const Quaternion &p_quat);
	Variant(const Basis &p_matrix);
	Variant(const Transform2D &p_transform);
	Variant(const Transform3D &p_transform);
	Variant(const Projection &p_projection);
	Variant(const Color &p_color);
	Variant(const NodePath &p_node_path);
	Variant(const ::RID &p_rid);
	Variant(const Object *p_object);
	Variant(const Callable &p_callable);
	Variant(const Signal &p_signal);
	Variant(const Dictionary &p_dictionary);

	Variant(const Array &p_array);
	Variant(const PackedByteArray &p_byte_array);
	Variant(const PackedInt32Array &p_int32_array);
	Variant(const PackedInt64Array &p_int64_array);
	Variant(const PackedFloat32Array &p_float32_array);
	Variant(const PackedFloat64Array &p_float64_array);
	Variant(const PackedStringArray &p_string_array);
	Variant(const PackedVector2Array &p_vector2_array);
	Variant(const PackedVector3Array &p_vector3_array);
	Variant(const PackedColorArray &p_color_array);
	Variant(const PackedVector4Array &p_vector4_array);

	Variant(const Vector<::RID> &p_array);
	Variant(const Vector<Plane> &p_array);
	Variant(const Vector<Face3> &p_face_array);
	Variant(const Vector<Variant> &p_array);
	Variant(const Vector<StringName> &p_array);
	// A new Array holding copies of p_count values.
	Variant(const Variant *p_values, int p_count);

	Variant(const IPAddress &p_address);

	// Construction from the math types of the other precision is not offered:
	// real_t is float throughout.

	// Values that own nothing are copied as their bytes: unused payload bytes
	// are always zero, so the whole payload is the value.
	_FORCE_INLINE_ void operator=(const Variant &p_variant) {
		if (likely(!type_needs_destruction[type] && !type_needs_destruction[p_variant.type])) {
			type = p_variant.type;
			_data = p_variant._data;
			return;
		}
		_assign(p_variant);
	}
	void operator=(Variant &&p_variant) {
		if (unlikely(this == &p_variant)) {
			return;
		}
		_clear_internal();
		type = p_variant.type;
		_data = p_variant._data;
		p_variant.type = NIL;
	}

	_FORCE_INLINE_ Variant(const Variant &p_variant) {
		if (likely(!type_needs_destruction[p_variant.type])) {
			type = p_variant.type;
			_data = p_variant._data;
			return;
		}
		copy_from(p_variant);
	}
	Variant(Variant &&p_variant) {
		type = p_variant.type;
		_data = p_variant._data;
		p_variant.type = NIL;
	}
	_FORCE_INLINE_ Variant() {}
	_FORCE_INLINE_ ~Variant() {
		if (unlikely(type_needs_destruction[type])) {
			destroy_contents();
		}
	}

	_FORCE_INLINE_ void clear() { _clear_internal(); }

	// Resets the value to its type's default; the type stays.
	void zero();

	// Copies; a deep copy duplicates nested containers.
	Variant duplicate(bool p_deep = false) const;
	Variant recursive_duplicate(bool p_deep, DeepDuplicateMode p_deep_subresources_mode, int p_recursion_count) const;
	// A deep copy that also copies sub-resources as the mode asks; a mode out
	// of range is reported and gives Nil.
	Variant duplicate_deep(int p_deep_subresources_mode = DEEP_DUPLICATE_INTERNAL) const;
	// Appends the descriptions of the value's properties: an object's own,
	// a Dictionary's entries with text keys, a built-in type's members.
	void get_property_list(List<PropertyInfo> *p_list) const;

	// Walking a value element by element (variant_iter.cpp). The caller owns
	// the iterator: init prepares it, next advances it, get gives the element
	// it designates; init and next return false when there is no element.
	// r_valid is false for a value that cannot be iterated.
	bool iter_init(Variant &r_iter, bool &r_valid) const;
	bool iter_next(Variant &r_iter, bool &r_valid) const;
	Variant iter_get(const Variant &r_iter, bool &r_valid) const;

	// Builds a value of a type through the per-type constructor tables; with
	// no arguments, the type's default value.
	static void construct(Variant::Type p_type, Variant &r_base, const Variant **p_args, int p_argcount, Callable::CallError &r_error);

	// The constructor tables: filled once at start-up, read-only afterwards.
	static void register_constructors();
	static void unregister_constructors();
	// Constructors by type and index, for callers that fetch a form once and
	// call it directly on arguments of known types.
	static int get_constructor_count(Variant::Type p_type);
	static ValidatedConstructFunction get_validated_constructor(Variant::Type p_type, int p_constructor);
	static PointerConstructFunction get_ptr_constructor(Variant::Type p_type, int p_constructor);
	static int get_constructor_argument_count(Variant::Type p_type, int p_constructor);
	static Variant::Type get_constructor_argument_type(Variant::Type p_type, int p_constructor, int p_argument);
	static String get_constructor_argument_name(Variant::Type p_type, int p_constructor, int p_argument);
	// One method description per constructor, appended to r_list.
	static void get_constructor_list(Type p_type, List<MethodInfo> *r_list);

	// Built-in methods of the value types (variant_call.cpp). A call by name
	// counts, converts and checks its arguments; callers that resolve a method
	// once take its validated form (arguments already of the parameter types,
	// a result already of the return type) or its pointer form (bare values:
	// ints as int64_t, floats as double, bool as one byte). Neither checks.
	typedef void (*ValidatedBuiltInMethod)(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret);
	typedef void (*PTRBuiltInMethod)(void *p_base, const void **p_args, void *r_ret, int p_argcount);

	// The method tables: filled once at start-up, read-only afterwards.
	static void register_builtin_methods();
	static void unregister_builtin_methods();

	// Calls a method by name: an Object's own method, or the built-in method
	// of this value's type. Failures come back only in r_error.
	void callp(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);
	// The same through a read-only receiver: a method not declared const is
	// refused with CALL_METHOD_NOT_CONST and does not run.
	void call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);
	// The same with the arguments given as values; a failure is printed.
	template <typename... VarArgs>
	Variant call(const StringName &p_method, VarArgs... p_args);
	// Calls a built-in method of a type that takes no receiver.
	static void call_static(Variant::Type p_type, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);
	bool has_method(const StringName &p_method) const;
	// Prints why a call by name on this value failed.
	void _variant_call_error(const String &p_method, const Callable::CallError &p_error);

	// What the method tables hold. A type outside the table or, where a
	// method is expected, a name the type lacks is reported.
	static bool has_builtin_method(Variant::Type p_type, const StringName &p_method);
	static ValidatedBuiltInMethod get_validated_builtin_method(Variant::Type p_type, const StringName &p_method);
	static PTRBuiltInMethod get_ptr_builtin_method(Variant::Type p_type, const StringName &p_method);
	// The pointer form of the current record or of an older one whose
	// signature hash is p_hash; null, unreported, when none matches.
	static PTRBuiltInMethod get_ptr_builtin_method_with_compatibility(Variant::Type p_type, const StringName &p_method, uint32_t p_hash);
	static MethodInfo get_builtin_method_info(Variant::Type p_type, const StringName &p_method);
	static int get_builtin_method_argument_count(Variant::Type p_type, const StringName &p_method);
	static Variant::Type get_builtin_method_argument_type(Variant::Type p_type, const StringName &p_method, int p_argument);
	static String get_builtin_method_argument_name(Variant::Type p_type, const StringName &p_method, int p_argument);
	static Vector<Variant> get_builtin_method_default_arguments(Variant::Type p_type, const StringName &p_method);
	static bool has_builtin_method_return_value(Variant::Type p_type, const StringName &p_method);
	static Variant::Type get_builtin_method_return_type(Variant::Type p_type, const StringName &p_method);
	static bool is_builtin_method_const(Variant::Type p_type, const StringName &p_method);
	static bool is_builtin_method_static(Variant::Type p_type, const StringName &p_method);
	static bool is_builtin_method_vararg(Variant::Type p_type, const StringName &p_method);
	static uint32_t get_builtin_method_hash(Variant::Type p_type, const StringName &p_method);
	static Vector<uint32_t> get_builtin_method_compatibility_hashes(Variant::Type p_type, const StringName &p_method);
	static void get_builtin_method_list(Variant::Type p_type, List<StringName> *p_list);
	static int get_builtin_method_count(Variant::Type p_type);

	// Named constants and enumerations of the value types
	// (variant_constants.cpp): Vector3.ZERO, Color.ALICE_BLUE, Vector3.Axis...
	// Filled once at start-up after the method tables, read-only afterwards.
	// A type outside the tables is reported and gives the neutral answer.
	static void register_builtin_constants();
	static void unregister_builtin_constants();
	// Registration: a constant's name is listed once per call; an
	// enumeration member whose name is already a constant, an enumeration
	// or a member of the type is reported and not stored.
	static void add_variant_constant(int p_type, const StringName &p_constant_name, const Variant &p_constant_value);
	static void add_enum_constant(int p_type, const StringName &p_enum_type_name, const StringName &p_enumeration_name, int32_t p_value);
	// Names in registration order, appended to p_constants.
	static void get_constants_for_type(Variant::Type p_type, List<StringName> *p_constants);
	static int get_constants_count_for_type(Variant::Type p_type);
	static bool has_constant(Variant::Type p_type, const StringName &p_value);
	// A missing constant gives the int -1, so only r_valid tells it apart
	// from a constant whose value is -1.
	static Variant get_constant_value(Variant::Type p_type, const StringName &p_value, bool *r_valid = nullptr);
	static void get_enums_for_type(Variant::Type p_type, List<StringName> *p_enums);
	static void get_enumerations_for_enum(Variant::Type p_type, const StringName &p_enum_name, List<StringName> *p_enumerations);
	static int get_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_enumeration, bool *r_valid = nullptr);
	static bool has_enum(Variant::Type p_type, const StringName &p_enum_name);
	static StringName get_enum_for_enumeration(Variant::Type p_type, const StringName &p_enumeration);

	// The explanation of a failed dynamic call, for callers that report it:
	// "'" + class + "::" + method + "': " + reason.
	static String call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce);
	static String call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce);
	// The same for a Callable, on the arguments its target really received.
	static String callable_call_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce);

	// Comparison and hashing.
	bool operator==(const Variant &p_variant) const;
	bool operator!=(const Variant &p_variant) const;
	bool operator<(const Variant &p_variant) const;
	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;
	// The key equality of hash tables: like ==, but NaNs are equal to one
	// another and numbers of one kind are never equal to another kind.
	bool hash_compare(const Variant &p_variant, int p_recursion_count = 0, bool p_semantic_comparison = true) const;
	// True when both hold the very same value or shared storage.
	bool identity_equal(const Variant &p_variant) const;
	bool booleanize() const;

	// Start-up registration of the per-type tables, and its shutdown pair.
	static void register_types();
	static void unregister_types();

	// The global utility functions (variant_utility.cpp), looked up by name.
	// Queries on a name that is not registered answer a neutral default.
	typedef void (*ValidatedUtilityFunction)(Variant *r_ret, const Variant **p_args, int p_argcount);
	typedef void (*PTRUtilityFunction)(void *r_ret, const void **p_args, int p_argcount);
	static void call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static bool has_utility_function(const StringName &p_name);
	static ValidatedUtilityFunction get_validated_utility_function(const StringName &p_name);
	static PTRUtilityFunction get_ptr_utility_function(const StringName &p_name);
	// 0 "math", 1 "random", 2 "general".
	static int get_utility_function_type(const StringName &p_name);
	static MethodInfo get_utility_function_info(const StringName &p_name);
	static int get_utility_function_argument_count(const StringName &p_name);
	static Variant::Type get_utility_function_argument_type(const StringName &p_name, int p_arg);
	static String get_utility_function_argument_name(const StringName &p_name, int p_arg);
	static bool has_utility_function_return_value(const StringName &p_name);
	static Variant::Type get_utility_function_return_type(const StringName &p_name);
	static bool is_utility_function_vararg(const StringName &p_name);
	static uint32_t get_utility_function_hash(const StringName &p_name);
	// Registered names in registration order, appended to r_functions.
	static void get_utility_function_list(List<StringName> *r_functions);
	static int get_utility_function_count();
	// Why a call of a utility function failed, worded like a failed method
	// call: "'" + name + "': " + reason.
	static String utility_call_error_text(const StringName &p_name, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce);

	// Operators, through the tables that register_operators fills.
	static void register_operators();
	static void unregister_operators();
	static void evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid);
	static Variant::Type get_operator_return_type(Operator p_operator, Type p_type_a, Type p_type_b);
	static ValidatedEvaluatorFunction get_validated_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b);
	static PointerEvaluatorFunction get_ptr_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b);
	static String get_operator_name(Operator p_op);
	// Whether p_value is in this value (OP_IN with this value on the right).
	bool in(const Variant &p_value, bool *r_valid = nullptr) const;

	// The release of bare values held outside a Variant: null for the types
	// whose bare values own nothing.
	static void register_destructors();
	static void unregister_destructors();
	static PointerDestructorFunction get_ptr_destructor(Variant::Type p_type);
	static bool has_destructor(Variant::Type p_type);

	// Member, indexed and keyed access (variant_setget.cpp). Each access comes
	// as a checked form (through the instance operations below), a validated
	// form for Variants already of the right types, and a pointer form on bare
	// values: floats as double, ints as int64_t, other types as themselves.
	enum AccessError : int32_t {
		ACCESS_OK,
		ACCESS_KEYED_FAILED,
		ACCESS_NAMED_FAILED,
		ACCESS_INDEX_OUT_OF_BOUNDS,
	};

	typedef void (*ValidatedSetter)(Variant *p_base, const Variant *p_value);
	typedef void (*ValidatedGetter)(const Variant *p_base, Variant *r_ret);
	typedef void (*PTRSetter)(void *p_base, const void *p_value);
	typedef void (*PTRGetter)(const void *p_base, void *r_ret);

	typedef void (*ValidatedIndexedSetter)(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob);
	typedef void (*ValidatedIndexedGetter)(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob);
	typedef void (*PTRIndexedSetter)(void *p_base, int64_t p_index, const void *p_value);
	typedef void (*PTRIndexedGetter)(const void *p_base, int64_t p_index, void *r_ret);

	// Keys and values of the keyed forms stay Variants in every form.
	typedef void (*ValidatedKeyedSetter)(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid);
	typedef void (*ValidatedKeyedGetter)(const Variant *p_base, const Variant *p_key, Variant *r_ret, bool *r_valid);
	typedef bool (*ValidatedKeyedChecker)(const Variant *p_base, const Variant *p_key, bool *r_valid);
	typedef void (*PTRKeyedSetter)(void *p_base, const Variant *p_key, const Variant *p_value);
	typedef void (*PTRKeyedGetter)(const void *p_base, const Variant *p_key, Variant *r_ret);
	typedef bool (*PTRKeyedChecker)(const void *p_base, const Variant *p_key);

	static bool has_member(Type p_type, const StringName &p_member);
	static Type get_member_type(Type p_type, const StringName &p_member);
	static void get_member_list(Type p_type, List<StringName, DefaultAllocator> *r_members);
	static int get_member_count(Type p_type);
	static ValidatedSetter get_member_validated_setter(Type p_type, const StringName &p_member);
	static ValidatedGetter get_member_validated_getter(Type p_type, const StringName &p_member);
	static PTRSetter get_member_ptr_setter(Type p_type, const StringName &p_member);
	static PTRGetter get_member_ptr_getter(Type p_type, const StringName &p_member);

	static bool has_indexing(Type p_type);
	static Type get_indexed_element_type(Type p_type);
	static uint32_t get_indexed_element_usage(Type p_type);
	static ValidatedIndexedSetter get_member_validated_indexed_setter(Type p_type);
	static ValidatedIndexedGetter get_member_validated_indexed_getter(Type p_type);
	static PTRIndexedSetter get_member_ptr_indexed_setter(Type p_type);
	static PTRIndexedGetter get_member_ptr_indexed_getter(Type p_type);

	static bool is_keyed(Type p_type);
	static ValidatedKeyedSetter get_member_validated_keyed_setter(Type p_type);
	static ValidatedKeyedGetter get_member_validated_keyed_getter(Type p_type);
	static ValidatedKeyedChecker get_member_validated_keyed_checker(Type p_type);
	static PTRKeyedSetter get_member_ptr_keyed_setter(Type p_type);
	static PTRKeyedGetter get_member_ptr_keyed_getter(Type p_type);
	static PTRKeyedChecker get_member_ptr_keyed_checker(Type p_type);

	void set_named(const StringName &p_member, const Variant &p_value, bool &r_valid);
	Variant get_named(const StringName &p_member, bool &r_valid) const;
	void set_indexed(int64_t p_index, const Variant &p_value, bool &r_valid, bool &r_oob);
	Variant get_indexed(int64_t p_index, bool &r_valid, bool &r_oob) const;
	void set_keyed(const Variant &p_key, const Variant &p_value, bool &r_valid);
	Variant get_keyed(const Variant &p_key, bool &r_valid) const;
	bool has_key(const Variant &p_key, bool &r_valid) const;
	// A Dictionary or Object base is accessed by key; any other base by index
	// (int or float key) or by member name (String or StringName key).
	void set(const Variant &p_key, const Variant &p_value, bool *r_valid = nullptr, AccessError *r_error = nullptr);
	Variant get(const Variant &p_key, bool *r_valid = nullptr, AccessError *r_error = nullptr) const;

	// Fill the access tables once at start-up; empty the member lists at
	// shutdown.
	static void register_access_tables();
	static void clear_member_tables();

	// Text forms.
	String stringify(int p_recursion_count = 0) const;
	String to_json_text() const;
	// The text that files store the value as (resources by reference).
	String to_constructor_text() const;
};

// Keys of hash tables of Variants.
struct VariantHasher {
	static _FORCE_INLINE_ uint32_t hash(const Variant &p_variant) { return p_variant.hash(); }
};

struct VariantComparator {
	static _FORCE_INLINE_ bool compare(const Variant &p_lhs, const Variant &p_rhs) { return p_lhs.hash_compare(p_rhs); }
};

// Equality that treats String and StringName with the same text as equal.
struct StringLikeVariantComparator {
	static bool compare(const Variant &p_lhs, const Variant &p_rhs);
};

// The order used to sort containers of values: Strings and StringNames by
// their text, everything else by Variant::operator<.
struct StringLikeVariantOrder {
	static bool compare(const Variant &p_lhs, const Variant &p_rhs);
	_FORCE_INLINE_ bool operator()(const Variant &p_lhs, const Variant &p_rhs) const { return compare(p_lhs, p_rhs); }
};

// The text form of a value as an element of a container (Strings quoted).
String stringify_nested(const Variant &p_variant, int p_recursion_count);

// The conversion behind Variant::operator Array for every source but an
// ARRAY Variant; given one, it makes a new Array of copies.
Array array_from_variant(const Variant &p_variant);

// Any Variant converted to a packed array of T.
template <typename T>
Vector<T> packed_array_from_variant(const Variant &p_variant);

// Values laid out as the pointer arrays that dynamic calls take.
template <typename... VarArgs>
Vector<Variant> varray(VarArgs... p_args) {
	Vector<Variant> v;
	Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() };
	uint32_t argc = sizeof...(p_args);
	if (argc > 0) {
		v.resize(argc);
		Variant *vw = v.ptrw();
		for (uint32_t i = 0; i < argc; i++) {
			vw[i] = args[i];
		}
	}
	return v;
}

// Fills a printf-style pattern from values; a bad pattern is reported and
// gives an empty text.
String vformat_array(const String &p_text, const Array &p_args);

template <typename... VarArgs>
String vformat(const String &p_text, const VarArgs... p_args);

// ---- Array: inline parts that need a complete Variant ----

_FORCE_INLINE_ Variant &Array::Iterator::operator*() const {
	if (unlikely(read_only)) {
		*read_only = *element_ptr;
		return *read_only;
	}
	return *element_ptr;
}

_FORCE_INLINE_ Variant *Array::Iterator::operator->() const {
	if (unlikely(read_only)) {
		*read_only = *element_ptr;
		return read_only;
	}
	return element_ptr;
}

_FORCE_INLINE_ Array::Iterator &Array::Iterator::operator++() {
	element_ptr++;
	return *this;
}

_FORCE_INLINE_ Array::Iterator &Array::Iterator::operator--() {
	element_ptr--;
	return *this;
}

// ---- end of Array ----

// ---- Formatting: inline parts that need a complete Variant ----

// The values live in a stack array for the call; the spare Nil keeps the
// array valid when there are no values.
template <typename... VarArgs>
String vformat(const String &p_text, const VarArgs... p_args) {
	const Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() };
	bool error = false;
	const String fmt = p_text.sprintf(Span<Variant>(args, sizeof...(p_args)), &error);
	ERR_FAIL_COND_V_MSG(error, String(), String("Formatting error in string \"") + p_text + "\": " + fmt + ".");
	return fmt;
}

// ---- end of Formatting ----

// ---- Built-in method calls: inline parts ----

template <typename... VarArgs>
Variant Variant::call(const StringName &p_method, VarArgs... p_args) {
	Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // The spare Nil avoids a zero-size array.
	const Variant *argptrs[sizeof...(p_args) + 1];
	for (uint32_t i = 0; i < sizeof...(p_args); i++) {
		argptrs[i] = &args[i];
	}

	Variant ret;
	Callable::CallError cerr;
	callp(p_method, sizeof...(p_args) == 0 ? nullptr : (const Variant **)argptrs, sizeof...(p_args), ret, cerr);
	if (cerr.error != Callable::CallError::CALL_OK) {
		_variant_call_error(p_method, cerr);
	}
	return ret;
}

// ---- end of Built-in method calls ----

// ---- Callable: inline parts that need a complete Variant ----

template <typename... VarArgs>
Variant Callable::call(VarArgs... p_args) const {
	Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // The spare Nil avoids a zero-size array.
	const Variant *argptrs[sizeof...(p_args) + 1];
	for (uint32_t i = 0; i < sizeof...(p_args); i++) {
		argptrs[i] = &args[i];
	}

	Variant ret;
	CallError ce;
	callp(sizeof...(p_args) == 0 ? nullptr : (const Variant **)argptrs, sizeof...(p_args), ret, ce);
	return ret;
}

template <typename... VarArgs>
Callable Callable::bind(VarArgs... p_args) const {
	Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // The spare Nil avoids a zero-size array.
	const Variant *argptrs[sizeof...(p_args) + 1];
	for (uint32_t i = 0; i < sizeof...(p_args); i++) {
		argptrs[i] = &args[i];
	}
	return bind_args((const Variant **)argptrs, sizeof...(p_args));
}

// ---- end of Callable ----
