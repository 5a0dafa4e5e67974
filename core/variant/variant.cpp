#include "core/variant/variant.h"

#include "core/error/error_macros.h"
#include "core/io/ip_address.h"
#include "core/io/resource.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/paged_allocator.h"

#include <cstring>
#include <type_traits>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VARIANT_POOL_POISON(m_addr, m_size) ASAN_POISON_MEMORY_REGION(m_addr, m_size)
#define VARIANT_POOL_UNPOISON(m_addr, m_size) ASAN_UNPOISON_MEMORY_REGION(m_addr, m_size)
#define VARIANT_POOL_IS_POISONED(m_addr) (__asan_address_is_poisoned(m_addr) != 0)
#else
#define VARIANT_POOL_POISON(m_addr, m_size) ((void)0)
#define VARIANT_POOL_UNPOISON(m_addr, m_size) ((void)0)
#define VARIANT_POOL_IS_POISONED(m_addr) false
#endif

// Pools of the blocks behind the pooled types.
//
// One process-wide paged allocator per block size, each behind its own spin
// lock, with pages of 4096 blocks: taking and returning a block is a push or
// pop on the free stack, and a returned block is the next one handed out.
// The buckets only give the blocks their size; the caller constructs and
// destroys the value inside. At exit a pool frees its pages when every block
// is back, and otherwise names its bucket in a leak report and keeps them, so
// that Variants destroyed later still return their blocks safely.
//
// Under AddressSanitizer a returned block is poisoned: a read through a stale
// block pointer is reported, and returning a block that is already free stops
// the process.

struct VariantPools {
	// The empty constructors and destructors keep the pool from touching a
	// block: it is plain storage.
	union BucketSmall {
		BucketSmall() {}
		~BucketSmall() {}
		Transform2D _transform2d;
		::AABB _aabb;
	};
	union BucketMedium {
		BucketMedium() {}
		~BucketMedium() {}
		Basis _basis;
		Transform3D _transform3d;
	};
	union BucketLarge {
		BucketLarge() {}
		~BucketLarge() {}
		Projection _projection;
	};
};

static_assert(sizeof(VariantPools::BucketSmall) == 24, "Transform2D and AABB live in 24-byte blocks");
static_assert(sizeof(VariantPools::BucketMedium) == 48, "Basis and Transform3D live in 48-byte blocks");
static_assert(sizeof(VariantPools::BucketLarge) == 64, "Projection lives in 64-byte blocks");
// Blocks go back to their pool without a destructor call.
static_assert(std::is_trivially_destructible_v<Transform2D> && std::is_trivially_destructible_v<::AABB> && std::is_trivially_destructible_v<Basis> && std::is_trivially_destructible_v<Transform3D> && std::is_trivially_destructible_v<Projection>, "pooled values need no destruction");

// Constant-initialised, so usable from any static constructor; destroyed at
// exit like any other static object.
static constinit PagedAllocator<VariantPools::BucketSmall, true> bucket_small;
static constinit PagedAllocator<VariantPools::BucketMedium, true> bucket_medium;
static constinit PagedAllocator<VariantPools::BucketLarge, true> bucket_large;

static constexpr uint32_t VARIANT_POOL_PAGE_SIZE = 4096;

// Runs during static initialisation, before the engine creates any pooled
// value; a pool that already has pages refuses and says so.
[[maybe_unused]] static const bool variant_pools_configured = [] {
	bucket_small.configure(VARIANT_POOL_PAGE_SIZE);
	bucket_medium.configure(VARIANT_POOL_PAGE_SIZE);
	bucket_large.configure(VARIANT_POOL_PAGE_SIZE);
	return true;
}();

template <typename T>
static _FORCE_INLINE_ void *_take_block(PagedAllocator<T, true> &p_pool) {
	void *block = p_pool.alloc();
	VARIANT_POOL_UNPOISON(block, sizeof(T));
	return block;
}

template <typename T>
static _FORCE_INLINE_ void _give_block(PagedAllocator<T, true> &p_pool, void *p_block) {
	if (VARIANT_POOL_IS_POISONED(p_block)) {
		CRASH_NOW_MSG("A Variant block was returned to its pool twice.");
	}
	// Poisoned before it is pushed: once on the free stack, another thread may
	// take it at once.
	VARIANT_POOL_POISON(p_block, sizeof(T));
	p_pool.free(static_cast<T *>(p_block));
}

void *Variant::alloc_block_24() {
	return _take_block(bucket_small);
}

void Variant::free_block_24(void *p_block) {
	_give_block(bucket_small, p_block);
}

void *Variant::alloc_block_48() {
	return _take_block(bucket_medium);
}

void Variant::free_block_48(void *p_block) {
	_give_block(bucket_medium, p_block);
}

void *Variant::alloc_block_64() {
	return _take_block(bucket_large);
}

void Variant::free_block_64(void *p_block) {
	_give_block(bucket_large, p_block);
}

// Type names.

