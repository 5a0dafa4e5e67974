#include "core/io/stream_peer_uds.h"

#include "core/io/uds_server.h"
#include "tests/core/io/test_net_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

String engine_text(const std::string &p_text) {
	String s;
	s.append_utf8(p_text.c_str(), int(p_text.size()));
	return s;
}

std::string text(const String &p_string) {
	return p_string.to_utf8().get_data();
}

// Socket paths must stay short, so each test gets its own folder directly
// under the system's temporary folder.
class StreamPeerUDSTest : public NetFixture {
protected:
	std::string folder;
	Ref<UDSServer> server;

	void SetUp() override {
		NetFixture::SetUp();
		char pattern[] = "/tmp/nivra_uds_XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		folder = pattern;
		server.instantiate();
	}

	void TearDown() override {
		server.unref();
		std::filesystem::remove_all(folder);
		NetFixture::TearDown();
	}

	std::string path(const std::string &p_name) const { return folder + "/" + p_name; }

	Ref<StreamPeerUDS> accept_one() {
		EXPECT_TRUE(wait_until([this]() { return server->is_connection_available(); }));
		return server->take_connection();
	}
};

} // namespace

TEST_F(StreamPeerUDSTest, ConnectAcceptExchangeAndClose) {
	// A path with non-ASCII characters comes back unchanged.
	const std::string socket_path = path("s\u00e9rveur.sock");
	ASSERT_EQ(server->listen(engine_text(socket_path)), OK);
	EXPECT_TRUE(std::filesystem::is_socket(socket_path));

	Ref<StreamPeerUDS> client;
	client.instantiate();
	ASSERT_EQ(client->connect_to_host(engine_text(socket_path)), OK);
	ASSERT_EQ(finish_connecting(client.ptr()), StreamPeerSocket::STATUS_CONNECTED);
	EXPECT_EQ(text(client->get_connected_path()), socket_path);

	Ref<StreamPeerUDS> peer = accept_one();
	ASSERT_TRUE(peer.is_valid());
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_CONNECTED);
	EXPECT_EQ(text(peer->get_connected_path()), "");
	EXPECT_TRUE(server->take_connection().is_null());

	client->put_string("ping");
	client->put_double(2.25);
	EXPECT_EQ(text(peer->get_string()), "ping");
	EXPECT_EQ(peer->get_double(), 2.25);
	peer->put_var(Variant(String("pong")));
	EXPECT_EQ(client->get_var(), Variant(String("pong")));

	// Stopping the server removes its socket file; taken peers go on.
	server->stop();
	EXPECT_FALSE(std::filesystem::exists(socket_path));
	peer->put_u8(5);
	EXPECT_EQ(client->get_u8(), 5);

	client->disconnect_from_host();
	EXPECT_EQ(text(client->get_connected_path()), "");
	EXPECT_TRUE(wait_until([&]() {
		peer->poll();
		return peer->get_status() == StreamPeerSocket::STATUS_NONE;
	}));
}

TEST_F(StreamPeerUDSTest, ConnectChecks) {
	Ref<StreamPeerUDS> client;
	client.instantiate();
	ErrorCapture cap;
	EXPECT_EQ(client->connect_to_host(""), ERR_INVALID_PARAMETER);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_path.is_empty()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_NE(cap.reports()[0].file.find("core/io/stream_peer_uds"), std::string::npos);
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE);

	// Nothing listens there.
	cap.clear();
	EXPECT_EQ(client->connect_to_host(engine_text(path("nobody"))), FAILED);
	ASSERT_FALSE(cap.reports().empty());
	EXPECT_EQ(cap.reports().back().error, "Connection to remote host failed!");
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE);

	ASSERT_EQ(server->listen(engine_text(path("a.sock"))), OK);
	ASSERT_EQ(client->connect_to_host(engine_text(path("a.sock"))), OK);
	cap.clear();
	EXPECT_EQ(client->connect_to_host(engine_text(path("a.sock"))), ERR_ALREADY_IN_USE);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"_sock->is_open()\" is true. Returning: ERR_ALREADY_IN_USE");

	// A peer that bound its socket cannot use it to connect.
	Ref<StreamPeerUDS> bound;
	bound.instantiate();
	ASSERT_EQ(bound->bind(engine_text(path("client.sock"))), OK);
	EXPECT_TRUE(std::filesystem::is_socket(path("client.sock")));
	EXPECT_EQ(bound->connect_to_host(engine_text(path("a.sock"))), ERR_ALREADY_IN_USE);
	bound->disconnect_from_host();
	EXPECT_FALSE(std::filesystem::exists(path("client.sock")));
}

