#include "core/config/engine.h"
#include "core/extension/nrextension_class.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "tests/core/extension/extension_class_kit.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>

// Runtime classes of a native extension must not run their code while the
// editor edits a scene: instantiated there, they are placeholders.

namespace {

struct MoverLibrary {
	StringName class_name;
	StringName parent_name;
	int created = 0;
	int code_runs = 0;
};

MoverLibrary *mover_library = nullptr;

struct MoverInstance {
	int64_t speed = 5;
};

NRExtensionObjectPtr mover_create(void *, NRExtensionBool) {
	mover_library->created++;
	return ExtensionClassKit::construct(mover_library->parent_name, mover_library->class_name, new MoverInstance);
}

void mover_free(void *, NRExtensionClassInstancePtr p_instance) {
	delete static_cast<MoverInstance *>(p_instance);
}

void set_speed_call(void *, NRExtensionClassInstancePtr p_instance, const NRExtensionConstVariantPtr *p_args, NRExtensionInt, NRExtensionVariantPtr, NRExtensionCallError *) {
	mover_library->code_runs++;
	static_cast<MoverInstance *>(p_instance)->speed = static_cast<const Variant *>(p_args[0])->operator int64_t();
}

void set_speed_ptrcall(void *, NRExtensionClassInstancePtr p_instance, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr) {
	mover_library->code_runs++;
	static_cast<MoverInstance *>(p_instance)->speed = *static_cast<const int64_t *>(p_args[0]);
}

void get_speed_call(void *, NRExtensionClassInstancePtr p_instance, const NRExtensionConstVariantPtr *, NRExtensionInt, NRExtensionVariantPtr r_ret, NRExtensionCallError *) {
	mover_library->code_runs++;
	*static_cast<Variant *>(r_ret) = static_cast<MoverInstance *>(p_instance)->speed;
}

void get_speed_ptrcall(void *, NRExtensionClassInstancePtr p_instance, const NRExtensionConstTypePtr *, NRExtensionTypePtr r_ret) {
	mover_library->code_runs++;
	*static_cast<int64_t *>(r_ret) = static_cast<MoverInstance *>(p_instance)->speed;
}

class ClassDBPlaceholders : public ::testing::Test {
protected:
	MoverLibrary lib;
	ExtensionClassKit *kit = nullptr;

	void SetUp() override {
		ClassDB::register_class<RefCounted>();
		mover_library = &lib;
		kit = new ExtensionClassKit;
	}

	void TearDown() override {
		delete kit;
		mover_library = nullptr;
	}

	void register_mover(const char *p_class, bool p_runtime) {
		lib.class_name = p_class;
		lib.parent_name = "RefCounted";
		NRExtensionClassCreationInfo6 info = {};
		info.is_exposed = true;
		info.is_runtime = p_runtime;
		info.create_instance_func = &mover_create;
		info.free_instance_func = &mover_free;
		ASSERT_TRUE(kit->register_class(lib.class_name, lib.parent_name, info));
		kit->register_int_method(lib.class_name, "set_speed", &set_speed_call, &set_speed_ptrcall, 1, false);
		kit->register_int_method(lib.class_name, "get_speed", &get_speed_call, &get_speed_ptrcall, 0, true);
		kit->register_int_property(lib.class_name, "speed", "set_speed", "get_speed");
	}
};

} // namespace

