#include "core/io/packet_peer.h"

#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/object/test_script_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A one-way pipe: what is put comes out of the reads, at most chunk bytes
// per read, so frames can be made to arrive piecemeal.
class FifoStream : public StreamPeer {
	NRCLASS(FifoStream, StreamPeer);

public:
	std::vector<uint8_t> data;
	int chunk = 1 << 30;
	int put_calls = 0;
	// When set, puts go to the other end instead of this pipe.
	FifoStream *out = nullptr;

	Error put_data(const uint8_t *p_data, int p_bytes) override {
		put_calls++;
		std::vector<uint8_t> &target = out ? out->data : data;
		target.insert(target.end(), p_data, p_data + p_bytes);
		return OK;
	}
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
		r_sent = p_bytes;
		return put_data(p_data, p_bytes);
	}
	Error get_data(uint8_t *p_buffer, int p_bytes) override {
		int received = 0;
		get_partial_data(p_buffer, p_bytes, received);
		return received == p_bytes ? OK : ERR_UNAVAILABLE;
	}
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		r_received = std::min<int>({ p_bytes, chunk, int(data.size()) });
		if (r_received <= 0) {
			r_received = 0;
			return OK;
		}
		memcpy(p_buffer, data.data(), r_received);
		data.erase(data.begin(), data.begin() + r_received);
		return OK;
	}
	int get_available_bytes() const override { return int(data.size()); }
};

std::vector<uint8_t> frame(uint32_t p_len, const std::vector<uint8_t> &p_payload) {
	std::vector<uint8_t> out(4);
	encode_uint32(p_len, out.data());
	out.insert(out.end(), p_payload.begin(), p_payload.end());
	return out;
}

struct StreamPair {
	Ref<FifoStream> fifo;
	Ref<PacketPeerStream> peer;

	StreamPair() {
		fifo.instantiate();
		peer.instantiate();
		peer->set_stream_peer(fifo);
	}

	void feed(const std::vector<uint8_t> &p_bytes) {
		fifo->data.insert(fifo->data.end(), p_bytes.begin(), p_bytes.end());
	}

	std::vector<uint8_t> next(Error &r_err) {
		const uint8_t *buffer = nullptr;
		int size = -1;
		r_err = peer->get_packet(&buffer, size);
		if (r_err != OK) {
			return {};
		}
		return std::vector<uint8_t>(buffer, buffer + size);
	}
};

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

} // namespace

TEST(PacketPeerStream, PacketsAndVariantsRoundTripOverAStream) {
	Ref<FifoStream> fifo;
	fifo.instantiate();
	// The writer polls its own stream too, so it writes into another pipe.
	Ref<FifoStream> writer_end;
	writer_end.instantiate();
	writer_end->out = fifo.ptr();
	Ref<PacketPeerStream> writer;
	writer.instantiate();
	writer->set_stream_peer(writer_end);
	Ref<PacketPeerStream> reader;
	reader.instantiate();
	reader->set_stream_peer(fifo);

	const uint8_t abc[3] = { 'a', 'b', 'c' };
	ASSERT_EQ(writer->put_packet(abc, 3), OK);
	Dictionary dict;
	Array list;
	list.push_back(1);
	list.push_back(2.5);
	list.push_back("three");
	dict["key"] = list;
	ASSERT_EQ(writer->put_var(dict), OK);
	ASSERT_EQ(writer->put_var(int64_t(-7)), OK);
	// Each packet goes out as one put_data call.
	EXPECT_EQ(writer_end->put_calls, 3);

	EXPECT_EQ(reader->get_available_packet_count(), 3);
	Vector<uint8_t> first;
	ASSERT_EQ(reader->get_packet_bytes(first), OK);
	ASSERT_EQ(first.size(), 3);
	EXPECT_EQ(first[2], 'c');
	Variant value;
	ASSERT_EQ(reader->get_var(value), OK);
	EXPECT_EQ(value, Variant(dict));
	ASSERT_EQ(reader->get_var(value), OK);
	EXPECT_EQ(value, Variant(int64_t(-7)));
	EXPECT_EQ(reader->get_available_packet_count(), 0);
}

