#include "core/io/compression.h"
#include "core/io/file_access_compressed.h"

#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <cstring>

namespace {

uint32_t le32(const std::string &p_bytes, size_t p_offset) {
	uint32_t v = 0;
	for (int i = 3; i >= 0; i--) {
		v = (v << 8) | (uint8_t)p_bytes[p_offset + i];
	}
	return v;
}

std::string pattern(size_t p_size) {
	std::string s(p_size, '\0');
	for (size_t i = 0; i < p_size; i++) {
		s[i] = char('A' + (i * 7 + i / 13) % 26);
	}
	return s;
}

} // namespace

class FileAccessCompressedTest : public FileSystemFixture {
protected:
	// A compressed access with its format set, opened on a file of the
	// test's folder.
	Ref<FileAccessCompressed> open(const std::string &p_name, int p_mode, const String &p_magic = "TEST", Compression::Mode p_cmode = Compression::MODE_ZSTD, uint32_t p_block = 16, Error *r_error = nullptr) {
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		fac->setup_format(p_magic, p_cmode, p_block);
		const Error err = fac->reopen(path(p_name), p_mode);
		if (r_error) {
			*r_error = err;
		}
		return err == OK ? fac : Ref<FileAccessCompressed>();
	}

	void write_file(const std::string &p_name, const std::string &p_content, Compression::Mode p_cmode = Compression::MODE_ZSTD, uint32_t p_block = 16) {
		Ref<FileAccessCompressed> w = open(p_name, FileAccess::WRITE, "TEST", p_cmode, p_block);
		ASSERT_TRUE(w.is_valid());
		EXPECT_TRUE(w->store_buffer((const uint8_t *)p_content.data(), p_content.size()));
		w->close();
	}
};

TEST_F(FileAccessCompressedTest, RoundTripsInEveryModeWithRandomAccess) {
	const std::string content = pattern(100);
	for (Compression::Mode mode : { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP }) {
		SCOPED_TRACE(mode);
		write_file("c.bin", content, mode);
		Ref<FileAccessCompressed> r = open("c.bin", FileAccess::READ, "TEST", mode);
		ASSERT_TRUE(r.is_valid());
		EXPECT_EQ(r->get_length(), 100u);
		std::string all(100, '\0');
		EXPECT_EQ(r->get_buffer((uint8_t *)all.data(), 100), 100u);
		EXPECT_EQ(all, content);
		// Backwards and into another block.
		for (uint64_t pos : { 37u, 5u, 99u, 64u, 0u }) {
			r->seek(pos);
			EXPECT_EQ(r->get_position(), pos);
			EXPECT_EQ(r->get_8(), (uint8_t)content[pos]) << pos;
		}
	}
}

TEST_F(FileAccessCompressedTest, LayoutOfTheFile) {
	// Exactly two blocks of content: three blocks, the last one empty.
	write_file("two.bin", pattern(32));
	const std::string raw = read_bytes("two.bin");
	ASSERT_GE(raw.size(), 32u);
	EXPECT_EQ(raw.substr(0, 4), "TEST");
	EXPECT_EQ(le32(raw, 4), (uint32_t)Compression::MODE_ZSTD);
	EXPECT_EQ(le32(raw, 8), 16u);
	EXPECT_EQ(le32(raw, 12), 32u);
	const uint32_t sizes[3] = { le32(raw, 16), le32(raw, 20), le32(raw, 24) };
	EXPECT_NE(sizes[2], 0u); // The empty block is still a compressed block.
	EXPECT_EQ(raw.size(), 28u + sizes[0] + sizes[1] + sizes[2] + 4u);
	EXPECT_EQ(raw.substr(raw.size() - 4), "TEST");

	// An empty file: header, one table entry, one empty block, the magic.
	write_file("empty.bin", "");
	const std::string empty = read_bytes("empty.bin");
	EXPECT_EQ(le32(empty, 12), 0u);
	EXPECT_EQ(empty.size(), 20u + le32(empty, 16) + 4u);
	Ref<FileAccessCompressed> r = open("empty.bin", FileAccess::READ);
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(r->get_length(), 0u);
	uint8_t b;
	// Short by exactly one byte: the flag waits for the next read.
	EXPECT_EQ(r->get_buffer(&b, 1), 0u);
	EXPECT_FALSE(r->eof_reached());
	EXPECT_EQ(r->get_buffer(&b, 1), 0u);
	EXPECT_TRUE(r->eof_reached());
	EXPECT_EQ(r->get_error(), ERR_FILE_EOF);

	// A short magic is padded with spaces; a reader with the same magic
	// accepts it.
	Ref<FileAccessCompressed> w = open("short.bin", FileAccess::WRITE, "AB");
	ASSERT_TRUE(w.is_valid());
	w->store_8(42);
	w->close();
	EXPECT_EQ(read_bytes("short.bin").substr(0, 4), "AB  ");
	Ref<FileAccessCompressed> sr = open("short.bin", FileAccess::READ, "AB");
	ASSERT_TRUE(sr.is_valid());
	EXPECT_EQ(sr->get_8(), 42);
}

