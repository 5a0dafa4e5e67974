#include "core/object/ref_counted.h"

#include "core/variant/variant.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Counts its destructions, so that a test sees an object die exactly once.
class Counted : public RefCounted {
	NRCLASS(Counted, RefCounted);

public:
	static inline int destroyed = 0;
	bool keep_alive = false;

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PREDELETE && keep_alive) {
			cancel_free();
		}
	}

public:
	~Counted() override { destroyed++; }
};

class OtherCounted : public RefCounted {
	NRCLASS(OtherCounted, RefCounted);
};

} // namespace

TEST(RefCounted, HandlesShareOneObjectAndTheLastOneFreesIt) {
	Counted::destroyed = 0;
	Counted *obj = memnew(Counted);
	EXPECT_EQ(obj->get_reference_count(), 1);
	EXPECT_FALSE(obj->is_referenced());

	{
		Ref<Counted> first = obj;
		// The first handle takes over the reference implied by creation.
		EXPECT_EQ(obj->get_reference_count(), 1);
		EXPECT_TRUE(obj->is_referenced());
		{
			Ref<Counted> second = first;
			EXPECT_EQ(obj->get_reference_count(), 2);
			Ref<RefCounted> base = second;
			EXPECT_EQ(obj->get_reference_count(), 3);
			EXPECT_TRUE(base == first);
		}
		EXPECT_EQ(obj->get_reference_count(), 1);
		EXPECT_EQ(Counted::destroyed, 0);
	}
	EXPECT_EQ(Counted::destroyed, 1);
}

TEST(RefCounted, AssignmentsTakeTheNewReferenceBeforeDroppingTheOld) {
	Counted::destroyed = 0;
	Ref<Counted> a;
	a.instantiate();
	Counted *obj = a.ptr();

	// The same object again, through a raw pointer or a handle.
	a = obj;
	a = a;
	Ref<Counted> copy = a;
	a = copy;
	EXPECT_EQ(obj->get_reference_count(), 2);

	// Moving hands the reference over without counting.
	Ref<Counted> moved = std::move(copy);
	EXPECT_TRUE(copy.is_null());
	EXPECT_EQ(obj->get_reference_count(), 2);

	// Replacing the last handle of one object by another frees the first.
	Ref<Counted> b;
	b.instantiate();
	moved = b;
	EXPECT_EQ(obj->get_reference_count(), 1);
	a = b;
	EXPECT_EQ(Counted::destroyed, 1);
	EXPECT_EQ(b->get_reference_count(), 3);

	// A handle of another class takes nothing from an object it cannot hold.
	Ref<OtherCounted> other = b;
	EXPECT_TRUE(other.is_null());
	EXPECT_EQ(b->get_reference_count(), 3);

	a.unref();
	moved.unref();
	b.unref();
	EXPECT_EQ(Counted::destroyed, 2);
}

TEST(RefCounted, InitRefTwiceOnAFreshObject) {
	Counted::destroyed = 0;
	Counted *obj = memnew(Counted);
	EXPECT_TRUE(obj->init_ref());
	EXPECT_EQ(obj->get_reference_count(), 1);
	EXPECT_TRUE(obj->init_ref());
	EXPECT_EQ(obj->get_reference_count(), 2);
	EXPECT_FALSE(obj->unreference());
	EXPECT_TRUE(obj->unreference());
	memdelete(obj);
	EXPECT_EQ(Counted::destroyed, 1);
}

TEST(RefCounted, CountSteps) {
	Counted *obj = memnew(Counted);
	EXPECT_TRUE(obj->reference());
	EXPECT_TRUE(obj->reference());
	EXPECT_EQ(obj->get_reference_count(), 3);

	EXPECT_FALSE(obj->unreference());
	EXPECT_EQ(obj->get_reference_count(), 2);
	EXPECT_FALSE(obj->unreference());
	EXPECT_EQ(obj->get_reference_count(), 1);
	EXPECT_TRUE(obj->unreference());
	EXPECT_EQ(obj->get_reference_count(), 0);

	// A dying object cannot be revived, neither directly nor by a handle.
	EXPECT_FALSE(obj->reference());
	EXPECT_FALSE(obj->init_ref());
	EXPECT_EQ(obj->get_reference_count(), 0);
	{
		Ref<Counted> late = obj;
		EXPECT_TRUE(late.is_null());
	}
	EXPECT_EQ(obj->get_reference_count(), 0);
	memdelete(obj);
}

