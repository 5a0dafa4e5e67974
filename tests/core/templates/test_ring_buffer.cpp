#include "core/templates/ring_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> read_all(RingBuffer<uint8_t> &p_ring) {
	std::vector<uint8_t> out(p_ring.data_left());
	const int read = p_ring.read(out.data(), int(out.size()));
	out.resize(read);
	return out;
}

} // namespace

TEST(RingBuffer, HoldsOneLessThanItsCapacity) {
	RingBuffer<uint8_t> ring(3);
	EXPECT_EQ(ring.size(), 8);
	EXPECT_EQ(ring.space_left(), 7);
	const uint8_t data[10] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
	EXPECT_EQ(ring.write(data, 10), 7);
	EXPECT_EQ(ring.space_left(), 0);
	EXPECT_EQ(ring.data_left(), 7);

	// Reading and writing across the end keeps the order.
	uint8_t out[5] = {};
	EXPECT_EQ(ring.read(out, 5), 5);
	EXPECT_EQ(out[4], 5);
	EXPECT_EQ(ring.write(data, 4), 4);
	EXPECT_EQ(read_all(ring), (std::vector<uint8_t>{ 6, 7, 1, 2, 3, 4 }));
	EXPECT_EQ(ring.data_left(), 0);
}

TEST(RingBuffer, NewBufferHasCapacityOneAndStoresNothing) {
	RingBuffer<uint8_t> ring;
	EXPECT_EQ(ring.size(), 1);
	EXPECT_EQ(ring.space_left(), 0);
	const uint8_t byte = 7;
	EXPECT_EQ(ring.write(&byte, 1), 0);
}

TEST(RingBuffer, CopyPeeksAtAnOffsetWithoutConsuming) {
	RingBuffer<uint8_t> ring(2);
	const uint8_t data[3] = { 1, 2, 3 };
	uint8_t skip[2];
	ring.write(data, 2);
	ring.read(skip, 2);
	ring.write(data, 3); // Wraps: positions 2, 3, 0.
	uint8_t out[3] = {};
	EXPECT_EQ(ring.copy(out, 1, 3), 2);
	EXPECT_EQ(out[0], 2);
	EXPECT_EQ(out[1], 3);
	EXPECT_EQ(ring.copy(out, 3, 1), 0);
	EXPECT_EQ(ring.data_left(), 3);
}

TEST(RingBuffer, GrowingMovesWrappedBytesPastTheOldEnd) {
	RingBuffer<uint8_t> ring(2);
	const uint8_t fill[3] = { 0, 0, 0 };
	uint8_t skip[3];
	ring.write(fill, 3);
	ring.read(skip, 3); // read 3, write 3
	const uint8_t data[3] = { 'a', 'b', 'c' };
	ring.write(data, 3); // positions 3, 0, 1: read 3, write 2
	ASSERT_EQ(ring.get_read_pos(), 3);
	ASSERT_EQ(ring.get_write_pos(), 2);

	ring.resize(3);
	EXPECT_EQ(ring.size(), 8);
	EXPECT_EQ(ring.get_read_pos(), 3);
	EXPECT_EQ(ring.get_write_pos(), 6);
	EXPECT_EQ(ring.ptr()[3], 'a');
	EXPECT_EQ(ring.ptr()[4], 'b');
	EXPECT_EQ(ring.ptr()[5], 'c');
	EXPECT_EQ(read_all(ring), (std::vector<uint8_t>{ 'a', 'b', 'c' }));
}

TEST(RingBuffer, ShrinkingMasksBothPositions) {
	RingBuffer<uint8_t> ring(4);
	const uint8_t data[13] = {};
	uint8_t skip[13];
	ring.write(data, 13);
	ring.read(skip, 11); // read 11, write 13
	ring.resize(2);
	EXPECT_EQ(ring.size(), 4);
	EXPECT_EQ(ring.get_read_pos(), 11 & 3);
	EXPECT_EQ(ring.get_write_pos(), 13 & 3);
}
