#include "core/io/stream_peer_tcp.h"

#include "core/io/ip.h"
#include "core/io/tcp_server.h"
#include "core/object/class_db.h"
#include "tests/core/io/test_net_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const IPAddress LOOPBACK("127.0.0.1");

std::string text(const String &p_string) {
	return p_string.to_utf8().get_data();
}

class StreamPeerTCPTest : public NetFixture {
protected:
	Ref<TCPServer> server;

	void SetUp() override {
		NetFixture::SetUp();
		server.instantiate();
	}

	void TearDown() override {
		server.unref();
		NetFixture::TearDown();
	}

	uint16_t listen_on_loopback() {
		EXPECT_EQ(server->listen(0, LOOPBACK), OK);
		const uint16_t port = server->get_local_port();
		EXPECT_NE(port, 0);
		return port;
	}

	Ref<StreamPeerTCP> connect_client(uint16_t p_port) {
		Ref<StreamPeerTCP> client;
		client.instantiate();
		EXPECT_EQ(client->connect_to_host(LOOPBACK, p_port), OK);
		EXPECT_EQ(finish_connecting(client.ptr()), StreamPeerSocket::STATUS_CONNECTED);
		return client;
	}

	Ref<StreamPeerTCP> accept_one() {
		EXPECT_TRUE(wait_until([this]() { return server->is_connection_available(); }));
		return server->take_connection();
	}
};

} // namespace

TEST_F(StreamPeerTCPTest, ConnectAcceptExchangeAndClose) {
	const uint16_t port = listen_on_loopback();
	EXPECT_TRUE(server->is_listening());
	EXPECT_TRUE(server->take_connection().is_null());

	Ref<StreamPeerTCP> client = connect_client(port);
	EXPECT_EQ(client->get_connected_host(), LOOPBACK);
	EXPECT_EQ(client->get_connected_port(), port);
	EXPECT_NE(client->get_local_port(), 0);

	Ref<StreamPeerTCP> peer = accept_one();
	ASSERT_TRUE(peer.is_valid());
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_CONNECTED);
	EXPECT_EQ(text(String(peer->get_connected_host())), "127.0.0.1");
	EXPECT_EQ(peer->get_connected_port(), client->get_local_port());
	EXPECT_TRUE(server->take_connection().is_null());

	// Typed values cross the connection in the chosen byte order.
	client->set_big_endian(true);
	peer->set_big_endian(true);
	client->put_u32(0xdeadbeef);
	client->put_utf8_string("over tcp");
	client->put_var(Variant(int64_t(-5)));
	EXPECT_EQ(peer->get_u32(), 0xdeadbeefu);
	EXPECT_EQ(text(peer->get_utf8_string()), "over tcp");
	EXPECT_EQ(peer->get_var(), Variant(int64_t(-5)));

	const uint8_t reply[3] = { 7, 8, 9 };
	EXPECT_EQ(peer->put_data(reply, 3), OK);
	ASSERT_TRUE(wait_until([&]() { return client->get_available_bytes() == 3; }));
	uint8_t in[8] = {};
	int received = 0;
	EXPECT_EQ(client->get_partial_data(in, 8, received), OK);
	EXPECT_EQ(received, 3);
	EXPECT_EQ(in[2], 9);

	// Nothing waiting: OK with nothing; asking for nothing does not touch
	// the socket.
	EXPECT_EQ(client->get_partial_data(in, 8, received), OK);
	EXPECT_EQ(received, 0);
	EXPECT_EQ(client->get_partial_data(in, 0, received), OK);
	EXPECT_EQ(client->poll(), OK);
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_CONNECTED);

	// The server side closes: the next poll sees the orderly close.
	peer->disconnect_from_host();
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_NONE);
	EXPECT_TRUE(wait_until([&]() {
		EXPECT_EQ(client->poll(), OK);
		return client->get_status() == StreamPeerSocket::STATUS_NONE;
	}));
	EXPECT_EQ(text(String(client->get_connected_host())), "");
	EXPECT_EQ(client->get_connected_port(), 0);
	EXPECT_EQ(client->get_data(in, 1), FAILED);
}

