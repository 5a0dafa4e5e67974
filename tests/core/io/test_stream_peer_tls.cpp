#include "core/io/stream_peer_tls.h"

#include "core/crypto/crypto.h"
#include "core/object/class_db.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

namespace {

// A stand-in TLS implementation that records what the interface hands it.
class RecordingTLS : public StreamPeerTLS {
	NRCLASS(RecordingTLS, StreamPeerTLS);

public:
	static inline int created = 0;
	Ref<StreamPeer> stream;
	String common_name;
	bool options_given = true;
	Status status = STATUS_DISCONNECTED;

	static StreamPeerTLS *create_recording(bool) {
		created++;
		return memnew(RecordingTLS);
	}
	static void install(CreationHook p_hook) { _create = p_hook; }

	void poll() override {
		if (status == STATUS_HANDSHAKING) {
			status = STATUS_CONNECTED;
		}
	}
	Error accept_stream(Ref<StreamPeer> p_base, Ref<TLSOptions> p_options) override {
		stream = p_base;
		options_given = p_options.is_valid();
		status = STATUS_HANDSHAKING;
		return OK;
	}
	Error connect_to_stream(Ref<StreamPeer> p_base, const String &p_common_name, Ref<TLSOptions> p_options) override {
		stream = p_base;
		common_name = p_common_name;
		options_given = p_options.is_valid();
		status = STATUS_HANDSHAKING;
		return OK;
	}
	Status get_status() const override { return status; }
	Ref<StreamPeer> get_stream() const override { return stream; }
	void disconnect_from_stream() override {
		stream.unref();
		status = STATUS_DISCONNECTED;
	}

	Error put_data(const uint8_t *, int) override { return OK; }
	Error put_partial_data(const uint8_t *, int p_bytes, int &r_sent) override {
		r_sent = p_bytes;
		return OK;
	}
	Error get_data(uint8_t *, int) override { return ERR_UNAVAILABLE; }
	Error get_partial_data(uint8_t *, int, int &r_received) override {
		r_received = 0;
		return OK;
	}
	int get_available_bytes() const override { return 0; }
};

} // namespace

TEST(StreamPeerTLS, NoImplementationMeansNoObject) {
	ClassDB::register_custom_instance_class<StreamPeerTLS>();
	ErrorCapture cap;
	EXPECT_FALSE(StreamPeerTLS::is_available());
	EXPECT_EQ(StreamPeerTLS::create(true), nullptr);
	EXPECT_EQ(ClassDB::instantiate("StreamPeerTLS"), nullptr);
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(ClassDB::get_integer_constant("StreamPeerTLS", "STATUS_ERROR_HOSTNAME_MISMATCH"), 4);
}

TEST(StreamPeerTLS, ScriptsReachTheInstalledImplementation) {
	ClassDB::register_custom_instance_class<StreamPeerTLS>();
	ClassDB::register_class<StreamPeerBuffer>();
	RecordingTLS::install(&RecordingTLS::create_recording);
	EXPECT_TRUE(StreamPeerTLS::is_available());

	const int created = RecordingTLS::created;
	Object *object = ClassDB::instantiate("StreamPeerTLS");
	ASSERT_NE(object, nullptr);
	Ref<RecordingTLS> tls(static_cast<RecordingTLS *>(object));
	EXPECT_EQ(RecordingTLS::created, created + 1);

	Ref<StreamPeerBuffer> base;
	base.instantiate();
	Callable::CallError ce;
	const Variant stream = Variant(static_cast<const Object *>(base.ptr()));
	const Variant name = String("example.test");
	const Variant *args[2] = { &stream, &name };
	// Two arguments: the options default to null, the default client options.
	EXPECT_EQ(int64_t(tls->callp("connect_to_stream", args, 2, ce)), OK);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(tls->common_name, String("example.test"));
	EXPECT_FALSE(tls->options_given);
	EXPECT_EQ(int64_t(tls->callp("get_status", nullptr, 0, ce)), StreamPeerTLS::STATUS_HANDSHAKING);
	tls->callp("poll", nullptr, 0, ce);
	EXPECT_EQ(int64_t(tls->callp("get_status", nullptr, 0, ce)), StreamPeerTLS::STATUS_CONNECTED);
	EXPECT_EQ(tls->callp("get_stream", nullptr, 0, ce).get_live_object(), base.ptr());
	tls->callp("disconnect_from_stream", nullptr, 0, ce);
	EXPECT_TRUE(tls->get_stream().is_null());

	RecordingTLS::install(nullptr);
	EXPECT_FALSE(StreamPeerTLS::is_available());
}