TEST_F(ClassDBPlaceholders, EditorGetsAPlaceholderThatKeepsPropertyValues) {
	register_mover("ExtPhMover", true);
	Engine engine;
	engine.set_editor_hint(true);

	Ref<RefCounted> holder(static_cast<RefCounted *>(ClassDB::instantiate("ExtPhMover")));
	ASSERT_TRUE(holder.is_valid());
	Object *object = holder.ptr();
	EXPECT_EQ(lib.created, 0);
	EXPECT_TRUE(object->is_extension_placeholder());
	EXPECT_EQ(object->get_class_name(), StringName("ExtPhMover"));
	EXPECT_TRUE(object->is_class("RefCounted"));

	ObjectNRExtension *record = ClassDB::get_placeholder_extension("ExtPhMover");
	ASSERT_NE(record, nullptr);
	EXPECT_EQ(object->get_extension(), record);
	EXPECT_TRUE(record->is_placeholder);
	EXPECT_TRUE(record->is_runtime);
	EXPECT_EQ(record->class_name, StringName("ExtPhMover"));
	EXPECT_EQ(record->parent_class_name, StringName("RefCounted"));
	// One record per class.
	EXPECT_EQ(ClassDB::get_placeholder_extension("ExtPhMover"), record);

	// A value set for a property of the class is kept, without the setter.
	object->set("speed", 42);
	bool valid = false;
	EXPECT_EQ(object->get("speed", &valid).operator int64_t(), 42);
	EXPECT_TRUE(valid);
	EXPECT_EQ(lib.code_runs, 0);

	// A property nobody registered is not kept.
	object->set("unknown", 1);
	valid = true;
	object->get("unknown", &valid);
	EXPECT_FALSE(valid);

	// The class's methods refuse to run on it.
	{
		ErrorCapture cap;
		Callable::CallError ce;
		object->callp("get_speed", nullptr, 0, ce);
		EXPECT_EQ(lib.code_runs, 0);
		ASSERT_FALSE(cap.reports().empty());
		EXPECT_EQ(cap.reports()[0].message, "Cannot call NRExtension method bind 'get_speed' on placeholder instance.");
	}

	// A property not set yet reads as the class default, which comes from a
	// real instance made outside the placeholder.
	Ref<RefCounted> fresh(static_cast<RefCounted *>(ClassDB::instantiate("ExtPhMover")));
	ASSERT_TRUE(fresh.is_valid());
	EXPECT_EQ(fresh->get("speed", &valid).operator int64_t(), 5);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->get("speed").operator int64_t(), 42);
}

TEST_F(ClassDBPlaceholders, RealInstancesWhereTheClassMustRun) {
	register_mover("ExtPhReal", true);
	{
		// Outside the editor a runtime class is itself.
		Ref<RefCounted> outside(static_cast<RefCounted *>(ClassDB::instantiate("ExtPhReal")));
		ASSERT_TRUE(outside.is_valid());
		EXPECT_FALSE(outside->is_extension_placeholder());
		EXPECT_EQ(lib.created, 1);
	}

	Engine engine;
	engine.set_editor_hint(true);
	Ref<RefCounted> real(static_cast<RefCounted *>(ClassDB::instantiate_no_placeholders("ExtPhReal")));
	ASSERT_TRUE(real.is_valid());
	EXPECT_FALSE(real->is_extension_placeholder());
	EXPECT_EQ(lib.created, 2);
	real->set("speed", 9);
	EXPECT_EQ(static_cast<MoverInstance *>(real->get_extension_instance())->speed, 9);
	EXPECT_GT(lib.code_runs, 0);

	// A class that is not a runtime class is real in the editor too, and
	// none of its properties counts as a runtime property.
	register_mover("ExtPhPlain", false);
	EXPECT_TRUE(ClassDB::has_runtime_property("ExtPhReal", "speed"));
	EXPECT_FALSE(ClassDB::has_runtime_property("ExtPhReal", "unknown"));
	EXPECT_FALSE(ClassDB::has_runtime_property("ExtPhPlain", "speed"));
	Ref<RefCounted> plain(static_cast<RefCounted *>(ClassDB::instantiate("ExtPhPlain")));
	ASSERT_TRUE(plain.is_valid());
	EXPECT_FALSE(plain->is_extension_placeholder());
}

TEST_F(ClassDBPlaceholders, RecordIsDroppedWithItsClass) {
	register_mover("ExtPhGone", true);
	{
		ErrorCapture cap;
		EXPECT_EQ(ClassDB::get_placeholder_extension("ExtPhNothing"), nullptr);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].message, "Cannot get class 'ExtPhNothing'.");
	}
	ASSERT_NE(ClassDB::get_placeholder_extension("ExtPhGone"), nullptr);
	EXPECT_TRUE(ClassDB::placeholder_extensions.has("ExtPhGone"));
	auto unregister = ExtensionClassKit::get<NRExtensionInterfaceClassdbUnregisterExtensionClass>("classdb_unregister_extension_class");
	const StringName name("ExtPhGone");
	{
		// Unregistering also asks the editor's help to forget the class,
		// which no test has.
		ErrorCapture quiet;
		unregister(kit->extension.ptr(), &name);
	}
	kit->registered.clear();
	EXPECT_FALSE(ClassDB::placeholder_extensions.has("ExtPhGone"));
}
