#include "core/io/stream_peer.h"

#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "tests/core/object/test_script_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes_of(const Ref<StreamPeerBuffer> &p_buffer) {
	const Vector<uint8_t> data = p_buffer->get_data_array();
	return std::vector<uint8_t>(data.ptr(), data.ptr() + data.size());
}

Ref<StreamPeerBuffer> buffer_with(const std::vector<uint8_t> &p_bytes, bool p_big_endian = false) {
	Ref<StreamPeerBuffer> buffer;
	buffer.instantiate();
	Vector<uint8_t> data;
	for (uint8_t b : p_bytes) {
		data.push_back(b);
	}
	buffer->set_data_array(data);
	buffer->set_big_endian(p_big_endian);
	return buffer;
}

std::string utf8(const String &p_string) {
	return p_string.to_utf8().get_data();
}

Variant call(Object *p_object, const char *p_method, std::initializer_list<Variant> p_args) {
	std::vector<Variant> args(p_args);
	std::vector<const Variant *> argptrs;
	for (const Variant &arg : args) {
		argptrs.push_back(&arg);
	}
	Callable::CallError ce;
	const Variant ret = p_object->callp(p_method, argptrs.data(), int(argptrs.size()), ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
	return ret;
}

std::vector<uint8_t> packed(const Variant &p_value) {
	const Vector<uint8_t> data = p_value;
	return std::vector<uint8_t>(data.ptr(), data.ptr() + data.size());
}

} // namespace