String Variant::get_type_name(Variant::Type p_type) {
	switch (p_type) {
		case NIL:
			return "Nil";
		case BOOL:
			return "bool";
		case INT:
			return "int";
		case FLOAT:
			return "float";
		case STRING:
			return "String";
		case VECTOR2:
			return "Vector2";
		case VECTOR2I:
			return "Vector2i";
		case RECT2:
			return "Rect2";
		case RECT2I:
			return "Rect2i";
		case VECTOR3:
			return "Vector3";
		case VECTOR3I:
			return "Vector3i";
		case TRANSFORM2D:
			return "Transform2D";
		case VECTOR4:
			return "Vector4";
		case VECTOR4I:
			return "Vector4i";
		case PLANE:
			return "Plane";
		case QUATERNION:
			return "Quaternion";
		case AABB:
			return "AABB";
		case BASIS:
			return "Basis";
		case TRANSFORM3D:
			return "Transform3D";
		case PROJECTION:
			return "Projection";
		case COLOR:
			return "Color";
		case STRING_NAME:
			return "StringName";
		case NODE_PATH:
			return "NodePath";
		case RID:
			return "RID";
		case OBJECT:
			return "Object";
		case CALLABLE:
			return "Callable";
		case SIGNAL:
			return "Signal";
		case DICTIONARY:
			return "Dictionary";
		case ARRAY:
			return "Array";
		case PACKED_BYTE_ARRAY:
			return "PackedByteArray";
		case PACKED_INT32_ARRAY:
			return "PackedInt32Array";
		case PACKED_INT64_ARRAY:
			return "PackedInt64Array";
		case PACKED_FLOAT32_ARRAY:
			return "PackedFloat32Array";
		case PACKED_FLOAT64_ARRAY:
			return "PackedFloat64Array";
		case PACKED_STRING_ARRAY:
			return "PackedStringArray";
		case PACKED_VECTOR2_ARRAY:
			return "PackedVector2Array";
		case PACKED_VECTOR3_ARRAY:
			return "PackedVector3Array";
		case PACKED_COLOR_ARRAY:
			return "PackedColorArray";
		case PACKED_VECTOR4_ARRAY:
			return "PackedVector4Array";
		default:
			return String();
	}
}

Variant::Type Variant::get_type_by_name(const String &p_type_name) {
	// Built once, on first use, and read-only from then on.
	static const HashMap<String, Type> type_names = [] {
		HashMap<String, Type> names;
		for (int i = 0; i < VARIANT_MAX; i++) {
			names.insert(get_type_name((Type)i), (Type)i);
		}
		return names;
	}();

	const Type *type = type_names.getptr(p_type_name);
	return type ? *type : VARIANT_MAX;
}

// Sharing queries.

bool Variant::is_type_shared(Variant::Type p_type) {
	if (p_type < 0 || p_type >= VARIANT_MAX) {
		return false;
	}
	switch (p_type) {
		case OBJECT:
		case DICTIONARY:
		case ARRAY:
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY:
			return true;
		default:
			return false;
	}
}

bool Variant::is_shared() const {
	return is_type_shared(type);
}

bool Variant::is_ref_counted() const {
	return type == OBJECT && _get_obj().id.is_ref_counted();
}

bool Variant::is_read_only() const {
	switch (type) {
		case ARRAY:
			return reinterpret_cast<const Array *>(_data._mem)->is_read_only();
		case DICTIONARY:
			return reinterpret_cast<const Dictionary *>(_data._mem)->is_read_only();
		default:
			return false;
	}
}

// The object slot.

// Drops one reference on a reference-counted object; the last one deletes it
// unless the pre-delete handler keeps it.
static void _release_ref_counted(Object *p_object) {
	RefCounted *ref_counted = static_cast<RefCounted *>(p_object);
	if (ref_counted->unreference() && predelete_handler(p_object)) {
		p_object->~Object();
		Memory::free_static(p_object, false);
	}
}

void Variant::ObjectSlot::assign(const ObjectSlot &p_other) {
	if (id == p_other.id) {
		return;
	}

	const ObjectID old_id = id;
	Object *old_object = obj;

	id = p_other.id;
	obj = p_other.obj;

	// The new reference is taken before the old one is dropped: the old
	// object may own the slot being copied.
	if (id.is_ref_counted()) {
		if (!static_cast<RefCounted *>(obj)->reference()) {
			id = ObjectID();
			obj = nullptr;
		}
	}

	if (old_id.is_ref_counted()) {
		_release_ref_counted(old_object);
	}
}

void Variant::ObjectSlot::assign_pointer(Object *p_object) {
	if (p_object == obj) {
		return;
	}

	const ObjectID old_id = id;
	Object *old_object = obj;

	if (p_object != nullptr) {
		id = p_object->get_instance_id();
		obj = p_object;
		if (p_object->is_ref_counted() && !static_cast<RefCounted *>(p_object)->init_ref()) {
			id = ObjectID();
			obj = nullptr;
		}
	} else {
		id = ObjectID();
		obj = nullptr;
	}

	if (old_id.is_ref_counted()) {
		_release_ref_counted(old_object);
	}
}

void Variant::ObjectSlot::release() {
	if (id.is_ref_counted()) {
		_release_ref_counted(obj);
	}
	id = ObjectID();
	obj = nullptr;
}

bool Variant::holds_no_object() const {
	return type != OBJECT || _get_obj().obj == nullptr;
}

// An empty slot is not looked up: the object table may not exist yet (or any
// more), and its lookup would report id 0 as out of range.
Object *Variant::get_live_object() const {
	if (type != OBJECT || _get_obj().id.is_null()) {
		return nullptr;
	}
	return ObjectDB::get_instance(_get_obj().id);
}

Object *Variant::get_live_object(bool &r_previously_freed) const {
	r_previously_freed = false;
	if (type != OBJECT || _get_obj().id.is_null()) {
		return nullptr;
	}
	Object *object = ObjectDB::get_instance(_get_obj().id);
	r_previously_freed = object == nullptr && _get_obj().obj != nullptr;
	return object;
}

