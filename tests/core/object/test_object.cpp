#include "core/object/object.h"

#include "core/object/ref_counted.h"
#include "core/os/os.h"
#include "core/variant/variant.h"
#include "tests/test_utils/death_report.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// Reads and changes the registry's private state, for the limits that no
// test could reach by registering objects (2^24 at once, 2^39 validators)
// and for the consistency reports of a damaged table.
class ObjectDBTestAccess {
public:
	static uint32_t slot_count() { return ObjectDB::slot_count; }
	static uint32_t slot_max() { return ObjectDB::slot_max; }
	static void set_validator_counter(uint64_t p_value) { ObjectDB::validator_counter = p_value; }
	static void set_slot_counts(uint32_t p_count, uint32_t p_max) {
		ObjectDB::slot_count = p_count;
		ObjectDB::slot_max = p_max;
	}
	static void set_slot_object(uint32_t p_slot, Object *p_object) { ObjectDB::object_slots[p_slot].object = p_object; }
	static void set_slot_validator(uint32_t p_slot, uint64_t p_validator) { ObjectDB::object_slots[p_slot].validator = p_validator; }
	static void set_next_free(uint32_t p_index, uint32_t p_slot) { ObjectDB::object_slots[p_index].next_free = p_slot; }
};

namespace {

constexpr uint64_t SLOT_MASK = (uint64_t(1) << 24) - 1;
constexpr uint64_t REF_BIT = uint64_t(1) << 63;

uint32_t slot_of(ObjectID p_id) {
	return uint32_t(uint64_t(p_id) & SLOT_MASK);
}
uint64_t validator_of(ObjectID p_id) {
	return (uint64_t(p_id) >> 24) & ((uint64_t(1) << 39) - 1);
}

// Death-test children report their mismatches on standard error and exit
// with their count.
class Checker {
	int failures = 0;

public:
	void expect(bool p_ok, const std::string &p_what) {
		if (!p_ok) {
			fprintf(stderr, "MISMATCH: %s\n", p_what.c_str());
			failures++;
		}
	}
	int result() const { return failures; }
};

std::vector<std::string> printed_lines(const ErrorCapture &p_cap) {
	std::vector<std::string> lines;
	for (const ErrorCapture::Printed &p : p_cap.printed()) {
		lines.push_back(p.text);
	}
	return lines;
}

// A small class chain whose hooks record what reaches them.
std::vector<std::string> g_events;

class TestBase : public Object {
	NRCLASS(TestBase, Object);

protected:
	void _notification(int p_what) {
		g_events.push_back("base:" + std::to_string(p_what));
		if (p_what == NOTIFICATION_PREDELETE_LATE) {
			g_events.push_back(std::string("late class:") + String(get_class_name()).to_utf8().get_data());
		}
	}

public:
	~TestBase() override {
		// Destruction has reached this stage: class queries answer for it.
		g_events.push_back(std::string("~base class:") + String(get_class_name()).to_utf8().get_data());
	}
};

class TestDerived : public TestBase {
	NRCLASS(TestDerived, TestBase);

protected:
	void _notification(int p_what) {
		g_events.push_back("derived:" + std::to_string(p_what));
		if (p_what == NOTIFICATION_PREDELETE && keep_alive) {
			cancel_free();
		}
	}

public:
	bool keep_alive = false;
	~TestDerived() override { g_events.push_back("~derived"); }
};

// Declares no hooks: the chain passes through it.
class TestLeaf : public TestDerived {
	NRCLASS(TestLeaf, TestDerived);
};

class TestProps : public Object {
	NRCLASS(TestProps, Object);

	int64_t value = 0;

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == StringName("value")) {
			value = p_value;
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("value")) {
			r_ret = value;
			return true;
		}
		return false;
	}
	bool _property_can_revert(const StringName &p_name) const { return p_name == StringName("value"); }
	bool _property_get_revert(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("value")) {
			r_ret = int64_t(7);
			return true;
		}
		return false;
	}
};

} // namespace

// Registry

