#include "core/doc/doc_data.h"

#include "core/core_constants.h"

#include "core/extension/extension_api_dump.h"
#include "core/io/json.h"
#include "core/object/class_db.h"
#include "core/object/method_info.h"
#include "core/object/script_language_extension.h"
#include "core/variant/variant.h"

#include "tests/core/object/test_script_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using script_test::text;

namespace {

Dictionary dict(std::initializer_list<std::pair<const char *, Variant>> p_entries) {
	Dictionary d;
	for (const std::pair<const char *, Variant> &entry : p_entries) {
		d[String(entry.first)] = entry.second;
	}
	return d;
}

Array array(std::initializer_list<Variant> p_values) {
	Array a;
	for (const Variant &value : p_values) {
		a.push_back(value);
	}
	return a;
}

std::vector<std::string> keys_of(const Dictionary &p_dict) {
	std::vector<std::string> keys;
	for (const KeyValue<Variant, Variant> &E : p_dict) {
		keys.push_back(text(String(E.key)));
	}
	return keys;
}

// A class with every list filled, two enumerations and the optional
// fields of each member record set.
Dictionary full_class_dict() {
	return dict({
			{ "name", "Sample" },
			{ "inherits", "Object" },
			{ "api_type", "core" },
			{ "brief_description", "Brief." },
			{ "description", "Long." },
			{ "keywords", "sample, test" },
			{ "tutorials", array({ dict({ { "link", "https://a" }, { "title", "A" } }), dict({ { "link", "https://b" } }) }) },
			{ "constructors", array({ dict({ { "name", "Sample" } }) }) },
			{ "methods", array({
								 dict({ { "name", "first" }, { "return_type", "int" }, { "return_enum", "Mode" }, { "return_is_bitfield", true }, { "qualifiers", "const static" }, { "description", "One." }, { "deprecated", "Use second." }, { "experimental", "" }, { "arguments", array({ dict({ { "name", "a" }, { "type", "int" }, { "enumeration", "Flags" }, { "is_bitfield", true }, { "default_value", "0" } }), dict({ { "name", "b" }, { "type", "String" } }) }) }, { "errors_returned", array({ 1, 7 }) }, { "keywords", "k" } }),
								 dict({ { "name", "second" } }),
						 }) },
			{ "operators", array({ dict({ { "name", "operator ==" } }) }) },
			{ "signals", array({ dict({ { "name", "changed" } }) }) },
			{ "constants", array({ dict({ { "name", "MODE_A" }, { "value", "0" }, { "is_value_valid", true }, { "type", "int" }, { "enumeration", "Mode" }, { "is_bitfield", false }, { "description", "A." }, { "deprecated", "" }, { "keywords", "a" } }), dict({ { "name", "LIMIT" }, { "type", "" }, { "is_value_valid", false } }) }) },
			{ "enums", dict({ { "Mode", dict({ { "description", "Modes." } }) }, { "Flags", dict({ { "experimental", "Soon." } }) } }) },
			{ "properties", array({ dict({ { "name", "size" }, { "type", "int" }, { "description", "Size." }, { "setter", "set_size" }, { "getter", "get_size" }, { "default_value", "3" }, { "overridden", true }, { "overrides", "Base" }, { "deprecated", "Old." }, { "keywords", "s" } }) }) },
			{ "annotations", array({ dict({ { "name", "@tool" } }) }) },
			{ "theme_properties", array({ dict({ { "name", "font_color" }, { "type", "Color" }, { "data_type", "color" }, { "description", "Text." }, { "experimental", "New." }, { "default_value", "Color(0, 0, 0, 1)" }, { "keywords", "c" } }) }) },
			{ "experimental", "Try it." },
			{ "is_script_doc", true },
			{ "script_path", "res://sample.sc" },
	});
}

} // namespace

