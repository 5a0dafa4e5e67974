#include "core/extension/nrextension_interface_header_generator.h"
#include "tests/core/extension/interface_lookup.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Each test generates the header into a folder of its own in the build
// folder, so that tests running side by side never share a file.
class ExtensionInterfaceHeader : public testing::Test {
protected:
	std::string folder;
	std::string text;

	std::string output_dir() const { return folder; }
	std::string header_path() const { return folder + "/nrextension_interface.h"; }

	static String to_string(const std::string &p_text) {
		String string;
		string.append_utf8(p_text.c_str());
		return string;
	}

	static std::string read_file(const std::string &p_path) {
		std::ifstream file(p_path, std::ios::binary);
		std::stringstream contents;
		contents << file.rdbuf();
		return contents.str();
	}

	void SetUp() override {
		folder = std::string(NIVRA_TEST_OUTPUT_DIR "/nrextension_interface/") + testing::UnitTest::GetInstance()->current_test_info()->name();
		std::filesystem::create_directories(folder);
		std::filesystem::remove(header_path());
		generate_nrextension_interface_header(to_string(header_path()));
		text = read_file(header_path());
	}

	const std::string &header() const { return text; }

	std::vector<std::string> lines() const {
		std::vector<std::string> out;
		std::istringstream stream(header());
		for (std::string line; std::getline(stream, line);) {
			out.push_back(line);
		}
		return out;
	}

	// The lines of the comment block and the typedef of one interface function.
	std::vector<std::string> function_block(const std::string &p_name) const {
		const std::vector<std::string> all = lines();
		for (size_t i = 0; i < all.size(); i++) {
			if (all[i] == " * @name " + p_name) {
				std::vector<std::string> block;
				for (size_t j = i; j < all.size() && !all[j - 1].starts_with("typedef"); j++) {
					block.push_back(all[j]);
				}
				return block;
			}
		}
		return {};
	}
};

TEST_F(ExtensionInterfaceHeader, GeneratedHeaderIsTheEngineHeader) {
	const std::string engine_header = read_file(NIVRA_SOURCE_DIR "/core/extension/nrextension_interface.h");
	ASSERT_FALSE(engine_header.empty());
	ASSERT_FALSE(header().empty());
	EXPECT_TRUE(header() == engine_header) << "core/extension/nrextension_interface.h is not what the description generates; the generated one is " << header_path();
}

