#pragma once

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"

class String;

// An RGBA colour. Channels are single-precision whatever the real-number
// type; the nominal range is 0 to 1 but values outside it are kept, and only
// the operations that say so clamp.
struct [[nodiscard]] Color {
	union {
		struct {
			float r;
			float g;
			float b;
			float a;
		};
		float components[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
	};

	_FORCE_INLINE_ float &operator[](int p_idx) {
		DEV_ASSERT((unsigned int)p_idx < 4);
		return components[p_idx];
	}
	_FORCE_INLINE_ const float &operator[](int p_idx) const {
		DEV_ASSERT((unsigned int)p_idx < 4);
		return components[p_idx];
	}

	// Packed integers, most significant field first. Channels are scaled and
	// rounded, not clamped; a channel outside 0..1 is cut to its own field so
	// it never spills into its neighbours.
	uint32_t to_rgba32() const;
	uint32_t to_argb32() const;
	uint32_t to_abgr32() const;
	uint64_t to_rgba64() const;
	uint64_t to_argb64() const;
	uint64_t to_abgr64() const;

	// RRGGBB[AA] in lower case without "#"; each channel clamped to 0..255.
	String to_html(bool p_alpha = true) const;

	// HSV of r, g and b; the hue is in turns (0 to 1).
	float get_h() const;
	float get_s() const;
	float get_v() const;
	void set_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);