TEST(DocDataDictionary, AnEmptyDictionaryGivesDefaultRecordsAndTheWriterKeepsOnlyTheAlwaysWrittenKeys) {
	const Dictionary empty;
	const DocData::ClassDoc class_doc = DocData::ClassDoc::from_dict(empty);
	EXPECT_TRUE(class_doc.name.is_empty());
	EXPECT_TRUE(class_doc.methods.is_empty());
	EXPECT_TRUE(class_doc.enums.is_empty());
	EXPECT_FALSE(class_doc.is_deprecated || class_doc.is_experimental || class_doc.is_script_doc);

	// The writer leaves out empty texts, empty lists and unset messages, so
	// each default record shows only the keys that are always written.
	EXPECT_EQ(keys_of(DocData::ClassDoc::to_dict(class_doc)), std::vector<std::string>({ "is_script_doc" }));
	EXPECT_EQ(keys_of(DocData::MethodDoc::to_dict(DocData::MethodDoc::from_dict(empty))), std::vector<std::string>());
	EXPECT_EQ(keys_of(DocData::ArgumentDoc::to_dict(DocData::ArgumentDoc::from_dict(empty))), std::vector<std::string>());
	EXPECT_EQ(keys_of(DocData::ConstantDoc::to_dict(DocData::ConstantDoc::from_dict(empty))), std::vector<std::string>({ "is_value_valid", "type" }));
	EXPECT_EQ(keys_of(DocData::EnumDoc::to_dict(DocData::EnumDoc::from_dict(empty))), std::vector<std::string>());
	EXPECT_EQ(keys_of(DocData::PropertyDoc::to_dict(DocData::PropertyDoc::from_dict(empty))), std::vector<std::string>({ "overridden" }));
	EXPECT_EQ(keys_of(DocData::ThemeItemDoc::to_dict(DocData::ThemeItemDoc::from_dict(empty))), std::vector<std::string>());
	EXPECT_EQ(keys_of(DocData::TutorialDoc::to_dict(DocData::TutorialDoc::from_dict(empty))), std::vector<std::string>());
}

TEST(DocDataDictionary, AFullClassSurvivesTheRoundTripInOrder) {
	const DocData::ClassDoc doc = DocData::ClassDoc::from_dict(full_class_dict());

	EXPECT_EQ(text(doc.name), "Sample");
	EXPECT_EQ(text(doc.keywords), "sample, test");
	ASSERT_EQ(doc.tutorials.size(), 2);
	EXPECT_EQ(text(doc.tutorials[1].link), "https://b");
	ASSERT_EQ(doc.methods.size(), 2);
	const DocData::MethodDoc &first = doc.methods[0];
	EXPECT_EQ(text(first.return_enum), "Mode");
	EXPECT_TRUE(first.return_is_bitfield);
	EXPECT_TRUE(first.is_deprecated);
	EXPECT_EQ(text(first.deprecated), "Use second.");
	EXPECT_TRUE(first.is_experimental);
	EXPECT_TRUE(first.experimental.is_empty());
	ASSERT_EQ(first.arguments.size(), 2);
	EXPECT_EQ(text(first.arguments[0].enumeration), "Flags");
	EXPECT_TRUE(first.arguments[0].is_bitfield);
	EXPECT_EQ(text(first.arguments[0].default_value), "0");
	EXPECT_EQ(text(first.arguments[1].name), "b");
	EXPECT_EQ(first.errors_returned, Vector<int32_t>({ 1, 7 }));
	EXPECT_EQ(text(doc.methods[1].name), "second");
	ASSERT_EQ(doc.constants.size(), 2);
	EXPECT_TRUE(doc.constants[0].is_value_valid);
	EXPECT_TRUE(doc.constants[0].is_deprecated);
	ASSERT_EQ(doc.enums.size(), 2);
	std::vector<std::string> enum_names;
	for (const KeyValue<String, DocData::EnumDoc> &E : doc.enums) {
		enum_names.push_back(text(E.key));
	}
	EXPECT_EQ(enum_names, std::vector<std::string>({ "Mode", "Flags" }));
	EXPECT_EQ(text(doc.enums["Mode"].description), "Modes.");
	EXPECT_TRUE(doc.enums["Flags"].is_experimental);
	ASSERT_EQ(doc.properties.size(), 1);
	EXPECT_TRUE(doc.properties[0].overridden);
	EXPECT_EQ(text(doc.properties[0].overrides), "Base");
	ASSERT_EQ(doc.theme_properties.size(), 1);
	EXPECT_EQ(text(doc.theme_properties[0].data_type), "color");
	EXPECT_TRUE(doc.theme_properties[0].is_experimental);
	EXPECT_EQ(text(doc.annotations[0].name), "@tool");
	EXPECT_TRUE(doc.is_experimental);
	EXPECT_TRUE(doc.is_script_doc);
	EXPECT_EQ(text(doc.script_path), "res://sample.sc");

	// What the writer produces reads back to the same record, and writing
	// that again gives the same dictionary.
	const Dictionary written = DocData::ClassDoc::to_dict(doc);
	EXPECT_EQ(written.size(), full_class_dict().size());
	const Dictionary rewritten = DocData::ClassDoc::to_dict(DocData::ClassDoc::from_dict(written));
	EXPECT_EQ(JSON::stringify(written, "", false), JSON::stringify(rewritten, "", false));
	EXPECT_EQ(keys_of(written), keys_of(full_class_dict()));
	const Dictionary method = Array(written["methods"])[0];
	EXPECT_EQ(keys_of(method), std::vector<std::string>({ "name", "return_type", "return_enum", "return_is_bitfield", "qualifiers", "description", "deprecated", "experimental", "arguments", "errors_returned", "keywords" }));
}

