#include "core/templates/list.h"

#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

template <typename T>
std::vector<T> forward(const List<T> &p_list) {
	std::vector<T> out;
	for (const typename List<T>::Element *E = p_list.front(); E; E = E->next()) {
		out.push_back(E->get());
	}
	return out;
}

// Walks the prev links from the back, to check both directions agree.
template <typename T>
std::vector<T> backward(const List<T> &p_list) {
	std::vector<T> out;
	for (const typename List<T>::Element *E = p_list.back(); E; E = E->prev()) {
		out.insert(out.begin(), E->get());
	}
	return out;
}

std::vector<std::string> texts(const List<String> &p_list) {
	std::vector<std::string> out;
	for (const String &s : p_list) {
		out.push_back(s.to_utf8().get_data());
	}
	return out;
}

// Orders by key only, so equal keys show whether the sort kept their order.
struct Keyed {
	int key = 0;
	int tag = 0;
	bool operator<(const Keyed &p_other) const { return key < p_other.key; }
};

} // namespace

TEST(ListBasics, PushAndLinks) {
	List<int> l;
	EXPECT_EQ(l.size(), 0);
	EXPECT_EQ(l.front(), nullptr);
	EXPECT_EQ(l.back(), nullptr);

	List<int>::Element *only = l.push_front(2);
	EXPECT_EQ(l.front(), only);
	EXPECT_EQ(l.back(), only);
	EXPECT_EQ(only->prev(), nullptr);
	EXPECT_EQ(only->next(), nullptr);

	l.push_back(3);
	l.push_front(1);
	l.push_back(4);
	EXPECT_EQ(l.size(), 4);
	EXPECT_EQ(forward(l), (std::vector<int>{ 1, 2, 3, 4 }));
	EXPECT_EQ(backward(l), (std::vector<int>{ 1, 2, 3, 4 }));
}

TEST(ListErase, WhileWalkingAndDataLifecycle) {
	List<int> l;
	for (int i = 0; i < 8; i++) {
		l.push_back(i);
	}
	// Handles of the elements not erased stay valid while walking.
	for (List<int>::Element *E = l.front(); E;) {
		List<int>::Element *N = E->next();
		if (E->get() % 2 == 0) {
			EXPECT_TRUE(l.erase(E));
		}
		E = N;
	}
	EXPECT_EQ(forward(l), (std::vector<int>{ 1, 3, 5, 7 }));
	EXPECT_EQ(backward(l), (std::vector<int>{ 1, 3, 5, 7 }));
	EXPECT_EQ(l.size(), 4);

	// Erasing the last elements frees the list data; pushing brings it back.
	while (l.front()) {
		l.erase(l.back());
	}
	EXPECT_EQ(l.size(), 0);
	EXPECT_EQ(l.front(), nullptr);
	EXPECT_EQ(l.back(), nullptr);
	EXPECT_FALSE(l.erase(nullptr));

	List<int>::Element *E = l.push_back(42);
	EXPECT_EQ(l.front(), E);
	EXPECT_EQ(l.back(), E);
	EXPECT_EQ(l.size(), 1);
}

TEST(ListErase, ElementOfAnotherListIsRefused) {
	ErrorCapture cap;
	List<int> a;
	List<int> b;
	a.push_back(1);
	List<int>::Element *a2 = a.push_back(2);
	b.push_back(3);

	EXPECT_FALSE(b.erase(a2));
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "erase");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_I->data != this\" is true. Returning: false");
	EXPECT_EQ(forward(a), (std::vector<int>{ 1, 2 }));
	EXPECT_EQ(forward(b), (std::vector<int>{ 3 }));

	// A null handle is refused by the list without a report.
	cap.clear();
	EXPECT_FALSE(a.erase(nullptr));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(ListMoveToFront, Cases) {
	List<char> l;
	List<char>::Element *a = l.push_back('a');
	l.push_back('b');
	List<char>::Element *c = l.push_back('c');

	l.move_to_front(a);
	EXPECT_EQ(forward(l), (std::vector<char>{ 'a', 'b', 'c' }));

	l.move_to_front(c);
	EXPECT_EQ(forward(l), (std::vector<char>{ 'c', 'a', 'b' }));
	EXPECT_EQ(backward(l), (std::vector<char>{ 'c', 'a', 'b' }));
	EXPECT_EQ(l.back()->get(), 'b');
	EXPECT_EQ(l.front(), c);
	EXPECT_EQ(l.size(), 3);

	// A middle element.
	l.move_to_front(a);
	EXPECT_EQ(forward(l), (std::vector<char>{ 'a', 'c', 'b' }));
	EXPECT_EQ(backward(l), (std::vector<char>{ 'a', 'c', 'b' }));

	ErrorCapture cap;
	List<char> other;
	List<char>::Element *z = other.push_back('z');
	l.move_to_front(z);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "move_to_front");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_I->data != _data\" is true.");
	EXPECT_EQ(forward(l), (std::vector<char>{ 'a', 'c', 'b' }));
	EXPECT_EQ(forward(other), (std::vector<char>{ 'z' }));
}

