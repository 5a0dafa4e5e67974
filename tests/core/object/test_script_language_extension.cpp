#include "core/object/script_language_extension.h"

#include "core/extension/nrextension_class.h"
#include "core/object/class_db.h"
#include "tests/core/object/test_script_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace script_test;

namespace {

// An answer of the attached script: the arguments, and the call-error
// record, which starts out as CALL_OK.
typedef std::function<Variant(const Variant **p_args, int p_argcount, Callable::CallError &r_error)> Answer;

// A script whose methods are the answers the test installs by name; every
// call is logged with its argument count.
class AnswerScript : public MiniScript {
public:
	std::map<std::string, Answer> answers;
	std::vector<std::string> calls;

	void answer(const std::string &p_name, const Variant &p_value) {
		answers[p_name] = [p_value](const Variant **, int, Callable::CallError &) { return p_value; };
	}

	ScriptInstance *instance_create(Object *p_this) override;
};

class AnswerInstance : public MiniScriptInstance {
public:
	bool has_method(const StringName &p_method) const override {
		return static_cast<AnswerScript *>(script.ptr())->answers.count(text(p_method)) > 0;
	}

	Variant call(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		AnswerScript *answers = static_cast<AnswerScript *>(script.ptr());
		const std::string name = text(p_method);
		answers->calls.push_back(name + "/" + std::to_string(p_argcount));
		auto found = answers->answers.find(name);
		if (found == answers->answers.end()) {
			r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
			return Variant();
		}
		r_error.error = Callable::CallError::CALL_OK;
		return found->second(p_args, p_argcount, r_error);
	}
};

ScriptInstance *AnswerScript::instance_create(Object *p_this) {
	AnswerInstance *instance = memnew(AnswerInstance);
	instance->owner = p_this;
	instance->script = Ref<MiniScript>(this);
	return instance;
}

// A language class of the test's own, made through the class database; its
// virtuals are answered by the script attached to it.
class ProbeLanguage : public ScriptLanguageExtension {
	NRCLASS(ProbeLanguage, ScriptLanguageExtension);

public:
	ProbeLanguage() {}
};

// A script class of the test's own, answered the same way.
class ProbeScript : public ScriptExtension {
	NRCLASS(ProbeScript, ScriptExtension);

public:
	ProbeScript() {}
};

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

std::string required_message(const char *p_class, const char *p_method) {
	return std::string("Required virtual method ") + p_class + "::" + p_method + " must be overridden before calling.";
}

class ScriptLanguageExtensionTest : public testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<ScriptExtension>();
		ClassDB::register_class<ScriptLanguageExtension>();
		ClassDB::register_class<ProbeLanguage>();
		ClassDB::register_class<ProbeScript>();
	}

	// A language object of p_class with an answering script attached.
	ScriptLanguageExtension *make_language(Ref<AnswerScript> &r_script, const char *p_class = "ProbeLanguage") {
		ScriptLanguageExtension *language = dynamic_cast<ScriptLanguageExtension *>(ClassDB::instantiate(p_class));
		r_script.instantiate();
		language->set_script(ref_variant(r_script));
		languages.push_back(language);
		return language;
	}

	void TearDown() override {
		for (ScriptLanguageExtension *language : languages) {
			ScriptRegistry::unregister_language(language);
			memdelete(language);
		}
	}

	std::vector<ScriptLanguageExtension *> languages;
};

struct VirtualExpectation {
	const char *name;
	uint32_t flags;
};

void expect_virtuals(const char *p_class, const std::vector<VirtualExpectation> &p_expected) {
	List<MethodInfo> virtuals;
	ClassDB::get_virtual_methods(p_class, &virtuals, true);
	ASSERT_EQ(virtuals.size(), int(p_expected.size()));
	int i = 0;
	for (const MethodInfo &info : virtuals) {
		EXPECT_EQ(text(info.name), p_expected[i].name) << "at " << i;
		EXPECT_EQ(info.flags, p_expected[i].flags) << p_expected[i].name;
		i++;
	}
}

MethodInfo virtual_info(const char *p_class, const char *p_name) {
	List<MethodInfo> virtuals;
	ClassDB::get_virtual_methods(p_class, &virtuals, true);
	for (const MethodInfo &info : virtuals) {
		if (info.name == p_name) {
			return info;
		}
	}
	ADD_FAILURE() << "no virtual " << p_name;
	return MethodInfo();
}

std::vector<std::string> argument_names(const MethodInfo &p_info) {
	std::vector<std::string> names;
	for (const PropertyInfo &argument : p_info.arguments) {
		names.push_back(text(argument.name));
	}
	return names;
}

} // namespace

