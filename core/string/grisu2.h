#pragma once

// Shortest round-trip decimal digits of a binary floating-point value.
//
// For a finite, strictly positive value, writes its significant decimal digits
// (ASCII, no sign, no point) to r_digits and returns how many were written
// (at most 17 for a double, 9 for a float). r_exponent receives the decimal
// exponent K such that the digits read as an integer times 10^K read back as
// the same value. Zero, negative values, infinities and NaN are the caller's
// business: the number-to-text conversions handle them before calling.
int grisu2_digits(double p_value, char *r_digits, int &r_exponent);
int grisu2_digits(float p_value, char *r_digits, int &r_exponent);