TEST(PacketPeerStream, FramesAreReassembledAcrossReads) {
	StreamPair pair;
	pair.fifo->chunk = 1;
	std::vector<uint8_t> bytes = frame(5, { 1, 2, 3, 4, 5 });
	const std::vector<uint8_t> empty = frame(0, {});
	bytes.insert(bytes.end(), empty.begin(), empty.end());
	pair.feed(bytes);

	// One byte per poll: the first frame is whole after its ninth byte.
	for (int i = 1; i < 9; i++) {
		EXPECT_EQ(pair.peer->get_available_packet_count(), 0) << i;
	}
	EXPECT_EQ(pair.peer->get_available_packet_count(), 1);
	Error err;
	EXPECT_EQ(pair.next(err), (std::vector<uint8_t>{ 1, 2, 3, 4, 5 }));
	EXPECT_EQ(err, OK);
	for (int i = 0; i < 4; i++) {
		pair.peer->get_available_packet_count();
	}
	// A prefix announcing 0 bytes is an empty packet.
	EXPECT_EQ(pair.peer->get_available_packet_count(), 1);
	EXPECT_TRUE(pair.next(err).empty());
	EXPECT_EQ(err, OK);
}

TEST(PacketPeerStream, IncompleteFramesStayBuffered) {
	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		const char *report;
	};
	std::vector<uint8_t> nine(9, 7);
	const Case cases[] = {
		{ "three bytes", { 1, 2, 3 }, "Condition \"remaining < 4\" is true. Returning: ERR_UNAVAILABLE" },
		{ "short payload", frame(10, nine), "Condition \"remaining < (int)len\" is true. Returning: ERR_UNAVAILABLE" },
		{ "top bit set", frame(0xFFFFFFFFu, nine), "Condition \"remaining < (int)len\" is true. Returning: ERR_UNAVAILABLE" },
	};
	for (const Case &c : cases) {
		StreamPair pair;
		pair.feed(c.bytes);
		ErrorCapture cap;
		EXPECT_EQ(pair.peer->get_available_packet_count(), 0) << c.name;
		Error err;
		pair.next(err);
		EXPECT_EQ(err, ERR_UNAVAILABLE) << c.name;
		EXPECT_EQ(cap.report_texts(), std::vector<std::string>{ c.report }) << c.name;
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "get_packet");
	}

	// Nothing was consumed: the missing byte completes the frame.
	StreamPair pair;
	pair.feed(frame(10, nine));
	Error err;
	{
		ErrorCapture cap;
		pair.next(err);
		EXPECT_EQ(err, ERR_UNAVAILABLE);
	}
	pair.feed({ 9 });
	EXPECT_EQ(pair.peer->get_available_packet_count(), 1);
	const std::vector<uint8_t> payload = pair.next(err);
	EXPECT_EQ(err, OK);
	ASSERT_EQ(payload.size(), 10u);
	EXPECT_EQ(payload[9], 9);
}

TEST(PacketPeerStream, FrameLargerThanTheInputBufferNeverArrives) {
	StreamPair pair;
	pair.peer->set_input_buffer_max_size(100); // 128-byte ring and buffer.
	EXPECT_EQ(pair.peer->get_input_buffer_max_size(), 124);
	pair.feed(frame(200, std::vector<uint8_t>(200, 1)));
	ErrorCapture cap;
	EXPECT_EQ(pair.peer->get_available_packet_count(), 0);
	Error err;
	pair.next(err);
	EXPECT_EQ(err, ERR_UNAVAILABLE);

	// The ring is in use now: resizing would drop its bytes.
	cap.clear();
	pair.peer->set_input_buffer_max_size(1000);
	pair.peer->set_input_buffer_max_size(-1);
	EXPECT_EQ(pair.peer->get_input_buffer_max_size(), 124);
	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"ring_buffer.data_left()\" is true.");
	EXPECT_EQ(cap.reports()[0].message, "Buffer in use, resizing would cause loss of data.");
	EXPECT_EQ(cap.reports()[1].error, "Condition \"p_max_size < 0\" is true.");
	EXPECT_EQ(cap.reports()[1].message, "Max size of input buffer size cannot be smaller than 0.");
}