TEST(StreamPeerTyped, FixedWidthWritesFollowTheByteOrder) {
	struct Case {
		const char *name;
		void (*write)(StreamPeer *);
		std::vector<uint8_t> little;
		std::vector<uint8_t> big;
	};
	const Case cases[] = {
		{ "put_u32", [](StreamPeer *s) { s->put_u32(0x01020304); }, { 4, 3, 2, 1 }, { 1, 2, 3, 4 } },
		{ "put_8 -1", [](StreamPeer *s) { s->put_8(-1); }, { 0xff }, { 0xff } },
		{ "put_u8 255", [](StreamPeer *s) { s->put_u8(255); }, { 0xff }, { 0xff } },
		// Script ints wrap to the width: 70000 keeps its low 16 bits.
		{ "put_u16 70000", [](StreamPeer *s) { s->put_u16(uint16_t(int64_t(70000))); }, { 0x70, 0x11 }, { 0x11, 0x70 } },
		{ "put_16", [](StreamPeer *s) { s->put_16(-2); }, { 0xfe, 0xff }, { 0xff, 0xfe } },
		{ "put_64", [](StreamPeer *s) { s->put_64(0x0102030405060708); }, { 8, 7, 6, 5, 4, 3, 2, 1 }, { 1, 2, 3, 4, 5, 6, 7, 8 } },
		{ "put_u64 -1", [](StreamPeer *s) { s->put_u64(uint64_t(int64_t(-1))); }, std::vector<uint8_t>(8, 0xff), std::vector<uint8_t>(8, 0xff) },
		{ "put_float", [](StreamPeer *s) { s->put_float(1.0f); }, { 0, 0, 0x80, 0x3f }, { 0x3f, 0x80, 0, 0 } },
		{ "put_double", [](StreamPeer *s) { s->put_double(-2.0); }, { 0, 0, 0, 0, 0, 0, 0, 0xc0 }, { 0xc0, 0, 0, 0, 0, 0, 0, 0 } },
		{ "put_half 1", [](StreamPeer *s) { s->put_half(1.0f); }, { 0x00, 0x3c }, { 0x3c, 0x00 } },
		{ "put_half -2", [](StreamPeer *s) { s->put_half(-2.0f); }, { 0x00, 0xc0 }, { 0xc0, 0x00 } },
		{ "put_half overflow", [](StreamPeer *s) { s->put_half(100000.0f); }, { 0x00, 0x7c }, { 0x7c, 0x00 } },
		{ "put_half -0", [](StreamPeer *s) { s->put_half(-0.0f); }, { 0, 0 }, { 0, 0 } },
		{ "put_half tiny", [](StreamPeer *s) { s->put_half(0.00001f); }, { 0, 0 }, { 0, 0 } },
		// Mantissa bits below the half's precision are dropped, not rounded.
		{ "put_half truncates", [](StreamPeer *s) { s->put_half(65519.0f); }, { 0xff, 0x7b }, { 0x7b, 0xff } },
		{ "put_half NaN", [](StreamPeer *s) { s->put_half(std::numeric_limits<float>::quiet_NaN()); }, { 0xff, 0x7f }, { 0x7f, 0xff } },
		{ "put_half -NaN", [](StreamPeer *s) { s->put_half(-std::numeric_limits<float>::quiet_NaN()); }, { 0xff, 0xff }, { 0xff, 0xff } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		for (bool big : { false, true }) {
			Ref<StreamPeerBuffer> buffer;
			buffer.instantiate();
			buffer->set_big_endian(big);
			c.write(buffer.ptr());
			EXPECT_EQ(bytes_of(buffer), big ? c.big : c.little) << (big ? "big endian" : "little endian");
		}
	}
}

TEST(StreamPeerTyped, ReadsSignOrZeroExtendAndRoundTrip) {
	Ref<StreamPeerBuffer> ff = buffer_with(std::vector<uint8_t>(8, 0xff));
	EXPECT_EQ(ff->get_8(), -1);
	ff->seek(0);
	EXPECT_EQ(ff->get_u8(), 255);
	ff->seek(0);
	EXPECT_EQ(ff->get_16(), -1);
	ff->seek(0);
	EXPECT_EQ(ff->get_u16(), 0xffff);
	ff->seek(0);
	EXPECT_EQ(ff->get_32(), -1);
	ff->seek(0);
	EXPECT_EQ(ff->get_u32(), 0xffffffffu);
	ff->seek(0);
	// A script sees the unsigned 64-bit value as the int with the same bits.
	Object *object = ff.ptr();
	EXPECT_EQ(int64_t(call(object, "get_u64", {})), -1);

	for (bool big : { false, true }) {
		Ref<StreamPeerBuffer> buffer;
		buffer.instantiate();
		buffer->set_big_endian(big);
		buffer->put_16(-12345);
		buffer->put_u16(54321);
		buffer->put_32(-123456789);
		buffer->put_u32(3000000000u);
		buffer->put_64(-1234567890123456789);
		buffer->put_u64(18000000000000000000ull);
		buffer->put_float(3.5f);
		buffer->put_double(-1.0e300);
		buffer->put_half(0.5f);
		buffer->seek(0);
		EXPECT_EQ(buffer->get_16(), -12345);
		EXPECT_EQ(buffer->get_u16(), 54321);
		EXPECT_EQ(buffer->get_32(), -123456789);
		EXPECT_EQ(buffer->get_u32(), 3000000000u);
		EXPECT_EQ(buffer->get_64(), -1234567890123456789);
		EXPECT_EQ(buffer->get_u64(), 18000000000000000000ull);
		EXPECT_EQ(buffer->get_float(), 3.5f);
		EXPECT_EQ(buffer->get_double(), -1.0e300);
		EXPECT_EQ(buffer->get_half(), 0.5f);
		EXPECT_EQ(buffer->get_available_bytes(), 0);
	}
}

TEST(StreamPeerTyped, HalfReadWidensExactly) {
	struct Case {
		uint16_t half;
		float expected;
	};
	const Case cases[] = {
		{ 0x0001, std::ldexp(1.0f, -24) }, // Smallest subnormal.
		{ 0x03ff, std::ldexp(1023.0f, -24) }, // Largest subnormal.
		{ 0x0400, std::ldexp(1.0f, -14) },
		{ 0x7bff, 65504.0f },
		{ 0xc000, -2.0f },
		{ 0x7c00, std::numeric_limits<float>::infinity() },
		{ 0xfc00, -std::numeric_limits<float>::infinity() },
	};
	for (const Case &c : cases) {
		Ref<StreamPeerBuffer> buffer = buffer_with({ uint8_t(c.half), uint8_t(c.half >> 8) });
		EXPECT_EQ(buffer->get_half(), c.expected) << std::hex << c.half;
	}
	// A NaN keeps its payload.
	Ref<StreamPeerBuffer> nan = buffer_with({ 0x01, 0x7e });
	const float value = nan->get_half();
	uint32_t bits;
	memcpy(&bits, &value, 4);
	EXPECT_EQ(bits, 0x7fc02000u);
	// Negative zero keeps its sign.
	Ref<StreamPeerBuffer> negative_zero = buffer_with({ 0x00, 0x80 });
	EXPECT_TRUE(std::signbit(negative_zero->get_half()));
}

TEST(StreamPeerTyped, FailedReadsYieldZero) {
	Ref<StreamPeerBuffer> buffer = buffer_with({ 0x11, 0x22 });
	// Two bytes are there: the 32-bit read takes them and sees zeros after.
	EXPECT_EQ(buffer->get_u32(), 0x2211u);
	EXPECT_EQ(buffer->get_8(), 0);
	EXPECT_EQ(buffer->get_double(), 0.0);
}

TEST(StreamPeerStrings, EightBitAndUtf8Framing) {
	String text;
	text.append_utf8("h\u00e9llo");
	{
		Ref<StreamPeerBuffer> buffer;
		buffer.instantiate();
		ErrorCapture cap;
		buffer->put_string(text);
		const std::vector<std::string> printed = cap.printed_errors();
		ASSERT_EQ(printed.size(), 1u);
		EXPECT_NE(printed[0].find("Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1"), std::string::npos) << printed[0];
		EXPECT_EQ(bytes_of(buffer), (std::vector<uint8_t>{ 5, 0, 0, 0, 0x68, 0x20, 0x6c, 0x6c, 0x6f }));
	}
	{
		Ref<StreamPeerBuffer> buffer;
		buffer.instantiate();
		buffer->set_big_endian(true);
		buffer->put_utf8_string(text);
		EXPECT_EQ(bytes_of(buffer), (std::vector<uint8_t>{ 0, 0, 0, 6, 0x68, 0xc3, 0xa9, 0x6c, 0x6c, 0x6f }));
		buffer->seek(0);
		EXPECT_EQ(buffer->get_utf8_string(), text);
	}
	{
		Ref<StreamPeerBuffer> buffer;
		buffer.instantiate();
		buffer->put_string(String());
		EXPECT_EQ(bytes_of(buffer), (std::vector<uint8_t>{ 0, 0, 0, 0 }));
		buffer->seek(0);
		EXPECT_EQ(buffer->get_string(), String());
		EXPECT_EQ(buffer->get_available_bytes(), 0);
	}
}

TEST(StreamPeerStrings, ReadStopsAtZeroButConsumesTheCount) {
	Ref<StreamPeerBuffer> buffer = buffer_with({ 5, 0, 0, 0, 'a', 0, 'b', 'c', 'd', 'x', 'y', 'z', 0xe9 });
	EXPECT_EQ(buffer->get_string(), String("a"));
	EXPECT_EQ(buffer->get_position(), 9);
	// An explicit count reads no prefix; bytes above 0x7f are U+0080..U+00FF.
	const String rest = buffer->get_string(4);
	ASSERT_EQ(rest.length(), 4);
	EXPECT_EQ(utf8(rest), "xyz\u00e9");
	EXPECT_EQ(buffer->get_available_bytes(), 0);
	EXPECT_EQ(buffer->get_string(0), String());
}

TEST(StreamPeerStrings, NegativePrefixOrShortPayloadReportsAndGivesEmpty) {
	const std::vector<uint8_t> negative = { 0xff, 0xff, 0xff, 0xff, 'a', 'b' };
	{
		Ref<StreamPeerBuffer> buffer = buffer_with(negative);
		ErrorCapture cap;
		EXPECT_EQ(buffer->get_string(), String());
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].error, "Condition \"p_bytes < 0\" is true. Returning: String()");
		EXPECT_NE(cap.reports()[0].file.find("core/io/stream_peer"), std::string::npos);
		EXPECT_EQ(buffer->get_position(), 4); // The payload is not read.
	}
	{
		Ref<StreamPeerBuffer> buffer = buffer_with(negative);
		ErrorCapture cap;
		EXPECT_EQ(buffer->get_utf8_string(), String());
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].error, "Condition \"p_bytes < 0\" is true. Returning: String()");
	}
	{
		Ref<StreamPeerBuffer> buffer = buffer_with({ 9, 0, 0, 0, 'a', 'b' });
		ErrorCapture cap;
		EXPECT_EQ(buffer->get_string(), String());
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].error, "Condition \"err != OK\" is true. Returning: String()");
		EXPECT_EQ(buffer->get_available_bytes(), 0); // What was there is lost.
	}
	{
		Ref<StreamPeerBuffer> buffer = buffer_with({ 9, 0, 0, 0, 'a', 'b' });
		ErrorCapture cap;
		EXPECT_EQ(buffer->get_utf8_string(), String());
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].error, "Condition \"err != OK\" is true. Returning: String()");
	}
}

