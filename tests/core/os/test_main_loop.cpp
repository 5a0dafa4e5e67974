#include "core/os/main_loop.h"

#include "core/extension/nrextension_class.h"
#include "core/object/class_db.h"
#include "tests/core/object/test_script_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace script_test;

namespace {

class MainLoopTest : public testing::Test {
protected:
	MiniLanguage *language = nullptr;
	Ref<MiniScript> script;
	MainLoop *loop = nullptr;

	void SetUp() override {
		ClassDB::register_class<MainLoop>();
		language = memnew(MiniLanguage);
		script.instantiate();
		script->language = language;
		script->instance_base = "MainLoop";
		loop = memnew(MainLoop);
	}
	void TearDown() override {
		memdelete(loop);
		script.unref();
		memdelete(language);
	}

	MiniScriptInstance *attach_script() {
		loop->set_script(ref_variant(script));
		return static_cast<MiniScriptInstance *>(loop->get_script_instance());
	}
};

// The script methods record their calls in the instance's log.
Variant script_initialize(MiniScriptInstance *p_instance, const Variant **, int p_argcount, Callable::CallError &) {
	p_instance->log.push_back("_initialize " + std::to_string(p_argcount));
	return Variant();
}

Variant script_finalize(MiniScriptInstance *p_instance, const Variant **, int, Callable::CallError &) {
	p_instance->log.push_back("_finalize");
	return Variant();
}

Variant script_process_quits(MiniScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &) {
	EXPECT_EQ(p_argcount, 1);
	EXPECT_EQ(p_args[0]->get_type(), Variant::FLOAT);
	p_instance->log.push_back("_process " + text(String(*p_args[0])));
	return true;
}

} // namespace

TEST_F(MainLoopTest, ClassInterfaceHasTheNotificationsTheSignalAndTheFourVirtualsInOrder) {
	const struct {
		const char *name;
		int64_t value;
	} constants[] = {
		{ "NOTIFICATION_OS_MEMORY_WARNING", 2009 },
		{ "NOTIFICATION_TRANSLATION_CHANGED", 2010 },
		{ "NOTIFICATION_WM_ABOUT", 2011 },
		{ "NOTIFICATION_CRASH", 2012 },
		{ "NOTIFICATION_OS_IME_UPDATE", 2013 },
		{ "NOTIFICATION_APPLICATION_RESUMED", 2014 },
		{ "NOTIFICATION_APPLICATION_PAUSED", 2015 },
		{ "NOTIFICATION_APPLICATION_FOCUS_IN", 2016 },
		{ "NOTIFICATION_APPLICATION_FOCUS_OUT", 2017 },
		{ "NOTIFICATION_TEXT_SERVER_CHANGED", 2018 },
		{ "NOTIFICATION_APPLICATION_PIP_MODE_ENTERED", 2019 },
		{ "NOTIFICATION_APPLICATION_PIP_MODE_EXITED", 2020 },
	};
	for (const auto &constant : constants) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("MainLoop", constant.name, &found), constant.value) << constant.name;
		EXPECT_TRUE(found) << constant.name;
		EXPECT_EQ(ClassDB::get_integer_constant_enum("MainLoop", constant.name, true), StringName()) << constant.name;
	}

	List<MethodInfo> signals;
	ClassDB::get_signal_list("MainLoop", &signals, true);
	ASSERT_EQ(signals.size(), 1);
	const MethodInfo &signal = signals.front()->get();
	EXPECT_EQ(signal.name, "on_request_permissions_result");
	ASSERT_EQ(signal.arguments.size(), 2);
	EXPECT_EQ(signal.arguments[0].name, "permission");
	EXPECT_EQ(signal.arguments[0].type, Variant::STRING);
	EXPECT_EQ(signal.arguments[1].name, "granted");
	EXPECT_EQ(signal.arguments[1].type, Variant::BOOL);

	// Only the four virtuals: no other method is bound.
	List<MethodInfo> methods;
	ClassDB::get_method_list("MainLoop", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &mi : methods) {
		names.push_back(text(mi.name));
		EXPECT_TRUE(mi.flags & METHOD_FLAG_VIRTUAL) << text(mi.name);
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "_initialize", "_physics_process", "_process", "_finalize" }));
	for (const MethodInfo &mi : methods) {
		if (mi.name == "_process" || mi.name == "_physics_process") {
			EXPECT_EQ(mi.return_value.type, Variant::BOOL);
			ASSERT_EQ(mi.arguments.size(), 1);
			EXPECT_EQ(mi.arguments[0].name, "delta");
			EXPECT_EQ(mi.arguments[0].type, Variant::FLOAT);
		} else {
			EXPECT_EQ(mi.return_value.type, Variant::NIL);
			EXPECT_TRUE(mi.arguments.is_empty());
		}
	}
}