TEST_F(StreamPeerUDSTest, PathLengthLimit) {
	// 102 bytes fit; 103 do not.
	const std::string prefix = folder + "/";
	const std::string longest = prefix + std::string(102 - prefix.size(), 'p');
	const std::string too_long = longest + "q";
	ASSERT_EQ(longest.size(), 102u);

	ASSERT_EQ(server->listen(engine_text(longest)), OK);
	Ref<StreamPeerUDS> client;
	client.instantiate();
	EXPECT_EQ(client->connect_to_host(engine_text(longest)), OK);
	EXPECT_EQ(finish_connecting(client.ptr()), StreamPeerSocket::STATUS_CONNECTED);

	Ref<StreamPeerUDS> other;
	other.instantiate();
	ErrorCapture cap;
	EXPECT_EQ(other->connect_to_host(engine_text(too_long)), FAILED);
	EXPECT_EQ(cap.reports().back().error, "Connection to remote host failed!");
	EXPECT_EQ(other->get_status(), StreamPeerSocket::STATUS_NONE);

	// A refused path leaves the bound socket open until disconnected.
	EXPECT_EQ(other->bind(engine_text(too_long)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(other->bind(engine_text(path("x.sock"))), ERR_ALREADY_IN_USE);
	other->disconnect_from_host();
	EXPECT_EQ(other->bind(engine_text(path("x.sock"))), OK);

	Ref<UDSServer> second;
	second.instantiate();
	EXPECT_EQ(second->listen(engine_text(too_long)), ERR_ALREADY_IN_USE);
	EXPECT_FALSE(second->is_listening());
}

TEST_F(StreamPeerUDSTest, BindReplacesStaleSocketFilesOnly) {
	// A socket file whose server went away without removing it.
	const std::string stale = path("stale.sock");
	{
		const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
		ASSERT_GE(fd, 0);
		struct sockaddr_un addr = {};
		addr.sun_family = AF_UNIX;
		memcpy(addr.sun_path, stale.c_str(), stale.size());
		ASSERT_EQ(::bind(fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof(addr)), 0);
		::close(fd);
	}
	ASSERT_TRUE(std::filesystem::is_socket(stale));
	EXPECT_EQ(server->listen(engine_text(stale)), OK);
	Ref<StreamPeerUDS> client;
	client.instantiate();
	EXPECT_EQ(client->connect_to_host(engine_text(stale)), OK);
	EXPECT_TRUE(accept_one().is_valid());

	// Any other kind of file is left alone.
	const std::string regular = path("regular");
	std::ofstream(regular) << "keep";
	Ref<StreamPeerUDS> peer;
	peer.instantiate();
	ErrorCapture cap;
	EXPECT_EQ(peer->bind(engine_text(regular)), ERR_ALREADY_EXISTS);
	EXPECT_TRUE(std::filesystem::is_regular_file(regular));
	peer->disconnect_from_host();
	Ref<UDSServer> other;
	other.instantiate();
	EXPECT_EQ(other->listen(engine_text(regular)), ERR_ALREADY_IN_USE);
	EXPECT_TRUE(std::filesystem::is_regular_file(regular));
}

TEST_F(StreamPeerUDSTest, ServerListenChecks) {
	ErrorCapture cap;
	EXPECT_EQ(server->listen(""), ERR_INVALID_PARAMETER);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_path.is_empty()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_NE(cap.reports()[0].file.find("core/io/uds_server"), std::string::npos);

	ASSERT_EQ(server->listen(engine_text(path("s.sock"))), OK);
	EXPECT_TRUE(server->is_listening());
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_TRUE(server->take_connection().is_null());
	EXPECT_EQ(server->listen(engine_text(path("t.sock"))), ERR_ALREADY_IN_USE);
	EXPECT_EQ(cap.reports().back().error, "Condition \"_sock->is_open()\" is true. Returning: ERR_ALREADY_IN_USE");

	server->stop();
	EXPECT_FALSE(server->is_listening());
	EXPECT_EQ(server->listen(engine_text(path("t.sock"))), OK);
}
