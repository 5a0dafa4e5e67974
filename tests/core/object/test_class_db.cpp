#include "core/object/class_db.h"

#include "core/config/engine.h"
#include "core/object/ref_counted.h"
#include "tests/test_utils/death_report.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// A small class tree that binds one of each kind of member:
// CDBBase <- CDBDerived <- CDBLeaf, plus classes registered as abstract,
// internal and reference-counted.

class CDBBase : public Object {
	NRCLASS(CDBBase, Object);

public:
	static inline int constructed = 0;

	enum Mode {
		MODE_A = 0,
		MODE_B = 5,
	};

	int speed = 3;
	int slots[2] = { 0, 0 };
	bool postinitialized = false;
	Callable::CallError self_free_error;

	void set_speed(int p_speed) { speed = p_speed; }
	int get_speed() const { return speed; }
	int add(int p_a, int p_b) const { return p_a + p_b; }
	int add_legacy(int p_a) const { return p_a * 100; }
	void set_slot(int p_index, int p_value) { slots[p_index] = p_value; }
	int get_slot(int p_index) const { return slots[p_index]; }
	String get_label() const { return "base"; }
	void try_free_self() { callp("free", nullptr, 0, self_free_error); }
	Variant sum_all(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		int64_t sum = 0;
		for (int i = 0; i < p_argcount; i++) {
			sum += int64_t(*p_args[i]);
		}
		return sum;
	}

	CDBBase() { constructed++; }

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_POSTINITIALIZE) {
			postinitialized = true;
		}
	}

	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("set_speed", "speed"), &CDBBase::set_speed);
		ClassDB::bind_method(make_method_definition("get_speed"), &CDBBase::get_speed);
		ClassDB::bind_method(make_method_definition("add", "a", "b"), &CDBBase::add, 10);
		ClassDB::bind_compatibility_method(make_method_definition("add", "a"), &CDBBase::add_legacy);
		ClassDB::bind_method(make_method_definition("set_slot", "index", "value"), &CDBBase::set_slot);
		ClassDB::bind_method(make_method_definition("get_slot", "index"), &CDBBase::get_slot);
		ClassDB::bind_method(make_method_definition("get_label"), &CDBBase::get_label);
		ClassDB::bind_method(make_method_definition("try_free_self"), &CDBBase::try_free_self);
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "sum_all", &CDBBase::sum_all);

		ClassDB::add_property(StringName("CDBBase"), PropertyInfo(Variant::INT, "speed"), "set_speed", "get_speed");
		ClassDB::add_property_group(StringName("CDBBase"), "Slots", "slot_");
		ClassDB::add_property(StringName("CDBBase"), PropertyInfo(Variant::INT, "slot_0"), "set_slot", "get_slot", 0);
		ClassDB::add_property(StringName("CDBBase"), PropertyInfo(Variant::INT, "slot_1"), "set_slot", "get_slot", 1);
		ClassDB::add_property(StringName("CDBBase"), PropertyInfo(Variant::STRING, "label", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "", "get_label");

		ClassDB::bind_integer_constant(StringName("CDBBase"), "Mode", "MODE_A", MODE_A);
		ClassDB::bind_integer_constant(StringName("CDBBase"), "Mode", "MODE_B", MODE_B);
		ClassDB::bind_integer_constant(StringName("CDBBase"), "Flags", "FLAG_X", 4, true);
		ClassDB::bind_integer_constant(StringName("CDBBase"), StringName(), "LOOSE", 7);

		ClassDB::add_signal(StringName("CDBBase"), MethodInfo("speed_changed", PropertyInfo(Variant::INT, "speed")));
		ClassDB::add_virtual_method(StringName("CDBBase"), MethodInfo(Variant::INT, "_compute", PropertyInfo(Variant::INT, "")), true, { "x" });
	}
};

class CDBDerived : public CDBBase {
	NRCLASS(CDBDerived, CDBBase);

public:
	int twice(int p_value) const { return p_value * 2; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("twice", "value"), &CDBDerived::twice);
		ClassDB::add_signal(StringName("CDBDerived"), MethodInfo("doubled"));
		ClassDB::bind_integer_constant(StringName("CDBDerived"), StringName(), "DERIVED_ONLY", 1);
	}
};

class CDBLeaf : public CDBDerived {
	NRCLASS(CDBLeaf, CDBDerived);

public:
	int leaf_only() const { return 1; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("leaf_only"), &CDBLeaf::leaf_only);
	}
};

class CDBAbstract : public Object {
	NRCLASS(CDBAbstract, Object);

public:
	static inline int constructed = 0;
	CDBAbstract() { constructed++; }
};

class CDBInternal : public Object {
	NRCLASS(CDBInternal, Object);
};

class CDBCounted : public RefCounted {
	NRCLASS(CDBCounted, RefCounted);
};

class CDBEditorOnly : public Object {
	NRCLASS(CDBEditorOnly, Object);
};

namespace {

std::vector<std::string> texts(const List<StringName> &p_names) {
	std::vector<std::string> out;
	for (const StringName &name : p_names) {
		out.push_back(String(name).to_utf8().get_data());
	}
	return out;
}

std::vector<std::string> texts(const List<String> &p_names) {
	std::vector<std::string> out;
	for (const String &name : p_names) {
		out.push_back(name.to_utf8().get_data());
	}
	return out;
}

std::vector<std::string> method_names(const List<MethodInfo> &p_methods) {
	std::vector<std::string> out;
	for (const MethodInfo &mi : p_methods) {
		out.push_back(mi.name.to_utf8().get_data());
	}
	return out;
}

std::string text(const String &p_text) {
	return p_text.to_utf8().get_data();
}

bool contains(const LocalVector<StringName> &p_names, const char *p_name) {
	for (const StringName &name : p_names) {
		if (name == StringName(p_name)) {
			return true;
		}
	}
	return false;
}

// Registers the fixture classes; every test calls it, so none depends on
// another having run first.
void register_fixture_classes() {
	ClassDB::register_class<CDBBase>();
	ClassDB::register_class<CDBDerived>();
	ClassDB::register_class<CDBLeaf>();
	ClassDB::register_abstract_class<CDBAbstract>();
	ClassDB::register_internal_class<CDBInternal>();
	ClassDB::register_class<CDBCounted>();
}

// A type record that lives until the database's cleanup, for classes that
// tests add to the database directly.
NRType *make_static_record(NRType **p_slot, NRType *p_parent, const char *p_name) {
	if (*p_slot == nullptr) {
		*p_slot = memnew(NRType(p_parent, StringName(p_name)));
		NRType::record_static_instance(p_slot);
	}
	return *p_slot;
}

class ClassDBTest : public testing::Test {
protected:
	void SetUp() override { register_fixture_classes(); }
};

} // namespace

// Registration and class queries.

