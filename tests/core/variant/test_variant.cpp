#include "core/io/ip_address.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// The record is the type number followed by a 16-byte payload at offset 8;
// for pooled types, packed arrays and handles the payload's first word is the
// block, holder or handle pointer.
static_assert(sizeof(Variant) == 24, "type number and a 16-byte payload");

void *payload_pointer(const Variant &p_variant) {
	void *pointer;
	memcpy(&pointer, reinterpret_cast<const unsigned char *>(&p_variant) + 8, sizeof(pointer));
	return pointer;
}

Variant::PackedArrayRefBase *holder_of(const Variant &p_variant) {
	return static_cast<Variant::PackedArrayRefBase *>(payload_pointer(p_variant));
}

[[maybe_unused]] bool block_is_free(const void *p_block) {
#if defined(__SANITIZE_ADDRESS__)
	return __asan_address_is_poisoned(p_block) != 0;
#else
	(void)p_block;
	return false;
#endif
}

// A reference-counted object that tells when it is destroyed.
class TrackedRefCounted : public RefCounted {
public:
	bool *destroyed = nullptr;
	Variant held;

	explicit TrackedRefCounted(bool *p_destroyed) :
			destroyed(p_destroyed) {}
	~TrackedRefCounted() override {
		if (destroyed) {
			*destroyed = true;
		}
	}
};

Variant::Type type_at(int p_index) {
	return static_cast<Variant::Type>(p_index);
}

} // namespace

// Type names.

TEST(VariantTypeNames, EveryTypeHasItsNameAndIsFoundByIt) {
	const char *names[Variant::VARIANT_MAX] = {
		"Nil", "bool", "int", "float", "String", "Vector2", "Vector2i", "Rect2", "Rect2i", "Vector3",
		"Vector3i", "Transform2D", "Vector4", "Vector4i", "Plane", "Quaternion", "AABB", "Basis", "Transform3D", "Projection",
		"Color", "StringName", "NodePath", "RID", "Object", "Callable", "Signal", "Dictionary", "Array", "PackedByteArray",
		"PackedInt32Array", "PackedInt64Array", "PackedFloat32Array", "PackedFloat64Array", "PackedStringArray", "PackedVector2Array", "PackedVector3Array", "PackedColorArray", "PackedVector4Array"
	};
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		SCOPED_TRACE(names[i]);
		EXPECT_EQ(Variant::get_type_name(type_at(i)), String(names[i]));
		EXPECT_EQ(Variant::get_type_by_name(names[i]), type_at(i));
	}
}

TEST(VariantTypeNames, OutOfRangeNumbersAndUnknownNames) {
	EXPECT_TRUE(Variant::get_type_name(Variant::VARIANT_MAX).is_empty());
	EXPECT_TRUE(Variant::get_type_name(type_at(100)).is_empty());
	EXPECT_TRUE(Variant::get_type_name(type_at(-1)).is_empty());

	for (const char *name : { "Int", "", "int ", "INT", "Variant", "Packedbytearray" }) {
		SCOPED_TRACE(name);
		EXPECT_EQ(Variant::get_type_by_name(name), Variant::VARIANT_MAX);
	}
}

TEST(VariantTypeNames, MapIsBuiltOnceUnderConcurrentFirstUse) {
	std::vector<std::thread> threads;
	std::atomic<int> wrong{ 0 };
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&wrong] {
			for (int i = 0; i < 200; i++) {
				if (Variant::get_type_by_name("Transform3D") != Variant::TRANSFORM3D) {
					wrong++;
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(wrong.load(), 0);
}

// Construction.

TEST(VariantConstruction, EveryNativeValueGivesItsType) {
	Object *object = memnew(Object);
	struct Case {
		const char *what;
		Variant value;
		Variant::Type type;
	};
	const Case cases[] = {
		{ "nothing", Variant(), Variant::NIL },
		{ "bool", Variant(true), Variant::BOOL },
		{ "int64", Variant((int64_t)-5), Variant::INT },
		{ "long long", Variant((long long)-5), Variant::INT },
		{ "unsigned long long", Variant((unsigned long long)5), Variant::INT },
		{ "char32_t", Variant(U'x'), Variant::INT },
		{ "ObjectID", Variant(ObjectID((uint64_t)77)), Variant::INT },
		{ "float", Variant(1.5f), Variant::FLOAT },
		{ "double", Variant(1.5), Variant::FLOAT },
		{ "String", Variant(String("a")), Variant::STRING },
		{ "Latin-1 text", Variant("a"), Variant::STRING },
		{ "UTF-32 text", Variant(U"a"), Variant::STRING },
		{ "Vector2", Variant(Vector2(1, 2)), Variant::VECTOR2 },
		{ "Vector2i", Variant(Vector2i(1, 2)), Variant::VECTOR2I },
		{ "Rect2", Variant(Rect2(1, 2, 3, 4)), Variant::RECT2 },
		{ "Rect2i", Variant(Rect2i(1, 2, 3, 4)), Variant::RECT2I },
		{ "Vector3", Variant(Vector3(1, 2, 3)), Variant::VECTOR3 },
		{ "Vector3i", Variant(Vector3i(1, 2, 3)), Variant::VECTOR3I },
		{ "Transform2D", Variant(Transform2D()), Variant::TRANSFORM2D },
		{ "Vector4", Variant(Vector4(1, 2, 3, 4)), Variant::VECTOR4 },
		{ "Vector4i", Variant(Vector4i(1, 2, 3, 4)), Variant::VECTOR4I },
		{ "Plane", Variant(Plane(0, 1, 0, 2)), Variant::PLANE },
		{ "Quaternion", Variant(Quaternion()), Variant::QUATERNION },
		{ "AABB", Variant(AABB(Vector3(), Vector3(1, 1, 1))), Variant::AABB },
		{ "Basis", Variant(Basis()), Variant::BASIS },
		{ "Transform3D", Variant(Transform3D()), Variant::TRANSFORM3D },
		{ "Projection", Variant(Projection()), Variant::PROJECTION },
		{ "Color", Variant(Color(1, 0, 0)), Variant::COLOR },
		{ "StringName", Variant(StringName("name")), Variant::STRING_NAME },
		{ "NodePath", Variant(NodePath("a/b")), Variant::NODE_PATH },
		{ "RID", Variant(RID::from_uint64(9)), Variant::RID },
		{ "Object", Variant(object), Variant::OBJECT },
		{ "null Object", Variant((Object *)nullptr), Variant::OBJECT },
		{ "Callable", Variant(Callable()), Variant::CALLABLE },
		{ "Signal", Variant(Signal()), Variant::SIGNAL },
		{ "Dictionary", Variant(Dictionary()), Variant::DICTIONARY },
		{ "Array", Variant(Array()), Variant::ARRAY },
		{ "PackedByteArray", Variant(PackedByteArray()), Variant::PACKED_BYTE_ARRAY },
		{ "PackedInt32Array", Variant(PackedInt32Array()), Variant::PACKED_INT32_ARRAY },
		{ "PackedInt64Array", Variant(PackedInt64Array()), Variant::PACKED_INT64_ARRAY },
		{ "PackedFloat32Array", Variant(PackedFloat32Array()), Variant::PACKED_FLOAT32_ARRAY },
		{ "PackedFloat64Array", Variant(PackedFloat64Array()), Variant::PACKED_FLOAT64_ARRAY },
		{ "PackedStringArray", Variant(PackedStringArray()), Variant::PACKED_STRING_ARRAY },
		{ "PackedVector2Array", Variant(PackedVector2Array()), Variant::PACKED_VECTOR2_ARRAY },
		{ "PackedVector3Array", Variant(PackedVector3Array()), Variant::PACKED_VECTOR3_ARRAY },
		{ "PackedColorArray", Variant(PackedColorArray()), Variant::PACKED_COLOR_ARRAY },
		{ "PackedVector4Array", Variant(PackedVector4Array()), Variant::PACKED_VECTOR4_ARRAY },
		{ "Vector<RID>", Variant(Vector<RID>()), Variant::ARRAY },
		{ "Vector<Plane>", Variant(Vector<Plane>()), Variant::ARRAY },
		{ "Vector<Face3>", Variant(Vector<Face3>()), Variant::PACKED_VECTOR3_ARRAY },
		{ "Vector<Variant>", Variant(Vector<Variant>()), Variant::ARRAY },
		{ "Vector<StringName>", Variant(Vector<StringName>()), Variant::PACKED_STRING_ARRAY },
	};
	bool seen[Variant::VARIANT_MAX] = {};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.value.get_type(), c.type);
		seen[c.type] = true;
	}
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		EXPECT_TRUE(seen[i]) << "no case for " << Variant::get_type_name(type_at(i)).to_utf8().get_data();
	}
	memdelete(object);
}

