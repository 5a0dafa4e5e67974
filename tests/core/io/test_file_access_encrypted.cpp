#include "core/io/file_access_encrypted.h"

#include "core/crypto/crypto_core.h"
#include "core/io/config_file.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class EncryptedFile : public FileSystemFixture {
protected:
	void TearDown() override {
		FileAccessEncrypted::release_iv_generator();
		FileSystemFixture::TearDown();
	}

	static Vector<uint8_t> key_of(uint8_t p_seed, int p_size = 32) {
		Vector<uint8_t> key;
		for (int i = 0; i < p_size; i++) {
			key.push_back((uint8_t)(p_seed + i * 7));
		}
		return key;
	}

	static std::string content_of(size_t p_size) {
		std::string text;
		for (size_t i = 0; i < p_size; i++) {
			text.push_back((char)('a' + i * 13 % 26));
		}
		return text;
	}

	// Writes p_content encrypted to p_relative; OK or the open's error.
	Error write_encrypted(const std::string &p_relative, const std::string &p_content, const Vector<uint8_t> &p_key, bool p_magic = true, const Vector<uint8_t> &p_iv = Vector<uint8_t>()) {
		Ref<FileAccess> base = FileAccess::open(path(p_relative), FileAccess::WRITE);
		EXPECT_TRUE(base.is_valid());
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		const Error err = fae->open_and_parse(base, p_key, FileAccessEncrypted::WRITE_ENCRYPT, p_magic, p_iv);
		if (err == OK) {
			EXPECT_TRUE(fae->store_buffer((const uint8_t *)p_content.data(), p_content.size()));
			fae->close();
		}
		return err;
	}

	// Opens p_relative for decrypting; the error of open_and_parse.
	Error open_encrypted(const std::string &p_relative, const Vector<uint8_t> &p_key, Ref<FileAccessEncrypted> &r_fae, bool p_magic = true) {
		Ref<FileAccess> base = FileAccess::open(path(p_relative), FileAccess::READ);
		EXPECT_TRUE(base.is_valid());
		r_fae.instantiate();
		return r_fae->open_and_parse(base, p_key, FileAccessEncrypted::READ_DECRYPT, p_magic, Vector<uint8_t>());
	}

	static std::string read_all(const Ref<FileAccess> &p_file) {
		std::string out(p_file->get_length(), '\0');
		if (!out.empty()) {
			EXPECT_EQ(p_file->get_buffer((uint8_t *)out.data(), out.size()), out.size());
		}
		return out;
	}

	static uint64_t le64(const std::string &p_bytes, size_t p_at) {
		uint64_t v = 0;
		for (int i = 7; i >= 0; i--) {
			v = (v << 8) | (uint8_t)p_bytes[p_at + i];
		}
		return v;
	}
};

std::string md5_raw(const std::string &p_data) {
	unsigned char hash[16];
	CryptoCore::md5((const uint8_t *)p_data.data(), p_data.size(), hash);
	return std::string((const char *)hash, 16);
}

} // namespace

TEST_F(EncryptedFile, LayoutWithGivenIvMatchesTheFormat) {
	const Vector<uint8_t> key = key_of(3);
	Vector<uint8_t> iv;
	for (int i = 0; i < 16; i++) {
		iv.push_back((uint8_t)(200 + i));
	}
	const std::string content = content_of(21);
	ASSERT_EQ(write_encrypted("f.bin", content, key, true, iv), OK);

	const std::string raw = read_bytes("f.bin");
	ASSERT_EQ(raw.size(), 44u + 32u);
	EXPECT_EQ(raw.substr(0, 4), "NREC");
	EXPECT_EQ(raw.substr(4, 16), md5_raw(content));
	EXPECT_EQ(le64(raw, 20), 21u);
	EXPECT_EQ(raw.substr(28, 16), std::string((const char *)iv.ptr(), 16));

	// The content padded with zeros and run through AES-256-CFB128.
	std::string expected = content + std::string(11, '\0');
	CryptoCore::AESCipher cipher;
	ASSERT_EQ(cipher.set_encryption_key(key.ptr(), 256), OK);
	uint8_t running_iv[16];
	memcpy(running_iv, iv.ptr(), 16);
	ASSERT_EQ(cipher.cfb_encrypt(expected.size(), running_iv, (const uint8_t *)expected.data(), (uint8_t *)expected.data()), OK);
	EXPECT_EQ(raw.substr(44), expected);

	// Without the magic everything moves four bytes forward.
	ASSERT_EQ(write_encrypted("g.bin", content, key, false, iv), OK);
	EXPECT_EQ(read_bytes("g.bin"), raw.substr(4));
	Ref<FileAccessEncrypted> fae;
	ASSERT_EQ(open_encrypted("g.bin", key, fae, false), OK);
	EXPECT_EQ(read_all(fae), content);
}