TEST_F(ClassDBTest, ClassesRegisterOnceParentFirstWithTheirRecords) {
	ErrorCapture cap;
	CDBLeaf::initialize_class();
	ClassDB::register_class<CDBLeaf>();
	EXPECT_TRUE(cap.reports().empty());

	EXPECT_TRUE(ClassDB::class_exists("Object"));
	EXPECT_TRUE(ClassDB::class_exists("CDBLeaf"));
	EXPECT_FALSE(ClassDB::class_exists("CDBNoSuchClass"));
	EXPECT_EQ(ClassDB::get_nrtype("CDBDerived"), CDBDerived::get_nrtype_static());
	EXPECT_EQ(ClassDB::get_api_type("CDBLeaf"), ClassDB::API_CORE);

	EXPECT_EQ(ClassDB::get_parent_class("CDBLeaf"), StringName("CDBDerived"));
	EXPECT_EQ(ClassDB::get_parent_class_nocheck("Object"), StringName());
	EXPECT_EQ(ClassDB::get_parent_class_nocheck("CDBNoSuchClass"), StringName());

	Vector<StringName> chain;
	ClassDB::get_inheritance_chain_nocheck("CDBLeaf", chain);
	ASSERT_EQ(chain.size(), 4);
	EXPECT_EQ(chain[0], StringName("CDBLeaf"));
	EXPECT_EQ(chain[3], StringName("Object"));

	EXPECT_TRUE(ClassDB::is_parent_class("CDBLeaf", "CDBBase"));
	EXPECT_TRUE(ClassDB::is_parent_class("CDBLeaf", "CDBLeaf"));
	EXPECT_FALSE(ClassDB::is_parent_class("CDBBase", "CDBLeaf"));
	EXPECT_FALSE(ClassDB::is_parent_class("CDBNoSuchClass", "Object"));

	LocalVector<StringName> inheriters;
	ClassDB::get_inheriters_from_class("CDBBase", inheriters);
	EXPECT_TRUE(contains(inheriters, "CDBDerived"));
	EXPECT_TRUE(contains(inheriters, "CDBLeaf"));
	EXPECT_FALSE(contains(inheriters, "CDBBase"));
	EXPECT_FALSE(contains(inheriters, "CDBAbstract"));

	List<StringName> direct;
	ClassDB::get_direct_inheriters_from_class("CDBBase", &direct);
	EXPECT_EQ(texts(direct), std::vector<std::string>{ "CDBDerived" });

	LocalVector<StringName> all;
	ClassDB::get_class_list(all);
	for (uint32_t i = 1; i < all.size(); i++) {
		EXPECT_TRUE(String(all[i - 1]) < String(all[i])) << text(all[i - 1]) << " before " << text(all[i]);
	}
	EXPECT_TRUE(contains(all, "CDBLeaf"));
}

TEST_F(ClassDBTest, UnknownClassesAreReportedByTheQueries) {
	ErrorCapture cap;
	EXPECT_EQ(ClassDB::get_parent_class("CDBNoSuchClass"), StringName());
	EXPECT_EQ(ClassDB::get_api_type("CDBNoSuchClass"), ClassDB::API_NONE);
	EXPECT_FALSE(ClassDB::is_class_exposed("CDBNoSuchClass"));
	EXPECT_EQ(ClassDB::get_nrtype("CDBNoSuchClass"), nullptr);
	EXPECT_FALSE(ClassDB::can_instantiate("CDBNoSuchClass"));

	ASSERT_EQ(cap.reports().size(), 5u);
	EXPECT_EQ(cap.reports()[0].function, "_get_parent_class");
	EXPECT_EQ(cap.reports()[0].error, "Parameter \"ti\" is null.");
	EXPECT_EQ(cap.reports()[0].message, "Cannot get class 'CDBNoSuchClass'.");
	EXPECT_EQ(cap.reports()[1].message, "Cannot get class 'CDBNoSuchClass'.");
	EXPECT_EQ(cap.reports()[2].message, "Cannot get class 'CDBNoSuchClass'.");
	EXPECT_EQ(cap.reports()[3].function, "get_nrtype");
	EXPECT_EQ(cap.reports()[3].error, "Parameter \"type\" is null.");
	EXPECT_EQ(cap.reports()[4].error, "Method/function failed. Returning: false");
	EXPECT_EQ(cap.reports()[4].message, "Cannot get class 'CDBNoSuchClass'.");
}

TEST_F(ClassDBTest, AddingAClassTwiceOrUnderAMissingParentIsReported) {
	static NRType *ghost_parent = nullptr;
	static NRType *orphan = nullptr;
	make_static_record(&ghost_parent, nullptr, "CDBGhostParent");
	make_static_record(&orphan, ghost_parent, "CDBOrphan");

	ErrorCapture cap;
	if (!ClassDB::class_exists("CDBOrphan")) {
		ClassDB::_add_class(orphan, ghost_parent);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "_add_class");
		EXPECT_EQ(cap.reports()[0].error, "Condition \"!classes.has(ti.nrtype->get_super_type_name())\" is true.");
		cap.clear();
	}
	// Registered, but without a parent link: nothing is inherited.
	EXPECT_TRUE(ClassDB::class_exists("CDBOrphan"));
	EXPECT_FALSE(ClassDB::is_parent_class("CDBGhostParent", "Object"));

	ClassDB::_add_class(CDBBase::get_nrtype_static(), Object::get_nrtype_static());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"classes.has(name)\" is true.");
	EXPECT_EQ(cap.reports()[0].message, "Class 'CDBBase' already exists.");
	// The first registration is untouched.
	EXPECT_TRUE(ClassDB::has_method("CDBBase", "get_speed"));
}

TEST(ClassDBApi, ClassesTakeTheCurrentApi) {
	static NRType *editor_record = nullptr;
	make_static_record(&editor_record, nullptr, "CDBEditorApiRecord");
	if (!ClassDB::class_exists("CDBEditorApiRecord")) {
		ClassDB::set_current_api(ClassDB::API_EDITOR);
		ClassDB::_add_class(editor_record, nullptr);
		ClassDB::set_current_api(ClassDB::API_CORE);
	}
	EXPECT_EQ(ClassDB::get_current_api(), ClassDB::API_CORE);
	EXPECT_EQ(ClassDB::get_api_type("CDBEditorApiRecord"), ClassDB::API_EDITOR);
}

// Methods.