TEST_F(FileAccessCompressedTest, EndOfFileRules) {
	write_file("f.bin", pattern(40));
	Ref<FileAccessCompressed> r = open("f.bin", FileAccess::READ);
	ASSERT_TRUE(r.is_valid());
	uint8_t buf[16];
	// 9 left, 10 asked: short by one, no end-of-file yet.
	r->seek(31);
	EXPECT_EQ(r->get_buffer(buf, 10), 9u);
	EXPECT_FALSE(r->eof_reached());
	EXPECT_EQ(r->get_position(), 40u);
	EXPECT_EQ(r->get_buffer(buf, 10), 0u);
	EXPECT_TRUE(r->eof_reached());
	// 5 left, 10 asked: the flag is set at once.
	r->seek(35);
	EXPECT_FALSE(r->eof_reached());
	EXPECT_EQ(r->get_buffer(buf, 10), 5u);
	EXPECT_TRUE(r->eof_reached());
	// Seeking to the very end is fine, one further is refused.
	r->seek(40);
	EXPECT_EQ(r->get_position(), 40u);
	EXPECT_EQ(r->get_buffer(buf, 1), 0u);
	EXPECT_TRUE(r->eof_reached());
	r->seek(3);
	ErrorCapture capture;
	r->seek(41);
	EXPECT_EQ(r->get_position(), 3u);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_position > read_total\" is true.");
	// seek_end counts from the uncompressed end.
	r->seek_end(-2);
	EXPECT_EQ(r->get_position(), 38u);
	EXPECT_EQ(r->get_8(), (uint8_t)pattern(40)[38]);
}

TEST_F(FileAccessCompressedTest, WriterSeeksBackAndOverwrites) {
	Ref<FileAccessCompressed> w = open("w.bin", FileAccess::WRITE);
	ASSERT_TRUE(w.is_valid());
	// Past the first 256-byte buffer, growing by powers of two.
	const std::string content = pattern(1000);
	EXPECT_TRUE(w->store_buffer((const uint8_t *)content.data(), content.size()));
	EXPECT_EQ(w->get_length(), 1000u);
	w->seek(10);
	w->store_32(0x44434241);
	EXPECT_EQ(w->get_position(), 14u);
	EXPECT_EQ(w->get_length(), 1000u);
	ErrorCapture capture;
	w->seek(1001);
	EXPECT_EQ(w->get_position(), 14u);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_position > write_max\" is true.");
	EXPECT_FALSE(w->eof_reached());
	w->close();

	std::string expected = content;
	expected.replace(10, 4, "ABCD");
	Ref<FileAccessCompressed> r = open("w.bin", FileAccess::READ);
	ASSERT_TRUE(r.is_valid());
	std::string back(1000, '\0');
	EXPECT_EQ(r->get_buffer((uint8_t *)back.data(), 1000), 1000u);
	EXPECT_EQ(back, expected);
}

