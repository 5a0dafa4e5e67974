#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/engine_allocator.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// The payload's first word: the block, holder or handle pointer.
void *payload_pointer(const Variant &p_variant) {
	void *pointer;
	memcpy(&pointer, reinterpret_cast<const unsigned char *>(&p_variant) + 8, sizeof(pointer));
	return pointer;
}

Variant::PackedArrayRefBase *holder_of(const Variant &p_variant) {
	return static_cast<Variant::PackedArrayRefBase *>(payload_pointer(p_variant));
}

class Watched : public RefCounted {
public:
	bool *destroyed = nullptr;
	explicit Watched(bool *p_destroyed) :
			destroyed(p_destroyed) {}
	~Watched() override { *destroyed = true; }
};

} // namespace

TEST(VariantAssignment, SelfAssignmentTouchesNoCount) {
	bool destroyed = false;
	Watched *object = memnew(Watched(&destroyed));
	Variant values[] = { Variant(object), Variant(PackedInt32Array({ 1, 2 })), Variant(String("text")), Variant(Transform3D()) };
	const void *before[4];
	for (int i = 0; i < 4; i++) {
		before[i] = payload_pointer(values[i]);
	}
	const uint64_t usage = Memory::get_usage();
	for (Variant &v : values) {
		const Variant &alias = v;
		v = alias;
	}
	EXPECT_EQ(object->get_reference_count(), 1);
	EXPECT_EQ(holder_of(values[1])->refcount.get(), 1u);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(payload_pointer(values[i]), before[i]);
	}
	EXPECT_EQ(String(values[2]), String("text"));
	EXPECT_EQ(Memory::get_usage(), usage);
	EXPECT_FALSE(destroyed);
}

TEST(VariantAssignment, AnotherTypeReleasesTheOldContents) {
	Variant nil;
	nil = Variant();
	EXPECT_EQ(nil.get_type(), Variant::NIL);

	// The Variant holds the only reference to the characters: they go.
	Variant v(String("a text that needs its own block"));
	const uint64_t usage = Memory::get_usage();
	v = Variant(7);
	EXPECT_EQ(v.get_type(), Variant::INT);
	EXPECT_EQ((int64_t)v, 7);
	EXPECT_LT(Memory::get_usage(), usage);
}

TEST(VariantAssignment, StringsShareTheirCharacters) {
	Variant target(String("old"));
	const Variant source(String("new text"));
	target = source;
	EXPECT_EQ(payload_pointer(target), payload_pointer(source));
	EXPECT_EQ(String(target), String("new text"));

	// A String without data leaves the target empty.
	const Variant empty{ String() };
	EXPECT_EQ(payload_pointer(empty), nullptr);
	target = empty;
	EXPECT_EQ(target.get_type(), Variant::STRING);
	EXPECT_EQ(payload_pointer(target), nullptr);
	EXPECT_TRUE(String(target).is_empty());
}

TEST(VariantAssignment, ObjectsNotCountedSurviveBeingReplaced) {
	Object *plain = memnew(Object);
	bool destroyed = false;
	Watched *counted = memnew(Watched(&destroyed));

	Variant v(plain);
	v = Variant(counted);
	EXPECT_EQ(v.get_live_object(), counted);
	EXPECT_NE(ObjectDB::get_instance(plain->get_instance_id()), nullptr);

	// A counted object held only by the target goes when another is assigned.
	v = Variant(plain);
	EXPECT_TRUE(destroyed);
	EXPECT_EQ(v.get_live_object(), plain);
	memdelete(plain);
}

TEST(VariantAssignment, SignalsTakeNameAndObject) {
	Object *first = memnew(Object);
	Object *second = memnew(Object);
	Variant target(Signal(first, "pressed"));
	const Variant source(Signal(second, "released"));
	target = source;
	const Signal signal = target;
	EXPECT_EQ(signal.get_name(), StringName("released"));
	EXPECT_EQ(signal.get_object_id(), second->get_instance_id());
	memdelete(first);
	memdelete(second);
}

TEST(VariantAssignment, PackedArraysShareOneHolderAfterward) {
	Variant target(PackedInt32Array({ 1 }));
	const Variant source(PackedInt32Array({ 5, 6 }));
	target = source;
	ASSERT_EQ(holder_of(target), holder_of(source));

	// A write through either Variant goes to the shared holder.
	bool valid = false;
	bool oob = false;
	target.set_indexed(0, 50, valid, oob);
	ASSERT_TRUE(valid);
	EXPECT_EQ((int64_t)source.get_indexed(0, valid, oob), 50);
}

TEST(VariantAssignment, APackedHolderBeingDestroyedIsNotShared) {
	Variant target(PackedByteArray({ 2 }));
	const Variant source(PackedByteArray({ 1 }));
	Variant::PackedArrayRefBase *own = holder_of(target);
	Variant::PackedArrayRefBase *dying = holder_of(source);

	// As if the last holder were releasing it on another thread.
	dying->refcount.unref();
	target = source;
	EXPECT_EQ(holder_of(target), own);
	EXPECT_EQ(own->refcount.get(), 1u);
	EXPECT_EQ(PackedByteArray(target), PackedByteArray({ 2 }));
	dying->refcount.init(1);
}

TEST(VariantAssignment, OneSourceAssignedOnManyThreads) {
	bool destroyed = false;
	Watched *object = memnew(Watched(&destroyed));
	const Variant sources[] = { Variant(object), Variant(String("shared text")) };
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&sources] {
			Variant targets[2] = { Variant((Object *)nullptr), Variant(String("own")) };
			for (int i = 0; i < 2000; i++) {
				for (int s = 0; s < 2; s++) {
					targets[s] = sources[s];
				}
				targets[0] = Variant((Object *)nullptr);
				targets[1] = Variant(String("own"));
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(object->get_reference_count(), 1);
	EXPECT_FALSE(destroyed);
	EXPECT_EQ(String(sources[1]), String("shared text"));
}
