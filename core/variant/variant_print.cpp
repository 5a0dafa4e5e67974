#include "core/variant/variant_print.h"

String stringify_variants(const Span<Variant> &p_values) {
	if (p_values.is_empty()) {
		return String();
	}
	String result = p_values[0].operator String();
	for (int64_t i = 1; i < p_values.size(); i++) {
		result += " ";
		result += p_values[i].operator String();
	}
	return result;
}
