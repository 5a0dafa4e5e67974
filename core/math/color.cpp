#include "core/math/color.h"

#include "core/string/ustring.h"
#include "core/templates/hash_map.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

struct NamedColor {
	const char *name;
	Color color;
};

#include "core/math/color_names.inc"

// Packings.

// A scaled channel rounded half away from zero and cut to its field. NaN
// gives 0 and values past the 64-bit range saturate, so the conversion is
// always defined.
static _FORCE_INLINE_ uint64_t _pack_channel(float p_channel, float p_scale, uint64_t p_mask) {
	const float v = Math::round(p_channel * p_scale);
	int64_t i = 0;
	if (v >= 9223372036854775807.0f) {
		i = INT64_MAX;
	} else if (v <= -9223372036854775808.0f) {
		i = INT64_MIN;
	} else if (v == v) {
		i = (int64_t)v;
	}
	return (uint64_t)i & p_mask;
}

// Four channels packed into fields of p_bits each, the first one highest.
static _FORCE_INLINE_ uint64_t _pack_channels(float p_first, float p_second, float p_third, float p_fourth, int p_bits) {
	const uint64_t mask = (uint64_t(1) << p_bits) - 1;
	const float scale = (float)mask;
	uint64_t c = _pack_channel(p_first, scale, mask);
	c = (c << p_bits) | _pack_channel(p_second, scale, mask);
	c = (c << p_bits) | _pack_channel(p_third, scale, mask);
	return (c << p_bits) | _pack_channel(p_fourth, scale, mask);
}

uint32_t Color::to_rgba32() const {
	return (uint32_t)_pack_channels(r, g, b, a, 8);
}

uint32_t Color::to_argb32() const {
	return (uint32_t)_pack_channels(a, r, g, b, 8);
}

uint32_t Color::to_abgr32() const {
	return (uint32_t)_pack_channels(a, b, g, r, 8);
}

uint64_t Color::to_rgba64() const {
	return _pack_channels(r, g, b, a, 16);
}

uint64_t Color::to_argb64() const {
	return _pack_channels(a, r, g, b, 16);
}

uint64_t Color::to_abgr64() const {
	return _pack_channels(a, b, g, r, 16);
}