	// The perceptual Okhsl and Okhsv spaces. Results are clamped to 0..1.
	float get_ok_hsl_h() const;
	float get_ok_hsl_s() const;
	float get_ok_hsl_l() const;
	void set_ok_hsl(float p_h, float p_s, float p_l, float p_alpha = 1.0f);
	void set_ok_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);

	bool is_equal_approx(const Color &p_color) const;
	// Exact identity in which NaN channels match.
	bool is_same(const Color &p_color) const;

	Color clamp(const Color &p_min = Color(0, 0, 0, 0), const Color &p_max = Color(1, 1, 1, 1)) const;
	void invert();
	Color inverted() const;

	_FORCE_INLINE_ float get_luminance() const {
		return 0.2126f * r + 0.7152f * g + 0.0722f * b;
	}

	_FORCE_INLINE_ Color lerp(const Color &p_to, float p_weight) const {
		Color res = *this;
		res.r = Math::lerp(res.r, p_to.r, p_weight);
		res.g = Math::lerp(res.g, p_to.g, p_weight);
		res.b = Math::lerp(res.b, p_to.b, p_weight);
		res.a = Math::lerp(res.a, p_to.a, p_weight);
		return res;
	}

	_FORCE_INLINE_ Color darkened(float p_amount) const {
		Color res = *this;
		res.r = res.r * (1.0f - p_amount);
		res.g = res.g * (1.0f - p_amount);
		res.b = res.b * (1.0f - p_amount);
		return res;
	}

	_FORCE_INLINE_ Color lightened(float p_amount) const {
		Color res = *this;
		res.r = res.r + (1.0f - res.r) * p_amount;
		res.g = res.g + (1.0f - res.g) * p_amount;
		res.b = res.b + (1.0f - res.b) * p_amount;
		return res;
	}

	// Composites p_over on top of this colour.
	_FORCE_INLINE_ Color blend(const Color &p_over) const {
		Color res;
		const float sa = 1.0f - p_over.a;
		res.a = p_over.a + a * sa;
		if (res.a == 0.0f) {
			return Color(0, 0, 0, 0);
		}
		res.r = (r * a * sa + p_over.r * p_over.a) / res.a;
		res.g = (g * a * sa + p_over.g * p_over.a) / res.a;
		res.b = (b * a * sa + p_over.b * p_over.a) / res.a;
		return res;
	}

	// The sRGB transfer functions on r, g and b; alpha is kept.
	_FORCE_INLINE_ Color srgb_to_linear() const {
		return Color(
				r < 0.04045f ? r * (1.0f / 12.92f) : Math::pow(float((r + 0.055) * (1.0 / 1.055)), 2.4f),
				g < 0.04045f ? g * (1.0f / 12.92f) : Math::pow(float((g + 0.055) * (1.0 / 1.055)), 2.4f),
				b < 0.04045f ? b * (1.0f / 12.92f) : Math::pow(float((b + 0.055) * (1.0 / 1.055)), 2.4f),
				a);
	}
	_FORCE_INLINE_ Color linear_to_srgb() const {
		return Color(
				r < 0.0031308f ? 12.92f * r : float(1.055 * Math::pow(r, 1.0f / 2.4f) - 0.055),
				g < 0.0031308f ? 12.92f * g : float(1.055 * Math::pow(g, 1.0f / 2.4f) - 0.055),
				b < 0.0031308f ? 12.92f * b : float(1.055 * Math::pow(b, 1.0f / 2.4f) - 0.055),
				a);
	}

	// Codes and names.

	// An HTML colour code: an optional "#", then 3, 4, 6 or 8 hexadecimal
	// digits (RGB, RGBA, RRGGBB, RRGGBBAA). Reports nothing.
	static bool html_is_valid(const String &p_color);
	// Reads such a code; an empty code gives Color() quietly, a bad one is
	// reported and gives Color().
	static Color html(const String &p_rgba);
	// A code if the text is one, else a table name, else p_default; never
	// reports.
	static Color from_string(const String &p_string, const Color &p_default);

	// Names ignore case, spaces, "-", "_", "'" and ".": "dark olive-green"
	// finds DARK_OLIVE_GREEN. -1 for a name outside the table.
	static int find_named_color(const String &p_name);
	// A name outside the table is reported and gives Color().
	static Color named(const String &p_name);
	// A name outside the table gives p_default, without a report.
	static Color named(const String &p_name, const Color &p_default);
	static int get_named_color_count();
	static String get_named_color_name(int p_idx);
	static Color get_named_color(int p_idx);

	// Integer sources.

	// RRGGBBAA, 8 bits a channel.
	static Color hex(uint32_t p_hex);
	// RRRRGGGGBBBBAAAA, 16 bits a channel.
	static Color hex64(uint64_t p_hex);
	// Each value over 255, not clamped.
	static Color from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8 = 255);
	// Three 9-bit mantissas (r in the low bits) under a shared 5-bit exponent.
	static Color from_rgbe9995(uint32_t p_rgbe);
	// The inverse: r, g and b clamped to 0..65408 under the exponent of the
	// largest, each mantissa rounded to 9 bits.
	uint32_t pack_rgbe9995() const;

	static Color from_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);
	static Color from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha = 1.0f);
	static Color from_ok_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);

	// "(r, g, b, a)", each with at most 4 decimals.
	operator String() const;

	// Arithmetic, channel by channel, alpha included.

	bool operator==(const Color &p_color) const { return r == p_color.r && g == p_color.g && b == p_color.b && a == p_color.a; }
	bool operator!=(const Color &p_color) const { return !(*this == p_color); }

	Color operator+(const Color &p_color) const { return Color(r + p_color.r, g + p_color.g, b + p_color.b, a + p_color.a); }
	void operator+=(const Color &p_color) { *this = *this + p_color; }
	Color operator-(const Color &p_color) const { return Color(r - p_color.r, g - p_color.g, b - p_color.b, a - p_color.a); }
	void operator-=(const Color &p_color) { *this = *this - p_color; }
	Color operator*(const Color &p_color) const { return Color(r * p_color.r, g * p_color.g, b * p_color.b, a * p_color.a); }
	Color operator*(float p_scalar) const { return Color(r * p_scalar, g * p_scalar, b * p_scalar, a * p_scalar); }
	void operator*=(const Color &p_color) { *this = *this * p_color; }
	void operator*=(float p_scalar) { *this = *this * p_scalar; }
	Color operator/(const Color &p_color) const { return Color(r / p_color.r, g / p_color.g, b / p_color.b, a / p_color.a); }
	Color operator/(float p_scalar) const { return Color(r / p_scalar, g / p_scalar, b / p_scalar, a / p_scalar); }
	void operator/=(const Color &p_color) { *this = *this / p_color; }
	void operator/=(float p_scalar) { *this = *this / p_scalar; }
	// 1 minus every channel, alpha included (inverted() keeps alpha).
	Color operator-() const { return Color(1.0f - r, 1.0f - g, 1.0f - b, 1.0f - a); }

	constexpr Color() {}
	constexpr Color(float p_r, float p_g, float p_b, float p_a = 1.0f) :
			r(p_r), g(p_g), b(p_b), a(p_a) {}
	constexpr Color(const Color &p_c, float p_a) :
			r(p_c.r), g(p_c.g), b(p_c.b), a(p_a) {}
};

_FORCE_INLINE_ Color operator*(float p_scalar, const Color &p_color) {
	return p_color * p_scalar;
}