TEST_F(MainLoopTest, WithoutScriptOrExtensionTheLoopNeverAsksToQuit) {
	loop->initialize();
	loop->physics_step_begin();
	EXPECT_FALSE(loop->physics_process(1.0 / 60.0));
	loop->physics_step_end();
	EXPECT_FALSE(loop->process(0.016));
	loop->finalize();
	EXPECT_EQ(loop->get_script_instance(), nullptr);
}

TEST_F(MainLoopTest, AScriptProcessStepEndsTheLoopAndFinalizeDetachesTheScript) {
	script->add_method(MethodInfo("_initialize"), script_initialize);
	script->add_method(MethodInfo("_process"), script_process_quits);
	script->add_method(MethodInfo("_finalize"), script_finalize);
	MiniScriptInstance *instance = attach_script();
	ASSERT_NE(instance, nullptr);

	loop->initialize();
	// The script has no _physics_process.
	EXPECT_FALSE(loop->physics_process(0.5));
	EXPECT_TRUE(loop->process(0.25));
	EXPECT_EQ(instance->log, (std::vector<std::string>{ "_initialize 0", "_process 0.25" }));

	int destroyed = 0;
	instance->destroyed = &destroyed;
	loop->finalize();
	EXPECT_EQ(destroyed, 1);
	EXPECT_EQ(loop->get_script_instance(), nullptr);
	EXPECT_EQ(loop->get_script().get_type(), Variant::NIL);
}

namespace {

// A native extension seen from the object: counts its virtual lookups and
// answers only _physics_process, which asks to quit when delta is over 1.
struct FakeExtension {
	std::vector<std::string> lookups;
	std::vector<std::string> calls;
	bool with_data = false;

	static FakeExtension *self;

	static void physics_process(NRExtensionClassInstancePtr, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_ret) {
		const double delta = *static_cast<const double *>(p_args[0]);
		self->calls.push_back("direct " + std::to_string(delta));
		*static_cast<NRExtensionBool *>(r_ret) = delta > 1.0;
	}
	static NRExtensionClassCallVirtual get_virtual2(void *, NRExtensionConstStringNamePtr p_name, uint32_t) {
		const StringName &name = *static_cast<const StringName *>(p_name);
		self->lookups.push_back(text(name));
		return name == StringName("_physics_process") ? &physics_process : nullptr;
	}
	static void *get_virtual_call_data2(void *, NRExtensionConstStringNamePtr p_name, uint32_t p_hash) {
		return reinterpret_cast<void *>(get_virtual2(nullptr, p_name, p_hash));
	}
	static void call_virtual_with_data(NRExtensionClassInstancePtr p_instance, NRExtensionConstStringNamePtr p_name, void *p_data, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_ret) {
		self->calls.push_back("with data " + text(*static_cast<const StringName *>(p_name)));
		reinterpret_cast<NRExtensionClassCallVirtual>(p_data)(p_instance, p_args, r_ret);
	}
};

FakeExtension *FakeExtension::self = nullptr;

} // namespace

TEST_F(MainLoopTest, AnExtensionVirtualIsLookedUpOnceAndAMissingOneIsRemembered) {
	for (bool with_data : { false, true }) {
		SCOPED_TRACE(with_data ? "call with data" : "direct call");
		FakeExtension fake;
		FakeExtension::self = &fake;
		ObjectNRExtension record;
		record.get_virtual2 = &FakeExtension::get_virtual2;
		if (with_data) {
			record.get_virtual_call_data2 = &FakeExtension::get_virtual_call_data2;
			record.call_virtual_with_data = &FakeExtension::call_virtual_with_data;
		}
		int instance_data = 0;
		MainLoop *extended = memnew(MainLoop);
		extended->set_extension(&record, &instance_data);

		for (int frame = 0; frame < 3; frame++) {
			EXPECT_FALSE(extended->process(0.5));
		}
		EXPECT_FALSE(extended->physics_process(0.5));
		EXPECT_TRUE(extended->physics_process(2.0));
		extended->initialize();
		extended->finalize();

		EXPECT_EQ(fake.lookups, (std::vector<std::string>{ "_process", "_physics_process", "_initialize", "_finalize" }));
		if (with_data) {
			EXPECT_EQ(fake.calls, (std::vector<std::string>{ "with data _physics_process", "direct 0.500000", "with data _physics_process", "direct 2.000000" }));
		} else {
			EXPECT_EQ(fake.calls, (std::vector<std::string>{ "direct 0.500000", "direct 2.000000" }));
		}

		extended->set_extension(nullptr, nullptr);
		memdelete(extended);
		FakeExtension::self = nullptr;
	}
}