TEST(VariantConstruction, IntegersKeepTheirValueOrBits) {
	struct Case {
		const char *what;
		Variant value;
		int64_t expected;
	};
	const Case cases[] = {
		{ "int8 -1", Variant((int8_t)-1), -1 },
		{ "int16 min", Variant((int16_t)INT16_MIN), INT16_MIN },
		{ "int32 min", Variant((int32_t)INT32_MIN), INT32_MIN },
		{ "uint8 255", Variant((uint8_t)255), 255 },
		{ "uint16 max", Variant((uint16_t)UINT16_MAX), UINT16_MAX },
		{ "uint32 max", Variant((uint32_t)UINT32_MAX), 4294967295LL },
		{ "uint64 2^63", Variant((uint64_t)1 << 63), INT64_MIN },
		{ "uint64 max", Variant(std::numeric_limits<uint64_t>::max()), -1 },
		{ "unsigned long long 2^63", Variant((unsigned long long)1 << 63), INT64_MIN },
		{ "ObjectID with bit 63", Variant(ObjectID(((uint64_t)1 << 63) | 5)), (int64_t)(((uint64_t)1 << 63) | 5) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ASSERT_EQ(c.value.get_type(), Variant::INT);
		EXPECT_EQ((int64_t)c.value, c.expected);
	}
}

TEST(VariantConstruction, FloatIsWidenedNotReparsed) {
	const Variant v(0.1f);
	EXPECT_EQ(v.get_type(), Variant::FLOAT);
	EXPECT_EQ((double)v, (double)0.1f);
	EXPECT_NE((double)v, 0.1);
}

TEST(VariantConstruction, TextsAreDecoded) {
	EXPECT_EQ(String(Variant("caf\xe9")), String(U"caf\u00e9")); // Latin-1
	EXPECT_EQ(Variant((const char *)nullptr).get_type(), Variant::STRING);
	EXPECT_TRUE(String(Variant((const char *)nullptr)).is_empty());
	EXPECT_TRUE(String(Variant((const char32_t *)nullptr)).is_empty());

	ErrorCapture capture;
	const char32_t bad[] = { U'a', 0xD800, U'b', 0 };
	const Variant v(bad);
	EXPECT_EQ(String(v), String(U"a\uFFFDb"));
	EXPECT_FALSE(capture.printed_errors().empty());
}

TEST(VariantConstruction, AddressesBecomeTheirText) {
	const Variant v(IPAddress(192, 168, 0, 1));
	EXPECT_EQ(v.get_type(), Variant::STRING);
	EXPECT_EQ(String(v), String("192.168.0.1"));
	EXPECT_EQ(String(Variant(IPAddress("*"))), String("*"));
}

TEST(VariantConstruction, ListsBecomeArraysOrPackedArrays) {
	Vector<RID> rids;
	rids.push_back(RID::from_uint64(3));
	rids.push_back(RID());
	const Array rid_array = Variant(rids);
	ASSERT_EQ(rid_array.size(), 2);
	EXPECT_EQ(rid_array[0].get_type(), Variant::RID);
	EXPECT_EQ(RID(rid_array[0]), RID::from_uint64(3));
	EXPECT_EQ(rid_array[1].get_type(), Variant::RID);

	Vector<Plane> planes;
	planes.push_back(Plane(1, 0, 0, 5));
	const Array plane_array = Variant(planes);
	ASSERT_EQ(plane_array.size(), 1);
	EXPECT_EQ(plane_array[0].get_type(), Variant::PLANE);
	EXPECT_EQ(Plane(plane_array[0]), Plane(1, 0, 0, 5));

	Vector<Face3> faces;
	faces.push_back(Face3(Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0)));
	faces.push_back(Face3(Vector3(4, 0, 0), Vector3(5, 0, 0), Vector3(6, 0, 0)));
	const Variant face_variant(faces);
	ASSERT_EQ(face_variant.get_type(), Variant::PACKED_VECTOR3_ARRAY);
	const PackedVector3Array corners = face_variant;
	ASSERT_EQ(corners.size(), 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(corners[i], Vector3(i + 1, 0, 0));
	}

	Vector<StringName> names;
	names.push_back(StringName("first"));
	names.push_back(StringName());
	const Variant name_variant(names);
	ASSERT_EQ(name_variant.get_type(), Variant::PACKED_STRING_ARRAY);
	const PackedStringArray texts = name_variant;
	ASSERT_EQ(texts.size(), 2);
	EXPECT_EQ(texts[0], String("first"));
	EXPECT_TRUE(texts[1].is_empty());

	Vector<Variant> values;
	values.push_back(Variant(1));
	values.push_back(Variant("two"));
	const Array value_array = Variant(values);
	ASSERT_EQ(value_array.size(), 2);
	EXPECT_EQ((int64_t)value_array[0], 1);
	EXPECT_EQ(String(value_array[1]), String("two"));

	const Variant list[3] = { Variant(1), Variant(2.5), Variant("x") };
	const Variant from_list(list, 3);
	ASSERT_EQ(from_list.get_type(), Variant::ARRAY);
	const Array list_array = from_list;
	ASSERT_EQ(list_array.size(), 3);
	EXPECT_EQ(list_array[1].get_type(), Variant::FLOAT);
	EXPECT_EQ(String(list_array[2]), String("x"));
	EXPECT_TRUE(Array(Variant(list, 0)).is_empty());
}

