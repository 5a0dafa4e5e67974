#include "core/object/script_language.h"

#include "core/object/class_db.h"
#include "core/object/script_backtrace.h"
#include "tests/core/object/test_script_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace script_test;

namespace {

std::vector<int64_t> ints(const Array &p_array) {
	std::vector<int64_t> out;
	for (const Variant &value : p_array) {
		out.push_back(int64_t(value));
	}
	return out;
}

std::vector<std::string> names(const List<StringName> &p_list) {
	std::vector<std::string> out;
	for (const StringName &name : p_list) {
		out.push_back(text(name));
	}
	return out;
}

ScriptLanguage::CodeCompletionOption option(const char *p_display, std::vector<std::pair<int, int>> p_matches, int p_location = ScriptLanguage::LOCATION_OTHER) {
	ScriptLanguage::CodeCompletionOption o;
	o.display = p_display;
	o.location = p_location;
	for (const std::pair<int, int> &m : p_matches) {
		ScriptLanguage::CodeCompletionOption::Match match;
		match.start = m.first;
		match.length = m.second;
		o.matches.push_back(match);
	}
	return o;
}

// Languages made for one test, unregistered and freed after it, with the
// registry left as it was found.
class ScriptRegistryTest : public testing::Test {
protected:
	std::vector<MiniLanguage *> languages;

	MiniLanguage *make_language(const std::string &p_suffix) {
		MiniLanguage *language = memnew(MiniLanguage);
		language->name = String(("Mini" + p_suffix).c_str());
		language->type = String(("MiniType" + p_suffix).c_str());
		language->extension = String(("m" + p_suffix).c_str());
		languages.push_back(language);
		return language;
	}

	void TearDown() override {
		if (ScriptRegistry::are_languages_initialized()) {
			ScriptRegistry::finish_languages();
		}
		for (MiniLanguage *language : languages) {
			ScriptRegistry::unregister_language(language);
			memdelete(language);
		}
		ScriptRegistry::global_classes_clear();
	}
};

} // namespace

// Ranking of completion options.

TEST(CodeCompletionRanking, CharacteristicsOfAnOption) {
	// Empty base: only the location counts.
	ScriptLanguage::CodeCompletionOption empty_base = option("anything", {}, ScriptLanguage::LOCATION_LOCAL);
	EXPECT_EQ(ints(empty_base.get_option_characteristics("")), (std::vector<int64_t>{ 0 }));

	// One pair at the start, one letter in another case.
	ScriptLanguage::CodeCompletionOption case_differs = option("Abcdef", { { 0, 3 } });
	EXPECT_EQ(ints(case_differs.get_option_characteristics("abc")), (std::vector<int64_t>{ 1, 0, 1, 1024, 0 }));

	// Two pairs, not at the start; pairs of no length do not move along the
	// base.
	ScriptLanguage::CodeCompletionOption split = option("xa_b", { { 1, 1 }, { 2, 0 }, { 3, 1 } }, 512);
	EXPECT_EQ(ints(split.get_option_characteristics("ab")), (std::vector<int64_t>{ 3, 1, 0, 512, 1 }));

	// A pair that runs past the typed text compares only what is there.
	ScriptLanguage::CodeCompletionOption long_pair = option("abcd", { { 0, 4 } });
	EXPECT_EQ(ints(long_pair.get_option_characteristics("ab")), (std::vector<int64_t>{ 1, 0, 0, 1024, 0 }));

	// Without any match the option is not at the start and nothing differs.
	ScriptLanguage::CodeCompletionOption unmatched = option("zzz", {});
	EXPECT_EQ(ints(unmatched.get_option_characteristics("ab")), (std::vector<int64_t>{ 0, 1, 0, 1024, 0 }));
}