TEST_F(ScriptLanguageExtensionTest, ScriptVirtualsAreRegisteredInOrderWithTheirFlags) {
	expect_virtuals("ScriptExtension", {
											   { "_editor_can_reload_from_file", 136 },
											   { "_placeholder_erased", 8 },
											   { "_can_instantiate", 140 },
											   { "_get_base_script", 140 },
											   { "_get_global_name", 140 },
											   { "_inherits_script", 140 },
											   { "_get_instance_base_type", 140 },
											   { "_instance_create", 140 },
											   { "_placeholder_instance_create", 140 },
											   { "_has_source_code", 140 },
											   { "_get_source_code", 140 },
											   { "_set_source_code", 136 },
											   { "_reload", 136 },
											   { "_get_doc_class_name", 140 },
											   { "_get_documentation", 140 },
											   { "_get_class_icon_path", 12 },
											   { "_has_method", 140 },
											   { "_has_static_method", 140 },
											   { "_get_script_method_argument_count", 12 },
											   { "_get_method_info", 140 },
											   { "_is_tool", 140 },
											   { "_is_valid", 140 },
											   { "_is_abstract", 12 },
											   { "_get_language", 140 },
											   { "_has_script_signal", 140 },
											   { "_get_script_signal_list", 140 },
											   { "_has_property_default_value", 140 },
											   { "_get_property_default_value", 140 },
											   { "_update_exports", 136 },
											   { "_get_script_method_list", 140 },
											   { "_get_script_property_list", 140 },
											   { "_get_member_line", 140 },
											   { "_get_constants", 140 },
											   { "_get_members", 140 },
											   { "_is_placeholder_fallback_enabled", 140 },
											   { "_get_rpc_config", 140 },
											   { "_instance_has", 12 },
									   });

	const MethodInfo reload = virtual_info("ScriptExtension", "_reload");
	EXPECT_EQ(argument_names(reload), std::vector<std::string>{ "keep_state" });
	EXPECT_EQ(reload.arguments[0].type, Variant::BOOL);
	EXPECT_EQ(reload.return_value.type, Variant::INT);
	EXPECT_EQ(reload.return_value.usage, 65542u);
	EXPECT_EQ(text(reload.return_value.class_name), "Error");

	const MethodInfo member_line = virtual_info("ScriptExtension", "_get_member_line");
	EXPECT_EQ(member_line.return_value.type, Variant::INT);
	EXPECT_EQ(member_line.return_value_metadata, int32_t(METHOD_ARG_METADATA_INT_IS_INT32));

	const MethodInfo count = virtual_info("ScriptExtension", "_get_script_method_argument_count");
	EXPECT_EQ(count.return_value.type, Variant::NIL);
	EXPECT_TRUE(count.return_value.usage & PROPERTY_USAGE_NIL_IS_VARIANT);

	const MethodInfo base = virtual_info("ScriptExtension", "_get_base_script");
	EXPECT_EQ(base.return_value.type, Variant::OBJECT);
	EXPECT_EQ(base.return_value.hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(text(base.return_value.hint_string), "Script");
	EXPECT_TRUE(base.return_value.class_name.is_empty());

	EXPECT_EQ(text(virtual_info("ScriptExtension", "_get_language").return_value.class_name), "ScriptLanguage");

	for (const char *name : { "_instance_create", "_placeholder_instance_create" }) {
		const MethodInfo create = virtual_info("ScriptExtension", name);
		EXPECT_EQ(argument_names(create), std::vector<std::string>{ "for_object" });
		EXPECT_EQ(text(create.arguments[0].class_name), "Object");
		EXPECT_EQ(create.return_value.type, Variant::INT);
		EXPECT_EQ(create.return_value.hint, PROPERTY_HINT_INT_IS_POINTER);
		EXPECT_EQ(text(create.return_value.hint_string), "void");
	}
}

TEST_F(ScriptLanguageExtensionTest, LanguageVirtualsAreRegisteredInOrderWithTheirFlags) {
	expect_virtuals("ScriptLanguageExtension", {
													   { "_get_name", 140 },
													   { "_init", 136 },
													   { "_get_type", 140 },
													   { "_get_extension", 140 },
													   { "_finish", 136 },
													   { "_get_reserved_words", 140 },
													   { "_is_control_flow_keyword", 140 },
													   { "_get_comment_delimiters", 140 },
													   { "_get_doc_comment_delimiters", 12 },
													   { "_get_string_delimiters", 140 },
													   { "_make_template", 140 },
													   { "_get_built_in_templates", 140 },
													   { "_is_using_templates", 136 },
													   { "_validate", 140 },
													   { "_validate_path", 140 },
													   { "_create_script", 12 },
													   { "_has_named_classes", 12 },
													   { "_supports_builtin_mode", 140 },
													   { "_supports_documentation", 140 },
													   { "_can_inherit_from_file", 140 },
													   { "_find_function", 140 },
													   { "_make_function", 140 },
													   { "_can_make_function", 140 },
													   { "_open_in_external_editor", 136 },
													   { "_overrides_external_editor", 136 },
													   { "_preferred_file_name_casing", 12 },
													   { "_complete_code", 140 },
													   { "_lookup_code", 140 },
													   { "_auto_indent_code", 140 },
													   { "_add_global_constant", 136 },
													   { "_add_named_global_constant", 136 },
													   { "_remove_named_global_constant", 136 },
													   { "_thread_enter", 136 },
													   { "_thread_exit", 136 },
													   { "_debug_get_error", 140 },
													   { "_debug_get_stack_level_count", 140 },
													   { "_debug_get_stack_level_line", 140 },
													   { "_debug_get_stack_level_function", 140 },
													   { "_debug_get_stack_level_source", 140 },
													   { "_debug_get_stack_level_locals", 136 },
													   { "_debug_get_stack_level_members", 136 },
													   { "_debug_get_stack_level_instance", 136 },
													   { "_debug_get_globals", 136 },
													   { "_debug_parse_stack_level_expression", 136 },
													   { "_debug_get_current_stack_info", 136 },
													   { "_reload_all_scripts", 136 },
													   { "_reload_scripts", 136 },
													   { "_reload_tool_script", 136 },
													   { "_get_recognized_extensions", 140 },
													   { "_get_public_functions", 140 },
													   { "_get_public_constants", 140 },
													   { "_get_public_annotations", 140 },
													   { "_profiling_start", 136 },
													   { "_profiling_stop", 136 },
													   { "_profiling_set_save_native_calls", 136 },
													   { "_profiling_get_accumulated_data", 136 },
													   { "_profiling_get_frame_data", 136 },
													   { "_frame", 136 },
													   { "_handles_global_class_type", 140 },
													   { "_get_global_class_name", 140 },
											   });

	EXPECT_EQ(argument_names(virtual_info("ScriptLanguageExtension", "_validate")),
			(std::vector<std::string>{ "script", "path", "validate_functions", "validate_errors", "validate_warnings", "validate_safe_lines" }));
	EXPECT_EQ(argument_names(virtual_info("ScriptLanguageExtension", "_debug_parse_stack_level_expression")),
			(std::vector<std::string>{ "level", "expression", "max_subitems", "max_depth" }));

	const MethodInfo accumulated = virtual_info("ScriptLanguageExtension", "_profiling_get_accumulated_data");
	ASSERT_EQ(accumulated.arguments.size(), 2);
	EXPECT_EQ(accumulated.arguments[0].type, Variant::INT);
	EXPECT_EQ(accumulated.arguments[0].hint, PROPERTY_HINT_INT_IS_POINTER);
	EXPECT_EQ(text(accumulated.arguments[0].hint_string), "ScriptLanguageExtensionProfilingInfo");
	EXPECT_EQ(text(accumulated.arguments[1].name), "info_max");
	EXPECT_EQ(accumulated.get_argument_meta(1), int(METHOD_ARG_METADATA_INT_IS_INT32));
	EXPECT_EQ(accumulated.get_argument_meta(-1), int(METHOD_ARG_METADATA_INT_IS_INT32));

	const MethodInfo casing = virtual_info("ScriptLanguageExtension", "_preferred_file_name_casing");
	EXPECT_EQ(casing.return_value.type, Variant::INT);
	EXPECT_EQ(casing.return_value.usage, 65542u);
	EXPECT_EQ(text(casing.return_value.class_name), "ScriptLanguage.ScriptNameCasing");
}

TEST_F(ScriptLanguageExtensionTest, LanguageEnumerationsAreRegistered) {
	NRType *type = ScriptLanguageExtension::get_nrtype_static();
	const struct {
		const char *enumeration;
		std::vector<std::pair<const char *, int64_t>> constants;
	} expected[] = {
		{ "LookupResultType", { { "LOOKUP_RESULT_SCRIPT_LOCATION", 0 }, { "LOOKUP_RESULT_CLASS", 1 }, { "LOOKUP_RESULT_CLASS_CONSTANT", 2 }, { "LOOKUP_RESULT_CLASS_PROPERTY", 3 }, { "LOOKUP_RESULT_CLASS_METHOD", 4 }, { "LOOKUP_RESULT_CLASS_SIGNAL", 5 }, { "LOOKUP_RESULT_CLASS_ENUM", 6 }, { "LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE", 7 }, { "LOOKUP_RESULT_CLASS_ANNOTATION", 8 }, { "LOOKUP_RESULT_LOCAL_CONSTANT", 9 }, { "LOOKUP_RESULT_LOCAL_VARIABLE", 10 }, { "LOOKUP_RESULT_MAX", 11 } } },
		{ "CodeCompletionLocation", { { "LOCATION_LOCAL", 0 }, { "LOCATION_PARENT_MASK", 256 }, { "LOCATION_OTHER_USER_CODE", 512 }, { "LOCATION_OTHER", 1024 } } },
		{ "CodeCompletionKind", { { "CODE_COMPLETION_KIND_CLASS", 0 }, { "CODE_COMPLETION_KIND_FUNCTION", 1 }, { "CODE_COMPLETION_KIND_SIGNAL", 2 }, { "CODE_COMPLETION_KIND_VARIABLE", 3 }, { "CODE_COMPLETION_KIND_MEMBER", 4 }, { "CODE_COMPLETION_KIND_ENUM", 5 }, { "CODE_COMPLETION_KIND_CONSTANT", 6 }, { "CODE_COMPLETION_KIND_NODE_PATH", 7 }, { "CODE_COMPLETION_KIND_FILE_PATH", 8 }, { "CODE_COMPLETION_KIND_PLAIN_TEXT", 9 }, { "CODE_COMPLETION_KIND_KEYWORD", 10 }, { "CODE_COMPLETION_KIND_MAX", 11 } } },
	};
	List<String> constants;
	ClassDB::get_integer_constant_list("ScriptLanguageExtension", &constants, true);
	EXPECT_EQ(constants.size(), 28);
	for (const auto &e : expected) {
		for (const std::pair<const char *, int64_t> &constant : e.constants) {
			bool valid = false;
			EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguageExtension", constant.first, &valid), constant.second) << constant.first;
			EXPECT_TRUE(valid) << constant.first;
			const NRType::EnumRecord *record = type->get_constant_enum(constant.first, true);
			ASSERT_NE(record, nullptr) << constant.first;
			EXPECT_EQ(text(record->name), e.enumeration);
			EXPECT_FALSE(record->is_bitfield);
		}
	}
}

TEST_F(ScriptLanguageExtensionTest, MissingRequiredVirtualsAreReportedOncePerProcess) {
	ErrorCapture capture;
	ScriptLanguageExtension *plain = memnew(ScriptLanguageExtension);
	ScriptLanguageExtension *other = memnew(ScriptLanguageExtension);
	languages.push_back(plain);
	languages.push_back(other);

	EXPECT_EQ(text(plain->get_name()), "");
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, required_message("ScriptLanguageExtension", "_get_name"));
	EXPECT_EQ(capture.reports()[0].function, "_nrvirtual__get_name_call");

	// Not once per object: a second object stays silent for the same virtual.
	EXPECT_EQ(text(other->get_name()), "");
	EXPECT_EQ(plain->find_function("f", "code"), 0);
	EXPECT_EQ(plain->find_function("f", "code"), 0);
	EXPECT_EQ(capture.report_texts(), (std::vector<std::string>{ required_message("ScriptLanguageExtension", "_get_name"), required_message("ScriptLanguageExtension", "_find_function") }));
	capture.clear();

	// Optional virtuals are silent and give their own defaults.
	EXPECT_EQ(plain->preferred_file_name_casing(), ScriptLanguage::SCRIPT_NAME_CASING_SNAKE_CASE);
	EXPECT_TRUE(plain->get_doc_comment_delimiters().is_empty());
	EXPECT_TRUE(capture.reports().empty());

	// An unanswered lookup reports the missing virtual, then the missing
	// "result" of the empty answer.
	ScriptLanguage::LookupResult lookup;
	lookup.class_name = "kept";
	EXPECT_EQ(plain->lookup_code("code", "symbol", "path", nullptr, lookup), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.report_texts(), (std::vector<std::string>{ required_message("ScriptLanguageExtension", "_lookup_code"), "Condition \"!ret.has(\"result\")\" is true. Returning: ERR_UNAVAILABLE" }));
	EXPECT_EQ(text(lookup.class_name), "kept");
	capture.clear();

	// A script with none of the methods is no answer either, and the message
	// names the object's class.
	Ref<AnswerScript> script;
	ScriptLanguageExtension *probe = make_language(script);
	EXPECT_EQ(text(probe->debug_get_error()), "");
	EXPECT_EQ(capture.report_texts(), std::vector<std::string>{ required_message("ProbeLanguage", "_debug_get_error") });
	EXPECT_EQ(script->calls, std::vector<std::string>{ "_debug_get_error/0" });
}

