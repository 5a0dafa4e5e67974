#include "core/io/pck_packer.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const char *ZERO_KEY = "0000000000000000000000000000000000000000000000000000000000000000";

Vector<uint8_t> bytes_of(const std::string &p_text) {
	Vector<uint8_t> out;
	for (char c : p_text) {
		out.push_back((uint8_t)c);
	}
	return out;
}

std::string read_all(const Ref<FileAccess> &p_file) {
	std::string out(p_file->get_length(), '\0');
	if (!out.empty()) {
		p_file->get_buffer((uint8_t *)out.data(), out.size());
	}
	return out;
}

uint32_t u32_at(const std::string &p_bytes, size_t p_pos) {
	uint32_t v = 0;
	memcpy(&v, p_bytes.data() + p_pos, 4);
	return v;
}

uint64_t u64_at(const std::string &p_bytes, size_t p_pos) {
	uint64_t v = 0;
	memcpy(&v, p_bytes.data() + p_pos, 8);
	return v;
}

// Builds pack bytes by hand, for the layouts the packer never writes.
struct PackBuilder {
	std::string out;

	void u32(uint32_t p_v) { out.append((const char *)&p_v, 4); }
	void u64(uint64_t p_v) { out.append((const char *)&p_v, 8); }
	void raw(const std::string &p_bytes) { out += p_bytes; }

	void entry(const std::string &p_path, uint64_t p_offset, uint64_t p_size, uint32_t p_flags, uint32_t p_path_len = 0) {
		const uint32_t len = p_path_len ? p_path_len : (uint32_t)p_path.size();
		u32(len);
		std::string path = p_path;
		path.resize(len, '\0');
		raw(path);
		u64(p_offset);
		u64(p_size);
		raw(std::string(16, '\0'));
		u32(p_flags);
	}
};

class PackTest : public FileSystemFixture {
protected:
	PackRegistry *registry = nullptr;

	void SetUp() override {
		FileSystemFixture::SetUp();
		registry = memnew(PackRegistry);
	}

	void TearDown() override {
		memdelete(registry);
		FileAccessEncrypted::release_iv_generator();
		FileSystemFixture::TearDown();
	}

	// A pack with two files written through the packer.
	void write_two_file_pack(const std::string &p_relative) {
		Ref<PCKPacker> packer;
		packer.instantiate();
		ASSERT_EQ(packer->pck_start(path(p_relative)), OK);
		ASSERT_EQ(packer->add_file_from_buffer("res://icons/a.png", bytes_of("hello")), OK);
		write_bytes("src/b.txt", "second file");
		ASSERT_EQ(packer->add_file("b.txt", path("src/b.txt")), OK);
		ASSERT_EQ(packer->flush(), OK);
	}
};