TEST(DocDataDictionary, MessagesSetTheirFlagsButThemeItemsIgnoreTheFlagKeys) {
	struct Case {
		Dictionary input;
		bool deprecated;
		const char *message;
		bool theme_deprecated;
	};
	const Case cases[] = {
		{ dict({ { "deprecated", "" } }), true, "", true },
		{ dict({ { "is_deprecated", false }, { "deprecated", "Gone." } }), true, "Gone.", true },
		{ dict({ { "is_deprecated", true } }), true, "", false },
		{ dict({ { "is_deprecated", 0 } }), false, "", false },
	};
	for (const Case &c : cases) {
		const std::string label = text(JSON::stringify(c.input));
		const DocData::MethodDoc method = DocData::MethodDoc::from_dict(c.input);
		const DocData::ConstantDoc constant = DocData::ConstantDoc::from_dict(c.input);
		const DocData::PropertyDoc property = DocData::PropertyDoc::from_dict(c.input);
		const DocData::EnumDoc enum_doc = DocData::EnumDoc::from_dict(c.input);
		const DocData::ClassDoc class_doc = DocData::ClassDoc::from_dict(c.input);
		const DocData::ThemeItemDoc theme = DocData::ThemeItemDoc::from_dict(c.input);
		for (bool flag : { method.is_deprecated, constant.is_deprecated, property.is_deprecated, enum_doc.is_deprecated, class_doc.is_deprecated }) {
			EXPECT_EQ(flag, c.deprecated) << label;
		}
		EXPECT_EQ(text(method.deprecated), c.message) << label;
		EXPECT_EQ(text(class_doc.deprecated), c.message) << label;
		EXPECT_EQ(theme.is_deprecated, c.theme_deprecated) << label;
	}

	// The experimental pair follows the same rule.
	EXPECT_TRUE(DocData::ClassDoc::from_dict(dict({ { "is_experimental", false }, { "experimental", "x" } })).is_experimental);
	EXPECT_FALSE(DocData::ThemeItemDoc::from_dict(dict({ { "is_experimental", true } })).is_experimental);

	// The writer carries the message only with the flag, and never the flag
	// keys themselves.
	DocData::EnumDoc flagged;
	flagged.is_deprecated = true;
	flagged.experimental = "not written";
	EXPECT_EQ(keys_of(DocData::EnumDoc::to_dict(flagged)), std::vector<std::string>({ "deprecated" }));
}

TEST(DocDataDictionary, BitFieldFlagsAreReadOnlyWithTheirEnumeration) {
	EXPECT_FALSE(DocData::ArgumentDoc::from_dict(dict({ { "is_bitfield", true } })).is_bitfield);
	EXPECT_TRUE(DocData::ArgumentDoc::from_dict(dict({ { "enumeration", "" }, { "is_bitfield", true } })).is_bitfield);
	EXPECT_FALSE(DocData::ConstantDoc::from_dict(dict({ { "is_bitfield", true } })).is_bitfield);
	EXPECT_TRUE(DocData::PropertyDoc::from_dict(dict({ { "enumeration", "E" }, { "is_bitfield", 1 } })).is_bitfield);
	EXPECT_FALSE(DocData::MethodDoc::from_dict(dict({ { "return_is_bitfield", true } })).return_is_bitfield);
	EXPECT_TRUE(DocData::MethodDoc::from_dict(dict({ { "return_enum", "" }, { "return_is_bitfield", true } })).return_is_bitfield);

	// And written only with a non-empty enumeration.
	DocData::ArgumentDoc argument;
	argument.is_bitfield = true;
	EXPECT_FALSE(DocData::ArgumentDoc::to_dict(argument).has("is_bitfield"));
	argument.enumeration = "E";
	EXPECT_TRUE(bool(DocData::ArgumentDoc::to_dict(argument)["is_bitfield"]));
}

