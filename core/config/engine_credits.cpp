#include "core/config/engine.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

// Who made the engine, what it is built from and under which licences.
// Every query builds new containers from these tables.

namespace {

// Name lists end with a null entry. The engine has no individually credited
// people or sponsors yet; the keys are there so that the shape is fixed.
const char *const no_names[] = { nullptr };

struct NameList {
	const char *key;
	const char *const *names;
};

const NameList author_lists[] = {
	{ "lead_developers", no_names },
	{ "project_managers", no_names },
	{ "founders", no_names },
	{ "developers", no_names },
};

const NameList donor_lists[] = {
	{ "patrons", no_names },
	{ "platinum_sponsors", no_names },
	{ "gold_sponsors", no_names },
	{ "silver_sponsors", no_names },
	{ "diamond_members", no_names },
	{ "titanium_members", no_names },
	{ "platinum_members", no_names },
	{ "gold_members", no_names },
};

struct ComponentPart {
	const char *license;
	const char *const *files;
	const char *const *notices;
	int file_count;
	int notice_count;
};

struct Component {
	const char *name;
	const ComponentPart *parts;
	int part_count;
};

#define COMPONENT_PART(m_id, m_license, m_file, m_notice)  \
	const char *const m_id##_files[] = { m_file };         \
	const char *const m_id##_notices[] = { m_notice };     \
	const ComponentPart m_id##_parts[] = {                 \
		{ m_license, m_id##_files, m_id##_notices, 1, 1 }, \
	};

COMPONENT_PART(engine, "Expat", "*", "Copyright (c) 2026-present Nivra contributors.")
COMPONENT_PART(brotli, "Expat", "libbrotlidec (system library)", "Copyright (c) 2009, 2010, 2013-2016 by the Brotli Authors.")
COMPONENT_PART(clipper, "BSL-1.0", "libpolyclipping (system library)", "Copyright (c) 2010-2017 Angus Johnson.")
COMPONENT_PART(mbedtls, "Apache-2.0", "libmbedcrypto (system library)", "Copyright The Mbed TLS Contributors.")
COMPONENT_PART(pcg, "Apache-2.0 or Expat", "pcg_random.hpp (system header)", "Copyright (c) 2014-2017 Melissa O'Neill and PCG Project contributors.")
COMPONENT_PART(stb, "Expat", "stb_rect_pack.h (system header)", "Copyright (c) 2017 Sean Barrett.")
COMPONENT_PART(zlib, "Zlib", "libz (system library)", "Copyright (C) 1995-2022 Jean-loup Gailly and Mark Adler.")
COMPONENT_PART(zstd, "BSD-3-clause", "libzstd (system library)", "Copyright (c) Meta Platforms, Inc. and affiliates.")

#undef COMPONENT_PART

// The engine itself comes first.
const Component components[] = {
	{ "Nivra Engine", engine_parts, 1 },
	{ "Brotli", brotli_parts, 1 },
	{ "Clipper", clipper_parts, 1 },
	{ "Mbed TLS", mbedtls_parts, 1 },
	{ "PCG", pcg_parts, 1 },
	{ "stb", stb_parts, 1 },
	{ "zlib", zlib_parts, 1 },
	{ "Zstandard", zstd_parts, 1 },
};

struct License {
	const char *id;
	const char *text;
};

const License licenses[] = {
	{ "Apache-2.0",
#include "core/config/licenses/apache_2_0.inc"
	},
	{ "BSD-3-clause",
#include "core/config/licenses/bsd_3_clause.inc"
	},
	{ "BSL-1.0",
#include "core/config/licenses/bsl_1_0.inc"
	},
	{ "Expat",
#include "core/config/licenses/expat.inc"
	},
	{ "Zlib",
#include "core/config/licenses/zlib.inc"
	},
};

const char *const engine_license_text =
		"Copyright (c) 2026-present Nivra contributors.\n"
		"\n"
#include "core/config/licenses/expat.inc"
		;

String from_utf8(const char *p_text) {
	String text;
	text.append_utf8(p_text);
	return text;
}

Array name_array(const char *const *p_names) {
	Array names;
	for (int i = 0; p_names[i]; i++) {
		names.push_back(from_utf8(p_names[i]));
	}
	return names;
}

template <size_t N>
Dictionary name_lists(const NameList (&p_lists)[N]) {
	Dictionary dict;
	for (const NameList &list : p_lists) {
		dict[String(list.key)] = name_array(list.names);
	}
	return dict;
}

} // namespace

Dictionary Engine::get_author_info() const {
	return name_lists(author_lists);
}

TypedArray<Dictionary> Engine::get_copyright_info() const {
	TypedArray<Dictionary> result;
	for (const Component &component : components) {
		Dictionary component_dict;
		component_dict["name"] = from_utf8(component.name);
		Array parts;
		for (int i = 0; i < component.part_count; i++) {
			const ComponentPart &part = component.parts[i];
			Dictionary part_dict;
			Array files;
			for (int j = 0; j < part.file_count; j++) {
				files.push_back(from_utf8(part.files[j]));
			}
			part_dict["files"] = files;
			Array notices;
			for (int j = 0; j < part.notice_count; j++) {
				notices.push_back(from_utf8(part.notices[j]));
			}
			part_dict["copyright"] = notices;
			part_dict["license"] = from_utf8(part.license);
			parts.push_back(part_dict);
		}
		component_dict["parts"] = parts;
		result.push_back(component_dict);
	}
	return result;
}

Dictionary Engine::get_donor_info() const {
	return name_lists(donor_lists);
}

Dictionary Engine::get_license_info() const {
	Dictionary dict;
	for (const License &license : licenses) {
		dict[String(license.id)] = from_utf8(license.text);
	}
	return dict;
}

String Engine::get_license_text() const {
	return from_utf8(engine_license_text);
}