Variant::operator Object *() const {
	if (type == OBJECT) {
		return _get_obj().obj;
	}
	return nullptr;
}

Variant::operator ObjectID() const {
	if (type == INT) {
		return ObjectID(_data._int);
	}
	if (type == OBJECT) {
		return _get_obj().id;
	}
	return ObjectID();
}

// Value queries.

template <typename T>
static _FORCE_INLINE_ const T &_payload(const uint8_t *p_mem) {
	return *reinterpret_cast<const T *>(p_mem);
}

template <typename T>
static _FORCE_INLINE_ bool _packed_is_empty(const Variant::PackedArrayRefBase *p_holder) {
	return Variant::PackedArrayRef<T>::get_array_ptr(p_holder)->is_empty();
}

bool Variant::is_zero() const {
	switch (type) {
		case NIL:
			return true;
		case BOOL:
			return !_data._bool;
		case INT:
			return _data._int == 0;
		case FLOAT:
			return _data._float == 0;
		case STRING:
			return _payload<String>(_data._mem).is_empty();
		case VECTOR2:
			return _payload<Vector2>(_data._mem) == Vector2();
		case VECTOR2I:
			return _payload<Vector2i>(_data._mem) == Vector2i();
		case RECT2:
			return _payload<Rect2>(_data._mem) == Rect2();
		case RECT2I:
			return _payload<Rect2i>(_data._mem) == Rect2i();
		case VECTOR3:
			return _payload<Vector3>(_data._mem) == Vector3();
		case VECTOR3I:
			return _payload<Vector3i>(_data._mem) == Vector3i();
		case TRANSFORM2D:
			return *_data._transform2d == Transform2D();
		case VECTOR4:
			return _payload<Vector4>(_data._mem) == Vector4();
		case VECTOR4I:
			return _payload<Vector4i>(_data._mem) == Vector4i();
		case PLANE:
			return _payload<Plane>(_data._mem) == Plane();
		case QUATERNION:
			return _payload<Quaternion>(_data._mem) == Quaternion();
		case AABB:
			return *_data._aabb == ::AABB();
		case BASIS:
			return *_data._basis == Basis();
		case TRANSFORM3D:
			return *_data._transform3d == Transform3D();
		case PROJECTION:
			return *_data._projection == Projection();
		case COLOR:
			return _payload<Color>(_data._mem) == Color(0, 0, 0, 1);
		case STRING_NAME:
			return _payload<StringName>(_data._mem).is_empty();
		case NODE_PATH:
			return _payload<NodePath>(_data._mem).is_empty();
		case RID:
			return _payload<::RID>(_data._mem).is_null();
		case OBJECT:
			return get_live_object() == nullptr;
		case CALLABLE:
			return _payload<Callable>(_data._mem).is_null();
		case SIGNAL:
			return _payload<Signal>(_data._mem).is_null();
		case DICTIONARY:
			return _payload<Dictionary>(_data._mem).is_empty();
		case ARRAY:
			return _payload<Array>(_data._mem).is_empty();
		case PACKED_BYTE_ARRAY:
			return _packed_is_empty<uint8_t>(_data.packed_array);
		case PACKED_INT32_ARRAY:
			return _packed_is_empty<int32_t>(_data.packed_array);
		case PACKED_INT64_ARRAY:
			return _packed_is_empty<int64_t>(_data.packed_array);
		case PACKED_FLOAT32_ARRAY:
			return _packed_is_empty<float>(_data.packed_array);
		case PACKED_FLOAT64_ARRAY:
			return _packed_is_empty<double>(_data.packed_array);
		case PACKED_STRING_ARRAY:
			return _packed_is_empty<String>(_data.packed_array);
		case PACKED_VECTOR2_ARRAY:
			return _packed_is_empty<Vector2>(_data.packed_array);
		case PACKED_VECTOR3_ARRAY:
			return _packed_is_empty<Vector3>(_data.packed_array);
		case PACKED_COLOR_ARRAY:
			return _packed_is_empty<Color>(_data.packed_array);
		case PACKED_VECTOR4_ARRAY:
			return _packed_is_empty<Vector4>(_data.packed_array);
		default:
			return false;
	}
}

bool Variant::is_one() const {
	switch (type) {
		case NIL:
			return true;
		case BOOL:
			return _data._bool;
		case INT:
			return _data._int == 1;
		case FLOAT:
			return _data._float == 1;
		case VECTOR2:
			return _payload<Vector2>(_data._mem) == Vector2(1, 1);
		case VECTOR2I:
			return _payload<Vector2i>(_data._mem) == Vector2i(1, 1);
		case RECT2:
			return _payload<Rect2>(_data._mem) == Rect2(1, 1, 1, 1);
		case RECT2I:
			return _payload<Rect2i>(_data._mem) == Rect2i(1, 1, 1, 1);
		case VECTOR3:
			return _payload<Vector3>(_data._mem) == Vector3(1, 1, 1);
		case VECTOR3I:
			return _payload<Vector3i>(_data._mem) == Vector3i(1, 1, 1);
		case VECTOR4:
			return _payload<Vector4>(_data._mem) == Vector4(1, 1, 1, 1);
		case VECTOR4I:
			return _payload<Vector4i>(_data._mem) == Vector4i(1, 1, 1, 1);
		case PLANE:
			return _payload<Plane>(_data._mem) == Plane(1, 1, 1, 1);
		case COLOR:
			return _payload<Color>(_data._mem) == Color(1, 1, 1, 1);
		default:
			return !is_zero();
	}
}

