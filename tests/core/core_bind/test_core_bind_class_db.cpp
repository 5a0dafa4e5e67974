#include "core/core_bind/core_bind_class_db.h"

#include "core/object/ref_counted.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CdbwBase : public Object {
	NRCLASS(CdbwBase, Object);

	int value = 3;

protected:
	static void _bind_methods() {
		const StringName name = get_nrtype_static()->get_name();
		ClassDB::bind_method(make_method_definition("set_value", "value"), &CdbwBase::set_value);
		ClassDB::bind_method(make_method_definition("get_value"), &CdbwBase::get_value);
		ClassDB::add_property(name, PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ClassDB::add_property(name, PropertyInfo(Variant::INT, "readonly"), StringName(), "get_value");
		ClassDB::bind_integer_constant(name, "Mode", "MODE_A", 1);
		ClassDB::bind_static_method(name, make_method_definition("twice", "x"), &CdbwBase::twice);
		ClassDB::add_signal(name, MethodInfo("changed"));
	}

public:
	void set_value(int p_value) { value = p_value; }
	int get_value() const { return value; }
	static int twice(int p_x) { return 2 * p_x; }
};

class CdbwLeaf : public CdbwBase {
	NRCLASS(CdbwLeaf, CdbwBase);
};

class CdbwCounted : public RefCounted {
	NRCLASS(CdbwCounted, RefCounted);
};

Variant call(Object *p_object, const char *p_method, const Vector<Variant> &p_args, Callable::CallError &r_error) {
	const Variant *args[8];
	for (int i = 0; i < p_args.size(); i++) {
		args[i] = &p_args[i];
	}
	r_error.error = Callable::CallError::CALL_OK;
	return p_object->callp(p_method, args, p_args.size(), r_error);
}

class CoreBindClassDBTest : public testing::Test {
protected:
	CoreBind::Special::ClassDB *db = nullptr;

	void SetUp() override {
		ClassDB::register_class<CoreBind::Special::ClassDB>();
		ClassDB::register_class<CdbwBase>();
		ClassDB::register_class<CdbwLeaf>();
		ClassDB::register_class<CdbwCounted>();
		db = memnew(CoreBind::Special::ClassDB);
	}
	void TearDown() override { memdelete(db); }
};

TEST_F(CoreBindClassDBTest, ListsAndQueries) {
	EXPECT_EQ(db->get_class(), "ClassDB");
	const Vector<String> classes = db->get_class_list();
	for (int i = 1; i < classes.size(); i++) {
		EXPECT_TRUE(classes[i - 1] < classes[i]);
	}
	EXPECT_EQ(db->get_inheriters_from_class("CdbwBase"), Vector<String>{ "CdbwLeaf" });
	EXPECT_TRUE(db->get_inheriters_from_class("NoSuchClass").is_empty());
	EXPECT_TRUE(db->is_parent_class("CdbwLeaf", "CdbwLeaf"));
	EXPECT_EQ(db->class_get_integer_constant("CdbwLeaf", "MODE_A"), 1);
	{
		ErrorCapture capture;
		EXPECT_EQ(db->class_get_integer_constant("CdbwLeaf", "MODE_Z"), 0);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"!found\" is true. Returning: 0");
	}
	EXPECT_FALSE(db->class_has_integer_constant("CdbwLeaf", "MODE_Z"));
	EXPECT_EQ(db->class_get_enum_constants("CdbwBase", "Mode"), Vector<String>{ "MODE_A" });
	EXPECT_TRUE(db->class_get_signal("CdbwBase", "missing").is_empty());
	EXPECT_EQ(String(db->class_get_signal("CdbwLeaf", "changed")["name"]), "changed");
	EXPECT_EQ(db->class_get_method_argument_count("CdbwBase", "set_value"), 1);
	EXPECT_EQ(db->class_get_method_argument_count("CdbwBase", "missing"), 0);
	EXPECT_EQ(db->class_get_api_type("CdbwBase"), CoreBind::Special::ClassDB::API_CORE);
	{
		ErrorCapture quiet;
		EXPECT_EQ(db->class_get_api_type("NoSuchClass"), CoreBind::Special::ClassDB::API_NONE);
	}
	const TypedArray<Dictionary> props = db->class_get_property_list("CdbwBase", true);
	EXPECT_EQ(props.get_typed_builtin(), Variant::DICTIONARY);
}

