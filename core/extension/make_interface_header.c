/* Build step: compresses the interface description document with zlib and
 * writes it as a C array that the engine's header generator expands again.
 * Usage: make_interface_header <description.json> <output.gen.h> */

#include <stdio.h>
#include <stdlib.h>
#include <zlib.h>

static unsigned char *read_all(const char *p_path, unsigned long *r_size) {
	FILE *f = fopen(p_path, "rb");
	if (!f) {
		return NULL;
	}
	fseek(f, 0, SEEK_END);
	long size = ftell(f);
	fseek(f, 0, SEEK_SET);
	unsigned char *data = malloc(size > 0 ? (size_t)size : 1);
	if (data && size > 0 && fread(data, 1, (size_t)size, f) != (size_t)size) {
		free(data);
		data = NULL;
	}
	fclose(f);
	*r_size = size > 0 ? (unsigned long)size : 0;
	return data;
}

int main(int argc, char **argv) {
	if (argc != 3) {
		fprintf(stderr, "usage: %s <description.json> <output.gen.h>\n", argv[0]);
		return 1;
	}
	unsigned long size = 0;
	unsigned char *text = read_all(argv[1], &size);
	if (!text) {
		fprintf(stderr, "%s: cannot read '%s'\n", argv[0], argv[1]);
		return 1;
	}
	uLongf compressed_size = compressBound(size);
	unsigned char *compressed = malloc(compressed_size);
	if (!compressed || compress2(compressed, &compressed_size, text, size, Z_BEST_COMPRESSION) != Z_OK) {
		fprintf(stderr, "%s: compression failed\n", argv[0]);
		return 1;
	}
	FILE *out = fopen(argv[2], "wb");
	if (!out) {
		fprintf(stderr, "%s: cannot write '%s'\n", argv[0], argv[2]);
		return 1;
	}
	fprintf(out, "/* Generated from nrextension_interface.json by make_interface_header; do not edit. */\n");
	fprintf(out, "#pragma once\n\n");
	fprintf(out, "static const int _nrextension_interface_data_compressed_size = %lu;\n", (unsigned long)compressed_size);
	fprintf(out, "static const int _nrextension_interface_data_uncompressed_size = %lu;\n", size);
	fprintf(out, "static const unsigned char _nrextension_interface_data_compressed[] = {");
	for (uLongf i = 0; i < compressed_size; i++) {
		fprintf(out, "%s%u,", (i % 24) == 0 ? "\n\t" : "", compressed[i]);
	}
	fprintf(out, "\n};\n");
	int failed = ferror(out);
	fclose(out);
	free(text);
	free(compressed);
	return failed ? 1 : 0;
}
