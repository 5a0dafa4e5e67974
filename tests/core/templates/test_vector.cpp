#include "core/templates/vector.h"

#include "core/os/engine_allocator.h"
#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <typename T>
std::vector<T> contents(const Vector<T> &p_vec) {
	return std::vector<T>(p_vec.ptr(), p_vec.ptr() + p_vec.size());
}

std::vector<std::string> texts(const Vector<String> &p_vec) {
	std::vector<std::string> out;
	for (const String &s : p_vec) {
		out.emplace_back(s.to_utf8().get_data());
	}
	return out;
}

} // namespace

TEST(VectorWriteAccess, ProxySharesTheVectorsAddress) {
	Vector<int> v = { 1, 2, 3 };
	// The proxy reaches the vector by reinterpreting its own address.
	EXPECT_EQ(static_cast<void *>(&v.write), static_cast<void *>(&v));
	v.write[2] = 7;
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 2, 7 }));
}

TEST(VectorAppendArray, AppendsInOrder) {
	Vector<int> v = { 1, 2 };
	v.append_array(Vector<int>{ 3, 4, 5 });
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 2, 3, 4, 5 }));

	const int *block = v.ptr();
	v.append_array(Vector<int>());
	EXPECT_EQ(v.ptr(), block);

	Vector<int> empty;
	empty.append_array(Vector<int>{ 8 });
	EXPECT_EQ(contents(empty), (std::vector<int>{ 8 }));

	// Appending a vector to itself reads the elements as they were.
	v.append_array(v);
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 2, 3, 4, 5, 1, 2, 3, 4, 5 }));

	// Appending a copy that shares the block.
	Vector<int> shared = v;
	v.append_array(shared);
	EXPECT_EQ(v.size(), 20);
	EXPECT_EQ(shared.size(), 10);
	EXPECT_EQ(v[19], 5);
}

TEST(VectorAppendArray, StringsAreShared) {
	uint64_t before = Memory::get_usage();
	{
		Vector<String> a = { String("x"), String("y") };
		Vector<String> b = { String("z") };
		a.append_array(b);
		EXPECT_EQ(texts(a), (std::vector<std::string>{ "x", "y", "z" }));
		// The appended element shares the other vector's String block.
		EXPECT_EQ(a[2].ptr(), b[0].ptr());
	}
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST(VectorSlice, ClampsAndWrapsIndices) {
	const Vector<String> abcd = { String("a"), String("b"), String("c"), String("d") };
	struct Case {
		int64_t begin;
		int64_t end;
		std::vector<std::string> expected;
	};
	const Case cases[] = {
		{ 1, -1, { "b", "c" } },
		{ -10, 2, { "a", "b" } },
		{ 0, 4, { "a", "b", "c", "d" } },
		{ 2, 100, { "c", "d" } },
		{ -2, -1, { "c" } },
		{ 2, 2, {} },
		{ 4, 4, {} },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "slice(" << c.begin << ", " << c.end << ")");
		Vector<String> s = abcd.slice(c.begin, c.end);
		EXPECT_EQ(texts(s), c.expected);
	}
	EXPECT_EQ(texts(abcd.slice(1)), (std::vector<std::string>{ "b", "c", "d" }));
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(texts(abcd), (std::vector<std::string>{ "a", "b", "c", "d" }));
}

TEST(VectorSlice, EndBeforeBeginReportsAndGivesEmpty) {
	const Vector<int> v = { 1, 2, 3, 4 };
	ErrorCapture cap;
	Vector<int> s = v.slice(3, 1);
	EXPECT_EQ(s.size(), 0);
	EXPECT_EQ(s.ptr(), nullptr);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "slice");
	EXPECT_NE(cap.reports()[0].file.find("core/templates/vector"), std::string::npos);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"begin > end\" is true. Returning: result");

	// Clamping happens first: -1 is 3, so (3, -1) is empty without a report.
	cap.clear();
	EXPECT_EQ(v.slice(3, -1).size(), 0);
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(Vector<int>().slice(0, 0).size(), 0);
	EXPECT_TRUE(cap.reports().empty());
}