TEST_F(FileAccessCompressedTest, OpeningChecks) {
	write_file("f.bin", pattern(40));
	Error err = OK;
	EXPECT_TRUE(open("f.bin", FileAccess::READ, "OTHR", Compression::MODE_ZSTD, 16, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);

	ErrorCapture capture;
	EXPECT_TRUE(open("f.bin", FileAccess::READ_WRITE, "TEST", Compression::MODE_ZSTD, 16, &err).is_null());
	EXPECT_EQ(err, ERR_UNAVAILABLE);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_mode_flags == READ_WRITE\" is true. Returning: ERR_UNAVAILABLE");
	// WRITE_READ is not refused.
	EXPECT_TRUE(open("wr.bin", FileAccess::WRITE_READ, "TEST", Compression::MODE_ZSTD, 16, &err).is_valid());

	EXPECT_TRUE(open("missing.bin", FileAccess::READ, "TEST", Compression::MODE_ZSTD, 16, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);

	// Block size 0 in the header.
	std::string raw = read_bytes("f.bin");
	raw[8] = raw[9] = raw[10] = raw[11] = 0;
	write_bytes("zero.bin", raw);
	capture.clear();
	EXPECT_TRUE(open("zero.bin", FileAccess::READ, "TEST", Compression::MODE_ZSTD, 16, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].message, "Can't open compressed file '" + to_std(path("zero.bin")) + "' with block size 0, it is corrupted.");

	// A first block that does not decompress, in a zlib and in a Zstandard
	// file (whose own error codes count as failures too).
	for (Compression::Mode mode : { Compression::MODE_DEFLATE, Compression::MODE_ZSTD }) {
		write_file("first.bin", pattern(40), mode);
		std::string bad_first = read_bytes("first.bin");
		for (size_t i = 28; i < 28 + 6; i++) {
			bad_first[i] = char(0xff);
		}
		write_bytes("bad_first.bin", bad_first);
		EXPECT_TRUE(open("bad_first.bin", FileAccess::READ, "TEST", mode, 16, &err).is_null()) << mode;
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
	}
	raw = read_bytes("f.bin");

	// A header announcing far more blocks than the file holds is refused
	// instead of allocating a table for them.
	std::string huge = raw.substr(0, 16);
	huge[8] = 1;
	huge[9] = huge[10] = huge[11] = 0;
	huge[12] = huge[13] = huge[14] = huge[15] = char(0xff);
	write_bytes("huge.bin", huge + "TEST");
	EXPECT_TRUE(open("huge.bin", FileAccess::READ, "TEST", Compression::MODE_ZSTD, 16, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
}

TEST_F(FileAccessCompressedTest, CorruptSecondBlockWhileReading) {
	write_file("d.bin", pattern(40), Compression::MODE_DEFLATE);
	std::string raw = read_bytes("d.bin");
	const uint32_t first = le32(raw, 16);
	// Damage the zlib header of block 1.
	raw[28 + first] = 0;
	raw[28 + first + 1] = 0;
	write_bytes("d.bin", raw);
	Ref<FileAccessCompressed> r = open("d.bin", FileAccess::READ, "TEST", Compression::MODE_DEFLATE);
	ASSERT_TRUE(r.is_valid());
	ErrorCapture capture;
	uint8_t buf[32];
	EXPECT_EQ(r->get_buffer(buf, 20), (uint64_t)-1);
	EXPECT_EQ(std::string((const char *)buf, 16), pattern(40).substr(0, 16));
	bool found = false;
	for (const ErrorCapture::Report &rep : capture.reports()) {
		if (rep.message == "Compressed file is corrupt.") {
			EXPECT_EQ(rep.error, "Condition \"ret == -1\" is true. Returning: -1");
			found = true;
		}
	}
	EXPECT_TRUE(found);
}

TEST_F(FileAccessCompressedTest, MisuseReports) {
	Ref<FileAccessCompressed> closed;
	closed.instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(closed->get_position(), 0u);
		EXPECT_EQ(closed->get_length(), 0u);
		EXPECT_FALSE(closed->eof_reached());
		uint8_t b = 0;
		EXPECT_EQ(closed->get_buffer(&b, 1), (uint64_t)-1);
		EXPECT_FALSE(closed->store_buffer(&b, 1));
		closed->seek(0);
		closed->seek_end();
		closed->flush();
		ASSERT_EQ(capture.reports().size(), 8u);
		for (const ErrorCapture::Report &rep : capture.reports()) {
			EXPECT_EQ(rep.message, "File must be opened before use.");
		}
		EXPECT_EQ(capture.reports()[0].error, "Condition \"f.is_null()\" is true. Returning: 0");
		EXPECT_EQ(capture.reports()[2].error, "Condition \"f.is_null()\" is true. Returning: false");
		EXPECT_EQ(capture.reports()[3].error, "Condition \"f.is_null()\" is true. Returning: -1");
		// Length 0 returns before any check.
		capture.clear();
		EXPECT_EQ(closed->get_buffer(nullptr, 0), 0u);
		EXPECT_TRUE(capture.reports().empty());
		EXPECT_EQ(closed->get_buffer(nullptr, 1), (uint64_t)-1);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Parameter \"p_dst\" is null.");
	}
	EXPECT_EQ(closed->resize(10), ERR_UNAVAILABLE);

	Ref<FileAccessCompressed> w = open("m.bin", FileAccess::WRITE);
	ASSERT_TRUE(w.is_valid());
	ErrorCapture capture;
	uint8_t b = 0;
	EXPECT_EQ(w->get_buffer(&b, 1), (uint64_t)-1);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"writing\" is true. Returning: -1");
	EXPECT_EQ(capture.reports()[0].message, "File has not been opened in read mode.");
	w->flush();
	EXPECT_EQ(capture.reports().size(), 1u);
	w->close();

	write_file("r.bin", "abc");
	Ref<FileAccessCompressed> r = open("r.bin", FileAccess::READ);
	ASSERT_TRUE(r.is_valid());
	capture.clear();
	EXPECT_FALSE(r->store_8(1));
	r->flush();
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"!writing\" is true. Returning: false");
	EXPECT_EQ(capture.reports()[0].message, "File has not been opened in write mode.");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"!writing\" is true.");
	EXPECT_EQ(r->get_path(), path("r.bin"));
	EXPECT_TRUE(r->file_exists(path("r.bin")));
	EXPECT_FALSE(r->file_exists(path("nope.bin")));
}