Color Color::hex(uint32_t p_hex) {
	const float a = (p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	const float b = (p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	const float g = (p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	const float r = (p_hex & 0xFF) / 255.0f;
	return Color(r, g, b, a);
}

Color Color::hex64(uint64_t p_hex) {
	const float a = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	const float b = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	const float g = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	const float r = (p_hex & 0xFFFF) / 65535.0f;
	return Color(r, g, b, a);
}

Color Color::from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8) {
	return Color((float)p_r8 / 255.0f, (float)p_g8 / 255.0f, (float)p_b8 / 255.0f, (float)p_a8 / 255.0f);
}

Color Color::from_rgbe9995(uint32_t p_rgbe) {
	const float r = p_rgbe & 0x1FF;
	const float g = (p_rgbe >> 9) & 0x1FF;
	const float b = (p_rgbe >> 18) & 0x1FF;
	const int e = (int)(p_rgbe >> 27);
	// The exponent is biased by 15 and the mantissas hold 9 fraction bits.
	return Color(ldexpf(r, e - 24), ldexpf(g, e - 24), ldexpf(b, e - 24), 1.0f);
}

uint32_t Color::pack_rgbe9995() const {
	// 65408 is the largest value that a 9-bit mantissa under the largest
	// exponent can hold.
	const float max_val = 65408.0f;
	auto clamp_channel = [max_val](float p_v) {
		// NaN fails both tests and stays NaN; the comparisons below then
		// prefer the number.
		if (p_v > max_val) {
			return max_val;
		}
		if (p_v < 0.0f) {
			return 0.0f;
		}
		return p_v;
	};
	const float cr = clamp_channel(r);
	const float cg = clamp_channel(g);
	const float cb = clamp_channel(b);
	const float bm = std::fmax(cb, 1.0f / 65536.0f);
	const float t = cr > cg ? cr : cg;
	const float m = t > bm ? t : bm;

	uint32_t m_bits;
	memcpy(&m_bits, &m, sizeof(m_bits));
	// A power of two carrying the shared exponent; the added 0x4000 rounds m
	// at its ninth significant bit.
	const uint32_t e_bits = (m_bits + 0x07804000u) & 0x7f800000u;
	float e_val;
	memcpy(&e_val, &e_bits, sizeof(e_val));

	// Adding the power of two leaves the 9-bit mantissa, correctly rounded,
	// in the low bits of each sum.
	const float sr = cr + e_val;
	const float sg = cg + e_val;
	const float sb = cb + e_val;
	uint32_t r_bits, g_bits, b_bits;
	memcpy(&r_bits, &sr, sizeof(r_bits));
	memcpy(&g_bits, &sg, sizeof(g_bits));
	memcpy(&b_bits, &sb, sizeof(b_bits));

	return ((e_bits << 4) + 0x10000000u) | (b_bits << 18) | (g_bits << 9) | (r_bits & 0x1ffu);
}

// HTML codes.

// The value of one hexadecimal digit, or -1. Only the ASCII digits and
// letters count: a character outside ASCII is never read as a digit.
static _FORCE_INLINE_ int _parse_hex_digit(char32_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return (int)(p_char - '0');
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return (int)(p_char - 'a') + 10;
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return (int)(p_char - 'A') + 10;
	}
	return -1;
}

// The channel of two digits at p_ofs (0 to 255), or -1.
static int _parse_col8(const String &p_str, int p_ofs) {
	const int hi = _parse_hex_digit(p_str[p_ofs]);
	const int lo = _parse_hex_digit(p_str[p_ofs + 1]);
	if (hi < 0 || lo < 0) {
		return -1;
	}
	return hi * 16 + lo;
}

// The channel of one digit at p_ofs (0 to 15), or -1.
static int _parse_col4(const String &p_str, int p_ofs) {
	return _parse_hex_digit(p_str[p_ofs]);
}

bool Color::html_is_valid(const String &p_color) {
	String color = p_color;
	if (color.is_empty()) {
		return false;
	}
	if (color[0] == '#') {
		color = color.substr(1);
	}

	const int len = color.length();
	if (len != 3 && len != 4 && len != 6 && len != 8) {
		return false;
	}
	for (int i = 0; i < len; i++) {
		if (_parse_hex_digit(color[i]) < 0) {
			return false;
		}
	}
	return true;
}

Color Color::html(const String &p_rgba) {
	if (p_rgba.is_empty()) {
		return Color();
	}

	const int from = p_rgba[0] == '#' ? 1 : 0;
	const int len = p_rgba.length() - from;

	bool alpha = false;
	bool short_form = false;
	if (len == 8) {
		alpha = true;
	} else if (len == 6) {
		alpha = false;
	} else if (len == 4) {
		alpha = true;
		short_form = true;
	} else if (len == 3) {
		short_form = true;
	} else {
		ERR_FAIL_V_MSG(Color(), "Invalid color code: " + p_rgba + ".");
	}

	float r = 0.0f;
	float g = 0.0f;
	float b = 0.0f;
	float a = 1.0f;
	if (short_form) {
		r = _parse_col4(p_rgba, from + 0) / 15.0f;
		g = _parse_col4(p_rgba, from + 1) / 15.0f;
		b = _parse_col4(p_rgba, from + 2) / 15.0f;
		if (alpha) {
			a = _parse_col4(p_rgba, from + 3) / 15.0f;
		}
	} else {
		r = _parse_col8(p_rgba, from + 0) / 255.0f;
		g = _parse_col8(p_rgba, from + 2) / 255.0f;
		b = _parse_col8(p_rgba, from + 4) / 255.0f;
		if (alpha) {
			a = _parse_col8(p_rgba, from + 6) / 255.0f;
		}
	}
	ERR_FAIL_COND_V_MSG(r < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(g < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(b < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(a < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");

	return Color(r, g, b, a);
}

static String _to_hex(float p_channel) {
	// Clamped before the conversion, so NaN lands on 0.
	const float v = Math::round(p_channel * 255.0f);
	const int c = v >= 0.0f ? (v <= 255.0f ? (int)v : 255) : 0;

	static const char hex_digits[] = "0123456789abcdef";
	const char32_t digits[3] = { (char32_t)hex_digits[c >> 4], (char32_t)hex_digits[c & 0xF], 0 };
	return String(digits);
}

String Color::to_html(bool p_alpha) const {
	String txt;
	txt += _to_hex(r);
	txt += _to_hex(g);
	txt += _to_hex(b);
	if (p_alpha) {
		txt += _to_hex(a);
	}
	return txt;
}

Color Color::from_string(const String &p_string, const Color &p_default) {
	if (html_is_valid(p_string)) {
		return html(p_string);
	}
	return named(p_string, p_default);
}

// Named colours.

// Lookup keys (the table names without "_") to table indices. Built whole
// on first use; the thread-safe initialisation of a local static makes
// concurrent first lookups safe, and it is only read afterwards.
struct NamedColorIndex {
	HashMap<String, int> map;

	NamedColorIndex() {
		for (int i = 0; i < (int)std_size(named_colors); i++) {
			map.insert(String(named_colors[i].name).remove_char('_'), i);
		}
	}
};

static const HashMap<String, int> &_get_named_color_index() {
	static const NamedColorIndex index;
	return index.map;
}

int Color::find_named_color(const String &p_name) {
	const String name = p_name.remove_chars(" -_'.").to_upper();
	const int *idx = _get_named_color_index().getptr(name);
	return idx ? *idx : -1;
}

Color Color::named(const String &p_name) {
	const int idx = find_named_color(p_name);
	if (idx == -1) {
		ERR_FAIL_V_MSG(Color(), "Invalid color name: " + p_name + ".");
	}
	return named_colors[idx].color;
}

Color Color::named(const String &p_name, const Color &p_default) {
	const int idx = find_named_color(p_name);
	if (idx == -1) {
		return p_default;
	}
	return named_colors[idx].color;
}

int Color::get_named_color_count() {
	return (int)std_size(named_colors);
}

String Color::get_named_color_name(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), "");
	return named_colors[p_idx].name;
}

Color Color::get_named_color(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), Color());
	return named_colors[p_idx].color;
}

// HSV.

float Color::get_h() const {
	float min = MIN(r, g);
	min = MIN(min, b);
	float max = MAX(r, g);
	max = MAX(max, b);

	const float delta = max - min;
	if (delta == 0.0f) {
		return 0.0f;
	}

	float h;
	if (r == max) {
		h = (g - b) / delta;
	} else if (g == max) {
		h = 2 + (b - r) / delta;
	} else {
		h = 4 + (r - g) / delta;
	}

	h /= 6.0f;
	if (h < 0.0f) {
		h += 1.0f;
	}
	return h;
}

float Color::get_s() const {
	float min = MIN(r, g);
	min = MIN(min, b);
	float max = MAX(r, g);
	max = MAX(max, b);

	const float delta = max - min;
	return (max != 0.0f) ? (delta / max) : 0.0f;
}

float Color::get_v() const {
	float max = MAX(r, g);
	max = MAX(max, b);
	return max;
}

void Color::set_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	a = p_alpha;

	if (p_s == 0.0f) {
		// Grey: the hue does not matter.
		r = g = b = p_v;
		return;
	}

	const float h = Math::fmod(p_h * 6.0f, 6.0f);
	const float fi = Math::floor(h);
	const float f = h - fi;
	const float p = p_v * (1.0f - p_s);
	const float q = p_v * (1.0f - p_s * f);
	const float t = p_v * (1.0f - p_s * (1.0f - f));

	// A negative (or NaN) sector takes the last case.
	const int i = (fi >= 0.0f && fi < 6.0f) ? (int)fi : -1;
	switch (i) {
		case 0:
			r = p_v;
			g = t;
			b = p;
			break;
		case 1:
			r = q;
			g = p_v;
			b = p;
			break;
		case 2:
			r = p;
			g = p_v;
			b = t;
			break;
		case 3:
			r = p;
			g = q;
			b = p_v;
			break;
		case 4:
			r = t;
			g = p;
			b = p_v;
			break;
		default:
			r = p_v;
			g = p;
			b = q;
			break;
	}
}

