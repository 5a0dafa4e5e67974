#include "core/object/class_db.h"
#include "tests/test_utils/death_report.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The guards of the class database: what each operation reports for a class,
// member or argument it cannot use, and that it then changes nothing.

namespace {

class ChecksBase : public Object {
	NRCLASS(ChecksBase, Object);

public:
	int power = 1;
	void set_power(int p_power) { power = p_power; }
	int get_power() const { return power; }

protected:
	static void _bind_methods() {
		const StringName cls("ChecksBase");
		ClassDB::bind_method(make_method_definition("set_power", "power"), &ChecksBase::set_power);
		ClassDB::bind_method(make_method_definition("get_power"), &ChecksBase::get_power);
		ClassDB::add_property(cls, PropertyInfo(Variant::INT, "power"), "set_power", "get_power");
		ClassDB::bind_integer_constant(cls, "Kind", "KIND_A", 0);
		ClassDB::bind_integer_constant(cls, "Kind", "KIND_B", 1);
	}
};

class ChecksMiddle : public ChecksBase {
	NRCLASS(ChecksMiddle, ChecksBase);

public:
	int charge = 0;
	void set_charge(int p_charge) { charge = p_charge; }
	int get_charge() const { return charge; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("set_charge", "charge"), &ChecksMiddle::set_charge);
		ClassDB::bind_method(make_method_definition("get_charge"), &ChecksMiddle::get_charge);
		ClassDB::add_property(StringName("ChecksMiddle"), PropertyInfo(Variant::INT, "charge"), "set_charge", "get_charge");
	}
};

class ChecksLeaf : public ChecksMiddle {
	NRCLASS(ChecksLeaf, ChecksMiddle);
};

class ChecksReplacement : public Object {
	NRCLASS(ChecksReplacement, Object);
};

struct Expected {
	const char *function;
	const char *error;
	const char *message;
};

struct GuardCase {
	const char *name;
	std::function<void()> run;
	Expected report;
};

class ClassDBChecks : public testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<ChecksBase>();
		ClassDB::register_class<ChecksMiddle>();
		ClassDB::register_class<ChecksLeaf>();
		ClassDB::register_class<ChecksReplacement>();
	}
};

std::vector<std::string> names(const List<StringName> &p_list) {
	std::vector<std::string> out;
	for (const StringName &name : p_list) {
		out.push_back(String(name).to_utf8().get_data());
	}
	return out;
}

} // namespace

TEST_F(ClassDBChecks, EachGuardReportsItsOwnTexts) {
	List<StringName> constants;
	constants.push_back("kept");
	List<MethodInfo> virtuals;
	Variant value;
	bool valid = true;

	const GuardCase cases[] = {
		{ "set_method_flags, unknown class", [] { ClassDB::set_method_flags("ChecksNoSuchClass", "get_power", METHOD_FLAG_EDITOR); },
				{ "set_method_flags", "Parameter \"check\" is null.", "" } },
		// Only the class's own methods; an inherited one is not found.
		{ "set_method_flags, inherited method", [] { ClassDB::set_method_flags("ChecksMiddle", "get_power", METHOD_FLAG_EDITOR); },
				{ "set_method_flags", "Condition \"!check->method_map.has(p_method)\" is true.", "" } },
		{ "add_linked_property, unknown class", [] { ClassDB::add_linked_property("ChecksNoSuchClass", "power", "charge"); },
				{ "add_linked_property", "Parameter \"type\" is null.", "Cannot get class \"ChecksNoSuchClass\"." } },
		{ "add_linked_property, unknown property", [] { ClassDB::add_linked_property("ChecksMiddle", "speed", "charge"); },
				{ "add_linked_property", "Condition \"!type->property_map.has(p_property)\" is true.", "" } },
		{ "add_linked_property, unknown linked property", [] { ClassDB::add_linked_property("ChecksMiddle", "charge", "speed"); },
				{ "add_linked_property", "Condition \"!type->property_map.has(p_linked_property)\" is true.", "" } },
		{ "get_enum_constants, unknown class", [&] { ClassDB::get_enum_constants("ChecksNoSuchClass", "Kind", &constants); },
				{ "get_enum_constants", "Parameter \"type\" is null.", "Cannot get class \"ChecksNoSuchClass\"." } },
		{ "get_enum_constants, unknown enum", [&] { ClassDB::get_enum_constants("ChecksBase", "Shape", &constants); },
				{ "get_enum_constants", "Parameter \"enum_info\" is null.", "" } },
		{ "set_property, null object", [&] { EXPECT_FALSE(ClassDB::set_property(nullptr, "power", 1, &valid)); },
				{ "set_property", "Parameter \"p_object\" is null.", "" } },
		{ "get_property, null object", [&] { EXPECT_FALSE(ClassDB::get_property(nullptr, "power", value)); },
				{ "get_property", "Parameter \"p_object\" is null.", "" } },
		{ "get_native_struct_code, unknown structure", [] { EXPECT_TRUE(ClassDB::get_native_struct_code("ChecksNoStruct").is_empty()); },
				{ "get_native_struct_code", "Condition \"!native_structs.has(p_name)\" is true. Returning: String()", "" } },
		{ "get_native_struct_size, unknown structure", [] { EXPECT_EQ(ClassDB::get_native_struct_size("ChecksNoStruct"), 0u); },
				{ "get_native_struct_size", "Condition \"!native_structs.has(p_name)\" is true. Returning: 0", "" } },
		{ "is_class_enabled, unknown class", [] { EXPECT_FALSE(ClassDB::is_class_enabled("ChecksNoSuchClass")); },
				{ "is_class_enabled", "Parameter \"ti\" is null.", "Cannot get class 'ChecksNoSuchClass'." } },
		{ "set_class_enabled, unknown class", [] { ClassDB::set_class_enabled("ChecksNoSuchClass", false); },
				{ "set_class_enabled", "Condition \"!classes.has(p_class)\" is true.", "Request for nonexistent class 'ChecksNoSuchClass'." } },
		{ "add_class_dependency, unknown class", [] { ClassDB::add_class_dependency("ChecksNoSuchClass", "ChecksBase"); },
				{ "add_class_dependency", "Condition \"!classes.has(p_class)\" is true.", "Request for nonexistent class 'ChecksNoSuchClass'." } },
		{ "add_virtual_compatibility_method, unknown class", [] { ClassDB::add_virtual_compatibility_method("ChecksNoSuchClass", MethodInfo("_v")); },
				{ "add_virtual_compatibility_method", "Condition \"!classes.has(p_class)\" is true.", "Request for nonexistent class 'ChecksNoSuchClass'." } },
		{ "get_virtual_methods, unknown class", [&] { ClassDB::get_virtual_methods("ChecksNoSuchClass", &virtuals); },
				{ "get_virtual_methods", "Condition \"!classes.has(p_class)\" is true.", "Request for nonexistent class 'ChecksNoSuchClass'." } },
		{ "bind_methodfi, null bind", [] { EXPECT_EQ(ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, nullptr, false, MethodDefinition("nothing"), nullptr, 0), nullptr); },
				{ "bind_methodfi", "Parameter \"p_bind\" is null.", "" } },
	};

	for (const GuardCase &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture cap;
		c.run();
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, c.report.function);
		EXPECT_EQ(cap.reports()[0].error, c.report.error);
		EXPECT_EQ(cap.reports()[0].message, c.report.message);
	}

	// Nothing changed: the lists are as they were, the flags untouched,
	// nothing linked.
	EXPECT_EQ(names(constants), std::vector<std::string>{ "kept" });
	EXPECT_TRUE(virtuals.is_empty());
	EXPECT_EQ(ClassDB::get_method("ChecksMiddle", "get_power")->get_hint_flags(), uint32_t(METHOD_FLAGS_DEFAULT));
	List<StringName> linked;
	ClassDB::get_linked_properties_info("ChecksMiddle", "charge", &linked);
	EXPECT_TRUE(linked.is_empty());
	EXPECT_FALSE(ClassDB::class_exists("ChecksNoSuchClass"));
}