TEST_F(StreamPeerTCPTest, ReadsAfterTheOtherEndClosedGiveEndOfFile) {
	const uint16_t port = listen_on_loopback();
	Ref<StreamPeerTCP> client = connect_client(port);
	Ref<StreamPeerTCP> peer = accept_one();
	ASSERT_TRUE(peer.is_valid());

	const uint8_t two[2] = { 1, 2 };
	EXPECT_EQ(peer->put_data(two, 2), OK);
	peer->disconnect_from_host();

	// The blocking read gets what was sent, then the end of the stream.
	uint8_t in[4] = {};
	EXPECT_EQ(client->get_data(in, 4), ERR_FILE_EOF);
	EXPECT_EQ(in[1], 2);
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE);

	Ref<StreamPeerTCP> second = connect_client(port);
	Ref<StreamPeerTCP> second_peer = accept_one();
	ASSERT_TRUE(second_peer.is_valid());
	second_peer->disconnect_from_host();
	ASSERT_EQ(second->wait(NetSocket::POLL_TYPE_IN, 2000), OK);
	int received = -1;
	EXPECT_EQ(second->get_partial_data(in, 4, received), ERR_FILE_EOF);
	EXPECT_EQ(received, 0);
	EXPECT_EQ(second->get_status(), StreamPeerSocket::STATUS_NONE);
}

TEST_F(StreamPeerTCPTest, PartialWritesStopWhenTheSendBufferIsFull) {
	const uint16_t port = listen_on_loopback();
	Ref<StreamPeerTCP> client = connect_client(port);
	Ref<StreamPeerTCP> peer = accept_one();
	ASSERT_TRUE(peer.is_valid());

	// Nobody reads: the socket buffers fill up long before 64 MiB.
	std::vector<uint8_t> block(64 * 1024 * 1024, 0x5a);
	int sent = -1;
	EXPECT_EQ(client->put_partial_data(block.data(), int(block.size()), sent), OK);
	EXPECT_GT(sent, 0);
	EXPECT_LT(sent, int(block.size()));
	EXPECT_EQ(client->put_partial_data(block.data(), 1024, sent), OK);
	EXPECT_EQ(sent, 0);
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_CONNECTED);
}

TEST_F(StreamPeerTCPTest, ConnectChecksReportAndChangeNothing) {
	Ref<StreamPeerTCP> client;
	client.instantiate();
	ErrorCapture cap;
	EXPECT_EQ(client->connect_to_host(LOOPBACK, 0), ERR_INVALID_PARAMETER);
	EXPECT_EQ(client->connect_to_host(LOOPBACK, 65536), ERR_INVALID_PARAMETER);
	EXPECT_EQ(client->connect_to_host(IPAddress("*"), 80), ERR_INVALID_PARAMETER);
	ASSERT_EQ(cap.reports().size(), 3u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_port < 1 || p_port > 65535\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(cap.reports()[0].message, "The remote port number must be between 1 and 65535 (inclusive).");
	EXPECT_EQ(cap.reports()[0].function, "connect_to_host");
	EXPECT_NE(cap.reports()[0].file.find("core/io/stream_peer_tcp"), std::string::npos);
	EXPECT_EQ(cap.reports()[2].error, "Condition \"!p_host.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE);

	cap.clear();
	client->set_no_delay(true);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"_sock.is_null() || !_sock->is_open()\" is true.");

	// A fresh peer has no local port; the socket layer says why.
	cap.clear();
	EXPECT_EQ(client->get_local_port(), 0);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"!is_open()\" is true. Returning: FAILED");
	cap.clear();
	EXPECT_EQ(client->get_available_bytes(), -1);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"!is_open()\" is true. Returning: -1");

	// Byte operations need a connection and say nothing without one.
	cap.clear();
	uint8_t byte = 0;
	int count = 0;
	EXPECT_EQ(client->put_data(&byte, 1), FAILED);
	EXPECT_EQ(client->put_partial_data(&byte, 1, count), FAILED);
	EXPECT_EQ(client->get_data(&byte, 1), FAILED);
	EXPECT_EQ(client->get_partial_data(&byte, 1, count), FAILED);
	EXPECT_EQ(client->poll(), OK);
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(client->wait(NetSocket::POLL_TYPE_IN, 0), ERR_UNAVAILABLE);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"_sock.is_null() || !_sock->is_open()\" is true. Returning: ERR_UNAVAILABLE");

	// Once connected, a second connect is refused until disconnected.
	const uint16_t port = listen_on_loopback();
	ASSERT_EQ(client->connect_to_host(LOOPBACK, port), OK);
	cap.clear();
	EXPECT_EQ(client->connect_to_host(LOOPBACK, port), ERR_ALREADY_IN_USE);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"status != STATUS_NONE\" is true. Returning: ERR_ALREADY_IN_USE");
	client->set_no_delay(true);
	EXPECT_EQ(cap.reports().size(), 1u);
	client->disconnect_from_host();
	EXPECT_EQ(client->connect_to_host(LOOPBACK, port), OK);
	EXPECT_EQ(finish_connecting(client.ptr()), StreamPeerSocket::STATUS_CONNECTED);
}