TEST_F(PackTest, WrittenLayoutHasAlignedBlocksAndPaddedPaths) {
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(path("game.pck")), OK);
	ASSERT_EQ(packer->add_file_from_buffer("res://dir/a.png", bytes_of("12345")), OK);
	ASSERT_EQ(packer->add_file_from_buffer("b", bytes_of("xy")), OK);
	ASSERT_EQ(packer->add_file_removal("res://gone.txt"), OK);
	ASSERT_EQ(packer->flush(), OK);

	const std::string pck = read_bytes("game.pck");
	EXPECT_EQ(pck.substr(0, 4), "NRPC");
	EXPECT_EQ(u32_at(pck, 4), 4u);
	EXPECT_EQ(u32_at(pck, 8), 4u);
	EXPECT_EQ(u32_at(pck, 12), 7u);
	EXPECT_EQ(u32_at(pck, 16), 2u);
	EXPECT_EQ(u32_at(pck, 20), (uint32_t)PACK_FLAG_RELATIVE_BASE);
	EXPECT_EQ(u64_at(pck, 24), 128u);
	EXPECT_EQ(pck.substr(40, 88), std::string(88, '\0'));
	EXPECT_EQ(pck.substr(128, 5), "12345");
	EXPECT_EQ(pck.substr(133, 27), std::string(27, '\0'));
	EXPECT_EQ(pck.substr(160, 2), "xy");

	const uint64_t dir = u64_at(pck, 32);
	EXPECT_EQ(dir, 192u);
	EXPECT_EQ(u32_at(pck, dir), 3u);
	size_t pos = dir + 4;
	EXPECT_EQ(u32_at(pck, pos), 12u);
	EXPECT_EQ(pck.substr(pos + 4, 12), std::string("dir/a.png\0\0\0", 12));
	pos += 16;
	EXPECT_EQ(u64_at(pck, pos), 0u);
	EXPECT_EQ(u64_at(pck, pos + 8), 5u);
	unsigned char md5[16];
	CryptoCore::md5((const uint8_t *)"12345", 5, md5);
	EXPECT_EQ(pck.substr(pos + 16, 16), std::string((const char *)md5, 16));
	EXPECT_EQ(u32_at(pck, pos + 32), 0u);
	pos += 36;
	EXPECT_EQ(u32_at(pck, pos), 4u);
	EXPECT_EQ(pck.substr(pos + 4, 4), std::string("b\0\0\0", 4));
	EXPECT_EQ(u64_at(pck, pos + 8), 32u);
	pos += 8 + 36;
	EXPECT_EQ(u32_at(pck, pos), 8u);
	EXPECT_EQ(pck.substr(pos + 4, 8), "gone.txt");
	pos += 12;
	// The removal's offset is where the writer stood when it was added.
	EXPECT_EQ(u64_at(pck, pos), 64u);
	EXPECT_EQ(u64_at(pck, pos + 8), 0u);
	EXPECT_EQ(pck.substr(pos + 16, 16), std::string(16, '\0'));
	EXPECT_EQ(u32_at(pck, pos + 32), (uint32_t)ENTRY_FLAG_REMOVAL);
	EXPECT_EQ(pck.size(), pos + 36);
}

TEST_F(PackTest, AlignmentOneLeavesNoGaps) {
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(path("one.pck"), 1), OK);
	ASSERT_EQ(packer->add_file_from_buffer("a", bytes_of("abc")), OK);
	ASSERT_EQ(packer->flush(), OK);
	const std::string pck = read_bytes("one.pck");
	EXPECT_EQ(u64_at(pck, 24), 104u);
	EXPECT_EQ(pck.substr(104, 3), "abc");
	EXPECT_EQ(u64_at(pck, 32), 107u);
	EXPECT_EQ(u32_at(pck, 107), 1u);
}

