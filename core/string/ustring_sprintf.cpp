#include "core/string/ustring.h"

#include "core/error/error_macros.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/variant/variant.h"

#include <cmath>

/*************************************************************************/
/* sprintf                                                               */
/*************************************************************************/

// Pads the digits of a number to the width and places its sign. Spaces go
// before a sign, zeros after it.
static String _pad_number(const String &p_digits, bool p_negative, bool p_show_sign, int p_width, bool p_left_justified, bool p_zero_flag, char32_t p_pad) {
	const bool is_signed = p_negative || p_show_sign;
	const char32_t sign = p_negative ? U'-' : U'+';
	// Widths of 0 and below pad nothing; testing first keeps the smallest
	// width from overflowing.
	const int target = (is_signed && p_width > 0) ? p_width - 1 : p_width;

	if (!is_signed && target <= p_digits.length()) {
		return p_digits;
	}

	String text;
	if (p_left_justified) {
		text = p_digits.rpad(target);
		if (is_signed) {
			text = sign + text;
		}
		return text;
	}

	text = target > p_digits.length() ? p_digits.lpad(target, String(Span<char32_t>(&p_pad, 1))) : p_digits;
	if (is_signed) {
		String sign_text;
		sign_text += sign;
		text = text.insert(p_zero_flag ? 0 : text.length() - p_digits.length(), sign_text);
	}
	return text;
}

// The absolute value with exactly p_decimals digits after the point (or the
// text of a value that is not finite).
static String _float_digits(double p_value, int p_decimals) {
	String digits = String::num(std::fabs(p_value), p_decimals);
	if (std::isfinite(p_value)) {
		digits = digits.pad_decimals(p_decimals);
	}
	return digits;
}

static bool _is_vector_type(Variant::Type p_type) {
	switch (p_type) {
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
			return true;
		default:
			return false;
	}
}