bool Variant::booleanize() const {
	return !is_zero();
}

// Construction.

Variant::Variant(bool p_bool) {
	type = BOOL;
	_data._bool = p_bool;
}

Variant::Variant(int64_t p_int64) {
	type = INT;
	_data._int = p_int64;
}

Variant::Variant(int32_t p_int32) {
	type = INT;
	_data._int = p_int32;
}

Variant::Variant(int16_t p_int16) {
	type = INT;
	_data._int = p_int16;
}

Variant::Variant(int8_t p_int8) {
	type = INT;
	_data._int = p_int8;
}

Variant::Variant(uint64_t p_uint64) {
	type = INT;
	// Keeps the bits: 2^63 and above read back as negative numbers.
	_data._int = (int64_t)p_uint64;
}

Variant::Variant(uint32_t p_uint32) {
	type = INT;
	_data._int = p_uint32;
}

Variant::Variant(uint16_t p_uint16) {
	type = INT;
	_data._int = p_uint16;
}

Variant::Variant(uint8_t p_uint8) {
	type = INT;
	_data._int = p_uint8;
}

Variant::Variant(char32_t p_char) {
	type = INT;
	_data._int = (int64_t)p_char;
}

Variant::Variant(float p_float) {
	type = FLOAT;
	_data._float = p_float;
}

Variant::Variant(double p_double) {
	type = FLOAT;
	_data._float = p_double;
}

Variant::Variant(const ObjectID &p_id) {
	type = INT;
	_data._int = (int64_t)p_id;
}

Variant::Variant(const String &p_string) {
	type = STRING;
	memnew_placement(_data._mem, String(p_string));
}

Variant::Variant(const StringName &p_string) {
	type = STRING_NAME;
	memnew_placement(_data._mem, StringName(p_string));
}

Variant::Variant(const char *const p_cstring) {
	type = STRING;
	memnew_placement(_data._mem, String(p_cstring));
}

Variant::Variant(const char32_t *p_wstring) {
	type = STRING;
	memnew_placement(_data._mem, String(p_wstring));
}

Variant::Variant(const Vector2 &p_vector2) {
	type = VECTOR2;
	memnew_placement(_data._mem, Vector2(p_vector2));
}

Variant::Variant(const Vector2i &p_vector2i) {
	type = VECTOR2I;
	memnew_placement(_data._mem, Vector2i(p_vector2i));
}

Variant::Variant(const Rect2 &p_rect2) {
	type = RECT2;
	memnew_placement(_data._mem, Rect2(p_rect2));
}

Variant::Variant(const Rect2i &p_rect2i) {
	type = RECT2I;
	memnew_placement(_data._mem, Rect2i(p_rect2i));
}

Variant::Variant(const Vector3 &p_vector3) {
	type = VECTOR3;
	memnew_placement(_data._mem, Vector3(p_vector3));
}

Variant::Variant(const Vector3i &p_vector3i) {
	type = VECTOR3I;
	memnew_placement(_data._mem, Vector3i(p_vector3i));
}

Variant::Variant(const Vector4 &p_vector4) {
	type = VECTOR4;
	memnew_placement(_data._mem, Vector4(p_vector4));
}

Variant::Variant(const Vector4i &p_vector4i) {
	type = VECTOR4I;
	memnew_placement(_data._mem, Vector4i(p_vector4i));
}

Variant::Variant(const Plane &p_plane) {
	type = PLANE;
	memnew_placement(_data._mem, Plane(p_plane));
}

Variant::Variant(const ::AABB &p_aabb) {
	type = AABB;
	_data._aabb = memnew_placement(alloc_block_24(), ::AABB(p_aabb));
}

Variant::Variant(const Quaternion &p_quat) {
	type = QUATERNION;
	memnew_placement(_data._mem, Quaternion(p_quat));
}

Variant::Variant(const Basis &p_matrix) {
	type = BASIS;
	_data._basis = memnew_placement(alloc_block_48(), Basis(p_matrix));
}

Variant::Variant(const Transform2D &p_transform) {
	type = TRANSFORM2D;
	_data._transform2d = memnew_placement(alloc_block_24(), Transform2D(p_transform));
}

Variant::Variant(const Transform3D &p_transform) {
	type = TRANSFORM3D;
	_data._transform3d = memnew_placement(alloc_block_48(), Transform3D(p_transform));
}

Variant::Variant(const Projection &p_projection) {
	type = PROJECTION;
	_data._projection = memnew_placement(alloc_block_64(), Projection(p_projection));
}

Variant::Variant(const Color &p_color) {
	type = COLOR;
	memnew_placement(_data._mem, Color(p_color));
}

Variant::Variant(const NodePath &p_node_path) {
	type = NODE_PATH;
	memnew_placement(_data._mem, NodePath(p_node_path));
}

Variant::Variant(const ::RID &p_rid) {
	type = RID;
	memnew_placement(_data._mem, ::RID(p_rid));
}

Variant::Variant(const Object *p_object) {
	type = OBJECT;
	memnew_placement(_data._mem, ObjectSlot);
	_get_obj().assign_pointer(const_cast<Object *>(p_object));
}

Variant::Variant(const Callable &p_callable) {
	type = CALLABLE;
	memnew_placement(_data._mem, Callable(p_callable));
}

Variant::Variant(const Signal &p_signal) {
	type = SIGNAL;
	memnew_placement(_data._mem, Signal(p_signal));
}

Variant::Variant(const Dictionary &p_dictionary) {
	type = DICTIONARY;
	memnew_placement(_data._mem, Dictionary(p_dictionary));
}

