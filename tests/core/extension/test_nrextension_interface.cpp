#include "core/extension/nrextension.h"
#include "core/object/class_db.h"
#include "core/os/engine_allocator.h"
#include "core/string/ustring.h"
#include "tests/core/extension/interface_lookup.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// ---- The table and its lookup function ----

TEST(ExtensionInterfaceRegistry, LookupCopiesTheNameItIsGiven) {
	interface_lookup();
	char *name = static_cast<char *>(malloc(16));
	strcpy(name, "mem_alloc");
	const NRExtensionInterfaceFunctionPtr first = interface_lookup()(name);
	strcpy(name, "mem_free");
	const NRExtensionInterfaceFunctionPtr second = interface_lookup()(name);
	free(name);

	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	EXPECT_NE(first, second);
	EXPECT_EQ(interface_lookup()("mem_alloc"), first);
}

TEST(ExtensionInterfaceRegistry, UnknownNamesAreReportedAndGiveNull) {
	const GeneralInterfaceOnly general;
	for (const char *name : { "MEM_ALLOC", "", "mem_alloc3", "classdb_register_extension_class6" }) {
		ErrorCapture capture;
		EXPECT_EQ(interface_lookup()(name), nullptr) << name;
		ASSERT_EQ(capture.reports().size(), 1u) << name;
		EXPECT_EQ(capture.reports()[0].function, "get_interface_function");
		EXPECT_EQ(capture.reports()[0].file, "core/extension/nrextension.cpp");
		EXPECT_EQ(capture.reports()[0].error, "Parameter \"function\" is null.");
		EXPECT_EQ(capture.reports()[0].message, std::string("Attempt to get non-existent interface function: '") + name + "'.");
	}
}

static void _not_an_allocator() {}

TEST(ExtensionInterfaceRegistry, SecondRegistrationOfANameKeepsTheFirst) {
	const NRExtensionInterfaceFunctionPtr original = interface_lookup()("mem_alloc");
	ErrorCapture capture;
	NRExtension::register_interface_function("mem_alloc", &_not_an_allocator);

	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "register_interface_function");
	EXPECT_EQ(capture.reports()[0].error, "Condition \"nrextension_interface_functions.has(p_function_name)\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "Attempt to register interface function 'mem_alloc', which appears to be already registered.");
	EXPECT_EQ(interface_lookup()("mem_alloc"), original);
}

// ---- Version, memory and error printing ----

TEST(ExtensionInterfaceBasics, VersionRecordsDescribeThisBuild) {
	NRExtensionNivraVersion2 version2;
	interface_function<NRExtensionInterfaceGetNivraVersion2>("get_nivra_version2")(&version2);
	EXPECT_EQ(version2.major, 4u);
	EXPECT_EQ(version2.minor, 7u);
	EXPECT_EQ(version2.patch, 2u);
	EXPECT_EQ(version2.hex, 0x040702u);
	EXPECT_STREQ(version2.status, "stable");
	EXPECT_STREQ(version2.build, "official");
	EXPECT_EQ(version2.timestamp, 0u);
	EXPECT_STREQ(version2.string, "Nivra Engine v4.7.2.stable.official");
	ASSERT_NE(version2.hash, nullptr);

	NRExtensionNivraVersion version;
	interface_function<NRExtensionInterfaceGetNivraVersion>("get_nivra_version")(&version);
	EXPECT_EQ(version.major, 4u);
	EXPECT_EQ(version.minor, 7u);
	EXPECT_EQ(version.patch, 2u);
	EXPECT_EQ(version.string, version2.string); // One text for the life of the process.
}