TEST_F(ClassDBTest, MethodListsFollowBindingOrderAndSkipPropertyAccessors) {
	List<MethodInfo> own;
	ClassDB::get_method_list("CDBBase", &own, true);
	EXPECT_EQ(method_names(own), (std::vector<std::string>{ "_compute", "set_speed", "get_speed", "add", "set_slot", "get_slot", "get_label", "try_free_self", "sum_all" }));

	// The accessors of plain properties go; those of indexed ones stay.
	List<MethodInfo> without_accessors;
	ClassDB::get_method_list("CDBBase", &without_accessors, true, true);
	EXPECT_EQ(method_names(without_accessors), (std::vector<std::string>{ "_compute", "add", "set_slot", "get_slot", "try_free_self", "sum_all" }));

	// Object's own methods close every inherited list.
	List<MethodInfo> object_methods;
	ClassDB::get_method_list("Object", &object_methods, true);
	const std::vector<std::string> object_names = method_names(object_methods);

	List<MethodInfo> inherited;
	ClassDB::get_method_list("CDBLeaf", &inherited);
	std::vector<std::string> expected_inherited = { "leaf_only", "twice", "_compute", "set_speed", "get_speed", "add", "set_slot", "get_slot", "get_label", "try_free_self", "sum_all" };
	expected_inherited.insert(expected_inherited.end(), object_names.begin(), object_names.end());
	EXPECT_EQ(method_names(inherited), expected_inherited);

	// A disabled class contributes nothing; its ancestors still do.
	ClassDB::set_class_enabled("CDBDerived", false);
	List<MethodInfo> skipping;
	ClassDB::get_method_list("CDBLeaf", &skipping);
	ClassDB::set_class_enabled("CDBDerived", true);
	std::vector<std::string> expected_skipping = { "leaf_only", "_compute", "set_speed", "get_speed", "add", "set_slot", "get_slot", "get_label", "try_free_self", "sum_all" };
	expected_skipping.insert(expected_skipping.end(), object_names.begin(), object_names.end());
	EXPECT_EQ(method_names(skipping), expected_skipping);
}

TEST_F(ClassDBTest, MethodDescriptionsComeFromTheBinds) {
	MethodInfo add;
	ASSERT_TRUE(ClassDB::get_method_info("CDBLeaf", "add", &add));
	EXPECT_EQ(text(add.name), "add");
	ASSERT_EQ(add.arguments.size(), 2);
	EXPECT_EQ(text(add.arguments[0].name), "a");
	EXPECT_EQ(text(add.arguments[1].name), "b");
	EXPECT_EQ(add.arguments[1].type, Variant::INT);
	EXPECT_EQ(add.return_value.type, Variant::INT);
	EXPECT_EQ(add.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
	ASSERT_EQ(add.default_arguments.size(), 1);
	EXPECT_EQ(int(add.default_arguments[0]), 10);
	EXPECT_EQ(add.id, ClassDB::get_method("CDBBase", "add")->get_method_id());

	// Virtual methods answer with their description, flagged virtual and
	// with the argument names given at registration.
	MethodInfo compute;
	ASSERT_TRUE(ClassDB::get_method_info("CDBBase", "_compute", &compute));
	EXPECT_EQ(compute.flags & METHOD_FLAG_VIRTUAL, uint32_t(METHOD_FLAG_VIRTUAL));
	ASSERT_EQ(compute.arguments.size(), 1);
	EXPECT_EQ(text(compute.arguments[0].name), "x");

	EXPECT_FALSE(ClassDB::get_method_info("CDBLeaf", "add", nullptr, true));
	EXPECT_TRUE(ClassDB::has_method("CDBLeaf", "add"));
	EXPECT_FALSE(ClassDB::has_method("CDBLeaf", "add", true));
	EXPECT_FALSE(ClassDB::has_method("CDBNoSuchClass", "add"));

	bool valid = false;
	EXPECT_EQ(ClassDB::get_method_argument_count("CDBLeaf", "set_slot", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_method_argument_count("CDBLeaf", "missing", &valid), 0);
	EXPECT_FALSE(valid);

	List<MethodInfo> virtuals;
	ClassDB::get_virtual_methods("CDBLeaf", &virtuals);
	// Object's script-overridable methods follow the class's own.
	List<MethodInfo> object_virtuals;
	ClassDB::get_virtual_methods("Object", &object_virtuals, true);
	std::vector<std::string> expected_virtuals = { "_compute" };
	const std::vector<std::string> object_virtual_names = method_names(object_virtuals);
	expected_virtuals.insert(expected_virtuals.end(), object_virtual_names.begin(), object_virtual_names.end());
	EXPECT_EQ(method_names(virtuals), expected_virtuals);
}

TEST_F(ClassDBTest, CompatibilityBindsAreFoundOnlyByTheirHash) {
	MethodBind *current = ClassDB::get_method("CDBBase", "add");
	ASSERT_NE(current, nullptr);
	const Vector<uint32_t> legacy = ClassDB::get_method_compatibility_hashes("CDBLeaf", "add");
	ASSERT_EQ(legacy.size(), 1);
	EXPECT_NE(legacy[0], current->get_hash());

	bool exists = false;
	bool deprecated = false;
	MethodBind *found = ClassDB::get_method_with_compatibility("CDBLeaf", "add", current->get_hash(), &exists, &deprecated);
	EXPECT_EQ(found, current);
	EXPECT_TRUE(exists);
	EXPECT_FALSE(deprecated);

	found = ClassDB::get_method_with_compatibility("CDBLeaf", "add", legacy[0], &exists, &deprecated);
	ASSERT_NE(found, nullptr);
	EXPECT_NE(found, current);
	EXPECT_TRUE(deprecated);
	const int arg = 3;
	const Variant varg = arg;
	const Variant *args[1] = { &varg };
	Callable::CallError ce;
	CDBBase object;
	EXPECT_EQ(int(found->call(&object, args, 1, ce)), 300);

	// A hash no bind has, even one that equals a bind's in its low 32 bits.
	exists = false;
	deprecated = false;
	EXPECT_EQ(ClassDB::get_method_with_compatibility("CDBLeaf", "add", uint64_t(current->get_hash()) | (uint64_t(1) << 32), &exists, &deprecated), nullptr);
	EXPECT_TRUE(exists);
	EXPECT_FALSE(deprecated);
	exists = true;
	EXPECT_EQ(ClassDB::get_method_with_compatibility("CDBLeaf", "nothing", 0, &exists), nullptr);
	EXPECT_TRUE(exists); // Left as it was: the flag is only ever set.
}

TEST_F(ClassDBTest, RejectedBindsAreReportedAndDestroyed) {
	struct Case {
		const char *what;
		std::string function;
		std::string error;
		std::string message;
	};
	const Case cases[] = {
		{ "duplicate", "bind_methodfi", "Condition \"!p_compatibility && has_method(instance_type, mdname)\" is true. Returning: nullptr", "Class 'CDBBase' already has a method 'get_speed'." },
		{ "inherited", "bind_methodfi", "Condition \"!p_compatibility && has_method(instance_type, mdname)\" is true. Returning: nullptr", "Class 'CDBDerived' already has a method 'add'." },
		{ "unregistered", "bind_methodfi", "Method/function failed. Returning: nullptr", "Couldn't bind method 'speed2' for instance 'CDBNoSuchClass'." },
		{ "names", "bind_methodfi", "Method/function failed. Returning: nullptr", "Method definition provides more arguments than the method actually has 'CDBBase::add3'." },
		{ "defaults", "bind_methodfi", "Method/function failed. Returning: nullptr", "Method definition for 'CDBBase::add_defaults' provides more default arguments than the method has arguments." },
	};

	for (const Case &c : cases) {
		ErrorCapture cap;
		MethodBind *result = nullptr;
		const std::string what = c.what;
		// Each rejected bind is destroyed by the database; the sanitizers
		// catch a leak or a double release.
		if (what == "duplicate") {
			result = ClassDB::bind_method(make_method_definition("get_speed"), &CDBBase::get_speed);
		} else if (what == "inherited") {
			MethodBind *bind = create_method_bind(&CDBDerived::twice);
			result = ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, bind, false, make_method_definition("add", "value"), nullptr, 0);
		} else if (what == "unregistered") {
			MethodBind *bind = create_method_bind(&CDBBase::get_speed);
			bind->set_instance_class("CDBNoSuchClass");
			result = ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, bind, false, make_method_definition("speed2"), nullptr, 0);
		} else if (what == "names") {
			result = ClassDB::bind_method(make_method_definition("add3", "a", "b", "c"), &CDBBase::add);
		} else if (what == "defaults") {
			result = ClassDB::bind_method(make_method_definition("add_defaults", "a", "b"), &CDBBase::add, 1, 2, 3);
		}
		EXPECT_EQ(result, nullptr) << c.what;
		ASSERT_EQ(cap.reports().size(), 1u) << c.what;
		EXPECT_EQ(cap.reports()[0].function, c.function) << c.what;
		EXPECT_EQ(cap.reports()[0].error, c.error) << c.what;
		EXPECT_EQ(cap.reports()[0].message, c.message) << c.what;
	}
	EXPECT_FALSE(ClassDB::has_method("CDBBase", "add3"));
	EXPECT_FALSE(ClassDB::has_method("CDBNoSuchClass", "speed2"));
}

