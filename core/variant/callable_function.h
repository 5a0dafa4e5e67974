#pragma once

#include "core/object/object.h"
#include "core/variant/callable.h"

#include <functional>

// Engine code that a call queue runs later, where a script-visible method
// would be the wrong tool because the work is private to the engine. A call
// that belongs to an object is valid only while that object lives, so a
// queue passes over it once the object is gone; one that belongs to none is
// always valid. Each instance equals only itself, so two queued calls are
// never taken for one.
class CallableCustomFunction : public CallableCustom {
	String text;
	ObjectID object;
	std::function<void()> function;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	uint32_t hash() const override;
	String get_as_text() const override { return text; }
	EqualTest get_equal_test() const override { return &_equal; }
	LessTest get_less_test() const override { return &_less; }
	ObjectID get_object() const override { return object; }
	bool is_valid() const override;
	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return 0;
	}
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;

	CallableCustomFunction(const String &p_text, ObjectID p_object, std::function<void()> p_function) :
			text(p_text), object(p_object), function(std::move(p_function)) {}
};

// A call of a function that belongs to no object.
inline Callable callable_function(const String &p_text, std::function<void()> p_function) {
	return Callable(memnew(CallableCustomFunction(p_text, ObjectID(), std::move(p_function))));
}

// A call of one of an object's own member functions, skipped when the object
// is gone by the time it runs.
template <typename T>
Callable callable_object_function(const String &p_text, T *p_object, void (T::*p_method)()) {
	const ObjectID id = p_object->get_instance_id();
	return Callable(memnew(CallableCustomFunction(p_text, id, [id, p_method]() {
		T *object = ObjectDB::get_instance<T>(id);
		if (object) {
			(object->*p_method)();
		}
	})));
}