TEST(VectorSort, SortsPrivatelyAndLeavesEmptyAlone) {
	Vector<int> empty;
	empty.sort();
	EXPECT_EQ(empty.ptr(), nullptr);

	Vector<int> v;
	for (int i = 0; i < 1000; i++) {
		v.push_back((i * 7919) % 1000);
	}
	Vector<int> original = v;
	v.sort();
	for (int i = 0; i < 1000; i++) {
		ASSERT_EQ(v[i], i);
	}
	EXPECT_EQ(original[1], 7919 % 1000);
}

TEST(VectorSort, StringsAreMovedNotLeaked) {
	uint64_t before = Memory::get_usage();
	{
		Vector<String> words = { String("pear"), String("apple"), String("fig"), String("banana"), String("apple"), String("cherry") };
		Vector<String> kept = words;
		words.sort();
		EXPECT_EQ(texts(words), (std::vector<std::string>{ "apple", "apple", "banana", "cherry", "fig", "pear" }));
		EXPECT_EQ(texts(kept), (std::vector<std::string>{ "pear", "apple", "fig", "banana", "apple", "cherry" }));

		// Enough elements for the partition and heap steps to move Strings.
		Vector<String> many;
		for (int i = 0; i < 300; i++) {
			many.push_back(String::num_int64((i * 37) % 300 + 1000));
		}
		many.sort();
		for (int i = 0; i < 300; i++) {
			ASSERT_TRUE(many[i] == String::num_int64(1000 + i));
		}
	}
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST(VectorNested, InnerVectorsAreSharedAndCopiedOnWrite) {
	uint64_t before = Memory::get_usage();
	{
		Vector<Vector<int>> outer;
		outer.push_back(Vector<int>{ 1, 2 });
		outer.push_back(Vector<int>{ 3 });
		Vector<Vector<int>> copy = outer;
		copy.write[0].push_back(9);
		EXPECT_EQ(contents(outer[0]), (std::vector<int>{ 1, 2 }));
		EXPECT_EQ(contents(copy[0]), (std::vector<int>{ 1, 2, 9 }));
		// The untouched inner vector is still one block for both.
		EXPECT_EQ(outer[1].ptr(), copy[1].ptr());
		outer.remove_at(0);
		EXPECT_EQ(contents(outer[0]), (std::vector<int>{ 3 }));
	}
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST(VectorDeathTest, OutOfRangeWriteAccessIsFatal) {
	Vector<int> v = { 1, 2, 3 };
	EXPECT_DEATH(v.write[3] = 0, "FATAL: Index p_index = 3 is out of bounds \\(\\(\\(Vector<T> \\*\\)\\(this\\)\\)->_cowdata\\.size\\(\\) = 3\\)\\..*at: operator\\[\\] \\(.*core/templates/vector");
	EXPECT_DEATH(v.write[-1] = 0, "FATAL: Index p_index = -1 is out of bounds");
}

namespace {
struct TreeNode {
	Vector<TreeNode> children;
	int value = 0;
};
} // namespace

// Assigning an array from a value that lives inside the array's own block
// must take the new reference before the old block is released.
TEST(VectorAssign, FromValueInsideItsOwnBlock) {
	TreeNode grandchild;
	grandchild.value = 9;
	TreeNode child;
	child.value = 7;
	child.children.push_back(grandchild);
	TreeNode root;
	root.children.push_back(child);
	child = TreeNode();
	grandchild = TreeNode();

	root.children = root.children[0].children;

	ASSERT_EQ(root.children.size(), 1);
	EXPECT_EQ(root.children[0].value, 9);
	EXPECT_TRUE(root.children[0].children.is_empty());
}