TEST_F(ClassDBTest, CustomAndVarargBindsKeepTheirOwnDuplicateRules) {
	ErrorCapture cap;
	MethodBind *custom = create_method_bind(&CDBBase::get_speed);
	custom->set_name("get_speed");
	ClassDB::bind_method_custom("CDBBase", custom);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "_bind_method_custom");
	EXPECT_EQ(cap.reports()[0].error, "Method/function failed.");
	EXPECT_EQ(cap.reports()[0].message, "Method already bound 'CDBBase::get_speed'.");
	cap.clear();

	MethodBind *orphan = create_method_bind(&CDBBase::get_speed);
	orphan->set_name("x");
	ClassDB::bind_method_custom("CDBNoSuchClass", orphan);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].message, "Couldn't bind custom method 'x' for instance 'CDBNoSuchClass'.");
	cap.clear();

	EXPECT_EQ(ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "get_speed", &CDBBase::sum_all), nullptr);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "_bind_vararg_method");
	EXPECT_EQ(cap.reports()[0].message, "Method already bound: 'CDBBase::get_speed'.");
}

// Calling by name.

TEST_F(ClassDBTest, ObjectsCallBoundMethodsByName) {
	CDBLeaf *object = memnew(CDBLeaf);

	const Variant one = 1;
	const Variant two = 2;
	const Variant *args[2] = { &one, &two };
	Callable::CallError ce;
	EXPECT_EQ(int(object->callp("add", args, 2, ce)), 3);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	// The default fills the missing trailing argument.
	EXPECT_EQ(int(object->callp("add", args, 1, ce)), 11);
	EXPECT_EQ(int(object->callp("twice", args + 1, 1, ce)), 4);
	EXPECT_EQ(int64_t(object->callp("sum_all", args, 2, ce)), 3);

	object->callp("add", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(object->callp("no_such_method", args, 2, ce).get_type(), Variant::NIL);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);

	EXPECT_TRUE(object->has_method("add"));
	EXPECT_TRUE(object->has_method("free"));
	EXPECT_FALSE(object->has_method("no_such_method"));
	bool valid = false;
	EXPECT_EQ(object->get_method_argument_count("set_slot", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->get_method_argument_count("free", &valid), 0);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->get_method_argument_count("no_such_method", &valid), 0);
	EXPECT_FALSE(valid);

	memdelete(object);
}

TEST_F(ClassDBTest, StandardCallablesCallThroughTheObject) {
	CDBDerived *object = memnew(CDBDerived);

	const Callable add(object, "add");
	EXPECT_TRUE(add.is_valid());
	EXPECT_EQ(int(add.call(5)), 15);
	EXPECT_EQ(int(add.call(5, 6)), 11);
	bool valid = false;
	EXPECT_EQ(add.get_argument_count(&valid), 2);
	EXPECT_TRUE(valid);

	const Callable missing(object, "no_such_method");
	EXPECT_FALSE(missing.is_valid());
	Variant ret;
	Callable::CallError ce;
	missing.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);

	// Binding defers to the same path.
	EXPECT_EQ(int(Callable(object, "twice").bind(21).call()), 42);

	memdelete(object);
	add.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INSTANCE_NULL);
}

TEST_F(ClassDBTest, ReferenceCountedClassesBindTheirMethods) {
	Ref<CDBCounted> counted;
	counted.instantiate();
	Callable::CallError ce;
	EXPECT_EQ(int(counted->callp("get_reference_count", nullptr, 0, ce)), 1);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(bool(counted->callp("reference", nullptr, 0, ce)));
	EXPECT_EQ(counted->get_reference_count(), 2);
	EXPECT_FALSE(bool(counted->callp("unreference", nullptr, 0, ce)));
	EXPECT_EQ(counted->get_reference_count(), 1);

	Ref<WeakRef> weak;
	weak.instantiate();
	weak->set_target_ref(counted);
	const Variant target = Callable(weak.ptr(), "get_ref").call();
	EXPECT_EQ(target.get_live_object(), counted.ptr());

	List<MethodInfo> methods;
	ClassDB::get_method_list("RefCounted", &methods, true);
	EXPECT_EQ(method_names(methods), (std::vector<std::string>{ "init_ref", "reference", "unreference", "get_reference_count" }));
}

TEST_F(ClassDBTest, FreeByNameDeletesOnlyWhatMayGo) {
	Callable::CallError ce;

	Object *plain = memnew(Object);
	const ObjectID plain_id = plain->get_instance_id();
	const Variant extra = 1;
	const Variant *args[1] = { &extra };
	plain->callp("free", args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(ce.expected, 0);
	ASSERT_EQ(ObjectDB::get_instance(plain_id), plain);
	plain->callp("free", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ObjectDB::get_instance(plain_id), nullptr);

	ErrorCapture cap;
	Ref<CDBCounted> counted;
	counted.instantiate();
	counted->callp("free", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].message, "Can't free a RefCounted object.");
	cap.clear();

	// From inside a call on the same object, the object is locked.
	CDBBase *busy = memnew(CDBBase);
	const ObjectID busy_id = busy->get_instance_id();
	busy->callp("try_free_self", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(busy->self_free_error.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].message, "Object is locked and can't be freed.");
	// Once the call is over, the object may go.
	ASSERT_EQ(ObjectDB::get_instance(busy_id), busy);
	Callable(busy, "free").call();
	EXPECT_EQ(ObjectDB::get_instance(busy_id), nullptr);
}