TEST(ExtensionInterfaceBasics, MemoryGoesThroughTheEngineAllocator) {
	auto mem_alloc = interface_function<NRExtensionInterfaceMemAlloc>("mem_alloc");
	auto mem_realloc = interface_function<NRExtensionInterfaceMemRealloc>("mem_realloc");
	auto mem_free = interface_function<NRExtensionInterfaceMemFree>("mem_free");
	auto mem_alloc2 = interface_function<NRExtensionInterfaceMemAlloc2>("mem_alloc2");
	auto mem_realloc2 = interface_function<NRExtensionInterfaceMemRealloc2>("mem_realloc2");
	auto mem_free2 = interface_function<NRExtensionInterfaceMemFree2>("mem_free2");

	const uint64_t usage = Memory::get_usage();
	uint8_t *block = static_cast<uint8_t *>(mem_alloc(100));
	ASSERT_NE(block, nullptr);
	EXPECT_EQ(Memory::get_usage(), usage + 100);
	memset(block, 7, 100);

	block = static_cast<uint8_t *>(mem_realloc(block, 300));
	ASSERT_NE(block, nullptr);
	EXPECT_EQ(block[99], 7);
	EXPECT_EQ(Memory::get_usage(), usage + 300);
	EXPECT_EQ(mem_realloc(block, 0), nullptr); // Releases the block.
	EXPECT_EQ(Memory::get_usage(), usage);

	// A null block is allocated afresh.
	block = static_cast<uint8_t *>(mem_realloc(nullptr, 40));
	ASSERT_NE(block, nullptr);
	EXPECT_EQ(Memory::get_usage(), usage + 40);
	mem_free(block);
	EXPECT_EQ(Memory::get_usage(), usage);

	// The second generation passes the padding flag on; released with the
	// same flag, the counters come back.
	for (NRExtensionBool pad : { NRExtensionBool(0), NRExtensionBool(1) }) {
		block = static_cast<uint8_t *>(mem_alloc2(64, pad));
		ASSERT_NE(block, nullptr);
		block = static_cast<uint8_t *>(mem_realloc2(block, 128, pad));
		ASSERT_NE(block, nullptr);
		EXPECT_EQ(Memory::get_usage(), usage + 128);
		mem_free2(block, pad);
		EXPECT_EQ(Memory::get_usage(), usage);
	}

	// The allocator reports a null release itself.
	ErrorCapture capture;
	mem_free(nullptr);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Parameter \"p_ptr\" is null.");
}

TEST(ExtensionInterfaceBasics, PrintFunctionsHandTheirTextsToTheErrorPrinter) {
	struct Case {
		const char *name;
		bool with_message;
		int type;
	};
	const Case cases[] = {
		{ "print_error", false, ERR_HANDLER_ERROR },
		{ "print_error_with_message", true, ERR_HANDLER_ERROR },
		{ "print_warning", false, ERR_HANDLER_WARNING },
		{ "print_warning_with_message", true, ERR_HANDLER_WARNING },
		{ "print_script_error", false, ERR_HANDLER_SCRIPT },
		{ "print_script_error_with_message", true, ERR_HANDLER_SCRIPT },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		if (c.with_message) {
			// The description comes first, the location after it.
			interface_function<NRExtensionInterfacePrintErrorWithMessage>(c.name)("the description", "the message", "ext_function", "ext/file.c", 42, 1);
		} else {
			interface_function<NRExtensionInterfacePrintError>(c.name)("the description", "ext_function", "ext/file.c", 42, 0);
		}
		ASSERT_EQ(capture.reports().size(), 1u) << c.name;
		const ErrorCapture::Report &report = capture.reports()[0];
		EXPECT_EQ(report.function, "ext_function") << c.name;
		EXPECT_EQ(report.file, "ext/file.c") << c.name;
		EXPECT_EQ(report.line, 42) << c.name;
		EXPECT_EQ(report.error, "the description") << c.name;
		EXPECT_EQ(report.message, c.with_message ? "the message" : "") << c.name;
		EXPECT_EQ(report.editor_notify, c.with_message) << c.name;
		EXPECT_EQ(report.type, c.type) << c.name;
	}
}

TEST(ExtensionInterfaceBasics, NativeStructSizeComesFromTheClassDatabase) {
	auto get_native_struct_size = interface_function<NRExtensionInterfaceGetNativeStructSize>("get_native_struct_size");
	ClassDB::register_native_struct("ExtensionInterfaceTestStruct", "int32_t a;int32_t b", 8);
	const StringName known = "ExtensionInterfaceTestStruct";
	EXPECT_EQ(get_native_struct_size(&known), 8u);

	ErrorCapture capture;
	const StringName unknown = "NoSuchStruct";
	EXPECT_EQ(get_native_struct_size(&unknown), 0u);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"!native_structs.has(p_name)\" is true. Returning: 0");
}
