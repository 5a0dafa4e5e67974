#include "core/io/net_socket_unix.h"

#include "core/io/stream_peer_tcp.h"
#include "core/io/stream_peer_uds.h"
#include "core/io/tcp_server.h"
#include "core/io/uds_server.h"
#include "tests/core/io/test_net_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using NetSocketTest = NetFixture;

TEST_F(NetSocketTest, OpenCloseAndReopen) {
	Ref<NetSocket> sock = NetSocket::create();
	ASSERT_TRUE(sock.is_valid());
	EXPECT_FALSE(sock->is_open());

	IP::Type type = IP::TYPE_ANY;
	ASSERT_EQ(sock->open(NetSocket::INET, NetSocket::TYPE_TCP, type), OK);
	EXPECT_TRUE(type == IP::TYPE_ANY || type == IP::TYPE_IPV4);
	EXPECT_TRUE(sock->is_open());

	ErrorCapture cap;
	EXPECT_EQ(sock->open(NetSocket::INET, NetSocket::TYPE_TCP, type), ERR_ALREADY_IN_USE);
	EXPECT_EQ(cap.reports().size(), 1u);
	sock->close();
	EXPECT_FALSE(sock->is_open());
	sock->close();

	IP::Type bad = IP::Type(7);
	EXPECT_EQ(sock->open(NetSocket::INET, NetSocket::TYPE_UDP, bad), ERR_INVALID_PARAMETER);
	EXPECT_FALSE(sock->is_open());
	IP::Type v4 = IP::TYPE_IPV4;
	EXPECT_EQ(sock->open(NetSocket::INET, NetSocket::TYPE_UDP, v4), OK);
}

TEST_F(NetSocketTest, ClosedSocketRefusesOperations) {
	Ref<NetSocket> sock = NetSocket::create();
	ErrorCapture cap;
	uint8_t buffer[4] = {};
	int count = 0;
	IPAddress ip;
	uint16_t port = 0;
	NetSocket::Address address;
	EXPECT_EQ(sock->bind(NetSocket::Address(IPAddress("127.0.0.1"), 0)), ERR_UNCONFIGURED);
	EXPECT_EQ(sock->listen(1), ERR_UNCONFIGURED);
	EXPECT_EQ(sock->connect_to_host(NetSocket::Address(IPAddress("127.0.0.1"), 1)), ERR_UNCONFIGURED);
	EXPECT_EQ(sock->poll(NetSocket::POLL_TYPE_IN, 0), ERR_UNCONFIGURED);
	EXPECT_EQ(sock->recv(buffer, 4, count), ERR_UNCONFIGURED);
	EXPECT_EQ(sock->recvfrom(buffer, 4, count, ip, port), ERR_UNCONFIGURED);
	EXPECT_EQ(sock->send(buffer, 4, count), ERR_UNCONFIGURED);
	EXPECT_EQ(sock->sendto(buffer, 4, count, IPAddress("127.0.0.1"), 1), ERR_UNCONFIGURED);
	EXPECT_TRUE(sock->accept(address).is_null());
	EXPECT_EQ(sock->get_available_bytes(), -1);
	EXPECT_EQ(sock->get_socket_address(&address), FAILED);
	EXPECT_EQ(sock->set_broadcasting_enabled(true), ERR_UNCONFIGURED);
	sock->set_blocking_enabled(false);
	sock->set_reuse_address_enabled(true);
	EXPECT_EQ(sock->join_multicast_group(IPAddress("224.0.0.1"), "lo"), ERR_UNCONFIGURED);
	ASSERT_EQ(cap.reports().size(), 15u);
	for (const ErrorCapture::Report &report : cap.reports()) {
		EXPECT_EQ(report.error.rfind("Condition \"!is_open()\" is true.", 0), 0u) << report.error;
	}
}

