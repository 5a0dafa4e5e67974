#include "core/io/file_access_memory.h"

#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FileAccessMemoryTest : public testing::Test {
protected:
	uint8_t bytes[10] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
	Ref<FileAccessMemory> fa;

	void SetUp() override {
		fa.instantiate();
		ASSERT_EQ(fa->open_buffer(bytes, 10), OK);
	}
	void TearDown() override {
		FileAccessMemory::clear_registered_buffers();
	}
};

TEST_F(FileAccessMemoryTest, ShortReadsWarnAndStopAtTheEnd) {
	ErrorCapture capture;
	uint8_t dst[4] = {};
	EXPECT_EQ(fa->get_buffer(dst, 4), 4u);
	EXPECT_EQ(fa->get_buffer(dst, 4), 4u);
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_FALSE(fa->eof_reached());
	EXPECT_EQ(fa->get_error(), OK);

	EXPECT_EQ(fa->get_buffer(dst, 4), 2u);
	EXPECT_EQ(dst[0], 8);
	EXPECT_EQ(dst[1], 9);
	EXPECT_TRUE(fa->eof_reached());
	EXPECT_EQ(fa->get_error(), ERR_FILE_EOF);
	EXPECT_EQ(fa->get_buffer(dst, 4), 0u);

	ASSERT_EQ(capture.reports().size(), 2u);
	for (const ErrorCapture::Report &report : capture.reports()) {
		EXPECT_EQ(report.text(), "Reading less data than requested");
		EXPECT_EQ(report.type, (int)ERR_HANDLER_WARNING);
	}
}

TEST_F(FileAccessMemoryTest, SeeksInsideTheBufferOnly) {
	ErrorCapture capture;
	fa->seek(10);
	EXPECT_TRUE(fa->eof_reached());
	EXPECT_TRUE(capture.reports().empty());

	fa->seek(3);
	fa->seek(11);
	EXPECT_EQ(fa->get_position(), 3u);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_position > length\" is true.");

	fa->seek_end(-3);
	EXPECT_EQ(fa->get_position(), 7u);
	capture.clear();
	fa->seek_end(-11);
	EXPECT_EQ(fa->get_position(), 7u);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"(int64_t)length + p_position < 0\" is true.");
	fa->seek_end(1);
	EXPECT_EQ(fa->get_position(), 7u);
}

TEST_F(FileAccessMemoryTest, WritesOverwriteInPlaceAndNeverGrow) {
	ErrorCapture capture;
	fa->seek(8);
	const uint8_t src[5] = { 50, 51, 52, 53, 54 };
	EXPECT_FALSE(fa->store_buffer(src, 5));
	EXPECT_EQ(fa->get_position(), 10u);
	EXPECT_EQ(fa->get_length(), 10u);
	EXPECT_EQ(bytes[7], 7);
	EXPECT_EQ(bytes[8], 50);
	EXPECT_EQ(bytes[9], 51);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"write < p_length\" is true. Returning: false");
	EXPECT_EQ(capture.reports()[0].message, "Writing less data than requested.");

	fa->seek(0);
	EXPECT_TRUE(fa->store_buffer(src, 2));
	EXPECT_EQ(bytes[0], 50);
	EXPECT_EQ(bytes[1], 51);
	EXPECT_TRUE(fa->store_buffer(nullptr, 0));
	EXPECT_EQ(fa->resize(20), ERR_UNAVAILABLE);
}

TEST_F(FileAccessMemoryTest, NullDestinationAndUnopenedAccess) {
	ErrorCapture capture;
	EXPECT_EQ(fa->get_buffer(nullptr, 0), 0u);
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_EQ(fa->get_buffer(nullptr, 1), (uint64_t)-1);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Parameter \"p_dst\" is null.");

	capture.clear();
	Ref<FileAccessMemory> closed;
	closed.instantiate();
	uint8_t dst[2];
	EXPECT_FALSE(closed->is_open());
	EXPECT_EQ(closed->get_buffer(dst, 2), (uint64_t)-1);
	EXPECT_EQ(closed->get_position(), 0u);
	EXPECT_EQ(closed->get_length(), 0u);
	EXPECT_TRUE(closed->eof_reached());
	ASSERT_EQ(capture.reports().size(), 3u);
	for (const ErrorCapture::Report &report : capture.reports()) {
		EXPECT_EQ(report.error, "Parameter \"data\" is null.");
	}
}

TEST_F(FileAccessMemoryTest, CloseKeepsThePosition) {
	uint8_t dst[3] = {};
	fa->get_buffer(dst, 3);
	fa->close();
	EXPECT_TRUE(fa->is_open());
	EXPECT_EQ(fa->get_buffer(dst, 3), 3u);
	EXPECT_EQ(dst[0], 3);
}

class FileAccessMemoryRegistry : public FileSystemFixture {
protected:
	void TearDown() override {
		FileAccessMemory::clear_registered_buffers();
		FileSystemFixture::TearDown();
	}

};

TEST_F(FileAccessMemoryRegistry, OpensRegisteredBuffersByName) {
	ErrorCapture capture;
	Ref<FileAccess> fa = FileAccessMemory::create();
	EXPECT_EQ(fa->reopen("res://data.bin", FileAccess::READ), ERR_FILE_NOT_FOUND);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Parameter \"files\" is null.");

	Vector<uint8_t> data;
	for (uint8_t i = 0; i < 6; i++) {
		data.push_back(i * 2);
	}
	FileAccessMemory::register_buffer("res://data.bin", data);

	// Registered under the globalised name: found by the absolute path.
	capture.clear();
	Ref<FileAccess> by_path = FileAccessMemory::create();
	ASSERT_EQ(by_path->reopen(path("project/data.bin"), FileAccess::READ), OK);
	EXPECT_EQ(by_path->get_length(), 6u);
	EXPECT_EQ(by_path->get_8(), 0);
	EXPECT_EQ(by_path->get_8(), 2);
	EXPECT_TRUE(by_path->file_exists(path("project/data.bin")));
	EXPECT_FALSE(by_path->file_exists(path("project/other.bin")));

	// Writes go to the registered bytes, not to the caller's vector.
	by_path->seek(0);
	by_path->store_8(99);
	Ref<FileAccess> again = FileAccessMemory::create();
	ASSERT_EQ(again->reopen(path("project/data.bin"), FileAccess::READ), OK);
	EXPECT_EQ(again->get_8(), 99);
	EXPECT_EQ(data[0], 0);
	EXPECT_TRUE(capture.reports().empty());

	EXPECT_EQ(again->reopen("missing.bin", FileAccess::READ), ERR_FILE_NOT_FOUND);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"!E\" is true. Returning: ERR_FILE_NOT_FOUND");
	EXPECT_EQ(capture.reports()[0].message, "Can't find file 'missing.bin'.");
}

} // namespace