// Properties.

TEST_F(ClassDBTest, PropertiesGoThroughTheirSettersAndGetters) {
	CDBLeaf object;

	bool valid = false;
	object.set("speed", 9, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object.speed, 9);
	EXPECT_EQ(int(object.get("speed", &valid)), 9);
	EXPECT_TRUE(valid);

	// Indexed properties pass their index first.
	object.set("slot_1", 42, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object.slots[0], 0);
	EXPECT_EQ(object.slots[1], 42);
	EXPECT_EQ(int(object.get("slot_1")), 42);

	// A property without a setter is handled but not written.
	valid = true;
	object.set("label", "changed", &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(text(object.get("label", &valid)), "base");
	EXPECT_TRUE(valid);

	// A value that the setter cannot take is reported as a failed write.
	object.set("speed", Array(), &valid);
	EXPECT_FALSE(valid);

	// Constants, methods, signals and "free" read as values.
	EXPECT_EQ(int(object.get("MODE_B", &valid)), 5);
	EXPECT_TRUE(valid);
	const Variant method = object.get("twice", &valid);
	ASSERT_EQ(method.get_type(), Variant::CALLABLE);
	EXPECT_EQ(int(Callable(method).call(4)), 8);
	const Variant signal = object.get("speed_changed", &valid);
	ASSERT_EQ(signal.get_type(), Variant::SIGNAL);
	EXPECT_EQ(Signal(signal).get_name(), StringName("speed_changed"));
	EXPECT_EQ(object.get("free", &valid).get_type(), Variant::CALLABLE);
	EXPECT_TRUE(valid);

	EXPECT_EQ(object.get("nothing", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	object.set("nothing", 1, &valid);
	EXPECT_FALSE(valid);

	// Metadata still answers after the class properties.
	object.set("metadata/tag", 5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int(object.get("metadata/tag")), 5);
}

TEST_F(ClassDBTest, PropertyQueriesWalkTheClassChain) {
	EXPECT_TRUE(ClassDB::has_property("CDBLeaf", "speed"));
	EXPECT_FALSE(ClassDB::has_property("CDBLeaf", "speed", true));
	// Groups are listed but are not properties.
	EXPECT_FALSE(ClassDB::has_property("CDBBase", "Slots"));

	bool valid = false;
	EXPECT_EQ(ClassDB::get_property_index("CDBLeaf", "slot_1", &valid), 1);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_property_index("CDBLeaf", "nothing", &valid), -1);
	EXPECT_FALSE(valid);
	EXPECT_EQ(ClassDB::get_property_type("CDBLeaf", "label", &valid), Variant::STRING);
	EXPECT_EQ(ClassDB::class_get_property_setter("CDBLeaf", "speed"), StringName("set_speed"));
	EXPECT_EQ(ClassDB::class_get_property_getter("CDBLeaf", "label"), StringName("get_label"));
	EXPECT_EQ(ClassDB::class_get_property_setter("CDBLeaf", "label"), StringName());

	PropertyInfo info;
	ASSERT_TRUE(ClassDB::get_property_info("CDBLeaf", "label", &info));
	EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_EDITOR));
	EXPECT_FALSE(ClassDB::get_property_info("CDBLeaf", "label", nullptr, true));

	// Exactly as registered, groups included.
	List<PropertyInfo> list;
	ClassDB::get_property_list("CDBBase", &list, true);
	std::vector<std::string> names;
	for (const PropertyInfo &pi : list) {
		names.push_back(text(pi.name));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "speed", "Slots", "slot_0", "slot_1", "label" }));
	const PropertyInfo &group = *(++list.begin());
	EXPECT_EQ(group.type, Variant::NIL);
	EXPECT_EQ(group.usage, uint32_t(PROPERTY_USAGE_GROUP));
	EXPECT_EQ(text(group.hint_string), "slot_");
}

TEST_F(ClassDBTest, ObjectPropertyListsNameEachClassBeforeItsProperties) {
	CDBDerived object;
	object.set_meta("note", 1);

	List<PropertyInfo> list;
	object.get_property_list(&list);
	std::vector<std::string> names;
	for (const PropertyInfo &pi : list) {
		names.push_back(text(pi.name));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "Object", "CDBBase", "speed", "Slots", "slot_0", "slot_1", "label", "CDBDerived", "script", "metadata/note" }));

	const PropertyInfo &category = *(++list.begin());
	EXPECT_EQ(category.usage, uint32_t(PROPERTY_USAGE_CATEGORY));
	EXPECT_EQ(text(category.hint_string), "CDBBase");
	EXPECT_EQ(list.back()->get().usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(list.back()->get().type, Variant::INT);

	// Reversed, each class comes before its parent.
	List<PropertyInfo> reversed;
	object.get_property_list(&reversed, true);
	EXPECT_EQ(text(reversed.front()->get().name), "CDBDerived");
	EXPECT_EQ(text(reversed.back()->get().name), "metadata/note");

	// A class without properties of its own still names itself.
	Ref<CDBCounted> counted;
	counted.instantiate();
	List<PropertyInfo> counted_list;
	counted->get_property_list(&counted_list);
	std::vector<std::string> counted_names;
	for (const PropertyInfo &pi : counted_list) {
		counted_names.push_back(text(pi.name));
	}
	EXPECT_EQ(counted_names, (std::vector<std::string>{ "Object", "RefCounted", "CDBCounted", "script" }));
}

TEST_F(ClassDBTest, PropertyRegistrationChecksItsAccessors) {
	struct Case {
		StringName setter;
		StringName getter;
		int index;
		const char *name;
		std::string error;
		std::string message;
	};
	const Case cases[] = {
		{ "no_setter", "", -1, "p1", "Parameter \"mb_set\" is null.", "Invalid setter 'CDBBase::no_setter' for property 'p1'." },
		{ "set_slot", "", -1, "p2", "Condition \"mb_set->get_argument_count() != exp_args\" is true.", "Invalid function for setter 'CDBBase::set_slot' for property 'p2'." },
		{ "set_speed", "", 0, "p3", "Condition \"mb_set->get_argument_count() != exp_args\" is true.", "Invalid function for setter 'CDBBase::set_speed' for property 'p3'." },
		{ "", "no_getter", -1, "p4", "Parameter \"mb_get\" is null.", "Invalid getter 'CDBBase::no_getter' for property 'p4'." },
		{ "", "get_slot", -1, "p5", "Condition \"mb_get->get_argument_count() != exp_args\" is true.", "Invalid function for getter 'CDBBase::get_slot' for property 'p5'." },
		{ "set_speed", "get_speed", -1, "speed", "Condition \"type->property_setget.has(p_pinfo.name)\" is true.", "Object 'CDBBase' already has property 'speed'." },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		ClassDB::add_property("CDBBase", PropertyInfo(Variant::INT, c.name), c.setter, c.getter, c.index);
		ASSERT_EQ(cap.reports().size(), 1u) << c.name;
		EXPECT_EQ(cap.reports()[0].function, "add_property") << c.name;
		EXPECT_EQ(cap.reports()[0].error, c.error) << c.name;
		EXPECT_EQ(cap.reports()[0].message, c.message) << c.name;
	}
	EXPECT_FALSE(ClassDB::has_property("CDBBase", "p1"));
	EXPECT_EQ(ClassDB::class_get_property_setter("CDBBase", "speed"), StringName("set_speed"));

	ErrorCapture cap;
	ClassDB::add_property("CDBNoSuchClass", PropertyInfo(Variant::INT, "p"), "", "");
	ClassDB::add_property_group("CDBNoSuchClass", "G");
	ASSERT_EQ(cap.reports().size(), 2u);
	for (const ErrorCapture::Report &report : cap.reports()) {
		EXPECT_EQ(report.error, "Parameter \"type\" is null.");
		EXPECT_EQ(report.message, "Cannot get class \"CDBNoSuchClass\".");
	}
}

