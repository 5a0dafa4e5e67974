#include "core/io/file_access_compressed.h"

#include "core/string/char_buffer.h"
#include "core/variant/variant.h"

#include <cstring>

namespace {

uint64_t next_power_of_2_u64(uint64_t p_x) {
	uint64_t v = 1;
	while (v < p_x) {
		v <<= 1;
	}
	return v;
}

} // namespace

int64_t FileAccessCompressed::_decompress_block(uint32_t p_csize) const {
	const int64_t ret = Compression::decompress(buffer.ptrw(), _block_limit(), comp_buffer.ptr(), p_csize, cmode);
	// Zstandard reports a damaged frame with its own negative codes; any
	// negative result is a block that could not be read.
	return ret < 0 ? -1 : ret;
}

void FileAccessCompressed::setup_format(const String &p_magic, Compression::Mode p_mode, uint32_t p_block_size) {
	magic = (String(p_magic.to_ascii().get_data()) + "    ").substr(0, 4);
	cmode = p_mode;
	block_size = p_block_size;
}

Error FileAccessCompressed::open_after_magic(Ref<FileAccess> p_base) {
	f = p_base;
	cmode = (Compression::Mode)f->get_32();
	block_size = f->get_32();
	if (block_size == 0) {
		const String path = f->get_path();
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Can't open compressed file '%s' with block size 0, it is corrupted.", path));
	}
	read_total = f->get_32();
	const uint64_t bc = (uint64_t)(read_total / block_size) + 1;
	// A damaged header could announce more blocks than the file holds; the
	// table is never allocated beyond what the file can contain.
	const uint64_t file_length = f->get_length();
	const uint64_t table_start = f->get_position();
	if (table_start + bc * 4 > file_length) {
		f.unref();
		return ERR_FILE_CORRUPT;
	}
	uint64_t acc_ofs = table_start + bc * 4;
	uint32_t max_bs = 0;
	read_blocks.resize((int64_t)bc);
	ReadBlock *blocks = read_blocks.ptrw();
	for (uint64_t i = 0; i < bc; i++) {
		blocks[i].offset = acc_ofs;
		blocks[i].csize = f->get_32();
		acc_ofs += blocks[i].csize;
		if (blocks[i].csize > max_bs) {
			max_bs = blocks[i].csize;
		}
	}
	if (acc_ofs > file_length) {
		read_blocks.clear();
		f.unref();
		return ERR_FILE_CORRUPT;
	}

	comp_buffer.resize(max_bs);
	buffer.resize(block_size);
	read_block_count = (int)bc;
	read_block = 0;
	read_pos = 0;
	at_end = false;
	read_eof = false;

	f->get_buffer(comp_buffer.ptrw(), blocks[0].csize);
	const int64_t limit = _block_limit();
	const int64_t ret = _decompress_block(blocks[0].csize);
	read_block_size = (int)limit;
	if (ret == -1) {
		read_blocks.clear();
		comp_buffer.clear();
		buffer.clear();
		f.unref();
		return ERR_FILE_CORRUPT;
	}
	return OK;
}

Error FileAccessCompressed::open_internal(const String &p_path, int p_mode_flags) {
	ERR_FAIL_COND_V(p_mode_flags == READ_WRITE, ERR_UNAVAILABLE);
	_close();

	Error err;
	f = FileAccess::open(p_path, p_mode_flags, &err);
	if (err != OK) {
		f.unref();
		return err;
	}

	if (p_mode_flags & WRITE) {
		buffer.clear();
		writing = true;
		write_pos = 0;
		write_buffer_size = 256;
		buffer.resize(256);
		write_max = 0;
		return OK;
	}

	uint8_t rmagic[4] = {};
	f->get_buffer(rmagic, 4);
	const CharBuffer expected = magic.to_utf8();
	if (expected.length() != 4 || memcmp(rmagic, expected.get_data(), 4) != 0) {
		f.unref();
		return ERR_FILE_UNRECOGNIZED;
	}

	err = open_after_magic(f);
	if (err != OK) {
		f.unref();
		return err;
	}
	return OK;
}

