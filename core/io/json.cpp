#include "core/io/json.h"

#include "core/error/error_macros.h"
#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"
#include "core/variant/variant.h"

#include <cmath>

static String _json_float(double p_value, bool p_full_precision) {
	if (std::isinf(p_value)) {
		// Reads back as an infinity through any double parser.
		return p_value < 0 ? "-1e99999" : "1e99999";
	}
	if (p_value == 0.0) {
		return "0.0";
	}
	if (p_full_precision) {
		String text = String::num_shortest(p_value);
		if (text.find_char('.') == -1 && text.find_char('e') == -1) {
			text += ".0";
		}
		return text;
	}
	const int decimals = 14 - (int)std::floor(std::log10(std::fabs(p_value)));
	return String::num(p_value, decimals > 1 ? decimals : 1);
}

static String _json_quoted(const String &p_text) {
	return "\"" + p_text.json_escape() + "\"";
}

void JSON::_stringify(String &r_result, const Variant &p_var, const String &p_indent, int p_cur_indent, bool p_sort_keys, HashSet<uint64_t> &p_markers, bool p_full_precision) {
	if (p_cur_indent > Variant::MAX_RECURSION_DEPTH) {
		r_result += "...";
		ERR_FAIL_MSG("JSON structure is too deep. Bailing.");
	}

	const char *colon = p_indent.is_empty() ? ":" : ": ";
	const char *end_statement = p_indent.is_empty() ? "" : "\n";

	switch (p_var.get_type()) {
		case Variant::NIL:
			r_result += "null";
			return;
		case Variant::BOOL:
			r_result += p_var.operator bool() ? "true" : "false";
			return;
		case Variant::INT:
			r_result += String::num_int64(p_var.operator int64_t());
			return;
		case Variant::FLOAT: {
			const double value = p_var;
			if (std::isnan(value)) {
				WARN_PRINT_ONCE("`NaN` (\"Not a Number\") found in argument passed to JSON.stringify(). `NaN` cannot be represented in JSON, so the value has been replaced with `null`. This warning will not be printed for any later NaN occurrences.");
				r_result += "null";
				return;
			}
			r_result += _json_float(value, p_full_precision);
			return;
		}

		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::ARRAY: {
			const Array array = p_var;
			const uint64_t identity = (uint64_t)(uintptr_t)array.id();
			if (p_markers.has(identity)) {
				r_result += "\"[...]\"";
				ERR_FAIL_MSG("Converting circular structure to JSON.");
			}
			if (array.is_empty()) {
				r_result += "[]";
				return;
			}

			r_result += "[";
			r_result += end_statement;
			p_markers.insert(identity);

			for (int i = 0; i < array.size(); i++) {
				if (i > 0) {
					r_result += ",";
					r_result += end_statement;
				}
				r_result += p_indent.repeat(p_cur_indent + 1);
				_stringify(r_result, array[i], p_indent, p_cur_indent + 1, p_sort_keys, p_markers, p_full_precision);
			}

			r_result += end_statement;
			r_result += p_indent.repeat(p_cur_indent);
			r_result += "]";
			p_markers.erase(identity);
			return;
		}

		case Variant::DICTIONARY: {
			const Dictionary dictionary = p_var;
			const uint64_t identity = dictionary.id();
			if (p_markers.has(identity)) {
				r_result += "\"{...}\"";
				ERR_FAIL_MSG("Converting circular structure to JSON.");
			}
			if (dictionary.is_empty()) {
				r_result += "{}";
				return;
			}

			r_result += "{";
			r_result += end_statement;
			p_markers.insert(identity);

			LocalVector<Variant> keys = dictionary.get_key_list();
			if (p_sort_keys) {
				SortArray<Variant> sorter;
				sorter.sort(keys.ptr(), keys.size());
			}

			for (uint32_t i = 0; i < keys.size(); i++) {
				if (i > 0) {
					r_result += ",";
					r_result += end_statement;
				}
				r_result += p_indent.repeat(p_cur_indent + 1);
				// Keys are always written as strings, whatever their type.
				_stringify(r_result, Variant(keys[i].operator String()), p_indent, p_cur_indent + 1, p_sort_keys, p_markers, p_full_precision);
				r_result += colon;
				_stringify(r_result, dictionary[keys[i]], p_indent, p_cur_indent + 1, p_sort_keys, p_markers, p_full_precision);
			}

			r_result += end_statement;
			r_result += p_indent.repeat(p_cur_indent);
			r_result += "}";
			p_markers.erase(identity);
			return;
		}

		default:
			r_result += _json_quoted(p_var.operator String());
			return;
	}
}

String JSON::stringify(const Variant &p_var, const String &p_indent, bool p_sort_keys, bool p_full_precision) {
	String result;
	HashSet<uint64_t> markers;
	_stringify(result, p_var, p_indent, 0, p_sort_keys, markers, p_full_precision);
	return result;
}