TEST_F(PackTest, StartAndCallOrderChecks) {
	ErrorCapture capture;
	Ref<PCKPacker> packer;
	packer.instantiate();

	const std::string key_condition = "Condition \"(p_key.is_empty() || !p_key.is_valid_hex_number(false) || p_key.length() != 64)\" is true. Returning: ERR_CANT_CREATE";
	const std::string bad_keys[] = { std::string(63, '0'), std::string(65, '0'), "", std::string(63, '0') + "g" };
	for (const std::string &key : bad_keys) {
		capture.clear();
		EXPECT_EQ(packer->pck_start(path("k.pck"), 32, to_engine(key)), ERR_CANT_CREATE) << key;
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, key_condition);
		EXPECT_EQ(capture.reports()[0].message, "Invalid Encryption Key (must be 64 characters long).");
	}
	EXPECT_FALSE(exists("k.pck"));

	for (int alignment : { 0, -1 }) {
		capture.clear();
		EXPECT_EQ(packer->pck_start(path("k.pck"), alignment, ZERO_KEY), ERR_CANT_CREATE);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"p_alignment <= 0\" is true. Returning: ERR_CANT_CREATE");
		EXPECT_EQ(capture.reports()[0].message, "Invalid alignment, must be greater then 0.");
	}

	capture.clear();
	EXPECT_EQ(packer->pck_start(path("missing/dir/k.pck")), ERR_CANT_CREATE);
	ASSERT_FALSE(capture.reports().empty());
	EXPECT_EQ(capture.reports().back().error, "Condition \"file.is_null()\" is true. Returning: ERR_CANT_CREATE");
	EXPECT_EQ(capture.reports().back().message, "Can't open file to write: '" + to_std(path("missing/dir/k.pck")) + "'.");

	capture.clear();
	EXPECT_EQ(packer->add_file("a", path("src.txt")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(packer->add_file_from_buffer("a", bytes_of("x")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(packer->add_file_removal("a"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(packer->flush(), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.reports().size(), 4u);
	for (const ErrorCapture::Report &report : capture.reports()) {
		EXPECT_EQ(report.error, "Condition \"file.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
		EXPECT_EQ(report.message, "File must be opened before use.");
	}

	capture.clear();
	ASSERT_EQ(packer->pck_start(path("ok.pck")), OK);
	EXPECT_EQ(packer->add_file("a", path("no_such_source.txt")), ERR_FILE_CANT_OPEN);
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_EQ(packer->flush(), OK);
	EXPECT_EQ(packer->add_file_from_buffer("a", bytes_of("x")), ERR_INVALID_PARAMETER);
	// The empty pack's directory holds only its count.
	const std::string pck = read_bytes("ok.pck");
	EXPECT_EQ(u32_at(pck, u64_at(pck, 32)), 0u);
	EXPECT_EQ(pck.size(), u64_at(pck, 32) + 4);
}

TEST_F(PackTest, VerboseFlushPrintsProgress) {
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(path("v.pck")), OK);
	write_bytes("src/s.txt", "s");
	ASSERT_EQ(packer->add_file("res://a.txt", path("src/s.txt")), OK);
	ASSERT_EQ(packer->add_file_from_buffer("b.txt", bytes_of("b")), OK);
	ASSERT_EQ(packer->add_file_removal("c.txt"), OK);

	ErrorCapture capture;
	ASSERT_EQ(packer->flush(true), OK);
	std::vector<std::string> lines;
	for (const ErrorCapture::Printed &printed : capture.printed()) {
		if (printed.text.find("PCKPacker flush") != std::string::npos) {
			lines.push_back(printed.text);
		}
	}
	ASSERT_EQ(lines.size(), 3u);
	EXPECT_EQ(lines[0].substr(0, lines[0].find('\n')), "[1/3 - 33%] PCKPacker flush: " + to_std(path("src/s.txt")) + " -> a.txt");
	EXPECT_EQ(lines[1].substr(0, lines[1].find('\n')), "[2/3 - 66%] PCKPacker flush: <PackedByteArray> -> b.txt");
	EXPECT_EQ(lines[2].substr(0, lines[2].find('\n')), "[3/3 - 100%] PCKPacker flush:  -> c.txt");
}

TEST_F(PackTest, MountedPackServesResPaths) {
	write_two_file_pack("game.pck");
	ASSERT_EQ(registry->mount_pack(path("game.pck")), OK);

	EXPECT_TRUE(registry->has_file("res://icons/a.png"));
	EXPECT_TRUE(registry->has_file("res://icons//a.png"));
	EXPECT_TRUE(registry->has_file("icons/a.png"));
	EXPECT_TRUE(FileAccess::exists("res://b.txt"));
	EXPECT_FALSE(FileAccess::exists("res://c.txt"));

	Error err = FAILED;
	Ref<FileAccess> fa = FileAccess::open("res://icons/a.png", FileAccess::READ, &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(fa.is_valid());
	EXPECT_TRUE(fa->is_class("FileAccessPack"));
	EXPECT_EQ(fa->get_path(), "res://icons/a.png");
	EXPECT_EQ(read_all(fa), "hello");
	EXPECT_EQ(to_std(FileAccess::get_file_as_string("res://b.txt")), "second file");

	unsigned char md5[16];
	CryptoCore::md5((const uint8_t *)"hello", 5, md5);
	ASSERT_NE(registry->find_md5("res://icons/a.png"), nullptr);
	EXPECT_EQ(memcmp(registry->find_md5("res://icons/a.png"), md5, 16), 0);

	HashSet<String> paths = registry->list_file_paths();
	EXPECT_EQ(paths.size(), 2u);
	EXPECT_TRUE(paths.has("icons/a.png"));
	EXPECT_TRUE(paths.has("b.txt"));

	// Writing never goes to a pack.
	Ref<FileAccess> w = FileAccess::open("res://b.txt", FileAccess::WRITE);
	ASSERT_TRUE(w.is_valid());
	EXPECT_FALSE(w->is_class("FileAccessPack"));
}

TEST_F(PackTest, LaterPacksReplaceOnlyWhenAsked) {
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(path("a.pck")), OK);
	packer->add_file_from_buffer("res://a.png", bytes_of("first"));
	packer->add_file_from_buffer("res://sub/k.png", bytes_of("keep"));
	ASSERT_EQ(packer->flush(), OK);
	ASSERT_EQ(packer->pck_start(path("b.pck")), OK);
	packer->add_file_from_buffer("a.png", bytes_of("second"));
	ASSERT_EQ(packer->flush(), OK);
	ASSERT_EQ(packer->pck_start(path("c.pck")), OK);
	packer->add_file_removal("sub/k.png");
	ASSERT_EQ(packer->flush(), OK);

	ASSERT_EQ(registry->mount_pack(path("a.pck")), OK);
	ASSERT_EQ(registry->mount_pack(path("b.pck"), false), OK);
	EXPECT_EQ(to_std(FileAccess::get_file_as_string("res://a.png")), "first");
	ASSERT_EQ(registry->mount_pack(path("b.pck"), true), OK);
	EXPECT_EQ(to_std(FileAccess::get_file_as_string("res://a.png")), "second");

	// Removal applies whatever replace_files says; the folder node stays.
	ASSERT_EQ(registry->mount_pack(path("c.pck"), false), OK);
	EXPECT_FALSE(registry->has_file("res://sub/k.png"));
	Ref<DirAccessPack> da;
	da.instantiate();
	EXPECT_TRUE(da->dir_exists("res://sub"));
	EXPECT_FALSE(da->file_exists("res://sub/k.png"));

	EXPECT_EQ(registry->mount_pack(path("no_such.pck")), ERR_FILE_UNRECOGNIZED);
	write_bytes("not_a_pack.bin", "this is plainly not a pack file at all");
	ErrorCapture capture;
	EXPECT_EQ(registry->mount_pack(path("not_a_pack.bin")), ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(PackTest, EncryptedFilesAndDirectory) {
	std::string key_text;
	Vector<uint8_t> key;
	for (int i = 0; i < 32; i++) {
		const uint8_t b = (uint8_t)(i * 7 + 3);
		key.push_back(b);
		const char *hex = "0123456789ABCDEF";
		key_text += hex[b >> 4];
		key_text += hex[b & 15];
	}

	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(path("enc.pck"), 32, to_engine(key_text), true), OK);
	ASSERT_EQ(packer->add_file_from_buffer("secret.txt", bytes_of("top secret content"), true), OK);
	ASSERT_EQ(packer->flush(), OK);

	const std::string pck = read_bytes("enc.pck");
	EXPECT_EQ(u32_at(pck, 20), (uint32_t)(PACK_FLAG_RELATIVE_BASE | PACK_FLAG_DIR_ENCRYPTED));
	EXPECT_EQ(u32_at(pck, u64_at(pck, 32)), 1u);
	EXPECT_EQ(pck.find("secret.txt"), std::string::npos);
	EXPECT_EQ(pck.find("top secret"), std::string::npos);

	ErrorCapture capture;
	Vector<uint8_t> short_key = key;
	short_key.resize(16);
	EXPECT_EQ(registry->mount_pack(path("enc.pck"), true, 0, short_key), ERR_FILE_UNRECOGNIZED);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_decryption_key.size() != 32\" is true. Returning: false");
	EXPECT_EQ(capture.reports()[0].message, "Decryption key must be 256-bit.");
	EXPECT_FALSE(registry->has_file("secret.txt"));

	ASSERT_EQ(registry->mount_pack(path("enc.pck"), true, 0, key), OK);
	ASSERT_TRUE(registry->has_file("res://secret.txt"));

	// The registry opens entries with the built-in (all-zero) key, which is
	// not this pack's key: the access is refused, not served garbled.
	capture.clear();
	Error err = OK;
	EXPECT_TRUE(FileAccess::open("res://secret.txt", FileAccess::READ, &err).is_null());
	EXPECT_NE(err, OK);

	// Opened with the pack's own key, the content decrypts.
	PackedFileEntry entry;
	entry.pack = path("enc.pck");
	entry.encrypted = true;
	entry.size = 18;
	entry.offset = 128;
	FileAccessPack direct("res://secret.txt", entry, key);
	ASSERT_TRUE(direct.is_open());
	char buf[18];
	EXPECT_EQ(direct.get_buffer((uint8_t *)buf, 18), 18u);
	EXPECT_EQ(std::string(buf, 18), "top secret content");

	capture.clear();
	FileAccessPack wrong_size("res://secret.txt", entry, short_key);
	EXPECT_FALSE(wrong_size.is_open());
	ASSERT_FALSE(capture.reports().empty());
	EXPECT_EQ(capture.reports().back().message, "Decryption key must be 256-bit.");
}

TEST_F(PackTest, ZeroKeyPackMountsWithEmptyKey) {
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(path("z.pck"), 32, ZERO_KEY, true), OK);
	ASSERT_EQ(packer->add_file_from_buffer("z.txt", bytes_of("zero key"), true), OK);
	ASSERT_EQ(packer->flush(), OK);
	ASSERT_EQ(registry->mount_pack(path("z.pck")), OK);
	EXPECT_EQ(to_std(FileAccess::get_file_as_string("res://z.txt")), "zero key");
}

TEST_F(PackTest, ReaderHeaderVariants) {
	ErrorCapture capture;

	// Version 2 without the relative-base flag, inside a larger file: the
	// file base is absolute.
	{
		PackBuilder b;
		b.raw("PADDING!");
		b.u32(PACK_HEADER_MAGIC);
		b.u32(2);
		b.u32(4);
		b.u32(7);
		b.u32(9);
		b.u32(0);
		b.u64(200);
		for (int i = 0; i < 16; i++) {
			b.u32(0);
		}
		b.u32(1);
		b.entry("a.png", 4, 3, 0, 8);
		b.out.resize(204, '\0');
		b.raw("abc");
		write_bytes("v2.bin", b.out);
		ASSERT_EQ(registry->mount_pack(path("v2.bin"), true, 8), OK);
		ASSERT_TRUE(registry->has_file("res://a.png"));
		EXPECT_EQ(to_std(FileAccess::get_file_as_string("res://a.png")), "abc");
	}

	// Newer engines and unknown versions are refused.
	struct Case {
		uint32_t version, major, minor, patch;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ 4, 4, 8, 0, "Condition \"ver_major > 4 || (ver_major == 4 && ver_minor > 7)\" is true. Returning: false", "Pack created with a newer version of the engine: 4.8.0." },
		{ 4, 5, 0, 0, "Condition \"ver_major > 4 || (ver_major == 4 && ver_minor > 7)\" is true. Returning: false", "Pack created with a newer version of the engine: 5.0.0." },
		{ 5, 4, 7, 0, "Condition \"version != 4 && version != 3 && version != 2\" is true. Returning: false", "Pack version unsupported: 5." },
		{ 4, 4, 7, 9, nullptr, nullptr },
	};
	for (const Case &c : cases) {
		PackBuilder b;
		b.u32(PACK_HEADER_MAGIC);
		b.u32(c.version);
		b.u32(c.major);
		b.u32(c.minor);
		b.u32(c.patch);
		b.u32(PACK_FLAG_RELATIVE_BASE);
		b.u64(104);
		b.u64(104);
		for (int i = 0; i < 16; i++) {
			b.u32(0);
		}
		// A count of 0x80000000 reads as negative: no entries.
		b.u32(0x80000000u);
		write_bytes("ver.pck", b.out);
		capture.clear();
		const Error err = registry->mount_pack(path("ver.pck"));
		if (c.error) {
			EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
			ASSERT_EQ(capture.reports().size(), 1u);
			EXPECT_EQ(capture.reports()[0].error, c.error);
			EXPECT_EQ(capture.reports()[0].message, c.message);
			EXPECT_EQ(capture.reports()[0].function, "try_open_pack");
		} else {
			EXPECT_EQ(err, OK);
			EXPECT_TRUE(capture.reports().empty());
		}
	}

	// No magic at a non-zero offset.
	capture.clear();
	EXPECT_EQ(registry->mount_pack(path("ver.pck"), true, 4), ERR_FILE_UNRECOGNIZED);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: false");
	EXPECT_EQ(capture.reports()[0].message, "Loading self-contained executable with offset not supported.");
}

TEST_F(PackTest, EmbeddedPackFoundThroughTrailer) {
	write_two_file_pack("inner.pck");
	const std::string pack = read_bytes("inner.pck");
	std::string exe = std::string(1000, 'x') + pack;
	const uint64_t d = pack.size();
	exe.append((const char *)&d, 8);
	exe += "NRPC";
	write_bytes("game.exe", exe);
	ASSERT_EQ(registry->mount_pack(path("game.exe")), OK);
	EXPECT_EQ(to_std(FileAccess::get_file_as_string("res://icons/a.png")), "hello");

	// A trailer whose length points where there is no magic: not a pack.
	std::string bad = std::string(1000, 'x') + pack;
	const uint64_t wrong = d + 3;
	bad.append((const char *)&wrong, 8);
	bad += "NRPC";
	write_bytes("bad.exe", bad);
	ErrorCapture capture;
	EXPECT_EQ(registry->mount_pack(path("bad.exe")), ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(PackTest, DamagedDirectoryRegistersNothing) {
	PackBuilder b;
	b.u32(PACK_HEADER_MAGIC);
	b.u32(4);
	b.u32(4);
	b.u32(7);
	b.u32(0);
	b.u32(PACK_FLAG_RELATIVE_BASE);
	b.u64(104);
	b.u64(104);
	for (int i = 0; i < 16; i++) {
		b.u32(0);
	}
	b.u32(2);
	b.entry("ok.txt", 0, 0, 0, 8);
	b.u32(0x7FFFFFF0u); // a path length far beyond the file
	write_bytes("damaged.pck", b.out);
	ErrorCapture capture;
	EXPECT_EQ(registry->mount_pack(path("damaged.pck")), ERR_FILE_UNRECOGNIZED);
	EXPECT_FALSE(registry->has_file("ok.txt"));
	EXPECT_EQ(capture.reports().size(), 1u);
}

TEST_F(PackTest, SparsePackReadsDataFilesBesideThePack) {
	for (bool salted : { false, true }) {
		const std::string salt = "0123456789abcdef0123456789abcdef";
		PackBuilder b;
		b.u32(PACK_HEADER_MAGIC);
		b.u32(4);
		b.u32(4);
		b.u32(7);
		b.u32(0);
		b.u32(PACK_FLAG_RELATIVE_BASE | PACK_FLAG_SPARSE | (salted ? PACK_FLAG_DIR_ENCRYPTED : 0));
		b.u64(104);
		b.u64(104);
		b.raw(salted ? salt : std::string(32, '\0'));
		for (int i = 0; i < 8; i++) {
			b.u32(0);
		}
		if (salted) {
			// The entries of a salted pack sit in an encrypted container.
			b.u32(1);
			write_bytes("sparse/s.pck", b.out);
			Ref<FileAccess> f = FileAccess::open(path("sparse/s.pck"), FileAccess::READ_WRITE);
			ASSERT_TRUE(f.is_valid());
			f->seek_end();
			Ref<FileAccessEncrypted> fae;
			fae.instantiate();
			Vector<uint8_t> zero_key;
			zero_key.resize(32);
			zero_key.fill(0);
			ASSERT_EQ(fae->open_and_parse(f, zero_key, FileAccessEncrypted::WRITE_ENCRYPT, false, Vector<uint8_t>()), OK);
			PackBuilder e;
			e.entry("a/b.png", 999, 4, 0, 8);
			fae->store_buffer((const uint8_t *)e.out.data(), e.out.size());
			fae.unref();
			f.unref();
			const std::string name = to_std(String("res://a/b.png" + to_engine(salt)).sha256_text());
			write_bytes("sparse/" + name, "SALT");
		} else {
			b.u32(1);
			b.entry("a/b.png", 999, 4, 0, 8);
			write_bytes("sparse/s.pck", b.out);
			write_bytes("sparse/a/b.png", "DATA");
		}
		registry->clear();
		ASSERT_EQ(registry->mount_pack(path("sparse/s.pck")), OK);
		EXPECT_EQ(to_std(FileAccess::get_file_as_string("res://a/b.png")), salted ? "SALT" : "DATA");
	}
}

TEST_F(PackTest, PackAccessReadsStopAtTheEntryEnd) {
	std::string content;
	for (int i = 0; i < 100; i++) {
		content.push_back((char)i);
	}
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(path("r.pck")), OK);
	packer->add_file_from_buffer("r.bin", bytes_of(content));
	packer->add_file_from_buffer("after.bin", bytes_of("ZZZZZZZZZZ"));
	ASSERT_EQ(packer->flush(), OK);
	ASSERT_EQ(registry->mount_pack(path("r.pck")), OK);

	Ref<FileAccess> fa = FileAccess::open("res://r.bin", FileAccess::READ);
	ASSERT_TRUE(fa.is_valid());
	uint8_t buf[16] = {};
	fa->seek(95);
	EXPECT_EQ(fa->get_buffer(buf, 10), 5u);
	EXPECT_EQ(buf[4], 99);
	EXPECT_TRUE(fa->eof_reached());
	EXPECT_EQ(fa->get_error(), ERR_FILE_EOF);
	EXPECT_EQ(fa->get_buffer(buf, 10), 0u);

	fa->seek(90);
	EXPECT_FALSE(fa->eof_reached());
	EXPECT_EQ(fa->get_buffer(buf, 10), 10u);
	EXPECT_FALSE(fa->eof_reached());
	EXPECT_EQ(fa->get_buffer(buf, 1), 0u);
	EXPECT_TRUE(fa->eof_reached());

	fa->seek(101);
	EXPECT_TRUE(fa->eof_reached());
	EXPECT_EQ(fa->get_position(), 101u);
	EXPECT_EQ(fa->get_buffer(buf, 1), 0u);
	fa->seek(100);
	EXPECT_FALSE(fa->eof_reached());
	fa->seek_end(-10);
	EXPECT_EQ(fa->get_position(), 90u);
	EXPECT_EQ(fa->get_8(), 90);

	ErrorCapture capture;
	EXPECT_EQ(fa->get_buffer(nullptr, 0), 0u);
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_EQ(fa->get_buffer(nullptr, 5), (uint64_t)-1);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"!p_dst && p_length > 0\" is true. Returning: -1");

	capture.clear();
	EXPECT_FALSE(fa->store_8(1));
	fa->flush();
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: false");
	EXPECT_EQ(capture.reports()[1].error, "Method/function failed.");
	EXPECT_EQ(fa->resize(5), ERR_UNAVAILABLE);

	fa->close();
	EXPECT_FALSE(fa->is_open());
	capture.clear();
	fa->seek(0);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"f.is_null()\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "File must be opened before use.");
}

TEST_F(PackTest, MissingPackFileLeavesAccessClosed) {
	PackedFileEntry entry;
	entry.pack = path("gone.pck");
	entry.size = 4;
	ErrorCapture capture;
	FileAccessPack fa("res://x.bin", entry, Vector<uint8_t>());
	EXPECT_FALSE(fa.is_open());
	ASSERT_FALSE(capture.reports().empty());
	EXPECT_EQ(capture.reports().back().error, "Condition \"err != OK\" is true.");
	EXPECT_EQ(capture.reports().back().message, "Can't open pack-referenced file \"res://x.bin\" from pack \"" + to_std(path("gone.pck")) + "\" due to error \"" + error_names[ERR_FILE_NOT_FOUND] + "\".");
}

TEST_F(PackTest, DirectoryAccessWalksTheTree) {
	static const uint8_t md5[16] = {};
	for (const char *p : { "b/one.txt", "a/x.png", "x", "y" }) {
		registry->register_file(path("p.pck"), p, 0, 0, md5, nullptr, false);
	}

	Ref<DirAccessPack> da;
	da.instantiate();
	EXPECT_EQ(da->get_current_dir(), "res://");
	ASSERT_EQ(da->list_dir_begin(), OK);
	std::vector<std::pair<std::string, bool>> listed;
	for (String name = da->get_next(); !name.is_empty(); name = da->get_next()) {
		listed.emplace_back(to_std(name), da->current_is_dir());
	}
	const std::vector<std::pair<std::string, bool>> expected = { { "b", true }, { "a", true }, { "x", false }, { "y", false } };
	EXPECT_EQ(listed, expected);
	EXPECT_EQ(da->get_next(), "");

	EXPECT_EQ(da->change_dir("res://a"), OK);
	EXPECT_EQ(da->get_current_dir(), "res://a");
	EXPECT_TRUE(da->file_exists("x.png"));
	EXPECT_TRUE(da->file_exists("res://a/x.png"));
	EXPECT_FALSE(da->file_exists("res://b/x.png"));
	EXPECT_EQ(da->change_dir(".."), OK);
	EXPECT_EQ(da->get_current_dir(), "res://");
	EXPECT_EQ(da->change_dir(".."), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->get_current_dir(), "res://");
	EXPECT_EQ(da->change_dir("../b"), OK);
	EXPECT_EQ(da->get_current_dir(), "res://b");
	EXPECT_EQ(da->change_dir("user://b"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->get_current_dir(), "res://b");

	registry->register_file(path("p.pck"), "a/b/deep.txt", 0, 0, md5, nullptr, false);
	EXPECT_TRUE(da->dir_exists("res://a\\b"));
	EXPECT_TRUE(da->dir_exists("/a/b"));
	EXPECT_FALSE(da->dir_exists("a"));
	EXPECT_EQ(da->make_dir("new"), ERR_UNAVAILABLE);
	EXPECT_EQ(da->remove("x"), ERR_UNAVAILABLE);
	EXPECT_EQ(da->get_filesystem_type(), "PCK");
}

TEST_F(PackTest, PatchEntriesAndFolderSource) {
	static const uint8_t md5[16] = {};
	registry->register_file(path("p.pck"), "res://only_patch.png", 0, 4, md5, nullptr, false, false, false, true);
	EXPECT_FALSE(registry->has_file("res://only_patch.png"));
	EXPECT_TRUE(registry->has_patches("only_patch.png"));
	EXPECT_EQ(registry->get_patches("only_patch.png").size(), 1);
	Ref<DirAccessPack> da;
	da.instantiate();
	EXPECT_TRUE(da->file_exists("only_patch.png"));

	// A replacing registration drops the earlier patches.
	registry->register_file(path("p.pck"), "only_patch.png", 0, 4, md5, nullptr, true);
	EXPECT_FALSE(registry->has_patches("only_patch.png"));

	PackedSourceDirectory *folder = memnew(PackedSourceDirectory);
	registry->register_source(folder);
	ErrorCapture capture;
	EXPECT_FALSE(folder->try_open_pack("res://sub", false, 0, Vector<uint8_t>()));
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_FALSE(folder->try_open_pack("res://", false, 5, Vector<uint8_t>()));
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_offset != 0\" is true. Returning: false");
	EXPECT_EQ(capture.reports()[0].message, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with directories.");

	write_bytes("project/top.txt", "top");
	write_bytes("project/d/inner.txt", "inner");
	ASSERT_EQ(registry->mount_pack("res://", false), OK);
	EXPECT_TRUE(registry->has_file("res://d/inner.txt"));
	EXPECT_EQ(to_std(FileAccess::get_file_as_string("res://d/inner.txt")), "inner");
	EXPECT_TRUE(da->dir_exists("res://d"));

	registry->clear();
	EXPECT_FALSE(registry->has_file("res://top.txt"));
	EXPECT_TRUE(registry->list_file_paths().is_empty());
}

TEST_F(PackTest, MainPackProvidesTheProject) {
	Ref<PCKPacker> packer;
	packer.instantiate();
	std::filesystem::create_directories(root / "game");
	ASSERT_EQ(packer->pck_start(path("game/data.pck")), OK);
	packer->add_file_from_buffer("res://project.nivra", bytes_of("config_version=5\n[application]\nconfig/name=\"Packed\"\n"));
	packer->add_file_from_buffer("res://levels/one.txt", bytes_of("level"));
	ASSERT_EQ(packer->flush(), OK);
	// A project beside the pack must not be read in its place.
	write_bytes("game/project.nivra", "config_version=5\n[application]\nconfig/name=\"Beside\"\n");

	ErrorCapture capture;
	ASSERT_EQ(settings->setup(path("game"), path("game/data.pck"), false, true), OK);
	EXPECT_EQ(String(settings->get_setting("application/config/name")), String("Packed"));
	EXPECT_TRUE(settings->is_using_packs());
	EXPECT_TRUE(capture.reports().empty());

	// The resources folder is now listed from the registry.
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_RESOURCES);
	ASSERT_TRUE(da.is_valid());
	EXPECT_TRUE(da->is_class("DirAccessPack"));
	EXPECT_TRUE(da->dir_exists("res://levels"));

	// A pack that no source accepts is still refused.
	EXPECT_EQ(settings->setup(path("game"), path("game/project.nivra"), false, true), ERR_CANT_OPEN);
}

} // namespace