TEST_F(StreamPeerTCPTest, RefusedConnectionEndsWithoutAConnection) {
	const uint16_t port = listen_on_loopback();
	server->stop();
	EXPECT_FALSE(server->is_listening());

	Ref<StreamPeerTCP> client;
	client.instantiate();
	ErrorCapture cap;
	const Error err = client->connect_to_host(LOOPBACK, port);
	if (err == OK) {
		// The refusal arrives later: poll fails the attempt.
		EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_CONNECTING);
		EXPECT_EQ(finish_connecting(client.ptr()), StreamPeerSocket::STATUS_ERROR);
		EXPECT_EQ(client->connect_to_host(LOOPBACK, port), ERR_ALREADY_IN_USE);
		client->disconnect_from_host();
	} else {
		EXPECT_EQ(err, FAILED);
		ASSERT_FALSE(cap.reports().empty());
		EXPECT_EQ(cap.reports()[0].error, "Connection to remote host failed!");
	}
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE);
	ASSERT_EQ(server->listen(port, LOOPBACK), OK);
	EXPECT_EQ(client->connect_to_host(LOOPBACK, port), OK);
	EXPECT_EQ(finish_connecting(client.ptr()), StreamPeerSocket::STATUS_CONNECTED);
}

TEST_F(StreamPeerTCPTest, BindChoosesTheLocalEnd) {
	const uint16_t port = listen_on_loopback();
	Ref<StreamPeerTCP> client;
	client.instantiate();
	ASSERT_EQ(client->bind(0, LOOPBACK), OK);
	const uint16_t local = client->get_local_port();
	EXPECT_NE(local, 0);

	ErrorCapture cap;
	EXPECT_EQ(client->bind(0, LOOPBACK), ERR_ALREADY_IN_USE);
	EXPECT_EQ(cap.reports().back().error, "Condition \"_sock->is_open()\" is true. Returning: ERR_ALREADY_IN_USE");

	// The bound socket is the one that connects.
	ASSERT_EQ(client->connect_to_host(LOOPBACK, port), OK);
	EXPECT_EQ(finish_connecting(client.ptr()), StreamPeerSocket::STATUS_CONNECTED);
	Ref<StreamPeerTCP> peer = accept_one();
	ASSERT_TRUE(peer.is_valid());
	EXPECT_EQ(peer->get_connected_port(), local);
}

