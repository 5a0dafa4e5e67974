#include "core/string/grisu2.h"

#include "core/error/error_macros.h"

#include <cstring>
#include <limits>

// The digit generator works on "diy" numbers: a 64-bit significand with a
// binary exponent, value = f * 2^e. Scaling the value and its rounding
// boundaries by a cached power of ten brings them into a range where the
// integral and fractional parts each fit in a machine word, so the digits can
// be produced with integer arithmetic only.

namespace {

struct DiyFp {
	uint64_t f = 0;
	int e = 0;
};

// Upper 64 bits of the 128-bit product, rounded to nearest (ties up).
DiyFp diy_mul(const DiyFp &p_x, const DiyFp &p_y) {
	const unsigned __int128 p = (unsigned __int128)p_x.f * p_y.f + ((unsigned __int128)1 << 63);
	return DiyFp{ (uint64_t)(p >> 64), p_x.e + p_y.e + 64 };
}

DiyFp diy_normalize(DiyFp p_x) {
	const int shift = __builtin_clzll(p_x.f);
	return DiyFp{ p_x.f << shift, p_x.e - shift };
}

// Brings p_x to the (smaller or equal) exponent p_target without losing bits.
DiyFp diy_normalize_to(const DiyFp &p_x, int p_target) {
	const int delta = p_x.e - p_target;
	return DiyFp{ p_x.f << delta, p_target };
}

struct CachedPower {
	uint64_t f;
	int e;
	int k; // This entry is f * 2^e ~= 10^k.
};

// Normalized powers of ten 10^k for k = -300, -292, ..., 324, each rounded to
// the nearest 64-bit significand. The step of 8 decades (about 26.6 binary
// orders) fits inside the target exponent window below, so one entry always
// reaches it.
constexpr int CACHED_POWERS_MIN_DEC_EXP = -300;
constexpr int CACHED_POWERS_DEC_STEP = 8;
constexpr CachedPower CACHED_POWERS[] = {
	{ 0xab70fe17c79ac6ca, -1060, -300 },
	{ 0xff77b1fcbebcdc4f, -1034, -292 },
	{ 0xbe5691ef416bd60c, -1007, -284 },
	{ 0x8dd01fad907ffc3c, -980, -276 },
	{ 0xd3515c2831559a83, -954, -268 },
	{ 0x9d71ac8fada6c9b5, -927, -260 },
	{ 0xea9c227723ee8bcb, -901, -252 },
	{ 0xaecc49914078536d, -874, -244 },
	{ 0x823c12795db6ce57, -847, -236 },
	{ 0xc21094364dfb5637, -821, -228 },
	{ 0x9096ea6f3848984f, -794, -220 },
	{ 0xd77485cb25823ac7, -768, -212 },
	{ 0xa086cfcd97bf97f4, -741, -204 },
	{ 0xef340a98172aace5, -715, -196 },
	{ 0xb23867fb2a35b28e, -688, -188 },
	{ 0x84c8d4dfd2c63f3b, -661, -180 },
	{ 0xc5dd44271ad3cdba, -635, -172 },
	{ 0x936b9fcebb25c996, -608, -164 },
	{ 0xdbac6c247d62a584, -582, -156 },
	{ 0xa3ab66580d5fdaf6, -555, -148 },
	{ 0xf3e2f893dec3f126, -529, -140 },
	{ 0xb5b5ada8aaff80b8, -502, -132 },
	{ 0x87625f056c7c4a8b, -475, -124 },
	{ 0xc9bcff6034c13053, -449, -116 },
	{ 0x964e858c91ba2655, -422, -108 },
	{ 0xdff9772470297ebd, -396, -100 },
	{ 0xa6dfbd9fb8e5b88f, -369, -92 },
	{ 0xf8a95fcf88747d94, -343, -84 },
	{ 0xb94470938fa89bcf, -316, -76 },
	{ 0x8a08f0f8bf0f156b, -289, -68 },
	{ 0xcdb02555653131b6, -263, -60 },
	{ 0x993fe2c6d07b7fac, -236, -52 },
	{ 0xe45c10c42a2b3b06, -210, -44 },
	{ 0xaa242499697392d3, -183, -36 },
	{ 0xfd87b5f28300ca0e, -157, -28 },
	{ 0xbce5086492111aeb, -130, -20 },
	{ 0x8cbccc096f5088cc, -103, -12 },
	{ 0xd1b71758e219652c, -77, -4 },
	{ 0x9c40000000000000, -50, 4 },
	{ 0xe8d4a51000000000, -24, 12 },
	{ 0xad78ebc5ac620000, 3, 20 },
	{ 0x813f3978f8940984, 30, 28 },
	{ 0xc097ce7bc90715b3, 56, 36 },
	{ 0x8f7e32ce7bea5c70, 83, 44 },
	{ 0xd5d238a4abe98068, 109, 52 },
	{ 0x9f4f2726179a2245, 136, 60 },
	{ 0xed63a231d4c4fb27, 162, 68 },
	{ 0xb0de65388cc8ada8, 189, 76 },
	{ 0x83c7088e1aab65db, 216, 84 },
	{ 0xc45d1df942711d9a, 242, 92 },
	{ 0x924d692ca61be758, 269, 100 },
	{ 0xda01ee641a708dea, 295, 108 },
	{ 0xa26da3999aef774a, 322, 116 },
	{ 0xf209787bb47d6b85, 348, 124 },
	{ 0xb454e4a179dd1877, 375, 132 },
	{ 0x865b86925b9bc5c2, 402, 140 },
	{ 0xc83553c5c8965d3d, 428, 148 },
	{ 0x952ab45cfa97a0b3, 455, 156 },
	{ 0xde469fbd99a05fe3, 481, 164 },
	{ 0xa59bc234db398c25, 508, 172 },
	{ 0xf6c69a72a3989f5c, 534, 180 },
	{ 0xb7dcbf5354e9bece, 561, 188 },
	{ 0x88fcf317f22241e2, 588, 196 },
	{ 0xcc20ce9bd35c78a5, 614, 204 },
	{ 0x98165af37b2153df, 641, 212 },
	{ 0xe2a0b5dc971f303a, 667, 220 },
	{ 0xa8d9d1535ce3b396, 694, 228 },
	{ 0xfb9b7cd9a4a7443c, 720, 236 },
	{ 0xbb764c4ca7a44410, 747, 244 },
	{ 0x8bab8eefb6409c1a, 774, 252 },
	{ 0xd01fef10a657842c, 800, 260 },
	{ 0x9b10a4e5e9913129, 827, 268 },
	{ 0xe7109bfba19c0c9d, 853, 276 },
	{ 0xac2820d9623bf429, 880, 284 },
	{ 0x80444b5e7aa7cf85, 907, 292 },
	{ 0xbf21e44003acdd2d, 933, 300 },
	{ 0x8e679c2f5e44ff8f, 960, 308 },
	{ 0xd433179d9c8cb841, 986, 316 },
	{ 0x9e19db92b4e31ba9, 1013, 324 },
};

// Window for the binary exponent of the scaled upper boundary: the integral
// part then has at most 32 bits and ten times the fractional part still fits
// in 64 bits.
constexpr int ALPHA = -60;
constexpr int GAMMA = -32;

const CachedPower &cached_power_for_binary_exponent(int p_e) {
	// k = ceil((ALPHA - e - 1) * log10(2)); 78913 / 2^18 is log10(2) to enough
	// precision for every exponent a double or float can produce. Integer
	// division truncates toward zero, which is the ceiling for negative
	// products; a positive product is never an exact integer, so its ceiling
	// is the truncation plus one.
	const int f = ALPHA - p_e - 1;
	const int k = (f * 78913) / (1 << 18) + (f > 0 ? 1 : 0);
	const int index = (-CACHED_POWERS_MIN_DEC_EXP + k + (CACHED_POWERS_DEC_STEP - 1)) / CACHED_POWERS_DEC_STEP;
	DEV_ASSERT(index >= 0 && index < (int)std_size(CACHED_POWERS));
	const CachedPower &cached = CACHED_POWERS[index];
	DEV_ASSERT(ALPHA <= cached.e + p_e + 64 && cached.e + p_e + 64 <= GAMMA);
	return cached;
}

// Largest power of ten not above p_n (p_n > 0); returns the digit count.
int largest_pow10(uint32_t p_n, uint32_t &r_pow10) {
	static constexpr uint32_t POW10[] = { 1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000 };
	int digits = 10;
	while (digits > 1 && p_n < POW10[digits - 1]) {
		digits--;
	}
	r_pow10 = POW10[digits - 1];
	return digits;
}

// The weeding step: while a smaller last digit is still inside the rounding
// interval and brings the digits closer to the scaled value, take it.
void round_last_digit(char *p_digits, int p_length, uint64_t p_dist, uint64_t p_delta, uint64_t p_rest, uint64_t p_ten_k) {
	while (p_rest < p_dist && p_delta - p_rest >= p_ten_k && (p_rest + p_ten_k < p_dist || p_dist - p_rest > p_rest + p_ten_k - p_dist)) {
		p_digits[p_length - 1]--;
		p_rest += p_ten_k;
	}
}

// Produces the shortest digits of the scaled upper boundary that still lie
// inside the interval [p_low, p_high] (both already scaled and narrowed),
// then moves the last digit toward the scaled value p_w.
void generate_shortest_digits(char *r_digits, int &r_length, int &r_exponent, const DiyFp &p_low, const DiyFp &p_w, const DiyFp &p_high) {
	uint64_t delta = p_high.f - p_low.f;
	uint64_t dist = p_high.f - p_w.f;

	const int shift = -p_high.e;
	const uint64_t one = uint64_t(1) << shift;
	uint32_t p1 = (uint32_t)(p_high.f >> shift);
	uint64_t p2 = p_high.f & (one - 1);

	uint32_t pow10 = 0;
	int n = largest_pow10(p1, pow10);
	while (n > 0) {
		const uint32_t digit = p1 / pow10;
		p1 %= pow10;
		r_digits[r_length++] = (char)('0' + digit);
		n--;
		const uint64_t rest = ((uint64_t)p1 << shift) + p2;
		if (rest <= delta) {
			r_exponent += n;
			round_last_digit(r_digits, r_length, dist, delta, rest, (uint64_t)pow10 << shift);
			return;
		}
		pow10 /= 10;
	}

	int m = 0;
	for (;;) {
		p2 *= 10;
		const uint64_t digit = p2 >> shift;
		p2 &= one - 1;
		r_digits[r_length++] = (char)('0' + digit);
		m++;
		delta *= 10;
		dist *= 10;
		if (p2 <= delta) {
			break;
		}
	}
	r_exponent -= m;
	round_last_digit(r_digits, r_length, dist, delta, p2, one);
}

template <typename T, typename Bits>
void shortest_digits_impl(char *r_digits, int &r_length, int &r_exponent, T p_value) {
	static_assert(sizeof(T) == sizeof(Bits));
	constexpr int precision = std::numeric_limits<T>::digits; // Hidden bit included.
	constexpr int bias = std::numeric_limits<T>::max_exponent - 1 + (precision - 1);
	constexpr int min_exp = 1 - bias;
	constexpr Bits hidden_bit = Bits(1) << (precision - 1);

	Bits bits;
	memcpy(&bits, &p_value, sizeof(bits));
	const Bits raw_exponent = bits >> (precision - 1);
	const Bits raw_significand = bits & (hidden_bit - 1);

	DiyFp v;
	if (raw_exponent == 0) {
		v = DiyFp{ raw_significand, min_exp };
	} else {
		v = DiyFp{ uint64_t(raw_significand) + hidden_bit, int(raw_exponent) - bias };
	}

	// The boundaries lie half-way to the neighbouring values. At a power of
	// two (other than the smallest normal value) the lower neighbour is only
	// half as far away.
	const bool lower_is_closer = raw_significand == 0 && raw_exponent > 1;
	const DiyFp m_plus{ 2 * v.f + 1, v.e - 1 };
	const DiyFp m_minus = lower_is_closer ? DiyFp{ 4 * v.f - 1, v.e - 2 } : DiyFp{ 2 * v.f - 1, v.e - 1 };

	const DiyFp w_plus = diy_normalize(m_plus);
	const DiyFp w_minus = diy_normalize_to(m_minus, w_plus.e);
	const DiyFp w = diy_normalize_to(v, w_plus.e);

	const CachedPower &cached = cached_power_for_binary_exponent(w_plus.e);
	const DiyFp c{ cached.f, cached.e };
	const DiyFp scaled_w = diy_mul(w, c);
	const DiyFp scaled_minus = diy_mul(w_minus, c);
	const DiyFp scaled_plus = diy_mul(w_plus, c);

	// The products may be off by one unit each way; narrowing the interval by
	// one unit keeps every generated candidate inside the true one.
	const DiyFp low{ scaled_minus.f + 1, scaled_minus.e };
	const DiyFp high{ scaled_plus.f - 1, scaled_plus.e };

	r_exponent = -cached.k;
	generate_shortest_digits(r_digits, r_length, r_exponent, low, scaled_w, high);
}

} // namespace

void shortest_digits(char *r_digits, int &r_length, int &r_exponent, double p_value) {
	shortest_digits_impl<double, uint64_t>(r_digits, r_length, r_exponent, p_value);
}

void shortest_digits_float(char *r_digits, int &r_length, int &r_exponent, float p_value) {
	shortest_digits_impl<float, uint32_t>(r_digits, r_length, r_exponent, p_value);
}