TEST_F(ExtensionInterfaceHeader, GeneratedHeaderCompilesAsC) {
	const std::string source = output_dir() + "/uses_interface.c";
	{
		std::ofstream c(source);
		c << "#include \"nrextension_interface.h\"\n"
			 "\n"
			 "static NRExtensionInterfaceMemAlloc mem_alloc;\n"
			 "static NRExtensionInterfaceVariantCall variant_call;\n"
			 "\n"
			 "NRExtensionBool entry(NRExtensionInterfaceGetProcAddress p_get_proc_address, NRExtensionClassLibraryPtr p_library, NRExtensionInitialization *r_initialization) {\n"
			 "\t(void)p_library;\n"
			 "\tmem_alloc = (NRExtensionInterfaceMemAlloc)p_get_proc_address(\"mem_alloc\");\n"
			 "\tvariant_call = (NRExtensionInterfaceVariantCall)p_get_proc_address(\"variant_call\");\n"
			 "\tr_initialization->minimum_initialization_level = NREXTENSION_INITIALIZATION_SCENE;\n"
			 "\tNRExtensionClassCreationInfo6 info = { 0 };\n"
			 "\tinfo.is_exposed = 1;\n"
			 "\tNRExtensionCallError error = { NREXTENSION_CALL_OK, 0, 0 };\n"
			 "\treturn mem_alloc != 0 && variant_call != 0 && info.is_exposed && error.error == NREXTENSION_CALL_OK;\n"
			 "}\n"
			 "\n"
			 "_Static_assert(sizeof(NRExtensionPropertyInfo) == 48, \"property record\");\n"
			 "_Static_assert(sizeof(NRExtensionClassMethodInfo) == 88, \"method record\");\n"
			 "_Static_assert(sizeof(NRExtensionClassCreationInfo) == 128, \"first class record\");\n"
			 "_Static_assert(sizeof(NRExtensionClassCreationInfo2) == 160, \"second class record\");\n"
			 "_Static_assert(sizeof(NRExtensionClassCreationInfo6) == 160, \"class record\");\n"
			 "_Static_assert(sizeof(NRExtensionCallError) == 12, \"call error\");\n";
	}
	ASSERT_FALSE(header().empty());
	const std::string command = std::string(NIVRA_C_COMPILER) + " -std=c11 -pedantic -Wall -Wextra -Werror -fsyntax-only -I" + output_dir() + " " + source + " 2>&1";
	EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(ExtensionInterfaceHeader, DescriptionListsEveryRegisteredFunction) {
	// The names the description documents, as the header's @name lines.
	std::vector<std::string> described;
	for (const std::string &line : lines()) {
		if (line.starts_with(" * @name ")) {
			described.push_back(line.substr(9));
		}
	}
	ASSERT_EQ(described.size(), 179u);
	EXPECT_EQ(std::set<std::string>(described.begin(), described.end()).size(), 179u);

	// Every described name resolves, except those whose engine side is not
	// built yet; those the lookup reports.
	const std::set<std::string> not_yet = {
		"classdb_register_extension_class",
		"classdb_register_extension_class2",
		"classdb_register_extension_class3",
		"classdb_register_extension_class4",
		"classdb_register_extension_class5",
		"classdb_register_extension_class6",
		"classdb_register_extension_class_method",
		"classdb_register_extension_class_virtual_method",
		"classdb_register_extension_class_integer_constant",
		"classdb_register_extension_class_property",
		"classdb_register_extension_class_property_indexed",
		"classdb_register_extension_class_property_group",
		"classdb_register_extension_class_property_subgroup",
		"classdb_register_extension_class_signal",
		"classdb_unregister_extension_class",
		"get_library_path",
		"editor_register_get_classes_used_callback",
		"register_main_loop_callbacks",
	};
	const GeneralInterfaceOnly general;
	ErrorCapture capture;
	std::set<std::string> missing;
	for (const std::string &name : described) {
		if (interface_lookup()(name.c_str()) == nullptr) {
			missing.insert(name);
		}
	}
	EXPECT_EQ(missing, not_yet);
	EXPECT_EQ(capture.reports().size(), not_yet.size());

	// And the other way round: every name that the table registers is one
	// the description documents.
	const std::set<std::string> described_set(described.begin(), described.end());
	std::istringstream source(read_file(NIVRA_SOURCE_DIR "/core/extension/nrextension_interface.cpp"));
	size_t registered = 0;
	for (std::string line; std::getline(source, line);) {
		const std::string marker = "\tREGISTER_INTERFACE_FUNC(";
		if (line.starts_with(marker)) {
			const std::string name = line.substr(marker.size(), line.find(',') - marker.size());
			EXPECT_TRUE(described_set.count(name)) << name;
			registered++;
		}
	}
	EXPECT_EQ(registered, described.size() - not_yet.size());
}

TEST_F(ExtensionInterfaceHeader, TextRules) {
	const std::string &generated = header();
	ASSERT_FALSE(generated.empty());
	EXPECT_TRUE(generated.starts_with("/**************************************************************************/\n/*  nrextension_interface.h                                               */\n"));
	EXPECT_TRUE(generated.ends_with("\n#ifdef __cplusplus\n}\n#endif\n"));

	const std::vector<std::string> all = lines();
	auto has_line = [&](const std::string &p_line) {
		for (const std::string &line : all) {
			if (line == p_line) {
				return true;
			}
		}
		return false;
	};
	EXPECT_TRUE(has_line("typedef void *(*NRExtensionInterfaceMemAlloc)(size_t p_bytes);"));
	EXPECT_TRUE(has_line("typedef const void *NRExtensionConstVariantPtr;"));
	EXPECT_TRUE(has_line("typedef void *NRExtensionVariantPtr;"));
	EXPECT_TRUE(has_line("\tconst char *string;")); // A struct member of a pointer type.
	EXPECT_TRUE(has_line("typedef void (*NRExtensionWorkerThreadPoolTask)(void *);")); // Unnamed arguments.
	EXPECT_TRUE(has_line("typedef void (*NRExtensionInterfaceFunctionPtr)(void);")); // A prototype in C too.
	EXPECT_TRUE(has_line("} NRExtensionClassCreationInfo; /* Deprecated in Nivra 4.2. Use `NRExtensionClassCreationInfo6` instead. */"));
	EXPECT_TRUE(has_line("typedef NRExtensionClassCreationInfo4 NRExtensionClassCreationInfo5; /* Deprecated in Nivra 4.7. Use `NRExtensionClassCreationInfo6` instead. */"));
	EXPECT_TRUE(has_line("\tNREXTENSION_VARIANT_TYPE_PACKED_VECTOR4_ARRAY = 38,"));
	EXPECT_TRUE(has_line("typedef void (*NRExtensionsInterfaceEditorHelpLoadXmlFromUtf8Chars)(const char *p_data);"));

	// A deprecated function: the note in its comment, none after its typedef.
	const std::vector<std::string> mem_alloc = function_block("mem_alloc");
	ASSERT_FALSE(mem_alloc.empty());
	EXPECT_EQ(mem_alloc[1], " * @since 4.1");
	EXPECT_EQ(mem_alloc[2], " * @deprecated Deprecated in Nivra 4.6. Does not allow explicitly requesting padding. Use `mem_alloc2` instead.");
	EXPECT_EQ(mem_alloc.back(), "typedef void *(*NRExtensionInterfaceMemAlloc)(size_t p_bytes);");

	// One description line and no arguments: @name, @since, an empty line, the line.
	const std::vector<std::string> ptrw = function_block("image_ptrw");
	const std::vector<std::string> expected_ptrw = {
		" * @name image_ptrw",
		" * @since 4.3",
		" *",
		" * Returns writable pointer to internal Image buffer.",
		" *",
		" * @param p_instance A pointer to a Image object.",
		" *",
		" * @return Pointer to internal Image buffer.",
		" *",
		" * @see Image::ptrw()",
		" */",
		"typedef uint8_t *(*NRExtensionInterfaceImagePtrw)(NRExtensionObjectPtr p_instance);",
	};
	EXPECT_EQ(ptrw, expected_ptrw);

	// Three description lines: an empty comment line before the first two only.
	const std::vector<std::string> latin1 = function_block("string_new_with_latin1_chars_and_len");
	ASSERT_GE(latin1.size(), 6u);
	EXPECT_EQ(latin1[2], " *");
	EXPECT_EQ(latin1[3], " * Creates a String from a Latin-1 encoded C string with the given length.");
	EXPECT_EQ(latin1[4], " *");
	EXPECT_EQ(latin1[5], " *");
	EXPECT_EQ(latin1[6], " * Reading stops early at a null character.");
}

TEST_F(ExtensionInterfaceHeader, UnwritablePathIsReportedAndNothingIsWritten) {
	const std::string path = output_dir() + "/no_such_folder/nrextension_interface.h";
	ErrorCapture capture;
	generate_nrextension_interface_header(to_string(path));
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "generate_nrextension_interface_header");
	EXPECT_EQ(capture.reports()[0].error, "Condition \"fa.is_null()\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "Cannot open file '" + path + "' for writing.");
	EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ExtensionInterfaceHeader, DocumentExpandsToItsJsonText) {
	const Vector<uint8_t> document = load_nrextension_interface_file();
	const std::string source = read_file(NIVRA_SOURCE_DIR "/core/extension/nrextension_interface.json");
	ASSERT_FALSE(source.empty());
	ASSERT_EQ((size_t)document.size(), source.size());
	EXPECT_EQ(memcmp(document.ptr(), source.data(), source.size()), 0);
}