String String::sprintf(const Span<Variant> &p_values, bool *p_error) const {
	if (p_error) {
		*p_error = true;
	}

	const char32_t *pattern = get_data();
	const int pattern_length = length();
	const int64_t value_count = p_values.size();

	String formatted;
	int64_t value_index = 0;
	// One byte per argument: whether a directive used it. Short argument
	// lists, the usual case, need no allocation.
	constexpr int64_t LOCAL_USED_COUNT = 16;
	uint8_t local_used[LOCAL_USED_COUNT] = {};
	Vector<uint8_t> heap_used;
	uint8_t *used_w = local_used;
	if (value_count > LOCAL_USED_COUNT) {
		heap_used.resize_initialized(value_count);
		used_w = heap_used.ptrw();
	}

	// Directive state, reset by every '%' that opens a directive.
	bool in_format = false;
	int min_chars = 0;
	int min_decimals = 0;
	bool in_decimals = false;
	bool pad_with_zeros = false;
	bool left_justified = false;
	bool show_sign = false;
	bool as_unsigned = false;
	int64_t explicit_index = -1;

	// The argument a conversion or '*' reads, or null when there is none.
	auto select_value = [&]() -> const Variant * {
		const int64_t index = explicit_index >= 0 ? explicit_index : value_index;
		if (index < 0 || index >= value_count) {
			return nullptr;
		}
		return &p_values.ptr()[index];
	};
	auto consume_value = [&]() {
		const int64_t index = explicit_index >= 0 ? explicit_index : value_index;
		used_w[index] = 1;
		if (explicit_index < 0) {
			value_index++;
		}
	};

	for (int i = 0; i < pattern_length; i++) {
		const char32_t c = pattern[i];

		if (!in_format) {
			if (c != '%') {
				// Plain text is copied as it is, one run at a time.
				int run_end = i + 1;
				while (run_end < pattern_length && pattern[run_end] != '%') {
					run_end++;
				}
				formatted.append_utf32_unchecked(Span<char32_t>(pattern + i, run_end - i));
				i = run_end - 1;
			} else {
				in_format = true;
				min_chars = 0;
				min_decimals = 6;
				in_decimals = false;
				pad_with_zeros = false;
				left_justified = false;
				show_sign = false;
				as_unsigned = false;
				explicit_index = -1;
			}
			continue;
		}

		switch (c) {
			case '%': {
				formatted.append_utf32_unchecked(Span<char32_t>(&c, 1));
				in_format = false;
			} break;

			case 'd':
			case 'o':
			case 'x':
			case 'X': {
				const Variant *value = select_value();
				if (!value) {
					return "not enough arguments for format string";
				}
				if (!value->is_num()) {
					return "a number is required";
				}

				const int64_t number = *value;
				int base = 10;
				bool capitalize = false;
				if (c == 'o') {
					base = 8;
				} else if (c == 'x') {
					base = 16;
				} else if (c == 'X') {
					base = 16;
					capitalize = true;
				}

				String digits;
				bool negative = false;
				if (as_unsigned) {
					uint64_t unsigned_number = (uint64_t)number;
					// A negative value that fits in 32 bits shows as 32 bits.
					if (base == 16 && unsigned_number > 0xffffffff7fffffffULL) {
						unsigned_number &= 0xffffffffULL;
					}
					digits = String::num_uint64(unsigned_number, base, capitalize);
				} else {
					negative = number < 0;
					if (number == INT64_MIN) {
						// Its magnitude does not fit: take the text and drop the sign.
						digits = String::num_int64(number, base, capitalize).substr(1);
					} else {
						digits = String::num_int64(negative ? -number : number, base, capitalize);
					}
				}

				const char32_t pad = pad_with_zeros ? U'0' : U' ';
				formatted += _pad_number(digits, negative, show_sign, min_chars, left_justified, pad_with_zeros, pad);
				consume_value();
				in_format = false;
			} break;

			case 'f': {
				const Variant *value = select_value();
				if (!value) {
					return "not enough arguments for format string";
				}
				if (!value->is_num()) {
					return "a number is required";
				}

				const double number = *value;
				const bool finite = std::isfinite(number);
				const String digits = _float_digits(number, min_decimals);
				const char32_t pad = (pad_with_zeros && finite) ? U'0' : U' ';
				formatted += _pad_number(digits, std::signbit(number), show_sign, min_chars, left_justified, pad_with_zeros, pad);
				consume_value();
				in_format = false;
			} break;

			case 'v': {
				const Variant *value = select_value();
				if (!value) {
					return "not enough arguments for format string";
				}

				int count = 0;
				switch (value->get_type()) {
					case Variant::VECTOR2:
					case Variant::VECTOR2I:
						count = 2;
						break;
					case Variant::VECTOR3:
					case Variant::VECTOR3I:
						count = 3;
						break;
					case Variant::VECTOR4:
					case Variant::VECTOR4I:
						count = 4;
						break;
					default:
						return "%v requires a vector type (Vector2/3/4/2i/3i/4i)";
				}

				const Vector4 vector = *value;
				String text = "(";
				for (int j = 0; j < count; j++) {
					const double component = vector[j];
					const bool finite = std::isfinite(component);
					const char32_t pad = (pad_with_zeros && finite) ? U'0' : U' ';
					// No sign for non-negative components, whatever '+' asked.
					text += _pad_number(_float_digits(component, min_decimals), component < 0, false, min_chars, left_justified, pad_with_zeros, pad);
					if (j < count - 1) {
						text += ", ";
					}
				}
				text += ")";

				formatted += text;
				consume_value();
				in_format = false;
			} break;

			case 's': {
				const Variant *value = select_value();
				if (!value) {
					return "not enough arguments for format string";
				}

				const String text = *value;
				formatted += left_justified ? text.rpad(min_chars) : text.lpad(min_chars);
				consume_value();
				in_format = false;
			} break;

			case 'c': {
				const Variant *value = select_value();
				if (!value) {
					return "not enough arguments for format string";
				}

				String text;
				if (value->is_num()) {
					const int32_t code = *value;
					if (code < 0) {
						return "unsigned integer is lower than minimum";
					}
					if (code >= 0xd800 && code <= 0xdfff) {
						return "unsigned integer is invalid Unicode character";
					}
					if (code > 0x10ffff) {
						return "unsigned integer is greater than maximum";
					}
					text += (char32_t)code;
				} else if (value->get_type() == Variant::STRING && value->operator String().length() == 1) {
					text = *value;
				} else {
					return "%c requires number or single-character string";
				}

				formatted += left_justified ? text.rpad(min_chars) : text.lpad(min_chars);
				consume_value();
				in_format = false;
			} break;

			case '-': {
				left_justified = true;
			} break;

			case '+': {
				show_sign = true;
			} break;

			case 'u': {
				as_unsigned = true;
			} break;

			case '0':
			case '1':
			case '2':
			case '3':
			case '4':
			case '5':
			case '6':
			case '7':
			case '8':
			case '9': {
				const int digit = (int)(c - '0');
				if (in_decimals) {
					// Wraps like the 32-bit arithmetic it is, never undefined.
					min_decimals = (int)((uint32_t)min_decimals * 10u + (uint32_t)digit);
				} else if (c == '0' && min_chars == 0) {
					if (left_justified) {
						WARN_PRINT("'0' flag ignored with '-' flag in string format");
					} else {
						pad_with_zeros = true;
					}
				} else {
					min_chars = (int)((uint32_t)min_chars * 10u + (uint32_t)digit);
				}
			} break;

			case '.': {
				if (in_decimals) {
					return "too many decimal points in format";
				}
				in_decimals = true;
				min_decimals = 0;
			} break;

			case '$': {
				// Positions count from 1.
				if (min_chars != 0) {
					explicit_index = (int64_t)min_chars - 1;
				}
				min_chars = 0;
				pad_with_zeros = false;
			} break;

			case '*': {
				const Variant *value = select_value();
				if (!value) {
					return "not enough arguments for format string";
				}
				if (!value->is_num() && !_is_vector_type(value->get_type())) {
					return "* wants number or vector";
				}

				const int32_t size = *value;
				if (in_decimals) {
					min_decimals = size;
				} else {
					min_chars = size;
				}
				consume_value();
			} break;

			default: {
				return "unsupported format character";
			}
		}
	}

	if (in_format) {
		return "incomplete format";
	}

	for (int64_t i = 0; i < value_count; i++) {
		if (!used_w[i]) {
			return "not all arguments converted during string formatting";
		}
	}

	if (p_error) {
		*p_error = false;
	}
	return formatted;
}