TEST(VariantRecord, ZeroFilledBytesAreNil) {
	alignas(Variant) unsigned char bytes[sizeof(Variant)];
	memset(bytes, 0, sizeof(bytes));
	Variant *v = reinterpret_cast<Variant *>(bytes);
	EXPECT_EQ(v->get_type(), Variant::NIL);
	EXPECT_TRUE(v->is_zero());
	*v = Variant(String("owned"));
	v->~Variant();

	// Vectors of Variants grow by zero-filling.
	Vector<Variant> grown;
	grown.resize(4);
	for (int i = 0; i < grown.size(); i++) {
		EXPECT_EQ(grown[i].get_type(), Variant::NIL);
	}
}

TEST(VariantRecord, UnusedPayloadBytesAreZero) {
	const Variant values[] = { Variant(true), Variant(Vector2(1, 2)), Variant(Vector3(1, 2, 3)), Variant(String("s")) };
	for (const Variant &v : values) {
		unsigned char bytes[sizeof(Variant)];
		memcpy(bytes, &v, sizeof(bytes));
		// The bytes that no type of these uses: after the bool, the two
		// floats, the three floats and the String handle.
		const int used = v.get_type() == Variant::BOOL ? 1 : v.get_type() == Variant::VECTOR3 ? 12
																							  : 8;
		for (int i = 8 + used; i < 24; i++) {
			EXPECT_EQ(bytes[i], 0) << Variant::get_type_name(v.get_type()).to_utf8().get_data() << " byte " << i;
		}
	}
}

// Copy, assignment and release.

TEST(VariantCopy, CopiesAndAssignmentsBetweenTypes) {
	const Variant samples[] = {
		Variant(), Variant(true), Variant(42), Variant(2.5), Variant("text"), Variant(Vector3(1, 2, 3)),
		Variant(Rect2i(1, 2, 3, 4)), Variant(Transform2D(1, 2, 3, 4, 5, 6)), Variant(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)),
		Variant(Projection()), Variant(Color(0.5, 0.25, 1)), Variant(StringName("sn")), Variant(NodePath("a:b")),
		Variant(RID::from_uint64(4)), Variant(Array({ 1, 2 })), Variant(PackedInt32Array({ 1, 2 }))
	};
	for (const Variant &from : samples) {
		for (const Variant &to : samples) {
			Variant target = to;
			target = from;
			EXPECT_EQ(target.get_type(), from.get_type());
			EXPECT_TRUE(target == from) << Variant::get_type_name(to.get_type()).to_utf8().get_data() << " <- " << Variant::get_type_name(from.get_type()).to_utf8().get_data();
			const Variant copy(from);
			EXPECT_TRUE(copy == from);
		}
	}
}

TEST(VariantCopy, SelfAssignmentAndMoveLeaveValidValues) {
	Variant v(String("keep"));
	const Variant &alias = v;
	v = alias;
	EXPECT_EQ(String(v), String("keep"));

	Variant moved(std::move(v));
	EXPECT_EQ(String(moved), String("keep"));
	EXPECT_EQ(v.get_type(), Variant::NIL); // NOLINT(bugprone-use-after-move): the source is defined to become Nil.

	Variant target = Variant(Transform3D());
	target = std::move(moved);
	EXPECT_EQ(String(target), String("keep"));
	EXPECT_EQ(moved.get_type(), Variant::NIL); // NOLINT(bugprone-use-after-move)
}

TEST(VariantCopy, ContainersAreSharedBetweenCopies) {
	Array array;
	Variant a(array);
	Variant b = a;
	array.push_back(7);
	EXPECT_EQ(Array(b).size(), 1);

	Dictionary dictionary;
	Variant d(dictionary);
	Variant e;
	e = d;
	dictionary[Variant("k")] = Variant(1);
	EXPECT_EQ(Dictionary(e).size(), 1);
}

// Packed-array holders.

TEST(VariantPackedHolder, CopiesShareOneHolderAndTheLastReleaseFreesIt) {
	PackedInt32Array numbers;
	numbers.push_back(1);
	numbers.push_back(2);

	Variant *first = memnew(Variant(numbers));
	Variant::PackedArrayRefBase *holder = holder_of(*first);
	EXPECT_EQ(holder->refcount.get(), 1u);

	Variant *second = memnew(Variant(*first));
	EXPECT_EQ(holder_of(*second), holder);
	EXPECT_EQ(holder->refcount.get(), 2u);

	Variant third;
	third = *second;
	EXPECT_EQ(holder_of(third), holder);
	EXPECT_EQ(holder->refcount.get(), 3u);

	memdelete(first);
	EXPECT_EQ(holder->refcount.get(), 2u);
	EXPECT_EQ(PackedInt32Array(*second), numbers);

	memdelete(second);
	EXPECT_EQ(holder->refcount.get(), 1u);
	EXPECT_EQ(PackedInt32Array(third), numbers);
	// The last release frees the holder; the sanitizers report a double free
	// or a leak.
	third.clear();
	EXPECT_EQ(numbers.size(), 2); // The elements outlive the holder.
}

