#include "core/io/stream_peer_socket.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/os/os.h"

namespace {

uint64_t ticks_msec() {
	return OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() / 1000 : 0;
}

} // namespace

uint64_t StreamPeerSocket::_deadline_from_setting(const char *p_setting) {
	// The core settings register the timeout with a default of 30 seconds;
	// the same default holds before they exist.
	uint64_t timeout_seconds = 30;
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings && settings->has_setting(p_setting)) {
		timeout_seconds = uint64_t(int64_t(settings->get_setting_with_override(p_setting)));
	}
	return ticks_msec() + 1000 * timeout_seconds;
}

Error StreamPeerSocket::poll() {
	if (status == STATUS_CONNECTED) {
		Error err;
		err = _sock->poll(NetSocket::POLL_TYPE_IN, 0);
		if (err == OK) {
			// Readable with nothing to read: the other end closed.
			if (_sock->get_available_bytes() == 0) {
				disconnect_from_host();
				return OK;
			}
		}
		// Also poll write.
		err = _sock->poll(NetSocket::POLL_TYPE_IN_OUT, 0);
		if (err != OK && err != ERR_BUSY) {
			// Got an error.
			disconnect_from_host();
			status = STATUS_ERROR;
			return err;
		}
		return OK;
	} else if (status != STATUS_CONNECTING) {
		return OK;
	}

	const Error err = _sock->connect_to_host(peer_address);

	if (err == OK) {
		status = STATUS_CONNECTED;
		return OK;
	} else if (err == ERR_BUSY) {
		// Check for connect timeout.
		if (ticks_msec() > connect_deadline) {
			disconnect_from_host();
			status = STATUS_ERROR;
			return ERR_CONNECTION_ERROR;
		}
		// Still trying to connect.
		return OK;
	}

	disconnect_from_host();
	status = STATUS_ERROR;
	return ERR_CONNECTION_ERROR;
}

Error StreamPeerSocket::write(const uint8_t *p_data, int p_bytes, int &r_sent, bool p_block) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);

	if (status != STATUS_CONNECTED) {
		return FAILED;
	}

	Error err;
	int data_to_send = p_bytes;
	const uint8_t *offset = p_data;
	int total_sent = 0;

	while (data_to_send) {
		int sent_amount = 0;
		err = _sock->send(offset, data_to_send, sent_amount);

		if (err != OK) {
			if (err != ERR_BUSY) {
				disconnect_from_host();
				return FAILED;
			}

			if (!p_block) {
				r_sent = total_sent;
				return OK;
			}

			// Block until writing is possible.
			err = _sock->poll(NetSocket::POLL_TYPE_OUT, -1);
			if (err != OK) {
				disconnect_from_host();
				return FAILED;
			}
		} else {
			data_to_send -= sent_amount;
			offset += sent_amount;
			total_sent += sent_amount;
		}
	}

	r_sent = total_sent;

	return OK;
}

Error StreamPeerSocket::read(uint8_t *p_buffer, int p_bytes, int &r_received, bool p_block) {
	if (status != STATUS_CONNECTED) {
		return FAILED;
	}

	Error err;
	int to_read = p_bytes;
	int total_read = 0;
	r_received = 0;

	while (to_read) {
		int read = 0;
		err = _sock->recv(p_buffer + total_read, to_read, read);

		if (err != OK) {
			if (err != ERR_BUSY) {
				disconnect_from_host();
				return FAILED;
			}

			if (!p_block) {
				r_received = total_read;
				return OK;
			}

			err = _sock->poll(NetSocket::POLL_TYPE_IN, -1);

			if (err != OK) {
				disconnect_from_host();
				return FAILED;
			}

		} else if (read == 0) {
			disconnect_from_host();
			r_received = total_read;
			return ERR_FILE_EOF;

		} else {
			to_read -= read;
			total_read += read;

			if (!p_block) {
				r_received = total_read;
				return OK;
			}
		}
	}

	r_received = total_read;

	return OK;
}

StreamPeerSocket::Status StreamPeerSocket::get_status() const {
	return status;
}

void StreamPeerSocket::disconnect_from_host() {
	if (_sock.is_valid() && _sock->is_open()) {
		_sock->close();
	}

	connect_deadline = 0;
	status = STATUS_NONE;
	peer_address = NetSocket::Address();
}

Error StreamPeerSocket::wait(NetSocket::PollType p_type, int p_timeout) {
	ERR_FAIL_COND_V(_sock.is_null() || !_sock->is_open(), ERR_UNAVAILABLE);
	return _sock->poll(p_type, p_timeout);
}

Error StreamPeerSocket::put_data(const uint8_t *p_data, int p_bytes) {
	int total;
	return write(p_data, p_bytes, total, true);
}

Error StreamPeerSocket::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	return write(p_data, p_bytes, r_sent, false);
}

Error StreamPeerSocket::get_data(uint8_t *p_buffer, int p_bytes) {
	int total;
	return read(p_buffer, p_bytes, total, true);
}

Error StreamPeerSocket::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	if (status != STATUS_CONNECTED) {
		return FAILED;
	}
	r_received = 0;
	if (p_bytes == 0) {
		return OK;
	}

	int received = 0;
	const Error err = _sock->recv(p_buffer, p_bytes, received);
	if (err == ERR_BUSY) {
		return OK;
	}
	if (err != OK) {
		disconnect_from_host();
		return FAILED;
	}
	if (received == 0) {
		disconnect_from_host();
		return ERR_FILE_EOF;
	}
	r_received = received;
	return OK;
}

int StreamPeerSocket::get_available_bytes() const {
	ERR_FAIL_COND_V(_sock.is_null(), -1);
	return _sock->get_available_bytes();
}

void StreamPeerSocket::_bind_methods() {
	ClassDB::bind_method(make_method_definition("poll"), &StreamPeerSocket::poll);
	ClassDB::bind_method(make_method_definition("get_status"), &StreamPeerSocket::get_status);
	ClassDB::bind_method(make_method_definition("disconnect_from_host"), &StreamPeerSocket::disconnect_from_host);

	const StringName class_name = get_nrtype_static()->get_name();
	const StringName status_enum("Status");
	ClassDB::bind_integer_constant(class_name, status_enum, "STATUS_NONE", STATUS_NONE);
	ClassDB::bind_integer_constant(class_name, status_enum, "STATUS_CONNECTING", STATUS_CONNECTING);
	ClassDB::bind_integer_constant(class_name, status_enum, "STATUS_CONNECTED", STATUS_CONNECTED);
	ClassDB::bind_integer_constant(class_name, status_enum, "STATUS_ERROR", STATUS_ERROR);
}

compat::StreamPeerTCP::Status StreamPeerSocket::_get_status_compat() const {
	return compat::StreamPeerTCP::Status(get_status());
}

void StreamPeerSocket::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(make_method_definition("get_status"), &StreamPeerSocket::_get_status_compat);
}

StreamPeerSocket::StreamPeerSocket() :
		_sock(NetSocket::create()) {
}

StreamPeerSocket::~StreamPeerSocket() {
	disconnect_from_host();
}
