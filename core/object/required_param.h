#pragma once

#include "core/error/error_macros.h"

#include <type_traits>

class Object;
template <typename T>
class Ref;

// An object parameter that a bound method needs to do anything. The method
// binds never refuse it, whatever the caller passes: null, an object of
// another class and a freed object all arrive as null, and the bound
// function reports the missing object itself under its own name (see
// ERR_FAIL_REQUIRED_PARAM). Bound methods take it by value.
template <typename T>
class RequiredParam {
	T *object = nullptr;

public:
	using element_type = T;

	RequiredParam() = default;
	RequiredParam(T *p_object) :
			object(p_object) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U *, T *>>>
	RequiredParam(const Ref<U> &p_ref) :
			object(p_ref.ptr()) {}

	_FORCE_INLINE_ bool is_null() const { return object == nullptr; }
	_FORCE_INLINE_ T *ptr() const { return object; }
	_FORCE_INLINE_ T *operator->() const { return object; }
	_FORCE_INLINE_ T &operator*() const { return *object; }
	_FORCE_INLINE_ operator T *() const { return object; }
};

// The report of a bound function whose required object arrived null: the
// parameter is named "rp_<name>" so that the text reads
// "Required object \"rp_<name>\" is null.".
#define ERR_FAIL_REQUIRED_PARAM(m_param)                                                                 \
	if (unlikely((m_param).is_null())) {                                                                 \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Required object \"" _STR(m_param) "\" is null."); \
		return;                                                                                          \
	} else                                                                                               \
		((void)0)

#define ERR_FAIL_REQUIRED_PARAM_V(m_param, m_retval)                                                     \
	if (unlikely((m_param).is_null())) {                                                                 \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Required object \"" _STR(m_param) "\" is null."); \
		return m_retval;                                                                                 \
	} else                                                                                               \
		((void)0)