TEST_F(EncryptedFile, RoundTripsAcrossBlockSizes) {
	const Vector<uint8_t> key = key_of(9);
	struct Case {
		size_t size;
		size_t file_size;
	};
	for (const Case &c : { Case{ 0, 44 }, Case{ 1, 60 }, Case{ 16, 60 }, Case{ 17, 76 }, Case{ 1000, 44 + 1008 } }) {
		SCOPED_TRACE(c.size);
		const std::string content = content_of(c.size);
		ASSERT_EQ(write_encrypted("f.bin", content, key), OK);
		EXPECT_EQ(read_bytes("f.bin").size(), c.file_size);

		Ref<FileAccessEncrypted> fae;
		ASSERT_EQ(open_encrypted("f.bin", key, fae), OK);
		EXPECT_TRUE(fae->is_open());
		EXPECT_EQ(fae->get_path_absolute(), path("f.bin"));
		EXPECT_EQ(fae->get_length(), c.size);
		EXPECT_EQ(read_all(fae), content);
		EXPECT_FALSE(fae->eof_reached());
		fae->close();
		EXPECT_FALSE(fae->is_open());
	}
}

TEST_F(EncryptedFile, RandomIvsDifferButDigestAndLengthAgree) {
	const Vector<uint8_t> key = key_of(1);
	const std::string content = content_of(40);
	ASSERT_EQ(write_encrypted("a.bin", content, key), OK);
	ASSERT_EQ(write_encrypted("b.bin", content, key), OK);
	const std::string a = read_bytes("a.bin");
	const std::string b = read_bytes("b.bin");
	ASSERT_EQ(a.size(), b.size());
	EXPECT_EQ(a.substr(0, 28), b.substr(0, 28));
	EXPECT_NE(a.substr(28, 16), b.substr(28, 16));
	EXPECT_NE(a.substr(44), b.substr(44));
}

TEST_F(EncryptedFile, WrongKeyAndTamperingAreCaughtByTheDigest) {
	const Vector<uint8_t> key = key_of(5);
	const std::string content = content_of(50);
	ASSERT_EQ(write_encrypted("f.bin", content, key), OK);
	std::string tampered = read_bytes("f.bin");
	tampered[50] ^= 1;
	write_bytes("t.bin", tampered);

	for (const char *file : { "f.bin", "t.bin" }) {
		SCOPED_TRACE(file);
		const Vector<uint8_t> use_key = std::string(file) == "f.bin" ? key_of(6) : key;
		ErrorCapture capture;
		Ref<FileAccessEncrypted> fae;
		EXPECT_EQ(open_encrypted(file, use_key, fae), ERR_FILE_CORRUPT);
		EXPECT_FALSE(fae->is_open());
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"String::md5(hash) != String::md5(md5d)\" is true. Returning: ERR_FILE_CORRUPT");
		EXPECT_EQ(capture.reports()[0].message, "The MD5 sum of the decrypted file does not match the expected value. It could be that the file is corrupt, or that the provided decryption key is invalid.");
		EXPECT_EQ(capture.reports()[0].function, "open_and_parse");
		EXPECT_NE(capture.reports()[0].file.find("core/io/file_access_encrypted"), std::string::npos);
	}
}