TEST(StreamPeerVariants, PrefixFollowsByteOrderButEncodingDoesNot) {
	Ref<StreamPeerBuffer> buffer;
	buffer.instantiate();
	buffer->set_big_endian(true);
	buffer->put_var(int64_t(7));
	// Int of 32 bits: type 2 then the value, both least significant first.
	EXPECT_EQ(bytes_of(buffer), (std::vector<uint8_t>{ 0, 0, 0, 8, 2, 0, 0, 0, 7, 0, 0, 0 }));
	buffer->seek(0);
	EXPECT_EQ(buffer->get_var(), Variant(int64_t(7)));

	Ref<StreamPeerBuffer> little;
	little.instantiate();
	Array array;
	array.push_back(String("text"));
	array.push_back(1.5);
	little->put_var(array);
	little->seek(0);
	const Variant back = little->get_var();
	ASSERT_EQ(back.get_type(), Variant::ARRAY);
	EXPECT_EQ(Array(back), array);
}

TEST(StreamPeerVariants, FailuresReportAndGiveNil) {
	{
		Ref<StreamPeerBuffer> buffer = buffer_with({ 0xfe, 0xff, 0xff, 0xff });
		ErrorCapture cap;
		EXPECT_EQ(buffer->get_var().get_type(), Variant::NIL);
		const std::vector<std::string> texts = cap.report_texts();
		// The array's own refusal of the negative size comes first.
		ASSERT_GE(texts.size(), 2u);
		EXPECT_EQ(cap.reports().back().error, "Condition \"err != OK\" is true. Returning: Variant()");
	}
	{
		Ref<StreamPeerBuffer> buffer = buffer_with({ 8, 0, 0, 0, 2, 0 });
		ErrorCapture cap;
		EXPECT_EQ(buffer->get_var().get_type(), Variant::NIL);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].error, "Condition \"err != OK\" is true. Returning: Variant()");
	}
	{
		// A type number that is no Variant type fails to decode.
		Ref<StreamPeerBuffer> buffer = buffer_with({ 4, 0, 0, 0, 0xff, 0, 0, 0 });
		ErrorCapture cap;
		EXPECT_EQ(buffer->get_var().get_type(), Variant::NIL);
		ASSERT_FALSE(cap.reports().empty());
		EXPECT_EQ(cap.reports().back().error, "Condition \"err != OK\" is true. Returning: Variant()");
		EXPECT_EQ(cap.reports().back().message, "Error when trying to decode Variant.");
		EXPECT_EQ(buffer->get_available_bytes(), 0);
	}
}

