#pragma once

#include "core/error/error_list.h"
#include "core/object/method_bind_common.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

// Forward-only XML reader. Each read makes the next node of the document
// current; there is no tree, no validation and no namespace handling, and
// malformed input is reported as whatever the scanning rules make of it.
class XMLParser : public RefCounted {
	NRCLASS(XMLParser, RefCounted);

public:
	enum NodeType {
		NODE_NONE,
		NODE_ELEMENT,
		NODE_ELEMENT_END,
		NODE_TEXT,
		NODE_COMMENT,
		NODE_CDATA,
		NODE_UNKNOWN,
	};

private:
	struct Attribute {
		String name;
		String value;
	};

	// The bytes the parser owns (from open and open_buffer), one zero byte
	// longer than length; null when it reads a caller's buffer.
	char *data_copy = nullptr;
	const char *data = nullptr;
	const char *cursor = nullptr;
	uint64_t length = 0;
	uint64_t current_line = 0;
	String node_name;
	bool node_empty = false;
	NodeType node_type = NODE_NONE;
	uint64_t node_offset = 0;
	Vector<Attribute> attributes;

	bool _is_end(const char *p_at) const;
	bool _can_read() const;
	void _drop_copy();
	void _count_line(const char *p_at);

	void _parse_current_node();
	bool _set_text(const char *p_start, const char *p_end);
	void _parse_element();
	void _read_name_to_close();
	void _parse_closing_element();
	void _parse_cdata();
	void _parse_comment();
	void _ignore_definition();

protected:
	static void _bind_methods();

public:
	Error read();
	NodeType get_node_type() const;
	String get_node_name() const;
	String get_node_data() const;
	uint64_t get_node_offset() const;
	int get_attribute_count() const;
	String get_attribute_name(int p_idx) const;
	String get_attribute_value(int p_idx) const;
	bool has_attribute(const String &p_name) const;
	String get_named_attribute_value(const String &p_name) const;
	String get_named_attribute_value_safe(const String &p_name) const;
	bool is_empty() const;
	int get_current_line() const;

	void skip_section();
	Error seek(uint64_t p_pos);

	Error open(const String &p_path);
	Error open_buffer(const Vector<uint8_t> &p_buffer);
	// Parses the caller's bytes in place, without a copy: they must stay
	// alive and unchanged while the parser reads them.
	Error _open_buffer(const uint8_t *p_buffer, size_t p_size);

	// Drops the document and returns to the state of a new parser.
	void close();

	XMLParser() {}
	~XMLParser() override;
};

DECLARE_ENUM_TYPE(XMLParser::NodeType)
