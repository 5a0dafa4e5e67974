#include "core/io/file_access.h"
#include "core/io/translation_loader_po.h"
#include "core/string/translation.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string HEADER =
		"msgid \"\"\n"
		"msgstr \"\"\n"
		"\"Project-Id-Version: test\\n\"\n"
		"\"Language: de\\n\"\n"
		"\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n"
		"\n";

// A little-endian or big-endian MO image of (source, translation) pairs.
std::string mo_image(const std::vector<std::pair<std::string, std::string>> &p_pairs, bool p_big_endian = false, uint16_t p_major = 0) {
	std::string out;
	auto put32 = [&](uint32_t p_value) {
		for (int i = 0; i < 4; i++) {
			const int shift = p_big_endian ? (3 - i) * 8 : i * 8;
			out.push_back(char((p_value >> shift) & 0xff));
		}
	};
	const uint32_t count = uint32_t(p_pairs.size());
	const uint32_t source_table = 28;
	const uint32_t translated_table = source_table + count * 8;
	uint32_t data = translated_table + count * 8;
	put32(0x950412DE);
	// The revision word: major in its low half.
	put32(p_major);
	put32(count);
	put32(source_table);
	put32(translated_table);
	put32(0);
	put32(0);
	std::string strings;
	std::vector<uint32_t> entries;
	for (int table = 0; table < 2; table++) {
		for (const auto &pair : p_pairs) {
			const std::string &text = table == 0 ? pair.first : pair.second;
			entries.push_back(uint32_t(text.size()));
			entries.push_back(data + uint32_t(strings.size()));
			strings += text;
			strings.push_back('\0');
		}
	}
	for (uint32_t value : entries) {
		put32(value);
	}
	return out + strings;
}

const std::string MO_HEADER = "Language: fr\nPlural-Forms: nplurals=2; plural=(n > 1);\n";

} // namespace

class TranslationLoaderPOTest : public FileSystemFixture {
protected:
	ErrorCapture capture;
	Ref<TranslationLoaderPO> loader;

	void SetUp() override {
		FileSystemFixture::SetUp();
		loader.instantiate();
	}

	Ref<Translation> load(const std::string &p_name, const std::string &p_bytes, Error &r_error) {
		write_bytes(p_name, p_bytes);
		r_error = ERR_BUG;
		return loader->load(path(p_name), String(), &r_error);
	}

	static std::string text(const StringName &p_name) { return to_std(String(p_name)); }
};

TEST_F(TranslationLoaderPOTest, ReadsMessagesContextsPluralsAndHeader) {
	Error error;
	const Ref<Translation> translation = load("de.po", HEADER + "#, fuzzy\n"
																"msgid \"Draft\"\n"
																"msgstr \"Entwurf\"\n"
																"\n"
																"msgid \"Open\"\n"
																"msgstr \"\"\n"
																"\"Öff\"\n"
																"\"nen \\\"jetzt\\\"\"\n"
																"\n"
																"msgctxt \"menu\"\n"
																"msgid \"Open\"\n"
																"msgstr \"Aufmachen\"\n"
																"\n"
																"msgid \"file\"\n"
																"msgid_plural \"files\"\n"
																"msgstr[1] \"Dateien\"\n"
																"msgstr[0] \"Datei\"\n"
																"\n"
																"msgctxt \"disk\"\n"
																"msgid \"file\"\n"
																"msgid_plural \"files\"\n"
																"msgstr[0] \"Abbild\"\n"
																"msgstr[1] \"Abbilder\"\n",
			error);
	ASSERT_TRUE(translation.is_valid()) << capture.report_texts().size();
	EXPECT_EQ(error, OK);
	EXPECT_TRUE(capture.reports().empty());

	EXPECT_EQ(translation->get_locale(), "de");
	EXPECT_EQ(translation->get_plural_rules_override(), "Plural-Forms: nplurals=2; plural=(n != 1);");
	// The fuzzy entry is left out; the one after it is kept.
	EXPECT_EQ(text(translation->get_message("Draft")), "");
	EXPECT_EQ(text(translation->get_message("Open")), "Öffnen \"jetzt\"");
	EXPECT_EQ(text(translation->get_message("Open", "menu")), "Aufmachen");
	// Plural blocks fill the forms in the order they are written.
	EXPECT_EQ(text(translation->get_plural_message("file", "files", 1)), "Dateien");
	EXPECT_EQ(text(translation->get_plural_message("file", "files", 2)), "Datei");
	EXPECT_EQ(text(translation->get_plural_message("file", "files", 2, "disk")), "Abbilder");
	EXPECT_EQ(translation->get_message_count(), 4);
}

