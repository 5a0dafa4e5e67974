#include "core/io/xml_parser.h"

#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/os/engine_allocator.h"
#include "core/variant/variant.h"

#include <cstring>

namespace {

String _utf8_text(const char *p_start, const char *p_end) {
	String s;
	if (p_end > p_start) {
		s.append_utf8(p_start, (int)(p_end - p_start));
	}
	return s;
}

bool _is_white_space(char p_c) {
	return p_c == ' ' || p_c == '\t' || p_c == '\r' || p_c == '\n';
}

} // namespace

// Every scan stops at a zero byte and at the end of the data: a caller's
// buffer has no terminating zero of its own.
bool XMLParser::_is_end(const char *p_at) const {
	return p_at >= data + length || *p_at == 0;
}

bool XMLParser::_can_read() const {
	return cursor && (uint64_t)(cursor - data) + 1 < length && *cursor != 0;
}

void XMLParser::_drop_copy() {
	if (data_copy) {
		memfree(data_copy);
		data_copy = nullptr;
	}
}

void XMLParser::_count_line(const char *p_at) {
	if (*p_at == '\n') {
		current_line++;
	}
}

bool XMLParser::_set_text(const char *p_start, const char *p_end) {
	// A short run of white space between tags is layout, not content.
	if (p_end - p_start <= 2) {
		bool blank = true;
		for (const char *p = p_start; p < p_end; p++) {
			if (!_is_white_space(*p)) {
				blank = false;
				break;
			}
		}
		if (blank) {
			return false;
		}
	}
	node_type = NODE_TEXT;
	node_name = _utf8_text(p_start, p_end).xml_unescape();
	return true;
}

void XMLParser::_parse_current_node() {
	node_offset = (uint64_t)(cursor - data);

	const char *start = cursor;
	while (!_is_end(cursor) && *cursor != '<') {
		_count_line(cursor);
		cursor++;
	}
	if (cursor > start && _set_text(start, cursor)) {
		return;
	}
	if (_is_end(cursor)) {
		return;
	}

	cursor++; // The '<'.
	if (_is_end(cursor)) {
		_parse_element();
		return;
	}
	switch (*cursor) {
		case '!':
			if (!_is_end(cursor + 1) && cursor[1] == '[') {
				_parse_cdata();
			} else {
				_parse_comment();
			}
			break;
		case '?':
			_ignore_definition();
			break;
		case '/':
			_parse_closing_element();
			break;
		default:
			_parse_element();
			break;
	}
}

void XMLParser::_parse_element() {
	node_type = NODE_ELEMENT;
	node_empty = false;
	attributes.clear();

	const char *name_start = cursor;
	while (!_is_end(cursor) && !_is_white_space(*cursor) && *cursor != '>') {
		cursor++;
	}
	const char *name_end = cursor;

	while (!_is_end(cursor) && *cursor != '>') {
		const char c = *cursor;
		if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
			_count_line(cursor);
			cursor++;
			continue;
		}
		if (c == '/') {
			node_empty = true;
			cursor++;
			break;
		}

		const char *attr_name_start = cursor;
		while (!_is_end(cursor) && !_is_white_space(*cursor) && *cursor != '=') {
			cursor++;
		}
		if (_is_end(cursor)) {
			break;
		}
		const char *attr_name_end = cursor;

		// Whatever stands between the name and the opening quote is passed
		// over, so a bare name takes the next quoted value.
		while (!_is_end(cursor) && *cursor != '"' && *cursor != '\'') {
			_count_line(cursor);
			cursor++;
		}
		if (_is_end(cursor)) {
			break;
		}
		const char quote = *cursor;
		cursor++;
		const char *value_start = cursor;
		while (!_is_end(cursor) && *cursor != quote) {
			_count_line(cursor);
			cursor++;
		}
		const char *value_end = cursor;

		Attribute attr;
		attr.name = _utf8_text(attr_name_start, attr_name_end);
		attr.value = _utf8_text(value_start, value_end).xml_unescape();
		attributes.push_back(attr);

		if (!_is_end(cursor)) {
			cursor++; // The closing quote.
		}
	}

	if (name_end > name_start && name_end[-1] == '/') {
		name_end--;
		node_empty = true;
	}
	node_name = _utf8_text(name_start, name_end);

	if (!_is_end(cursor)) {
		_count_line(cursor);
		cursor++;
	}
}

// The node's name is everything up to the next '>', which is passed over.
void XMLParser::_read_name_to_close() {
	const char *start = cursor;
	while (!_is_end(cursor) && *cursor != '>') {
		_count_line(cursor);
		cursor++;
	}
	node_name = _utf8_text(start, cursor);
	if (!_is_end(cursor)) {
		cursor++;
	}
}