TEST(ListCopy, SharesStringBlocks) {
	List<String> l;
	l.push_back("first");
	l.push_back("second");

	List<String> copy = l;
	ASSERT_EQ(copy.size(), 2);
	EXPECT_EQ(texts(copy), (std::vector<std::string>{ "first", "second" }));
	EXPECT_NE(copy.front(), l.front());
	// Copying a String takes a reference on its buffer: no characters move.
	EXPECT_EQ(copy.front()->get().ptr(), l.front()->get().ptr());
	EXPECT_EQ(copy.back()->get().ptr(), l.back()->get().ptr());

	copy.front()->get() += "!";
	EXPECT_EQ(texts(l), (std::vector<std::string>{ "first", "second" }));

	List<String> empty;
	List<String> empty_copy = empty;
	EXPECT_EQ(empty_copy.size(), 0);
	EXPECT_EQ(empty_copy.front(), nullptr);

	l = copy;
	EXPECT_EQ(texts(l), (std::vector<std::string>{ "first!", "second" }));
	l.clear();
	EXPECT_EQ(l.size(), 0);
	EXPECT_EQ(l.front(), nullptr);
}

TEST(ListSort, OrdersStrings) {
	struct Case {
		std::vector<const char *> in;
		std::vector<std::string> out;
	};
	const Case cases[] = {
		{ { "b", "a", "c" }, { "a", "b", "c" } },
		{ { "a", "ab", "b" }, { "a", "ab", "b" } },
		{ { "ab", "b", "a", "" }, { "", "a", "ab", "b" } },
		{ { "z" }, { "z" } },
		{ {}, {} },
	};
	for (const Case &c : cases) {
		List<String> l;
		for (const char *s : c.in) {
			l.push_back(s);
		}
		l.sort();
		EXPECT_EQ(texts(l), c.out);
	}
}

TEST(ListSort, IsStableAndRelinksBothDirections) {
	// A sorted prefix, then an unsorted rest of odd and even lengths.
	for (int n = 2; n < 40; n++) {
		List<Keyed> l;
		std::vector<Keyed> expected;
		for (int i = 0; i < n; i++) {
			// Few distinct keys, so many ties.
			const int key = i < n / 3 ? i % 2 : (i * 7) % 5;
			l.push_back({ key, i });
			expected.push_back({ key, i });
		}
		std::stable_sort(expected.begin(), expected.end());

		l.sort();
		std::vector<std::pair<int, int>> got;
		std::vector<std::pair<int, int>> want;
		for (const Keyed &k : l) {
			got.push_back({ k.key, k.tag });
		}
		for (const Keyed &k : expected) {
			want.push_back({ k.key, k.tag });
		}
		ASSERT_EQ(got, want) << "n = " << n;

		std::vector<int> back_tags;
		for (const List<Keyed>::Element *E = l.back(); E; E = E->prev()) {
			back_tags.insert(back_tags.begin(), E->get().tag);
		}
		std::vector<int> fwd_tags;
		for (const auto &p : got) {
			fwd_tags.push_back(p.second);
		}
		ASSERT_EQ(back_tags, fwd_tags) << "n = " << n;
		ASSERT_EQ(l.size(), n);
	}
}

TEST(ListSort, SortedListKeepsElementsAndLinks) {
	List<int> l;
	std::vector<List<int>::Element *> handles;
	for (int i : { 1, 2, 2, 5, 9 }) {
		handles.push_back(l.push_back(i));
	}
	l.sort();
	List<int>::Element *E = l.front();
	for (List<int>::Element *h : handles) {
		EXPECT_EQ(E, h);
		E = E->next();
	}
	EXPECT_EQ(l.back(), handles.back());

	// Sorting relinks: the handles still point at their values.
	List<int> u;
	List<int>::Element *nine = u.push_back(9);
	List<int>::Element *one = u.push_back(1);
	u.push_back(5);
	u.sort();
	EXPECT_EQ(u.front(), one);
	EXPECT_EQ(u.back(), nine);
	EXPECT_EQ(forward(u), (std::vector<int>{ 1, 5, 9 }));
}
