#include "core/io/dtls_server.h"
#include "core/io/packet_peer_dtls.h"
#include "core/io/packet_peer_udp.h"
#include "core/io/udp_server.h"

#include "core/object/class_db.h"
#include "tests/core/io/test_net_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const IPAddress LOCALHOST("127.0.0.1");

class PacketPeerUDPTest : public NetFixture {
protected:
	static Ref<PacketPeerUDP> bound_peer(int p_recv_buffer_size = 65536) {
		Ref<PacketPeerUDP> peer;
		peer.instantiate();
		EXPECT_EQ(peer->bind(0, LOCALHOST, p_recv_buffer_size), OK);
		return peer;
	}

	static Error send(const Ref<PacketPeerUDP> &p_from, int p_port, const std::vector<uint8_t> &p_data) {
		p_from->set_dest_address(LOCALHOST, p_port);
		return p_from->put_packet(p_data.data(), int(p_data.size()));
	}

	// Waits until the peer has p_count packets queued.
	bool wait_for_packets(const Ref<PacketPeerUDP> &p_peer, int p_count) {
		return wait_until([&]() { return p_peer->get_available_packet_count() >= p_count; });
	}

	bool wait_for_server(const Ref<UDPServer> &p_server, const std::function<bool()> &p_condition) {
		return wait_until([&]() {
			p_server->poll();
			return p_condition();
		});
	}

	static std::vector<uint8_t> next(const Ref<PacketPeerUDP> &p_peer) {
		const uint8_t *buffer = nullptr;
		int size = 0;
		EXPECT_EQ(p_peer->get_packet(&buffer, size), OK);
		return std::vector<uint8_t>(buffer, buffer + size);
	}
};

} // namespace

TEST_F(PacketPeerUDPTest, DatagramsTravelWithTheirSource) {
	Ref<PacketPeerUDP> receiver = bound_peer();
	Ref<PacketPeerUDP> sender = bound_peer();
	const int receiver_port = receiver->get_local_port();
	ASSERT_GT(receiver_port, 0);

	// The advertised maximum is not a limit.
	EXPECT_EQ(sender->get_max_packet_size(), 512);
	std::vector<uint8_t> big(1400);
	for (size_t i = 0; i < big.size(); i++) {
		big[i] = uint8_t(i * 7);
	}
	ASSERT_EQ(send(sender, receiver_port, big), OK);
	ASSERT_EQ(send(sender, receiver_port, { 1, 2, 3 }), OK);
	ASSERT_TRUE(wait_for_packets(receiver, 2));

	EXPECT_EQ(next(receiver), big);
	EXPECT_EQ(String(receiver->get_packet_ip_address()), String("127.0.0.1"));
	EXPECT_EQ(receiver->get_packet_port(), sender->get_local_port());
	EXPECT_EQ(receiver->get_available_packet_count(), 1);
	EXPECT_EQ(next(receiver), (std::vector<uint8_t>{ 1, 2, 3 }));

	const uint8_t *buffer = nullptr;
	int size = 0;
	EXPECT_EQ(receiver->get_packet(&buffer, size), ERR_UNAVAILABLE);

	// A put_var on one side is a get_var on the other.
	sender->set_dest_address(LOCALHOST, receiver_port);
	ASSERT_EQ(sender->put_var(Variant("hello")), OK);
	ASSERT_TRUE(wait_for_packets(receiver, 1));
	Variant value;
	EXPECT_EQ(receiver->get_var(value), OK);
	EXPECT_EQ(value, Variant("hello"));
}