TEST(StreamPeerScript, RawDataWrappers) {
	ClassDB::register_class<StreamPeerBuffer>();
	Ref<StreamPeerBuffer> buffer;
	buffer.instantiate();
	Object *object = buffer.ptr();

	EXPECT_EQ(int64_t(call(object, "put_data", { Vector<uint8_t>() })), OK);
	EXPECT_EQ(buffer->get_size(), 0);
	const Array empty_partial = call(object, "put_partial_data", { Vector<uint8_t>() });
	EXPECT_EQ(int64_t(empty_partial[0]), OK);
	EXPECT_EQ(int64_t(empty_partial[1]), 0);

	const Vector<uint8_t> four = { 1, 2, 3, 4 };
	const Array sent = call(object, "put_partial_data", { four });
	EXPECT_EQ(int64_t(sent[0]), OK);
	EXPECT_EQ(int64_t(sent[1]), 4);
	buffer->seek(0);

	// The whole count is kept even when the stream ran short.
	const Array short_read = call(object, "get_data", { 10 });
	EXPECT_EQ(int64_t(short_read[0]), ERR_INVALID_PARAMETER);
	EXPECT_EQ(packed(short_read[1]), (std::vector<uint8_t>{ 1, 2, 3, 4, 0, 0, 0, 0, 0, 0 }));
	EXPECT_EQ(buffer->get_available_bytes(), 0);

	buffer->seek(1);
	const Array partial = call(object, "get_partial_data", { 10 });
	EXPECT_EQ(int64_t(partial[0]), OK);
	EXPECT_EQ(packed(partial[1]), (std::vector<uint8_t>{ 2, 3, 4 }));

	ErrorCapture cap;
	const Array refused = call(object, "get_data", { -1 });
	EXPECT_EQ(int64_t(refused[0]), ERR_OUT_OF_MEMORY);
	EXPECT_TRUE(packed(refused[1]).empty());
	const Array refused_partial = call(object, "get_partial_data", { -1 });
	EXPECT_EQ(int64_t(refused_partial[0]), ERR_OUT_OF_MEMORY);
	EXPECT_TRUE(packed(refused_partial[1]).empty());

	object->set("big_endian", true);
	EXPECT_TRUE(buffer->is_big_endian_enabled());
}