TEST_F(StreamPeerTCPTest, BindChecksAndRefusals) {
	Ref<StreamPeerTCP> client;
	client.instantiate();
	ErrorCapture cap;
	EXPECT_EQ(client->bind(65536, LOOPBACK), ERR_INVALID_PARAMETER);
	EXPECT_EQ(client->bind(-1, LOOPBACK), ERR_INVALID_PARAMETER);
	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[1].error, "Condition \"p_port < 0 || p_port > 65535\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(cap.reports()[1].message, "The local port number must be between 0 and 65535 (inclusive).");

	// A port held by a listening server: the system refuses, the socket is
	// closed again and another bind may follow at once.
	const uint16_t port = listen_on_loopback();
	cap.clear();
	EXPECT_EQ(client->bind(port, LOOPBACK), ERR_UNAVAILABLE);
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(client->bind(0, LOOPBACK), OK);
	client->disconnect_from_host();

	// A host the socket layer cannot use leaves the socket open.
	cap.clear();
	EXPECT_EQ(client->bind(0, IPAddress("not an address")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(client->bind(0, LOOPBACK), ERR_ALREADY_IN_USE);
	client->disconnect_from_host();
	EXPECT_EQ(client->bind(0, IPAddress("*")), OK);
}

TEST_F(StreamPeerTCPTest, ServerListenChecks) {
	ErrorCapture cap;
	EXPECT_EQ(server->get_local_port(), 0);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"!is_open()\" is true. Returning: FAILED");

	cap.clear();
	EXPECT_EQ(server->listen(0, IPAddress("nowhere")), ERR_INVALID_PARAMETER);
	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"!valid\" is true.");
	EXPECT_EQ(cap.reports()[1].error, "Condition \"!p_bind_address.is_valid() && !p_bind_address.is_wildcard()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_NE(cap.reports()[1].file.find("core/io/tcp_server"), std::string::npos);

	const uint16_t port = listen_on_loopback();
	cap.clear();
	EXPECT_EQ(server->listen(0, LOOPBACK), ERR_ALREADY_IN_USE);
	EXPECT_EQ(cap.reports().back().error, "Condition \"_sock->is_open()\" is true. Returning: ERR_ALREADY_IN_USE");

	// Another server on the same port: the bind fails, silently.
	Ref<TCPServer> other;
	other.instantiate();
	cap.clear();
	EXPECT_EQ(other->listen(port, LOOPBACK), ERR_ALREADY_IN_USE);
	EXPECT_FALSE(other->is_listening());
	EXPECT_TRUE(cap.reports().empty());

	server->stop();
	EXPECT_EQ(other->listen(port, LOOPBACK), OK);
	EXPECT_EQ(server->listen(0, LOOPBACK), OK);
}

TEST_F(StreamPeerTCPTest, ServerHandsOutEachPendingConnectionOnce) {
	const uint16_t port = listen_on_loopback();
	std::vector<Ref<StreamPeerTCP>> clients;
	for (int i = 0; i < 3; i++) {
		clients.push_back(connect_client(port));
	}

	std::vector<Ref<StreamPeerTCP>> peers;
	ASSERT_TRUE(wait_until([&]() {
		Ref<StreamPeerTCP> peer = server->take_connection();
		if (peer.is_valid()) {
			peers.push_back(peer);
		}
		return peers.size() == 3;
	}));
	EXPECT_TRUE(server->take_connection().is_null());

	// Connections outlive the server's listening socket.
	server->stop();
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(peers[i]->get_status(), StreamPeerSocket::STATUS_CONNECTED);
		peers[i]->put_8(int8_t(i));
	}
	for (int i = 0; i < 3; i++) {
		bool matched = false;
		const int8_t value = clients[i]->get_8();
		for (int j = 0; j < 3; j++) {
			matched |= peers[j]->get_connected_port() == clients[i]->get_local_port() && value == j;
		}
		EXPECT_TRUE(matched) << i;
	}
}