TEST(CodeCompletionRanking, CachedUntilTheMatchesChange) {
	ErrorCapture capture;
	ScriptLanguage::CodeCompletionOption o = option("abc", { { 0, 3 } });
	const std::vector<int64_t> first = ints(o.get_option_characteristics("abc"));
	EXPECT_EQ(first, (std::vector<int64_t>{ 1, 0, 0, 1024, 0 }));
	// Not recomputed, even for another base.
	EXPECT_EQ(ints(o.get_option_characteristics("xyz")), first);
	EXPECT_EQ(ints(o.get_option_cached_characteristics()), first);
	EXPECT_TRUE(capture.reports().empty());

	// Stale: warned about and still handed out.
	o.matches_dirty = true;
	EXPECT_EQ(ints(o.get_option_cached_characteristics()), first);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].text(), "Characteristics are not up to date.");
	EXPECT_EQ(capture.reports()[0].type, int(ERR_HANDLER_WARNING));

	o.clear_characteristics();
	EXPECT_TRUE(o.matches_dirty);
	EXPECT_TRUE(o.get_option_cached_characteristics().is_empty());
	EXPECT_EQ(o.get_option_characteristics("abc").get_typed_builtin(), uint32_t(Variant::INT));
}

TEST(ScriptLanguageBase, CoreTypeWordsAndDefaults) {
	MiniLanguage *language = memnew(MiniLanguage);
	List<String> words;
	language->get_core_type_words(&words);
	ASSERT_EQ(words.size(), 34);
	EXPECT_EQ(text(words.front()->get()), "String");
	EXPECT_EQ(text(words.front()->next()->get()), "Vector2");
	EXPECT_EQ(text(words.front()->next()->next()->get()), "Vector2i");
	EXPECT_EQ(text(words.back()->get()), "PackedVector4Array");
	for (const String &word : words) {
		EXPECT_NE(text(word), "Object");
	}

	ScriptLanguage::CodeCompletionOption o;
	EXPECT_EQ(o.kind, ScriptLanguage::CODE_COMPLETION_KIND_PLAIN_TEXT);
	EXPECT_EQ(o.location, 1024);
	EXPECT_EQ(o.font_color, Color(0, 0, 0, 1));

	List<ScriptLanguage::CodeCompletionOption> options;
	bool force = false;
	String hint;
	EXPECT_EQ(language->complete_code("", "", nullptr, &options, force, hint), ERR_UNAVAILABLE);
	EXPECT_EQ(language->open_in_external_editor(Ref<Script>(), 0, 0), ERR_UNAVAILABLE);
	EXPECT_EQ(language->preferred_file_name_casing(), ScriptLanguage::SCRIPT_NAME_CASING_SNAKE_CASE);
	EXPECT_TRUE(language->can_make_function());
	EXPECT_EQ(language->debug_get_stack_level_instance(0), nullptr);

	EXPECT_TRUE(ClassDB::has_enum("ScriptLanguage", "ScriptNameCasing"));
	EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguage", "SCRIPT_NAME_CASING_CAMEL_CASE"), 4);
	memdelete(language);
}

// The registry of languages.

TEST_F(ScriptRegistryTest, RegistrationGuards) {
	ErrorCapture capture;
	EXPECT_EQ(ScriptRegistry::register_language(nullptr), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Parameter \"p_language\" is null.");

	MiniLanguage *first = make_language("1");
	EXPECT_EQ(ScriptRegistry::register_language(first), OK);

	// The extension is compared before the name, the name before the type.
	struct Case {
		const char *name;
		const char *type;
		const char *extension;
		const char *condition;
		const char *message;
	};
	const Case cases[] = {
		{ "Mini1", "MiniType1", "m1", "other_language->get_extension() == p_language->get_extension()", "A script language with extension 'm1' is already registered." },
		{ "Mini1", "MiniType1", "other", "other_language->get_name() == p_language->get_name()", "A script language with name 'Mini1' is already registered." },
		{ "Other", "MiniType1", "other", "other_language->get_type() == p_language->get_type()", "A script language with type 'MiniType1' is already registered." },
	};
	for (const Case &c : cases) {
		capture.clear();
		MiniLanguage *clash = make_language("x");
		clash->name = c.name;
		clash->type = c.type;
		clash->extension = c.extension;
		EXPECT_EQ(ScriptRegistry::register_language(clash), ERR_ALREADY_EXISTS);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, std::string("Condition \"") + c.condition + "\" is true. Returning: ERR_ALREADY_EXISTS");
		EXPECT_EQ(capture.reports()[0].message, c.message);
	}
	EXPECT_EQ(ScriptRegistry::get_language_count(), 1);

	capture.clear();
	EXPECT_EQ(ScriptRegistry::get_language(1), nullptr);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_NE(capture.reports()[0].error.find("p_idx"), std::string::npos);
	EXPECT_NE(capture.reports()[0].error.find("_language_count"), std::string::npos);
	EXPECT_EQ(ScriptRegistry::get_language_for_extension("m1"), first);
	EXPECT_EQ(ScriptRegistry::get_language_for_extension("zz"), nullptr);
}

