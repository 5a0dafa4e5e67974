#include "core/object/nrtype.h"

#include "core/object/method_info.h"
#include "core/object/ref_counted.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> names_of(const Vector<StringName> &p_names) {
	std::vector<std::string> out;
	for (const StringName &name : p_names) {
		out.push_back(String(name).to_utf8().get_data());
	}
	return out;
}

template <typename V>
std::vector<std::string> keys_of(const AHashMap<StringName, V> &p_map) {
	std::vector<std::string> out;
	for (const KeyValue<StringName, V> &E : p_map) {
		out.push_back(String(E.key).to_utf8().get_data());
	}
	return out;
}

class NRTypeTree : public testing::Test {
protected:
	NRType root{ nullptr, StringName("TRoot") };
	NRType child{ &root, StringName("TChild") };
	NRType grandchild{ &child, StringName("TGrandchild") };
};

} // namespace

TEST(NRType, RecordsOfTheEngineClasses) {
	const NRType *object = Object::get_nrtype_static();
	EXPECT_EQ(object->get_super_type(), nullptr);
	EXPECT_TRUE(object->get_super_type_name().is_empty());
	EXPECT_EQ(names_of(object->get_name_hierarchy()), std::vector<std::string>{ "Object" });

	const NRType *weak = WeakRef::get_nrtype_static();
	EXPECT_EQ(weak->get_super_type(), RefCounted::get_nrtype_static());
	EXPECT_EQ(RefCounted::get_nrtype_static()->get_super_type(), object);
	EXPECT_EQ(weak->get_super_type_name(), StringName("RefCounted"));
	EXPECT_EQ(names_of(weak->get_name_hierarchy()), (std::vector<std::string>{ "WeakRef", "RefCounted", "Object" }));

	// Registering a class registers its parents first.
	WeakRef::initialize_class();
	EXPECT_EQ(weak->get_init_state(), NRType::InitState::MUTABLE);
	EXPECT_EQ(RefCounted::get_nrtype_static()->get_init_state(), NRType::InitState::FROZEN);
	WeakRef::initialize_class();
	EXPECT_EQ(weak->get_init_state(), NRType::InitState::MUTABLE);
}

TEST_F(NRTypeTree, ConstantsAndEnumsAreInheritedAtInitialization) {
	ErrorCapture cap;
	EXPECT_EQ(names_of(grandchild.get_name_hierarchy()), (std::vector<std::string>{ "TGrandchild", "TChild", "TRoot" }));

	// Nothing can be bound before initialization.
	root.bind_integer_constant(StringName(), "EARLY", 1, false);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "bind_integer_constant");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"init_state != InitState::MUTABLE\" is true.");
	EXPECT_TRUE(root.get_constant_map(true).is_empty());
	cap.clear();

	root.initialize();
	root.bind_integer_constant("E", "A", 1, false);
	root.bind_integer_constant("E", "B", 2, true);
	root.bind_integer_constant(StringName(), "LOOSE", 3, false);

	const NRType::EnumRecord *e = root.get_constant_enum("B", true);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->name, StringName("E"));
	EXPECT_EQ(keys_of(e->constants), (std::vector<std::string>{ "A", "B" }));
	EXPECT_TRUE(e->is_bitfield);
	EXPECT_EQ(root.get_constant_enum("LOOSE", false), nullptr);
	EXPECT_EQ(keys_of(root.get_constant_map(false)), (std::vector<std::string>{ "A", "B", "LOOSE" }));

	child.initialize();
	EXPECT_EQ(root.get_init_state(), NRType::InitState::FROZEN);
	EXPECT_EQ(child.get_init_state(), NRType::InitState::MUTABLE);
	EXPECT_TRUE(child.get_constant_map(true).is_empty());
	EXPECT_EQ(child.get_constant_enum("A", false), e);
	EXPECT_EQ(child.get_constant_enum("A", true), nullptr);

	// A constant of an ancestor's name is accepted and keeps its place.
	child.bind_integer_constant(StringName(), "B", 20, false);
	child.bind_integer_constant(StringName(), "C", 30, false);
	EXPECT_EQ(keys_of(child.get_constant_map(false)), (std::vector<std::string>{ "A", "B", "LOOSE", "C" }));
	EXPECT_EQ(child.get_constant_map(false)["B"], 20);
	EXPECT_EQ(root.get_constant_map(false)["B"], 2);
	EXPECT_EQ(keys_of(child.get_constant_map(true)), (std::vector<std::string>{ "B", "C" }));

	// An enum of the parent's name is replaced for this class only, in place.
	child.bind_integer_constant("TChild.E", "D", 4, false);
	const NRType::EnumRecord *own = child.get_constant_enum("D", true);
	ASSERT_NE(own, nullptr);
	EXPECT_EQ(own->name, StringName("E"));
	EXPECT_NE(own, e);
	EXPECT_EQ(child.get_enum_map(false)["E"], own);
	EXPECT_EQ(root.get_enum_map(false)["E"], e);
	EXPECT_EQ(keys_of(root.get_enum_map(true)["E"]->constants), (std::vector<std::string>{ "A", "B" }));
	EXPECT_TRUE(cap.reports().empty());

	// The frozen parent refuses.
	root.bind_integer_constant(StringName(), "LATE", 5, false);
	EXPECT_EQ(cap.report_texts(), std::vector<std::string>{ "Condition \"init_state != InitState::MUTABLE\" is true." });
	EXPECT_FALSE(root.get_constant_map(false).has("LATE"));
}