TEST(StreamPeerBuffer, WritesGrowAndOverwriteAtThePosition) {
	Ref<StreamPeerBuffer> buffer;
	buffer.instantiate();
	buffer->put_u16(0x1234);
	EXPECT_EQ(buffer->get_size(), 2);
	EXPECT_EQ(buffer->get_position(), 2);
	EXPECT_EQ(buffer->get_available_bytes(), 0);
	buffer->seek(0);
	EXPECT_EQ(buffer->get_u16(), 0x1234);

	buffer->seek(1);
	const uint8_t three[3] = { 0xa, 0xb, 0xc };
	EXPECT_EQ(buffer->put_data(three, 3), OK);
	EXPECT_EQ(bytes_of(buffer), (std::vector<uint8_t>{ 0x34, 0xa, 0xb, 0xc }));
	EXPECT_EQ(buffer->put_data(nullptr, 3), OK);
	EXPECT_EQ(buffer->put_data(three, 0), OK);
	EXPECT_EQ(buffer->get_size(), 4);

	int sent = -1;
	EXPECT_EQ(buffer->put_partial_data(three, 2, sent), OK);
	EXPECT_EQ(sent, 2);
	EXPECT_EQ(buffer->get_size(), 6);
}

TEST(StreamPeerBuffer, PartialReadsAndResizeBelowThePosition) {
	Ref<StreamPeerBuffer> buffer = buffer_with({ 1, 2, 3, 4 });
	uint8_t out[10] = {};
	int received = -1;
	EXPECT_EQ(buffer->get_partial_data(out, 10, received), OK);
	EXPECT_EQ(received, 4);
	EXPECT_EQ(buffer->get_position(), 4);
	EXPECT_EQ(buffer->get_partial_data(out, 10, received), OK);
	EXPECT_EQ(received, 0);
	EXPECT_EQ(buffer->get_partial_data(out, -5, received), OK);
	EXPECT_EQ(received, 0);

	buffer->resize(2);
	EXPECT_EQ(buffer->get_position(), 4);
	EXPECT_EQ(buffer->get_available_bytes(), -2);
	EXPECT_EQ(buffer->get_partial_data(out, 1, received), OK);
	EXPECT_EQ(received, 0);
	EXPECT_EQ(buffer->get_data(out, 1), ERR_INVALID_PARAMETER);
	buffer->put_u8(9);
	EXPECT_EQ(bytes_of(buffer), (std::vector<uint8_t>{ 1, 2, 0, 0, 9 }));

	ErrorCapture cap;
	buffer->resize(-1);
	EXPECT_EQ(buffer->get_size(), 5);
	EXPECT_FALSE(cap.reports().empty());
}

TEST(StreamPeerBuffer, SeekLimits) {
	Ref<StreamPeerBuffer> buffer = buffer_with({ 1, 2, 3 });
	buffer->seek(1);
	ErrorCapture cap;
	buffer->seek(-1);
	buffer->seek(4);
	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_pos < 0\" is true.");
	EXPECT_EQ(cap.reports()[1].error, "Condition \"p_pos > data.size()\" is true.");
	EXPECT_EQ(buffer->get_position(), 1);
	buffer->seek(3);
	EXPECT_EQ(buffer->get_position(), 3);
	EXPECT_EQ(cap.reports().size(), 2u);
}

TEST(StreamPeerBuffer, DuplicateClearAndSharedArrays) {
	Ref<StreamPeerBuffer> buffer = buffer_with({ 1, 2, 3, 4, 5, 6 }, true);
	buffer->seek(5);
	Ref<StreamPeerBuffer> copy = buffer->duplicate();
	EXPECT_EQ(copy->get_position(), 0);
	EXPECT_FALSE(copy->is_big_endian_enabled());
	EXPECT_EQ(bytes_of(copy), bytes_of(buffer));

	const Vector<uint8_t> handed_out = buffer->get_data_array();
	copy->put_u8(0x77);
	buffer->put_u8(0x88);
	EXPECT_EQ(bytes_of(copy), (std::vector<uint8_t>{ 0x77, 2, 3, 4, 5, 6 }));
	EXPECT_EQ(bytes_of(buffer), (std::vector<uint8_t>{ 1, 2, 3, 4, 5, 0x88 }));
	EXPECT_EQ(handed_out[5], 6);

	buffer->set_data_array(buffer->get_data_array());
	EXPECT_EQ(buffer->get_position(), 0);

	buffer->clear();
	EXPECT_EQ(buffer->get_size(), 0);
	EXPECT_EQ(buffer->get_position(), 0);
	EXPECT_TRUE(buffer->is_big_endian_enabled());
}