TEST(DocDataDictionary, ValuesOfOtherTypesAreConverted) {
	EXPECT_TRUE(DocData::ClassDoc::from_dict(dict({ { "methods", "first" } })).methods.is_empty());
	EXPECT_TRUE(DocData::ClassDoc::from_dict(dict({ { "methods", 3 } })).methods.is_empty());

	const DocData::ClassDoc mixed = DocData::ClassDoc::from_dict(dict({ { "methods", array({ 5, dict({ { "name", "run" } }) }) } }));
	ASSERT_EQ(mixed.methods.size(), 2);
	EXPECT_TRUE(mixed.methods[0].name.is_empty());
	EXPECT_TRUE(mixed.methods[0].arguments.is_empty());
	EXPECT_EQ(text(mixed.methods[1].name), "run");

	EXPECT_EQ(text(DocData::MethodDoc::from_dict(dict({ { "name", 42 } })).name), "42");
	EXPECT_EQ(DocData::MethodDoc::from_dict(dict({ { "errors_returned", array({ 3, "7", 2.9 }) } })).errors_returned, Vector<int32_t>({ 3, 7, 2 }));

	// One entry whose key is the text Mode.
	const DocData::ClassDoc single = DocData::ClassDoc::from_dict(dict({ { "enums", dict({ { "Mode", dict({ { "description", "d" } }) } }) } }));
	ASSERT_EQ(single.enums.size(), 1);
	const DocData::EnumDoc *mode = single.enums.getptr("Mode");
	ASSERT_NE(mode, nullptr);
	EXPECT_EQ(text(mode->description), "d");
	EXPECT_FALSE(mode->is_deprecated || mode->is_experimental);

	// Keys with the same text: the one visited later wins.
	Dictionary enums;
	enums[1] = dict({ { "description", "number" } });
	enums["1"] = dict({ { "description", "text" } });
	const DocData::ClassDoc twice = DocData::ClassDoc::from_dict(dict({ { "enums", enums } }));
	ASSERT_EQ(twice.enums.size(), 1);
	EXPECT_EQ(text(twice.enums.getptr("1")->description), "text");
}

TEST(DocDataRecords, CopiesShareListsUntilTheLastOneGoes) {
	DocData::ClassDoc *original = memnew(DocData::ClassDoc(DocData::ClassDoc::from_dict(full_class_dict())));
	original->methods.write[0].rest_argument.name = "rest";
	const DocData::ClassDoc copy = *original;
	memdelete(original);
	ASSERT_EQ(copy.methods.size(), 2);
	EXPECT_EQ(text(copy.methods[0].arguments[0].name), "a");
	EXPECT_EQ(text(copy.methods[0].rest_argument.name), "rest");
	EXPECT_EQ(text(copy.enums.getptr("Mode")->description), "Modes.");
}