Color Color::from_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	Color c;
	c.set_hsv(p_h, p_s, p_v, p_alpha);
	return c;
}

// Okhsl and Okhsv: hue, saturation and lightness (or value) over the OKLab
// model, with the sRGB gamut's cusp located per hue.

namespace {

struct OkLab {
	float L;
	float a;
	float b;
};

struct OkRGB {
	float r;
	float g;
	float b;
};

struct OkLC {
	float L;
	float C;
};

struct OkST {
	float S;
	float T;
};

struct OkCs {
	float C_0;
	float C_mid;
	float C_max;
};

constexpr float OK_PI = 3.1415926535897932384626433832795028841971693993751058209749445923078164062f;

float ok_srgb_transfer(float p_a) {
	return 0.0031308f >= p_a ? 12.92f * p_a : 1.055f * powf(p_a, 0.4166666666666667f) - 0.055f;
}

float ok_srgb_transfer_inv(float p_a) {
	return 0.04045f < p_a ? powf((p_a + 0.055f) / 1.055f, 2.4f) : p_a / 12.92f;
}

OkLab ok_linear_srgb_to_oklab(const OkRGB &p_c) {
	const float l = 0.4122214708f * p_c.r + 0.5363325363f * p_c.g + 0.0514459929f * p_c.b;
	const float m = 0.2119034982f * p_c.r + 0.6806995451f * p_c.g + 0.1073969566f * p_c.b;
	const float s = 0.0883024619f * p_c.r + 0.2817188376f * p_c.g + 0.6299787005f * p_c.b;

	const float l_ = cbrtf(l);
	const float m_ = cbrtf(m);
	const float s_ = cbrtf(s);

	return {
		0.2104542553f * l_ + 0.7936177850f * m_ - 0.0040720468f * s_,
		1.9779984951f * l_ - 2.4285922050f * m_ + 0.4505937099f * s_,
		0.0259040371f * l_ + 0.7827717662f * m_ - 0.8086757660f * s_,
	};
}

OkRGB ok_oklab_to_linear_srgb(const OkLab &p_c) {
	const float l_ = p_c.L + 0.3963377774f * p_c.a + 0.2158037573f * p_c.b;
	const float m_ = p_c.L - 0.1055613458f * p_c.a - 0.0638541728f * p_c.b;
	const float s_ = p_c.L - 0.0894841775f * p_c.a - 1.2914855480f * p_c.b;

	const float l = l_ * l_ * l_;
	const float m = m_ * m_ * m_;
	const float s = s_ * s_ * s_;

	return {
		+4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
		-1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
		-0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s,
	};
}

// The largest saturation (C / L) of the hue (a, b), with a² + b² = 1, that
// stays inside sRGB: a polynomial fit refined by one Halley step on the
// channel that leaves the gamut first.
float ok_compute_max_saturation(float p_a, float p_b) {
	float k0, k1, k2, k3, k4, wl, wm, ws;

	if (-1.88170328f * p_a - 0.80936493f * p_b > 1) {
		// Red leaves first.
		k0 = +1.19086277f;
		k1 = +1.76576728f;
		k2 = +0.59662641f;
		k3 = +0.75515197f;
		k4 = +0.56771245f;
		wl = +4.0767416621f;
		wm = -3.3077115913f;
		ws = +0.2309699292f;
	} else if (1.81444104f * p_a - 1.19445276f * p_b > 1) {
		// Green leaves first.
		k0 = +0.73956515f;
		k1 = -0.45954404f;
		k2 = +0.08285427f;
		k3 = +0.12541070f;
		k4 = +0.14503204f;
		wl = -1.2684380046f;
		wm = +2.6097574011f;
		ws = -0.3413193965f;
	} else {
		// Blue leaves first.
		k0 = +1.35733652f;
		k1 = -0.00915799f;
		k2 = -1.15130210f;
		k3 = -0.50559606f;
		k4 = +0.00692167f;
		wl = -0.0041960863f;
		wm = -0.7034186147f;
		ws = +1.7076147010f;
	}

	float S = k0 + k1 * p_a + k2 * p_b + k3 * p_a * p_a + k4 * p_a * p_b;

	const float k_l = +0.3963377774f * p_a + 0.2158037573f * p_b;
	const float k_m = -0.1055613458f * p_a - 0.0638541728f * p_b;
	const float k_s = -0.0894841775f * p_a - 1.2914855480f * p_b;

	{
		const float l_ = 1.f + S * k_l;
		const float m_ = 1.f + S * k_m;
		const float s_ = 1.f + S * k_s;

		const float l = l_ * l_ * l_;
		const float m = m_ * m_ * m_;
		const float s = s_ * s_ * s_;

		const float l_dS = 3.f * k_l * l_ * l_;
		const float m_dS = 3.f * k_m * m_ * m_;
		const float s_dS = 3.f * k_s * s_ * s_;

		const float l_dS2 = 6.f * k_l * k_l * l_;
		const float m_dS2 = 6.f * k_m * k_m * m_;
		const float s_dS2 = 6.f * k_s * k_s * s_;

		const float f = wl * l + wm * m + ws * s;
		const float f1 = wl * l_dS + wm * m_dS + ws * s_dS;
		const float f2 = wl * l_dS2 + wm * m_dS2 + ws * s_dS2;

		S = S - f * f1 / (f1 * f1 - 0.5f * f * f2);
	}

	return S;
}

// Lightness and chroma of the gamut's cusp for the hue (a, b).
OkLC ok_find_cusp(float p_a, float p_b) {
	const float S_cusp = ok_compute_max_saturation(p_a, p_b);

	const OkRGB rgb_at_max = ok_oklab_to_linear_srgb({ 1, S_cusp * p_a, S_cusp * p_b });
	const float L_cusp = cbrtf(1.f / MAX(MAX(rgb_at_max.r, rgb_at_max.g), rgb_at_max.b));
	const float C_cusp = L_cusp * S_cusp;

	return { L_cusp, C_cusp };
}

// Where the line L = L0 (1 - t) + t L1, C = t C1 leaves the gamut.
float ok_find_gamut_intersection(float p_a, float p_b, float p_L1, float p_C1, float p_L0, const OkLC &p_cusp) {
	float t;
	if (((p_L1 - p_L0) * p_cusp.C - (p_cusp.L - p_L0) * p_C1) <= 0.f) {
		// Lower half: the gamut edge is a straight line to black.
		t = p_cusp.C * p_L0 / (p_C1 * p_cusp.L + p_cusp.C * (p_L0 - p_L1));
	} else {
		// Upper half: intersect the triangle, then one Halley step on the
		// curved edge.
		t = p_cusp.C * (p_L0 - 1.f) / (p_C1 * (p_cusp.L - 1.f) + p_cusp.C * (p_L0 - p_L1));

		const float dL = p_L1 - p_L0;
		const float dC = p_C1;

		const float k_l = +0.3963377774f * p_a + 0.2158037573f * p_b;
		const float k_m = -0.1055613458f * p_a - 0.0638541728f * p_b;
		const float k_s = -0.0894841775f * p_a - 1.2914855480f * p_b;

		const float l_dt = dL + dC * k_l;
		const float m_dt = dL + dC * k_m;
		const float s_dt = dL + dC * k_s;

		const float L = p_L0 * (1.f - t) + t * p_L1;
		const float C = t * p_C1;

		const float l_ = L + C * k_l;
		const float m_ = L + C * k_m;
		const float s_ = L + C * k_s;

		const float l = l_ * l_ * l_;
		const float m = m_ * m_ * m_;
		const float s = s_ * s_ * s_;

		const float ldt = 3 * l_dt * l_ * l_;
		const float mdt = 3 * m_dt * m_ * m_;
		const float sdt = 3 * s_dt * s_ * s_;

		const float ldt2 = 6 * l_dt * l_dt * l_;
		const float mdt2 = 6 * m_dt * m_dt * m_;
		const float sdt2 = 6 * s_dt * s_dt * s_;

		const float r0 = 4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s - 1;
		const float r1 = 4.0767416621f * ldt - 3.3077115913f * mdt + 0.2309699292f * sdt;
		const float r2 = 4.0767416621f * ldt2 - 3.3077115913f * mdt2 + 0.2309699292f * sdt2;

		const float u_r = r1 / (r1 * r1 - 0.5f * r0 * r2);
		float t_r = -r0 * u_r;

		const float g0 = -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s - 1;
		const float g1 = -1.2684380046f * ldt + 2.6097574011f * mdt - 0.3413193965f * sdt;
		const float g2 = -1.2684380046f * ldt2 + 2.6097574011f * mdt2 - 0.3413193965f * sdt2;

		const float u_g = g1 / (g1 * g1 - 0.5f * g0 * g2);
		float t_g = -g0 * u_g;

		const float b0 = -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s - 1;
		const float b1 = -0.0041960863f * ldt - 0.7034186147f * mdt + 1.7076147010f * sdt;
		const float b2 = -0.0041960863f * ldt2 - 0.7034186147f * mdt2 + 1.7076147010f * sdt2;

		const float u_b = b1 / (b1 * b1 - 0.5f * b0 * b2);
		float t_b = -b0 * u_b;

		t_r = u_r >= 0.f ? t_r : FLT_MAX;
		t_g = u_g >= 0.f ? t_g : FLT_MAX;
		t_b = u_b >= 0.f ? t_b : FLT_MAX;

		t += MIN(t_r, MIN(t_g, t_b));
	}

	return t;
}

// The lightness curve of Okhsl and Okhsv: closer to the reference lightness
// in the dark end than OKLab's L.
constexpr float OK_TOE_K1 = 0.206f;
constexpr float OK_TOE_K2 = 0.03f;
constexpr float OK_TOE_K3 = (1.f + OK_TOE_K1) / (1.f + OK_TOE_K2);

float ok_toe(float p_x) {
	return 0.5f * (OK_TOE_K3 * p_x - OK_TOE_K1 + sqrtf((OK_TOE_K3 * p_x - OK_TOE_K1) * (OK_TOE_K3 * p_x - OK_TOE_K1) + 4 * OK_TOE_K2 * OK_TOE_K3 * p_x));
}

float ok_toe_inv(float p_x) {
	return (p_x * p_x + OK_TOE_K1 * p_x) / (OK_TOE_K3 * (p_x + OK_TOE_K2));
}

OkST ok_to_ST(const OkLC &p_cusp) {
	return { p_cusp.C / p_cusp.L, p_cusp.C / (1 - p_cusp.L) };
}

// A smooth fit of the cusp's S and T, kept below their true values.
OkST ok_get_ST_mid(float p_a, float p_b) {
	const float S = 0.11516993f + 1.f / (+7.44778970f + 4.15901240f * p_b + p_a * (-2.19557347f + 1.75198401f * p_b + p_a * (-2.13704948f - 10.02301043f * p_b + p_a * (-4.24894561f + 5.38770819f * p_b + 4.69891013f * p_a))));

	const float T = 0.11239642f + 1.f / (+1.61320320f - 0.68124379f * p_b + p_a * (+0.40370612f + 0.90148123f * p_b + p_a * (-0.27087943f + 0.61223990f * p_b + p_a * (+0.00299215f - 0.45399568f * p_b - 0.14661872f * p_a))));

	return { S, T };
}

// The three chroma anchors of Okhsl saturation: 0, the mid point at
// saturation 0.8 and the gamut edge at 1.
OkCs ok_get_Cs(float p_L, float p_a, float p_b) {
	const OkLC cusp = ok_find_cusp(p_a, p_b);

	const float C_max = ok_find_gamut_intersection(p_a, p_b, p_L, 1, p_L, cusp);
	const OkST ST_max = ok_to_ST(cusp);

	// Compensates for the curved part of the gamut.
	const float k = C_max / MIN((p_L * ST_max.S), (1 - p_L) * ST_max.T);

	float C_mid;
	{
		const OkST ST_mid = ok_get_ST_mid(p_a, p_b);
		// A soft minimum instead of the sharp triangle.
		const float C_a = p_L * ST_mid.S;
		const float C_b = (1.f - p_L) * ST_mid.T;
		C_mid = 0.9f * k * sqrtf(sqrtf(1.f / (1.f / (C_a * C_a * C_a * C_a) + 1.f / (C_b * C_b * C_b * C_b))));
	}

	float C_0;
	{
		// Independent of the hue: roughly the average S and T.
		const float C_a = p_L * 0.4f;
		const float C_b = (1.f - p_L) * 0.8f;
		C_0 = sqrtf(1.f / (1.f / (C_a * C_a) + 1.f / (C_b * C_b)));
	}

	return { C_0, C_mid, C_max };
}

OkRGB ok_okhsl_to_srgb(float p_h, float p_s, float p_l) {
	if (p_l == 1.0f) {
		return { 1.f, 1.f, 1.f };
	} else if (p_l == 0.f) {
		return { 0.f, 0.f, 0.f };
	}

	const float a_ = cosf(2.f * OK_PI * p_h);
	const float b_ = sinf(2.f * OK_PI * p_h);
	const float L = ok_toe_inv(p_l);

	const OkCs cs = ok_get_Cs(L, a_, b_);
	const float C_0 = cs.C_0;
	const float C_mid = cs.C_mid;
	const float C_max = cs.C_max;

	const float mid = 0.8f;
	const float mid_inv = 1.25f;

	float C;
	if (p_s < mid) {
		const float t = mid_inv * p_s;
		const float k_1 = mid * C_0;
		const float k_2 = (1.f - k_1 / C_mid);
		C = t * k_1 / (1.f - k_2 * t);
	} else {
		const float t = (p_s - mid) / (1 - mid);
		const float k_0 = C_mid;
		const float k_1 = (1.f - mid) * C_mid * C_mid * mid_inv * mid_inv / C_0;
		const float k_2 = (1.f - (k_1) / (C_max - C_mid));
		C = k_0 + t * k_1 / (1.f - k_2 * t);
	}

	const OkRGB rgb = ok_oklab_to_linear_srgb({ L, C * a_, C * b_ });
	return {
		ok_srgb_transfer(rgb.r),
		ok_srgb_transfer(rgb.g),
		ok_srgb_transfer(rgb.b),
	};
}

// Hue, saturation and lightness, in that order.
OkLab ok_srgb_to_okhsl(const OkRGB &p_rgb) {
	// Black has no hue or chroma to divide by.
	if (p_rgb.r == 0.0f && p_rgb.g == 0.0f && p_rgb.b == 0.0f) {
		return { 0.0f, 0.0f, 0.0f };
	}

	const OkLab lab = ok_linear_srgb_to_oklab({
			ok_srgb_transfer_inv(p_rgb.r),
			ok_srgb_transfer_inv(p_rgb.g),
			ok_srgb_transfer_inv(p_rgb.b),
	});

	const float C = sqrtf(lab.a * lab.a + lab.b * lab.b);
	const float a_ = lab.a / C;
	const float b_ = lab.b / C;

	const float L = lab.L;
	const float h = 0.5f + 0.5f * atan2f(-lab.b, -lab.a) / OK_PI;

	const OkCs cs = ok_get_Cs(L, a_, b_);
	const float C_0 = cs.C_0;
	const float C_mid = cs.C_mid;
	const float C_max = cs.C_max;

	const float mid = 0.8f;
	const float mid_inv = 1.25f;

	float s;
	if (C < C_mid) {
		const float k_1 = mid * C_0;
		const float k_2 = (1.f - k_1 / C_mid);
		const float t = C / (k_1 + k_2 * C);
		s = t * mid;
	} else {
		const float k_0 = C_mid;
		const float k_1 = (1.f - mid) * C_mid * C_mid * mid_inv * mid_inv / C_0;
		const float k_2 = (1.f - (k_1) / (C_max - C_mid));
		const float t = (C - k_0) / (k_1 + k_2 * (C - k_0));
		s = mid + (1.f - mid) * t;
	}

	const float l = ok_toe(L);
	return { h, s, l };
}

OkRGB ok_okhsv_to_srgb(float p_h, float p_s, float p_v) {
	// Value 0 is black whatever the hue; the toe compensation below would
	// divide 0 by 0.
	if (p_v == 0.0f) {
		return { 0.f, 0.f, 0.f };
	}

	const float a_ = cosf(2.f * OK_PI * p_h);
	const float b_ = sinf(2.f * OK_PI * p_h);

	const OkLC cusp = ok_find_cusp(a_, b_);
	const OkST ST_max = ok_to_ST(cusp);
	const float S_max = ST_max.S;
	const float T_max = ST_max.T;
	const float S_0 = 0.5f;
	const float k = 1 - S_0 / S_max;

	// L and C as if the gamut were a perfect triangle, first at v = 1.
	const float L_v = 1 - p_s * S_0 / (S_0 + T_max - T_max * k * p_s);
	const float C_v = p_s * T_max * S_0 / (S_0 + T_max - T_max * k * p_s);

	float L = p_v * L_v;
	float C = p_v * C_v;

	// Then compensate for the toe and the curved top of the gamut.
	const float L_vt = ok_toe_inv(L_v);
	const float C_vt = C_v * L_vt / L_v;

	const float L_new = ok_toe_inv(L);
	C = C * L_new / L;
	L = L_new;

	const OkRGB rgb_scale = ok_oklab_to_linear_srgb({ L_vt, a_ * C_vt, b_ * C_vt });
	const float scale_L = cbrtf(1.f / MAX(MAX(rgb_scale.r, rgb_scale.g), MAX(rgb_scale.b, 0.f)));

	L = L * scale_L;
	C = C * scale_L;

	const OkRGB rgb = ok_oklab_to_linear_srgb({ L, C * a_, C * b_ });
	return {
		ok_srgb_transfer(rgb.r),
		ok_srgb_transfer(rgb.g),
		ok_srgb_transfer(rgb.b),
	};
}

// Clamped to 0..1, NaN to 0.
float ok_unit(float p_value) {
	if (!(p_value >= 0.0f)) {
		return 0.0f;
	}
	return p_value > 1.0f ? 1.0f : p_value;
}

} // namespace