Variant::Variant(const Array &p_array) {
	type = ARRAY;
	memnew_placement(_data._mem, Array(p_array));
}

Variant::Variant(const PackedByteArray &p_byte_array) {
	type = PACKED_BYTE_ARRAY;
	_data.packed_array = PackedArrayRef<uint8_t>::create(p_byte_array);
}

Variant::Variant(const PackedInt32Array &p_int32_array) {
	type = PACKED_INT32_ARRAY;
	_data.packed_array = PackedArrayRef<int32_t>::create(p_int32_array);
}

Variant::Variant(const PackedInt64Array &p_int64_array) {
	type = PACKED_INT64_ARRAY;
	_data.packed_array = PackedArrayRef<int64_t>::create(p_int64_array);
}

Variant::Variant(const PackedFloat32Array &p_float32_array) {
	type = PACKED_FLOAT32_ARRAY;
	_data.packed_array = PackedArrayRef<float>::create(p_float32_array);
}

Variant::Variant(const PackedFloat64Array &p_float64_array) {
	type = PACKED_FLOAT64_ARRAY;
	_data.packed_array = PackedArrayRef<double>::create(p_float64_array);
}

Variant::Variant(const PackedStringArray &p_string_array) {
	type = PACKED_STRING_ARRAY;
	_data.packed_array = PackedArrayRef<String>::create(p_string_array);
}

Variant::Variant(const PackedVector2Array &p_vector2_array) {
	type = PACKED_VECTOR2_ARRAY;
	_data.packed_array = PackedArrayRef<Vector2>::create(p_vector2_array);
}

Variant::Variant(const PackedVector3Array &p_vector3_array) {
	type = PACKED_VECTOR3_ARRAY;
	_data.packed_array = PackedArrayRef<Vector3>::create(p_vector3_array);
}

Variant::Variant(const PackedColorArray &p_color_array) {
	type = PACKED_COLOR_ARRAY;
	_data.packed_array = PackedArrayRef<Color>::create(p_color_array);
}

Variant::Variant(const PackedVector4Array &p_vector4_array) {
	type = PACKED_VECTOR4_ARRAY;
	_data.packed_array = PackedArrayRef<Vector4>::create(p_vector4_array);
}

// An Array Variant whose elements are made from the items of a list, in order.
template <typename T>
static void _fill_array(Array &r_array, const T *p_items, int p_count) {
	r_array.resize(p_count);
	for (int i = 0; i < p_count; i++) {
		r_array.set(i, Variant(p_items[i]));
	}
}

Variant::Variant(const Vector<::RID> &p_array) {
	type = ARRAY;
	Array *array = memnew_placement(_data._mem, Array);
	_fill_array(*array, p_array.ptr(), p_array.size());
}

Variant::Variant(const Vector<Plane> &p_array) {
	type = ARRAY;
	Array *array = memnew_placement(_data._mem, Array);
	_fill_array(*array, p_array.ptr(), p_array.size());
}

Variant::Variant(const Vector<Face3> &p_face_array) {
	PackedVector3Array vertices;
	const int face_count = p_face_array.size();
	if (face_count > 0) {
		vertices.resize(face_count * 3);
		Vector3 *w = vertices.ptrw();
		const Face3 *r = p_face_array.ptr();
		for (int i = 0; i < face_count; i++) {
			for (int j = 0; j < 3; j++) {
				w[i * 3 + j] = r[i].vertex[j];
			}
		}
	}
	type = PACKED_VECTOR3_ARRAY;
	_data.packed_array = PackedArrayRef<Vector3>::create(vertices);
}

Variant::Variant(const Vector<Variant> &p_array) {
	type = ARRAY;
	Array *array = memnew_placement(_data._mem, Array);
	_fill_array(*array, p_array.ptr(), p_array.size());
}

Variant::Variant(const Vector<StringName> &p_array) {
	PackedStringArray names;
	const int count = p_array.size();
	if (count > 0) {
		names.resize(count);
		String *w = names.ptrw();
		const StringName *r = p_array.ptr();
		for (int i = 0; i < count; i++) {
			w[i] = r[i];
		}
	}
	type = PACKED_STRING_ARRAY;
	_data.packed_array = PackedArrayRef<String>::create(names);
}

Variant::Variant(const Variant *p_values, int p_count) {
	type = ARRAY;
	Array *array = memnew_placement(_data._mem, Array);
	_fill_array(*array, p_values, p_count);
}

Variant::Variant(const IPAddress &p_address) {
	type = STRING;
	memnew_placement(_data._mem, String(p_address.operator String()));
}

// Copy, assignment and release.

// A new holder with a new reference on the other's, or a fresh empty holder
// of the same element type when the other is already being destroyed.
template <typename T>
static _FORCE_INLINE_ Variant::PackedArrayRefBase *_share_packed(Variant::PackedArrayRefBase *p_from) {
	Variant::PackedArrayRefBase *shared = p_from->reference();
	return shared ? shared : Variant::PackedArrayRef<T>::create();
}

