#pragma once

#include "core/variant/callable.h"
#include "core/variant/variant.h"

// A callable with values fixed after the call's own arguments. Made only by
// Callable::bind_args and Callable::bindv.
class CallableCustomBind : public CallableCustom {
	// Declared in this order so that destruction releases the values first,
	// then the wrapped callable.
	Callable callable;
	Vector<Variant> binds;

	static bool _equal_func(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool _less_func(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	uint32_t hash() const override;
	String get_as_text() const override;
	EqualTest get_equal_test() const override;
	LessTest get_less_test() const override;
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	const Callable *get_comparison_base() const override;
	int get_argument_count(bool &r_is_valid) const override;
	int get_bound_arguments_count() const override;
	void get_bound_arguments(Vector<Variant> &r_arguments) const override;
	int get_unbound_arguments_count() const override;

	CallableCustomBind(const Callable &p_callable, const Vector<Variant> &p_binds);
};

// A callable that drops the last argcount arguments of each call. Made only
// by Callable::unbind, with a count of at least 1.
class CallableCustomUnbind : public CallableCustom {
	Callable callable;
	int32_t argcount;

	static bool _equal_func(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool _less_func(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	uint32_t hash() const override;
	String get_as_text() const override;
	EqualTest get_equal_test() const override;
	LessTest get_less_test() const override;
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	const Callable *get_comparison_base() const override;
	int get_argument_count(bool &r_is_valid) const override;
	int get_bound_arguments_count() const override;
	void get_bound_arguments(Vector<Variant> &r_arguments) const override;
	int get_unbound_arguments_count() const override;

	CallableCustomUnbind(const Callable &p_callable, int p_argcount);
};
