#pragma once

#include "core/io/file_access.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

// Writes a stand-alone pack: pck_start writes the header, each added file
// its data, and flush the directory.
class PCKPacker : public RefCounted {
	NRCLASS(PCKPacker, RefCounted);

	Ref<FileAccess> file;
	int alignment = 0;
	Vector<uint8_t> key;
	bool enc_dir = false;
	uint64_t file_base = 0;
	uint64_t file_base_ofs = 0;
	uint64_t dir_base_ofs = 0;

	struct PackerFileRecord {
		String path;
		String src_path;
		uint64_t ofs = 0;
		uint64_t size = 0;
		bool encrypted = false;
		bool removal = false;
		Vector<uint8_t> md5;
	};
	Vector<PackerFileRecord> files;

	void _pad();

protected:
	static void _bind_methods();

public:
	Error pck_start(const String &p_pck_path, int p_alignment = 32, const String &p_key = "0000000000000000000000000000000000000000000000000000000000000000", bool p_encrypt_directory = false);
	Error add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt = false);
	Error add_file_from_buffer(const String &p_target_path, const Vector<uint8_t> &p_data, bool p_encrypt = false);
	Error add_file_removal(const String &p_target_path);
	Error flush(bool p_verbose = false);

	Error _add_file(const String &p_target_path, const String &p_source_path, const Vector<uint8_t> &p_data, bool p_encrypt);

	PCKPacker() {}
	~PCKPacker() override;
};