TEST(DocDataFromInfo, DefaultValueTexts) {
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(1);
	typed.push_back(2);
	Dictionary nested;
	nested["a"] = 1;
	nested["b"] = array({ 2 });

	struct Case {
		Variant value;
		const char *expected;
	};
	const Case cases[] = {
		{ 0, "0" },
		{ int64_t(-9000000000), "-9000000000" },
		{ 0.0, "0.0" },
		{ -0.0, "-0.0" },
		{ 1.0, "1.0" },
		{ 100.0, "100.0" },
		{ 0.5, "0.5" },
		{ 0.1, "0.1" },
		{ 1e-50, "0.0" },
		{ std::numeric_limits<double>::infinity(), "inf" },
		{ -1e300, "-inf" },
		{ std::nan(""), "nan" },
		{ typed, "[1, 2]" },
		{ array({ 1, 2 }), "[1, 2]" },
		{ "text", "\"text\"" },
		{ Vector2(1, 2), "Vector2(1, 2)" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(text(DocData::default_value_text(c.value)), c.expected) << text(String(c.value));
	}
	EXPECT_EQ(DocData::default_value_text(1e20).find("e") != -1, true);
	EXPECT_EQ(DocData::default_value_text(1e20).find(".0"), -1);

	// A multi-line text form comes out on one line.
	const String dict_text = DocData::default_value_text(nested);
	EXPECT_EQ(dict_text.find("\n"), -1);
	EXPECT_NE(dict_text.find("\"a\": 1"), -1);
}

TEST(DocDataFromInfo, TypeNamesOfReturnValuesAndArguments) {
	struct Case {
		PropertyInfo info;
		const char *return_type;
		const char *argument_type;
		const char *enumeration;
		bool bitfield;
	};
	auto with_class = [](PropertyInfo p_info, const char *p_class) {
		p_info.class_name = p_class;
		return p_info;
	};
	const Case cases[] = {
		{ PropertyInfo(Variant::INT, "p", PROPERTY_HINT_INT_IS_POINTER), "void*", "void*", "", false },
		{ PropertyInfo(Variant::INT, "p", PROPERTY_HINT_INT_IS_POINTER, "AudioFrame"), "AudioFrame*", "AudioFrame*", "", false },
		{ PropertyInfo(Variant::INT, "e", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "_Status"), "int", "int", "Status", false },
		{ PropertyInfo(Variant::INT, "e", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "Side.Kind"), "int", "int", "Side.Kind", false },
		{ PropertyInfo(Variant::INT, "e", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CLASS_IS_ENUM | PROPERTY_USAGE_CLASS_IS_BITFIELD, "Flags"), "int", "int", "Flags", true },
		{ with_class(PropertyInfo(Variant::OBJECT, "o", PROPERTY_HINT_RESOURCE_TYPE, "Texture"), "Node"), "Node", "Node", "", false },
		{ with_class(PropertyInfo(Variant::OBJECT, "o", PROPERTY_HINT_RESOURCE_TYPE, "Texture"), ""), "Texture", "Texture", "", false },
		{ PropertyInfo(Variant::ARRAY, "a", PROPERTY_HINT_ARRAY_TYPE, "int"), "int[]", "int[]", "", false },
		{ PropertyInfo(Variant::DICTIONARY, "d", PROPERTY_HINT_DICTIONARY_TYPE, "int;String"), "Dictionary[int, String]", "Dictionary[int, String]", "", false },
		{ PropertyInfo(Variant::DICTIONARY, "d"), "Dictionary", "Dictionary", "", false },
		{ PropertyInfo(Variant::NIL, "n"), "void", "Variant", "", false },
		{ PropertyInfo(Variant::NIL, "n", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NIL_IS_VARIANT), "Variant", "Variant", "", false },
		{ PropertyInfo(Variant::FLOAT, "f"), "float", "float", "", false },
	};
	for (const Case &c : cases) {
		DocData::MethodDoc method;
		DocData::return_doc_from_info(method, c.info);
		EXPECT_EQ(text(method.return_type), c.return_type) << c.return_type;
		EXPECT_EQ(text(method.return_enum), c.enumeration) << c.return_type;
		EXPECT_EQ(method.return_is_bitfield, c.bitfield) << c.return_type;

		DocData::ArgumentDoc argument;
		argument.default_value = "kept";
		DocData::argument_doc_from_info(argument, c.info);
		EXPECT_EQ(text(argument.name), text(c.info.name));
		EXPECT_EQ(text(argument.type), c.argument_type) << c.argument_type;
		EXPECT_EQ(text(argument.enumeration), c.enumeration);
		EXPECT_EQ(argument.is_bitfield, c.bitfield);
		EXPECT_EQ(text(argument.default_value), "kept");
	}
}

TEST(DocDataFromInfo, MethodRecordsTakeQualifiersAndTrailingDefaults) {
	struct QualifierCase {
		uint32_t flags;
		const char *expected;
	};
	const QualifierCase qualifier_cases[] = {
		{ 0, "" },
		{ METHOD_FLAG_NORMAL, "" },
		{ METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST, "virtual const" },
		{ METHOD_FLAG_STATIC | METHOD_FLAG_VARARG, "vararg static" },
		{ METHOD_FLAG_CONST | METHOD_FLAG_STATIC, "const static" },
		{ METHOD_FLAG_VIRTUAL_REQUIRED | METHOD_FLAG_VIRTUAL, "virtual required" },
		{ METHOD_FLAG_VIRTUAL_REQUIRED, "required" },
	};
	for (const QualifierCase &c : qualifier_cases) {
		MethodInfo info("m");
		info.flags = c.flags;
		DocData::MethodDoc method;
		DocData::method_doc_from_info(method, info, "Does m.");
		EXPECT_EQ(text(method.qualifiers), c.expected) << c.flags;
		EXPECT_EQ(text(method.name), "m");
		EXPECT_EQ(text(method.description), "Does m.");
		EXPECT_EQ(text(method.return_type), "void");
	}

	MethodInfo info(Variant::FLOAT, "scale", PropertyInfo(Variant::INT, "a"), PropertyInfo(Variant::STRING, "b"), PropertyInfo(Variant::FLOAT, "c"));
	info.default_arguments.push_back(2.0);
	DocData::MethodDoc method;
	DocData::method_doc_from_info(method, info, String());
	ASSERT_EQ(method.arguments.size(), 3);
	EXPECT_EQ(text(method.return_type), "float");
	EXPECT_TRUE(method.arguments[0].default_value.is_empty());
	EXPECT_TRUE(method.arguments[1].default_value.is_empty());
	EXPECT_EQ(text(method.arguments[2].default_value), "2.0");
	EXPECT_EQ(text(method.arguments[1].type), "String");

	// More defaults than arguments: the last ones belong to the arguments.
	MethodInfo crowded("crowded", PropertyInfo(Variant::INT, "x"));
	crowded.default_arguments.push_back(1);
	crowded.default_arguments.push_back(2);
	DocData::MethodDoc crowded_doc;
	DocData::method_doc_from_info(crowded_doc, crowded, String());
	ASSERT_EQ(crowded_doc.arguments.size(), 1);
	EXPECT_EQ(text(crowded_doc.arguments[0].default_value), "2");
}

// Script documentation.

namespace {

class DocProbeScript : public ScriptExtension {
	NRCLASS(DocProbeScript, ScriptExtension);

public:
	DocProbeScript() {}
};

Variant answer_documentation(script_test::MiniScriptInstance *, const Variant **, int, Callable::CallError &) {
	return array({
			dict({ { "name", "First" }, { "methods", array({ dict({ { "name", "run" } }) }) } }),
			dict({ { "name", "Second" }, { "is_script_doc", true } }),
	});
}

Variant answer_bad_documentation(script_test::MiniScriptInstance *, const Variant **, int, Callable::CallError &) {
	return array({ dict({ { "name", "Skipped" } }), 5 });
}

class ScriptDocumentationTest : public testing::Test {
protected:
	Ref<ScriptExtension> script;
	Ref<script_test::MiniScript> answers;

	void SetUp() override {
		ClassDB::register_class<ScriptExtension>();
		ClassDB::register_class<DocProbeScript>();
		script = Ref<ScriptExtension>(dynamic_cast<ScriptExtension *>(ClassDB::instantiate("DocProbeScript")));
		answers.instantiate();
		script->set_script(script_test::ref_variant(answers));
	}
};

} // namespace

TEST_F(ScriptDocumentationTest, AnExtensionScriptAnswersWithClassRecords) {
	ErrorCapture capture;
	answers->add_method(MethodInfo("_get_documentation"), answer_documentation);
	const Vector<DocData::ClassDoc> docs = script->get_documentation();
	ASSERT_EQ(docs.size(), 2);
	EXPECT_EQ(text(docs[0].name), "First");
	ASSERT_EQ(docs[0].methods.size(), 1);
	EXPECT_EQ(text(docs[0].methods[0].name), "run");
	EXPECT_EQ(text(docs[1].name), "Second");
	EXPECT_TRUE(docs[1].is_script_doc);
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(ScriptDocumentationTest, NoAnswerOrAnIllTypedAnswerGivesNoRecords) {
	{
		ErrorCapture capture;
		EXPECT_TRUE(script->get_documentation().is_empty());
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].text(), "Required virtual method DocProbeScript::_get_documentation must be overridden before calling.");
	}
	{
		// A number among the dictionaries rejects the whole answer.
		ErrorCapture capture;
		answers->add_method(MethodInfo("_get_documentation"), answer_bad_documentation);
		EXPECT_TRUE(script->get_documentation().is_empty());
		EXPECT_FALSE(capture.reports().empty());
	}
}