TEST_F(FileAccessCompressedTest, OpenCompressedUsesItsOwnMagic) {
	Error err = FAILED;
	Ref<FileAccess> w = FileAccess::open_compressed(path("oc.bin"), FileAccess::WRITE, FileAccess::COMPRESSION_FASTLZ, &err);
	ASSERT_TRUE(w.is_valid());
	EXPECT_EQ(err, OK);
	w->store_string("hello compressed world");
	w->close();
	const std::string raw = read_bytes("oc.bin");
	EXPECT_EQ(raw.substr(0, 4), "NCPF");
	EXPECT_EQ(le32(raw, 4), (uint32_t)Compression::MODE_FASTLZ);
	EXPECT_EQ(le32(raw, 8), 4096u);

	Ref<FileAccess> r = FileAccess::open_compressed(path("oc.bin"), FileAccess::READ, FileAccess::COMPRESSION_FASTLZ, &err);
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(r->get_as_utf8_string(), String("hello compressed world"));

	// A file with another magic does not open this way.
	write_file("other.bin", "x");
	EXPECT_TRUE(FileAccess::open_compressed(path("other.bin"), FileAccess::READ, FileAccess::COMPRESSION_ZSTD, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);

	ErrorCapture capture;
	EXPECT_TRUE(FileAccess::open_compressed(path("oc.bin"), FileAccess::READ_WRITE, FileAccess::COMPRESSION_FASTLZ, &err).is_null());
	EXPECT_EQ(err, ERR_UNAVAILABLE);
	EXPECT_EQ(FileAccess::get_open_error(), ERR_UNAVAILABLE);
}