TEST_F(PacketPeerUDPTest, BindAndConnectChecks) {
	Ref<PacketPeerUDP> peer;
	peer.instantiate();
	IPAddress bad;
	{
		ErrorCapture quiet; // The address text itself is reported.
		bad = IPAddress("not an address");
	}
	ErrorCapture cap;
	EXPECT_EQ(peer->bind(65536), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->bind(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->bind(0, bad), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->connect_to_host(LOCALHOST, 0), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->connect_to_host(bad, 80), ERR_INVALID_PARAMETER);
	const uint8_t byte = 1;
	EXPECT_EQ(peer->put_packet(&byte, 1), ERR_UNCONFIGURED);
	EXPECT_EQ(peer->leave_multicast_group(IPAddress("224.0.0.1"), ""), ERR_UNCONFIGURED);
	EXPECT_FALSE(peer->is_bound());
	ASSERT_EQ(cap.reports().size(), 7u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_port < 0 || p_port > 65535\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(cap.reports()[0].message, "The local port number must be between 0 and 65535 (inclusive).");
	EXPECT_EQ(cap.reports()[2].error, "Condition \"!p_bind_address.is_valid() && !p_bind_address.is_wildcard()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(cap.reports()[3].error, "Condition \"p_port < 1 || p_port > 65535\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(cap.reports()[3].message, "The remote port number must be between 1 and 65535 (inclusive).");
	EXPECT_EQ(cap.reports()[4].error, "Condition \"!p_host.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(cap.reports()[5].error, "Condition \"!peer_addr.is_valid()\" is true. Returning: ERR_UNCONFIGURED");
	EXPECT_EQ(cap.reports()[5].file, "core/io/packet_peer_udp.cpp");
	EXPECT_EQ(cap.reports()[6].error, "Condition \"!_sock->is_open()\" is true. Returning: ERR_UNCONFIGURED");
	cap.clear();

	EXPECT_EQ(peer->bind(0), OK);
	EXPECT_TRUE(peer->is_bound());
	EXPECT_GT(peer->get_local_port(), 0);
	EXPECT_EQ(peer->bind(0), ERR_ALREADY_IN_USE);
	EXPECT_EQ(cap.report_texts(), std::vector<std::string>{ "Condition \"_sock->is_open()\" is true. Returning: ERR_ALREADY_IN_USE" });

	// After close the peer can bind again.
	peer->close();
	EXPECT_FALSE(peer->is_bound());
	EXPECT_EQ(peer->bind(0), OK);
}

TEST_F(PacketPeerUDPTest, ConnectingDropsQueuedDatagramsAndFixesTheDestination) {
	Ref<PacketPeerUDP> peer = bound_peer();
	Ref<PacketPeerUDP> other = bound_peer();
	Ref<PacketPeerUDP> third = bound_peer();
	ASSERT_EQ(send(other, peer->get_local_port(), { 1 }), OK);
	ASSERT_TRUE(wait_for_packets(peer, 1));

	ASSERT_EQ(peer->connect_to_host(LOCALHOST, other->get_local_port()), OK);
	EXPECT_TRUE(peer->is_socket_connected());
	EXPECT_EQ(peer->get_available_packet_count(), 0);

	ErrorCapture cap;
	peer->set_dest_address(LOCALHOST, third->get_local_port());
	EXPECT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"connected\" is true.");
	EXPECT_EQ(cap.reports()[0].message, "Destination address cannot be set for connected sockets");

	// Still sends to the connected host; only its datagrams are received.
	ASSERT_EQ(peer->put_packet((const uint8_t *)"x", 1), OK);
	ASSERT_TRUE(wait_for_packets(other, 1));
	EXPECT_EQ(next(other), std::vector<uint8_t>{ 'x' });
	ASSERT_EQ(send(third, peer->get_local_port(), { 3 }), OK);
	ASSERT_EQ(send(other, peer->get_local_port(), { 2 }), OK);
	ASSERT_TRUE(wait_for_packets(peer, 1));
	EXPECT_EQ(next(peer), std::vector<uint8_t>{ 2 });
	EXPECT_EQ(peer->get_available_packet_count(), 0);
}

TEST_F(PacketPeerUDPTest, FullQueueDropsDatagramsWithAWarning) {
	// A receive buffer of 1 byte makes a 2-byte ring: nothing fits.
	Ref<PacketPeerUDP> peer = bound_peer(1);
	Ref<PacketPeerUDP> sender = bound_peer();
	ASSERT_EQ(send(sender, peer->get_local_port(), { 1, 2, 3 }), OK);
	ErrorCapture cap;
	ASSERT_TRUE(wait_until([&]() {
		peer->get_available_packet_count();
		return !cap.reports().empty();
	}));
	EXPECT_EQ(cap.reports()[0].error, "Buffer full, dropping packets!");
	EXPECT_EQ(cap.reports()[0].type, int(ERR_HANDLER_WARNING));
	EXPECT_EQ(peer->get_available_packet_count(), 0);
}

TEST_F(PacketPeerUDPTest, ScriptSetDestAddress) {
	ClassDB::register_abstract_class<PacketPeer>();
	ClassDB::register_class<PacketPeerUDP>();
	Ref<PacketPeerUDP> peer = bound_peer();
	Ref<PacketPeerUDP> target = bound_peer();
	Callable::CallError ce;
	const Variant host("127.0.0.1");
	const Variant port(target->get_local_port());
	const Variant *args[2] = { &host, &port };
	EXPECT_EQ(int(peer->callp("set_dest_address", args, 2, ce)), int(OK));
	ASSERT_EQ(peer->put_packet((const uint8_t *)"a", 1), OK);
	ASSERT_TRUE(wait_for_packets(target, 1));

	// With no name resolver available the name cannot resolve.
	const Variant name("no-such-host.invalid");
	const Variant *bad_args[2] = { &name, &port };
	ErrorCapture cap;
	EXPECT_EQ(int(peer->callp("set_dest_address", bad_args, 2, ce)), int(ERR_CANT_RESOLVE));
	EXPECT_TRUE(cap.reports().empty());

	// Script get_var with nothing queued reports and returns nil.
	EXPECT_EQ(peer->callp("get_var", nullptr, 0, ce).get_type(), Variant::NIL);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "_bnd_get_var");

	// Connected: the report is printed but OK returned.
	cap.clear();
	ASSERT_EQ(peer->connect_to_host(LOCALHOST, target->get_local_port()), OK);
	EXPECT_EQ(int(peer->callp("set_dest_address", args, 2, ce)), int(OK));
	EXPECT_EQ(cap.reports().size(), 1u);
}

TEST_F(PacketPeerUDPTest, ServerHandsOutOnePeerPerSource) {
	Ref<UDPServer> server;
	server.instantiate();
	ErrorCapture cap;
	EXPECT_EQ(server->poll(), ERR_UNCONFIGURED);
	EXPECT_TRUE(cap.reports().empty());
	ASSERT_EQ(server->listen(0, LOCALHOST), OK);
	EXPECT_EQ(server->listen(0, LOCALHOST), ERR_ALREADY_IN_USE);
	const int port = server->get_local_port();
	ASSERT_GT(port, 0);
	EXPECT_TRUE(server->is_listening());

	Ref<PacketPeerUDP> a = bound_peer();
	Ref<PacketPeerUDP> b = bound_peer();
	ASSERT_EQ(send(a, port, { 'a', '1' }), OK);
	ASSERT_EQ(send(a, port, { 'a', '2' }), OK);
	ASSERT_EQ(send(b, port, { 'b' }), OK);
	ASSERT_TRUE(wait_for_server(server, [&]() { return server->is_connection_available(); }));

	// The pending peer of a accumulates its datagrams.
	Ref<PacketPeerUDP> from_a;
	ASSERT_TRUE(wait_for_server(server, [&]() {
		if (from_a.is_null()) {
			from_a = server->take_connection();
		}
		return from_a.is_valid() && from_a->get_available_packet_count() == 2;
	}));
	EXPECT_EQ(from_a->get_packet_port(), a->get_local_port());
	EXPECT_EQ(next(from_a), (std::vector<uint8_t>{ 'a', '1' }));
	cap.clear();
	EXPECT_EQ(from_a->connect_to_host(LOCALHOST, 9), ERR_LOCKED);
	EXPECT_EQ(from_a->join_multicast_group(IPAddress("224.0.0.1"), ""), ERR_LOCKED);
	EXPECT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"udp_server\" is true. Returning: ERR_LOCKED");

	// A server peer answers through the shared socket.
	ASSERT_EQ(from_a->put_packet((const uint8_t *)"r", 1), OK);
	ASSERT_TRUE(wait_for_packets(a, 1));
	EXPECT_EQ(next(a), std::vector<uint8_t>{ 'r' });

	ASSERT_TRUE(wait_for_server(server, [&]() { return server->is_connection_available(); }));
	Ref<PacketPeerUDP> from_b = server->take_connection();
	ASSERT_TRUE(from_b.is_valid());
	EXPECT_EQ(next(from_b), std::vector<uint8_t>{ 'b' });
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_TRUE(server->take_connection().is_null());

	// A closed peer stops receiving; its source becomes a new pending peer.
	from_b->close();
	ASSERT_EQ(send(b, port, { 'c' }), OK);
	ASSERT_TRUE(wait_for_server(server, [&]() { return server->is_connection_available(); }));
	EXPECT_EQ(from_b->get_available_packet_count(), -1);
	Ref<PacketPeerUDP> again = server->take_connection();
	EXPECT_EQ(next(again), std::vector<uint8_t>{ 'c' });

	// Stopping detaches the taken peers.
	server->stop();
	EXPECT_FALSE(server->is_listening());
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_FALSE(from_a->is_socket_connected());
	EXPECT_EQ(from_a->get_available_packet_count(), -1);
}