float Color::get_ok_hsl_h() const {
	return ok_unit(ok_srgb_to_okhsl({ r, g, b }).L);
}

float Color::get_ok_hsl_s() const {
	return ok_unit(ok_srgb_to_okhsl({ r, g, b }).a);
}

float Color::get_ok_hsl_l() const {
	return ok_unit(ok_srgb_to_okhsl({ r, g, b }).b);
}

void Color::set_ok_hsl(float p_h, float p_s, float p_l, float p_alpha) {
	const OkRGB c = ok_okhsl_to_srgb(p_h, p_s, p_l);
	r = CLAMP(c.r, 0.0f, 1.0f);
	g = CLAMP(c.g, 0.0f, 1.0f);
	b = CLAMP(c.b, 0.0f, 1.0f);
	a = CLAMP(p_alpha, 0.0f, 1.0f);
}

void Color::set_ok_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	const OkRGB c = ok_okhsv_to_srgb(p_h, p_s, p_v);
	r = CLAMP(c.r, 0.0f, 1.0f);
	g = CLAMP(c.g, 0.0f, 1.0f);
	b = CLAMP(c.b, 0.0f, 1.0f);
	a = CLAMP(p_alpha, 0.0f, 1.0f);
}

Color Color::from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha) {
	Color c;
	c.set_ok_hsl(p_h, p_s, p_l, p_alpha);
	return c;
}

