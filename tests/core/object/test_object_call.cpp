#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/variant/variant.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Calls by name on objects: the pseudo-method "free", the order in which the
// attached script and the class's binds are asked, and the call-error records
// of the binds.

namespace {

typedef Callable::CallError CE;

class CallByNameTarget : public Object {
	NRCLASS(CallByNameTarget, Object);

public:
	int probe_calls = 0;
	int peek_calls = 0;
	int64_t last_scaled = 0;
	bool keep_on_free = false;
	CE inner_free_error;

	String probe() {
		probe_calls++;
		return "class";
	}
	String peek() const {
		const_cast<CallByNameTarget *>(this)->peek_calls++;
		return "class-const";
	}
	int64_t scale(int64_t p_value, double p_factor) {
		last_scaled = int64_t(double(p_value) * p_factor);
		return last_scaled;
	}
	void free_self() {
		inner_free_error = CE();
		callp("free", nullptr, 0, inner_free_error);
	}

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PREDELETE && keep_on_free) {
			cancel_free();
		}
	}

	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("probe"), &CallByNameTarget::probe);
		ClassDB::bind_method(make_method_definition("peek"), &CallByNameTarget::peek);
		ClassDB::bind_method(make_method_definition("scale", "value", "factor"), &CallByNameTarget::scale, 2.0);
		ClassDB::bind_method(make_method_definition("free_self"), &CallByNameTarget::free_self);
	}
};

class CallByNameCounted : public RefCounted {
	NRCLASS(CallByNameCounted, RefCounted);
};

// A script instance that answers every call with "script" and a chosen error
// kind, so that the tests can see who answered.
class AnsweringScriptInstance : public ScriptInstance {
public:
	CE::Error answer = CE::CALL_OK;
	int calls = 0;
	int const_calls = 0;

	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &, Variant &) const override { return false; }
	void get_property_list(List<PropertyInfo> *) const override {}
	Variant::Type get_property_type(const StringName &, bool *r_is_valid) const override {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return Variant::NIL;
	}
	void validate_property(PropertyInfo &) const override {}
	bool property_can_revert(const StringName &) const override { return false; }
	bool property_get_revert(const StringName &, Variant &) const override { return false; }
	void get_method_list(List<MethodInfo> *) const override {}
	bool has_method(const StringName &) const override { return true; }
	Variant call(const StringName &, const Variant **, int, CE &r_error) override {
		calls++;
		r_error.error = answer;
		return "script";
	}
	Variant call_const(const StringName &, const Variant **, int, CE &r_error) override {
		const_calls++;
		r_error.error = answer;
		return "script";
	}
	void notification(int, bool) override {}
	Ref<Script> get_script() const override { return Ref<Script>(); }
	ScriptLanguage *get_language() override { return nullptr; }
};

class ObjectCallByName : public testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<CallByNameTarget>();
		ClassDB::register_class<CallByNameCounted>();
	}
};

std::string text(const String &p_text) {
	return p_text.to_utf8().get_data();
}

} // namespace