TEST(VariantPackedHolder, AssignmentBetweenHoldersMovesTheCounts) {
	Variant a(PackedByteArray({ 1 }));
	Variant b(PackedByteArray({ 2, 3 }));
	Variant a_copy = a;
	Variant::PackedArrayRefBase *holder_a = holder_of(a);
	Variant::PackedArrayRefBase *holder_b = holder_of(b);

	a = b;
	EXPECT_EQ(holder_of(a), holder_b);
	EXPECT_EQ(holder_b->refcount.get(), 2u);
	EXPECT_EQ(holder_a->refcount.get(), 1u);

	a = b; // Already sharing: nothing changes.
	EXPECT_EQ(holder_b->refcount.get(), 2u);

	a_copy = b; // Releases holder_a's last count.
	EXPECT_EQ(holder_b->refcount.get(), 3u);
	EXPECT_EQ(PackedByteArray(a_copy).size(), 2);
}

TEST(VariantPackedHolder, CopiesOnManyThreadsReleaseTheHolderOnce) {
	const Variant source(PackedStringArray({ "a", "b" }));
	Variant::PackedArrayRefBase *holder = holder_of(source);
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&source] {
			for (int i = 0; i < 2000; i++) {
				Variant copy = source;
				Variant other;
				other = copy;
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(holder->refcount.get(), 1u);
}

// Pooled blocks.

namespace {

struct PooledCase {
	const char *what;
	Variant value;
	Variant other_value;
	void *(*take)();
	void (*give)(void *);
};

// The block that the pool hands out next.
[[maybe_unused]] void *next_block(const PooledCase &p_case) {
	void *block = p_case.take();
	p_case.give(block);
	return block;
}

} // namespace

TEST(VariantPooledBlocks, BlocksAreTakenReusedAndReturnedOnce) {
#if !defined(__SANITIZE_ADDRESS__)
	GTEST_SKIP() << "block state is observed through AddressSanitizer's poisoning";
#else
	const PooledCase cases[] = {
		{ "Transform2D", Variant(Transform2D(1, 2, 3, 4, 5, 6)), Variant(Transform2D(6, 5, 4, 3, 2, 1)), &Variant::alloc_block_24, &Variant::free_block_24 },
		{ "AABB", Variant(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))), Variant(AABB(Vector3(), Vector3(1, 1, 1))), &Variant::alloc_block_24, &Variant::free_block_24 },
		{ "Basis", Variant(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)), Variant(Basis(9, 8, 7, 6, 5, 4, 3, 2, 1)), &Variant::alloc_block_48, &Variant::free_block_48 },
		{ "Transform3D", Variant(Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3))), Variant(Transform3D(Basis(), Vector3(4, 5, 6))), &Variant::alloc_block_48, &Variant::free_block_48 },
		{ "Projection", Variant(Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16))), Variant(Projection()), &Variant::alloc_block_64, &Variant::free_block_64 },
	};
	for (const PooledCase &c : cases) {
		SCOPED_TRACE(c.what);

		void *expected = next_block(c);
		Variant a = c.value;
		void *block_a = payload_pointer(a);
		EXPECT_EQ(block_a, expected);
		EXPECT_FALSE(block_is_free(block_a));

		Variant b = a;
		void *block_b = payload_pointer(b);
		EXPECT_NE(block_b, block_a);
		EXPECT_TRUE(b == c.value);

		// Same type: the value is copied into the existing block.
		a = c.other_value;
		EXPECT_EQ(payload_pointer(a), block_a);
		EXPECT_TRUE(a == c.other_value);
		b = a;
		EXPECT_EQ(payload_pointer(b), block_b);

		// Another type: the block goes back.
		a = Variant(3);
		EXPECT_TRUE(block_is_free(block_a));
		EXPECT_FALSE(block_is_free(block_b));

		// zero() clears and builds the default anew.
		b.zero();
		EXPECT_EQ(b.get_type(), c.value.get_type());
		EXPECT_TRUE(b.is_zero());
		void *block_zero = payload_pointer(b);
		EXPECT_FALSE(block_is_free(block_zero));
		b.clear();
		EXPECT_TRUE(block_is_free(block_zero));
	}
#endif
}

TEST(VariantPooledBlocks, PoolsHandOutDistinctWritableBlocks) {
	struct Pool {
		size_t size;
		void *(*take)();
		void (*give)(void *);
	};
	const Pool pools[] = {
		{ 24, &Variant::alloc_block_24, &Variant::free_block_24 },
		{ 48, &Variant::alloc_block_48, &Variant::free_block_48 },
		{ 64, &Variant::alloc_block_64, &Variant::free_block_64 },
	};
	for (const Pool &pool : pools) {
		SCOPED_TRACE(pool.size);
		// More than one page's worth, so that pages are added.
		std::vector<unsigned char *> blocks;
		for (int i = 0; i < 5000; i++) {
			unsigned char *block = static_cast<unsigned char *>(pool.take());
			ASSERT_NE(block, nullptr);
			EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
			memset(block, i & 0xFF, pool.size);
			blocks.push_back(block);
		}
		for (size_t i = 0; i < blocks.size(); i++) {
			for (size_t j = 0; j < pool.size; j++) {
				ASSERT_EQ(blocks[i][j], (unsigned char)(i & 0xFF)) << "block " << i << " overlaps another";
			}
		}
		for (unsigned char *block : blocks) {
			pool.give(block);
#if defined(__SANITIZE_ADDRESS__)
			EXPECT_TRUE(block_is_free(block));
#endif
		}
	}
}

