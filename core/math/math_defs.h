#pragma once

// The real-number type of the math library and the tolerances by which it
// compares real numbers.

#include "core/typedefs.h"

// Every real-valued component of the math types. Single precision in this
// build; Color channels are always float whatever this is.
typedef float real_t;

// Absolute floor of approximate equality, the zero test and the shortest
// length that still defines a direction.
inline constexpr real_t APPROX_EPSILON = (real_t)0.00001;

// A vector counts as normalized when its squared length is within this of 1.
// It is applied to the squared length, which saves the square root.
inline constexpr real_t NORMALIZED_EPSILON = (real_t)0.001;

// Angle constants in single precision; angles are in radians everywhere.
inline constexpr real_t Math_PI_2 = (real_t)1.5707963267948966;
inline constexpr real_t Math_PI = (real_t)3.1415926535897932;
inline constexpr real_t Math_TAU = (real_t)6.2831853071795865;
