#include "core/string/string_builder.h"

#include "core/error/error_macros.h"

#include <cstring>

void StringBuilder::append(const String &p_string) {
	if (p_string.is_empty()) {
		return;
	}

	strings.push_back(p_string);
	appended_strings.push_back(-1);

	string_length += p_string.length();
}

void StringBuilder::append(const char *p_cstring) {
	int32_t len = (int32_t)strlen(p_cstring);

	c_strings.push_back(p_cstring);
	appended_strings.push_back(len);

	string_length += len;
}

String StringBuilder::as_string() const {
	if (string_length == 0) {
		return String();
	}

	String string;
	// A text too long for one String cannot be joined; writing on regardless
	// would run past the buffer.
	Error err = string.resize(string_length + 1);
	ERR_FAIL_COND_V(err != OK, String());
	char32_t *buffer = string.ptrw();

	int64_t current_position = 0;
	uint32_t string_elem = 0;
	uint32_t c_string_elem = 0;

	for (uint32_t i = 0; i < appended_strings.size(); i++) {
		const int32_t entry = appended_strings[i];
		if (entry == -1) {
			const String &s = strings[string_elem++];
			memcpy(buffer + current_position, s.ptr(), s.length() * sizeof(char32_t));
			current_position += s.length();
		} else {
			const unsigned char *s = (const unsigned char *)c_strings[c_string_elem++];
			for (int32_t j = 0; j < entry; j++) {
				buffer[current_position + j] = s[j];
			}
			current_position += entry;
		}
	}
	buffer[current_position] = 0;

	return string;
}