// Streams whose raw operations a script supplies.

namespace {

// Reads hand out 'A', 'B', 'C'... through the native buffer address.
Variant script_get_data(script_test::MiniScriptInstance *, const Variant **p_args, int, Callable::CallError &) {
	uint8_t *buffer = reinterpret_cast<uint8_t *>(intptr_t(int64_t(*p_args[0])));
	const int bytes = int(*p_args[1]);
	int32_t *received = reinterpret_cast<int32_t *>(intptr_t(int64_t(*p_args[2])));
	for (int i = 0; i < bytes; i++) {
		buffer[i] = uint8_t('A' + i);
	}
	*received = bytes;
	return int64_t(OK);
}

Variant script_available(script_test::MiniScriptInstance *, const Variant **, int, Callable::CallError &) {
	return int64_t(42);
}

} // namespace

TEST(StreamPeerExtension, ScriptImplementationsAnswer) {
	ClassDB::register_class<StreamPeerExtension>();
	script_test::MiniLanguage *language = memnew(script_test::MiniLanguage);
	Ref<script_test::MiniScript> script;
	script.instantiate();
	script->language = language;
	script->instance_base = "StreamPeerExtension";
	script->add_method(MethodInfo("_get_data"), script_get_data);
	script->add_method(MethodInfo("_get_partial_data"), script_get_data);
	script->add_method(MethodInfo("_get_available_bytes"), script_available);

	Ref<StreamPeerExtension> stream;
	stream.instantiate();
	stream->set_script(script_test::ref_variant(script));
	ASSERT_NE(stream->get_script_instance(), nullptr);

	EXPECT_EQ(stream->get_available_bytes(), 42);
	uint8_t out[3] = {};
	EXPECT_EQ(stream->get_data(out, 3), OK);
	EXPECT_EQ(out[2], 'C');
	int received = 0;
	EXPECT_EQ(stream->get_partial_data(out, 2, received), OK);
	EXPECT_EQ(received, 2);
	// The typed layer reads through the script as well.
	EXPECT_EQ(stream->get_u16(), uint16_t('A' | ('B' << 8)));

	stream->set_script(Variant());
	stream.unref();
	script.unref();
	memdelete(language);
}

TEST(StreamPeerExtension, MissingImplementationsReportOnce) {
	Ref<StreamPeerExtension> stream;
	stream.instantiate();
	ErrorCapture cap;
	uint8_t buffer[4] = {};
	int count = 0;
	EXPECT_EQ(stream->get_data(buffer, 4), FAILED);
	EXPECT_EQ(stream->get_data(buffer, 4), FAILED);
	EXPECT_EQ(stream->get_partial_data(buffer, 4, count), FAILED);
	EXPECT_EQ(stream->put_data(buffer, 4), FAILED);
	EXPECT_EQ(stream->put_partial_data(buffer, 4, count), FAILED);
	EXPECT_EQ(stream->put_partial_data(buffer, 4, count), FAILED);
	EXPECT_EQ(stream->get_available_bytes(), 0);
	EXPECT_EQ(stream->get_available_bytes(), 0);

	const std::vector<std::string> expected = {
		"StreamPeerExtension::_get_data is unimplemented!",
		"StreamPeerExtension::_get_partial_data is unimplemented!",
		"StreamPeerExtension::_put_data is unimplemented!",
		"StreamPeerExtension::_put_partial_data is unimplemented!",
		"Required virtual method StreamPeerExtension::_get_available_bytes must be overridden before calling.",
	};
	EXPECT_EQ(cap.report_texts(), expected);
	ASSERT_EQ(cap.reports().size(), 5u);
	EXPECT_EQ(cap.reports()[0].type, int(ERR_HANDLER_WARNING));
	EXPECT_EQ(cap.reports()[4].type, int(ERR_HANDLER_ERROR));
	EXPECT_EQ(cap.reports()[4].function, "_nrvirtual__get_available_bytes_call");
}