TEST_F(ClassDBChecks, EnumConstantsAreListedWithOrWithoutInheritance) {
	List<StringName> inherited;
	ClassDB::get_enum_constants("ChecksLeaf", "Kind", &inherited);
	EXPECT_EQ(names(inherited), (std::vector<std::string>{ "KIND_A", "KIND_B" }));

	// The leaf's own table has no such enum.
	ErrorCapture cap;
	List<StringName> own;
	ClassDB::get_enum_constants("ChecksLeaf", "Kind", &own, true);
	EXPECT_TRUE(own.is_empty());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Parameter \"enum_info\" is null.");
}

TEST_F(ClassDBChecks, AccessorNamesAreFoundUpTheClassChainWithoutReports) {
	ErrorCapture cap;
	// Declared by the grandparent.
	EXPECT_EQ(ClassDB::class_get_property_setter("ChecksLeaf", "power"), StringName("set_power"));
	EXPECT_EQ(ClassDB::class_get_property_getter("ChecksLeaf", "power"), StringName("get_power"));
	EXPECT_EQ(ClassDB::class_get_property_setter("ChecksLeaf", "charge"), StringName("set_charge"));
	EXPECT_EQ(ClassDB::class_get_property_getter("ChecksMiddle", "charge"), StringName("get_charge"));
	// Not declared anywhere, or declared only below the class asked.
	EXPECT_EQ(ClassDB::class_get_property_setter("ChecksLeaf", "speed"), StringName());
	EXPECT_EQ(ClassDB::class_get_property_getter("ChecksBase", "charge"), StringName());
	EXPECT_EQ(ClassDB::class_get_property_setter("ChecksNoSuchClass", "power"), StringName());
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(ClassDBChecks, ACompatibilityNameLeadingToADisabledClassIsRefused) {
	ClassDB::add_compatibility_class("ChecksRetiredName", "ChecksReplacement");
	Object *made = ClassDB::instantiate("ChecksRetiredName");
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->get_class_name(), StringName("ChecksReplacement"));
	memdelete(made);

	// The replacing class is taken whatever its state, and then refused.
	ClassDB::set_class_enabled("ChecksReplacement", false);
	ErrorCapture cap;
	EXPECT_EQ(ClassDB::instantiate("ChecksRetiredName"), nullptr);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "_instantiate_internal");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"ti->disabled\" is true. Returning: nullptr");
	EXPECT_EQ(cap.reports()[0].message, "Class 'ChecksRetiredName' is disabled.");
	// A renamed class reports the state of its replacement.
	EXPECT_FALSE(ClassDB::is_class_enabled("ChecksRetiredName"));
	ClassDB::set_class_enabled("ChecksReplacement", true);
	EXPECT_TRUE(ClassDB::is_class_enabled("ChecksRetiredName"));
}

TEST(ClassDBChecksDeathTest, WritingWhileHoldingTheReadLockStopsTheProcess) {
	ClassDB::register_class<ChecksBase>();
	EXPECT_DEATH(
			{
				DeathReport report;
				ClassDB::Lock read(ClassDB::Lock::READ);
				ClassDB::add_signal("ChecksBase", MethodInfo("late"));
			},
			DeathReport::line("Lock", "FATAL: Method/function failed.", "Lock can't be upgraded from read to write."));
}