TEST_F(NetSocketTest, BindChecksTheAddressAgainstTheSocket) {
	Ref<NetSocket> sock = NetSocket::create();
	IP::Type v4 = IP::TYPE_IPV4;
	ASSERT_EQ(sock->open(NetSocket::INET, NetSocket::TYPE_UDP, v4), OK);

	ErrorCapture cap;
	// An IPv6 address on an IPv4 socket: refused, the socket stays open.
	EXPECT_EQ(sock->bind(NetSocket::Address(IPAddress("::1"), 0)), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(sock->is_open());
	EXPECT_EQ(sock->bind(NetSocket::Address(CharBuffer("/tmp/x"))), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(sock->is_open());
	EXPECT_EQ(cap.reports().size(), 2u);

	// An address this host does not have: the system refuses and the socket
	// is closed.
	cap.clear();
	EXPECT_EQ(sock->bind(NetSocket::Address(IPAddress("192.0.2.1"), 0)), ERR_UNAVAILABLE);
	EXPECT_FALSE(sock->is_open());
	EXPECT_TRUE(cap.reports().empty());

	ASSERT_EQ(sock->open(NetSocket::INET, NetSocket::TYPE_UDP, v4), OK);
	EXPECT_EQ(sock->bind(NetSocket::Address(IPAddress("*"), 0)), OK);
	NetSocket::Address bound;
	ASSERT_EQ(sock->get_socket_address(&bound), OK);
	EXPECT_EQ(bound.get_family(), NetSocket::INET);
	EXPECT_NE(bound.get_port(), 0);
	// Nothing arrives: an idle socket is not readable.
	EXPECT_EQ(sock->poll(NetSocket::POLL_TYPE_IN, 0), ERR_BUSY);
	EXPECT_EQ(sock->poll(NetSocket::POLL_TYPE_OUT, 0), OK);
}

TEST_F(NetSocketTest, DatagramsCarryTheirSender) {
	Ref<NetSocket> receiver = NetSocket::create();
	Ref<NetSocket> sender = NetSocket::create();
	IP::Type type = IP::TYPE_IPV4;
	ASSERT_EQ(receiver->open(NetSocket::INET, NetSocket::TYPE_UDP, type), OK);
	ASSERT_EQ(sender->open(NetSocket::INET, NetSocket::TYPE_UDP, type), OK);
	receiver->set_blocking_enabled(false);
	ASSERT_EQ(receiver->bind(NetSocket::Address(IPAddress("127.0.0.1"), 0)), OK);
	ASSERT_EQ(sender->bind(NetSocket::Address(IPAddress("127.0.0.1"), 0)), OK);
	NetSocket::Address receiver_address, sender_address;
	ASSERT_EQ(receiver->get_socket_address(&receiver_address), OK);
	ASSERT_EQ(sender->get_socket_address(&sender_address), OK);

	uint8_t buffer[16] = {};
	int count = 0;
	IPAddress from;
	uint16_t from_port = 0;
	EXPECT_EQ(receiver->recvfrom(buffer, 16, count, from, from_port), ERR_BUSY);

	const uint8_t datagram[3] = { 'u', 'd', 'p' };
	ASSERT_EQ(sender->sendto(datagram, 3, count, IPAddress("127.0.0.1"), receiver_address.get_port()), OK);
	EXPECT_EQ(count, 3);
	ASSERT_EQ(receiver->poll(NetSocket::POLL_TYPE_IN, 2000), OK);
	// A peek leaves the datagram queued.
	EXPECT_EQ(receiver->recvfrom(buffer, 16, count, from, from_port, true), OK);
	EXPECT_EQ(receiver->get_available_bytes(), 3);
	EXPECT_EQ(receiver->recvfrom(buffer, 16, count, from, from_port), OK);
	EXPECT_EQ(count, 3);
	EXPECT_EQ(buffer[2], 'p');
	EXPECT_EQ(from, IPAddress("127.0.0.1"));
	EXPECT_EQ(from_port, sender_address.get_port());
	EXPECT_EQ(receiver->set_broadcasting_enabled(true), OK);
}

TEST_F(NetSocketTest, LocalSocketsHaveNoDatagrams) {
	char pattern[] = "/tmp/nivra_net_XXXXXX";
	ASSERT_NE(mkdtemp(pattern), nullptr);
	const std::string folder = pattern;
	const std::string path = folder + "/s.sock";

	Ref<NetSocket> sock = NetSocket::create();
	IP::Type none = IP::TYPE_NONE;
	ASSERT_EQ(sock->open(NetSocket::UNIX, NetSocket::TYPE_NONE, none), OK);
	ErrorCapture cap;
	uint8_t buffer[4] = {};
	int count = 0;
	IPAddress ip;
	uint16_t port = 0;
	EXPECT_EQ(sock->recvfrom(buffer, 4, count, ip, port), ERR_UNAVAILABLE);
	EXPECT_EQ(sock->sendto(buffer, 4, count, IPAddress("127.0.0.1"), 1), ERR_UNAVAILABLE);
	EXPECT_EQ(sock->bind(NetSocket::Address(IPAddress("127.0.0.1"), 0)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(sock->bind(NetSocket::Address(CharBuffer())), ERR_INVALID_PARAMETER);
	EXPECT_EQ(cap.reports().size(), 4u);

	ASSERT_EQ(sock->bind(NetSocket::Address(CharBuffer(path.c_str()))), OK);
	NetSocket::Address bound;
	ASSERT_EQ(sock->get_socket_address(&bound), OK);
	EXPECT_EQ(bound.get_family(), NetSocket::UNIX);
	EXPECT_EQ(std::string(bound.get_path().get_data()), path);
	sock->close();
	EXPECT_FALSE(std::filesystem::exists(path));
	std::filesystem::remove_all(folder);
}

// A platform without sockets: every user refuses its operations with its
// own report.
TEST(NetSocketNoPlatform, UsersRefuseWithoutASocket) {
	ErrorCapture cap;
	EXPECT_TRUE(NetSocket::create().is_null());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Unable to create network socket, platform not supported");

	Ref<StreamPeerTCP> tcp;
	tcp.instantiate();
	Ref<StreamPeerUDS> uds;
	uds.instantiate();
	Ref<TCPServer> tcp_server;
	tcp_server.instantiate();
	Ref<UDSServer> uds_server;
	uds_server.instantiate();
	cap.clear();

	const uint8_t byte = 1;
	EXPECT_EQ(tcp->put_data(&byte, 1), ERR_UNAVAILABLE);
	EXPECT_EQ(tcp->get_available_bytes(), -1);
	EXPECT_EQ(tcp->connect_to_host(IPAddress("127.0.0.1"), 80), ERR_UNAVAILABLE);
	EXPECT_EQ(tcp->bind(0, IPAddress("*")), ERR_UNAVAILABLE);
	EXPECT_EQ(tcp->get_local_port(), 0);
	EXPECT_EQ(uds->bind("/tmp/x"), ERR_UNAVAILABLE);
	EXPECT_EQ(uds->connect_to_host("/tmp/x"), ERR_UNAVAILABLE);
	EXPECT_EQ(tcp_server->listen(0), ERR_UNAVAILABLE);
	EXPECT_EQ(uds_server->listen("/tmp/x"), ERR_UNAVAILABLE);
	EXPECT_FALSE(tcp_server->is_listening());
	EXPECT_TRUE(uds_server->take_connection().is_null());
	EXPECT_EQ(tcp_server->get_local_port(), 0);
	tcp_server->stop();

	const std::vector<std::string> expected = {
		"Condition \"_sock.is_null()\" is true. Returning: ERR_UNAVAILABLE",
		"Condition \"_sock.is_null()\" is true. Returning: -1",
		"Condition \"_sock.is_null()\" is true. Returning: ERR_UNAVAILABLE",
		"Condition \"_sock.is_null()\" is true. Returning: ERR_UNAVAILABLE",
		"Condition \"_sock.is_null()\" is true. Returning: ERR_UNAVAILABLE",
		"Condition \"_sock.is_null()\" is true. Returning: ERR_UNAVAILABLE",
		"Condition \"_sock.is_null()\" is true. Returning: ERR_UNAVAILABLE",
		"Condition \"_sock.is_null()\" is true. Returning: ERR_UNAVAILABLE",
		"Condition \"_sock.is_null()\" is true. Returning: false",
		"Condition \"_sock.is_null()\" is true. Returning: false",
	};
	EXPECT_EQ(cap.report_texts(), expected);
	ASSERT_EQ(cap.reports().size(), expected.size());
	EXPECT_EQ(cap.reports()[9].function, "is_connection_available");
}

TEST_F(NetSocketTest, OptionsCheckTheKindOfSocket) {
	Ref<NetSocket> v4 = NetSocket::create();
	Ref<NetSocket> v6 = NetSocket::create();
	IP::Type type4 = IP::TYPE_IPV4;
	IP::Type type6 = IP::TYPE_IPV6;
	ASSERT_EQ(v4->open(NetSocket::INET, NetSocket::TYPE_UDP, type4), OK);
	ASSERT_EQ(v6->open(NetSocket::INET, NetSocket::TYPE_UDP, type6), OK);

	ErrorCapture cap;
	v4->set_ipv6_only_enabled(true);
	v4->set_tcp_no_delay_enabled(true);
	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"_ip_type == IP::TYPE_IPV4\" is true.");
	EXPECT_EQ(cap.reports()[1].error, "Condition \"!_is_stream\" is true.");

	// IPv6 has no broadcast.
	EXPECT_EQ(v6->set_broadcasting_enabled(true), ERR_UNAVAILABLE);
	EXPECT_EQ(v4->set_broadcasting_enabled(true), OK);

	// Multicast groups must fit the socket, and an IPv4 group needs an
	// interface with an IPv4 address.
	cap.clear();
	EXPECT_EQ(v4->join_multicast_group(IPAddress("ff02::1"), "lo"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(v4->join_multicast_group(IPAddress("224.0.0.1"), "no-such-interface"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(v6->leave_multicast_group(IPAddress("224.0.0.1"), "lo"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(cap.reports().size(), 3u);
	EXPECT_EQ(cap.reports()[1].error, "Condition \"!if_ip.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER");
}