TEST_F(ScriptRegistryTest, SixteenLanguagesAtMost) {
	ErrorCapture capture;
	for (int i = 0; i < ScriptRegistry::MAX_LANGUAGES; i++) {
		ASSERT_EQ(ScriptRegistry::register_language(make_language(std::to_string(i))), OK);
	}
	MiniLanguage *extra = make_language("extra");
	EXPECT_EQ(ScriptRegistry::register_language(extra), ERR_UNAVAILABLE);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"_language_count >= MAX_LANGUAGES\" is true. Returning: ERR_UNAVAILABLE");
	EXPECT_EQ(capture.reports()[0].message, "Script languages limit has been reach, cannot register more.");

	// Freeing any slot makes room; the last language moves into it.
	EXPECT_EQ(ScriptRegistry::unregister_language(languages[0]), OK);
	EXPECT_EQ(ScriptRegistry::get_language(0), languages[15]);
	EXPECT_EQ(ScriptRegistry::unregister_language(languages[0]), ERR_DOES_NOT_EXIST);
	EXPECT_EQ(ScriptRegistry::register_language(extra), OK);
	EXPECT_EQ(ScriptRegistry::get_language(15), extra);
}

TEST_F(ScriptRegistryTest, LanguagesStartAndStopWithTheEngine) {
	MiniLanguage *early = make_language("early");
	ASSERT_EQ(ScriptRegistry::register_language(early), OK);
	EXPECT_FALSE(ScriptRegistry::are_languages_initialized());
	EXPECT_EQ(early->init_count, 0);

	ScriptRegistry::add_global_class("Stale", "Node", "Mini", "res://stale.mini", false, false);
	ScriptRegistry::init_languages();
	EXPECT_TRUE(ScriptRegistry::are_languages_initialized());
	EXPECT_EQ(early->init_count, 1);
	EXPECT_FALSE(ScriptRegistry::is_global_class("Stale"));

	// A language that arrives later starts at once.
	MiniLanguage *late = make_language("late");
	ASSERT_EQ(ScriptRegistry::register_language(late), OK);
	EXPECT_EQ(late->init_count, 1);

	ScriptRegistry::add_global_class("Kept", "Node", "Mini", "res://kept.mini", false, false);
	ScriptRegistry::finish_languages();
	EXPECT_FALSE(ScriptRegistry::are_languages_initialized());
	EXPECT_EQ(early->finish_count, 1);
	EXPECT_EQ(late->finish_count, 1);
	EXPECT_FALSE(ScriptRegistry::is_global_class("Kept"));
	// The table itself stays.
	EXPECT_EQ(ScriptRegistry::get_language_count(), 2);
}

TEST_F(ScriptRegistryTest, ThreadsEnterOnceTheLanguagesRun) {
	MiniLanguage *language = make_language("t");
	ASSERT_EQ(ScriptRegistry::register_language(language), OK);

	// Each thread has its own mark; a fresh thread runs each step.
	std::thread([&]() {
		ScriptRegistry::thread_enter();
		EXPECT_FALSE(ScriptRegistry::is_thread_entered());
		EXPECT_EQ(language->thread_enter_count, 0);

		ScriptRegistry::init_languages();
		ScriptRegistry::thread_enter();
		EXPECT_TRUE(ScriptRegistry::is_thread_entered());
		ScriptRegistry::thread_enter();
		EXPECT_EQ(language->thread_enter_count, 1);

		ScriptRegistry::thread_exit();
		ScriptRegistry::thread_exit();
		EXPECT_FALSE(ScriptRegistry::is_thread_entered());
		EXPECT_EQ(language->thread_exit_count, 1);
	}).join();
	EXPECT_FALSE(ScriptRegistry::is_thread_entered());
}