TEST(PacketPeerStream, PutPacketLimitsAndErrors) {
	StreamPair pair;
	// The default setting gives 65536-byte buffers.
	EXPECT_EQ(pair.peer->get_max_packet_size(), 65536);
	EXPECT_EQ(pair.peer->get_output_buffer_max_size(), 65532);
	std::vector<uint8_t> big(65533, 3);
	EXPECT_EQ(pair.peer->put_packet(big.data(), 65532), OK);
	EXPECT_EQ(pair.fifo->data.size(), 65536u);

	ErrorCapture cap;
	EXPECT_EQ(pair.peer->put_packet(big.data(), 65533), ERR_INVALID_PARAMETER);
	EXPECT_EQ(pair.peer->put_packet(big.data(), -1), ERR_INVALID_PARAMETER);
	const int calls = pair.fifo->put_calls;
	EXPECT_EQ(pair.peer->put_packet(big.data(), 0), OK);
	EXPECT_EQ(pair.fifo->put_calls, calls);
	EXPECT_EQ(cap.report_texts(), (std::vector<std::string>{
										  "Condition \"p_buffer_size + 4 > output_buffer.size()\" is true. Returning: ERR_INVALID_PARAMETER",
										  "Condition \"p_buffer_size < 0\" is true. Returning: ERR_INVALID_PARAMETER",
								  }));

	// Sizes round up from the sum with the prefix, read as unsigned.
	struct Case {
		int set;
		int expected;
	};
	const Case sizes[] = { { 100, 124 }, { -4, -4 }, { -5, -4 }, { -1, 0 }, { -3, -3 } };
	for (const Case &c : sizes) {
		pair.peer->set_output_buffer_max_size(c.set);
		EXPECT_EQ(pair.peer->get_output_buffer_max_size(), c.expected) << c.set;
	}
	cap.clear();
	pair.peer->set_output_buffer_max_size(-4);
	EXPECT_EQ(pair.peer->put_packet(big.data(), 1), ERR_INVALID_PARAMETER);
}

TEST(PacketPeerStream, MissingPeerAndPeerReplacement) {
	Ref<PacketPeerStream> peer;
	peer.instantiate();
	ErrorCapture cap;
	const uint8_t *buffer = nullptr;
	int size = 0;
	const uint8_t byte = 1;
	EXPECT_EQ(peer->get_packet(&buffer, size), ERR_UNCONFIGURED);
	EXPECT_EQ(peer->put_packet(&byte, 1), ERR_UNCONFIGURED);
	// Only the operation's own check reports: no poll was attempted.
	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"peer.is_null()\" is true. Returning: ERR_UNCONFIGURED");
	EXPECT_EQ(cap.reports()[0].function, "get_packet");
	cap.clear();
	EXPECT_EQ(peer->get_available_packet_count(), 0);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "_poll_buffer");

	Ref<FifoStream> fifo;
	fifo.instantiate();
	peer->set_stream_peer(fifo);
	fifo->data = { 1, 2 }; // Half a prefix.
	EXPECT_EQ(peer->get_available_packet_count(), 0);
	// The same peer keeps the buffered bytes.
	peer->set_stream_peer(fifo);
	fifo->data = { 0, 0, 0 };
	EXPECT_EQ(peer->get_available_packet_count(), 0);
	fifo->data = { 0 };
	EXPECT_EQ(peer->get_available_packet_count(), 0); // 1,2,0,0 announces 513 bytes.

	// Another peer starts clean.
	Ref<FifoStream> other;
	other.instantiate();
	peer->set_stream_peer(other);
	other->data = frame(1, { 42 });
	EXPECT_EQ(peer->get_available_packet_count(), 1);
	EXPECT_EQ(peer->get_stream_peer().ptr(), other.ptr());
}