TEST(ObjectDBDeathTest, FirstRegistrationsOfAProcess) {
	// A fresh child process: the registry starts empty.
	EXPECT_EXIT(std::_Exit([] {
		Checker check;
		ErrorCapture cap;
		check.expect(ObjectDB::get_instance(ObjectID()) == nullptr, "null id before any registration");
		check.expect(cap.report_texts().empty(), "the null id is not out of range");
		check.expect(ObjectDB::get_instance(ObjectID(uint64_t(1) << 24)) == nullptr, "an id before any registration");
		check.expect(cap.report_texts() == std::vector<std::string>{ "Condition \"slot >= slot_max\" is true. Returning: nullptr" }, "slot-range report before any registration");
		cap.clear();

		Object *first = memnew(Object);
		check.expect(uint64_t(first->get_instance_id()) == 16777216, "first id " + std::to_string(uint64_t(first->get_instance_id())));
		check.expect(ObjectDBTestAccess::slot_max() == 1, "one slot after one registration");
		RefCounted *second = memnew(RefCounted);
		check.expect(uint64_t(second->get_instance_id()) == (1 | (uint64_t(2) << 24) | REF_BIT), "second id is reference-counted in slot 1");
		check.expect(second->get_instance_id().is_ref_counted() && !first->get_instance_id().is_ref_counted(), "reference-counted bit");
		check.expect(ObjectDBTestAccess::slot_max() == 2, "two slots after two registrations");
		Object *third = memnew(Object);
		check.expect(ObjectDBTestAccess::slot_max() == 4, "four slots after three registrations");
		check.expect(ObjectDB::get_object_count() == 3, "three registered");

		// Slot 3 exists but is free; slot 4 is beyond the table.
		check.expect(ObjectDB::get_instance(ObjectID(uint64_t(3) | (uint64_t(4) << 24))) == nullptr, "free slot in range");
		check.expect(cap.reports().empty(), "no report for a slot in range");
		check.expect(ObjectDB::get_instance(ObjectID(uint64_t(4) | (uint64_t(4) << 24))) == nullptr, "slot beyond the table");
		check.expect(cap.report_texts() == std::vector<std::string>{ "Condition \"slot >= slot_max\" is true. Returning: nullptr" }, "slot-range report beyond the table");

		memdelete(first);
		memdelete(third);
		Ref<RefCounted> release = second;
		return check.result();
	}()),
			testing::ExitedWithCode(0), "");
}

TEST(ObjectDB, FreedIdsFindNothingAndSlotsAreReusedLastFreedFirst) {
	Object *a = memnew(Object);
	Object *b = memnew(Object);
	Object *c = memnew(Object);
	const ObjectID id_a = a->get_instance_id();
	const ObjectID id_b = b->get_instance_id();
	const ObjectID id_c = c->get_instance_id();
	const uint32_t count = ObjectDB::get_object_count();

	EXPECT_EQ(ObjectDB::get_instance(id_a), a);
	EXPECT_EQ(ObjectDB::get_instance(id_b), b);
	EXPECT_EQ(ObjectDB::get_instance<Object>(id_c), c);

	memdelete(b);
	memdelete(a);
	EXPECT_EQ(ObjectDB::get_object_count(), count - 2);
	EXPECT_EQ(ObjectDB::get_instance(id_a), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(id_b), nullptr);

	// a's slot was freed last, so it comes back first, with a new validator.
	Object *d = memnew(Object);
	Object *e = memnew(Object);
	EXPECT_EQ(slot_of(d->get_instance_id()), slot_of(id_a));
	EXPECT_EQ(slot_of(e->get_instance_id()), slot_of(id_b));
	EXPECT_NE(d->get_instance_id(), id_a);
	EXPECT_NE(e->get_instance_id(), id_b);
	EXPECT_EQ(ObjectDB::get_instance(id_a), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(id_b), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(d->get_instance_id()), d);

	memdelete(c);
	memdelete(d);
	memdelete(e);
	EXPECT_EQ(ObjectDB::get_instance(id_c), nullptr);
}

TEST(ObjectDB, LookupsOutsideTheTableReport) {
	ErrorCapture cap;
	EXPECT_EQ(ObjectDB::get_instance(ObjectID(SLOT_MASK | (uint64_t(1) << 24))), nullptr);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "get_instance");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"slot >= slot_max\" is true. Returning: nullptr");
}