TEST_F(TranslationLoaderPOTest, HeaderOnlyCataloguesAndTheLanguageLines) {
	Error error;
	// A header that is the last entry becomes the config, but its plural
	// rule is not taken.
	Ref<Translation> translation = load("only.po", HEADER, error);
	ASSERT_TRUE(translation.is_valid());
	EXPECT_EQ(error, OK);
	EXPECT_EQ(translation->get_locale(), "de");
	EXPECT_EQ(translation->get_plural_rules_override(), "");
	EXPECT_EQ(translation->get_message_count(), 0);

	translation = load("x.po", "msgid \"\"\nmsgstr \"X-Language: pt_BR\\n\"\n\nmsgid \"a\"\nmsgstr \"b\"\n", error);
	ASSERT_TRUE(translation.is_valid());
	EXPECT_EQ(translation->get_locale(), "pt_BR");
	EXPECT_EQ(text(translation->get_message("a")), "b");
}

TEST_F(TranslationLoaderPOTest, BrokenCataloguesAreReportedAndDiscarded) {
	struct Case {
		const char *name;
		std::string content;
		std::string message; // %s is the file's path.
	};
	const std::vector<Case> cases = {
		{ "no_header", "msgid \"a\"\nmsgstr \"b\"\n", "No config found in file: '%s'." },
		{ "plural_without_rule", "msgid \"\"\nmsgstr \"Language: de\\n\"\n\nmsgid \"a\"\nmsgid_plural \"as\"\n", "PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing in header: %s:5." },
		{ "too_few_forms", HEADER + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\n\nmsgid \"b\"\nmsgstr \"c\"\n", "Number of 'msgstr[]' doesn't match with number of plural forms: %s:11." },
		{ "too_few_forms_last", HEADER + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\n", "Unexpected EOF while reading PO file at: %s:10." },
		{ "too_many_forms", HEADER + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\nmsgstr[2] \"z\"\n", "Unexpected plural form while parsing: %s:11." },
		{ "eof_in_id", HEADER + "msgid \"a\"\n", "Unexpected EOF while reading PO file at: %s:8." },
		{ "msgstr_first", "msgstr \"a\"\n", "Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: %s:1." },
		{ "msgid_twice", "msgid \"a\"\nmsgid \"b\"\n", "Unexpected 'msgid', was expecting 'msgstr' while parsing: %s:2." },
		{ "msgctxt_first", "msgctxt \"a\"\n", "Unexpected 'msgctxt', was expecting 'msgid_plural' or 'msgstr' before 'msgctxt' while parsing: %s:1." },
		{ "indexed_without_plural", HEADER + "msgid \"a\"\nmsgstr[0] \"b\"\n", "Unexpected 'msgstr[]', was expecting 'msgid_plural' before 'msgstr[]' while parsing: %s:8." },
		{ "invalid_line", HEADER + "msgid \"a\"\nmsgstr \"b\"\nbogus\n", "Invalid line 'bogus' while parsing: %s:9." },
		{ "unclosed_quote", HEADER + "msgid \"a\nmsgstr \"b\"\n", "Expected '\"' at end of message while parsing: %s:7." },
		{ "escaped_quote_only", HEADER + "msgid \"a\\\"\nmsgstr \"b\"\n", "Expected '\"' at end of message while parsing: %s:7." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		capture.clear();
		const std::string name = std::string(c.name) + ".po";
		Error error;
		const Ref<Translation> translation = load(name, c.content, error);
		EXPECT_TRUE(translation.is_null());
		EXPECT_EQ(error, ERR_FILE_CORRUPT);
		ASSERT_EQ(capture.reports().size(), 1u);
		std::string expected = c.message;
		expected.replace(expected.find("%s"), 2, to_std(path(name)));
		EXPECT_EQ(capture.reports()[0].message, expected);
		EXPECT_EQ(capture.reports()[0].function, "load_translation");
	}
}

TEST_F(TranslationLoaderPOTest, ReadsCompiledCatalogues) {
	const std::vector<std::pair<std::string, std::string>> pairs = {
		{ "", MO_HEADER },
		{ "Open", "Ouvrir" },
		{ std::string("menu\x04") + "Open", "Ouvrir le menu" },
		{ std::string("file\0files", 10), std::string("fichier\0fichiers", 16) },
	};
	Error error;
	const Ref<Translation> translation = load("fr.mo", mo_image(pairs), error);
	ASSERT_TRUE(translation.is_valid());
	EXPECT_EQ(error, OK);
	EXPECT_EQ(translation->get_locale(), "fr");
	EXPECT_EQ(translation->get_plural_rules_override(), "Plural-Forms: nplurals=2; plural=(n > 1);");
	EXPECT_EQ(text(translation->get_message("Open")), "Ouvrir");
	EXPECT_EQ(text(translation->get_message("Open", "menu")), "Ouvrir le menu");
	EXPECT_EQ(text(translation->get_plural_message("file", "files", 1)), "fichier");
	EXPECT_EQ(text(translation->get_plural_message("file", "files", 5)), "fichiers");
}

TEST_F(TranslationLoaderPOTest, CompiledCataloguesFollowTheByteOrderOfTheFileAccess) {
	const std::vector<std::pair<std::string, std::string>> pairs = { { "", MO_HEADER }, { "Yes", "Oui" } };
	write_bytes("big.mo", mo_image(pairs, true));

	// Read little-endian, the magic does not match: the file is taken for
	// PO text and fails.
	Error error;
	EXPECT_TRUE(loader->load(path("big.mo"), String(), &error).is_null());
	EXPECT_EQ(error, ERR_FILE_CORRUPT);
	ASSERT_FALSE(capture.reports().empty());
	EXPECT_EQ(capture.reports().back().message.rfind("Invalid line", 0), 0u);

	Ref<FileAccess> file = FileAccess::open(path("big.mo"), FileAccess::READ);
	ASSERT_TRUE(file.is_valid());
	file->set_big_endian(true);
	const Ref<Translation> translation = TranslationLoaderPO::load_translation(file, &error);
	ASSERT_TRUE(translation.is_valid());
	EXPECT_EQ(error, OK);
	EXPECT_EQ(text(translation->get_message("Yes")), "Oui");
}

TEST_F(TranslationLoaderPOTest, BrokenCompiledCataloguesAreRejected) {
	const std::vector<std::pair<std::string, std::string>> pairs = { { "", MO_HEADER }, { "Yes", "Oui" } };
	Error error;
	EXPECT_TRUE(load("v2.mo", mo_image(pairs, false, 2), error).is_null());
	EXPECT_EQ(error, ERR_FILE_CORRUPT);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].message, "Unsupported MO file " + to_std(path("v2.mo")) + ", version 2.0.");

	// A string offset beyond the end of the file, and a table cut short.
	std::string bad_offset = mo_image(pairs);
	bad_offset[28 + 8 + 4] = char(0xff);
	bad_offset[28 + 8 + 5] = char(0xff);
	const std::string cut = mo_image(pairs).substr(0, 32);
	for (const std::string &image : { bad_offset, cut }) {
		capture.clear();
		EXPECT_TRUE(load("bad.mo", image, error).is_null());
		EXPECT_EQ(error, ERR_FILE_CORRUPT);
		EXPECT_EQ(capture.reports().size(), 1u);
	}

	// Without a header entry there is no config.
	capture.clear();
	EXPECT_TRUE(load("nohead.mo", mo_image({ { "Yes", "Oui" } }), error).is_null());
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].message, "No config found in file: '" + to_std(path("nohead.mo")) + "'.");
}