void FileAccessCompressed::_close() {
	if (f.is_null()) {
		return;
	}

	if (writing) {
		const CharBuffer mgc = magic.to_utf8();
		f->store_buffer((const uint8_t *)mgc.get_data(), mgc.length());
		f->store_32(cmode);
		f->store_32(block_size);
		f->store_32((uint32_t)write_max);

		const uint64_t bc = write_max / block_size + 1;
		for (uint64_t i = 0; i < bc; i++) {
			f->store_32(0);
		}

		Vector<uint32_t> block_sizes;
		block_sizes.resize((int64_t)bc);
		Vector<uint8_t> cblock;
		cblock.resize(Compression::get_max_compressed_buffer_size(bc == 1 ? (int64_t)write_max : (int64_t)block_size, cmode));
		const uint8_t *data = buffer.ptr();
		for (uint64_t i = 0; i < bc; i++) {
			const uint64_t bl = i == bc - 1 ? write_max % block_size : block_size;
			const uint8_t *bp = data ? &data[i * block_size] : nullptr;
			const int64_t compressed_size = Compression::compress(cblock.ptrw(), bp, (int64_t)bl, cmode);
			ERR_FAIL_COND_MSG(compressed_size < 0, "FileAccessCompressed: Error compressing data.");
			f->store_buffer(cblock.ptr(), (uint64_t)compressed_size);
			block_sizes.write[(int64_t)i] = (uint32_t)compressed_size;
		}

		f->seek(16);
		for (uint64_t i = 0; i < bc; i++) {
			f->store_32(block_sizes[(int64_t)i]);
		}
		f->seek_end();
		f->store_buffer((const uint8_t *)mgc.get_data(), mgc.length());
		buffer.clear();
	} else {
		comp_buffer.clear();
		buffer.clear();
		read_blocks.clear();
	}
	f.unref();
}

bool FileAccessCompressed::is_open() const {
	return f.is_valid();
}

String FileAccessCompressed::get_path() const {
	if (f.is_valid()) {
		return f->get_path();
	}
	return "";
}

String FileAccessCompressed::get_path_absolute() const {
	if (f.is_valid()) {
		return f->get_path_absolute();
	}
	return "";
}

void FileAccessCompressed::seek(uint64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");

	if (writing) {
		ERR_FAIL_COND(p_position > write_max);
		write_pos = p_position;
		return;
	}

	ERR_FAIL_COND(p_position > read_total);
	if (p_position == read_total) {
		at_end = true;
		return;
	}
	at_end = false;
	read_eof = false;
	const int block_idx = (int)(p_position / block_size);
	if (block_idx != read_block) {
		read_block = block_idx;
		const ReadBlock &block = read_blocks[read_block];
		f->seek(block.offset);
		f->get_buffer(comp_buffer.ptrw(), block.csize);
		const int64_t ret = _decompress_block(block.csize);
		ERR_FAIL_COND_MSG(ret == -1, "Compressed file is corrupt.");
		read_block_size = read_block == read_block_count - 1 ? (int)(read_total % block_size) : (int)block_size;
	}
	read_pos = p_position % block_size;
}

void FileAccessCompressed::seek_end(int64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	seek(get_length() + p_position);
}

uint64_t FileAccessCompressed::get_position() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
	if (writing) {
		return write_pos;
	}
	return at_end ? (uint64_t)read_total : (uint64_t)read_block * block_size + read_pos;
}

uint64_t FileAccessCompressed::get_length() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
	return writing ? write_max : (uint64_t)read_total;
}

bool FileAccessCompressed::eof_reached() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), false, "File must be opened before use.");
	return writing ? false : read_eof;
}