TEST(ObjectDB, ForEachObjectVisitsTheRegisteredObjectsInSlotOrder) {
	Object *objects[3] = { memnew(Object), memnew(Object), memnew(Object) };

	struct Seen {
		std::vector<Object *> objects;
	} seen;
	ObjectDB::for_each_object([](Object *p_obj, void *p_user_data) { static_cast<Seen *>(p_user_data)->objects.push_back(p_obj); }, &seen);

	EXPECT_EQ(seen.objects.size(), ObjectDB::get_object_count());
	int found = 0;
	uint32_t last_slot = 0;
	for (size_t i = 0; i < seen.objects.size(); i++) {
		const uint32_t slot = slot_of(seen.objects[i]->get_instance_id());
		if (i > 0) {
			EXPECT_GT(slot, last_slot);
		}
		last_slot = slot;
		for (Object *o : objects) {
			found += o == seen.objects[i];
		}
	}
	EXPECT_EQ(found, 3);

	for (Object *o : objects) {
		memdelete(o);
	}
}

TEST(ObjectDB, UnregisterFromRegistryLeavesTheObjectUnfindable) {
	Object *obj = memnew(Object);
	const ObjectID id = obj->get_instance_id();
	const uint32_t count = ObjectDB::get_object_count();
	obj->unregister_from_registry();
	EXPECT_TRUE(obj->get_instance_id().is_null());
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(ObjectDB::get_object_count(), count - 1);

	// Neither a second call nor the destructor touches the registry again.
	ErrorCapture cap;
	obj->unregister_from_registry();
	memdelete(obj);
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(ObjectDB::get_object_count(), count - 1);
}

