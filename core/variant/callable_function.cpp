#include "core/variant/callable_function.h"

#include "core/templates/hashfuncs.h"

uint32_t CallableCustomFunction::hash() const {
	return hash_murmur3_one_64(uint64_t(uintptr_t(this)));
}

bool CallableCustomFunction::is_valid() const {
	return object.is_null() || ObjectDB::get_instance(object) != nullptr;
}

void CallableCustomFunction::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	(void)p_arguments;
	r_return_value = Variant();
	if (p_argcount != 0) {
		r_call_error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
		r_call_error.expected = 0;
		return;
	}
	if (!is_valid()) {
		r_call_error.error = Callable::CallError::CALL_INSTANCE_NULL;
		return;
	}
	r_call_error.error = Callable::CallError::CALL_OK;
	function();
}
