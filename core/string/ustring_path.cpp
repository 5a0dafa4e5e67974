#include "core/string/ustring.h"

// Paths are plain text here: "/" and the backslash both separate, and only
// the normalising and relative-path operations rewrite backslashes.

static _FORCE_INLINE_ bool _is_ascii_alphanumeric(char32_t p_char) {
	return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z') || (p_char >= '0' && p_char <= '9');
}

// The larger of the last "/" and the last backslash, -1 when neither occurs.
static int _last_separator(const String &p_path) {
	return MAX(p_path.rfind_char('/'), p_path.rfind_char('\\'));
}

// The first ":/", or when there is none the first colon-backslash.
static int _find_drive_colon(const String &p_path) {
	const int pos = p_path.find(":/");
	return pos != -1 ? pos : p_path.find(":\\");
}

String String::simplify_path() const {
	String s = *this;
	String drive;

	// The root prefix is kept verbatim, backslashes included.
	const int scheme = s.find("://");
	bool is_scheme = scheme > 0;
	for (int i = 0; is_scheme && i < scheme; i++) {
		is_scheme = _is_ascii_alphanumeric(s[i]);
	}
	int drive_len = 0;
	if (is_scheme) {
		drive_len = scheme + 3;
	} else if (s.begins_with("//") || s.begins_with("\\\\")) {
		drive_len = 2;
	} else if (s.begins_with("/") || s.begins_with("\\")) {
		drive_len = 1;
	} else {
		// Only a drive colon that comes before the first "/" is a root; a
		// path without any "/" has none.
		const int colon = _find_drive_colon(s);
		if (colon != -1 && colon < s.find_char('/')) {
			drive_len = colon + 2;
		}
	}
	if (drive_len > 0) {
		drive = s.substr(0, drive_len);
		s = s.substr(drive_len);
	}

	// Runs of separators need no collapsing: the split drops empty segments.
	s = s.replace_char('\\', '/');
	Vector<String> dirs = s.split("/", false);

	// Under "res://" the project root is the top, so a leading ".." is kept
	// rather than silently climbing out of it.
	const bool abs = is_absolute_path() && !begins_with("res://");

	int i = 0;
	while (i < dirs.size()) {
		const String &d = dirs[i];
		if (d == ".") {
			dirs.remove_at(i);
		} else if (d == "..") {
			if (i > 0 && dirs[i - 1] != "..") {
				dirs.remove_at(i);
				dirs.remove_at(i - 1);
				i--;
			} else if (i == 0 && abs) {
				dirs.remove_at(i);
			} else {
				i++;
			}
		} else {
			i++;
		}
	}

	return drive + String("/").join(dirs);
}

bool String::is_absolute_path() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t first = operator[](0);
	if (first == '/' || first == '\\') {
		return true;
	}
	return len > 1 && _find_drive_colon(*this) != -1;
}

bool String::is_share_path() const {
	return begins_with("//") || begins_with("\\\\");
}

bool String::is_external_resource_path() const {
	return begins_with("res://") && find("::") == -1;
}

String String::get_base_dir() const {
	int end = 0;

	const int scheme = find("://");
	const int colon = _find_drive_colon(*this);
	if (scheme != -1) {
		end = scheme + 3;
	} else if (colon != -1) {
		end = colon + 2;
	} else if (is_share_path()) {
		// "//server/share/" is the root of a network path.
		int base = find_char('/', 2);
		if (base == -1) {
			base = find_char('\\', 2);
		}
		int server = find_char('/', base + 1);
		if (server == -1) {
			server = find_char('\\', base + 1);
		}
		if (server != -1) {
			end = server + 1;
		}
	} else if (begins_with("/")) {
		end = 1;
	}

	const String base = substr(0, end);
	const String rest = substr(end);
	const int sep = _last_separator(rest);
	if (sep == -1) {
		return base;
	}
	return base + rest.substr(0, sep);
}

String String::get_file() const {
	const int sep = _last_separator(*this);
	if (sep == -1) {
		return *this;
	}
	return substr(sep + 1);
}

String String::get_extension() const {
	const int pos = rfind_char('.');
	if (pos < 0 || pos < _last_separator(*this)) {
		return String();
	}
	return substr(pos + 1);
}

String String::get_basename() const {
	const int pos = rfind_char('.');
	if (pos < 0 || pos < _last_separator(*this)) {
		return *this;
	}
	return substr(0, pos);
}

String String::path_join(const String &p_file) const {
	if (is_empty()) {
		return p_file;
	}
	if (operator[](length() - 1) == '/' || (!p_file.is_empty() && p_file[0] == '/')) {
		return *this + p_file;
	}
	return *this + "/" + p_file;
}

// The directories between the first and the last character of a path that
// begins and ends with "/"; "/" alone has none.
static Vector<String> _inner_dirs(const String &p_path) {
	if (p_path.length() <= 2) {
		return Vector<String>();
	}
	return p_path.substr(1, p_path.length() - 2).split("/");
}

String String::relative_path_to(const String &p_path) const {
	String src = replace_char('\\', '/');
	String dst = p_path.replace_char('\\', '/');
	if (!src.ends_with("/")) {
		src += "/";
	}
	if (!dst.ends_with("/")) {
		dst += "/";
	}

	if (src.begins_with("res://") && dst.begins_with("res://")) {
		src = src.replace("res://", "/");
		dst = dst.replace("res://", "/");
	} else if (src.begins_with("user://") && dst.begins_with("user://")) {
		src = src.replace("user://", "/");
		dst = dst.replace("user://", "/");
	} else if (src.begins_with("/") && dst.begins_with("/")) {
		// Both already start at the same root.
	} else {
		// Different drives or schemes: no relative path exists.
		const String src_begin = src.get_slicec('/', 0);
		const String dst_begin = dst.get_slicec('/', 0);
		if (src_begin != dst_begin) {
			return p_path;
		}
		src = src.substr(src_begin.length());
		dst = dst.substr(dst_begin.length());
	}

	const Vector<String> src_dirs = _inner_dirs(src);
	const Vector<String> dst_dirs = _inner_dirs(dst);

	int common = 0;
	while (common < src_dirs.size() && common < dst_dirs.size() && src_dirs[common] == dst_dirs[common]) {
		common++;
	}

	String ret;
	for (int i = common; i < src_dirs.size(); i++) {
		ret += "../";
	}
	for (int i = common; i < dst_dirs.size(); i++) {
		ret += dst_dirs[i] + "/";
	}
	if (ret.is_empty()) {
		ret = "./";
	}
	return ret;
}

String String::relative_path_to_file(const String &p_path) const {
	const String src = replace_char('\\', '/');
	const String dst = p_path.replace_char('\\', '/').get_base_dir();
	const String rel = src.relative_path_to(dst);
	if (rel == dst) {
		// No relative path was possible.
		return p_path;
	}
	return rel + p_path.get_file();
}