TEST(VariantPooledBlocks, ConcurrentTakeAndReturn) {
	std::atomic<int> corrupted{ 0 };
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([t, &corrupted] {
			std::vector<uint64_t *> held;
			for (int round = 0; round < 2000; round++) {
				uint64_t *block = static_cast<uint64_t *>(Variant::alloc_block_48());
				for (int w = 0; w < 6; w++) {
					block[w] = ((uint64_t)t << 32) | (uint64_t)round;
				}
				held.push_back(block);
				if (held.size() > 16) {
					for (uint64_t *h : held) {
						for (int w = 0; w < 6; w++) {
							if ((h[w] >> 32) != (uint64_t)t) {
								corrupted++;
							}
						}
						Variant::free_block_48(h);
					}
					held.clear();
				}
			}
			for (uint64_t *h : held) {
				Variant::free_block_48(h);
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(corrupted.load(), 0);
}

TEST(VariantPooledBlocksDeathTest, ReturningABlockTwiceIsFatal) {
#if !defined(__SANITIZE_ADDRESS__)
	GTEST_SKIP() << "double returns are detected in sanitizer builds";
#else
	EXPECT_DEATH(
			{
				void *block = Variant::alloc_block_24();
				Variant::free_block_24(block);
				Variant::free_block_24(block);
			},
			"A Variant block was returned to its pool twice.");
#endif
}

// The object slot.

TEST(VariantObjectSlot, RefCountedObjectLivesWhileAVariantHoldsIt) {
	bool destroyed = false;
	TrackedRefCounted *object = memnew(TrackedRefCounted(&destroyed));
	const ObjectID id = object->get_instance_id();
	{
		Variant a(object);
		EXPECT_EQ(object->get_reference_count(), 1);
		EXPECT_TRUE(a.is_ref_counted());
		EXPECT_TRUE(a.is_shared());
		EXPECT_EQ((Object *)a, object);
		EXPECT_EQ(ObjectID(a), id);

		Variant b = a;
		EXPECT_EQ(object->get_reference_count(), 2);
		Variant c;
		c = b;
		EXPECT_EQ(object->get_reference_count(), 3);
		c = b; // Same id: nothing changes.
		EXPECT_EQ(object->get_reference_count(), 3);

		// A second Variant made from the address takes a further reference.
		Variant d(object);
		EXPECT_EQ(object->get_reference_count(), 4);

		b = Variant(1);
		c.clear();
		d.zero();
		EXPECT_EQ(d.get_type(), Variant::OBJECT);
		EXPECT_TRUE(d.holds_no_object());
		EXPECT_EQ(object->get_reference_count(), 1);
		EXPECT_FALSE(destroyed);
	}
	EXPECT_TRUE(destroyed);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST(VariantObjectSlot, AssigningAnotherObjectReleasesTheOldOne) {
	bool first_destroyed = false;
	bool second_destroyed = false;
	TrackedRefCounted *first = memnew(TrackedRefCounted(&first_destroyed));
	TrackedRefCounted *second = memnew(TrackedRefCounted(&second_destroyed));
	Variant a(first);
	const Variant b(second);
	a = b;
	EXPECT_TRUE(first_destroyed);
	EXPECT_FALSE(second_destroyed);
	EXPECT_EQ(second->get_reference_count(), 2);
	EXPECT_EQ(a.get_live_object(), second);
}

TEST(VariantObjectSlot, NewReferenceIsTakenBeforeTheOldIsDropped) {
	// The outer object is the only owner of the inner one; assigning the
	// inner object over the Variant that holds the outer object's last
	// reference must not lose the inner object.
	bool outer_destroyed = false;
	bool inner_destroyed = false;
	TrackedRefCounted *outer = memnew(TrackedRefCounted(&outer_destroyed));
	TrackedRefCounted *inner = memnew(TrackedRefCounted(&inner_destroyed));
	outer->held = Variant(inner);

	Variant v(outer);
	v = outer->held;
	EXPECT_TRUE(outer_destroyed);
	EXPECT_FALSE(inner_destroyed);
	EXPECT_EQ(v.get_live_object(), inner);
	EXPECT_EQ(inner->get_reference_count(), 1);

	// The same through the pointer form.
	bool third_destroyed = false;
	TrackedRefCounted *third = memnew(TrackedRefCounted(&third_destroyed));
	third->held = v;
	v = Variant(third);
	EXPECT_EQ(inner->get_reference_count(), 1);
	v = third->held;
	EXPECT_TRUE(third_destroyed);
	EXPECT_FALSE(inner_destroyed);
	v.clear();
	EXPECT_TRUE(inner_destroyed);
}

TEST(VariantObjectSlot, PlainObjectFreedBehindTheVariantsBack) {
	Object *object = memnew(Object);
	const ObjectID id = object->get_instance_id();
	const Variant v(object);
	EXPECT_FALSE(v.is_ref_counted());
	EXPECT_TRUE(v.is_shared());
	EXPECT_FALSE(v.is_zero());
	EXPECT_EQ(v.get_live_object(), object);

	memdelete(object);

	EXPECT_FALSE(v.holds_no_object());
	EXPECT_EQ(v.get_live_object(), nullptr);
	bool previously_freed = false;
	EXPECT_EQ(v.get_live_object(previously_freed), nullptr);
	EXPECT_TRUE(previously_freed);
	EXPECT_TRUE(v.is_zero());
	EXPECT_EQ(ObjectID(v), id);

	// Copies of the stale Variant keep the id and do not touch the object.
	const Variant copy = v;
	EXPECT_EQ(ObjectID(copy), id);
	EXPECT_EQ(copy.get_live_object(), nullptr);
}

TEST(VariantObjectSlot, LiveObjectQueriesOnOtherValues) {
	struct Case {
		const char *what;
		Variant value;
	};
	const Case cases[] = {
		{ "Nil", Variant() },
		{ "int", Variant(5) },
		{ "null Object", Variant((Object *)nullptr) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		bool previously_freed = true;
		EXPECT_EQ(c.value.get_live_object(previously_freed), nullptr);
		EXPECT_FALSE(previously_freed);
		EXPECT_EQ(c.value.get_live_object(), nullptr);
		EXPECT_TRUE(c.value.holds_no_object());
		EXPECT_EQ((Object *)c.value, nullptr);
	}
	EXPECT_EQ((uint64_t)ObjectID(Variant(5)), 5u);
	EXPECT_EQ((uint64_t)ObjectID(Variant(2.0)), 0u);
	EXPECT_EQ((uint64_t)ObjectID(Variant((Object *)nullptr)), 0u);
}

TEST(VariantObjectSlotDeathTest, EmptySlotIsNotLookedUp) {
	// Without an object table (before the first object, after cleanup) a
	// lookup of id 0 would be reported as out of range.
	EXPECT_EXIT(
			{
				ObjectDB::cleanup();
				ErrorCapture capture;
				const Variant v((Object *)nullptr);
				bool previously_freed = true;
				const bool quiet = v.is_zero() && v.get_live_object() == nullptr && v.get_live_object(previously_freed) == nullptr && !previously_freed;
				exit(quiet && capture.reports().empty() ? 0 : 1);
			},
			testing::ExitedWithCode(0), "");
}

// Value queries.

TEST(VariantValueQueries, ZeroAndOneTable) {
	struct Case {
		const char *what;
		Variant value;
		bool zero;
		bool one;
	};
	Array filled_array;
	filled_array.push_back(0);
	Dictionary filled_dictionary;
	filled_dictionary[Variant(0)] = Variant(0);
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const Case cases[] = {
		{ "Nil", Variant(), true, true },
		{ "false", Variant(false), true, false },
		{ "true", Variant(true), false, true },
		{ "0", Variant(0), true, false },
		{ "1", Variant(1), false, true },
		{ "2", Variant(2), false, false },
		{ "0.0", Variant(0.0), true, false },
		{ "-0.0", Variant(-0.0), true, false },
		{ "1.0", Variant(1.0), false, true },
		{ "NaN", Variant(nan), false, false },
		{ "empty String", Variant(String()), true, false },
		{ "String", Variant("0"), false, true },
		{ "Vector2 0", Variant(Vector2()), true, false },
		{ "Vector2 1", Variant(Vector2(1, 1)), false, true },
		{ "Vector2 mixed", Variant(Vector2(1, 0)), false, false },
		{ "Vector2i 0", Variant(Vector2i()), true, false },
		{ "Vector2i 1", Variant(Vector2i(1, 1)), false, true },
		{ "Rect2 0", Variant(Rect2()), true, false },
		{ "Rect2 1", Variant(Rect2(1, 1, 1, 1)), false, true },
		{ "Rect2 size only", Variant(Rect2(0, 0, 1, 1)), false, false },
		{ "Rect2i 1", Variant(Rect2i(1, 1, 1, 1)), false, true },
		{ "Vector3 0", Variant(Vector3()), true, false },
		{ "Vector3 1", Variant(Vector3(1, 1, 1)), false, true },
		{ "Vector3i 1", Variant(Vector3i(1, 1, 1)), false, true },
		{ "Vector4 0", Variant(Vector4()), true, false },
		{ "Vector4 1", Variant(Vector4(1, 1, 1, 1)), false, true },
		{ "Vector4i 1", Variant(Vector4i(1, 1, 1, 1)), false, true },
		{ "Plane 0", Variant(Plane()), true, false },
		{ "Plane 1", Variant(Plane(1, 1, 1, 1)), false, true },
		{ "Transform2D identity", Variant(Transform2D()), true, false },
		{ "Transform2D moved", Variant(Transform2D(1, 0, 0, 1, 5, 0)), false, true },
		{ "Quaternion identity", Variant(Quaternion()), true, false },
		{ "Quaternion zero", Variant(Quaternion(0, 0, 0, 0)), false, true },
		{ "AABB 0", Variant(AABB()), true, false },
		{ "AABB", Variant(AABB(Vector3(), Vector3(1, 1, 1))), false, true },
		{ "Basis identity", Variant(Basis()), true, false },
		{ "Basis scaled", Variant(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2)), false, true },
		{ "Transform3D identity", Variant(Transform3D()), true, false },
		{ "Projection identity", Variant(Projection()), true, false },
		{ "Projection zero", Variant(Projection(Vector4(), Vector4(), Vector4(), Vector4())), false, true },
		{ "Color black", Variant(Color(0, 0, 0, 1)), true, false },
		{ "Color transparent", Variant(Color(0, 0, 0, 0)), false, false },
		{ "Color white", Variant(Color(1, 1, 1, 1)), false, true },
		{ "StringName empty", Variant(StringName()), true, false },
		{ "StringName", Variant(StringName("n")), false, true },
		{ "NodePath empty", Variant(NodePath()), true, false },
		{ "NodePath", Variant(NodePath("a")), false, true },
		{ "RID empty", Variant(RID()), true, false },
		{ "RID", Variant(RID::from_uint64(1)), false, true },
		{ "null Object", Variant((Object *)nullptr), true, false },
		{ "null Callable", Variant(Callable()), true, false },
		{ "Callable", Variant(Callable(ObjectID((uint64_t)1), StringName("m"))), false, true },
		{ "null Signal", Variant(Signal()), true, false },
		{ "Signal", Variant(Signal(ObjectID((uint64_t)1), StringName("s"))), false, true },
		{ "empty Dictionary", Variant(Dictionary()), true, false },
		{ "Dictionary", Variant(filled_dictionary), false, true },
		{ "empty Array", Variant(Array()), true, false },
		{ "Array", Variant(filled_array), false, true },
		{ "empty PackedByteArray", Variant(PackedByteArray()), true, false },
		{ "PackedByteArray", Variant(PackedByteArray({ 0 })), false, true },
		{ "empty PackedVector4Array", Variant(PackedVector4Array()), true, false },
		{ "PackedVector4Array", Variant(PackedVector4Array({ Vector4() })), false, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.value.is_zero(), c.zero);
		EXPECT_EQ(c.value.is_one(), c.one);
		EXPECT_EQ(c.value.booleanize(), !c.zero);
	}
}

TEST(VariantValueQueries, ZeroKeepsTheTypeAndResetsTheValue) {
	struct Case {
		const char *what;
		Variant value;
	};
	const Case cases[] = {
		{ "Nil", Variant() },
		{ "bool", Variant(true) },
		{ "int", Variant(-3) },
		{ "float", Variant(2.5) },
		{ "String", Variant("s") },
		{ "Vector3i", Variant(Vector3i(1, 2, 3)) },
		{ "Rect2", Variant(Rect2(1, 2, 3, 4)) },
		{ "Plane", Variant(Plane(1, 2, 3, 4)) },
		{ "Quaternion", Variant(Quaternion(1, 2, 3, 4)) },
		{ "Color", Variant(Color(0.5, 0.5, 0.5, 0.5)) },
		{ "Basis", Variant(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)) },
		{ "StringName", Variant(StringName("n")) },
		{ "NodePath", Variant(NodePath("a/b")) },
		{ "RID", Variant(RID::from_uint64(8)) },
		{ "Callable", Variant(Callable(ObjectID((uint64_t)1), StringName("m"))) },
		{ "Signal", Variant(Signal(ObjectID((uint64_t)1), StringName("s"))) },
		{ "PackedColorArray", Variant(PackedColorArray({ Color() })) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Variant v = c.value;
		v.zero();
		EXPECT_EQ(v.get_type(), c.value.get_type());
		EXPECT_TRUE(v.is_zero());
	}
}

TEST(VariantValueQueries, ZeroGivesAContainerVariantANewContainer) {
	Array shared;
	shared.push_back(1);
	Variant a(shared);
	const Variant b = a;
	a.zero();
	EXPECT_EQ(a.get_type(), Variant::ARRAY);
	EXPECT_TRUE(Array(a).is_empty());
	EXPECT_EQ(Array(b).size(), 1);
	Array(a).push_back(2);
	EXPECT_EQ(shared.size(), 1);

	Variant packed(PackedInt64Array({ 5 }));
	const Variant packed_copy = packed;
	packed.zero();
	EXPECT_NE(holder_of(packed), holder_of(packed_copy));
	EXPECT_TRUE(packed.is_zero());
	EXPECT_EQ(PackedInt64Array(packed_copy).size(), 1);
}

// Sharing queries.

TEST(VariantSharing, SharedTypes) {
	for (int t = -1; t <= Variant::VARIANT_MAX + 1; t++) {
		const bool shared = t == Variant::OBJECT || (t >= Variant::DICTIONARY && t <= Variant::PACKED_VECTOR4_ARRAY);
		EXPECT_EQ(Variant::is_type_shared(type_at(t)), shared) << t;
	}
	EXPECT_FALSE(Variant(Callable()).is_shared());
	EXPECT_FALSE(Variant(Signal()).is_shared());
	EXPECT_TRUE(Variant(PackedByteArray()).is_shared());
	EXPECT_FALSE(Variant(5).is_ref_counted());
}

TEST(VariantSharing, ReadOnlyIsTheContainersState) {
	Array array;
	const Variant array_variant(array);
	EXPECT_FALSE(array_variant.is_read_only());
	array.make_read_only();
	EXPECT_TRUE(array_variant.is_read_only());

	Dictionary dictionary;
	const Variant dictionary_variant(dictionary);
	EXPECT_FALSE(dictionary_variant.is_read_only());
	dictionary.make_read_only();
	EXPECT_TRUE(dictionary_variant.is_read_only());

	EXPECT_FALSE(Variant(PackedByteArray({ 1 })).is_read_only());
	EXPECT_FALSE(Variant("text").is_read_only());
}

// Construction by type number.

TEST(VariantConstructByType, NoArgumentsGiveEachTypesDefault) {
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		SCOPED_TRACE(Variant::get_type_name(type_at(t)).to_utf8().get_data());
		Variant result("previous");
		Callable::CallError error;
		error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		Variant::construct(type_at(t), result, nullptr, 0, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(result.get_type(), type_at(t));
		EXPECT_TRUE(result.is_zero());
	}

	// Containers are new each time.
	Variant first;
	Variant second;
	Callable::CallError error;
	Variant::construct(Variant::ARRAY, first, nullptr, 0, error);
	Variant::construct(Variant::ARRAY, second, nullptr, 0, error);
	Array(first).push_back(1);
	EXPECT_TRUE(Array(second).is_empty());
}

TEST(VariantConstructByType, OneArgumentOfTheSameTypeIsCopied) {
	const Variant sources[] = { Variant(true), Variant(7), Variant("s"), Variant(Transform3D(Basis(), Vector3(1, 2, 3))), Variant(PackedFloat32Array({ 1.5f })) };
	for (const Variant &source : sources) {
		SCOPED_TRACE(Variant::get_type_name(source.get_type()).to_utf8().get_data());
		const Variant *args[1] = { &source };
		Variant result;
		Callable::CallError error;
		error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		Variant::construct(source.get_type(), result, args, 1, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		EXPECT_TRUE(result == source);
	}

	// Nil takes a Nil argument.
	const Variant nil;
	const Variant *nil_args[1] = { &nil };
	Variant result("previous");
	Callable::CallError error;
	Variant::construct(Variant::NIL, result, nil_args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result.get_type(), Variant::NIL);
}

TEST(VariantConstructByType, OneArgumentOfAnotherType) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	struct Case {
		const char *what;
		Variant::Type type;
		Variant argument;
		Callable::CallError::Error error;
		Variant expected; // Nil: the result is left as it was ("untouched").
		int32_t expected_type = 0;
	};
	const Case cases[] = {
		{ "int from 2.9", Variant::INT, Variant(2.9), Callable::CallError::CALL_OK, Variant(2) },
		{ "int from -2.9", Variant::INT, Variant(-2.9), Callable::CallError::CALL_OK, Variant(-2) },
		{ "int from true", Variant::INT, Variant(true), Callable::CallError::CALL_OK, Variant(1) },
		{ "int from String", Variant::INT, Variant("42"), Callable::CallError::CALL_OK, Variant(42) },
		{ "int from StringName", Variant::INT, Variant(StringName("42")), Callable::CallError::CALL_OK, Variant(42) },
		{ "int from NodePath", Variant::INT, Variant(NodePath("a")), Callable::CallError::CALL_BAD_ARGUMENT_TYPE, Variant(), Variant::STRING },
		{ "int from Vector2", Variant::INT, Variant(Vector2()), Callable::CallError::CALL_METHOD_NOT_FOUND, Variant() },
		{ "float from int", Variant::FLOAT, Variant(3), Callable::CallError::CALL_OK, Variant(3.0) },
		{ "float from String", Variant::FLOAT, Variant("2.5"), Callable::CallError::CALL_OK, Variant(2.5) },
		{ "bool from NaN", Variant::BOOL, Variant(nan), Callable::CallError::CALL_OK, Variant(true) },
		{ "bool from -0.0", Variant::BOOL, Variant(-0.0), Callable::CallError::CALL_OK, Variant(false) },
		{ "bool from -1", Variant::BOOL, Variant(-1), Callable::CallError::CALL_OK, Variant(true) },
		{ "String from StringName", Variant::STRING, Variant(StringName("n")), Callable::CallError::CALL_OK, Variant("n") },
		{ "String from int", Variant::STRING, Variant(5), Callable::CallError::CALL_METHOD_NOT_FOUND, Variant() },
		{ "Vector2 from Vector2i", Variant::VECTOR2, Variant(Vector2i(1, 2)), Callable::CallError::CALL_OK, Variant(Vector2(1, 2)) },
		{ "StringName from String", Variant::STRING_NAME, Variant("n"), Callable::CallError::CALL_OK, Variant(StringName("n")) },
		{ "Array from PackedInt32Array", Variant::ARRAY, Variant(PackedInt32Array({ 4, 5 })), Callable::CallError::CALL_OK, Variant(Array({ 4, 5 })) },
		{ "Callable from Nil", Variant::CALLABLE, Variant(), Callable::CallError::CALL_METHOD_NOT_FOUND, Variant() },
		{ "Nil from int", Variant::NIL, Variant(3), Callable::CallError::CALL_BAD_ARGUMENT_TYPE, Variant(), Variant::NIL },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const Variant *args[1] = { &c.argument };
		Variant result("untouched");
		Callable::CallError error;
		error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		error.argument = 9;
		error.expected = 9;
		Variant::construct(c.type, result, args, 1, error);
		if (c.error == Callable::CallError::CALL_OK) {
			// A parsing constructor leaves the record alone on success.
			const bool parsed = (c.type == Variant::INT || c.type == Variant::FLOAT) && c.argument.is_string();
			EXPECT_EQ(error.error, parsed ? Callable::CallError::CALL_TOO_FEW_ARGUMENTS : Callable::CallError::CALL_OK);
			EXPECT_EQ(result.get_type(), c.type);
			EXPECT_TRUE(result == c.expected);
			continue;
		}
		EXPECT_EQ(error.error, c.error);
		EXPECT_EQ(String(result), String("untouched"));
		if (c.error == Callable::CallError::CALL_BAD_ARGUMENT_TYPE) {
			EXPECT_EQ(error.argument, 0);
			EXPECT_EQ(error.expected, c.expected_type);
		} else {
			EXPECT_EQ(error.argument, 9);
			EXPECT_EQ(error.expected, 9);
		}
	}
}

TEST(VariantConstructByType, ObjectTakesObjectsAndNilOnly) {
	Object *object = memnew(Object);
	const Variant from_object(object);
	const Variant nil;
	const Variant number(7);
	Callable::CallError error;

	Variant result(1);
	const Variant *object_args[1] = { &from_object };
	Variant::construct(Variant::OBJECT, result, object_args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result.get_live_object(), object);

	const Variant *nil_args[1] = { &nil };
	Variant::construct(Variant::OBJECT, result, nil_args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result.get_type(), Variant::OBJECT);
	EXPECT_TRUE(result.holds_no_object());

	// Refused, but the result still becomes an Object Variant without one.
	result = Variant("text");
	const Variant *number_args[1] = { &number };
	Variant::construct(Variant::OBJECT, result, number_args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_BAD_ARGUMENT_TYPE);
	EXPECT_EQ(error.argument, 0);
	EXPECT_EQ(error.expected, (int32_t)Variant::NIL);
	EXPECT_EQ(result.get_type(), Variant::OBJECT);
	EXPECT_TRUE(result.holds_no_object());
	memdelete(object);
}

TEST(VariantConstructByType, UnmatchedArgumentsAndBadTypes) {
	const Variant arg(Vector2(1, 2));
	const Variant *args[8] = { &arg, &arg, &arg, &arg, &arg, &arg, &arg, &arg };

	Variant result("untouched");
	Callable::CallError error;
	error.argument = 5;
	error.expected = 6;
	Variant::construct(Variant::INT, result, args, 8, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	EXPECT_EQ(error.argument, 5);
	EXPECT_EQ(error.expected, 6);
	EXPECT_EQ(String(result), String("untouched"));

	ErrorCapture capture;
	error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
	Variant::construct(Variant::VARIANT_MAX, result, nullptr, 0, error);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
	EXPECT_EQ(capture.reports()[0].function, "construct");
	EXPECT_EQ(error.error, Callable::CallError::CALL_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(String(result), String("untouched"));
}

// Duplication.

TEST(VariantDuplicate, ContainersAndPackedArraysGetNewStorage) {
	Array inner;
	inner.push_back(1);
	Array outer;
	outer.push_back(inner);
	const Variant v(outer);

	const Array shallow = v.duplicate();
	EXPECT_FALSE(shallow.is_same_instance(outer));
	EXPECT_TRUE(Array(shallow[0]).is_same_instance(inner));

	const Array deep = v.duplicate(true);
	EXPECT_FALSE(deep.is_same_instance(outer));
	EXPECT_FALSE(Array(deep[0]).is_same_instance(inner));
	EXPECT_EQ(Array(deep[0]).size(), 1);

	Dictionary dictionary;
	dictionary[Variant("k")] = Variant(1);
	const Variant dictionary_copy = Variant(dictionary).duplicate();
	Dictionary copied = dictionary_copy;
	copied[Variant("k")] = Variant(2);
	EXPECT_EQ((int64_t)dictionary[Variant("k")], 1);

	const Variant packed(PackedVector2Array({ Vector2(1, 2) }));
	const Variant packed_copy = packed.duplicate();
	EXPECT_NE(holder_of(packed_copy), holder_of(packed));
	EXPECT_EQ(PackedVector2Array(packed_copy), PackedVector2Array(packed));
}

TEST(VariantDuplicate, OtherValuesAreCopiedAsTheyAre) {
	bool destroyed = false;
	TrackedRefCounted *object = memnew(TrackedRefCounted(&destroyed));
	const Variant v(object);
	const Variant copy = v.duplicate(true);
	EXPECT_EQ(copy.get_live_object(), object);
	EXPECT_EQ(object->get_reference_count(), 2);

	const Variant values[] = { Variant(5), Variant("s"), Variant(Transform2D(1, 2, 3, 4, 5, 6)) };
	for (const Variant &value : values) {
		EXPECT_TRUE(value.duplicate(true) == value);
	}
}