TEST(RefCounted, RearmInitRef) {
	Counted *obj = memnew(Counted);
	obj->init_ref();
	EXPECT_TRUE(obj->is_referenced());

	// 0 -> 1: the next first-holder reference is a take-over again.
	obj->rearm_init_ref();
	EXPECT_FALSE(obj->is_referenced());
	EXPECT_TRUE(obj->init_ref());
	EXPECT_EQ(obj->get_reference_count(), 1);

	// 1 -> 2: one take-over is still owed, so the next init_ref counts.
	obj->rearm_init_ref();
	obj->rearm_init_ref();
	EXPECT_TRUE(obj->is_referenced());
	EXPECT_TRUE(obj->init_ref());
	EXPECT_EQ(obj->get_reference_count(), 2);

	EXPECT_FALSE(obj->unreference());
	EXPECT_TRUE(obj->unreference());
	memdelete(obj);
}

TEST(RefCounted, CancelledDeletionKeepsTheLastReleasedObject) {
	Counted::destroyed = 0;
	Counted *obj = memnew(Counted);
	const ObjectID id = obj->get_instance_id();
	obj->keep_alive = true;
	{
		Ref<Counted> handle = obj;
	}
	EXPECT_EQ(Counted::destroyed, 0);
	EXPECT_EQ(ObjectDB::get_instance(id), obj);
	obj->keep_alive = false;
	memdelete(obj);
	EXPECT_EQ(Counted::destroyed, 1);
}

TEST(RefCounted, ConcurrentHandlesFreeTheObjectOnce) {
	Counted::destroyed = 0;
	constexpr int THREADS = 8;
	constexpr int ROUNDS = 20000;
	for (int round = 0; round < 20; round++) {
		Ref<Counted> shared;
		shared.instantiate();
		std::vector<std::thread> threads;
		std::atomic<bool> go{ false };
		std::atomic<int> holding{ 0 };
		for (int t = 0; t < THREADS; t++) {
			threads.emplace_back([&shared, &go, &holding] {
				Ref<Counted> mine = shared;
				holding++;
				while (!go.load()) {
				}
				for (int i = 0; i < ROUNDS / 20; i++) {
					Ref<Counted> copy = mine;
				}
			});
		}
		// The shared handle is dropped only once every thread holds its own:
		// dropping it while a thread still copies it would race on the handle.
		while (holding.load() < THREADS) {
		}
		go = true;
		shared.unref();
		for (std::thread &t : threads) {
			t.join();
		}
		EXPECT_EQ(Counted::destroyed, round + 1);
	}
}

TEST(WeakRef, YieldsTheObjectWhileItLives) {
	Counted::destroyed = 0;
	Ref<WeakRef> weak;
	weak.instantiate();
	EXPECT_EQ(weak->get_class_name(), StringName("WeakRef"));
	EXPECT_TRUE(weak->is_class("RefCounted"));
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	Ref<Counted> target;
	target.instantiate();
	weak->set_target_ref(target);
	{
		const Variant got = weak->get_ref();
		EXPECT_EQ(got.get_type(), Variant::OBJECT);
		EXPECT_EQ(static_cast<Object *>(got), target.ptr());
		// The handle and the result's own reference.
		EXPECT_EQ(target->get_reference_count(), 2);
	}
	EXPECT_EQ(target->get_reference_count(), 1);

	target.unref();
	EXPECT_EQ(Counted::destroyed, 1);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	weak->set_target_ref(Ref<RefCounted>());
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
}

TEST(WeakRef, ObjectsThatAreNotReferenceCounted) {
	Ref<WeakRef> weak;
	weak.instantiate();
	Object *plain = memnew(Object);
	weak->set_target_object(plain);
	EXPECT_EQ(static_cast<Object *>(weak->get_ref()), plain);
	memdelete(plain);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	weak->set_target_object(nullptr);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
}

TEST(WeakRef, ADyingTargetYieldsAnObjectTypedNull) {
	Counted *obj = memnew(Counted);
	Ref<WeakRef> weak;
	weak.instantiate();
	weak->set_target_object(obj);

	obj->init_ref();
	ASSERT_TRUE(obj->unreference());
	// Count 0, not yet destroyed: no reference can be taken any more.
	const Variant got = weak->get_ref();
	EXPECT_EQ(got.get_type(), Variant::OBJECT);
	EXPECT_EQ(static_cast<Object *>(got), nullptr);
	memdelete(obj);
}
