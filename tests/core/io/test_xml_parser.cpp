#include "core/io/xml_parser.h"

#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Vector<uint8_t> bytes_of(const std::string &p_text) {
	Vector<uint8_t> bytes;
	bytes.resize((int)p_text.size());
	for (size_t i = 0; i < p_text.size(); i++) {
		bytes.write[(int)i] = (uint8_t)p_text[i];
	}
	return bytes;
}

Ref<XMLParser> parser_for(const std::string &p_text) {
	Ref<XMLParser> parser;
	parser.instantiate();
	EXPECT_EQ(parser->open_buffer(bytes_of(p_text)), OK);
	return parser;
}

// The current node in a short form: "<name a=v/>" for elements, "</name>"
// for end tags, and a type letter before the text of the other nodes.
std::string describe(XMLParser &p_parser) {
	switch (p_parser.get_node_type()) {
		case XMLParser::NODE_ELEMENT: {
			std::string s = "<" + to_std(p_parser.get_node_name());
			for (int i = 0; i < p_parser.get_attribute_count(); i++) {
				s += " " + to_std(p_parser.get_attribute_name(i)) + "=" + to_std(p_parser.get_attribute_value(i));
			}
			return s + (p_parser.is_empty() ? "/>" : ">");
		}
		case XMLParser::NODE_ELEMENT_END:
			return "</" + to_std(p_parser.get_node_name()) + ">";
		case XMLParser::NODE_TEXT:
			return "T:" + to_std(p_parser.get_node_data());
		case XMLParser::NODE_COMMENT:
			return "C:" + to_std(p_parser.get_node_name());
		case XMLParser::NODE_CDATA:
			return "D:" + to_std(p_parser.get_node_name());
		case XMLParser::NODE_UNKNOWN:
			return "U:" + to_std(p_parser.get_node_name());
		default:
			return "none";
	}
}

// Every node until the end of the document; a read that reports OK without
// a new node shows the previous node again.
std::vector<std::string> read_all(XMLParser &p_parser) {
	std::vector<std::string> nodes;
	while (p_parser.read() == OK) {
		nodes.push_back(describe(p_parser));
		if (nodes.size() > 100) {
			ADD_FAILURE() << "the parser does not reach the end";
			break;
		}
	}
	return nodes;
}

} // namespace

