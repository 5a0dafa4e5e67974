#include "core/io/file_access.h"

#include "core/crypto/crypto_core.h"
#include "core/io/dir_access.h"
#include "core/math/vector3.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using FileFactory = FileSystemFixture;
using FileTypedIO = FileSystemFixture;
using FileText = FileSystemFixture;
using FileWholeFile = FileSystemFixture;
using FilePathAttributes = FileSystemFixture;
using FileTempFiles = FileSystemFixture;

static Ref<FileAccess> open_or_fail(const String &p_path, int p_mode) {
	Error err = FAILED;
	Ref<FileAccess> f = FileAccess::open(p_path, p_mode, &err);
	EXPECT_EQ(err, OK) << to_std(p_path);
	return f;
}

// ---- Factory and opening ----

TEST_F(FileFactory, TypeFollowsThePathPrefix) {
	struct Case {
		const char *path;
		FileAccess::AccessType type;
	} cases[] = {
		{ "res://a.txt", FileAccess::ACCESS_RESOURCES },
		{ "uid://abc", FileAccess::ACCESS_RESOURCES },
		{ "user://a.txt", FileAccess::ACCESS_USERDATA },
		{ "/tmp/a.txt", FileAccess::ACCESS_FILESYSTEM },
		{ "RES://a.txt", FileAccess::ACCESS_FILESYSTEM },
		{ "a.txt", FileAccess::ACCESS_FILESYSTEM },
	};
	for (const Case &c : cases) {
		Ref<FileAccess> f = FileAccess::create_for_path(c.path);
		ASSERT_TRUE(f.is_valid()) << c.path;
		EXPECT_EQ(f->get_access_type(), c.type) << c.path;
	}
}

TEST_F(FileFactory, BadTypesAndMissingCreatorsAreReported) {
	ErrorCapture capture;
	EXPECT_TRUE(FileAccess::create((FileAccess::AccessType)4).is_null());
	EXPECT_TRUE(FileAccess::create((FileAccess::AccessType)-1).is_null());
	// Nothing serves named pipes here.
	EXPECT_TRUE(FileAccess::create_for_path("pipe://x").is_null());

	const std::vector<std::string> expected = {
		"Index p_access = 4 is out of bounds (ACCESS_MAX = 4).",
		"Index p_access = -1 is out of bounds (ACCESS_MAX = 4).",
		"Parameter \"create_func[p_access]\" is null.",
	};
	EXPECT_EQ(capture.report_texts(), expected);
}

TEST_F(FileFactory, OpenReportsTheBackEndsError) {
	write_bytes("file.txt", "x");
	struct Case {
		std::string path;
		int mode;
		Error error;
	} cases[] = {
		{ "missing.txt", FileAccess::READ, ERR_FILE_NOT_FOUND },
		{ "missing/x.txt", FileAccess::WRITE, ERR_FILE_NOT_FOUND },
		{ "", FileAccess::READ, ERR_FILE_CANT_OPEN }, // the folder itself
		{ "file.txt", 0, ERR_INVALID_PARAMETER },
		{ "file.txt", 4, ERR_INVALID_PARAMETER },
		{ "file.txt", 6, ERR_INVALID_PARAMETER },
	};
	for (const Case &c : cases) {
		Error err = OK;
		Ref<FileAccess> f = FileAccess::open(path(c.path), c.mode, &err);
		EXPECT_TRUE(f.is_null()) << c.path;
		EXPECT_EQ(err, c.error) << c.path << " mode " << c.mode;
	}

	// Opening for writing creates the file; the pack-bypass bit is not a mode.
	Ref<FileAccess> f = open_or_fail(path("new.txt"), FileAccess::WRITE | FileAccess::BYPASS_PACK);
	ASSERT_TRUE(f.is_valid());
	EXPECT_TRUE(f->is_open());
	EXPECT_EQ(f->get_path(), path("new.txt"));
	EXPECT_TRUE(exists("new.txt"));
	EXPECT_TRUE(FileAccess::exists(path("new.txt")));
	EXPECT_FALSE(FileAccess::exists(path("missing.txt")));
	EXPECT_FALSE(FileAccess::exists(path())); // a folder is no file
}