TEST_F(TranslationLoaderPOTest, MissingFilesAndLoaderQueries) {
	Error error = OK;
	EXPECT_TRUE(loader->load(path("absent.po"), String(), &error).is_null());
	EXPECT_EQ(error, ERR_CANT_OPEN);
	ASSERT_FALSE(capture.reports().empty());
	EXPECT_EQ(capture.reports().back().message, "Cannot open file '" + to_std(path("absent.po")) + "'.");

	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 2);
	EXPECT_EQ(extensions.front()->get(), "po");
	EXPECT_EQ(extensions.back()->get(), "mo");
	EXPECT_TRUE(loader->handles_type("Translation"));
	EXPECT_FALSE(loader->handles_type("Resource"));
	EXPECT_EQ(loader->get_resource_type("res://a.PO"), "Translation");
	EXPECT_EQ(loader->get_resource_type("res://a.mo"), "Translation");
	EXPECT_EQ(loader->get_resource_type("res://a.pot"), "");
	EXPECT_TRUE(loader->provides_resource_uid());
	EXPECT_EQ(loader->get_resource_uid("res://a.po"), -1);
	EXPECT_TRUE(loader->is_class_marker(TranslationLoaderPO::get_class_marker_static()));
	EXPECT_EQ(loader->get_class(), "ResourceFormatLoader");
}