TEST(ObjectDB, ConcurrentRegistrationsAndLookups) {
	constexpr int THREADS = 8;
	constexpr int ROUNDS = 2000;
	std::atomic<int> wrong{ 0 };
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&wrong] {
			for (int i = 0; i < ROUNDS; i++) {
				Object *obj = memnew(Object);
				const ObjectID id = obj->get_instance_id();
				if (ObjectDB::get_instance(id) != obj) {
					wrong++;
				}
				memdelete(obj);
				if (ObjectDB::get_instance(id) != nullptr) {
					wrong++;
				}
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(wrong.load(), 0);
}

TEST(ObjectDBDeathTest, ValidatorWrapsToOneNeverZero) {
	EXPECT_EXIT(std::_Exit([] {
		Checker check;
		ObjectDBTestAccess::set_validator_counter((uint64_t(1) << 39) - 2);
		Object *a = memnew(Object);
		Object *b = memnew(Object);
		check.expect(validator_of(a->get_instance_id()) == (uint64_t(1) << 39) - 1, "largest validator");
		check.expect(validator_of(b->get_instance_id()) == 1, "validator after the largest is 1");
		check.expect(ObjectDB::get_instance(b->get_instance_id()) == b, "object with the wrapped validator is found");
		memdelete(a);
		memdelete(b);
		return check.result();
	}()),
			testing::ExitedWithCode(0), "");
}

TEST(ObjectDBDeathTest, MoreThanTwoToThe24ObjectsIsFatal) {
	EXPECT_DEATH(
			{
				DeathReport report;
				Object *obj = memnew(Object);
				// A table that is full at the limit, without allocating it.
				ObjectDBTestAccess::set_slot_counts(1 << 24, 1 << 24);
				memnew(Object);
				(void)obj;
			},
			DeathReport::line("add_instance", "FATAL: Condition \"slot_count == (1 << 24)\" is true."));
}

TEST(ObjectDBDeathTest, DamagedTableReports) {
	EXPECT_EXIT(std::_Exit([] {
		Checker check;
		ErrorCapture cap;

		// A free-stack entry that points at an occupied slot.
		Object *a = memnew(Object);
		Object *b = memnew(Object);
		memdelete(memnew(Object));
		const uint32_t count = ObjectDB::get_object_count();
		check.expect(count < ObjectDBTestAccess::slot_max(), "a free entry in the table");
		ObjectDBTestAccess::set_next_free(count, slot_of(a->get_instance_id()));
		Object *c = memnew(Object);
		check.expect(c->get_instance_id().is_null(), "no id for an object that could not be registered");
		check.expect(ObjectDB::get_object_count() == count, "count unchanged");
		check.expect(cap.report_texts() == std::vector<std::string>{ "Condition \"object_slots[slot].object != nullptr\" is true. Returning: ObjectID()" }, "occupied slot report");
		check.expect(ObjectDB::get_instance(a->get_instance_id()) == a, "the occupant stays");
		cap.clear();

		// A slot that holds another object.
		ObjectDBTestAccess::set_slot_object(slot_of(b->get_instance_id()), a);
		const ObjectID id_b = b->get_instance_id();
		memdelete(b);
		check.expect(cap.report_texts() == std::vector<std::string>{ "Condition \"object_slots[slot].object != p_object\" is true." }, "wrong object report");
		check.expect(ObjectDB::get_object_count() == count, "table unchanged on a wrong object");
		ObjectDBTestAccess::set_slot_object(slot_of(id_b), nullptr);
		cap.clear();

		// A slot whose validator changed.
		ObjectDBTestAccess::set_slot_validator(slot_of(a->get_instance_id()), validator_of(a->get_instance_id()) + 1);
		memdelete(a);
		check.expect(cap.report_texts() == std::vector<std::string>{ "Condition \"object_slots[slot].validator != validator\" is true." }, "wrong validator report");
		check.expect(ObjectDB::get_object_count() == count, "table unchanged on a wrong validator");
		return check.result();
	}()),
			testing::ExitedWithCode(0), "");
}

TEST(ObjectDBDeathTest, CleanupReportsLeakedObjects) {
	EXPECT_EXIT(std::_Exit([] {
		Checker check;
		ErrorCapture cap;
		OS::get_singleton()->set_verbose_stdout(true);

		Object *plain = memnew(Object);
		Ref<RefCounted> shared;
		shared.instantiate();
		Ref<RefCounted> second = shared;
		const std::string plain_id = std::to_string(uint64_t(plain->get_instance_id()));
		const std::string shared_id = std::to_string(uint64_t(shared->get_instance_id()));
		check.expect(ObjectDB::get_object_count() == 2, "two live objects");

		ObjectDB::cleanup();

		check.expect(cap.reports().size() == 1, "one report");
		if (!cap.reports().empty()) {
			check.expect(cap.reports()[0].error == "2 ObjectDB instances were leaked at exit (run with `--verbose` for details).", "leak warning: " + cap.reports()[0].error);
			check.expect(cap.reports()[0].type == ERR_HANDLER_WARNING, "leak report is a warning");
		}
		const std::vector<std::string> expected = {
			"Leaked instance: Object:" + plain_id,
			"Leaked instance: RefCounted:" + shared_id + " - Reference count: 2",
			"Hint: Leaked instances typically happen when nodes are removed from the scene tree (with `remove_child()`) but not freed (with `free()` or `queue_free()`).",
		};
		const std::vector<std::string> lines = printed_lines(cap);
		check.expect(lines == expected, "leak lines");
		for (const std::string &line : lines) {
			fprintf(stderr, "printed: %s\n", line.c_str());
		}
		check.expect(ObjectDB::get_object_count() == 0, "table emptied");
		return check.result();
	}()),
			testing::ExitedWithCode(0), "");
}

TEST(ObjectDBDeathTest, CleanupWithOneLeakAndWithoutVerboseOutput) {
	EXPECT_EXIT(std::_Exit([] {
		Checker check;
		ErrorCapture cap;
		OS::get_singleton()->set_verbose_stdout(false);
		Object *leaked = memnew(Object);
		ObjectDB::cleanup();
		check.expect(cap.report_texts() == std::vector<std::string>{ "1 ObjectDB instance was leaked at exit (run with `--verbose` for details)." }, "single leak warning");
		check.expect(cap.printed().empty(), "no details without verbose output");
		cap.clear();

		// A leaked object destroyed after the table is gone is reported, and
		// nothing is read from the freed table.
		memdelete(leaked);
		check.expect(cap.report_texts() == std::vector<std::string>{ "Condition \"object_slots[slot].object != p_object\" is true." }, "late removal report");
		cap.clear();

		// Nothing left: a further cleanup is silent.
		ObjectDB::cleanup();
		check.expect(cap.reports().empty() && cap.printed().empty(), "silent cleanup without leaks");
		return check.result();
	}()),
			testing::ExitedWithCode(0), "");
}

// Object

TEST(Object, NewObjectState) {
	Object *obj = memnew(Object);
	EXPECT_TRUE(obj->can_translate_messages());
	EXPECT_FALSE(obj->is_blocking_signals());
	EXPECT_FALSE(obj->is_queued_for_deletion());
	EXPECT_FALSE(obj->is_ref_counted());
	EXPECT_EQ(obj->get_kind_mask(), 0u);
	EXPECT_EQ(obj->get_class_name(), StringName("Object"));
	EXPECT_EQ(obj->to_string(), String("<Object#") + String::num_uint64(uint64_t(obj->get_instance_id())) + ">");
	memdelete(obj);

	RefCounted *rc = memnew(RefCounted);
	EXPECT_EQ(rc->get_kind_mask(), uint32_t(Object::KIND_REF_COUNTED));
	EXPECT_TRUE(rc->is_ref_counted());
	EXPECT_TRUE(rc->get_instance_id().is_ref_counted());
	Ref<RefCounted> release = rc;
}

TEST(Object, NotificationsRunThroughTheClassChainInOrder) {
	g_events.clear();
	TestLeaf *obj = memnew(TestLeaf);
	EXPECT_EQ(g_events, (std::vector<std::string>{ "base:0", "derived:0" }));

	g_events.clear();
	obj->notification(42);
	obj->notification(43, true);
	EXPECT_EQ(g_events, (std::vector<std::string>{ "base:42", "derived:42", "derived:43", "base:43" }));

	g_events.clear();
	memdelete(obj);
	EXPECT_EQ(g_events, (std::vector<std::string>{ "derived:1", "base:1", "derived:3", "base:3", "late class:TestLeaf", "~derived", "~base class:TestBase" }));
}

TEST(Object, CancelFreeKeepsTheObjectAlive) {
	TestDerived *obj = memnew(TestDerived);
	const ObjectID id = obj->get_instance_id();
	obj->keep_alive = true;

	g_events.clear();
	EXPECT_FALSE(predelete_handler(obj));
	memdelete(obj);
	// Only the predelete notifications ran, twice; no late step, no destructor.
	EXPECT_EQ(g_events, (std::vector<std::string>{ "derived:1", "base:1", "derived:1", "base:1" }));
	EXPECT_EQ(ObjectDB::get_instance(id), obj);
	EXPECT_EQ(obj->get_class_name(), StringName("TestDerived"));

	obj->keep_alive = false;
	memdelete(obj);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST(Object, TypeRecordsNameTheClassAndItsAncestors) {
	TestLeaf *obj = memnew(TestLeaf);
	EXPECT_EQ(obj->get_nrtype(), TestLeaf::get_nrtype_static());
	EXPECT_EQ(obj->get_class_name(), StringName("TestLeaf"));
	EXPECT_TRUE(obj->is_class("TestLeaf"));
	EXPECT_TRUE(obj->is_class("TestBase"));
	EXPECT_TRUE(obj->is_class("Object"));
	EXPECT_FALSE(obj->is_class("RefCounted"));
	EXPECT_EQ(obj->get_save_class_name(), String("TestLeaf"));

	EXPECT_TRUE(obj->is_class_marker(TestLeaf::get_class_marker_static()));
	EXPECT_TRUE(obj->is_class_marker(TestBase::get_class_marker_static()));
	EXPECT_TRUE(obj->is_class_marker(Object::get_class_marker_static()));
	EXPECT_FALSE(obj->is_class_marker(RefCounted::get_class_marker_static()));

	// Creation through the allocator ran the one-time registration of the
	// whole chain, parents first.
	EXPECT_EQ(TestBase::get_nrtype_static()->get_init_state(), NRType::InitState::FROZEN);
	EXPECT_EQ(TestLeaf::get_nrtype_static()->get_init_state(), NRType::InitState::MUTABLE);
	EXPECT_EQ(Object::get_nrtype_static()->get_init_state(), NRType::InitState::FROZEN);
	memdelete(obj);

	// An object built without the allocator has no cached record; the class
	// queries go through the class's own getter.
	TestBase on_stack;
	EXPECT_EQ(on_stack.get_class_name(), StringName("TestBase"));
	EXPECT_EQ(on_stack.to_string(), String("<TestBase#") + String::num_uint64(uint64_t(on_stack.get_instance_id())) + ">");
}

TEST(Object, PropertiesGoThroughTheClassHooks) {
	TestProps *obj = memnew(TestProps);
	bool valid = false;
	obj->set("value", int64_t(5), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(obj->get("value", &valid)), 5);
	EXPECT_TRUE(valid);

	obj->set("missing", int64_t(1), &valid);
	EXPECT_FALSE(valid);
	const Variant missing = obj->get("missing", &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(missing.get_type(), Variant::NIL);

	EXPECT_TRUE(obj->property_can_revert("value"));
	EXPECT_FALSE(obj->property_can_revert("missing"));
	EXPECT_EQ(int64_t(obj->property_get_revert("value")), 7);
	EXPECT_EQ(obj->property_get_revert("missing").get_type(), Variant::NIL);
	memdelete(obj);
}

// Metadata

TEST(ObjectMeta, SetGetRemoveAndList) {
	Object *obj = memnew(Object);
	ErrorCapture cap;

	obj->set_meta("alpha", int64_t(1));
	obj->set_meta("_hidden", int64_t(2));
	obj->set_meta("beta", String("b"));
	EXPECT_TRUE(obj->has_meta("alpha"));
	EXPECT_EQ(int64_t(obj->get_meta("alpha")), 1);
	EXPECT_EQ(int64_t(obj->get_meta("_hidden")), 2);

	// Overwriting keeps the entry's place.
	obj->set_meta("alpha", int64_t(10));
	List<StringName> names;
	obj->get_meta_list(&names);
	std::vector<std::string> listed;
	for (const StringName &name : names) {
		listed.push_back(String(name).to_utf8().get_data());
	}
	EXPECT_EQ(listed, (std::vector<std::string>{ "alpha", "_hidden", "beta" }));
	EXPECT_EQ(int64_t(obj->get_meta("alpha")), 10);

	obj->remove_meta("alpha");
	EXPECT_FALSE(obj->has_meta("alpha"));
	// Removing a missing name, or setting one to Nil, does nothing.
	obj->remove_meta("alpha");
	obj->set_meta("never", Variant());
	EXPECT_FALSE(obj->has_meta("never"));
	EXPECT_TRUE(cap.reports().empty());

	names.clear();
	obj->get_meta_list(&names);
	EXPECT_EQ(names.size(), 2);

	Object *copy = memnew(Object);
	copy->set_meta("own", int64_t(3));
	copy->copy_meta_from(obj);
	names.clear();
	copy->get_meta_list(&names);
	EXPECT_EQ(names.size(), 3);
	EXPECT_EQ(String(copy->get_meta("beta")), String("b"));

	memdelete(copy);
	memdelete(obj);
}

TEST(ObjectMeta, RefusalsReport) {
	Object *obj = memnew(Object);
	ErrorCapture cap;

	obj->set_meta("1abc", int64_t(1));
	EXPECT_FALSE(obj->has_meta("1abc"));
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "set_meta");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"!p_name.operator String().is_valid_ascii_identifier()\" is true.");
	EXPECT_EQ(cap.reports()[0].message, "Invalid metadata identifier: '1abc'.");
	cap.clear();

	EXPECT_EQ(obj->get_meta("absent").get_type(), Variant::NIL);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "get_meta");
	EXPECT_EQ(cap.reports()[0].message, "The object does not have any 'meta' values with the key 'absent'.");
	cap.clear();

	EXPECT_EQ(int64_t(obj->get_meta("absent", int64_t(5))), 5);
	EXPECT_TRUE(cap.reports().empty());

	// An empty list is left as it was.
	List<StringName> names;
	names.push_back("kept");
	obj->get_meta_list(&names);
	EXPECT_EQ(names.size(), 1);
	memdelete(obj);
}