TEST(ClassDBProperties, GroupsArraysAndLinksOfAClass) {
	static NRType *record = nullptr;
	make_static_record(&record, Object::get_nrtype_static(), "CDBLayout");
	if (!ClassDB::class_exists("CDBLayout")) {
		Object::initialize_class();
		ClassDB::_add_class(record, Object::get_nrtype_static());
		ClassDB::add_property_group("CDBLayout", "Flat", "flat_");
		ClassDB::add_property_subgroup("CDBLayout", "Deep", "deep_", 2);
		ClassDB::add_property_array_count("CDBLayout", "Items", "item_count", "", "", "item_", PROPERTY_USAGE_EDITOR);
		ClassDB::add_property_array("CDBLayout", "items", "item_");
		ClassDB::add_property("CDBLayout", PropertyInfo(Variant::INT, "width"), "", "");
		ClassDB::add_property("CDBLayout", PropertyInfo(Variant::INT, "area"), "", "");
		ClassDB::add_linked_property("CDBLayout", "width", "area");
	}

	List<PropertyInfo> list;
	ClassDB::get_property_list("CDBLayout", &list, true);
	ASSERT_EQ(list.size(), 6);
	auto it = list.begin();
	EXPECT_EQ(text(it->hint_string), "flat_");
	EXPECT_EQ(it->usage, uint32_t(PROPERTY_USAGE_GROUP));
	++it;
	EXPECT_EQ(text(it->hint_string), "deep_,2");
	EXPECT_EQ(it->usage, uint32_t(PROPERTY_USAGE_SUBGROUP));
	++it;
	EXPECT_EQ(text(it->name), "item_count");
	EXPECT_EQ(it->type, Variant::INT);
	EXPECT_EQ(it->usage, uint32_t(PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_ARRAY));
	EXPECT_EQ(it->class_name, StringName("Items,item_"));
	++it;
	EXPECT_EQ(text(it->name), "items");
	EXPECT_EQ(it->usage, 0x40004u);
	EXPECT_EQ(it->class_name, StringName("item_"));

	List<StringName> linked;
	ClassDB::get_linked_properties_info("CDBLayout", "width", &linked);
	EXPECT_EQ(texts(linked), std::vector<std::string>{ "area" });

	ErrorCapture cap;
	ClassDB::add_linked_property("CDBLayout", "width", "missing");
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"!type->property_map.has(p_linked_property)\" is true.");
}

// Constants, enumerations and signals.

TEST_F(ClassDBTest, ConstantsAndEnumerationsAreReadFromTheTypeRecord) {
	List<String> own;
	ClassDB::get_integer_constant_list("CDBBase", &own, true);
	EXPECT_EQ(texts(own), (std::vector<std::string>{ "MODE_A", "MODE_B", "FLAG_X", "LOOSE" }));
	List<String> inherited;
	ClassDB::get_integer_constant_list("CDBDerived", &inherited);
	// Object's constants come first.
	EXPECT_EQ(texts(inherited), (std::vector<std::string>{ "NOTIFICATION_POSTINITIALIZE", "NOTIFICATION_PREDELETE", "NOTIFICATION_EXTENSION_RELOADED", "CONNECT_DEFERRED", "CONNECT_PERSIST", "CONNECT_ONE_SHOT", "CONNECT_REFERENCE_COUNTED", "CONNECT_APPEND_SOURCE_OBJECT", "MODE_A", "MODE_B", "FLAG_X", "LOOSE", "DERIVED_ONLY" }));

	bool found = false;
	EXPECT_EQ(ClassDB::get_integer_constant("CDBLeaf", "MODE_B", &found), 5);
	EXPECT_TRUE(found);
	EXPECT_EQ(ClassDB::get_integer_constant("CDBNoSuchClass", "MODE_B", &found), 0);
	EXPECT_FALSE(found);
	EXPECT_TRUE(ClassDB::has_integer_constant("CDBDerived", "LOOSE"));
	EXPECT_FALSE(ClassDB::has_integer_constant("CDBDerived", "LOOSE", true));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("CDBDerived", "MODE_A"), StringName("Mode"));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("CDBDerived", "LOOSE"), StringName());

	List<StringName> enums;
	ClassDB::get_enum_list("CDBBase", &enums);
	EXPECT_EQ(texts(enums), (std::vector<std::string>{ "ConnectFlags", "Mode", "Flags" }));
	List<StringName> mode;
	ClassDB::get_enum_constants("CDBLeaf", "Mode", &mode);
	EXPECT_EQ(texts(mode), (std::vector<std::string>{ "MODE_A", "MODE_B" }));
	EXPECT_TRUE(ClassDB::has_enum("CDBLeaf", "Mode"));
	EXPECT_FALSE(ClassDB::has_enum("CDBLeaf", "Mode", true));
	EXPECT_TRUE(ClassDB::is_enum_bitfield("CDBBase", "Flags"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("CDBBase", "Mode"));

	ErrorCapture cap;
	ClassDB::get_enum_constants("CDBBase", "Nope", &mode);
	EXPECT_FALSE(ClassDB::has_enum("CDBNoSuchClass", "Mode"));
	ClassDB::bind_integer_constant("CDBNoSuchClass", StringName(), "X", 1);
	ASSERT_EQ(cap.reports().size(), 3u);
	EXPECT_EQ(cap.reports()[0].error, "Parameter \"enum_info\" is null.");
	EXPECT_EQ(cap.reports()[1].error, "Parameter \"type\" is null.");
	EXPECT_EQ(cap.reports()[1].message, "");
	EXPECT_EQ(cap.reports()[2].message, "Cannot get class \"CDBNoSuchClass\".");
}