void Variant::copy_from(const Variant &p_variant) {
	if (type == OBJECT && p_variant.type == OBJECT) {
		_get_obj().assign(p_variant._get_obj());
		return;
	}

	_clear_internal();
	type = p_variant.type;

	switch (p_variant.type) {
		case NIL:
			break;
		case BOOL:
			_data._bool = p_variant._data._bool;
			break;
		case INT:
		case FLOAT:
		case VECTOR2:
		case VECTOR2I:
		case RID:
			_data._words[0] = p_variant._data._words[0];
			break;
		case VECTOR3:
		case VECTOR3I:
			memcpy(_data._mem, p_variant._data._mem, 12);
			break;
		case RECT2:
		case RECT2I:
		case VECTOR4:
		case VECTOR4I:
		case PLANE:
		case QUATERNION:
		case COLOR:
			_data._words[0] = p_variant._data._words[0];
			_data._words[1] = p_variant._data._words[1];
			break;
		case STRING:
			memnew_placement(_data._mem, String(_payload<String>(p_variant._data._mem)));
			break;
		case TRANSFORM2D:
			_data._transform2d = memnew_placement(alloc_block_24(), Transform2D(*p_variant._data._transform2d));
			break;
		case AABB:
			_data._aabb = memnew_placement(alloc_block_24(), ::AABB(*p_variant._data._aabb));
			break;
		case BASIS:
			_data._basis = memnew_placement(alloc_block_48(), Basis(*p_variant._data._basis));
			break;
		case TRANSFORM3D:
			_data._transform3d = memnew_placement(alloc_block_48(), Transform3D(*p_variant._data._transform3d));
			break;
		case PROJECTION:
			_data._projection = memnew_placement(alloc_block_64(), Projection(*p_variant._data._projection));
			break;
		case STRING_NAME:
			memnew_placement(_data._mem, StringName(_payload<StringName>(p_variant._data._mem)));
			break;
		case NODE_PATH:
			memnew_placement(_data._mem, NodePath(_payload<NodePath>(p_variant._data._mem)));
			break;
		case OBJECT:
			memnew_placement(_data._mem, ObjectSlot);
			_get_obj().assign(p_variant._get_obj());
			break;
		case CALLABLE:
			memnew_placement(_data._mem, Callable(_payload<Callable>(p_variant._data._mem)));
			break;
		case SIGNAL:
			memnew_placement(_data._mem, Signal(_payload<Signal>(p_variant._data._mem)));
			break;
		case DICTIONARY:
			memnew_placement(_data._mem, Dictionary(_payload<Dictionary>(p_variant._data._mem)));
			break;
		case ARRAY:
			memnew_placement(_data._mem, Array(_payload<Array>(p_variant._data._mem)));
			break;
		case PACKED_BYTE_ARRAY:
			_data.packed_array = _share_packed<uint8_t>(p_variant._data.packed_array);
			break;
		case PACKED_INT32_ARRAY:
			_data.packed_array = _share_packed<int32_t>(p_variant._data.packed_array);
			break;
		case PACKED_INT64_ARRAY:
			_data.packed_array = _share_packed<int64_t>(p_variant._data.packed_array);
			break;
		case PACKED_FLOAT32_ARRAY:
			_data.packed_array = _share_packed<float>(p_variant._data.packed_array);
			break;
		case PACKED_FLOAT64_ARRAY:
			_data.packed_array = _share_packed<double>(p_variant._data.packed_array);
			break;
		case PACKED_STRING_ARRAY:
			_data.packed_array = _share_packed<String>(p_variant._data.packed_array);
			break;
		case PACKED_VECTOR2_ARRAY:
			_data.packed_array = _share_packed<Vector2>(p_variant._data.packed_array);
			break;
		case PACKED_VECTOR3_ARRAY:
			_data.packed_array = _share_packed<Vector3>(p_variant._data.packed_array);
			break;
		case PACKED_COLOR_ARRAY:
			_data.packed_array = _share_packed<Color>(p_variant._data.packed_array);
			break;
		case PACKED_VECTOR4_ARRAY:
			_data.packed_array = _share_packed<Vector4>(p_variant._data.packed_array);
			break;
		default:
			break;
	}
}

template <typename T>
static _FORCE_INLINE_ T &_payload_w(uint8_t *p_mem) {
	return *reinterpret_cast<T *>(p_mem);
}

void Variant::_assign(const Variant &p_variant) {
	if (unlikely(this == &p_variant)) {
		return;
	}

	if (unlikely(type != p_variant.type)) {
		copy_from(p_variant);
		return;
	}

	switch (type) {
		case NIL:
			break;
		case BOOL:
			_data._bool = p_variant._data._bool;
			break;
		case INT:
		case FLOAT:
		case VECTOR2:
		case VECTOR2I:
		case RID:
			_data._words[0] = p_variant._data._words[0];
			break;
		case VECTOR3:
		case VECTOR3I:
			memcpy(_data._mem, p_variant._data._mem, 12);
			break;
		case RECT2:
		case RECT2I:
		case VECTOR4:
		case VECTOR4I:
		case PLANE:
		case QUATERNION:
		case COLOR:
			_data._words[0] = p_variant._data._words[0];
			_data._words[1] = p_variant._data._words[1];
			break;
		case STRING:
			_payload_w<String>(_data._mem) = _payload<String>(p_variant._data._mem);
			break;
		// The pooled types reuse this Variant's block.
		case TRANSFORM2D:
			*_data._transform2d = *p_variant._data._transform2d;
			break;
		case AABB:
			*_data._aabb = *p_variant._data._aabb;
			break;
		case BASIS:
			*_data._basis = *p_variant._data._basis;
			break;
		case TRANSFORM3D:
			*_data._transform3d = *p_variant._data._transform3d;
			break;
		case PROJECTION:
			*_data._projection = *p_variant._data._projection;
			break;
		case STRING_NAME:
			_payload_w<StringName>(_data._mem) = _payload<StringName>(p_variant._data._mem);
			break;
		case NODE_PATH:
			_payload_w<NodePath>(_data._mem) = _payload<NodePath>(p_variant._data._mem);
			break;
		case OBJECT:
			_get_obj().assign(p_variant._get_obj());
			break;
		case CALLABLE:
			_payload_w<Callable>(_data._mem) = _payload<Callable>(p_variant._data._mem);
			break;
		case SIGNAL:
			_payload_w<Signal>(_data._mem) = _payload<Signal>(p_variant._data._mem);
			break;
		case DICTIONARY:
			_payload_w<Dictionary>(_data._mem) = _payload<Dictionary>(p_variant._data._mem);
			break;
		case ARRAY:
			_payload_w<Array>(_data._mem) = _payload<Array>(p_variant._data._mem);
			break;
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY:
			_data.packed_array = PackedArrayRefBase::reference_from(_data.packed_array, p_variant._data.packed_array);
			break;
		default:
			break;
	}
}