// The API description's documentation mode.

namespace {

class DocDumpSample : public Object {
	NRCLASS(DocDumpSample, Object);

public:
	enum Mode {
		MODE_OFF,
		MODE_ON,
	};

	int level = 0;
	void set_level(int p_level) { level = p_level; }
	int get_level() const { return level; }

protected:
	static void _bind_methods() {
		const StringName name("DocDumpSample");
		ClassDB::bind_method(make_method_definition("set_level", "level"), &DocDumpSample::set_level);
		ClassDB::bind_method(make_method_definition("get_level"), &DocDumpSample::get_level);
		ClassDB::add_property(name, PropertyInfo(Variant::INT, "level"), "set_level", "get_level");
		ClassDB::bind_integer_constant(name, "Mode", "MODE_OFF", MODE_OFF);
		ClassDB::bind_integer_constant(name, "Mode", "MODE_ON", MODE_ON);
		ClassDB::bind_integer_constant(name, StringName(), "LIMIT", 10);
		ClassDB::add_signal(name, MethodInfo("level_changed"));
	}
};

DocData *test_docs = nullptr;

const DocData *provide_docs() {
	return test_docs;
}

// Empty records for everything the description lists, and written ones
// for the sample class, Vector2 and the global scope.
void fill_docs(DocData &r_docs) {
	r_docs.class_list["@GlobalScope"] = DocData::ClassDoc();
	for (int i = 1; i < Variant::VARIANT_MAX; i++) {
		if (i != Variant::OBJECT) {
			r_docs.class_list[Variant::get_type_name(Variant::Type(i))] = DocData::ClassDoc();
		}
	}
	LocalVector<StringName> classes;
	ClassDB::get_class_list(classes);
	for (const StringName &class_name : classes) {
		r_docs.class_list[String(class_name)] = DocData::ClassDoc();
	}

	DocData::ClassDoc sample = DocData::ClassDoc::from_dict(dict({
			{ "brief_description", "  A sample.  " },
			{ "description", "\n\t\tFirst line.\r\n\t\tSecond line.\n" },
			{ "methods", array({ dict({ { "name", "get_level" }, { "description", "Returns the level." } }), dict({ { "name", "get_level" }, { "description", "Not the first." } }) }) },
			{ "properties", array({ dict({ { "name", "level" }, { "description", "The level." } }) }) },
			{ "constants", array({ dict({ { "name", "MODE_ON" }, { "description", "On." } }), dict({ { "name", "LIMIT" }, { "description", "Limit." } }) }) },
			{ "enums", dict({ { "Mode", dict({ { "description", "Modes." } }) } }) },
			{ "signals", array({ dict({ { "name", "level_changed" }, { "description", "Emitted." } }) }) },
	}));
	r_docs.class_list["DocDumpSample"] = sample;

	r_docs.class_list["Vector2"] = DocData::ClassDoc::from_dict(dict({
			{ "brief_description", "2D vector." },
			{ "properties", array({ dict({ { "name", "x" }, { "description", "The X." } }) }) },
			{ "constructors", array({ dict({ { "name", "Vector2" }, { "description", "Copy." }, { "arguments", array({ dict({ { "name", "from" }, { "type", "Vector2" } }) }) } }) }) },
	}));
}

Dictionary find_named(const Array &p_entries, const char *p_name) {
	for (int i = 0; i < p_entries.size(); i++) {
		const Dictionary entry = p_entries[i];
		if (String(entry["name"]) == p_name) {
			return entry;
		}
	}
	return Dictionary();
}

class ApiDocumentationTest : public testing::Test {
protected:
	DocData docs;