TEST_F(ClassDBTest, SignalsAreInheritedAndNeverShadowed) {
	List<MethodInfo> own;
	ClassDB::get_signal_list("CDBDerived", &own, true);
	EXPECT_EQ(method_names(own), std::vector<std::string>{ "doubled" });
	List<MethodInfo> all;
	ClassDB::get_signal_list("CDBLeaf", &all);
	EXPECT_EQ(method_names(all), (std::vector<std::string>{ "script_changed", "property_list_changed", "speed_changed", "doubled" }));

	EXPECT_TRUE(ClassDB::class_has_signal("CDBLeaf", "speed_changed"));
	EXPECT_FALSE(ClassDB::class_has_signal("CDBLeaf", "speed_changed", true));
	EXPECT_FALSE(ClassDB::class_has_signal("CDBNoSuchClass", "speed_changed"));
	MethodInfo signal;
	ASSERT_TRUE(ClassDB::get_signal("CDBLeaf", "speed_changed", &signal));
	ASSERT_EQ(signal.arguments.size(), 1);
	EXPECT_EQ(text(signal.arguments[0].name), "speed");

	// CDBLeaf's record stays open: nothing derives from it.
	ErrorCapture cap;
	ClassDB::add_signal("CDBLeaf", MethodInfo("speed_changed"));
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "add_signal");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"signal_map.has(signal_name)\" is true.");
	EXPECT_EQ(cap.reports()[0].message, "Class 'CDBLeaf' already has signal 'speed_changed'.");
}

TEST_F(ClassDBTest, VirtualMethodRegistrationReports) {
	ErrorCapture cap;
	ClassDB::add_virtual_method("CDBNoSuchClass", MethodInfo("_v"));
	ClassDB::add_virtual_method("CDBBase", MethodInfo("_compute"), true, Vector<String>());
	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"!classes.has(p_class)\" is true.");
	EXPECT_EQ(cap.reports()[0].message, "Request for nonexistent class 'CDBNoSuchClass'.");
	EXPECT_EQ(cap.reports()[1].message, "Virtual method already bound 'CDBBase::_compute'.");
	cap.clear();

	// A name count that does not fit is a warning; the method is kept with
	// its own names.
	ClassDB::add_virtual_method("CDBLeaf", MethodInfo("_leaf_hook", PropertyInfo(Variant::INT, "kept")), true, Vector<String>());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].type, int(ERR_HANDLER_WARNING));
	EXPECT_EQ(cap.reports()[0].error, "Mismatch argument name count for virtual method: 'CDBLeaf::_leaf_hook'.");
	MethodInfo hook;
	ASSERT_TRUE(ClassDB::get_method_info("CDBLeaf", "_leaf_hook", &hook));
	EXPECT_EQ(text(hook.arguments[0].name), "kept");

	const MethodInfo older(Variant::INT, "_compute");
	ClassDB::add_virtual_compatibility_method("CDBBase", older);
	const Vector<uint32_t> hashes = ClassDB::get_virtual_method_compatibility_hashes("CDBLeaf", "_compute");
	ASSERT_GE(hashes.size(), 1);
	EXPECT_EQ(hashes[hashes.size() - 1], older.signature_hash());
}

// Instantiation.

TEST_F(ClassDBTest, ClassesAreCreatedByName) {
	Object *object = ClassDB::instantiate("CDBLeaf");
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->get_class_name(), StringName("CDBLeaf"));
	EXPECT_TRUE(static_cast<CDBLeaf *>(object)->postinitialized);
	memdelete(object);

	object = ClassDB::instantiate_without_postinitialization("CDBBase");
	ASSERT_NE(object, nullptr);
	EXPECT_FALSE(static_cast<CDBBase *>(object)->postinitialized);
	EXPECT_EQ(object->get_class_name(), StringName("CDBBase"));
	memdelete(object);

	Object *counted = ClassDB::instantiate_referenced_without_postinitialization("CDBCounted");
	ASSERT_NE(counted, nullptr);
	EXPECT_EQ(static_cast<RefCounted *>(counted)->get_reference_count(), 1);
	EXPECT_TRUE(static_cast<RefCounted *>(counted)->unreference());
	memdelete(counted);

	EXPECT_TRUE(ClassDB::can_instantiate("CDBLeaf"));
	EXPECT_FALSE(ClassDB::is_abstract("CDBLeaf"));
	EXPECT_FALSE(ClassDB::is_virtual("CDBLeaf"));
	EXPECT_TRUE(ClassDB::is_class_exposed("CDBLeaf"));
	EXPECT_TRUE(ClassDB::is_class_enabled("CDBLeaf"));
}

TEST_F(ClassDBTest, CreationRefusalsAreReported) {
	const int abstract_before = CDBAbstract::constructed;
	ErrorCapture cap;
	EXPECT_EQ(ClassDB::instantiate("CDBAbstract"), nullptr);
	EXPECT_EQ(ClassDB::instantiate("CDBInternal"), nullptr);
	EXPECT_EQ(ClassDB::instantiate("CDBNoSuchClass"), nullptr);
	ClassDB::set_class_enabled("CDBDerived", false);
	EXPECT_EQ(ClassDB::instantiate("CDBDerived"), nullptr);
	EXPECT_FALSE(ClassDB::can_instantiate("CDBDerived"));
	EXPECT_FALSE(ClassDB::is_class_enabled("CDBDerived"));
	ClassDB::set_class_enabled("CDBDerived", true);

	ASSERT_EQ(cap.reports().size(), 4u);
	EXPECT_EQ(cap.reports()[0].error, "Parameter \"ti->creation_func\" is null.");
	EXPECT_EQ(cap.reports()[0].message, "Class 'CDBAbstract' or its base class cannot be instantiated.");
	EXPECT_EQ(cap.reports()[1].error, "Condition \"!ti->exposed\" is true. Returning: nullptr");
	EXPECT_EQ(cap.reports()[1].message, "Class 'CDBInternal' isn't exposed.");
	EXPECT_EQ(cap.reports()[2].error, "Parameter \"ti\" is null.");
	EXPECT_EQ(cap.reports()[2].message, "Cannot get class 'CDBNoSuchClass'.");
	EXPECT_EQ(cap.reports()[3].error, "Condition \"ti->disabled\" is true. Returning: nullptr");
	EXPECT_EQ(cap.reports()[3].message, "Class 'CDBDerived' is disabled.");
	EXPECT_EQ(CDBAbstract::constructed, abstract_before);

	EXPECT_TRUE(ClassDB::is_abstract("CDBAbstract"));
	EXPECT_FALSE(ClassDB::can_instantiate("CDBAbstract"));
	EXPECT_TRUE(ClassDB::is_class_exposed("CDBAbstract"));
	EXPECT_FALSE(ClassDB::is_class_exposed("CDBInternal"));

	// The engine may still make hidden classes.
	Object *internal = ClassDB::instantiate_allow_unexposed("CDBInternal");
	ASSERT_NE(internal, nullptr);
	EXPECT_EQ(internal->get_class_name(), StringName("CDBInternal"));
	memdelete(internal);
}

