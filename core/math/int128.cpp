#include "core/math/int128.h"

// 64 by 64 bits into 128, from four 32 by 32 partial products.
Int128 Int128::mul(uint64_t p_a, uint64_t p_b) {
	const uint64_t a_lo = p_a & 0xFFFFFFFFu;
	const uint64_t a_hi = p_a >> 32;
	const uint64_t b_lo = p_b & 0xFFFFFFFFu;
	const uint64_t b_hi = p_b >> 32;

	const uint64_t p00 = a_lo * b_lo;
	const uint64_t p01 = a_lo * b_hi;
	const uint64_t p10 = a_hi * b_lo;
	const uint64_t p11 = a_hi * b_hi;

	// The middle column cannot overflow: its three terms are each below 2^32.
	const uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
	const uint64_t low = (middle << 32) | (p00 & 0xFFFFFFFFu);
	const uint64_t high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
	return Int128(low, high);
}

Int128 Int128::mul(int64_t p_a, int64_t p_b) {
	// Magnitudes as unsigned values, so that -2^63 has one too.
	const uint64_t a = p_a < 0 ? 0 - (uint64_t)p_a : (uint64_t)p_a;
	const uint64_t b = p_b < 0 ? 0 - (uint64_t)p_b : (uint64_t)p_b;
	const Int128 product = mul(a, b);
	return ((p_a < 0) != (p_b < 0)) ? -product : product;
}

void Int128::mul_256(const Int128 &p_a, const Int128 &p_b, Int128 &r_low, Int128 &r_high) {
	const Int128 p00 = mul(p_a.low, p_b.low);
	const Int128 p01 = mul(p_a.low, p_b.high);
	const Int128 p10 = mul(p_a.high, p_b.low);
	const Int128 p11 = mul(p_a.high, p_b.high);

	// Column sums of the four 64-bit words, carrying upward.
	const uint64_t w0 = p00.low;

	uint64_t w1 = p00.high;
	uint64_t carry1 = 0;
	w1 += p01.low;
	carry1 += (w1 < p01.low) ? 1 : 0;
	w1 += p10.low;
	carry1 += (w1 < p10.low) ? 1 : 0;

	uint64_t w2 = p11.low;
	uint64_t carry2 = 0;
	w2 += p01.high;
	carry2 += (w2 < p01.high) ? 1 : 0;
	w2 += p10.high;
	carry2 += (w2 < p10.high) ? 1 : 0;
	w2 += carry1;
	carry2 += (w2 < carry1) ? 1 : 0;

	const uint64_t w3 = p11.high + carry2;

	r_low = Int128(w0, w1);
	r_high = Int128(w2, w3);
}

Int128 Int128::mul_truncated(uint64_t p_b) const {
	Int128 product = mul(low, p_b);
	product.high += high * p_b;
	return product;
}

Int128 Int128::operator*(int64_t p_b) const {
	const bool negative_a = get_sign() < 0;
	const Int128 a = negative_a ? -*this : *this;
	const uint64_t b = p_b < 0 ? 0 - (uint64_t)p_b : (uint64_t)p_b;
	const Int128 product = a.mul_truncated(b);
	return (negative_a != (p_b < 0)) ? -product : product;
}

real_t Int128::to_scalar() const {
	if ((int64_t)high < 0) {
		// The magnitude's words are read unsigned, so -2^127, its own
		// negation, converts as -(2^127) as well.
		const Int128 magnitude = -*this;
		return -((real_t)magnitude.high * (real_t)18446744073709551616.0 + (real_t)magnitude.low);
	}
	return (real_t)high * (real_t)18446744073709551616.0 + (real_t)low;
}

Rational64::Rational64(int64_t p_numerator, int64_t p_denominator) {
	if (p_numerator > 0) {
		sign = 1;
		numerator = (uint64_t)p_numerator;
	} else if (p_numerator < 0) {
		sign = -1;
		numerator = 0 - (uint64_t)p_numerator;
	} else {
		sign = 0;
		numerator = 0;
	}
	if (p_denominator > 0) {
		denominator = (uint64_t)p_denominator;
	} else if (p_denominator < 0) {
		sign = -sign;
		denominator = 0 - (uint64_t)p_denominator;
	} else {
		denominator = 0;
	}
}

int32_t Rational64::compare(const Rational64 &p_b) const {
	if (sign != p_b.sign) {
		return sign - p_b.sign;
	} else if (sign == 0) {
		return 0;
	}
	return Int128::mul(numerator, p_b.denominator).ucmp(Int128::mul(denominator, p_b.numerator)) * sign;
}

Rational128::Rational128(int64_t p_value) {
	if (p_value > 0) {
		sign = 1;
		numerator = Int128((uint64_t)p_value, 0);
	} else if (p_value < 0) {
		sign = -1;
		numerator = Int128(0 - (uint64_t)p_value, 0);
	} else {
		sign = 0;
		numerator = Int128((uint64_t)0, 0);
	}
	denominator = Int128((uint64_t)1, 0);
	is_int64 = true;
}

Rational128::Rational128(const Int128 &p_numerator, const Int128 &p_denominator) {
	sign = p_numerator.get_sign();
	numerator = (sign >= 0) ? p_numerator : -p_numerator;
	if (p_denominator.get_sign() < 0) {
		sign = -sign;
		denominator = -p_denominator;
	} else {
		denominator = p_denominator;
	}
	is_int64 = false;
}

int64_t Rational128::_get_int64() const {
	// Wraps modulo 2^64, which turns the magnitude 2^63 into -2^63.
	return (int64_t)(sign < 0 ? 0 - numerator.low : numerator.low);
}

int32_t Rational128::compare(const Rational128 &p_b) const {
	if (sign != p_b.sign) {
		return sign - p_b.sign;
	} else if (sign == 0) {
		return 0;
	}
	if (is_int64) {
		return -p_b.compare(_get_int64());
	}

	Int128 nbd_low, nbd_high, dbn_low, dbn_high;
	Int128::mul_256(numerator, p_b.denominator, nbd_low, nbd_high);
	Int128::mul_256(denominator, p_b.numerator, dbn_low, dbn_high);

	const int32_t cmp = nbd_high.ucmp(dbn_high);
	if (cmp) {
		return cmp * sign;
	}
	return nbd_low.ucmp(dbn_low) * sign;
}

int32_t Rational128::compare(int64_t p_b) const {
	if (is_int64) {
		const int64_t a = _get_int64();
		return (a > p_b) ? 1 : ((a < p_b) ? -1 : 0);
	}

	// The magnitude of p_b, kept unsigned so that -2^63 has one.
	uint64_t b;
	if (p_b > 0) {
		if (sign <= 0) {
			return -1;
		}
		b = (uint64_t)p_b;
	} else if (p_b < 0) {
		if (sign >= 0) {
			return 1;
		}
		b = 0 - (uint64_t)p_b;
	} else {
		return sign;
	}
	return numerator.ucmp(denominator.mul_truncated(b)) * sign;
}