TEST_F(PacketPeerUDPTest, PendingLimit) {
	Ref<UDPServer> server;
	server.instantiate();
	ASSERT_EQ(server->listen(0, LOCALHOST), OK);
	const int port = server->get_local_port();
	ErrorCapture cap;
	server->set_max_pending_connections(-1);
	EXPECT_EQ(server->get_max_pending_connections(), 16);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_max < 0\" is true.");
	EXPECT_EQ(cap.reports()[0].message, "Max pending connections value must be a positive number (0 means refuse new connections).");

	server->set_max_pending_connections(3);
	std::vector<Ref<PacketPeerUDP>> sources;
	for (int i = 0; i < 5; i++) {
		sources.push_back(bound_peer());
		ASSERT_EQ(send(sources.back(), port, { uint8_t(i) }), OK);
		// One at a time so that the pending order is known.
		if (i < 3) {
			int taken = 0;
			ASSERT_TRUE(wait_for_server(server, [&]() {
				taken++;
				return server->is_connection_available();
			}));
		}
		server->poll();
	}
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	server->poll();

	// The limit kept the fourth and fifth sources out; lowering it to 2
	// keeps the two oldest.
	server->set_max_pending_connections(2);
	Ref<PacketPeerUDP> first = server->take_connection();
	Ref<PacketPeerUDP> second = server->take_connection();
	ASSERT_TRUE(first.is_valid() && second.is_valid());
	EXPECT_TRUE(server->take_connection().is_null());
	EXPECT_EQ(first->get_packet_port(), sources[0]->get_local_port());
	EXPECT_EQ(second->get_packet_port(), sources[1]->get_local_port());

	// A limit of 0 refuses new sources; taken peers still receive.
	server->set_max_pending_connections(0);
	ASSERT_EQ(send(sources[4], port, { 9 }), OK);
	ASSERT_EQ(send(sources[0], port, { 8 }), OK);
	ASSERT_TRUE(wait_for_server(server, [&]() { return first->get_available_packet_count() == 2; }));
	EXPECT_FALSE(server->is_connection_available());
}

TEST(PacketPeerDTLS, NoImplementationMeansNoInstances) {
	ClassDB::register_abstract_class<PacketPeer>();
	ClassDB::register_custom_instance_class<PacketPeerDTLS>();
	ClassDB::register_abstract_class<DTLSServer>();
	EXPECT_FALSE(PacketPeerDTLS::is_available());
	EXPECT_EQ(PacketPeerDTLS::create(), nullptr);
	EXPECT_EQ(ClassDB::instantiate("PacketPeerDTLS"), nullptr);
	EXPECT_TRUE(ClassDB::has_method("PacketPeerDTLS", "connect_to_peer"));
	EXPECT_EQ(ClassDB::get_integer_constant("PacketPeerDTLS", "STATUS_ERROR_HOSTNAME_MISMATCH"), 4);
	// The server's hand-over names the DTLS peer now that it exists.
	EXPECT_TRUE(ClassDB::has_method("DTLSServer", "take_connection"));
}