TEST_F(ObjectCallByName, FreeIsRefusedWithArgumentsOnRefCountedAndWhileLocked) {
	ErrorCapture cap;
	CE ce;

	// An argument: too many, nothing printed, the object stays.
	CallByNameTarget *target = memnew(CallByNameTarget);
	const ObjectID id = target->get_instance_id();
	const Variant one = 1;
	const Variant *args[] = { &one };
	EXPECT_EQ(target->callp("free", args, 1, ce), Variant());
	EXPECT_EQ(ce.error, CE::CALL_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(ce.expected, 0);
	EXPECT_EQ(ObjectDB::get_instance(id), target);
	EXPECT_TRUE(cap.reports().empty());

	// A reference-counted object is freed by its last reference only.
	Ref<CallByNameCounted> counted;
	counted.instantiate();
	EXPECT_EQ(counted->callp("free", nullptr, 0, ce), Variant());
	EXPECT_EQ(ce.error, CE::CALL_METHOD_NOT_FOUND);
	EXPECT_EQ(counted->get_reference_count(), 1);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "callp");
	EXPECT_EQ(cap.reports()[0].error, "Method/function failed. Returning: Variant()");
	EXPECT_EQ(cap.reports()[0].message, "Can't free a RefCounted object.");
	cap.clear();

	// From inside one of its own methods the object is locked.
	EXPECT_EQ(target->callp("free_self", nullptr, 0, ce), Variant());
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_EQ(target->inner_free_error.error, CE::CALL_METHOD_NOT_FOUND);
	EXPECT_EQ(target->inner_free_error.argument, 0);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Method/function failed. Returning: Variant()");
	EXPECT_EQ(cap.reports()[0].message, "Object is locked and can't be freed.");
	EXPECT_EQ(ObjectDB::get_instance(id), target);
	cap.clear();

	// The lock was given back: the next free succeeds.
	EXPECT_EQ(target->callp("free", nullptr, 0, ce), Variant());
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(ObjectCallByName, FreeCancelledByThePredeleteHandlerKeepsTheObject) {
	CallByNameTarget *target = memnew(CallByNameTarget);
	const ObjectID id = target->get_instance_id();
	target->keep_on_free = true;

	ErrorCapture cap;
	CE ce;
	ce.error = CE::CALL_INSTANCE_NULL;
	EXPECT_EQ(target->callp("free", nullptr, 0, ce), Variant());
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_TRUE(cap.reports().empty());
	ASSERT_EQ(ObjectDB::get_instance(id), target);

	// Still fully usable.
	EXPECT_EQ(target->callp("probe", nullptr, 0, ce), Variant("class"));
	EXPECT_EQ(ce.error, CE::CALL_OK);

	target->keep_on_free = false;
	memdelete(target);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST_F(ObjectCallByName, ScriptAnswersEndTheCallOrHandItToTheClass) {
	struct Case {
		CE::Error script_answer;
		bool class_runs;
	};
	// Success and argument errors of the script's own method are final, and
	// so is "not const" for a plain call; a missing method or a missing
	// instance leave the call to the class.
	const Case cases[] = {
		{ CE::CALL_OK, false },
		{ CE::CALL_METHOD_NOT_FOUND, true },
		{ CE::CALL_BAD_ARGUMENT_TYPE, false },
		{ CE::CALL_TOO_MANY_ARGUMENTS, false },
		{ CE::CALL_TOO_FEW_ARGUMENTS, false },
		{ CE::CALL_INSTANCE_NULL, true },
		{ CE::CALL_METHOD_NOT_CONST, false },
	};

	CallByNameTarget *target = memnew(CallByNameTarget);
	AnsweringScriptInstance *script = memnew(AnsweringScriptInstance);
	target->set_script_instance(script);

	for (const Case &c : cases) {
		SCOPED_TRACE(int(c.script_answer));
		script->answer = c.script_answer;
		const int calls_before = script->calls;
		const int probes_before = target->probe_calls;
		CE ce;
		const Variant ret = target->callp("probe", nullptr, 0, ce);
		EXPECT_EQ(script->calls, calls_before + 1);
		if (c.class_runs) {
			EXPECT_EQ(target->probe_calls, probes_before + 1);
			EXPECT_EQ(ret, Variant("class"));
			EXPECT_EQ(ce.error, CE::CALL_OK);
		} else {
			EXPECT_EQ(target->probe_calls, probes_before);
			EXPECT_EQ(ret, Variant("script"));
			EXPECT_EQ(ce.error, c.script_answer);
		}
	}

	// A script that lacks the method, on a class that lacks it too.
	script->answer = CE::CALL_METHOD_NOT_FOUND;
	CE ce;
	target->callp("nowhere", nullptr, 0, ce);
	EXPECT_EQ(ce.error, CE::CALL_METHOD_NOT_FOUND);

	memdelete(target);
}

TEST_F(ObjectCallByName, ConstCallsPassNotConstScriptAnswersToConstBinds) {
	struct Case {
		CE::Error script_answer;
		bool class_runs;
	};
	const Case cases[] = {
		{ CE::CALL_OK, false },
		{ CE::CALL_METHOD_NOT_FOUND, true },
		{ CE::CALL_BAD_ARGUMENT_TYPE, false },
		{ CE::CALL_TOO_MANY_ARGUMENTS, false },
		{ CE::CALL_TOO_FEW_ARGUMENTS, false },
		{ CE::CALL_INSTANCE_NULL, true },
		{ CE::CALL_METHOD_NOT_CONST, true },
	};

	CallByNameTarget *target = memnew(CallByNameTarget);
	AnsweringScriptInstance *script = memnew(AnsweringScriptInstance);
	target->set_script_instance(script);

	for (const Case &c : cases) {
		SCOPED_TRACE(int(c.script_answer));
		script->answer = c.script_answer;
		const int peeks_before = target->peek_calls;
		CE ce;
		const Variant ret = target->call_const("peek", nullptr, 0, ce);
		if (c.class_runs) {
			EXPECT_EQ(target->peek_calls, peeks_before + 1);
			EXPECT_EQ(ret, Variant("class-const"));
			EXPECT_EQ(ce.error, CE::CALL_OK);
		} else {
			EXPECT_EQ(target->peek_calls, peeks_before);
			EXPECT_EQ(ret, Variant("script"));
			EXPECT_EQ(ce.error, c.script_answer);
		}
	}
	EXPECT_EQ(script->calls, 0);

	// Passed on to a bind that is not const: refused, and not run.
	script->answer = CE::CALL_METHOD_NOT_CONST;
	CE ce;
	target->call_const("probe", nullptr, 0, ce);
	EXPECT_EQ(ce.error, CE::CALL_METHOD_NOT_CONST);
	EXPECT_EQ(target->probe_calls, 0);

	memdelete(target);
}

TEST_F(ObjectCallByName, BindsReportWrongCountsAndTypes) {
	CallByNameTarget *target = memnew(CallByNameTarget);
	const Variant three = 3;
	const Variant half = 0.5;
	const Variant extra = "extra";
	const Variant vec = Vector2(1, 2);
	CE ce;

	// The trailing default fills in.
	const Variant *one_arg[] = { &three };
	EXPECT_EQ(target->callp("scale", one_arg, 1, ce), Variant(6));
	EXPECT_EQ(ce.error, CE::CALL_OK);

	struct Case {
		std::vector<const Variant *> args;
		CE::Error error;
		int argument;
		int expected;
		const char *text;
	};
	const Case cases[] = {
		{ {}, CE::CALL_TOO_FEW_ARGUMENTS, 0, 2, "'CallByNameTarget::scale': Method expected 2 argument(s), but called with 0" },
		{ { &three, &half, &extra }, CE::CALL_TOO_MANY_ARGUMENTS, 0, 2, "'CallByNameTarget::scale': Method expected 2 argument(s), but called with 3" },
		{ { &vec, &half }, CE::CALL_BAD_ARGUMENT_TYPE, 0, Variant::INT, "'CallByNameTarget::scale': Cannot convert argument 1 from Vector2 to int" },
		{ { &three, &extra }, CE::CALL_BAD_ARGUMENT_TYPE, 1, Variant::FLOAT, "'CallByNameTarget::scale': Cannot convert argument 2 from String to float" },
		// With two bad arguments the last one is reported.
		{ { &vec, &extra }, CE::CALL_BAD_ARGUMENT_TYPE, 1, Variant::FLOAT, "'CallByNameTarget::scale': Cannot convert argument 2 from String to float" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		ce = CE();
		target->callp("scale", const_cast<const Variant **>(c.args.data()), int(c.args.size()), ce);
		EXPECT_EQ(ce.error, c.error);
		EXPECT_EQ(ce.argument, c.argument);
		EXPECT_EQ(ce.expected, c.expected);
		EXPECT_EQ(text(Variant::call_error_text(target, "scale", const_cast<const Variant **>(c.args.data()), int(c.args.size()), ce)), c.text);
	}

	target->callp("nowhere", nullptr, 0, ce);
	EXPECT_EQ(ce.error, CE::CALL_METHOD_NOT_FOUND);
	EXPECT_EQ(text(Variant::call_error_text(target, "nowhere", nullptr, 0, ce)), "'CallByNameTarget::nowhere': Method not found");

	memdelete(target);
}

TEST_F(ObjectCallByName, CallsThroughHandlesOfAFreedObjectFindNoInstance) {
	CallByNameTarget *target = memnew(CallByNameTarget);
	const Callable callable(target, "probe");
	Variant held = target;
	EXPECT_EQ(callable.call(), Variant("class"));
	memdelete(target);

	Variant ret = "kept";
	CE ce;
	callable.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_INSTANCE_NULL);
	EXPECT_EQ(ret, Variant());

	held.callp("probe", nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, CE::CALL_INSTANCE_NULL);
}
