#include "core/object/method_bind_common.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/required_param.h"
#include "core/io/resource.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class RequiredTarget : public Object {
	NRCLASS(RequiredTarget, Object);

public:
	Object *received = nullptr;
	int calls = 0;

	Error take(RequiredParam<RequiredTarget> rp_instance) {
		calls++;
		ERR_FAIL_REQUIRED_PARAM_V(rp_instance, ERR_INVALID_PARAMETER);
		received = rp_instance.ptr();
		return OK;
	}
	void take_resource(RequiredParam<Resource> rp_resource) {
		calls++;
		ERR_FAIL_REQUIRED_PARAM(rp_resource);
		received = rp_resource.ptr();
	}
};

using BindPtr = std::unique_ptr<MethodBind, void (*)(MethodBind *)>;

BindPtr make_bind(MethodBind *p_bind) {
	return BindPtr(p_bind, [](MethodBind *p) { memdelete(p); });
}

Variant call_with(MethodBind *p_bind, Object *p_target, const Variant &p_arg, Callable::CallError &r_error) {
	const Variant *args[1] = { &p_arg };
	return p_bind->call(p_target, args, 1, r_error);
}

TEST(RequiredParamBinds, DescribeTheParameterAsRequired) {
	BindPtr object_bind = make_bind(create_method_bind(&RequiredTarget::take));
	BindPtr resource_bind = make_bind(create_method_bind(&RequiredTarget::take_resource));

	EXPECT_EQ(object_bind->get_argument_meta(0), METHOD_ARG_METADATA_OBJECT_IS_REQUIRED);
	EXPECT_EQ(object_bind->get_argument_meta(-1), METHOD_ARG_METADATA_NONE);
	EXPECT_EQ(object_bind->get_argument_meta(1), METHOD_ARG_METADATA_NONE);

	// A class that is not reference-counted names itself as the class; a
	// reference-counted one is described as a resource type.
	const PropertyInfo plain = object_bind->get_argument_info(0);
	EXPECT_EQ(plain.type, Variant::OBJECT);
	EXPECT_EQ(plain.hint, PROPERTY_HINT_NONE);
	EXPECT_EQ(plain.class_name, StringName("RequiredTarget"));
	const PropertyInfo counted = resource_bind->get_argument_info(0);
	EXPECT_EQ(counted.hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(counted.hint_string, "Resource");
	EXPECT_EQ(counted.class_name, StringName("Resource"));
}

TEST(RequiredParamBinds, NullOrForeignObjectsReachTheFunctionWhichReports) {
	BindPtr bind = make_bind(create_method_bind(&RequiredTarget::take));
	RequiredTarget *target = memnew(RequiredTarget);
	RequiredTarget *other = memnew(RequiredTarget);
	Object *foreign = memnew(Object);
	Object *freed = memnew(Object);
	const Variant freed_value(freed);
	memdelete(freed);

	const Variant inputs[] = { Variant(), Variant(foreign), freed_value };
	for (const Variant &input : inputs) {
		ErrorCapture capture;
		Callable::CallError ce;
		const Variant ret = call_with(bind.get(), target, input, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(int(ret), int(ERR_INVALID_PARAMETER));
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Required object \"rp_instance\" is null.");
		EXPECT_EQ(capture.reports()[0].function, "take");
	}
	EXPECT_EQ(target->calls, 3);
	EXPECT_EQ(target->received, nullptr);

	// A string is still a type mismatch of an object parameter.
	{
		ErrorCapture capture;
		Callable::CallError ce;
		call_with(bind.get(), target, Variant("text"), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_BAD_ARGUMENT_TYPE);
		EXPECT_EQ(ce.expected, Variant::OBJECT);
	}

	Callable::CallError ce;
	EXPECT_EQ(int(call_with(bind.get(), target, Variant(other), ce)), int(OK));
	EXPECT_EQ(target->received, other);

	// The validated and pointer paths read the same object.
	target->received = nullptr;
	const Variant arg(other);
	const Variant *args[1] = { &arg };
	Variant ret = Variant(int64_t(0));
	bind->validated_call(target, args, &ret);
	EXPECT_EQ(target->received, other);
	target->received = nullptr;
	Object *slot = other;
	const void *ptr_args[1] = { &slot };
	int64_t ptr_ret = -1;
	bind->ptrcall(target, ptr_args, &ptr_ret);
	EXPECT_EQ(target->received, other);
	EXPECT_EQ(ptr_ret, int64_t(OK));

	memdelete(foreign);
	memdelete(other);
	memdelete(target);
}

} // namespace
