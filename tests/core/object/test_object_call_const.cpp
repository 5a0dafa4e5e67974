#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/variant/variant.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

// The read-only call path by name: only binds marked const run, on objects
// and on built-in values alike, and nothing is freed through it.

class ConstCallTarget : public Object {
	NRCLASS(ConstCallTarget, Object);

public:
	int64_t changes = 0;

	int64_t peek(int64_t p_value) const { return p_value + 1; }
	int64_t change() { return ++changes; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("peek", "value"), &ConstCallTarget::peek);
		ClassDB::bind_method(make_method_definition("change"), &ConstCallTarget::change);
	}
};

TEST(ObjectConstCall, OnlyConstBindsRunAndFreeIsRefused) {
	ClassDB::register_class<ConstCallTarget>();
	ConstCallTarget *target = memnew(ConstCallTarget);
	const ObjectID id = target->get_instance_id();
	const Variant one = 1;
	const Variant *args[] = { &one };
	Callable::CallError ce;

	EXPECT_EQ(target->call_const("peek", args, 1, ce), Variant(2));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	EXPECT_EQ(target->call_const("change", nullptr, 0, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_CONST);
	EXPECT_EQ(target->changes, 0);

	EXPECT_EQ(target->call_const("missing", nullptr, 0, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);

	{
		ErrorCapture capture;
		EXPECT_EQ(target->call_const("free", nullptr, 0, ce), Variant());
		EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_CONST);
		EXPECT_TRUE(capture.reports().empty());
	}
	EXPECT_EQ(ObjectDB::get_instance(id), target);

	// Argument checks of a const bind still apply.
	target->call_const("peek", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);

	// The same through a Variant holding the object, and through one whose
	// object is gone.
	Variant held = target;
	Variant ret;
	held.call_const("change", nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_CONST);
	held.call_const("peek", args, 1, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ret, Variant(2));

	memdelete(target);
	ret = Variant();
	held.call_const("peek", args, 1, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INSTANCE_NULL);
	EXPECT_EQ(ret, Variant());
}

TEST(VariantConstCall, BuiltInMethodsOfValues) {
	Variant text = "hello";
	const Variant from = 1;
	const Variant *args[] = { &from };
	Variant ret;
	Callable::CallError ce;

	text.call_const("substr", args, 1, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ret, Variant("ello"));

	ret = 7;
	text.call_const("no_such_method", args, 1, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	EXPECT_EQ(ret, Variant(7));

	// Types without methods answer "not found" as the checked call does.
	Variant number = 3;
	number.call_const("length", nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
}