	void SetUp() override {
		ClassDB::register_class<DocDumpSample>();
		fill_docs(docs);
		test_docs = &docs;
		NRExtensionAPIDump::set_doc_data_source(provide_docs);
	}
	void TearDown() override {
		NRExtensionAPIDump::set_doc_data_source(nullptr);
		test_docs = nullptr;
	}
};

} // namespace

TEST_F(ApiDocumentationTest, DocumentedMembersGetCleanedDescriptions) {
	ErrorCapture capture;
	const Dictionary api = NRExtensionAPIDump::generate_extension_api(true);
	ASSERT_FALSE(api.is_empty());

	const Dictionary sample = find_named(api["classes"], "DocDumpSample");
	ASSERT_FALSE(sample.is_empty());
	EXPECT_EQ(text(sample["brief_description"]), "A sample.");
	EXPECT_EQ(text(sample["description"]), "First line.\nSecond line.");
	EXPECT_EQ(keys_of(sample).back(), "description");

	const Dictionary get_level = find_named(sample["methods"], "get_level");
	EXPECT_EQ(text(get_level["description"]), "Returns the level.");
	EXPECT_FALSE(find_named(sample["methods"], "set_level").has("description"));
	EXPECT_EQ(text(find_named(sample["properties"], "level")["description"]), "The level.");
	EXPECT_EQ(text(find_named(sample["signals"], "level_changed")["description"]), "Emitted.");
	EXPECT_EQ(text(find_named(sample["constants"], "LIMIT")["description"]), "Limit.");

	const Dictionary mode = find_named(sample["enums"], "Mode");
	EXPECT_EQ(keys_of(mode), std::vector<std::string>({ "name", "is_bitfield", "values", "description" }));
	EXPECT_EQ(text(mode["description"]), "Modes.");
	EXPECT_FALSE(find_named(mode["values"], "MODE_OFF").has("description"));
	EXPECT_EQ(text(find_named(mode["values"], "MODE_ON")["description"]), "On.");

	const Dictionary vector2 = find_named(api["builtin_classes"], "Vector2");
	EXPECT_EQ(text(vector2["brief_description"]), "2D vector.");
	EXPECT_EQ(text(vector2["description"]), "");
	EXPECT_EQ(text(find_named(vector2["members"], "x")["description"]), "The X.");
	EXPECT_FALSE(find_named(vector2["members"], "y").has("description"));
	// The constructor taking one Vector2 matches by its argument types.
	const Array constructors = vector2["constructors"];
	int described = 0;
	for (int i = 0; i < constructors.size(); i++) {
		const Dictionary constructor = constructors[i];
		if (constructor.has("description")) {
			described++;
			const Array arguments = constructor["arguments"];
			ASSERT_EQ(arguments.size(), 1);
			EXPECT_EQ(text(Dictionary(arguments[0])["type"]), "Vector2");
		}
	}
	EXPECT_EQ(described, 1);
	EXPECT_FALSE(find_named(api["builtin_classes"], "Nil").has("description"));
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(ApiDocumentationTest, TheGlobalScopeRecordDescribesGlobalsAndUtilityFunctions) {
	CoreConstants::register_global_constants();
	docs.class_list["@GlobalScope"] = DocData::ClassDoc::from_dict(dict({
			{ "constants", array({ dict({ { "name", "SIDE_TOP" }, { "description", "Top." } }), dict({ { "name", "UINT8_MAX" }, { "description", "Byte." } }) }) },
			{ "enums", dict({ { "Side", dict({ { "description", "Sides." } }) } }) },
			{ "methods", array({ dict({ { "name", "sin" }, { "description", "Sine." } }) }) },
	}));
	const Dictionary api = NRExtensionAPIDump::generate_extension_api(true);

	const Dictionary side = find_named(api["global_enums"], "Side");
	ASSERT_FALSE(side.is_empty());
	EXPECT_EQ(keys_of(side), std::vector<std::string>({ "name", "is_bitfield", "description", "values" }));
	EXPECT_EQ(text(side["description"]), "Sides.");
	EXPECT_EQ(text(find_named(side["values"], "SIDE_TOP")["description"]), "Top.");
	EXPECT_FALSE(find_named(side["values"], "SIDE_LEFT").has("description"));

	const Dictionary byte = find_named(api["global_constants"], "UINT8_MAX");
	ASSERT_FALSE(byte.is_empty());
	EXPECT_EQ(text(byte["description"]), "Byte.");
	EXPECT_EQ(text(find_named(api["utility_functions"], "sin")["description"]), "Sine.");
	EXPECT_FALSE(find_named(api["utility_functions"], "cos").has("description"));
	CoreConstants::unregister_global_constants();
}

TEST_F(ApiDocumentationTest, WithoutDocumentationNoDescriptionIsWritten) {
	const String json = JSON::stringify(NRExtensionAPIDump::generate_extension_api(false));
	EXPECT_EQ(json.find("\"description\""), -1);
	EXPECT_EQ(json.find("\"brief_description\""), -1);
}

TEST_F(ApiDocumentationTest, OperatorsMatchByNameAndRightOperand) {
	docs.class_list["int"] = DocData::ClassDoc::from_dict(dict({
			{ "operators", array({
								   dict({ { "name", "operator +" }, { "description", "Adds a float." }, { "arguments", array({ dict({ { "name", "right" }, { "type", "float" } }) }) } }),
								   dict({ { "name", "operator +" }, { "description", "Adds an int." }, { "arguments", array({ dict({ { "name", "right" }, { "type", "int" } }) }) } }),
								   dict({ { "name", "operator unary-" }, { "description", "Negates." } }),
						   }) },
	}));
	const Dictionary int_entry = find_named(NRExtensionAPIDump::generate_extension_api(true)["builtin_classes"], "int");
	const Array operators = int_entry["operators"];
	int checked = 0;
	for (int i = 0; i < operators.size(); i++) {
		const Dictionary op = operators[i];
		const String name = op["name"];
		if (name == "+" && String(op["right_type"]) == "int") {
			EXPECT_EQ(text(op["description"]), "Adds an int.");
			checked++;
		} else if (name == "+" && String(op["right_type"]) == "float") {
			EXPECT_EQ(text(op["description"]), "Adds a float.");
			checked++;
		} else if (name == "unary-") {
			EXPECT_EQ(text(op["description"]), "Negates.");
			checked++;
		} else {
			EXPECT_FALSE(op.has("description")) << text(name);
		}
	}
	EXPECT_EQ(checked, 3);
}

TEST(ApiDocumentationSource, WithoutASourceTheDescriptionIsNotMade) {
	ErrorCapture capture;
	NRExtensionAPIDump::set_doc_data_source(nullptr);
	EXPECT_TRUE(NRExtensionAPIDump::generate_extension_api(true).is_empty());
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Parameter \"_doc_data_source\" is null.");
}

TEST(ApiDocumentationSource, CleaningRemovesIndentationCarriageReturnsAndOuterBlanks) {
	EXPECT_EQ(text(NRExtensionAPIDump::clean_doc_description("\n\t\tOne.\r\n\t\t\tTwo.\r\n\t")), "One.\n\tTwo.");
	EXPECT_EQ(text(NRExtensionAPIDump::clean_doc_description("  plain  ")), "plain");
}