TEST(XMLParserRead, DocumentsReadAsTheirNodes) {
	struct Case {
		std::string document;
		std::vector<std::string> nodes;
	};
	const Case cases[] = {
		{ "<a x=\"1\">hi</a>", { "<a x=1>", "T:hi", "</a>" } },
		{ "<br/>", { "<br/>" } },
		{ "<br />", { "<br/>" } },
		{ "<r><br/><br />x</r>", { "<r>", "<br/>", "<br/>", "T:x", "</r>" } },
		// Short layout runs between tags are dropped, longer ones are text.
		{ "<a>\r\n<b/></a>", { "<a>", "<b/>", "</a>" } },
		{ "<a>\n  <b/></a>", { "<a>", "T:\n  ", "<b/>", "</a>" } },
		// Entities are decoded in text and attribute values only.
		{ "<a>x &amp; y</a>", { "<a>", "T:x & y", "</a>" } },
		{ "<a>&lt;&gt;&apos;&quot;&#65;&#x42;</a>", { "<a>", "T:<>'\"AB", "</a>" } },
		{ "<a v=\"&lt;1&gt;\"/>", { "<a v=<1>/>" } },
		{ "<a><!-- x &amp; y --></a>", { "<a>", "C: x &amp; y ", "</a>" } },
		{ "<a><![CDATA[ x &amp; <b> ]]></a>", { "<a>", "D: x &amp; <b> ", "</a>" } },
		// Attributes: a bare name takes the next quoted value; either quote
		// kind may hold the other.
		{ "<a b c=\"1\"/>", { "<a b=1/>" } },
		{ "<a x='say \"hi\"' y=\"it's\">", { "<a x=say \"hi\" y=it's>" } },
		{ "<a\n x = '1'\n/>", { "<a x=1/>" } },
		// "<?" constructs and other "<!" constructs.
		{ "<?xml version=\"1.0\"?>\n<a/>", { "U:?xml version=\"1.0\"?", "<a/>" } },
		{ "<!DOCTYPE a [<!ENTITY e \"x\">]><a/>", { "C:DOCTYPE a [<!ENTITY e \"x\">]", "<a/>" } },
		{ "</a b>", { "</a b>" } },
		// Malformed input is reported as the rules scan it, without errors.
		{ "<a x=\"1", { "<a x=1>" } },
		{ "<a x", { "<a>" } },
		{ "<!-- open", { "C: open" } },
		{ "<![CDATA[open", { "D:open" } },
		{ "plain text", { "T:plain text" } },
		{ "<a>tail", { "<a>", "T:tail" } },
		// The last byte alone is never read; a trailing line break gives one
		// more read that keeps the last node current.
		{ "<a>x", { "<a>" } },
		{ "<a/>\r\n", { "<a/>", "<a/>" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.document);
		ErrorCapture capture;
		Ref<XMLParser> parser = parser_for(c.document);
		EXPECT_EQ(read_all(*parser.ptr()), c.nodes);
		EXPECT_EQ(parser->read(), ERR_FILE_EOF);
		EXPECT_TRUE(capture.reports().empty());
	}
}

TEST(XMLParserRead, ZeroByteEndsTheDocument) {
	Ref<XMLParser> parser = parser_for(std::string("<a/>\0<b/>", 9));
	EXPECT_EQ(read_all(*parser.ptr()), std::vector<std::string>{ "<a/>" });
}

TEST(XMLParserRead, LinesAreCountedFromZeroOutsideComments) {
	Ref<XMLParser> parser = parser_for("<?xml?>\n<r>\n<a/><!--\n\n-->\n\n<b\nc='1'/>");
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_current_line(), 0);
	ASSERT_EQ(parser->read(), OK);
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(describe(*parser.ptr()), "<a/>");
	EXPECT_EQ(parser->get_current_line(), 2);
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_COMMENT);
	EXPECT_EQ(parser->get_current_line(), 2);
	ASSERT_EQ(parser->read(), OK); // The two line feeds are a dropped run.
	EXPECT_EQ(describe(*parser.ptr()), "<b c=1/>");
	EXPECT_EQ(parser->get_current_line(), 5);
}

TEST(XMLParserRead, OtherNodesKeepTheLastElementsAttributes) {
	Ref<XMLParser> parser = parser_for("<a x='1'/>text<!--c--></a>");
	ASSERT_EQ(parser->read(), OK);
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_TEXT);
	EXPECT_EQ(parser->get_attribute_count(), 1);
	EXPECT_TRUE(parser->is_empty());
	ASSERT_EQ(parser->read(), OK);
	EXPECT_TRUE(parser->has_attribute("x"));
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_ELEMENT_END);
	EXPECT_EQ(parser->get_attribute_count(), 0);
	EXPECT_FALSE(parser->is_empty());
}

TEST(XMLParserQueries, AttributesByIndexAndName) {
	Ref<XMLParser> parser = parser_for("<a x='1' y='2' x='3'/>");
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_attribute_count(), 3);
	EXPECT_TRUE(parser->has_attribute("y"));
	EXPECT_FALSE(parser->has_attribute("X"));
	EXPECT_EQ(parser->get_named_attribute_value("x"), String("1")); // The first match.
	EXPECT_EQ(parser->get_named_attribute_value_safe("y"), String("2"));

	ErrorCapture capture;
	EXPECT_EQ(parser->get_named_attribute_value_safe("z"), String());
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_EQ(parser->get_named_attribute_value("z"), String());
	EXPECT_EQ(parser->get_attribute_name(3), String());
	EXPECT_EQ(parser->get_attribute_value(-1), String());
	ASSERT_EQ(capture.reports().size(), 3u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"idx < 0\" is true. Returning: \"\"");
	EXPECT_EQ(capture.reports()[0].message, "Attribute not found: 'z'.");
	EXPECT_EQ(capture.reports()[1].error, "Index p_idx = 3 is out of bounds (attributes.size() = 3).");
	EXPECT_EQ(capture.reports()[2].error, "Index p_idx = -1 is out of bounds (attributes.size() = 3).");
}