TEST_F(EncryptedFile, DamagedHeadersAndLengths) {
	const Vector<uint8_t> key = key_of(2);
	ASSERT_EQ(write_encrypted("f.bin", content_of(20), key), OK);
	const std::string good = read_bytes("f.bin");

	std::string huge_length = good;
	for (int i = 0; i < 8; i++) {
		huge_length[20 + i] = (char)0xff;
	}
	huge_length[20] = (char)0xf0;

	struct Case {
		const char *name;
		std::string bytes;
		Error result;
		std::string error;
	};
	const Case cases[] = {
		{ "wrong magic", "NREX" + good.substr(4), ERR_FILE_UNRECOGNIZED, "Condition \"magic != 0x4345524E\" is true. Returning: ERR_FILE_UNRECOGNIZED" },
		// Cut inside the content: shorter than the header says.
		{ "cut content", good.substr(0, 44 + 10), ERR_FILE_CORRUPT, "Condition \"p_base->get_length() < base + length\" is true. Returning: ERR_FILE_CORRUPT" },
		// Cut inside the padding: the length check passes, the read comes short.
		{ "cut padding", good.substr(0, 44 + 25), ERR_FILE_CORRUPT, "Condition \"blen != ds\" is true. Returning: ERR_FILE_CORRUPT" },
		// A length that would wrap the size check around.
		{ "wrapping length", huge_length, ERR_FILE_CORRUPT, "Condition \"base + length < base\" is true. Returning: ERR_FILE_CORRUPT" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		write_bytes("d.bin", c.bytes);
		ErrorCapture capture;
		Ref<FileAccessEncrypted> fae;
		EXPECT_EQ(open_encrypted("d.bin", key, fae), c.result);
		EXPECT_FALSE(fae->is_open());
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, c.error);
		EXPECT_TRUE(capture.reports()[0].message.empty());
		// The failed access holds nothing, so it can be opened again.
		capture.clear();
		Ref<FileAccess> base = FileAccess::open(path("f.bin"), FileAccess::READ);
		EXPECT_EQ(fae->open_and_parse(base, key, FileAccessEncrypted::READ_DECRYPT, true, Vector<uint8_t>()), OK);
	}
}

TEST_F(EncryptedFile, OpeningChecksKeyIvAndHeldFile) {
	ASSERT_EQ(write_encrypted("f.bin", "data", key_of(4)), OK);
	ErrorCapture capture;

	// A key of any other size is refused before anything is read.
	for (int size : { 16, 31, 33 }) {
		Ref<FileAccess> base = FileAccess::open(path("f.bin"), FileAccess::READ);
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		EXPECT_EQ(fae->open_and_parse(base, key_of(4, size), FileAccessEncrypted::READ_DECRYPT, true, Vector<uint8_t>()), ERR_INVALID_PARAMETER);
		EXPECT_EQ(base->get_position(), 0u);
		EXPECT_FALSE(fae->is_open());
	}
	ASSERT_EQ(capture.reports().size(), 3u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_key.size() != 32\" is true. Returning: ERR_INVALID_PARAMETER");

	// An IV given for writing must be 16 bytes. The failed access holds no
	// file, so letting it go writes no header into the target.
	capture.clear();
	EXPECT_EQ(write_encrypted("w.bin", "x", key_of(4), true, key_of(0, 15)), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_iv.size() != 16\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(read_bytes("w.bin").size(), 0u);

	// One file at a time.
	capture.clear();
	Ref<FileAccessEncrypted> fae;
	ASSERT_EQ(open_encrypted("f.bin", key_of(4), fae), OK);
	Ref<FileAccess> other = FileAccess::open(path("f.bin"), FileAccess::READ);
	EXPECT_EQ(fae->open_and_parse(other, key_of(4), FileAccessEncrypted::READ_DECRYPT, true, Vector<uint8_t>()), ERR_ALREADY_IN_USE);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"file.is_valid()\" is true. Returning: ERR_ALREADY_IN_USE");
	EXPECT_EQ(capture.reports()[0].message, "Can't open file while another file from path '" + to_std(path("f.bin")) + "' is open.");
	EXPECT_EQ(read_all(fae), "data");
}

TEST_F(EncryptedFile, PasswordsGiveTheHexDigestAsKey) {
	Ref<FileAccess> base = FileAccess::open(path("p.bin"), FileAccess::WRITE);
	Ref<FileAccessEncrypted> writer;
	writer.instantiate();
	ASSERT_EQ(writer->open_and_parse_password(base, "sesame", FileAccessEncrypted::WRITE_ENCRYPT), OK);
	writer->store_string("open");
	writer->close();
	base.unref();

	// The same password opens it; its MD5 text as raw key bytes does too.
	Ref<FileAccess> again = FileAccess::open(path("p.bin"), FileAccess::READ);
	Ref<FileAccessEncrypted> reader;
	reader.instantiate();
	ASSERT_EQ(reader->open_and_parse_password(again, "sesame", FileAccessEncrypted::READ_DECRYPT), OK);
	EXPECT_EQ(read_all(reader), "open");

	const CharBuffer digest = String("sesame").md5_text().to_utf8();
	Vector<uint8_t> key;
	for (int i = 0; i < 32; i++) {
		key.push_back((uint8_t)digest.get_data()[i]);
	}
	Ref<FileAccessEncrypted> by_key;
	ASSERT_EQ(open_encrypted("p.bin", key, by_key), OK);
	EXPECT_EQ(read_all(by_key), "open");

	ErrorCapture capture;
	Ref<FileAccess> third = FileAccess::open(path("p.bin"), FileAccess::READ);
	Ref<FileAccessEncrypted> wrong;
	wrong.instantiate();
	EXPECT_EQ(wrong->open_and_parse_password(third, "Sesame", FileAccessEncrypted::READ_DECRYPT), ERR_FILE_CORRUPT);
}