TEST_F(ScriptLanguageExtensionTest, AFailingScriptCallCountsAsNoAnswer) {
	ErrorCapture capture;
	Ref<AnswerScript> script;
	ScriptLanguageExtension *language = make_language(script);
	script->answers["_debug_get_stack_level_count"] = [](const Variant **, int, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
		return Variant(7);
	};
	EXPECT_EQ(language->debug_get_stack_level_count(), 0);
	EXPECT_EQ(capture.report_texts(), std::vector<std::string>{ required_message("ProbeLanguage", "_debug_get_stack_level_count") });
}

TEST_F(ScriptLanguageExtensionTest, RegistryReachesTheLanguageThroughItsScript) {
	ErrorCapture capture;
	Ref<AnswerScript> script;
	ScriptLanguageExtension *language = make_language(script);
	script->answer("_get_name", "Probe");
	script->answer("_get_type", "ProbeScript");
	script->answer("_get_extension", "probe");
	int inits = 0;
	int finishes = 0;
	script->answers["_init"] = [&inits](const Variant **, int, Callable::CallError &) {
		inits++;
		return Variant();
	};
	script->answers["_finish"] = [&finishes](const Variant **, int, Callable::CallError &) {
		finishes++;
		return Variant();
	};
	script->answer("_get_recognized_extensions", PackedStringArray({ "probe", "prb" }));
	script->answer("_get_reserved_words", array({ "if", "loop" }));

	ASSERT_EQ(ScriptRegistry::register_language(language), OK);
	EXPECT_EQ(ScriptRegistry::get_language_for_extension("probe"), language);
	EXPECT_EQ(text(language->get_name()), "Probe");
	ScriptRegistry::init_languages();
	EXPECT_EQ(inits, 1);
	ScriptRegistry::finish_languages();
	EXPECT_EQ(finishes, 1);

	List<String> extensions;
	extensions.push_back("first");
	language->get_recognized_extensions(&extensions);
	std::vector<std::string> seen;
	for (const String &extension : extensions) {
		seen.push_back(text(extension));
	}
	EXPECT_EQ(seen, (std::vector<std::string>{ "first", "probe", "prb" }));
	const Vector<String> words = language->get_reserved_words();
	ASSERT_EQ(words.size(), 2);
	EXPECT_EQ(text(words[1]), "loop");
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(ScriptLanguageExtensionTest, ArgumentsReachTheScriptAsVariants) {
	Ref<AnswerScript> script;
	ScriptLanguageExtension *language = make_language(script);
	std::vector<std::string> seen;
	script->answers["_make_function"] = [&seen](const Variant **p_args, int p_argcount, Callable::CallError &) {
		for (int i = 0; i < p_argcount; i++) {
			seen.push_back(std::string(Variant::get_type_name(p_args[i]->get_type()).to_utf8().get_data()) + " " + text(String(*p_args[i])));
		}
		return Variant("made");
	};
	script->answers["_auto_indent_code"] = [](const Variant **p_args, int, Callable::CallError &) {
		return Variant(String(*p_args[0]) + ":" + String(*p_args[1]) + "-" + String(*p_args[2]));
	};
	ScriptLanguage::ProfilingInfo records[4];
	script->answers["_profiling_get_frame_data"] = [&records](const Variant **p_args, int, Callable::CallError &) {
		auto *target = reinterpret_cast<ScriptLanguage::ProfilingInfo *>(uintptr_t(int64_t(*p_args[0])));
		EXPECT_EQ(target, records);
		target[0].call_count = 5;
		return Variant(int64_t(*p_args[1]) - 3);
	};

	EXPECT_EQ(text(language->make_function("Node", "run", PackedStringArray({ "a", "b" }))), "made");
	EXPECT_EQ(seen, (std::vector<std::string>{ "String Node", "String run", "PackedStringArray [\"a\", \"b\"]" }));

	String code = "body";
	language->auto_indent_code(code, 2, 4);
	EXPECT_EQ(text(code), "body:2-4");

	EXPECT_EQ(language->profiling_get_frame_data(records, 4), 1);
	EXPECT_EQ(records[0].call_count, 5u);
}

TEST_F(ScriptLanguageExtensionTest, UnansweredIndentKeepsTheCallersText) {
	ErrorCapture capture;
	ScriptLanguageExtension *plain = memnew(ScriptLanguageExtension);
	languages.push_back(plain);
	String code = "keep me";
	plain->auto_indent_code(code, 0, 1);
	EXPECT_EQ(text(code), "keep me");
}

TEST_F(ScriptLanguageExtensionTest, ValidationResultsAreReadFromTheDictionary) {
	ErrorCapture capture;
	Ref<AnswerScript> script;
	ScriptLanguageExtension *language = make_language(script);
	std::vector<bool> asked;
	Dictionary answer;
	script->answers["_validate"] = [&asked, &answer](const Variant **p_args, int, Callable::CallError &) {
		asked.clear();
		for (int i = 2; i < 6; i++) {
			asked.push_back(bool(*p_args[i]));
		}
		return Variant(answer);
	};

	// Without "valid" nothing is read, errors or not.
	answer = dict({ { "errors", array({ dict({ { "line", 1 }, { "column", 2 }, { "message", "m" } }) }) } });
	List<ScriptLanguage::ScriptError> errors;
	EXPECT_FALSE(language->validate("code", "res://a.probe", nullptr, &errors));
	EXPECT_TRUE(errors.is_empty());
	EXPECT_EQ(asked, (std::vector<bool>{ false, true, false, false }));

	answer = dict({
			{ "valid", false },
			{ "functions", PackedStringArray({ "f", "g" }) },
			{ "errors", array({ dict({ { "line", 1 }, { "column", 2 }, { "message", "first" } }), dict({ { "line", 3 }, { "message", "no column" } }), dict({ { "line", 4 }, { "column", 5 }, { "message", "last" }, { "path", "res://b" } }), "not a dictionary" }) },
			{ "warnings", array({ dict({ { "start_line", 1 }, { "end_line", 2 }, { "code", 3 }, { "message", "w" } }), dict({ { "start_line", 6 }, { "end_line", 7 }, { "code", 8 }, { "string_code", "UNUSED" }, { "message", "kept" } }) }) },
			{ "safe_lines", PackedInt32Array({ 3, 3, 7 }) },
	});
	List<String> functions;
	functions.push_back("existing");
	List<ScriptLanguage::ScriptWarning> warnings;
	HashSet<int> safe_lines;
	EXPECT_FALSE(language->validate("code", "", &functions, &errors, &warnings, &safe_lines));
	EXPECT_EQ(asked, (std::vector<bool>{ true, true, true, true }));

	EXPECT_EQ(functions.size(), 3);
	EXPECT_EQ(text(functions.back()->get()), "g");
	ASSERT_EQ(errors.size(), 2);
	EXPECT_EQ(text(errors.front()->get().message), "first");
	EXPECT_EQ(text(errors.front()->get().path), "");
	EXPECT_EQ(errors.back()->get().column, 5);
	EXPECT_EQ(text(errors.back()->get().path), "res://b");
	ASSERT_EQ(warnings.size(), 1);
	EXPECT_EQ(text(warnings.front()->get().string_code), "UNUSED");
	EXPECT_EQ(warnings.front()->get().end_line, 7);
	EXPECT_EQ(safe_lines.size(), 2u);
	EXPECT_TRUE(safe_lines.has(3) && safe_lines.has(7));
	EXPECT_EQ(capture.report_texts(), (std::vector<std::string>{
											  "Condition \"!err.has(\"column\")\" is true. Continuing.",
											  "Condition \"!err.has(\"line\")\" is true. Continuing.",
											  "Condition \"!warn.has(\"string_code\")\" is true. Continuing.",
									  }));
}

TEST_F(ScriptLanguageExtensionTest, CompletionOptionsAndRequiredKeys) {
	ErrorCapture capture;
	Ref<AnswerScript> script;
	ScriptLanguageExtension *language = make_language(script);
	Dictionary answer;
	script->answers["_complete_code"] = [&answer](const Variant **, int, Callable::CallError &) { return Variant(answer); };

	auto option = [](const PackedInt32Array &p_matches, bool p_with_matches) {
		Dictionary d = dict({ { "kind", ScriptLanguage::CODE_COMPLETION_KIND_FUNCTION }, { "display", "run" }, { "insert_text", "run()" }, { "font_color", Color(1, 0, 0) }, { "icon", Variant() }, { "default_value", 3 }, { "location", ScriptLanguage::LOCATION_LOCAL } });
		if (p_with_matches) {
			d["matches"] = p_matches;
		}
		return d;
	};
	Dictionary no_kind = option(PackedInt32Array(), false);
	no_kind.erase("kind");

	List<ScriptLanguage::CodeCompletionOption> options;
	bool force = false;
	String hint = "old";

	// Without "result" nothing is read and nothing is reported.
	answer = dict({ { "options", array({ option(PackedInt32Array(), false) }) }, { "force", true }, { "call_hint", "h" } });
	EXPECT_EQ(language->complete_code("c", "p", nullptr, &options, force, hint), ERR_UNAVAILABLE);
	EXPECT_TRUE(options.is_empty());
	EXPECT_TRUE(capture.reports().empty());

	answer = dict({ { "result", OK }, { "options", array({ option(PackedInt32Array({ 0, 1, 2 }), true), option(PackedInt32Array({ 0, 1, 4, 2 }), true), no_kind }) }, { "force", true } });
	EXPECT_EQ(language->complete_code("c", "p", nullptr, &options, force, hint), ERR_UNAVAILABLE);
	ASSERT_EQ(options.size(), 1);
	const ScriptLanguage::CodeCompletionOption &kept = options.front()->get();
	EXPECT_EQ(kept.kind, ScriptLanguage::CODE_COMPLETION_KIND_FUNCTION);
	EXPECT_EQ(text(kept.insert_text), "run()");
	EXPECT_EQ(int(kept.default_value), 3);
	ASSERT_EQ(kept.matches.size(), 2);
	EXPECT_EQ(kept.matches[1].start, 4);
	EXPECT_EQ(kept.matches[1].length, 2);
	EXPECT_TRUE(force);
	EXPECT_EQ(text(hint), "old");
	EXPECT_EQ(capture.report_texts(), (std::vector<std::string>{
											  "Condition \"matches.size() & 1\" is true. Continuing.",
											  "Condition \"!op.has(\"kind\")\" is true. Continuing.",
											  "Condition \"!ret.has(\"call_hint\")\" is true. Returning: ERR_UNAVAILABLE",
									  }));

	answer = dict({ { "result", ERR_BUSY }, { "force", false }, { "call_hint", "run(a)" } });
	EXPECT_EQ(language->complete_code("c", "p", nullptr, &options, force, hint), ERR_BUSY);
	EXPECT_FALSE(force);
	EXPECT_EQ(text(hint), "run(a)");
}

TEST_F(ScriptLanguageExtensionTest, LookupConstantsTemplatesAndStackFromDictionaries) {
	ErrorCapture capture;
	Ref<AnswerScript> script;
	ScriptLanguageExtension *language = make_language(script);

	script->answer("_lookup_code", dict({ { "result", OK }, { "type", ScriptLanguage::LOOKUP_RESULT_CLASS_METHOD } }));
	ScriptLanguage::LookupResult lookup;
	lookup.class_name = "stale";
	lookup.location = 9;
	EXPECT_EQ(language->lookup_code("c", "s", "p", nullptr, lookup), OK);
	EXPECT_EQ(lookup.type, ScriptLanguage::LOOKUP_RESULT_CLASS_METHOD);
	EXPECT_EQ(lookup.location, -1);
	EXPECT_EQ(text(lookup.class_name), "");
	EXPECT_TRUE(lookup.script.is_null());

	Dictionary constants;
	constants[0] = dict({ { "name", "PI" }, { "value", 3.5 } });
	constants[1] = dict({ { "name", "E" } });
	script->answer("_get_public_constants", constants);
	List<KeyValue<String, Variant>> public_constants;
	language->get_public_constants(&public_constants);
	ASSERT_EQ(public_constants.size(), 1);
	EXPECT_EQ(text(public_constants.front()->get().key), "PI");
	EXPECT_EQ(double(public_constants.front()->get().value), 3.5);

	script->answer("_get_built_in_templates", array({ dict({ { "inherit", "Node" }, { "name", "Empty" }, { "description", "d" }, { "content", "x" }, { "id", 4 }, { "origin", 1 } }), dict({ { "name", "No base" } }) }));
	const Vector<ScriptLanguage::ScriptTemplate> templates = language->get_built_in_templates("Node");
	ASSERT_EQ(templates.size(), 1);
	EXPECT_EQ(text(templates[0].inherit), "Node");
	EXPECT_EQ(templates[0].id, 4);

	script->answer("_debug_get_current_stack_info", array({ dict({ { "file", "a" }, { "func", "f" }, { "line", 3 } }), dict({ { "file", "b" }, { "line", 4 } }) }));
	const Vector<ScriptLanguage::StackInfo> stack = language->debug_get_current_stack_info();
	ASSERT_EQ(stack.size(), 1);
	EXPECT_EQ(stack[0].line, 3);

	script->answer("_debug_get_stack_level_locals", dict({ { "locals", PackedStringArray({ "a", "b" }) }, { "values", array({ 1 }) } }));
	List<String> names;
	List<Variant> values;
	language->debug_get_stack_level_locals(0, &names, &values, -1, -1);
	EXPECT_EQ(names.size(), 2);
	EXPECT_EQ(values.size(), 1);

	script->answer("_get_global_class_name", dict({ { "name", "Hero" }, { "base_type", "Node" }, { "is_tool", true } }));
	String base = "unset";
	String icon = "unset";
	bool is_tool = false;
	EXPECT_EQ(text(language->get_global_class_name("res://hero.probe", &base, &icon, nullptr, &is_tool)), "Hero");
	EXPECT_EQ(text(base), "Node");
	EXPECT_EQ(text(icon), "unset");
	EXPECT_TRUE(is_tool);

	EXPECT_EQ(capture.report_texts(), (std::vector<std::string>{
											  "Condition \"!d.has(\"value\")\" is true. Continuing.",
											  "Condition \"!d.has(\"inherit\")\" is true. Continuing.",
											  "Condition \"!d.has(\"func\")\" is true. Continuing.",
									  }));
}

// The script side: a ScriptExtension whose virtuals an attached script
// answers, used as the script of a third object.
class ScriptExtensionForwardingTest : public ScriptLanguageExtensionTest {
protected:
	Ref<ScriptExtension> extension_script;
	Ref<AnswerScript> answers;
	Ref<MiniScript> instance_script;

	void SetUp() override {
		ScriptLanguageExtensionTest::SetUp();
		extension_script = Ref<ScriptExtension>(dynamic_cast<ScriptExtension *>(ClassDB::instantiate("ProbeScript")));
		answers.instantiate();
		extension_script->set_script(ref_variant(answers));
		instance_script.instantiate();
	}
};

TEST_F(ScriptExtensionForwardingTest, AnObjectGetsTheInstanceTheScriptMakes) {
	ErrorCapture capture;
	answers->answer("_can_instantiate", true);
	answers->answer("_is_abstract", false);
	MiniScriptInstance *made = nullptr;
	Object *seen_owner = nullptr;
	answers->answers["_instance_create"] = [&](const Variant **p_args, int, Callable::CallError &) {
		seen_owner = p_args[0]->get_live_object();
		made = memnew(MiniScriptInstance);
		made->owner = seen_owner;
		made->script = instance_script;
		return Variant(int64_t(uintptr_t(static_cast<ScriptInstance *>(made))));
	};

	Object *object = memnew(Object);
	object->set_script(ref_variant(extension_script));
	EXPECT_EQ(seen_owner, object);
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(object->get_script_instance(), made);
	memdelete(object);
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(ScriptExtensionForwardingTest, ListsAndMapsAreConvertedFromTheAnswers) {
	ErrorCapture capture;
	answers->answer("_get_script_method_list", array({ dict({ { "name", "a" } }), dict({ { "name", "b" }, { "args", array({ dict({ { "name", "x" }, { "type", Variant::INT } }) }) } }), dict({ { "name", "c" } }) }));
	List<MethodInfo> methods;
	methods.push_back(MethodInfo("old1"));
	methods.push_back(MethodInfo("old2"));
	extension_script->get_script_method_list(&methods);
	std::vector<std::string> method_names;
	for (const MethodInfo &mi : methods) {
		method_names.push_back(text(mi.name));
	}
	EXPECT_EQ(method_names, (std::vector<std::string>{ "old1", "old2", "a", "b", "c" }));
	EXPECT_EQ(methods.back()->prev()->get().arguments[0].type, Variant::INT);

	answers->answer("_get_script_property_list", array({ dict({ { "name", "speed" }, { "type", Variant::FLOAT } }) }));
	List<PropertyInfo> properties;
	extension_script->get_script_property_list(&properties);
	ASSERT_EQ(properties.size(), 1);
	EXPECT_EQ(properties.front()->get().type, Variant::FLOAT);

	// Keys that are no names all become the empty name: the last one wins.
	Dictionary constants;
	constants[1] = "one";
	constants[2] = "two";
	constants["N"] = 5;
	answers->answer("_get_constants", constants);
	HashMap<StringName, Variant> constant_map;
	extension_script->get_constants(&constant_map);
	EXPECT_EQ(constant_map.size(), 2u);
	EXPECT_EQ(text(String(constant_map[StringName()])), "two");
	EXPECT_EQ(int(constant_map[StringName("N")]), 5);

	answers->answer("_get_members", array({ "hp", StringName("hp"), "mp" }));
	HashSet<StringName> members;
	extension_script->get_members(&members);
	EXPECT_EQ(members.size(), 2u);
	EXPECT_TRUE(members.has("mp"));

	answers->answer("_has_property_default_value", true);
	answers->answer("_get_property_default_value", 12);
	Variant value;
	EXPECT_TRUE(extension_script->get_property_default_value("hp", value));
	EXPECT_EQ(int(value), 12);
	answers->answer("_has_property_default_value", false);
	value = "untouched";
	EXPECT_FALSE(extension_script->get_property_default_value("hp", value));
	EXPECT_EQ(text(String(value)), "untouched");
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(ScriptExtensionForwardingTest, ScalarAnswersAreConvertedToTheOperationsTypes) {
	ErrorCapture capture;
	Ref<AnswerScript> language_script;
	ScriptLanguageExtension *language = make_language(language_script);

	// Only a live language is a language.
	answers->answer("_get_language", Variant(static_cast<const Object *>(language)));
	EXPECT_EQ(extension_script->get_language(), language);
	answers->answer("_get_language", ref_variant(instance_script));
	EXPECT_EQ(extension_script->get_language(), nullptr);

	// A count must be an int; otherwise the method's description decides.
	answers->answer("_get_method_info", dict({ { "name", "m" }, { "args", array({ Dictionary(), Dictionary() }) } }));
	answers->answer("_get_script_method_argument_count", 3.0);
	bool valid = false;
	EXPECT_EQ(extension_script->get_script_method_argument_count("m", &valid), 2);
	EXPECT_TRUE(valid);
	answers->answer("_get_script_method_argument_count", 3);
	valid = false;
	EXPECT_EQ(extension_script->get_script_method_argument_count("m", &valid), 3);
	EXPECT_TRUE(valid);

	answers->answer("_get_global_name", "Hero");
	EXPECT_EQ(extension_script->get_global_name(), StringName("Hero"));
	answers->answer("_get_global_name", 5);
	EXPECT_TRUE(extension_script->get_global_name().is_empty());

	answers->answer("_get_member_line", "42");
	EXPECT_EQ(extension_script->get_member_line("hp"), 42);
	answers->answer("_reload", int(ERR_PARSE_ERROR));
	EXPECT_EQ(extension_script->reload(true), ERR_PARSE_ERROR);
	EXPECT_EQ(answers->calls.back(), "_reload/1");
	answers->answer("_get_base_script", ref_variant(instance_script));
	EXPECT_EQ(extension_script->get_base_script(), instance_script);
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(ScriptExtensionForwardingTest, UnansweredScriptOperationsReportAndGiveDefaults) {
	ErrorCapture capture;
	Ref<ScriptExtension> bare;
	bare.instantiate();
	EXPECT_EQ(bare->reload(), OK);
	EXPECT_EQ(bare->reload(), OK);
	EXPECT_FALSE(bare->is_abstract());
	EXPECT_EQ(bare->get_class_icon_path(), String());
	EXPECT_EQ(capture.report_texts(), std::vector<std::string>{ required_message("ScriptExtension", "_reload") });
	EXPECT_EQ(capture.reports()[0].function, "_nrvirtual__reload_call");

	// An answered null instance is no failure.
	capture.clear();
	answers->answer("_instance_create", Variant(int64_t(0)));
	Object *object = memnew(Object);
	EXPECT_EQ(extension_script->instance_create(object), nullptr);
	memdelete(object);
	EXPECT_TRUE(capture.reports().empty());
}

// The extension side: a native class record whose implementations are
// found by name and signature hash and called with the native encoding.
namespace {

struct NativeState {
	std::vector<std::pair<std::string, uint32_t>> lookups;
	Ref<Script> base;
	Object *inherits_seen = nullptr;
	std::vector<std::string> with_data;
};

NativeState *native_state = nullptr;

void native_get_name(NRExtensionClassInstancePtr, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_ret) {
	EXPECT_EQ(p_args, nullptr);
	*reinterpret_cast<String *>(r_ret) = "Native";
}

void native_find_function(NRExtensionClassInstancePtr p_instance, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_ret) {
	const String &function = *reinterpret_cast<const String *>(p_args[0]);
	*reinterpret_cast<int64_t *>(r_ret) = function.length() + *reinterpret_cast<int *>(p_instance);
}

void native_get_base_script(NRExtensionClassInstancePtr, const NRExtensionConstTypePtr *, NRExtensionTypePtr r_ret) {
	*reinterpret_cast<Ref<Script> *>(r_ret) = native_state->base;
}

void native_inherits_script(NRExtensionClassInstancePtr, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_ret) {
	native_state->inherits_seen = *reinterpret_cast<Script *const *>(p_args[0]);
	*reinterpret_cast<uint8_t *>(r_ret) = 1;
}

NRExtensionClassCallVirtual native_get_virtual(void *p_userdata, NRExtensionConstStringNamePtr p_name, uint32_t p_hash) {
	NativeState *state = static_cast<NativeState *>(p_userdata);
	const std::string name = text(*reinterpret_cast<const StringName *>(p_name));
	state->lookups.emplace_back(name, p_hash);
	if (name == "_get_name") {
		return native_get_name;
	}
	if (name == "_find_function") {
		return native_find_function;
	}
	if (name == "_get_base_script") {
		return native_get_base_script;
	}
	if (name == "_inherits_script") {
		return native_inherits_script;
	}
	return nullptr;
}

void *native_get_call_data(void *, NRExtensionConstStringNamePtr p_name, uint32_t) {
	static int token = 0;
	return text(*reinterpret_cast<const StringName *>(p_name)) == "_get_type" ? &token : nullptr;
}

void native_call_with_data(NRExtensionClassInstancePtr, NRExtensionConstStringNamePtr p_name, void *p_data, const NRExtensionConstTypePtr *, NRExtensionTypePtr r_ret) {
	native_state->with_data.push_back(text(*reinterpret_cast<const StringName *>(p_name)) + (p_data ? " with data" : ""));
	*reinterpret_cast<String *>(r_ret) = "NativeType";
}

uint32_t registered_hash(const char *p_class, const char *p_name) {
	return virtual_info(p_class, p_name).signature_hash();
}

class ExtensionVirtualTest : public ScriptLanguageExtensionTest {
protected:
	NativeState state;
	ObjectNRExtension record;
	int instance_data = 10;

	void SetUp() override {
		ScriptLanguageExtensionTest::SetUp();
		native_state = &state;
		record.get_virtual2 = native_get_virtual;
		record.class_userdata = &state;
	}
	void TearDown() override {
		for (ScriptLanguageExtension *language : languages) {
			language->set_extension(nullptr, nullptr);
		}
		ScriptLanguageExtensionTest::TearDown();
		native_state = nullptr;
	}

	ScriptLanguageExtension *make_native_language() {
		ScriptLanguageExtension *language = memnew(ScriptLanguageExtension);
		language->set_extension(&record, &instance_data);
		languages.push_back(language);
		return language;
	}
};

} // namespace

TEST_F(ExtensionVirtualTest, ImplementationsAreLookedUpOnceBySignatureHash) {
	ErrorCapture capture;
	ScriptLanguageExtension *language = make_native_language();
	EXPECT_EQ(text(language->get_name()), "Native");
	EXPECT_EQ(text(language->get_name()), "Native");
	EXPECT_EQ(language->find_function("abc", "code"), 13);
	EXPECT_EQ(state.lookups, (std::vector<std::pair<std::string, uint32_t>>{
									 { "_get_name", registered_hash("ScriptLanguageExtension", "_get_name") },
									 { "_find_function", registered_hash("ScriptLanguageExtension", "_find_function") },
							 }));

	// A virtual the extension lacks is looked up once, then reported once.
	EXPECT_TRUE(language->get_string_delimiters().is_empty());
	EXPECT_TRUE(language->get_string_delimiters().is_empty());
	EXPECT_EQ(state.lookups.size(), 3u);
	EXPECT_EQ(capture.report_texts(), std::vector<std::string>{ required_message("ScriptLanguageExtension", "_get_string_delimiters") });

	// Each object keeps its own cache.
	ScriptLanguageExtension *other = make_native_language();
	EXPECT_EQ(text(other->get_name()), "Native");
	EXPECT_EQ(state.lookups.size(), 4u);
}

TEST_F(ExtensionVirtualTest, TheScriptIsAskedBeforeTheExtension) {
	ScriptLanguageExtension *language = make_native_language();
	Ref<AnswerScript> script;
	script.instantiate();
	language->set_script(ref_variant(script));
	script->answer("_get_name", "Scripted");
	EXPECT_EQ(text(language->get_name()), "Scripted");
	EXPECT_TRUE(state.lookups.empty());
	// What the script lacks goes to the extension.
	EXPECT_EQ(language->find_function("ab", ""), 12);
	ASSERT_EQ(state.lookups.size(), 1u);
	EXPECT_EQ(state.lookups[0].first, "_find_function");
}

TEST_F(ExtensionVirtualTest, CallWithDataEntryIsUsedWhenOffered) {
	record.get_virtual_call_data2 = native_get_call_data;
	record.call_virtual_with_data = native_call_with_data;
	ScriptLanguageExtension *language = make_native_language();
	EXPECT_EQ(text(language->get_type()), "NativeType");
	EXPECT_EQ(state.with_data, std::vector<std::string>{ "_get_type with data" });
}

TEST_F(ExtensionVirtualTest, ScriptReferencesCrossTheNativeBoundaryBalanced) {
	Ref<ScriptExtension> script;
	script.instantiate();
	script->set_extension(&record, &instance_data);
	Ref<MiniScript> base;
	base.instantiate();
	state.base = base;
	const int count_before = base->get_reference_count();
	{
		const Ref<Script> answer = script->get_base_script();
		EXPECT_EQ(answer, base);
		EXPECT_EQ(base->get_reference_count(), count_before + 1);
	}
	EXPECT_EQ(base->get_reference_count(), count_before);

	EXPECT_TRUE(script->inherits_script(base));
	EXPECT_EQ(state.inherits_seen, base.ptr());
	EXPECT_EQ(base->get_reference_count(), count_before);
	state.base.unref();
	script->set_extension(nullptr, nullptr);
}