TEST(XMLParserQueries, NameAndDataBelongToTheirNodeTypes) {
	Ref<XMLParser> parser = parser_for("<a>hi</a>");
	ErrorCapture capture;
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_data(), String());
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_name(), String());
	EXPECT_EQ(parser->get_node_data(), String("hi"));
	EXPECT_EQ(capture.report_texts(), (std::vector<std::string>{
											  "Condition \"node_type != NODE_TEXT\" is true. Returning: \"\"",
											  "Condition \"node_type == NODE_TEXT\" is true. Returning: \"\"",
									  }));
}

TEST(XMLParserNavigation, SkipSectionLeavesTheElementsEnd) {
	Ref<XMLParser> parser = parser_for("<r><a><b/><c>t<a></a></c></a><d/></r>");
	ASSERT_EQ(parser->read(), OK);
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(describe(*parser.ptr()), "<a>");
	parser->skip_section();
	EXPECT_EQ(describe(*parser.ptr()), "</a>");
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(describe(*parser.ptr()), "<d/>");
	parser->skip_section(); // Nothing to skip in an empty element.
	EXPECT_EQ(describe(*parser.ptr()), "<d/>");
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(describe(*parser.ptr()), "</r>");

	// An unclosed section runs to the end of the document.
	parser = parser_for("<r><a>x");
	ASSERT_EQ(parser->read(), OK);
	parser->skip_section();
	EXPECT_EQ(describe(*parser.ptr()), "<a>");
	EXPECT_EQ(parser->read(), ERR_FILE_EOF);
}

TEST(XMLParserNavigation, SeekReturnsToASavedOffset) {
	const std::string document = "<r>\n  <a x='1'/>\n  <b/>\n</r>";
	Ref<XMLParser> parser = parser_for(document);
	ASSERT_EQ(parser->read(), OK);
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(describe(*parser.ptr()), "T:\n  ");
	ASSERT_EQ(parser->read(), OK);
	const uint64_t offset_a = parser->get_node_offset();
	EXPECT_EQ(offset_a, 6u);
	EXPECT_EQ(read_all(*parser.ptr()).back(), "</r>");

	EXPECT_EQ(parser->seek(offset_a), OK);
	EXPECT_EQ(describe(*parser.ptr()), "<a x=1/>");
	EXPECT_EQ(parser->get_node_offset(), offset_a);
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(describe(*parser.ptr()), "T:\n  ");
	EXPECT_EQ(parser->seek(0), OK);
	EXPECT_EQ(describe(*parser.ptr()), "<r>");

	ErrorCapture capture;
	const uint64_t length = document.size();
	EXPECT_EQ(parser->seek(length - 1), ERR_FILE_EOF); // The last byte is not a node.
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_EQ(parser->seek(length), ERR_FILE_EOF);
	Ref<XMLParser> unopened;
	unopened.instantiate();
	EXPECT_EQ(unopened->seek(0), ERR_FILE_EOF);
	EXPECT_EQ(capture.report_texts(), (std::vector<std::string>{
											  "Condition \"p_pos >= length\" is true. Returning: ERR_FILE_EOF",
											  "Parameter \"data\" is null.",
									  }));
}

TEST(XMLParserOpen, NewAndClosedParsersHaveNoDocument) {
	Ref<XMLParser> parser;
	parser.instantiate();
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_NONE);
	EXPECT_EQ(parser->get_node_offset(), 0u);
	EXPECT_EQ(parser->get_current_line(), 0);
	EXPECT_EQ(parser->read(), ERR_FILE_EOF);

	ASSERT_EQ(parser->open_buffer(bytes_of("<a/>\n<b x='1'/>")), OK);
	ASSERT_EQ(parser->read(), OK);
	ASSERT_EQ(parser->read(), OK);
	parser->close();
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_NONE);
	EXPECT_EQ(parser->get_node_offset(), 0u);
	EXPECT_EQ(parser->get_current_line(), 0);
	EXPECT_EQ(parser->get_attribute_count(), 0);
	EXPECT_EQ(parser->read(), ERR_FILE_EOF);
}