TEST_F(NRTypeTree, RefusedBindings) {
	ErrorCapture cap;
	root.initialize();
	root.bind_integer_constant(StringName(), "ONE", 1, false);
	root.bind_integer_constant(StringName(), "ONE", 11, false);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"self_constant_map.has(p_name)\" is true.");
	EXPECT_EQ(cap.reports()[0].message, "Class 'TRoot' already has constant 'ONE'.");
	EXPECT_EQ(root.get_constant_map(false)["ONE"], 1);
	cap.clear();

	root.initialize();
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "initialize");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"init_state != InitState::UNINITIALIZED\" is true.");
	EXPECT_EQ(root.get_init_state(), NRType::InitState::MUTABLE);
}

// Records change only on the main thread; the other threads' attempts are
// refused before anything else is checked.
TEST_F(NRTypeTree, BindingsFromOtherThreadsAreRefused) {
	ErrorCapture cap;
	root.initialize();
	std::thread([&]() {
		root.bind_integer_constant("E", "OFF_MAIN", 1, false);
		root.add_signal(MethodInfo("off_main"));
		// Refused for the thread even where the state check would refuse too.
		child.bind_integer_constant(StringName(), "EARLY", 2, false);
	}).join();
	ASSERT_EQ(cap.reports().size(), 3u);
	const char *functions[] = { "bind_integer_constant", "add_signal", "bind_integer_constant" };
	for (size_t i = 0; i < 3; i++) {
		EXPECT_EQ(cap.reports()[i].function, functions[i]) << i;
		EXPECT_EQ(cap.reports()[i].error, "Condition \"!Thread::is_main_thread()\" is true.") << i;
	}
	EXPECT_TRUE(root.get_constant_map(false).is_empty());
	EXPECT_TRUE(root.get_enum_map(false).is_empty());
	EXPECT_FALSE(root.get_signal_map(false).has("off_main"));
	cap.clear();

	// The main thread's bindings go through.
	root.bind_integer_constant("E", "ON_MAIN", 1, false);
	root.add_signal(MethodInfo("on_main"));
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_TRUE(root.get_constant_map(false).has("ON_MAIN"));
	EXPECT_TRUE(root.get_signal_map(false).has("on_main"));
}

TEST(NRTypeDeathTest, CleanupDestroysEveryRecordedRecord) {
	EXPECT_EXIT(std::_Exit([] {
		int failures = 0;
		ErrorCapture cap;
		NRType *kept = memnew(NRType(nullptr, StringName("TKept")));
		NRType *already_gone = nullptr;
		NRType::record_static_instance(&kept);
		NRType::record_static_instance(&already_gone);
		NRType::cleanup();
		failures += kept != nullptr;
		failures += cap.report_texts() != std::vector<std::string>{ "NRType in autorelease pool was cleaned up before being auto-released. Ignoring." };
		failures += cap.reports().empty() || cap.reports()[0].function != "cleanup" || cap.reports()[0].type != ERR_HANDLER_WARNING;
		// The pool is emptied: a second cleanup has nothing to report.
		cap.clear();
		NRType::cleanup();
		failures += !cap.reports().empty();
		return failures;
	}()),
			testing::ExitedWithCode(0), "");
}