TEST(PacketPeer, EncodeBufferLimit) {
	StreamPair pair;
	ErrorCapture cap;
	struct Case {
		int set;
		int expected;
	};
	const Case cases[] = {
		{ 1023, 8388608 },
		{ 1024, 1024 },
		{ 1025, 2048 },
		{ 3000, 4096 },
		{ 268435456, 268435456 },
		{ 268435457, 268435456 },
	};
	for (const Case &c : cases) {
		pair.peer->set_encode_buffer_max_size(c.set);
		EXPECT_EQ(pair.peer->get_encode_buffer_max_size(), c.expected) << c.set;
	}
	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_max_size < 1024\" is true.");
	EXPECT_EQ(cap.reports()[0].message, "Max encode buffer must be at least 1024 bytes");
	EXPECT_EQ(cap.reports()[1].error, "Condition \"p_max_size > 256 * 1024 * 1024\" is true.");
	EXPECT_EQ(cap.reports()[1].message, "Max encode buffer cannot exceed 256 MiB");
	cap.clear();

	// 2000 bytes of payload encode to 2008 bytes.
	pair.peer->set_encode_buffer_max_size(2000);
	ASSERT_EQ(pair.peer->get_encode_buffer_max_size(), 2048);
	Vector<uint8_t> payload;
	payload.resize_initialized(2041);
	EXPECT_EQ(pair.peer->put_var(payload), ERR_OUT_OF_MEMORY);
	EXPECT_TRUE(pair.fifo->data.empty());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"len > encode_buffer_max_size\" is true. Returning: ERR_OUT_OF_MEMORY");
	EXPECT_EQ(cap.reports()[0].message, "Failed to encode variant, encode size is bigger then encode_buffer_max_size. Consider raising it via 'set_encode_buffer_max_size'.");

	payload.resize(2040); // 2048 bytes encoded: exactly the limit.
	EXPECT_EQ(pair.peer->put_var(payload), OK);
	Variant back;
	EXPECT_EQ(pair.peer->get_var(back), OK);
	EXPECT_EQ(back, Variant(payload));
}

TEST(PacketPeer, ScriptFacingPacketCalls) {
	ClassDB::register_abstract_class<StreamPeer>();
	ClassDB::register_abstract_class<PacketPeer>();
	ClassDB::register_class<PacketPeerStream>();
	StreamPair pair;
	ErrorCapture cap;

	// A failing read gives an empty array and is remembered.
	EXPECT_TRUE(Vector<uint8_t>(call(pair.peer.ptr(), "get_packet", {})).is_empty());
	EXPECT_EQ(int(call(pair.peer.ptr(), "get_packet_error", {})), int(ERR_UNAVAILABLE));

	Vector<uint8_t> bytes;
	bytes.push_back(5);
	EXPECT_EQ(int(call(pair.peer.ptr(), "put_packet", { Vector<uint8_t>() })), int(OK));
	EXPECT_TRUE(pair.fifo->data.empty());
	EXPECT_EQ(int(call(pair.peer.ptr(), "put_packet", { bytes })), int(OK));
	EXPECT_EQ(int(call(pair.peer.ptr(), "get_available_packet_count", {})), 1);
	EXPECT_EQ(Vector<uint8_t>(call(pair.peer.ptr(), "get_packet", {})), bytes);
	EXPECT_EQ(int(call(pair.peer.ptr(), "get_packet_error", {})), int(OK));

	// get_var failing reports and returns nil; the packet error stays.
	cap.clear();
	EXPECT_EQ(call(pair.peer.ptr(), "get_var", {}).get_type(), Variant::NIL);
	std::vector<std::string> texts = cap.report_texts();
	ASSERT_FALSE(texts.empty());
	EXPECT_EQ(texts.back(), "Condition \"err != OK\" is true. Returning: Variant()");
	EXPECT_EQ(cap.reports().back().function, "_bnd_get_var");
	EXPECT_EQ(int(call(pair.peer.ptr(), "get_packet_error", {})), int(OK));

	EXPECT_EQ(int(call(pair.peer.ptr(), "put_var", { "text" })), int(OK));
	EXPECT_EQ(call(pair.peer.ptr(), "get_var", {}), Variant("text"));
	call(pair.peer.ptr(), "set", { "encode_buffer_max_size", 5000 });
	EXPECT_EQ(pair.peer->get_encode_buffer_max_size(), 8192);
}