TEST_F(ScriptRegistryTest, CapturesOneBacktracePerLanguage) {
	MiniLanguage *a = make_language("a");
	MiniLanguage *b = make_language("b");
	ScriptLanguage::StackInfo frame;
	frame.func = "_ready";
	frame.file = "res://a.mini";
	frame.line = 3;
	a->stack.push_back(frame);
	a->globals.push_back({ "g", 1 });
	ASSERT_EQ(ScriptRegistry::register_language(a), OK);
	ASSERT_EQ(ScriptRegistry::register_language(b), OK);

	EXPECT_TRUE(ScriptRegistry::capture_script_backtraces().is_empty());

	ScriptRegistry::init_languages();
	const Vector<Ref<ScriptBacktrace>> plain = ScriptRegistry::capture_script_backtraces();
	ASSERT_EQ(plain.size(), 2);
	EXPECT_EQ(text(plain[0]->get_language_name()), "Minia");
	EXPECT_EQ(plain[0]->get_frame_count(), 1);
	EXPECT_EQ(plain[0]->get_global_variable_count(), 0);
	EXPECT_TRUE(plain[1]->is_empty());

	const Vector<Ref<ScriptBacktrace>> detailed = ScriptRegistry::capture_script_backtraces(true);
	EXPECT_EQ(detailed[0]->get_global_variable_count(), 1);
}

TEST(ScriptRegistryFlags, ScriptingAndReloadOnSave) {
	EXPECT_TRUE(ScriptRegistry::is_scripting_enabled());
	ScriptRegistry::set_scripting_enabled(false);
	EXPECT_FALSE(ScriptRegistry::is_scripting_enabled());
	ScriptRegistry::set_scripting_enabled(true);

	EXPECT_FALSE(ScriptRegistry::is_reload_scripts_on_save());
	ScriptRegistry::set_reload_scripts_on_save(true);
	EXPECT_TRUE(ScriptRegistry::is_reload_scripts_on_save());
	ScriptRegistry::set_reload_scripts_on_save(false);
}

// Global classes.

TEST_F(ScriptRegistryTest, GlobalClassRecordsAndTheirGuards) {
	ErrorCapture capture;
	ScriptRegistry::add_global_class("Enemy", "Node", "MiniScript", "res://enemy.mini", false, false);
	ScriptRegistry::add_global_class("Boss", "Enemy", "MiniScript", "res://boss.mini", true, true);
	EXPECT_TRUE(ScriptRegistry::is_global_class("Boss"));
	EXPECT_EQ(text(ScriptRegistry::get_global_class_language("Boss")), "MiniScript");
	EXPECT_EQ(text(ScriptRegistry::get_global_class_path("Boss")), "res://boss.mini");
	EXPECT_EQ(text(ScriptRegistry::get_global_class_base("Boss")), "Enemy");
	EXPECT_TRUE(ScriptRegistry::is_global_class_abstract("Boss"));
	EXPECT_TRUE(ScriptRegistry::is_global_class_tool("Boss"));
	EXPECT_TRUE(capture.reports().empty());

	// Re-adding with the same base, path and language keeps the flags.
	ScriptRegistry::add_global_class("Boss", "Enemy", "MiniScript", "res://boss.mini", false, false);
	EXPECT_TRUE(ScriptRegistry::is_global_class_abstract("Boss"));
	ScriptRegistry::add_global_class("Boss", "Enemy", "MiniScript", "res://boss2.mini", false, false);
	EXPECT_FALSE(ScriptRegistry::is_global_class_abstract("Boss"));

	EXPECT_EQ(ScriptRegistry::get_global_class_language("Ghost"), StringName());
	EXPECT_EQ(text(ScriptRegistry::get_global_class_path("Ghost")), "");
	EXPECT_EQ(ScriptRegistry::get_global_class_base("Ghost"), StringName());
	EXPECT_EQ(ScriptRegistry::get_global_class_native_base("Ghost"), StringName());
	EXPECT_FALSE(ScriptRegistry::is_global_class_abstract("Ghost"));
	EXPECT_FALSE(ScriptRegistry::is_global_class_tool("Ghost"));
	const std::vector<std::string> returns = { "StringName()", "String()", "String()", "String()", "false", "false" };
	ASSERT_EQ(capture.reports().size(), returns.size());
	for (size_t i = 0; i < returns.size(); i++) {
		EXPECT_EQ(capture.reports()[i].error, "Condition \"!global_classes.has(p_class)\" is true. Returning: " + returns[i]);
	}

	ScriptRegistry::remove_global_class("Boss");
	EXPECT_FALSE(ScriptRegistry::is_global_class("Boss"));
	ScriptRegistry::remove_global_class_by_path("res://nowhere.mini");
	ScriptRegistry::remove_global_class_by_path("res://enemy.mini");
	EXPECT_FALSE(ScriptRegistry::is_global_class("Enemy"));
}

