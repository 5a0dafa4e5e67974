#pragma once

// Shortest round-trip decimal digits of a binary floating-point value.
//
// For a finite, strictly positive value, writes its significant decimal digits
// (ASCII, no sign, no point) to r_digits from position r_length on, which the
// caller sets to 0, and advances r_length past them (at most 17 digits for a
// double, 9 for a float). r_exponent receives the decimal exponent K such that
// the digits read as an integer times 10^K read back as the same value. Zero,
// negative values, infinities and NaN are the caller's business: the
// number-to-text conversions handle them before calling.
void shortest_digits(char *r_digits, int &r_length, int &r_exponent, double p_value);
void shortest_digits_float(char *r_digits, int &r_length, int &r_exponent, float p_value);
