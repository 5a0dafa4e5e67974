#pragma once

#include "core/variant/callable.h"
#include "core/variant/variant.h"

// A built-in method of a value, as a Callable. It holds its own copy of the
// value; a call runs the method on a further copy, so the held value only
// changes where its type shares storage among copies (Array, Dictionary,
// packed arrays).
class VariantCallable : public CallableCustom {
	Variant variant;
	StringName method;
	uint32_t h = 0;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	uint32_t hash() const override;
	String get_as_text() const override;
	EqualTest get_equal_test() const override;
	LessTest get_less_test() const override;
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	VariantCallable(const Variant &p_variant, const StringName &p_method);
};