TEST(XMLParserOpen, OpeningReplacesTheDocumentButNotTheNode) {
	Ref<XMLParser> parser = parser_for("<a>\n<b/>");
	ASSERT_EQ(parser->read(), OK);
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_current_line(), 1);

	ErrorCapture capture;
	EXPECT_EQ(parser->open_buffer(Vector<uint8_t>()), ERR_INVALID_DATA);
	EXPECT_EQ(capture.report_texts(), std::vector<std::string>{ "Condition \"p_buffer.is_empty()\" is true. Returning: ERR_INVALID_DATA" });
	EXPECT_EQ(parser->read(), ERR_FILE_EOF); // Still the first document, at its end.

	ASSERT_EQ(parser->open_buffer(bytes_of("<c/><d/>")), OK);
	EXPECT_EQ(describe(*parser.ptr()), "<b/>");
	EXPECT_EQ(parser->get_current_line(), 0);
	EXPECT_EQ(read_all(*parser.ptr()), (std::vector<std::string>{ "<c/>", "<d/>" }));
}

using XMLParserFiles = FileSystemFixture;

TEST_F(XMLParserFiles, OpensFilesAndReportsMissingOrEmptyOnes) {
	write_bytes("project/doc.xml", "<?xml version=\"1.0\"?>\n<a k=\"v\">caf\xc3\xa9</a>\n");
	write_bytes("project/empty.xml", "");
	Ref<XMLParser> parser;
	parser.instantiate();
	ASSERT_EQ(parser->open(path("project/doc.xml")), OK);
	EXPECT_EQ(read_all(*parser.ptr()), (std::vector<std::string>{ "U:?xml version=\"1.0\"?", "<a k=v>", "T:caf\xc3\xa9", "</a>" }));

	ErrorCapture capture;
	const String missing = path("project/missing.xml");
	EXPECT_EQ(parser->open(missing), ERR_FILE_NOT_FOUND);
	ASSERT_FALSE(capture.reports().empty());
	EXPECT_EQ(capture.reports().back().error, "Condition \"err != OK\" is true. Returning: err");
	EXPECT_EQ(capture.reports().back().message, "Cannot open file '" + to_std(missing) + "'.");

	capture.clear();
	ASSERT_EQ(parser->open(path("project/doc.xml")), OK);
	EXPECT_EQ(parser->open(path("project/empty.xml")), ERR_FILE_CORRUPT);
	EXPECT_EQ(capture.report_texts(), std::vector<std::string>{ "Condition \"length < 1\" is true. Returning: ERR_FILE_CORRUPT" });
	EXPECT_EQ(parser->read(), ERR_FILE_EOF);
}

TEST(XMLParserBindings, ScriptsReachTheParser) {
	ClassDB::register_class<XMLParser>();
	EXPECT_EQ(ClassDB::get_integer_constant("XMLParser", "NODE_UNKNOWN"), 6);
	EXPECT_EQ(ClassDB::get_integer_constant("XMLParser", "NODE_ELEMENT_END"), 2);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("XMLParser", "NODE_CDATA"), StringName("NodeType"));

	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("XMLParser", "get_node_type", &info));
	EXPECT_EQ(info.return_value.type, Variant::INT);
	EXPECT_EQ(info.return_value.class_name, StringName("XMLParser.NodeType"));

	Ref<XMLParser> parser;
	parser.instantiate();
	Callable::CallError ce;
	const Variant buffer = bytes_of("<a x='1'>hi</a>");
	const Variant *open_args[] = { &buffer };
	EXPECT_EQ(parser->callp("open_buffer", open_args, 1, ce), Variant(OK));
	EXPECT_EQ(parser->callp("read", nullptr, 0, ce), Variant(OK));
	EXPECT_EQ(parser->callp("get_node_type", nullptr, 0, ce), Variant(XMLParser::NODE_ELEMENT));
	const Variant name = "x";
	const Variant *name_args[] = { &name };
	EXPECT_EQ(parser->callp("get_named_attribute_value", name_args, 1, ce), Variant("1"));
	const Variant offset = 9;
	const Variant *seek_args[] = { &offset };
	EXPECT_EQ(parser->callp("seek", seek_args, 1, ce), Variant(OK));
	EXPECT_EQ(parser->callp("get_node_data", nullptr, 0, ce), Variant("hi"));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
}