TEST_F(ScriptRegistryTest, CyclesAreRefused) {
	ErrorCapture capture;
	// B's chain leads to A, which is not registered: A under B would close
	// the loop.
	ScriptRegistry::add_global_class("B", "A", "MiniScript", "res://b.mini", false, false);
	ScriptRegistry::add_global_class("A", "A", "MiniScript", "res://a.mini", false, false);
	ScriptRegistry::add_global_class("A", "B", "MiniScript", "res://a.mini", false, false);
	EXPECT_FALSE(ScriptRegistry::is_global_class("A"));
	ASSERT_EQ(capture.reports().size(), 2u);
	for (const ErrorCapture::Report &report : capture.reports()) {
		EXPECT_EQ(report.error, "Condition \"p_class == p_base || (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class)\" is true.");
		EXPECT_EQ(report.message, "Cyclic inheritance in script class.");
	}

	// A loop the check cannot see (A registered first, then moved under
	// its own descendant) does not make the walks endless.
	capture.clear();
	ScriptRegistry::add_global_class("A", "Node", "MiniScript", "res://a.mini", false, false);
	ScriptRegistry::add_global_class("A", "B", "MiniScript", "res://a2.mini", false, false);
	EXPECT_EQ(ScriptRegistry::get_global_class_native_base("A"), StringName());
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].message, "Cyclic inheritance in script class.");
	List<StringName> indirect;
	ScriptRegistry::get_indirect_inheriters_list("A", &indirect);
	EXPECT_EQ(names(indirect), (std::vector<std::string>{ "B", "A" }));
}

TEST_F(ScriptRegistryTest, InheritanceQueries) {
	ScriptRegistry::add_global_class("Walker", "Node", "MiniScript", "res://walker.mini", false, false);
	ScriptRegistry::add_global_class("Runner", "Walker", "MiniScript", "res://runner.mini", false, false);
	ScriptRegistry::add_global_class("sprinter", "Runner", "MiniScript", "res://sprinter.mini", false, false);
	ScriptRegistry::add_global_class("Jogger", "Runner", "MiniScript", "res://jogger.mini", false, false);
	ScriptRegistry::add_global_class("Swimmer", "Node", "MiniScript", "res://swimmer.mini", false, false);

	EXPECT_EQ(text(ScriptRegistry::get_global_class_native_base("sprinter")), "Node");

	LocalVector<StringName> all;
	all.push_back("Before");
	ScriptRegistry::get_global_class_list(all);
	std::vector<std::string> listed;
	for (const StringName &name : all) {
		listed.push_back(text(name));
	}
	EXPECT_EQ(listed, (std::vector<std::string>{ "Before", "Jogger", "Runner", "Swimmer", "Walker", "sprinter" }));

	// Sorted by character codes: upper case before lower case.
	List<StringName> direct;
	ScriptRegistry::get_inheriters_list("Runner", &direct);
	EXPECT_EQ(names(direct), (std::vector<std::string>{ "Jogger", "sprinter" }));
	direct.clear();
	ScriptRegistry::get_inheriters_list("Node", &direct);
	EXPECT_EQ(names(direct), (std::vector<std::string>{ "Swimmer", "Walker" }));
	direct.clear();
	ScriptRegistry::get_inheriters_list("Nothing", &direct);
	EXPECT_TRUE(direct.is_empty());

	List<StringName> indirect;
	ScriptRegistry::get_indirect_inheriters_list("Node", &indirect);
	EXPECT_EQ(names(indirect), (std::vector<std::string>{ "Swimmer", "Walker", "Runner", "Jogger", "sprinter" }));

	// The cache follows changes.
	ScriptRegistry::add_global_class("Crawler", "Walker", "MiniScript", "res://crawler.mini", false, false);
	direct.clear();
	ScriptRegistry::get_inheriters_list("Walker", &direct);
	EXPECT_EQ(names(direct), (std::vector<std::string>{ "Crawler", "Runner" }));
}