TEST_F(StreamPeerTCPTest, WildcardServerTakesBothFamilies) {
	ASSERT_EQ(server->listen(0), OK);
	const uint16_t port = server->get_local_port();

	for (const char *address : { "127.0.0.1", "::1" }) {
		SCOPED_TRACE(address);
		Ref<StreamPeerTCP> client;
		client.instantiate();
		ASSERT_EQ(client->connect_to_host(IPAddress(address), port), OK);
		ASSERT_EQ(finish_connecting(client.ptr()), StreamPeerSocket::STATUS_CONNECTED);
		Ref<StreamPeerTCP> peer = accept_one();
		ASSERT_TRUE(peer.is_valid());
		EXPECT_EQ(peer->get_connected_host(), IPAddress(address));
	}
}

namespace {

// A socket whose connection attempt never completes.
class StalledSocket : public NetSocket {
	bool open_flag = false;

public:
	static NetSocket *create_stalled() { return memnew(StalledSocket); }
	static void install(NetSocket *(*p_create)()) { _create = p_create; }
	static NetSocket *(*installed())() { return _create; }

	Error open(Family, Type, IP::Type &) override {
		open_flag = true;
		return OK;
	}
	void close() override { open_flag = false; }
	Error bind(Address) override { return OK; }
	Error listen(int) override { return OK; }
	Error connect_to_host(Address) override { return ERR_BUSY; }
	Error poll(PollType, int) const override { return ERR_BUSY; }
	Error recv(uint8_t *, int, int &) override { return ERR_BUSY; }
	Error recvfrom(uint8_t *, int, int &, IPAddress &, uint16_t &, bool) override { return ERR_BUSY; }
	Error send(const uint8_t *, int, int &) override { return ERR_BUSY; }
	Error sendto(const uint8_t *, int, int &, IPAddress, uint16_t) override { return ERR_BUSY; }
	Ref<NetSocket> accept(Address &) override { return Ref<NetSocket>(); }
	bool is_open() const override { return open_flag; }
	int get_available_bytes() const override { return 0; }
	Error get_socket_address(Address *) const override { return FAILED; }
	Error set_broadcasting_enabled(bool) override { return OK; }
	void set_blocking_enabled(bool) override {}
	void set_ipv6_only_enabled(bool) override {}
	void set_tcp_no_delay_enabled(bool) override {}
	void set_reuse_address_enabled(bool) override {}
	Error join_multicast_group(const IPAddress &, const String &) override { return OK; }
	Error leave_multicast_group(const IPAddress &, const String &) override { return OK; }
};

} // namespace

TEST_F(StreamPeerTCPTest, PendingConnectionFailsAfterTheDeadline) {
	if (!os) {
		GTEST_SKIP() << "another OS object owns the tick clock";
	}
	os->manual_clock = true;
	os->manual_usec = 5000 * 1000;

	NetSocket *(*previous)() = StalledSocket::installed();
	StalledSocket::install(&StalledSocket::create_stalled);
	Ref<StreamPeerTCP> client;
	client.instantiate();
	StalledSocket::install(previous);

	ASSERT_EQ(client->connect_to_host(LOOPBACK, 9), OK);
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_CONNECTING);
	uint8_t byte = 0;
	EXPECT_EQ(client->put_data(&byte, 1), FAILED);
	EXPECT_EQ(client->get_data(&byte, 1), FAILED);

	// 30 seconds by default: at the deadline itself it is still pending.
	os->manual_usec = (5000 + 30000) * 1000;
	EXPECT_EQ(client->poll(), OK);
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_CONNECTING);
	os->manual_usec += 1000;
	EXPECT_EQ(client->poll(), ERR_CONNECTION_ERROR);
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_ERROR);
	EXPECT_EQ(client->poll(), OK);
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_ERROR);
	client->disconnect_from_host();
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE);
}

namespace {

// A resolver that knows one name and never asks the system.
class OneNameIP : public IP {
	NRCLASS(OneNameIP, IP);

public:
	int lookups = 0;