TEST_F(FileFactory, VirtualRootsMapToTheirFolders) {
	{
		Ref<FileAccess> f = open_or_fail("res://data.txt", FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		f->store_string("project");
		EXPECT_EQ(f->get_path(), String("res://data.txt"));
		EXPECT_EQ(f->get_path_absolute(), path("project") + "/data.txt");
	}
	{
		Ref<FileAccess> f = open_or_fail("user://save.dat", FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		f->store_string("user");
	}
	{
		// Backslashes separate like slashes.
		Ref<FileAccess> f = open_or_fail(path("project") + "\\back.txt", FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		f->store_string("back");
	}
	EXPECT_EQ(read_bytes("project/data.txt"), "project");
	EXPECT_EQ(read_bytes("user/save.dat"), "user");
	EXPECT_EQ(read_bytes("project/back.txt"), "back");
	EXPECT_TRUE(FileAccess::exists("res://data.txt"));
	EXPECT_TRUE(FileAccess::exists("user://save.dat"));

	// Without a user data folder, "user://" paths are relative to the
	// working folder.
	os->user_data_dir = String();
	EXPECT_FALSE(FileAccess::exists("user://save.dat"));
}

TEST_F(FileFactory, ReopenKeepsTheAccessSettings) {
	write_bytes("a.bin", std::string("\x01\x02\x03\x04", 4));
	write_bytes("b.bin", std::string("\x05\x06\x07\x08", 4));
	Ref<FileAccess> f = open_or_fail(path("a.bin"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	f->set_big_endian(true);
	EXPECT_EQ(f->get_32(), 0x01020304u);
	EXPECT_EQ(f->reopen(path("b.bin"), FileAccess::READ), OK);
	EXPECT_TRUE(f->is_big_endian());
	EXPECT_EQ(f->get_32(), 0x05060708u);
	EXPECT_EQ(f->get_access_type(), FileAccess::ACCESS_FILESYSTEM);
	EXPECT_EQ(f->reopen(path("missing"), FileAccess::READ), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(f->is_open());
}

// ---- Typed reads and writes ----

TEST_F(FileTypedIO, IntegersFollowTheByteOrderFlag) {
	for (bool big : { false, true }) {
		SCOPED_TRACE(big ? "big-endian" : "little-endian");
		{
			Ref<FileAccess> f = open_or_fail(path("ints.bin"), FileAccess::WRITE);
			ASSERT_TRUE(f.is_valid());
			f->set_big_endian(big);
			EXPECT_TRUE(f->store_8(0xab));
			EXPECT_TRUE(f->store_16(0x0102));
			EXPECT_TRUE(f->store_32(0x01020304));
			EXPECT_TRUE(f->store_64(0x0102030405060708ull));
		}
		const std::string little("\xab\x02\x01\x04\x03\x02\x01\x08\x07\x06\x05\x04\x03\x02\x01", 15);
		const std::string bigger("\xab\x01\x02\x01\x02\x03\x04\x01\x02\x03\x04\x05\x06\x07\x08", 15);
		EXPECT_EQ(read_bytes("ints.bin"), big ? bigger : little);

		Ref<FileAccess> f = open_or_fail(path("ints.bin"), FileAccess::READ);
		ASSERT_TRUE(f.is_valid());
		f->set_big_endian(big);
		EXPECT_EQ(f->get_8(), 0xab);
		EXPECT_EQ(f->get_16(), 0x0102);
		EXPECT_EQ(f->get_32(), 0x01020304u);
		EXPECT_EQ(f->get_64(), 0x0102030405060708ull);
		EXPECT_FALSE(f->eof_reached());
		// Bytes past the end read as zero.
		EXPECT_EQ(f->get_32(), 0u);
		EXPECT_TRUE(f->eof_reached());
		EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	}
}

TEST_F(FileTypedIO, PositionLengthAndResize) {
	write_bytes("pos.bin", "0123456789");
	Ref<FileAccess> f = open_or_fail(path("pos.bin"), FileAccess::READ_WRITE);
	ASSERT_TRUE(f.is_valid());
	f->seek(3);
	EXPECT_EQ(f->get_length(), 10u);
	EXPECT_EQ(f->get_position(), 3u); // asking the length does not move
	EXPECT_EQ(f->get_8(), '3');
	f->seek_end(-2);
	EXPECT_EQ(f->get_position(), 8u);
	EXPECT_EQ(f->get_8(), '8');
	f->seek_end();
	EXPECT_EQ(f->get_position(), 10u);

	// Writing in the middle overwrites; resizing truncates or extends.
	f->seek(1);
	EXPECT_TRUE(f->store_buffer((const uint8_t *)"ab", 2));
	EXPECT_EQ(f->resize(4), OK);
	f->flush();
	EXPECT_EQ(read_bytes("pos.bin"), "0ab3");
	EXPECT_EQ(f->resize(6), OK);
	EXPECT_EQ(f->get_length(), 6u);
	EXPECT_EQ(f->get_buffer(nullptr, 0), 0u);
	EXPECT_TRUE(f->store_buffer(nullptr, 0));
}

TEST_F(FileTypedIO, ShortReadKeepsTheBytesThatArrived) {
	write_bytes("short.bin", std::string("\x11\x22", 2));
	Ref<FileAccess> f = open_or_fail(path("short.bin"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_32(), 0x2211u);
}

TEST_F(FileTypedIO, HalfFloatsConvertByTheirRules) {
	struct Case {
		float value;
		uint16_t half;
	} cases[] = {
		{ 1.0f, 0x3c00 },
		{ 1.0f + std::ldexp(1.0f, -10), 0x3c01 },
		{ 1.0f + std::ldexp(1.0f, -11), 0x3c00 }, // truncated, not rounded
		{ 65504.0f, 0x7bff },
		{ 65536.0f, 0x7c00 },
		{ -65536.0f, 0xfc00 },
		{ INFINITY, 0x7c00 },
		{ -0.0f, 0x0000 },
		{ 1e-5f, 0x0000 },
		{ -1e-5f, 0x0000 },
		{ NAN, 0x7fff },
		{ -NAN, 0xffff },
		{ -2.5f, 0xc100 },
	};
	{
		Ref<FileAccess> f = open_or_fail(path("half.bin"), FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		for (const Case &c : cases) {
			EXPECT_TRUE(f->store_half(c.value));
		}
	}
	Ref<FileAccess> f = open_or_fail(path("half.bin"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	for (const Case &c : cases) {
		EXPECT_EQ(f->get_16(), c.half) << c.value;
	}

	// Reading converts exactly, subnormals included.
	struct Read {
		uint16_t half;
		float value;
	} reads[] = {
		{ 0x0001, std::ldexp(1.0f, -24) },
		{ 0x03ff, std::ldexp(1023.0f, -24) },
		{ 0x3c00, 1.0f },
		{ 0xc100, -2.5f },
		{ 0x7bff, 65504.0f },
		{ 0x7c00, INFINITY },
		{ 0xfc00, -INFINITY },
	};
	{
		Ref<FileAccess> w = open_or_fail(path("half_read.bin"), FileAccess::WRITE);
		ASSERT_TRUE(w.is_valid());
		for (const Read &r : reads) {
			w->store_16(r.half);
		}
		w->store_16(0x8000);
		w->store_16(0x7e00);
	}
	Ref<FileAccess> r = open_or_fail(path("half_read.bin"), FileAccess::READ);
	ASSERT_TRUE(r.is_valid());
	for (const Read &c : reads) {
		EXPECT_EQ(r->get_half(), c.value) << c.half;
	}
	const float negative_zero = r->get_half();
	EXPECT_EQ(negative_zero, 0.0f);
	EXPECT_TRUE(std::signbit(negative_zero));
	EXPECT_TRUE(std::isnan(r->get_half()));
}

TEST_F(FileTypedIO, RealsAreFourBytesUnlessTheFileSaysDouble) {
	{
		Ref<FileAccess> f = open_or_fail(path("reals.bin"), FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		f->set_reals_are_double(true);
		EXPECT_TRUE(f->store_real(1.5f)); // still 4 bytes
		EXPECT_TRUE(f->store_double(-2.25));
		EXPECT_TRUE(f->store_float(3.5f));
		EXPECT_EQ(f->get_position(), 16u);
	}
	Ref<FileAccess> f = open_or_fail(path("reals.bin"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_real(), 1.5f);
	f->set_reals_are_double(true);
	EXPECT_EQ(f->get_real(), -2.25f);
	EXPECT_EQ(f->get_position(), 12u);
	EXPECT_EQ(f->get_float(), 3.5f);
}

TEST_F(FileTypedIO, PascalStringsCarryTheirByteCount) {
	const String word = to_engine("caf\xc3\xa9s"); // five letters, six bytes
	{
		Ref<FileAccess> f = open_or_fail(path("pascal.bin"), FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		EXPECT_TRUE(f->store_pascal_string(word));
		f->set_big_endian(true);
		EXPECT_TRUE(f->store_pascal_string("ab"));
	}
	EXPECT_EQ(read_bytes("pascal.bin"), std::string("\x06\0\0\0caf\xc3\xa9s\0\0\0\x02"
													"ab",
												16));

	Ref<FileAccess> f = open_or_fail(path("pascal.bin"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_pascal_string(), word);
	f->set_big_endian(true);
	EXPECT_EQ(f->get_pascal_string(), String("ab"));
}

TEST_F(FileTypedIO, VariantsRoundTripInEitherByteOrder) {
	Dictionary dict;
	dict["list"] = Array({ 1, "two", Vector3(1, 2, 3) });
	dict["name"] = to_engine("caf\xc3\xa9");
	const Variant values[] = { dict, 7, Variant(), String("x") };

	for (bool big : { false, true }) {
		Ref<FileAccess> f = open_or_fail(path(big ? "big.var" : "little.var"), FileAccess::WRITE_READ);
		ASSERT_TRUE(f.is_valid());
		f->set_big_endian(big);
		for (const Variant &v : values) {
			EXPECT_TRUE(f->store_var(v));
		}
		f->seek(0);
		for (const Variant &v : values) {
			EXPECT_TRUE(f->get_var() == v) << to_std(v.stringify());
		}
	}
	// Only the 4-byte counts differ between the two files.
	const std::string little = read_bytes("little.var");
	const std::string big = read_bytes("big.var");
	ASSERT_EQ(little.size(), big.size());
	std::string count(little, 0, 4);
	std::reverse(count.begin(), count.end());
	EXPECT_EQ(std::string(big, 0, 4), count);
	EXPECT_EQ(std::string(big, 4, 20), std::string(little, 4, 20));

	// A count past the end, and bytes that are no value, give Nil.
	write_bytes("bad.var", std::string("\x64\0\0\0abc\x04\0\0\0\xff\xff\xff\x7f", 15));
	Ref<FileAccess> f = open_or_fail(path("bad.var"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	ErrorCapture capture;
	EXPECT_EQ(f->get_var(), Variant());
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"(uint32_t)buff.size() != len\" is true. Returning: Variant()");

	write_bytes("bad.var", std::string("\x04\0\0\0\xff\xff\xff\x7f", 8));
	f = open_or_fail(path("bad.var"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	capture.clear();
	EXPECT_EQ(f->get_var(), Variant());
	// The decoder's own report comes first.
	ASSERT_FALSE(capture.reports().empty());
	EXPECT_EQ(capture.reports().back().message, "Error when trying to decode Variant.");
}

TEST_F(FileTypedIO, ClosedFilesAreReported) {
	Ref<FileAccess> f = FileAccess::create(FileAccess::ACCESS_FILESYSTEM);
	ASSERT_TRUE(f.is_valid());
	ErrorCapture capture;
	EXPECT_EQ(f->get_8(), 0);
	EXPECT_FALSE(f->store_8(1));
	EXPECT_EQ(f->get_length(), 0u);
	EXPECT_EQ(f->get_line(), String());
	ASSERT_EQ(capture.reports().size(), 4u);
	for (const ErrorCapture::Report &r : capture.reports()) {
		EXPECT_EQ(r.error, "Parameter \"f\" is null.");
		EXPECT_EQ(r.message, "File must be opened before use.");
	}
}

// ---- Lines, tokens, CSV ----

TEST_F(FileText, LinesEndAtEveryTerminator) {
	write_bytes("lines.txt", std::string("a\r\nb\rc\nd\0e\nlast", 16));
	Ref<FileAccess> f = open_or_fail(path("lines.txt"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	for (const char *expected : { "a", "b", "c", "d", "e", "last" }) {
		EXPECT_EQ(f->get_line(), String(expected));
	}
	EXPECT_EQ(f->get_line(), String());
	EXPECT_TRUE(f->eof_reached());
}

TEST_F(FileText, CarriageReturnAtTheEndAndLongLines) {
	const std::string long_line(1000, 'x');
	write_bytes("long.txt", "\xef\xbb\xbfz\n" + long_line + "\nq\r");
	Ref<FileAccess> f = open_or_fail(path("long.txt"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_line(), String("z")); // the byte-order mark is not text
	EXPECT_EQ(to_std(f->get_line()), long_line);
	EXPECT_EQ(f->get_line(), String("q"));
	EXPECT_EQ(f->get_line(), String());
	EXPECT_TRUE(f->eof_reached());
}

TEST_F(FileText, TokensAreRunsAboveSpace) {
	write_bytes("tokens.txt", "  ab\tcd\n");
	Ref<FileAccess> f = open_or_fail(path("tokens.txt"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_next_token(), String("ab"));
	EXPECT_EQ(f->get_next_token(), String("cd"));
	EXPECT_EQ(f->get_next_token(), String());
}

TEST_F(FileText, CsvRecordsSplitOnUnquotedDelimiters) {
	write_bytes("table.csv",
			"a,\"b,c\",d\n"
			"\"x\"\"y\"\n"
			"a\"b,c\"d\n"
			"\"multi\r\nline\",z\n"
			"\n"
			"p;q,r\n");
	Ref<FileAccess> f = open_or_fail(path("table.csv"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());

	const std::vector<std::vector<std::string>> expected = {
		{ "a", "b,c", "d" },
		{ "x\"y" },
		{ "ab,cd" },
		{ "multi\nline", "z" },
		{ "" },
	};
	for (const std::vector<std::string> &row : expected) {
		const Vector<String> fields = f->get_csv_line();
		std::vector<std::string> got;
		for (const String &s : fields) {
			got.push_back(to_std(s));
		}
		EXPECT_EQ(got, row);
	}
	const Vector<String> semicolon = f->get_csv_line(";");
	ASSERT_EQ(semicolon.size(), 2);
	EXPECT_EQ(semicolon[0], String("p"));
	EXPECT_EQ(semicolon[1], String("q,r"));

	// At the end of the file a record is one empty field.
	const Vector<String> end = f->get_csv_line();
	ASSERT_EQ(end.size(), 1);
	EXPECT_EQ(end[0], String());
}

TEST_F(FileText, CsvReportsBadDelimitersAndOpenQuotes) {
	write_bytes("open.csv", "a,\"b\nc\nd\n");
	Ref<FileAccess> f = open_or_fail(path("open.csv"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());

	ErrorCapture capture;
	EXPECT_TRUE(f->get_csv_line(";;").is_empty());
	EXPECT_TRUE(f->get_csv_line("\"").is_empty());
	EXPECT_EQ(f->get_position(), 0u);

	const Vector<String> fields = f->get_csv_line();
	ASSERT_EQ(fields.size(), 2);
	EXPECT_EQ(fields[1], String("b\nc\nd\n"));

	ASSERT_EQ(capture.reports().size(), 3u);
	EXPECT_EQ(capture.reports()[0].message, "Only single character delimiters are supported to parse CSV lines.");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"p_delim[0] == '\"'\" is true. Returning: Vector<String>()");
	EXPECT_EQ(capture.reports()[1].message, "The double quotation mark character (\") is not supported as a delimiter for CSV lines.");
	EXPECT_EQ(capture.reports()[2].text(), "Reached end of file before closing '\"' in CSV file '" + to_std(path("open.csv")) + "'.");
	EXPECT_EQ(capture.reports()[2].type, ERR_HANDLER_WARNING);
}

TEST_F(FileText, TextWritesQuoteWhatCsvNeeds) {
	{
		Ref<FileAccess> f = open_or_fail(path("out.csv"), FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		EXPECT_TRUE(f->store_csv_line({ "a", "b,c", "q\"x", "r\rs", "t\nu" }));
		EXPECT_TRUE(f->store_csv_line({ "1", "2;3" }, ";"));
		EXPECT_TRUE(f->store_string(String()));
		EXPECT_TRUE(f->store_line(to_engine("\xc3\xa9")));

		ErrorCapture capture;
		EXPECT_FALSE(f->store_csv_line({ "a" }, ""));
		EXPECT_EQ(capture.report_texts(), std::vector<std::string>{ "Condition \"p_delim.length() != 1\" is true. Returning: false" });
	}
	EXPECT_EQ(read_bytes("out.csv"), "a,\"b,c\",\"q\"\"x\",r\rs,\"t\nu\"\n1;\"2;3\"\n\xc3\xa9\n");
}

TEST_F(FileText, WholeTextOnlyFromTheStart) {
	write_bytes("text.txt", std::string("\xef\xbb\xbfhello\0tail", 13));
	Ref<FileAccess> f = open_or_fail(path("text.txt"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_as_utf8_string(), String("hello"));

	f->seek(1);
	ErrorCapture capture;
	EXPECT_EQ(f->get_as_utf8_string(), String());
	EXPECT_EQ(capture.report_texts(), std::vector<std::string>{ "Condition \"r != len\" is true. Returning: String()" });
}

// ---- Whole files and digests ----

TEST_F(FileWholeFile, BytesAndTextOfAFile) {
	write_bytes("data.bin", std::string("\xef\xbb\xbf"
										"ab\0cd",
									8));
	Error err = FAILED;
	const Vector<uint8_t> bytes = FileAccess::get_file_as_bytes(path("data.bin"), &err);
	EXPECT_EQ(err, OK);
	EXPECT_EQ(bytes.size(), 8);
	err = FAILED;
	EXPECT_EQ(FileAccess::get_file_as_string(path("data.bin"), &err), String("ab"));
	EXPECT_EQ(err, OK);
}

TEST_F(FileWholeFile, MissingFilesReportOnlyWithoutAnErrorOutput) {
	const String missing = path("missing.bin");
	ErrorCapture capture;

	Error err = OK;
	EXPECT_TRUE(FileAccess::get_file_as_bytes(missing, &err).is_empty());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	err = OK;
	EXPECT_EQ(FileAccess::get_file_as_string(missing, &err), String());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(capture.reports().empty());

	EXPECT_TRUE(FileAccess::get_file_as_bytes(missing).is_empty());
	EXPECT_EQ(FileAccess::get_file_as_string(missing), String());
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: Vector<uint8_t>()");
	EXPECT_EQ(capture.reports()[0].message, "Can't open file from path '" + to_std(missing) + "'.");
	EXPECT_EQ(capture.reports()[1].error, "Method/function failed. Returning: String()");
	EXPECT_EQ(capture.reports()[1].message, "Can't get file as string from path '" + to_std(missing) + "'.");
}

static std::string md5_of(const std::string &p_bytes) {
	unsigned char hash[16];
	CryptoCore::md5((const uint8_t *)p_bytes.data(), p_bytes.size(), hash);
	return to_std(String::hex_encode_buffer(hash, 16));
}

TEST_F(FileWholeFile, DigestsCoverEveryBlock) {
	write_bytes("empty", "");
	write_bytes("abc", "abc");
	EXPECT_EQ(to_std(FileAccess::get_md5(path("empty"))), "d41d8cd98f00b204e9800998ecf8427e");
	EXPECT_EQ(to_std(FileAccess::get_sha256(path("abc"))), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
	EXPECT_EQ(FileAccess::get_md5(path("missing")), String());
	EXPECT_EQ(FileAccess::get_sha256(path("missing")), String());

	// Sizes around the 32768-byte blocks and the 4096-byte stop rule.
	for (size_t size : { 4095u, 4096u, 32768u, 33000u, 40000u, 70000u }) {
		std::string data(size, '\0');
		for (size_t i = 0; i < size; i++) {
			data[i] = (char)(i * 31 + 7);
		}
		write_bytes("block.bin", data);
		EXPECT_EQ(to_std(FileAccess::get_md5(path("block.bin"))), md5_of(data)) << size;
	}
}

TEST_F(FileWholeFile, MultipleDigestSkipsWhatItCannotOpen) {
	write_bytes("one", "first,");
	write_bytes("three", "third");
	ErrorCapture capture;
	const String digest = FileAccess::get_multiple_md5({ path("one"), path("two"), path("three") });
	EXPECT_EQ(to_std(digest), md5_of("first,third"));
	EXPECT_EQ(capture.report_texts(), std::vector<std::string>{ "Condition \"f.is_null()\" is true. Continuing." });
	EXPECT_EQ(to_std(FileAccess::get_multiple_md5({})), md5_of(""));
}

// ---- Path attributes ----

TEST_F(FilePathAttributes, SizeTimeAndPermissions) {
	write_bytes("file.txt", "12345");
	const String file = path("file.txt");
	EXPECT_EQ(FileAccess::get_size(file), 5);
	const uint64_t now = (uint64_t)time(nullptr);
	EXPECT_LE(FileAccess::get_modified_time(file), now);
	EXPECT_GE(FileAccess::get_modified_time(file) + 60, now);
	EXPECT_GT(FileAccess::get_access_time(file), 0u);
	// A folder has a modification time but no size.
	EXPECT_GT(FileAccess::get_modified_time(path()), 0u);
	EXPECT_EQ(FileAccess::get_modified_time(path("missing")), 0u);

	EXPECT_EQ(FileAccess::set_unix_permissions(file, FileAccess::UNIX_READ_OWNER | FileAccess::UNIX_WRITE_OWNER), OK);
	EXPECT_EQ((int64_t)FileAccess::get_unix_permissions(file), 0600);
	EXPECT_EQ(FileAccess::set_unix_permissions(file, 04755), OK);
	EXPECT_EQ((int64_t)FileAccess::get_unix_permissions(file), 04755);
	EXPECT_EQ(FileAccess::set_unix_permissions(path("missing"), 0600), FAILED);

	// This system has no hidden or read-only file flags.
	EXPECT_FALSE(FileAccess::get_hidden_attribute(file));
	EXPECT_EQ(FileAccess::set_hidden_attribute(file, true), ERR_UNAVAILABLE);
	EXPECT_FALSE(FileAccess::get_read_only_attribute(file));
	EXPECT_EQ(FileAccess::set_read_only_attribute(file, true), ERR_UNAVAILABLE);
}

TEST_F(FilePathAttributes, FailuresAreReported) {
	ErrorCapture capture;
	EXPECT_EQ(FileAccess::get_size(path()), -1);
	EXPECT_EQ(FileAccess::get_access_time(path("missing")), 0u);
	EXPECT_EQ((int64_t)FileAccess::get_unix_permissions(path("missing")), 0);
	EXPECT_FALSE(FileAccess::get_hidden_attribute(path("missing")));
	ASSERT_EQ(capture.reports().size(), 4u);
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: -1");
	EXPECT_EQ(capture.reports()[0].message, "Failed to get size for: " + to_std(path()));
	EXPECT_EQ(capture.reports()[1].message, "Failed to get access time for: " + to_std(path("missing")));
	EXPECT_EQ(capture.reports()[2].message, "Failed to get unix permissions for: " + to_std(path("missing")) + ".");
	EXPECT_EQ(capture.reports()[3].error, "Condition \"err\" is true. Returning: false");
	EXPECT_EQ(capture.reports()[3].message, "Failed to get attributes for: " + to_std(path("missing")));

	// No access can be made for a named pipe here: the factory's report,
	// then the helper's own.
	capture.clear();
	EXPECT_EQ(FileAccess::get_size("pipe://p"), -1);
	EXPECT_EQ(FileAccess::set_read_only_attribute("pipe://p", true), ERR_CANT_CREATE);
	const std::vector<std::string> expected = {
		"Parameter \"create_func[p_access]\" is null.",
		"Condition \"fa.is_null()\" is true. Returning: -1",
		"Parameter \"create_func[p_access]\" is null.",
		"Condition \"fa.is_null()\" is true. Returning: ERR_CANT_CREATE",
	};
	EXPECT_EQ(capture.report_texts(), expected);
	EXPECT_EQ(capture.reports()[1].message, "Cannot create FileAccess for path 'pipe://p'.");
}

TEST_F(FilePathAttributes, ExtendedAttributes) {
	write_bytes("tagged", "x");
	const String file = path("tagged");
	// User attributes live in the "user." namespace on this system.
	if (FileAccess::set_extended_attribute_string(file, "user.n", "ab") != OK) {
		GTEST_SKIP() << "the build folder's file system keeps no extended attributes";
	}
	const Vector<uint8_t> raw = FileAccess::get_extended_attribute(file, "user.n");
	ASSERT_EQ(raw.size(), 3);
	EXPECT_EQ(raw[0], 'a');
	EXPECT_EQ(raw[1], 'b');
	EXPECT_EQ(raw[2], 0);
	EXPECT_EQ(FileAccess::get_extended_attribute_string(file, "user.n"), String("ab"));

	EXPECT_EQ(FileAccess::set_extended_attribute(file, "user.bin", { 1, 2 }), OK);
	const Vector<String> names = FileAccess::get_extended_attributes_list(file);
	EXPECT_NE(names.find("user.n"), -1);
	EXPECT_NE(names.find("user.bin"), -1);

	EXPECT_EQ(FileAccess::remove_extended_attribute(file, "user.n"), OK);
	EXPECT_EQ(FileAccess::remove_extended_attribute(file, "user.n"), FAILED);
	EXPECT_TRUE(FileAccess::get_extended_attribute(file, "user.n").is_empty());
	EXPECT_TRUE(FileAccess::get_extended_attributes_list(path("missing")).is_empty());

	ErrorCapture capture;
	EXPECT_TRUE(FileAccess::get_extended_attribute(file, "").is_empty());
	EXPECT_EQ(FileAccess::set_extended_attribute(file, "", {}), FAILED);
	const std::vector<std::string> expected = {
		"Condition \"p_attribute_name.is_empty()\" is true. Returning: PackedByteArray()",
		"Condition \"p_attribute_name.is_empty()\" is true. Returning: FAILED",
	};
	EXPECT_EQ(capture.report_texts(), expected);
}

// ---- Temporary files ----

TEST_F(FileTempFiles, NamedInTheTemporaryFolderAndRemovedWithTheAccess) {
	String first_path;
	{
		Error err = FAILED;
		Ref<FileAccess> first = FileAccess::create_temp(FileAccess::WRITE_READ, "log", ".txt", false, &err);
		ASSERT_TRUE(first.is_valid());
		EXPECT_EQ(err, OK);
		Ref<FileAccess> second = FileAccess::create_temp(FileAccess::WRITE_READ, "log", ".txt", false, &err);
		ASSERT_TRUE(second.is_valid());

		first_path = first->get_path_absolute();
		EXPECT_NE(first_path, second->get_path_absolute());
		EXPECT_EQ(first_path.get_base_dir(), path("tmp"));
		const String name = first_path.get_file();
		EXPECT_TRUE(name.begins_with("log-")) << to_std(name);
		EXPECT_TRUE(name.ends_with(".txt")) << to_std(name);
		const String stamp = name.substr(4, name.length() - 8);
		EXPECT_GE(stamp.length(), 15) << to_std(name);
		for (int i = 0; i < stamp.length(); i++) {
			EXPECT_TRUE(stamp[i] >= '0' && stamp[i] <= '9') << to_std(name);
		}

		// The caller's mode applies: this one reads back what it wrote.
		EXPECT_TRUE(first->store_string("temp"));
		first->seek(0);
		EXPECT_EQ(first->get_line(), String("temp"));
		EXPECT_TRUE(FileAccess::exists(first_path));
	}
	EXPECT_FALSE(FileAccess::exists(first_path));
	EXPECT_TRUE(std::filesystem::is_empty(root / "tmp"));
}

TEST_F(FileTempFiles, KeptFilesStayAndBadNamesAreRefused) {
	String kept_path;
	{
		Error err = FAILED;
		Ref<FileAccess> kept = FileAccess::create_temp(FileAccess::WRITE, "", "", true, &err);
		ASSERT_TRUE(kept.is_valid());
		kept_path = kept->get_path_absolute();
		EXPECT_EQ(kept_path.get_file().find_char('-'), -1); // no prefix, no "-"
	}
	EXPECT_TRUE(FileAccess::exists(kept_path));

	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(FileAccess::create_temp(FileAccess::WRITE, "a/b", "", false, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_BAD_PATH);
	err = OK;
	EXPECT_TRUE(FileAccess::create_temp(FileAccess::WRITE, "", "t:x", false, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_BAD_PATH);

	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].message, "Error while creating temporary file: \"a/b\" is not a valid prefix.");
	EXPECT_EQ(capture.reports()[1].message, "Error while creating temporary file: \"t:x\" is not a valid extension.");

	// A temporary folder that does not exist: the file can't be created.
	os->temp_dir = path("no_such_folder");
	capture.clear();
	err = OK;
	EXPECT_TRUE(FileAccess::create_temp(FileAccess::WRITE, "x", "", false, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_TRUE(capture.reports()[0].message.starts_with("Error while creating temporary file: could not create \"" + to_std(path("no_such_folder")) + "/x-"));
}
