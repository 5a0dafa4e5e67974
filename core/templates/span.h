#pragma once

#include "core/error/error_macros.h"
#include "core/typedefs.h"

// A read-only view of contiguous elements: a pointer and a count. It owns
// nothing and must not outlive what it points to.
template <typename T>
class Span {
	const T *_ptr = nullptr;
	// Unsigned, so that one comparison in the index check also refuses a
	// negative index.
	uint64_t _len = 0;

public:
	static constexpr bool is_string = std::is_same_v<T, char> || std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t> || std::is_same_v<T, wchar_t>;

	constexpr Span() = default;

	// A null pointer with elements is a caller's bug; it is reported and the
	// view is made empty so that nothing reads through the null pointer.
	Span(const T *p_ptr, int64_t p_len) :
			_ptr(p_ptr), _len(p_len > 0 ? (uint64_t)p_len : 0) {
		if (unlikely(p_ptr == nullptr && p_len > 0)) {
			ERR_PRINT("Internal bug, please report: Span was created from nullptr with size > 0. Recovering by using size = 0.");
			_len = 0;
		}
	}

	// A NUL-terminated text; a null text measures 0.
	template <typename U = T, typename = std::enable_if_t<is_string && std::is_same_v<U, T>>>
	explicit Span(const U *p_str) :
			_ptr(p_str), _len(0) {
		if (p_str) {
			while (p_str[_len] != 0) {
				_len++;
			}
		}
	}

	_FORCE_INLINE_ constexpr int64_t size() const { return (int64_t)_len; }
	_FORCE_INLINE_ constexpr bool is_empty() const { return _len == 0; }
	_FORCE_INLINE_ constexpr const T *ptr() const { return _ptr; }

	_FORCE_INLINE_ constexpr const T &operator[](uint64_t p_idx) const {
		CRASH_COND(p_idx >= _len);
		return _ptr[p_idx];
	}

	_FORCE_INLINE_ constexpr const T *begin() const { return _ptr; }
	_FORCE_INLINE_ constexpr const T *end() const { return _ptr + _len; }
};
