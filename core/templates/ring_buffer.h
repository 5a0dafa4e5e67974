#pragma once

#include "core/error/error_macros.h"
#include "core/templates/vector.h"

#include <cstring>

// A fixed-capacity FIFO whose capacity is a power of two, so that positions
// wrap with a mask. One slot always stays empty to tell full from empty: a
// buffer of capacity C holds at most C - 1 elements.
template <typename T>
class RingBuffer {
	Vector<T> data;
	int read_pos = 0;
	int write_pos = 0;
	int size_mask = 0;

	_FORCE_INLINE_ int inc(int &p_var, int p_size) const {
		int ret = p_var;
		p_var += p_size;
		p_var = p_var & size_mask;
		return ret;
	}

public:
	// Reads up to p_size elements (all when p_buf is null and only advancing).
	int read(T *p_buf, int p_size, bool p_advance = true) {
		int left = data_left();
		p_size = MIN(left, p_size);
		if (p_size <= 0) {
			return 0;
		}
		int pos = read_pos;
		int to_read = p_size;
		int dst = 0;
		while (to_read) {
			int end = pos + to_read;
			end = MIN(end, size());
			int total = end - pos;
			const T *read = data.ptr();
			if (p_buf) {
				for (int i = 0; i < total; i++) {
					p_buf[dst++] = read[pos + i];
				}
			}
			to_read -= total;
			pos = 0;
		}
		if (p_advance) {
			inc(read_pos, p_size);
		}
		return p_size;
	}

	// Copies p_size elements starting p_offset elements after the read
	// position; nothing is consumed.
	int copy(T *p_buf, int p_offset, int p_size) const {
		const int left = data_left();
		if (p_offset < 0 || p_size <= 0 || p_offset >= left) {
			return 0;
		}
		p_size = MIN(left - p_offset, p_size);
		int pos = read_pos;
		inc(pos, p_offset);
		int to_read = p_size;
		int dst = 0;
		while (to_read) {
			int end = pos + to_read;
			end = MIN(end, size());
			int total = end - pos;
			const T *r = data.ptr();
			for (int i = 0; i < total; i++) {
				p_buf[dst++] = r[pos + i];
			}
			to_read -= total;
			pos = 0;
		}
		return p_size;
	}

	// Discards up to p_n readable elements.
	int advance_read(int p_n) {
		p_n = MIN(p_n, data_left());
		inc(read_pos, p_n);
		return p_n;
	}

	// Takes back up to p_n elements most recently written.
	int decrease_write(int p_n) {
		p_n = MIN(p_n, data_left());
		inc(write_pos, size_mask + 1 - p_n);
		return p_n;
	}

	Error write(const T &p_v) {
		ERR_FAIL_COND_V(space_left() < 1, FAILED);
		data.ptrw()[inc(write_pos, 1)] = p_v;
		return OK;
	}

	// Writes as many of the p_size elements as fit; returns that count.
	int write(const T *p_buf, int p_size) {
		int left = space_left();
		p_size = MIN(left, p_size);
		if (p_size <= 0) {
			return 0;
		}
		T *w = data.ptrw();
		int pos = write_pos;
		int to_write = p_size;
		int src = 0;
		while (to_write) {
			int end = pos + to_write;
			end = MIN(end, size());
			int total = end - pos;
			for (int i = 0; i < total; i++) {
				w[pos + i] = p_buf[src++];
			}
			to_write -= total;
			pos = 0;
		}
		inc(write_pos, p_size);
		return p_size;
	}

	// Elements that can still be written.
	inline int space_left() const {
		int left = read_pos - write_pos;
		if (left < 0) {
			return size() + left - 1;
		}
		if (left == 0) {
			return size() - 1;
		}
		return left - 1;
	}

	// Elements that can be read.
	inline int data_left() const {
		return size() - space_left() - 1;
	}

	inline int size() const {
		return data.size();
	}

	inline void clear() {
		read_pos = 0;
		write_pos = 0;
	}

	// Drops everything readable; the capacity stays.
	void discard_all() {
		read_pos = write_pos;
	}

	// Gives the buffer a capacity of 2^p_power elements. Readable elements
	// survive a growth (wrapped ones are moved past the old end); a shrink
	// drops the tail of the storage and masks both positions.
	void resize(int p_power) {
		int old_size = size();
		int new_size = 1 << p_power;
		int mask = new_size - 1;
		if (old_size > new_size) {
			data.resize(new_size);
		} else if (old_size < new_size) {
			data.reserve(new_size);
			data.resize(new_size);
		}
		size_mask = mask;
		if (old_size < new_size && read_pos > write_pos) {
			T *w = data.ptrw();
			for (int i = 0; i < write_pos; i++) {
				const int to = (old_size + i) & mask;
				CRASH_BAD_INDEX(to, size());
				CRASH_BAD_INDEX(i, size());
				w[to] = w[i];
			}
			write_pos = (write_pos + old_size) & mask;
		} else {
			read_pos = read_pos & mask;
		}
		write_pos = write_pos & mask;
	}

	// The storage itself, slot by slot.
	const T *ptr() const { return data.ptr(); }
	int get_read_pos() const { return read_pos; }
	int get_write_pos() const { return write_pos; }

	RingBuffer(int p_power = 0) {
		resize(p_power);
	}
	~RingBuffer() {}
};
