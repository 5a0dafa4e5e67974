#include "core/io/file_access_patched.h"

#include "core/io/delta_encoding.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/io/pck_packer.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Vector<uint8_t> bytes_of(const std::string &p_text) {
	Vector<uint8_t> out;
	for (char c : p_text) {
		out.push_back((uint8_t)c);
	}
	return out;
}

std::string text_of(const Ref<FileAccess> &p_file) {
	std::string out(p_file->get_length(), '\0');
	if (!out.empty()) {
		p_file->get_buffer((uint8_t *)out.data(), out.size());
	}
	return out;
}

Vector<uint8_t> delta(const std::string &p_old, const std::string &p_new) {
	Vector<uint8_t> old_data = bytes_of(p_old);
	Vector<uint8_t> new_data = bytes_of(p_new);
	Vector<uint8_t> out;
	EXPECT_EQ(DeltaEncoding::encode_delta(old_data.span(), new_data.span(), out, 3), OK);
	return out;
}

class PatchedFile : public FileSystemFixture {
protected:
	PackRegistry *registry = nullptr;
	const std::string base_text = "the base content of the file, long enough to be worth patching";
	const std::string v1 = "the base content of the file, now patched once, long enough to be worth patching";
	const std::string v2 = "the base content of the file, now patched twice, long enough";

	void SetUp() override {
		FileSystemFixture::SetUp();
		registry = memnew(PackRegistry);

		Ref<PCKPacker> packer;
		packer.instantiate();
		ASSERT_EQ(packer->pck_start(path("base.pck")), OK);
		packer->add_file_from_buffer("res://f.txt", bytes_of(base_text));
		ASSERT_EQ(packer->flush(), OK);
		ASSERT_EQ(registry->mount_pack(path("base.pck")), OK);
	}

	void TearDown() override {
		memdelete(registry);
		FileAccessEncrypted::release_iv_generator();
		FileSystemFixture::TearDown();
	}

	// Patches are written by hand: the packer writes no patch entries.
	void write_patch_pack(const std::string &p_relative, const Vector<uint8_t> &p_patch) {
		Ref<PCKPacker> packer;
		packer.instantiate();
		ASSERT_EQ(packer->pck_start(path(p_relative)), OK);
		packer->add_file_from_buffer("res://f.txt", p_patch);
		ASSERT_EQ(packer->flush(), OK);
		// Turn the one entry into a patch entry: its flags are the last word.
		std::string pck = read_bytes(p_relative);
		pck[pck.size() - 4] = (char)ENTRY_FLAG_PATCH;
		write_bytes(p_relative, pck);
	}
};

TEST_F(PatchedFile, PatchesApplyInMountOrder) {
	write_patch_pack("p1.pck", delta(base_text, v1));
	write_patch_pack("p2.pck", delta(v1, v2));
	ASSERT_EQ(registry->mount_pack(path("p1.pck")), OK);
	ASSERT_EQ(registry->mount_pack(path("p2.pck")), OK);
	EXPECT_EQ(registry->get_patches("res://f.txt").size(), 2);

	Ref<FileAccess> fa = FileAccess::open("res://f.txt", FileAccess::READ);
	ASSERT_TRUE(fa.is_valid());
	EXPECT_TRUE(fa->is_class("FileAccessPatched"));
	EXPECT_EQ(fa->get_error(), OK);
	EXPECT_EQ(fa->get_path(), "");
	EXPECT_EQ(text_of(fa), v2);
	EXPECT_TRUE(fa->eof_reached());

	// Writes change only the in-memory result, within its length.
	fa->seek(0);
	EXPECT_TRUE(fa->store_8('T'));
	fa->seek(0);
	EXPECT_EQ(fa->get_8(), 'T');
	EXPECT_EQ(fa->resize(3), ERR_UNAVAILABLE);
	EXPECT_EQ(to_std(FileAccess::get_file_as_string("res://f.txt")), v2);
}

TEST_F(PatchedFile, FailedSecondPatchIsReportedAndSticks) {
	write_patch_pack("p1.pck", delta(base_text, v1));
	// Made against other content that it copies from almost entirely: the
	// decoder refuses it over the first patch's output.
	write_patch_pack("p2.pck", delta(v2 + "!", v2));
	ASSERT_EQ(registry->mount_pack(path("p1.pck")), OK);
	ASSERT_EQ(registry->mount_pack(path("p2.pck")), OK);

	Ref<FileAccess> fa = FileAccess::open("res://f.txt", FileAccess::READ);
	ASSERT_TRUE(fa.is_valid());
	EXPECT_EQ(fa->get_error(), OK);

	ErrorCapture capture;
	EXPECT_EQ(fa->get_length(), 0u);
	ASSERT_FALSE(capture.reports().empty());
	EXPECT_EQ(capture.reports().back().error.substr(0, 28), "Condition \"err != OK\" is tru");
	EXPECT_EQ(capture.reports().back().message, "Failed to apply delta patch (2 of 2) to \"res://f.txt\".");
	const Error failure = fa->get_error();
	EXPECT_NE(failure, OK);

	capture.clear();
	uint8_t buf[4];
	EXPECT_EQ(fa->get_buffer(buf, 4), 0u);
	EXPECT_TRUE(fa->eof_reached());
	EXPECT_EQ(fa->get_position(), 0u);
	EXPECT_FALSE(fa->store_8(1));
	// Not retried: no further reports.
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_EQ(fa->get_error(), failure);
}

TEST_F(PatchedFile, EmptyPatchCannotBeRead) {
	write_patch_pack("p0.pck", Vector<uint8_t>());
	ASSERT_EQ(registry->mount_pack(path("p0.pck")), OK);
	Ref<FileAccess> fa = FileAccess::open("res://f.txt", FileAccess::READ);
	ASSERT_TRUE(fa.is_valid());
	ErrorCapture capture;
	EXPECT_EQ(fa->get_length(), 0u);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"patch_data.is_empty()\" is true. Returning: ERR_FILE_CANT_READ");
	EXPECT_EQ(fa->get_error(), ERR_FILE_CANT_READ);
}

TEST_F(PatchedFile, ReopeningAppliesAgainAndBaseAnswersExistence) {
	write_patch_pack("p1.pck", delta(base_text, v1));
	ASSERT_EQ(registry->mount_pack(path("p1.pck")), OK);

	PackedFileEntry entry;
	entry.pack = path("base.pck");
	entry.offset = 128;
	entry.size = base_text.size();
	Ref<FileAccess> base = memnew(FileAccessPack("res://f.txt", entry, Vector<uint8_t>()));

	Ref<FileAccessPatched> fa;
	fa.instantiate();
	ASSERT_EQ(fa->open_base(base), OK);
	EXPECT_EQ(text_of(fa), v1);
	EXPECT_FALSE(fa->file_exists("res://f.txt"));

	fa->close();
	EXPECT_FALSE(fa->is_open());
	base->seek(0);
	ASSERT_EQ(fa->open_base(base), OK);
	EXPECT_EQ(text_of(fa), v1);

	// A closed base is refused.
	Ref<FileAccess> closed = memnew(FileAccessPack("res://f.txt", entry, Vector<uint8_t>()));
	closed->close();
	EXPECT_EQ(fa->open_base(closed), ERR_FILE_CANT_OPEN);
	EXPECT_EQ(fa->get_error(), ERR_FILE_CANT_OPEN);

	Ref<FileAccessPatched> empty;
	empty.instantiate();
	ErrorCapture capture;
	EXPECT_FALSE(empty->file_exists("x"));
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"old_file.is_null()\" is true. Returning: false");
}

} // namespace