void Variant::destroy_contents() {
	switch (type) {
		case STRING:
			_payload_w<String>(_data._mem).~String();
			break;
		case TRANSFORM2D:
			if (_data._transform2d) {
				free_block_24(_data._transform2d);
			}
			break;
		case AABB:
			if (_data._aabb) {
				free_block_24(_data._aabb);
			}
			break;
		case BASIS:
			if (_data._basis) {
				free_block_48(_data._basis);
			}
			break;
		case TRANSFORM3D:
			if (_data._transform3d) {
				free_block_48(_data._transform3d);
			}
			break;
		case PROJECTION:
			if (_data._projection) {
				free_block_64(_data._projection);
			}
			break;
		case STRING_NAME:
			// The name is released only while the name table exists.
			_payload_w<StringName>(_data._mem).~StringName();
			break;
		case NODE_PATH:
			_payload_w<NodePath>(_data._mem).~NodePath();
			break;
		case OBJECT:
			_get_obj().release();
			break;
		case CALLABLE:
			_payload_w<Callable>(_data._mem).~Callable();
			break;
		case SIGNAL:
			_payload_w<Signal>(_data._mem).~Signal();
			break;
		case DICTIONARY:
			_payload_w<Dictionary>(_data._mem).~Dictionary();
			break;
		case ARRAY:
			_payload_w<Array>(_data._mem).~Array();
			break;
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY:
			if (_data.packed_array->refcount.unref()) {
				PackedArrayRefBase::destroy(_data.packed_array);
			}
			break;
		default:
			break;
	}
	// Leave the payload as a zero-filled record would hold it.
	_data._words[0] = 0;
	_data._words[1] = 0;
}

// Default values, for zero().

// Makes r_base hold the default value of p_type.
static void _construct_default(Variant::Type p_type, Variant &r_base) {
	switch (p_type) {
		case Variant::NIL:
			r_base = Variant();
			break;
		case Variant::BOOL:
			r_base = Variant(false);
			break;
		case Variant::INT:
			r_base = Variant((int64_t)0);
			break;
		case Variant::FLOAT:
			r_base = Variant(0.0);
			break;
		case Variant::STRING:
			r_base = Variant(String());
			break;
		case Variant::VECTOR2:
			r_base = Variant(Vector2());
			break;
		case Variant::VECTOR2I:
			r_base = Variant(Vector2i());
			break;
		case Variant::RECT2:
			r_base = Variant(Rect2());
			break;
		case Variant::RECT2I:
			r_base = Variant(Rect2i());
			break;
		case Variant::VECTOR3:
			r_base = Variant(Vector3());
			break;
		case Variant::VECTOR3I:
			r_base = Variant(Vector3i());
			break;
		case Variant::TRANSFORM2D:
			r_base = Variant(Transform2D());
			break;
		case Variant::VECTOR4:
			r_base = Variant(Vector4());
			break;
		case Variant::VECTOR4I:
			r_base = Variant(Vector4i());
			break;
		case Variant::PLANE:
			r_base = Variant(Plane());
			break;
		case Variant::QUATERNION:
			r_base = Variant(Quaternion());
			break;
		case Variant::AABB:
			r_base = Variant(::AABB());
			break;
		case Variant::BASIS:
			r_base = Variant(Basis());
			break;
		case Variant::TRANSFORM3D:
			r_base = Variant(Transform3D());
			break;
		case Variant::PROJECTION:
			r_base = Variant(Projection());
			break;
		case Variant::COLOR:
			r_base = Variant(Color());
			break;
		case Variant::STRING_NAME:
			r_base = Variant(StringName());
			break;
		case Variant::NODE_PATH:
			r_base = Variant(NodePath());
			break;
		case Variant::RID:
			r_base = Variant(::RID());
			break;
		case Variant::OBJECT:
			r_base = Variant((Object *)nullptr);
			break;
		case Variant::CALLABLE:
			r_base = Variant(Callable());
			break;
		case Variant::SIGNAL:
			r_base = Variant(Signal());
			break;
		case Variant::DICTIONARY:
			r_base = Variant(Dictionary());
			break;
		case Variant::ARRAY:
			r_base = Variant(Array());
			break;
		case Variant::PACKED_BYTE_ARRAY:
			r_base = Variant(PackedByteArray());
			break;
		case Variant::PACKED_INT32_ARRAY:
			r_base = Variant(PackedInt32Array());
			break;
		case Variant::PACKED_INT64_ARRAY:
			r_base = Variant(PackedInt64Array());
			break;
		case Variant::PACKED_FLOAT32_ARRAY:
			r_base = Variant(PackedFloat32Array());
			break;
		case Variant::PACKED_FLOAT64_ARRAY:
			r_base = Variant(PackedFloat64Array());
			break;
		case Variant::PACKED_STRING_ARRAY:
			r_base = Variant(PackedStringArray());
			break;
		case Variant::PACKED_VECTOR2_ARRAY:
			r_base = Variant(PackedVector2Array());
			break;
		case Variant::PACKED_VECTOR3_ARRAY:
			r_base = Variant(PackedVector3Array());
			break;
		case Variant::PACKED_COLOR_ARRAY:
			r_base = Variant(PackedColorArray());
			break;
		case Variant::PACKED_VECTOR4_ARRAY:
			r_base = Variant(PackedVector4Array());
			break;
		default:
			break;
	}
}