TEST_F(CoreBindClassDBTest, PropertyAccessAndItsResults) {
	CdbwLeaf *leaf = memnew(CdbwLeaf);
	EXPECT_EQ(int(db->class_get_property(leaf, "value")), 3);
	EXPECT_EQ(db->class_set_property(leaf, "value", 9), OK);
	EXPECT_EQ(leaf->get_value(), 9);
	EXPECT_EQ(db->class_set_property(leaf, "nothing", 1), ERR_UNAVAILABLE);
	EXPECT_EQ(db->class_set_property(leaf, "readonly", 1), ERR_INVALID_DATA);
	EXPECT_EQ(db->class_get_property(leaf, "nothing").get_type(), Variant::NIL);

	// A non-object first argument is a type mismatch; the method still runs
	// with null and reports the missing object.
	ErrorCapture capture;
	Callable::CallError ce;
	const Variant ret = call(db, "class_get_property", { Variant(5), Variant("value") }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_BAD_ARGUMENT_TYPE);
	EXPECT_EQ(ce.expected, Variant::OBJECT);
	EXPECT_EQ(ret.get_type(), Variant::NIL);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Required object \"rp_object\" is null.");
	memdelete(leaf);
}

TEST_F(CoreBindClassDBTest, InstantiateHandsOverOwnership) {
	Variant counted = db->instantiate("CdbwCounted");
	ASSERT_EQ(counted.get_type(), Variant::OBJECT);
	RefCounted *object = dynamic_cast<RefCounted *>(counted.get_live_object());
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->get_reference_count(), 1);

	Variant plain = db->instantiate("CdbwBase");
	Object *base = plain.get_live_object();
	ASSERT_NE(base, nullptr);
	memdelete(base);

	ErrorCapture quiet;
	EXPECT_EQ(db->instantiate("NoSuchClass").get_type(), Variant::NIL);
}

TEST_F(CoreBindClassDBTest, CallStatic) {
	struct Case {
		Vector<Variant> args;
		Callable::CallError::Error error;
		const char *report;
		int result;
	};
	const Case cases[] = {
		{ { Variant("CdbwBase") }, Callable::CallError::CALL_TOO_FEW_ARGUMENTS, nullptr, 0 },
		{ { Variant(1), Variant("twice") }, Callable::CallError::CALL_BAD_ARGUMENT_TYPE, nullptr, 0 },
		{ { Variant("CdbwLeaf"), Variant("missing") }, Callable::CallError::CALL_OK, "Parameter \"bind\" is null.", 0 },
		{ { Variant("CdbwLeaf"), Variant("get_value") }, Callable::CallError::CALL_OK, "Condition \"!bind->is_static()\" is true. Returning: Variant::NIL", 0 },
		{ { Variant("CdbwLeaf"), Variant(StringName("twice")), Variant(21) }, Callable::CallError::CALL_OK, nullptr, 42 },
	};
	for (const Case &k : cases) {
		ErrorCapture capture;
		Callable::CallError ce;
		const Variant ret = call(db, "class_call_static", k.args, ce);
		EXPECT_EQ(ce.error, k.error);
		EXPECT_EQ(ret.get_type(), Variant::INT);
		EXPECT_EQ(int(ret), k.result);
		if (k.report) {
			ASSERT_EQ(capture.reports().size(), 1u);
			EXPECT_EQ(capture.reports()[0].error, k.report);
		} else {
			EXPECT_TRUE(capture.reports().empty());
		}
	}
}

TEST_F(CoreBindClassDBTest, CompletionOffersExposedClassNames) {
	List<String> options;
	db->get_argument_options("class_exists", 0, &options);
	bool has_base = false;
	for (const String &option : options) {
		has_base = has_base || option == "\"CdbwBase\"";
	}
	EXPECT_TRUE(has_base);

	List<String> second;
	db->get_argument_options("is_parent_class", 1, &second);
	EXPECT_FALSE(second.is_empty());

	List<String> none;
	db->get_argument_options("class_exists", 1, &none);
	db->get_argument_options("class_call_static", 0, &none);
	EXPECT_TRUE(none.is_empty());
}

} // namespace