TEST(ObjectMeta, MetadataProperties) {
	Object *obj = memnew(Object);
	bool valid = false;

	// A "metadata/" name that is not stored is settable but not found.
	const Variant bar = obj->get("metadata/bar", &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(bar.get_type(), Variant::NIL);

	obj->set("metadata/foo", int64_t(1), &valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(obj->has_meta("foo"));
	EXPECT_EQ(int64_t(obj->get("metadata/foo", &valid)), 1);
	EXPECT_TRUE(valid);

	// Writes through the property and through set_meta reach the same value.
	obj->set("metadata/foo", int64_t(2));
	EXPECT_EQ(int64_t(obj->get_meta("foo")), 2);
	obj->set_meta("foo", int64_t(3));
	EXPECT_EQ(int64_t(obj->get("metadata/foo")), 3);

	obj->remove_meta("foo");
	obj->get("metadata/foo", &valid);
	EXPECT_FALSE(valid);

	// Many entries: the stored values stay where the property map points.
	for (int i = 0; i < 64; i++) {
		obj->set_meta(StringName(String("m") + String::num_int64(i)), int64_t(i));
	}
	for (int i = 0; i < 64; i++) {
		EXPECT_EQ(int64_t(obj->get(StringName(String("metadata/m") + String::num_int64(i)))), i);
	}
	memdelete(obj);
}
