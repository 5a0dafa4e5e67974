#pragma once

// Basic definitions included by nearly every unit of the engine.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#ifndef _FORCE_INLINE_
#define _FORCE_INLINE_ __attribute__((always_inline)) inline
#endif

#ifndef _NO_INLINE_
#define _NO_INLINE_ __attribute__((noinline))
#endif

#define _MKSTR(m_x) #m_x
#define _STR(m_x) _MKSTR(m_x)

#ifndef likely
#define likely(m_x) __builtin_expect(!!(m_x), 1)
#define unlikely(m_x) __builtin_expect(!!(m_x), 0)
#endif

// Short name of the enclosing function, as reports print it.
#define FUNCTION_STR __FUNCTION__

template <typename T>
constexpr T MIN(const T &p_a, const T &p_b) { return p_a < p_b ? p_a : p_b; }
template <typename T>
constexpr T MAX(const T &p_a, const T &p_b) { return p_a > p_b ? p_a : p_b; }
template <typename T>
constexpr T CLAMP(const T &p_v, const T &p_lo, const T &p_hi) { return p_v < p_lo ? p_lo : (p_v > p_hi ? p_hi : p_v); }
template <typename T>
constexpr T ABS(const T &p_v) { return p_v < 0 ? -p_v : p_v; }

template <typename T>
inline void SWAP(T &p_a, T &p_b) {
	T tmp = std::move(p_a);
	p_a = std::move(p_b);
	p_b = std::move(tmp);
}

// Number of elements of a C array.
template <typename T, size_t N>
constexpr size_t std_size(const T (&)[N]) { return N; }

// Smallest power of two at or above p_x (p_x = 0 gives 0).
constexpr uint32_t next_power_of_2(uint32_t p_x) {
	if (p_x == 0) {
		return 0;
	}
	--p_x;
	p_x |= p_x >> 1;
	p_x |= p_x >> 2;
	p_x |= p_x >> 4;
	p_x |= p_x >> 8;
	p_x |= p_x >> 16;
	return ++p_x;
}

constexpr bool is_power_of_2(uint64_t p_x) { return p_x && !(p_x & (p_x - 1)); }

// Index of the highest set bit plus one (0 for 0).
constexpr int get_shift_from_power_of_2(uint32_t p_bits) {
	for (int i = 0; i < 32; i++) {
		if (p_bits == (uint32_t)(1u << i)) {
			return i;
		}
	}
	return -1;
}