/*************************************************************************/
/* format                                                                */
/*************************************************************************/

String String::format(const Variant &p_values, const String &p_placeholder) const {
	String new_string = *this;
	const bool key_in_placeholder = p_placeholder.find_char('_') != -1;

	switch (p_values.get_type()) {
		case Variant::ARRAY: {
			const Array values = p_values;
			for (int i = 0; i < values.size(); i++) {
				const Variant &value = values[i];
				if (value.get_type() == Variant::ARRAY) {
					const Array pair = value;
					if (pair.size() != 2) {
						ERR_PRINT(vformat("Invalid format: the inner Array at index %d needs to contain only 2 elements, as a key-value pair.", i).to_ascii().get_data());
						continue;
					}
					new_string = new_string.replace(p_placeholder.replace("_", pair[0].operator String()), pair[1].operator String());
				} else if (key_in_placeholder) {
					new_string = new_string.replace(p_placeholder.replace("_", String::num_int64(i)), value.operator String());
				} else {
					// Successive values fill successive placeholders.
					new_string = new_string.replace_first(p_placeholder, value.operator String());
				}
			}
		} break;

		case Variant::DICTIONARY: {
			const Dictionary values = p_values;
			for (const KeyValue<Variant, Variant> &entry : values) {
				new_string = new_string.replace(p_placeholder.replace("_", entry.key.operator String()), entry.value.operator String());
			}
		} break;

		case Variant::OBJECT: {
			Object *obj = p_values.get_live_object();
			ERR_FAIL_NULL_V(obj, new_string);
			List<PropertyInfo> properties;
			obj->get_property_list(&properties);
			for (const PropertyInfo &property : properties) {
				const Variant value = obj->get(StringName(property.name));
				new_string = new_string.replace(p_placeholder.replace("_", property.name), value.operator String());
			}
		} break;

		default: {
			ERR_PRINT("Invalid type: use Array, Dictionary or Object.");
		} break;
	}

	return new_string;
}