void XMLParser::_parse_closing_element() {
	node_type = NODE_ELEMENT_END;
	node_empty = false;
	attributes.clear();

	cursor++; // The '/'.
	_read_name_to_close();
}

void XMLParser::_parse_cdata() {
	// Over "![CDATA[", whose letters are not checked.
	for (int i = 0; i < 8 && !_is_end(cursor); i++) {
		_count_line(cursor);
		cursor++;
	}

	const char *start = cursor;
	const char *end = data + length;
	while (!_is_end(cursor)) {
		if (cursor[0] == ']' && cursor + 2 < end && cursor[1] == ']' && cursor[2] == '>') {
			break;
		}
		cursor++;
	}
	node_type = NODE_CDATA;
	node_name = _utf8_text(start, cursor);
	if (!_is_end(cursor)) {
		cursor += 3;
	}
}

void XMLParser::_parse_comment() {
	node_type = NODE_COMMENT;
	const char *end = data + length;

	if (cursor + 2 < end && cursor[1] == '-' && cursor[2] == '-') {
		cursor += 3;
		const char *start = cursor;
		while (!_is_end(cursor)) {
			if (cursor[0] == '-' && cursor + 2 < end && cursor[1] == '-' && cursor[2] == '>') {
				break;
			}
			cursor++;
		}
		node_name = _utf8_text(start, cursor);
		if (!_is_end(cursor)) {
			cursor += 3;
		}
		return;
	}

	// A declaration such as a document type: it ends at the '>' that
	// balances its opening '<', so nested markup stays inside it.
	cursor++; // The '!'.
	const char *start = cursor;
	if (!_is_end(cursor)) {
		cursor++;
	}
	int depth = 1;
	while (!_is_end(cursor)) {
		if (*cursor == '<') {
			depth++;
		} else if (*cursor == '>') {
			depth--;
			if (depth == 0) {
				break;
			}
		} else {
			_count_line(cursor);
		}
		cursor++;
	}
	node_name = _utf8_text(start, cursor);
	if (!_is_end(cursor)) {
		cursor++;
	}
}

void XMLParser::_ignore_definition() {
	node_type = NODE_UNKNOWN;
	_read_name_to_close();
}

Error XMLParser::read() {
	if (!_can_read()) {
		return ERR_FILE_EOF;
	}
	_parse_current_node();
	return OK;
}

XMLParser::NodeType XMLParser::get_node_type() const {
	return node_type;
}

String XMLParser::get_node_name() const {
	ERR_FAIL_COND_V(node_type == NODE_TEXT, "");
	return node_name;
}

String XMLParser::get_node_data() const {
	ERR_FAIL_COND_V(node_type != NODE_TEXT, "");
	return node_name;
}

uint64_t XMLParser::get_node_offset() const {
	return node_offset;
}

int XMLParser::get_attribute_count() const {
	return attributes.size();
}

String XMLParser::get_attribute_name(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, attributes.size(), "");
	return attributes[p_idx].name;
}

String XMLParser::get_attribute_value(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, attributes.size(), "");
	return attributes[p_idx].value;
}

bool XMLParser::has_attribute(const String &p_name) const {
	for (int i = 0; i < attributes.size(); i++) {
		if (attributes[i].name == p_name) {
			return true;
		}
	}
	return false;
}

String XMLParser::get_named_attribute_value(const String &p_name) const {
	int idx = -1;
	for (int i = 0; i < attributes.size(); i++) {
		if (attributes[i].name == p_name) {
			idx = i;
			break;
		}
	}
	ERR_FAIL_COND_V_MSG(idx < 0, "", vformat("Attribute not found: '%s'.", p_name));
	return attributes[idx].value;
}

String XMLParser::get_named_attribute_value_safe(const String &p_name) const {
	for (int i = 0; i < attributes.size(); i++) {
		if (attributes[i].name == p_name) {
			return attributes[i].value;
		}
	}
	return "";
}

bool XMLParser::is_empty() const {
	return node_empty;
}

int XMLParser::get_current_line() const {
	return (int)current_line;
}

void XMLParser::skip_section() {
	if (node_empty) {
		return;
	}
	int depth = 1;
	while (depth > 0 && _can_read()) {
		_parse_current_node();
		if (node_type == NODE_ELEMENT && !node_empty) {
			depth++;
		} else if (node_type == NODE_ELEMENT_END) {
			depth--;
		}
	}
}

Error XMLParser::seek(uint64_t p_pos) {
	ERR_FAIL_NULL_V(data, ERR_FILE_EOF);
	ERR_FAIL_COND_V(p_pos >= length, ERR_FILE_EOF);

	cursor = data + p_pos;
	if (p_pos + 1 < length && *cursor != 0) {
		_parse_current_node();
		return OK;
	}
	return ERR_FILE_EOF;
}

