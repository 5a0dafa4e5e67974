#include "core/object/object.h"

#include "core/object/ref_counted.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One language binding: its token is the address of this record. It makes
// bindings that name the token, logs every callback and can refuse to let
// the object die.
struct BindingOwner {
	std::string name;
	std::vector<std::string> *log = nullptr;
	bool consent = true;
	int serial = 0;

	static void *create(void *p_token, void *p_instance) {
		BindingOwner *self = static_cast<BindingOwner *>(p_token);
		self->serial++;
		self->log->push_back("create " + self->name);
		// A non-null binding that identifies the owner and the call.
		return reinterpret_cast<void *>(uintptr_t(p_instance) + uintptr_t(self->serial));
	}
	static void free(void *p_token, void *, void *) {
		BindingOwner *self = static_cast<BindingOwner *>(p_token);
		self->log->push_back("free " + self->name);
	}
	static uint8_t reference(void *p_token, void *, uint8_t p_reference) {
		BindingOwner *self = static_cast<BindingOwner *>(p_token);
		self->log->push_back(std::string(p_reference ? "up " : "down ") + self->name);
		return self->consent ? 1 : 0;
	}

	InstanceBindingCallbacks callbacks() const {
		InstanceBindingCallbacks c;
		c.create_callback = &create;
		c.free_callback = &free;
		c.reference_callback = &reference;
		return c;
	}
};

} // namespace

TEST(InstanceBindings, CreatedOnDemandOncePerToken) {
	std::vector<std::string> log;
	BindingOwner a{ "a", &log }, b{ "b", &log }, c{ "c", &log }, d{ "d", &log };
	const InstanceBindingCallbacks ca = a.callbacks(), cb = b.callbacks(), cc = c.callbacks();

	Object *object = memnew(Object);
	void *binding_a = object->get_instance_binding(&a, &ca);
	void *binding_b = object->get_instance_binding(&b, &cb);
	void *binding_c = object->get_instance_binding(&c, &cc);
	EXPECT_NE(binding_a, nullptr);
	EXPECT_NE(binding_b, nullptr);
	EXPECT_NE(binding_c, nullptr);
	EXPECT_EQ(log, (std::vector<std::string>{ "create a", "create b", "create c" }));

	// Asking again gives the same binding without a create call; a token
	// asked for without callbacks gets nothing and no record.
	EXPECT_EQ(object->get_instance_binding(&a, &ca), binding_a);
	EXPECT_EQ(object->get_instance_binding(&a, nullptr), binding_a);
	EXPECT_EQ(object->get_instance_binding(&d, nullptr), nullptr);
	EXPECT_FALSE(object->has_instance_binding(&d));
	EXPECT_EQ(log.size(), 3u);

	// Freeing the middle one calls its free callback once and keeps the
	// others in order, as their release at destruction shows.
	object->free_instance_binding(&b);
	object->free_instance_binding(&b);
	EXPECT_FALSE(object->has_instance_binding(&b));
	EXPECT_TRUE(object->has_instance_binding(&c));
	EXPECT_EQ(object->get_instance_binding(&c, nullptr), binding_c);
	memdelete(object);
	EXPECT_EQ(log, (std::vector<std::string>{ "create a", "create b", "create c", "free b", "free a", "free c" }));
}

TEST(InstanceBindings, FirstBindingOfAnExtensionObject) {
	ErrorCapture capture;
	std::vector<std::string> log;
	BindingOwner a{ "a", &log }, b{ "b", &log };
	const InstanceBindingCallbacks ca = a.callbacks(), cb = b.callbacks();
	int first = 0, second = 0;

	Object *object = memnew(Object);
	object->set_instance_binding(&a, &first, &ca);
	EXPECT_EQ(object->get_instance_binding(&a, nullptr), &first);

	object->set_instance_binding(&b, &second, &cb);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr\" is true.");
	EXPECT_EQ(object->get_instance_binding(&a, nullptr), &first);
	EXPECT_FALSE(object->has_instance_binding(&b));

	// Further bindings are made on demand behind the first.
	object->get_instance_binding(&b, &cb);
	memdelete(object);
	EXPECT_EQ(log, (std::vector<std::string>{ "create b", "free a", "free b" }));
}

TEST(InstanceBindings, ReferenceStepsAskEveryBinding) {
	std::vector<std::string> log;
	BindingOwner a{ "a", &log }, b{ "b", &log };
	const InstanceBindingCallbacks ca = a.callbacks(), cb = b.callbacks();

	Ref<RefCounted> counted;
	counted.instantiate();
	counted->get_instance_binding(&a, &ca);
	counted->get_instance_binding(&b, &cb);
	log.clear();

	{
		Ref<RefCounted> second = counted;
		Ref<RefCounted> third = counted;
	}
	// Only the steps between one and two holders are heard.
	EXPECT_EQ(log, (std::vector<std::string>{ "up a", "up b", "down a", "down b" }));

	// One binding that refuses keeps the object; the other is still asked.
	log.clear();
	a.consent = false;
	RefCounted *raw = counted.ptr();
	counted.unref();
	EXPECT_EQ(log, (std::vector<std::string>{ "down a", "down b" }));
	EXPECT_EQ(ObjectDB::get_instance(raw->get_instance_id()), raw);

	log.clear();
	memdelete(raw);
	EXPECT_EQ(log, (std::vector<std::string>{ "free a", "free b" }));
}