TEST_F(EncryptedFile, ReadingPositionsAndEnd) {
	const Vector<uint8_t> key = key_of(8);
	ASSERT_EQ(write_encrypted("f.bin", "0123456789", key), OK);
	Ref<FileAccessEncrypted> fae;
	ASSERT_EQ(open_encrypted("f.bin", key, fae), OK);

	fae->seek(6);
	uint8_t buf[10] = {};
	EXPECT_EQ(fae->get_buffer(buf, 10), 4u);
	EXPECT_EQ(std::string((const char *)buf, 4), "6789");
	EXPECT_TRUE(fae->eof_reached());
	EXPECT_EQ(fae->get_error(), ERR_FILE_EOF);
	fae->seek(2);
	EXPECT_FALSE(fae->eof_reached());
	EXPECT_EQ(fae->get_error(), OK);
	EXPECT_EQ(fae->get_8(), '2');

	// Beyond the end clamps to it; seek_end counts from the end.
	fae->seek(100);
	EXPECT_EQ(fae->get_position(), 10u);
	fae->seek_end(-3);
	EXPECT_EQ(fae->get_position(), 7u);
	EXPECT_EQ(fae->get_buffer(buf, 0), 0u);
	EXPECT_EQ(fae->resize(4), ERR_UNAVAILABLE);
}

TEST_F(EncryptedFile, WriterMayOverwriteBeforeClosing) {
	const Vector<uint8_t> key = key_of(10);
	Ref<FileAccess> base = FileAccess::open(path("f.bin"), FileAccess::WRITE);
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	ASSERT_EQ(fae->open_and_parse(base, key, FileAccessEncrypted::WRITE_ENCRYPT, true, Vector<uint8_t>()), OK);
	fae->store_string("hello world");
	fae->seek(0);
	fae->store_string("J");
	fae->seek_end(0);
	fae->store_32(0x21212121);
	fae->flush();
	// Nothing reaches the base before closing.
	EXPECT_EQ(read_bytes("f.bin").size(), 0u);
	fae.unref();
	base.unref();

	Ref<FileAccessEncrypted> reader;
	ASSERT_EQ(open_encrypted("f.bin", key, reader), OK);
	EXPECT_EQ(read_all(reader), "Jello world!!!!");
}

TEST_F(EncryptedFile, MisuseReports) {
	const Vector<uint8_t> key = key_of(11);
	ASSERT_EQ(write_encrypted("f.bin", "abc", key), OK);
	Ref<FileAccessEncrypted> reader;
	ASSERT_EQ(open_encrypted("f.bin", key, reader), OK);
	Ref<FileAccess> base = FileAccess::open(path("w.bin"), FileAccess::WRITE);
	Ref<FileAccessEncrypted> writer;
	writer.instantiate();
	ASSERT_EQ(writer->open_and_parse(base, key, FileAccessEncrypted::WRITE_ENCRYPT, true, Vector<uint8_t>()), OK);

	ErrorCapture capture;
	uint8_t byte = 'x';
	EXPECT_FALSE(reader->store_buffer(&byte, 1));
	EXPECT_FALSE(reader->store_buffer(nullptr, 0)); // The mode is checked first.
	reader->flush();
	EXPECT_EQ(writer->get_buffer(&byte, 1), (uint64_t)-1);
	EXPECT_EQ(writer->get_buffer(nullptr, 0), (uint64_t)-1);
	EXPECT_EQ(reader->get_buffer(nullptr, 1), (uint64_t)-1);
	EXPECT_TRUE(writer->store_buffer(nullptr, 0));
	EXPECT_FALSE(writer->store_buffer(nullptr, 1));
	EXPECT_EQ(reader->get_buffer(nullptr, 0), 0u);

	const std::vector<std::string> expected = {
		"Condition \"!writing\" is true. Returning: false",
		"Condition \"!writing\" is true. Returning: false",
		"Condition \"!writing\" is true.",
		"Condition \"writing\" is true. Returning: -1",
		"Condition \"writing\" is true. Returning: -1",
		"Parameter \"p_dst\" is null.",
		"Parameter \"p_src\" is null.",
	};
	std::vector<std::string> errors;
	for (const ErrorCapture::Report &r : capture.reports()) {
		errors.push_back(r.error);
	}
	EXPECT_EQ(errors, expected);
	EXPECT_EQ(capture.reports()[0].message, "File has not been opened in write mode.");
	EXPECT_EQ(capture.reports()[2].message, "File has not been opened in write mode.");
	EXPECT_EQ(capture.reports()[3].message, "File has not been opened in read mode.");
	// Nothing changed in the content.
	reader->seek(0);
	EXPECT_EQ(read_all(reader), "abc");
}