	void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type) const override {
		const_cast<OneNameIP *>(this)->lookups++;
		if (p_hostname == "server.test") {
			r_addresses.push_back(IPAddress("127.0.0.1"));
		}
	}
	void get_local_interfaces(HashMap<String, Interface_Info> *) const override {}
	~OneNameIP() override { _stop_resolver(); }
};

} // namespace

TEST_F(StreamPeerTCPTest, ScriptInterface) {
	ClassDB::register_class<StreamPeerTCP>();
	ClassDB::register_class<TCPServer>();
	OneNameIP *resolver = memnew(OneNameIP);

	Object *server_object = ClassDB::instantiate("TCPServer");
	ASSERT_NE(server_object, nullptr);
	Ref<TCPServer> script_server(static_cast<TCPServer *>(server_object));
	Callable::CallError ce;
	const Variant zero = 0;
	const Variant loopback = String("127.0.0.1");
	const Variant *listen_args[2] = { &zero, &loopback };
	EXPECT_EQ(int64_t(script_server->callp("listen", listen_args, 2, ce)), OK);
	const int64_t port = script_server->callp("get_local_port", nullptr, 0, ce);
	EXPECT_GT(port, 0);

	Object *client_object = ClassDB::instantiate("StreamPeerTCP");
	ASSERT_NE(client_object, nullptr);
	Ref<StreamPeerTCP> client(static_cast<StreamPeerTCP *>(client_object));

	// A name nobody knows: ERR_CANT_RESOLVE, nothing printed, no change.
	ErrorCapture cap;
	const Variant unknown = String("nobody.test");
	const Variant port_value = port;
	const Variant *unknown_args[2] = { &unknown, &port_value };
	EXPECT_EQ(int64_t(client->callp("connect_to_host", unknown_args, 2, ce)), ERR_CANT_RESOLVE);
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(int64_t(client->callp("get_status", nullptr, 0, ce)), StreamPeerSocket::STATUS_NONE);

	// An address text is used without asking the resolver.
	const int lookups = resolver->lookups;
	const Variant *address_args[2] = { &loopback, &port_value };
	EXPECT_EQ(int64_t(client->callp("connect_to_host", address_args, 2, ce)), OK);
	EXPECT_EQ(resolver->lookups, lookups);
	EXPECT_EQ(finish_connecting(client.ptr()), StreamPeerSocket::STATUS_CONNECTED);
	EXPECT_EQ(String(client->callp("get_connected_host", nullptr, 0, ce)), String("127.0.0.1"));
	EXPECT_EQ(int64_t(client->callp("get_connected_port", nullptr, 0, ce)), port);
	client->callp("disconnect_from_host", nullptr, 0, ce);

	const Variant known = String("server.test");
	const Variant *known_args[2] = { &known, &port_value };
	EXPECT_EQ(int64_t(client->callp("connect_to_host", known_args, 2, ce)), OK);
	EXPECT_EQ(finish_connecting(client.ptr()), StreamPeerSocket::STATUS_CONNECTED);
	ASSERT_TRUE(wait_until([&]() { return script_server->is_connection_available(); }));
	const Variant taken = script_server->callp("take_connection", nullptr, 0, ce);
	ASSERT_EQ(taken.get_type(), Variant::OBJECT);

	// The status enumeration is the socket peer's, with the older TCP-named
	// binding kept for compatibility.
	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("StreamPeerSocket", "get_status", &info));
	EXPECT_EQ(info.return_value.class_name, StringName("StreamPeerSocket.Status"));
	EXPECT_EQ(ClassDB::get_integer_constant("StreamPeerSocket", "STATUS_ERROR"), 3);
	EXPECT_EQ(ClassDB::get_method_compatibility_hashes("StreamPeerSocket", "get_status").size(), 1);

	client.unref();
	script_server.unref();
	memdelete(resolver);
}