uint64_t FileAccessCompressed::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	if (p_length == 0) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, -1);
	ERR_FAIL_COND_V_MSG(f.is_null(), -1, "File must be opened before use.");
	ERR_FAIL_COND_V_MSG(writing, -1, "File has not been opened in read mode.");

	if (at_end) {
		read_eof = true;
		return 0;
	}

	uint64_t dst_idx = 0;
	for (;;) {
		const uint64_t available = (uint64_t)read_block_size - read_pos;
		const uint64_t to_copy = MIN(p_length - dst_idx, available);
		if (to_copy > 0) {
			memcpy(p_dst + dst_idx, buffer.ptr() + read_pos, to_copy);
			read_pos += to_copy;
			dst_idx += to_copy;
		}
		if (dst_idx == p_length) {
			return p_length;
		}

		if (read_block + 1 >= read_block_count) {
			at_end = true;
			if (dst_idx + 1 < p_length) {
				read_eof = true;
			}
			return dst_idx;
		}

		// Blocks follow each other in the file: no seek needed.
		read_block++;
		const ReadBlock &block = read_blocks[read_block];
		f->get_buffer(comp_buffer.ptrw(), block.csize);
		const int64_t ret = _decompress_block(block.csize);
		ERR_FAIL_COND_V_MSG(ret == -1, -1, "Compressed file is corrupt.");
		read_block_size = read_block == read_block_count - 1 ? (int)(read_total % block_size) : (int)block_size;
		read_pos = 0;
	}
}

Error FileAccessCompressed::get_error() const {
	return read_eof ? ERR_FILE_EOF : OK;
}

Error FileAccessCompressed::resize(int64_t p_length) {
	(void)p_length;
	return ERR_UNAVAILABLE;
}

void FileAccessCompressed::flush() {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
	// Everything reaches the base file at close.
}

bool FileAccessCompressed::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(f.is_null(), false, "File must be opened before use.");
	ERR_FAIL_COND_V_MSG(!writing, false, "File has not been opened in write mode.");

	const uint64_t new_max = MAX(write_max, write_pos + p_length);
	if (new_max > write_buffer_size) {
		// Committed only once the buffer has grown, so that a failed growth
		// leaves the recorded sizes as they were.
		const uint64_t grown_size = next_power_of_2_u64(new_max);
		{
			const int64_t write_buffer_size = (int64_t)grown_size;
			ERR_FAIL_COND_V(buffer.resize(write_buffer_size) != OK, false);
		}
		write_buffer_size = grown_size;
	}
	write_max = new_max;

	if (p_length > 0) {
		memcpy(buffer.ptrw() + write_pos, p_src, p_length);
		write_pos += p_length;
	}
	return true;
}

void FileAccessCompressed::close() {
	_close();
}

bool FileAccessCompressed::file_exists(const String &p_name) {
	Ref<FileAccess> fa = FileAccess::open(p_name, FileAccess::READ);
	return fa.is_valid();
}

BitField<FileAccess::UnixPermissionFlags> FileAccessCompressed::_get_unix_permissions(const String &p_file) {
	if (f.is_valid()) {
		return FileAccess::get_unix_permissions(p_file);
	}
	return 0;
}

Error FileAccessCompressed::_set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) {
	if (f.is_valid()) {
		return FileAccess::set_unix_permissions(p_file, p_permissions);
	}
	return FAILED;
}

bool FileAccessCompressed::_get_hidden_attribute(const String &p_file) {
	if (f.is_valid()) {
		return FileAccess::get_hidden_attribute(p_file);
	}
	return false;
}

Error FileAccessCompressed::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	if (f.is_valid()) {
		return FileAccess::set_hidden_attribute(p_file, p_hidden);
	}
	return FAILED;
}

bool FileAccessCompressed::_get_read_only_attribute(const String &p_file) {
	if (f.is_valid()) {
		return FileAccess::get_read_only_attribute(p_file);
	}
	return false;
}

Error FileAccessCompressed::_set_read_only_attribute(const String &p_file, bool p_ro) {
	if (f.is_valid()) {
		return FileAccess::set_read_only_attribute(p_file, p_ro);
	}
	return FAILED;
}

uint64_t FileAccessCompressed::_get_modified_time(const String &p_file) {
	if (f.is_valid()) {
		return FileAccess::get_modified_time(p_file);
	}
	return 0;
}

uint64_t FileAccessCompressed::_get_access_time(const String &p_file) {
	if (f.is_valid()) {
		return FileAccess::get_access_time(p_file);
	}
	return 0;
}

int64_t FileAccessCompressed::_get_size(const String &p_file) {
	if (f.is_valid()) {
		return FileAccess::get_size(p_file);
	}
	return -1;
}

FileAccessCompressed::~FileAccessCompressed() {
	_close();
}