TEST_F(ClassDBTest, RenamedAndDisabledClassesFallBackToTheirReplacement) {
	ClassDB::add_compatibility_class("CDBOldName", "CDBLeaf");
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("CDBOldName"), StringName("CDBLeaf"));
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("CDBBase"), StringName("CDBBase"));
	EXPECT_EQ(ClassDB::get_compatibility_class("CDBOldName"), StringName("CDBLeaf"));
	EXPECT_EQ(ClassDB::get_compatibility_class("CDBBase"), StringName());

	Object *renamed = ClassDB::instantiate("CDBOldName");
	ASSERT_NE(renamed, nullptr);
	EXPECT_EQ(renamed->get_class_name(), StringName("CDBLeaf"));
	memdelete(renamed);

	// A registered class that fails the test is replaced too.
	ClassDB::add_compatibility_class("CDBDerived", "CDBLeaf");
	ClassDB::set_class_enabled("CDBDerived", false);
	Object *replaced = ClassDB::instantiate("CDBDerived");
	ClassDB::set_class_enabled("CDBDerived", true);
	ClassDB::add_compatibility_class("CDBDerived", "CDBDerived");
	ASSERT_NE(replaced, nullptr);
	EXPECT_EQ(replaced->get_class_name(), StringName("CDBLeaf"));
	memdelete(replaced);
}

TEST(ClassDBEditor, EditorClassesAreMadeOnlyInTheEditor) {
	ClassDB::set_current_api(ClassDB::API_EDITOR);
	ClassDB::register_class<CDBEditorOnly>();
	ClassDB::set_current_api(ClassDB::API_CORE);
	ASSERT_EQ(ClassDB::get_api_type("CDBEditorOnly"), ClassDB::API_EDITOR);

	ErrorCapture cap;
	EXPECT_EQ(ClassDB::instantiate("CDBEditorOnly"), nullptr);
	EXPECT_FALSE(ClassDB::can_instantiate("CDBEditorOnly"));
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Class 'CDBEditorOnly' can only be instantiated by editor.");
	cap.clear();

	Engine engine;
	engine.set_editor_hint(true);
	EXPECT_TRUE(ClassDB::can_instantiate("CDBEditorOnly"));
	Object *object = ClassDB::instantiate("CDBEditorOnly");
	ASSERT_NE(object, nullptr);
	memdelete(object);
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(ClassDBTest, DefaultValuesComeFromAThrowAwayInstance) {
	bool valid = false;
	EXPECT_EQ(int(ClassDB::class_get_default_property_value("CDBDerived", "speed", &valid)), 3);
	EXPECT_TRUE(valid);
	EXPECT_EQ(text(ClassDB::class_get_default_property_value("CDBDerived", "label", &valid)), "base");
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::class_get_default_property_value("CDBDerived", "nothing", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);

	// A class that cannot be made has no defaults, and is not tried twice.
	const int before = CDBAbstract::constructed;
	EXPECT_EQ(ClassDB::class_get_default_property_value("CDBAbstract", "x", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	ClassDB::class_get_default_property_value("CDBAbstract", "x", &valid);
	EXPECT_EQ(CDBAbstract::constructed, before);

	// Stored defaults win over what the instance holds.
	ClassDB::set_property_default_value("CDBLeaf", "speed", 77);
	EXPECT_EQ(int(ClassDB::class_get_default_property_value("CDBLeaf", "speed", &valid)), 77);

	// An object as a default is answered, with a warning.
	Object *shared = memnew(Object);
	ClassDB::set_property_default_value("CDBLeaf", "shared", shared);
	ErrorCapture cap;
	EXPECT_EQ(ClassDB::class_get_default_property_value("CDBLeaf", "shared", &valid).get_live_object(), shared);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].type, int(ERR_HANDLER_WARNING));
	EXPECT_EQ(cap.reports()[0].error, "Instantiated Object used as default value for CDBLeaf's \"shared\" property.");
	memdelete(shared);
}

// Tables kept beside the classes.

TEST_F(ClassDBTest, DependenciesExtensionsAndNativeStructs) {
	ErrorCapture cap;
	ClassDB::add_class_dependency("CDBLeaf", "CDBInternal");
	ClassDB::add_class_dependency("CDBLeaf", "CDBInternal");
	List<StringName> deps;
	ClassDB::get_class_dependencies("CDBLeaf", &deps);
	EXPECT_EQ(texts(deps), std::vector<std::string>{ "CDBInternal" });
	ASSERT_GE(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports().back().error, "Method/function failed.");
	cap.clear();

	ClassDB::add_resource_base_extension("cdbx", "CDBBase");
	ClassDB::add_resource_base_extension("cdbx", "CDBLeaf");
	EXPECT_TRUE(ClassDB::is_resource_extension("cdbx"));
	List<String> for_leaf;
	ClassDB::get_extensions_for_type("CDBLeaf", &for_leaf);
	EXPECT_EQ(texts(for_leaf), std::vector<std::string>{ "cdbx" });
	List<String> for_abstract;
	ClassDB::get_extensions_for_type("CDBAbstract", &for_abstract);
	EXPECT_TRUE(for_abstract.is_empty());

	ClassDB::register_native_struct("CDBStruct", "int a;int b", 8);
	EXPECT_EQ(text(ClassDB::get_native_struct_code("CDBStruct")), "int a;int b");
	EXPECT_EQ(ClassDB::get_native_struct_size("CDBStruct"), 8u);
	EXPECT_EQ(ClassDB::get_native_struct_size("CDBNoStruct"), 0u);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"!native_structs.has(p_name)\" is true. Returning: 0");

	EXPECT_TRUE(ClassDB::is_default_array_arg(ClassDB::get_default_array_arg()));
	EXPECT_FALSE(ClassDB::is_default_array_arg(Array()));
}

// The lock.

TEST(ClassDBLock, NestedGuardsTakeNothingAndReleaseNothing) {
	Object::initialize_class();
	std::atomic<bool> reader_in{ false };
	std::thread reader;
	{
		ClassDB::Lock outer(ClassDB::Lock::WRITE);
		{
			ClassDB::Lock inner_write(ClassDB::Lock::WRITE);
			ClassDB::Lock inner_read(ClassDB::Lock::READ);
			// A query under our own write lock runs at once.
			EXPECT_TRUE(ClassDB::class_exists("Object"));
		}
		reader = std::thread([&reader_in]() {
			ClassDB::Lock read(ClassDB::Lock::READ);
			reader_in = true;
		});
		// The inner guards are gone, yet the writer still holds the lock.
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		EXPECT_FALSE(reader_in.load());
	}
	reader.join();
	EXPECT_TRUE(reader_in.load());
}

TEST(ClassDBLockDeathTest, ReadersCannotUpgrade) {
	EXPECT_DEATH(
			{
				DeathReport report;
				ClassDB::Lock read(ClassDB::Lock::READ);
				ClassDB::Lock write(ClassDB::Lock::WRITE);
			},
			DeathReport::line("Lock", "FATAL: Method/function failed.", "Lock can't be upgraded from read to write."));
}