Color Color::from_ok_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	Color c;
	c.set_ok_hsv(p_h, p_s, p_v, p_alpha);
	return c;
}

// Comparison, clamping, inversion, text.

bool Color::is_equal_approx(const Color &p_color) const {
	return Math::is_equal_approx(r, p_color.r) && Math::is_equal_approx(g, p_color.g) && Math::is_equal_approx(b, p_color.b) && Math::is_equal_approx(a, p_color.a);
}

bool Color::is_same(const Color &p_color) const {
	return Math::is_same(r, p_color.r) && Math::is_same(g, p_color.g) && Math::is_same(b, p_color.b) && Math::is_same(a, p_color.a);
}

Color Color::clamp(const Color &p_min, const Color &p_max) const {
	return Color(
			CLAMP(r, p_min.r, p_max.r),
			CLAMP(g, p_min.g, p_max.g),
			CLAMP(b, p_min.b, p_max.b),
			CLAMP(a, p_min.a, p_max.a));
}

void Color::invert() {
	r = 1.0f - r;
	g = 1.0f - g;
	b = 1.0f - b;
}

Color Color::inverted() const {
	Color c = *this;
	c.invert();
	return c;
}

Color::operator String() const {
	return "(" + String::num(r, 4) + ", " + String::num(g, 4) + ", " + String::num(b, 4) + ", " + String::num(a, 4) + ")";
}