TEST_F(EncryptedFile, StoreThatCannotGrowTheDataFails) {
	Ref<FileAccess> base = FileAccess::open(path("w.bin"), FileAccess::WRITE);
	Ref<FileAccessEncrypted> writer;
	writer.instantiate();
	ASSERT_EQ(writer->open_and_parse(base, key_of(1), FileAccessEncrypted::WRITE_ENCRYPT, true, Vector<uint8_t>()), OK);
	ASSERT_TRUE(writer->store_buffer((const uint8_t *)"ok", 2));

	ErrorCapture capture;
	uint8_t byte = 0;
	// More than any array can hold, refused before anything is allocated;
	// the source is never read.
	EXPECT_FALSE(writer->store_buffer(&byte, uint64_t(1) << 63));
	ASSERT_FALSE(capture.reports().empty());
	EXPECT_EQ(capture.reports().back().error, "Condition \"data.resize(pos + p_length) != OK\" is true. Returning: false");
	EXPECT_EQ(writer->get_length(), 2u);
}

TEST_F(EncryptedFile, FileAccessOpeners) {
	const Vector<uint8_t> key = key_of(12);
	Ref<FileAccess> w = FileAccess::open_encrypted(path("f.bin"), FileAccess::WRITE, key);
	ASSERT_TRUE(w.is_valid());
	EXPECT_EQ(FileAccess::get_open_error(), OK);
	w->store_line("first line");
	w.unref();

	// Anything but WRITE reads, READ_WRITE included.
	Ref<FileAccess> r = FileAccess::open_encrypted(path("f.bin"), FileAccess::READ_WRITE, key);
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(r->get_line(), String("first line"));

	ErrorCapture capture;
	EXPECT_TRUE(FileAccess::open_encrypted(path("f.bin"), FileAccess::READ, key_of(13)).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_CORRUPT);
	EXPECT_TRUE(FileAccess::open_encrypted(path("missing.bin"), FileAccess::READ, key).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);

	Ref<FileAccess> pw = FileAccess::open_encrypted_with_pass(path("p.bin"), FileAccess::WRITE, "pass");
	ASSERT_TRUE(pw.is_valid());
	pw->store_string("secret");
	pw.unref();
	Ref<FileAccess> pr = FileAccess::open_encrypted_with_pass(path("p.bin"), FileAccess::READ, "pass");
	ASSERT_TRUE(pr.is_valid());
	EXPECT_EQ(FileAccess::get_open_error(), OK);
	EXPECT_EQ(pr->get_as_utf8_string(), String("secret"));
}

TEST_F(EncryptedFile, ConfigFileThroughEncryption) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("player", "name", "Ada");
	cf->set_value("player", "level", 7);
	ASSERT_EQ(cf->save_encrypted(path("k.cfg"), key_of(20)), OK);
	ASSERT_EQ(cf->save_encrypted_pass(path("p.cfg"), "hunter2"), OK);
	EXPECT_EQ(read_bytes("k.cfg").substr(0, 4), "NREC");
	EXPECT_EQ(read_bytes("k.cfg").find("Ada"), std::string::npos);

	Ref<ConfigFile> by_key;
	by_key.instantiate();
	ASSERT_EQ(by_key->load_encrypted(path("k.cfg"), key_of(20)), OK);
	EXPECT_EQ(by_key->encode_to_text(), cf->encode_to_text());
	Ref<ConfigFile> by_pass;
	by_pass.instantiate();
	ASSERT_EQ(by_pass->load_encrypted_pass(path("p.cfg"), "hunter2"), OK);
	EXPECT_EQ((int64_t)by_pass->get_value("player", "level"), 7);

	ErrorCapture capture;
	Ref<ConfigFile> wrong;
	wrong.instantiate();
	EXPECT_EQ(wrong->load_encrypted_pass(path("p.cfg"), "hunter3"), ERR_FILE_CORRUPT);
	EXPECT_EQ(wrong->load_encrypted(path("k.cfg"), key_of(20, 16)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(wrong->load_encrypted(path("missing.cfg"), key_of(20)), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(wrong->save_encrypted(path("s.cfg"), key_of(20, 31)), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(wrong->get_sections().is_empty());
}