Error XMLParser::open(const String &p_path) {
	Error err;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot open file '%s'.", p_path));

	length = file->get_length();
	ERR_FAIL_COND_V(length < 1, ERR_FILE_CORRUPT);

	_drop_copy();
	data_copy = (char *)memalloc(length + 1);
	file->get_buffer(reinterpret_cast<uint8_t *>(data_copy), length);
	data_copy[length] = 0;
	data = data_copy;
	cursor = data;
	current_line = 0;
	return OK;
}

Error XMLParser::open_buffer(const Vector<uint8_t> &p_buffer) {
	ERR_FAIL_COND_V(p_buffer.is_empty(), ERR_INVALID_DATA);

	_drop_copy();
	length = (uint64_t)p_buffer.size();
	data_copy = (char *)memalloc(length + 1);
	memcpy(data_copy, p_buffer.ptr(), length);
	data_copy[length] = 0;
	data = data_copy;
	cursor = data;
	current_line = 0;
	return OK;
}

Error XMLParser::_open_buffer(const uint8_t *p_buffer, size_t p_size) {
	ERR_FAIL_COND_V(p_size == 0, ERR_INVALID_DATA);
	ERR_FAIL_NULL_V(p_buffer, ERR_INVALID_DATA);

	_drop_copy();
	data = reinterpret_cast<const char *>(p_buffer);
	cursor = data;
	length = p_size;
	current_line = 0;
	return OK;
}

void XMLParser::close() {
	_drop_copy();
	data = nullptr;
	cursor = nullptr;
	length = 0;
	current_line = 0;
	node_type = NODE_NONE;
	node_offset = 0;
	node_empty = false;
	node_name = String();
	attributes.clear();
}

XMLParser::~XMLParser() {
	_drop_copy();
}

void XMLParser::_bind_methods() {
	ClassDB::bind_method(make_method_definition("read"), &XMLParser::read);
	ClassDB::bind_method(make_method_definition("get_node_type"), &XMLParser::get_node_type);
	ClassDB::bind_method(make_method_definition("get_node_name"), &XMLParser::get_node_name);
	ClassDB::bind_method(make_method_definition("get_node_data"), &XMLParser::get_node_data);
	ClassDB::bind_method(make_method_definition("get_node_offset"), &XMLParser::get_node_offset);
	ClassDB::bind_method(make_method_definition("get_attribute_count"), &XMLParser::get_attribute_count);
	ClassDB::bind_method(make_method_definition("get_attribute_name", "idx"), &XMLParser::get_attribute_name);
	ClassDB::bind_method(make_method_definition("get_attribute_value", "idx"), &XMLParser::get_attribute_value);
	ClassDB::bind_method(make_method_definition("has_attribute", "name"), &XMLParser::has_attribute);
	ClassDB::bind_method(make_method_definition("get_named_attribute_value", "name"), &XMLParser::get_named_attribute_value);
	ClassDB::bind_method(make_method_definition("get_named_attribute_value_safe", "name"), &XMLParser::get_named_attribute_value_safe);
	ClassDB::bind_method(make_method_definition("is_empty"), &XMLParser::is_empty);
	ClassDB::bind_method(make_method_definition("get_current_line"), &XMLParser::get_current_line);
	ClassDB::bind_method(make_method_definition("skip_section"), &XMLParser::skip_section);
	ClassDB::bind_method(make_method_definition("seek", "position"), &XMLParser::seek);
	ClassDB::bind_method(make_method_definition("open", "file"), &XMLParser::open);
	ClassDB::bind_method(make_method_definition("open_buffer", "buffer"), &XMLParser::open_buffer);

	const StringName class_name = get_nrtype_static()->get_name();
	const StringName node_type_enum("NodeType");
	ClassDB::bind_integer_constant(class_name, node_type_enum, "NODE_NONE", NODE_NONE);
	ClassDB::bind_integer_constant(class_name, node_type_enum, "NODE_ELEMENT", NODE_ELEMENT);
	ClassDB::bind_integer_constant(class_name, node_type_enum, "NODE_ELEMENT_END", NODE_ELEMENT_END);
	ClassDB::bind_integer_constant(class_name, node_type_enum, "NODE_TEXT", NODE_TEXT);
	ClassDB::bind_integer_constant(class_name, node_type_enum, "NODE_COMMENT", NODE_COMMENT);
	ClassDB::bind_integer_constant(class_name, node_type_enum, "NODE_CDATA", NODE_CDATA);
	ClassDB::bind_integer_constant(class_name, node_type_enum, "NODE_UNKNOWN", NODE_UNKNOWN);
}