void Variant::zero() {
	switch (type) {
		case NIL:
			break;
		case BOOL:
			_data._bool = false;
			break;
		case INT:
		case FLOAT:
		case VECTOR2:
		case VECTOR2I:
			_data._words[0] = 0;
			break;
		case VECTOR3:
		case VECTOR3I:
			memset(_data._mem, 0, 12);
			break;
		case RECT2:
		case RECT2I:
		case VECTOR4:
		case VECTOR4I:
		case PLANE:
			_data._words[0] = 0;
			_data._words[1] = 0;
			break;
		case QUATERNION:
			_payload_w<Quaternion>(_data._mem) = Quaternion();
			break;
		case COLOR:
			_payload_w<Color>(_data._mem) = Color(0, 0, 0, 1);
			break;
		default: {
			const Type old_type = type;
			clear();
			_construct_default(old_type, *this);
		} break;
	}
}

// Duplication.

Variant Variant::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, DEEP_DUPLICATE_NONE, 0);
}

template <typename T>
static _FORCE_INLINE_ Variant _copy_packed(const Variant::PackedArrayRefBase *p_holder) {
	return Variant(*Variant::PackedArrayRef<T>::get_array_ptr(p_holder));
}

Variant Variant::recursive_duplicate(bool p_deep, DeepDuplicateMode p_deep_subresources_mode, int p_recursion_count) const {
	switch (type) {
		case DICTIONARY:
			return _payload<Dictionary>(_data._mem).recursive_duplicate(p_deep, p_deep_subresources_mode, p_recursion_count);
		case ARRAY:
			return _payload<Array>(_data._mem).recursive_duplicate(p_deep, p_deep_subresources_mode, p_recursion_count);
		// A packed array gets a holder of its own; the elements are shared
		// copy-on-write.
		case PACKED_BYTE_ARRAY:
			return _copy_packed<uint8_t>(_data.packed_array);
		case PACKED_INT32_ARRAY:
			return _copy_packed<int32_t>(_data.packed_array);
		case PACKED_INT64_ARRAY:
			return _copy_packed<int64_t>(_data.packed_array);
		case PACKED_FLOAT32_ARRAY:
			return _copy_packed<float>(_data.packed_array);
		case PACKED_FLOAT64_ARRAY:
			return _copy_packed<double>(_data.packed_array);
		case PACKED_STRING_ARRAY:
			return _copy_packed<String>(_data.packed_array);
		case PACKED_VECTOR2_ARRAY:
			return _copy_packed<Vector2>(_data.packed_array);
		case PACKED_VECTOR3_ARRAY:
			return _copy_packed<Vector3>(_data.packed_array);
		case PACKED_COLOR_ARRAY:
			return _copy_packed<Color>(_data.packed_array);
		case PACKED_VECTOR4_ARRAY:
			return _copy_packed<Vector4>(_data.packed_array);
		case OBJECT: {
			// A resource passed directly is always copied; one inside a
			// container only when a sub-resource mode asks for it. Other
			// objects are shared.
			Object *object = get_live_object();
			if (object && (object->get_kind_mask() & Object::KIND_RESOURCE) && (p_deep_subresources_mode != DEEP_DUPLICATE_NONE || p_recursion_count < 1)) {
				const Ref<Resource> copy = static_cast<Resource *>(object)->duplicate_from_variant(p_deep, p_deep_subresources_mode, p_recursion_count);
				return Variant(static_cast<const Object *>(copy.ptr()));
			}
			return *this;
		}
		default:
			return *this;
	}
}

Variant Variant::duplicate_deep(int p_deep_subresources_mode) const {
	ERR_FAIL_INDEX_V(p_deep_subresources_mode, RESOURCE_DEEP_DUPLICATE_MAX, Variant());
	return recursive_duplicate(true, (DeepDuplicateMode)p_deep_subresources_mode, 0);
}

// Property lists.

void Variant::get_property_list(List<PropertyInfo> *p_list) const {
	switch (type) {
		case OBJECT: {
			Object *obj = get_live_object();
			ERR_FAIL_NULL(obj);
			obj->get_property_list(p_list);
		} break;
		case DICTIONARY: {
			// Entries whose keys are names read like properties.
			const Dictionary &dictionary = _payload<Dictionary>(_data._mem);
			for (const Variant &key : dictionary.get_key_list()) {
				if (key.is_string()) {
					p_list->push_back(PropertyInfo(dictionary.get_valid(key).get_type(), key));
				}
			}
		} break;
		default: {
			List<StringName> members;
			get_member_list(type, &members);
			for (const StringName &member : members) {
				PropertyInfo info;
				info.name = member;
				info.type = get_member_type(type, member);
				p_list->push_back(info);
			}
		} break;
	}
}