namespace {

Variant script_available_packets(script_test::MiniScriptInstance *, const Variant **, int, Callable::CallError &) {
	return int64_t(3);
}

// Hands out a two-byte packet through the native out-pointers.
Variant script_get_packet(script_test::MiniScriptInstance *, const Variant **p_args, int, Callable::CallError &) {
	static const uint8_t packet[2] = { 'h', 'i' };
	const uint8_t **buffer = reinterpret_cast<const uint8_t **>(uintptr_t(int64_t(*p_args[0])));
	int32_t *size = reinterpret_cast<int32_t *>(uintptr_t(int64_t(*p_args[1])));
	*buffer = packet;
	*size = 2;
	return int64_t(OK);
}

} // namespace

TEST(PacketPeerExtension, ScriptImplementationsAnswer) {
	ClassDB::register_abstract_class<PacketPeer>();
	ClassDB::register_class<PacketPeerExtension>();
	script_test::MiniLanguage *language = memnew(script_test::MiniLanguage);
	Ref<script_test::MiniScript> script;
	script.instantiate();
	script->language = language;
	script->instance_base = "PacketPeerExtension";
	script->add_method(MethodInfo("_get_packet"), script_get_packet);
	script->add_method(MethodInfo("_get_available_packet_count"), script_available_packets);

	Ref<PacketPeerExtension> peer;
	peer.instantiate();
	peer->set_script(script_test::ref_variant(script));
	ASSERT_NE(peer->get_script_instance(), nullptr);

	EXPECT_EQ(peer->get_available_packet_count(), 3);
	Vector<uint8_t> packet;
	ASSERT_EQ(peer->get_packet_bytes(packet), OK);
	ASSERT_EQ(packet.size(), 2);
	EXPECT_EQ(packet[1], 'i');

	peer->set_script(Variant());
	peer.unref();
	script.unref();
	memdelete(language);
}

TEST(PacketPeerExtension, MissingImplementationsReportOnce) {
	Ref<PacketPeerExtension> peer;
	peer.instantiate();
	ErrorCapture cap;
	const uint8_t *buffer = nullptr;
	int size = 0;
	const uint8_t byte = 1;
	for (int i = 0; i < 2; i++) {
		EXPECT_EQ(peer->get_packet(&buffer, size), FAILED);
		EXPECT_EQ(peer->put_packet(&byte, 1), FAILED);
		EXPECT_EQ(peer->get_available_packet_count(), 0);
		EXPECT_EQ(peer->get_max_packet_size(), 0);
	}
	const std::vector<std::string> expected = {
		"PacketPeerExtension::_get_packet_native is unimplemented!",
		"PacketPeerExtension::_put_packet_native is unimplemented!",
		"Required virtual method PacketPeerExtension::_get_available_packet_count must be overridden before calling.",
		"Required virtual method PacketPeerExtension::_get_max_packet_size must be overridden before calling.",
	};
	EXPECT_EQ(cap.report_texts(), expected);
	ASSERT_EQ(cap.reports().size(), 4u);
	EXPECT_EQ(cap.reports()[0].type, int(ERR_HANDLER_WARNING));
	EXPECT_EQ(cap.reports()[2].type, int(ERR_HANDLER_ERROR));
	EXPECT_EQ(cap.reports()[2].function, "_nrvirtual__get_available_packet_count_call");
	EXPECT_EQ(cap.reports()[3].function, "_nrvirtual__get_max_packet_size_call");
}
