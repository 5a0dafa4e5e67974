#pragma once

#include "core/io/net_socket_unix.h"
#include "core/io/stream_peer_socket.h"
#include "core/os/os.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

// An OS that prints nothing itself and whose tick clock a test may stop at a
// chosen value.
class NetTestOS : public OS {
protected:
	void _logv(const char *, va_list, bool) override {}
	void _log_error(const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) override {}

public:
	bool manual_clock = false;
	uint64_t manual_usec = 0;

	uint64_t get_ticks_usec() const override { return manual_clock ? manual_usec : OS::get_ticks_usec(); }
};

// The platform sockets registered as start-up registers them, and an OS for
// the tick clock.
class NetFixture : public testing::Test {
protected:
	NetTestOS *os = nullptr;

	void SetUp() override {
		if (!OS::get_singleton()) {
			os = new NetTestOS;
		}
		NetSocketUnix::make_default();
	}

	void TearDown() override {
		NetSocketUnix::cleanup();
		delete os;
		os = nullptr;
	}

	// Polls the condition for up to two seconds; true once it holds.
	static bool wait_until(const std::function<bool()> &p_condition) {
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
		while (!p_condition()) {
			if (std::chrono::steady_clock::now() > end) {
				return false;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return true;
	}

	// Drives the peer's connection until it leaves STATUS_CONNECTING.
	static StreamPeerSocket::Status finish_connecting(StreamPeerSocket *p_peer) {
		wait_until([p_peer]() {
			p_peer->poll();
			return p_peer->get_status() != StreamPeerSocket::STATUS_CONNECTING;
		});
		return p_peer->get_status();
	}
};
