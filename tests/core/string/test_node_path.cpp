#include "core/string/node_path.h"

#include "core/templates/hashfuncs.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::string text_of(const NodePath &p_path) {
	return String(p_path).to_utf8().get_data();
}

std::vector<std::string> texts_of(const Vector<StringName> &p_names) {
	std::vector<std::string> out;
	for (const StringName &name : p_names) {
		out.push_back(String(name).to_utf8().get_data());
	}
	return out;
}

Vector<StringName> names_of(std::initializer_list<const char *> p_texts) {
	Vector<StringName> out;
	for (const char *text : p_texts) {
		out.push_back(StringName(text));
	}
	return out;
}

} // namespace

TEST(NodePath, ParsesNamesSubnamesAndTheRoot) {
	struct Case {
		const char *text;
		bool absolute;
		std::vector<std::string> names;
		std::vector<std::string> subnames;
		const char *text_form;
	};
	const Case cases[] = {
		{ "/", true, {}, {}, "/" },
		{ "a//b/", false, { "a", "b" }, {}, "a/b" },
		{ "node:", false, { "node" }, {}, "node" },
		{ ":x", false, {}, { "x" }, ":x" },
		{ "a:b/c", false, { "a" }, { "b/c" }, "a:b/c" },
		{ "//a", true, { "a" }, {}, "/a" },
		{ "/root/Player:position:x", true, { "root", "Player" }, { "position", "x" }, "/root/Player:position:x" },
		{ "./../a", false, { ".", "..", "a" }, {}, "./../a" },
		{ "a:b:", false, { "a" }, { "b" }, "a:b" },
		{ "/:x", true, {}, { "x" }, "/:x" },
	};

	ErrorCapture cap;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const NodePath path{ String(c.text) };
		EXPECT_FALSE(path.is_empty());
		EXPECT_EQ(path.is_absolute(), c.absolute);
		EXPECT_EQ(texts_of(path.get_names()), c.names);
		EXPECT_EQ(texts_of(path.get_subnames()), c.subnames);
		EXPECT_EQ(path.get_name_count(), (int)c.names.size());
		EXPECT_EQ(path.get_subname_count(), (int)c.subnames.size());
		EXPECT_EQ(path.get_total_name_count(), (int)(c.names.size() + c.subnames.size()));
		EXPECT_EQ(text_of(path), c.text_form);
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(NodePath, EmptyPath) {
	ErrorCapture cap;
	const NodePath paths[] = { NodePath(), NodePath(String()), NodePath(String(":")), NodePath(Vector<StringName>(), false), NodePath(Vector<StringName>(), Vector<StringName>(), false) };
	for (const NodePath &path : paths) {
		EXPECT_TRUE(path.is_empty());
		EXPECT_FALSE(path.is_absolute());
		EXPECT_EQ(path.hash(), 1u);
		EXPECT_EQ(text_of(path), "");
		EXPECT_EQ(path.get_total_name_count(), 0);
		EXPECT_TRUE(path.get_names().is_empty());
		EXPECT_TRUE(path == NodePath());
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(NodePath, EmptySubnameBetweenColonsIsRejected) {
	for (const char *text : { "node::x", "a::", "::", "/a:b::c" }) {
		SCOPED_TRACE(text);
		ErrorCapture cap;
		const NodePath path{ String(text) };
		EXPECT_TRUE(path.is_empty());
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].error, "Method/function failed.");
		EXPECT_EQ(cap.reports()[0].message, std::string("Invalid NodePath '") + text + "'.");
		EXPECT_EQ(cap.reports()[0].function, "NodePath");
	}
}

TEST(NodePath, BuiltFromVectors) {
	EXPECT_EQ(text_of(NodePath(Vector<StringName>(), true)), "/");
	EXPECT_EQ(text_of(NodePath(names_of({ "a", "b" }), false)), "a/b");

	const NodePath built(names_of({ "a", "b" }), names_of({ "c" }), true);
	EXPECT_EQ(text_of(built), "/a/b:c");
	EXPECT_TRUE(built == NodePath(String("/a/b:c")));
	EXPECT_EQ(built.hash(), NodePath(String("/a/b:c")).hash());
}

TEST(NodePath, NameQueriesAndTheirReports) {
	const NodePath path(String("/a/b:c:d"));
	EXPECT_TRUE(path.get_name(1) == "b");
	EXPECT_TRUE(path.get_subname(0) == "c");
	EXPECT_TRUE(path.get_concatenated_names() == "a/b");
	EXPECT_TRUE(path.get_concatenated_subnames() == "c:d");
	// Second reads come from the cache and agree.
	EXPECT_TRUE(path.get_concatenated_names() == StringName("a/b"));

	ErrorCapture cap;
	EXPECT_TRUE(path.get_name(2).is_empty());
	EXPECT_TRUE(path.get_subname(-1).is_empty());
	const NodePath empty;
	EXPECT_TRUE(empty.get_name(0).is_empty());
	EXPECT_TRUE(empty.get_subname(0).is_empty());
	EXPECT_TRUE(empty.get_concatenated_names().is_empty());
	EXPECT_TRUE(empty.get_concatenated_subnames().is_empty());

	const std::vector<std::string> expected = {
		"Index p_idx = 2 is out of bounds (data->path.size() = 2).",
		"Index p_idx = -1 is out of bounds (data->subpath.size() = 2).",
		"Parameter \"data\" is null.",
		"Parameter \"data\" is null.",
		"Parameter \"data\" is null.",
		"Parameter \"data\" is null.",
	};
	EXPECT_EQ(cap.report_texts(), expected);
	ASSERT_EQ(cap.reports().size(), expected.size());
	EXPECT_EQ(cap.reports()[0].function, "get_name");
	EXPECT_EQ(cap.reports()[1].function, "get_subname");
	EXPECT_EQ(cap.reports()[5].function, "get_concatenated_subnames");
}

TEST(NodePath, EqualityAndHash) {
	const NodePath a1(String("a/b:c"));
	const NodePath a2(String("a//b:c"));
	EXPECT_TRUE(a1 == a2);
	EXPECT_EQ(a1.hash(), a2.hash());

	// Names in the high half, subnames in the low half, inverted when relative.
	const uint64_t n = StringName("a/b").hash();
	const uint64_t s = StringName("c").hash();
	EXPECT_EQ(a1.hash(), ~hash_mix64_to_32((n << 32) | s));

	const NodePath abs_a(String("/a"));
	const NodePath rel_a(String("a"));
	EXPECT_FALSE(abs_a == rel_a);
	EXPECT_TRUE(abs_a != rel_a);
	EXPECT_EQ(abs_a.hash(), ~rel_a.hash());
	EXPECT_EQ(abs_a.hash(), hash_mix64_to_32(((uint64_t)StringName("a").hash() << 32) | StringName::get_empty_hash()));

	struct Case {
		const char *a;
		const char *b;
		bool equal;
	};
	const Case cases[] = {
		{ "a/b", "a/b", true },
		{ "a/b", "a/c", false },
		{ "a/b", "a/b/c", false },
		{ "a:x", "a:y", false },
		{ "a:x", "a:x:y", false },
		{ "a:x", "a", false },
		{ "/", "/", true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
		const NodePath pa{ String(c.a) };
		const NodePath pb{ String(c.b) };
		// Once before the hashes are cached and once after.
		EXPECT_EQ(pa == pb, c.equal);
		pa.hash();
		pb.hash();
		EXPECT_EQ(pa == pb, c.equal);
		EXPECT_EQ(pa.hash() == pb.hash(), c.equal);
	}

	const NodePath copy = a1;
	EXPECT_TRUE(copy == a1);
	EXPECT_FALSE(a1 == NodePath());
	EXPECT_FALSE(NodePath() == a1);
}

TEST(NodePath, Slice) {
	const NodePath path(String("/a/b:c:d"));
	struct Case {
		int begin;
		int end;
		const char *text;
		bool absolute;
	};
	const Case cases[] = {
		{ 1, 3, "b:c", false },
		{ 0, 1, "/a", true },
		{ -1, INT32_MAX, ":d", false },
		{ 0, INT32_MAX, "/a/b:c:d", true },
		{ -3, -1, "b:c", false },
		{ 2, 4, ":c:d", false },
		{ -100, 100, "/a/b:c:d", true },
		{ 2, 2, "", false },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.begin) + ", " + std::to_string(c.end));
		const NodePath sliced = path.slice(c.begin, c.end);
		EXPECT_EQ(text_of(sliced), c.text);
		EXPECT_EQ(sliced.is_absolute(), c.absolute);
	}
	EXPECT_TRUE(cap.reports().empty());

	// An end before the begin fails for the names and for the subnames.
	EXPECT_TRUE(path.slice(3, 1).is_empty());
	const std::vector<std::string> expected = {
		"Condition \"begin > end\" is true. Returning: result",
		"Condition \"begin > end\" is true. Returning: result",
	};
	EXPECT_EQ(cap.report_texts(), expected);
	EXPECT_EQ(cap.reports()[0].function, "slice");
}

TEST(NodePath, RelativePathBetweenAbsolutePaths) {
	struct Case {
		const char *from;
		const char *to;
		const char *result;
	};
	const Case cases[] = {
		{ "/root/a/b", "/root/c", "../../c" },
		{ "/root/a", "/root/a", "." },
		// The target's subnames follow the single ".".
		{ "/root/a", "/root/a:x", ".:x" },
		{ "/root", "/root/a/b:x:y", "a/b:x:y" },
		{ "/x/y", "/", "../.." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
		const NodePath rel = NodePath(String(c.from)).rel_path_to(NodePath(String(c.to)));
		EXPECT_EQ(text_of(rel), c.result);
		EXPECT_FALSE(rel.is_absolute());
	}

	ErrorCapture cap;
	EXPECT_TRUE(NodePath(String("a")).rel_path_to(NodePath(String("/b"))).is_empty());
	EXPECT_TRUE(NodePath(String("/a")).rel_path_to(NodePath(String("b"))).is_empty());
	EXPECT_TRUE(NodePath().rel_path_to(NodePath(String("/b"))).is_empty());
	// This path is tested first, so two relative paths give one report.
	EXPECT_TRUE(NodePath(String("a")).rel_path_to(NodePath(String("b"))).is_empty());
	const std::vector<std::string> expected = {
		"Condition \"!is_absolute()\" is true. Returning: NodePath()",
		"Condition \"!p_np.is_absolute()\" is true. Returning: NodePath()",
		"Condition \"!is_absolute()\" is true. Returning: NodePath()",
		"Condition \"!is_absolute()\" is true. Returning: NodePath()",
	};
	EXPECT_EQ(cap.report_texts(), expected);
}

TEST(NodePath, Simplified) {
	struct Case {
		const char *text;
		const char *result;
	};
	const Case cases[] = {
		{ "a/./b/../c", "a/c" },
		{ "a/..", "." },
		{ "../a", "../a" },
		{ ".", "." },
		{ "./a", "a" },
		{ "a/b/../..", "." },
		{ "a/../..", ".." },
		{ "/a/b/../../c", "/c" },
		{ "a/./b/..:x", "a:x" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const NodePath path{ String(c.text) };
		const NodePath simple = path.simplified();
		EXPECT_EQ(text_of(simple), c.result);
		EXPECT_TRUE(simple == NodePath(String(c.result)));
		EXPECT_EQ(simple.hash(), NodePath(String(c.result)).hash());
	}
}

TEST(NodePath, InPlaceChangesNeverReachPathsSharingTheRecord) {
	NodePath source(String("a/./b"));
	const uint32_t source_hash = source.hash();
	const NodePath sharer = source;

	NodePath copy = source.simplified();
	EXPECT_EQ(text_of(copy), "a/b");
	copy.simplify();
	EXPECT_EQ(text_of(copy), "a/b");
	EXPECT_EQ(text_of(source), "a/./b");
	EXPECT_EQ(text_of(sharer), "a/./b");

	source.simplify();
	EXPECT_EQ(text_of(source), "a/b");
	EXPECT_NE(source.hash(), source_hash);
	EXPECT_EQ(source.hash(), NodePath(String("a/b")).hash());
	EXPECT_EQ(text_of(sharer), "a/./b");
	EXPECT_EQ(sharer.hash(), source_hash);

	NodePath prepended = sharer;
	prepended.prepend_period();
	EXPECT_EQ(text_of(prepended), "./a/./b");
	EXPECT_EQ(text_of(sharer), "a/./b");
}

TEST(NodePath, PrependPeriod) {
	struct Case {
		const char *text;
		const char *result;
	};
	const Case cases[] = {
		{ "a/b", "./a/b" },
		{ "./a", "./a" },
		{ "a:x", "./a:x" },
		{ ":x", ":x" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		NodePath path{ String(c.text) };
		const uint32_t before = path.hash();
		path.prepend_period();
		EXPECT_EQ(text_of(path), c.result);
		EXPECT_EQ(path.get_concatenated_names(), NodePath(String(c.result)).get_concatenated_names());
		EXPECT_EQ(path.hash() == before, std::string(c.text) == c.result);
	}
	NodePath empty;
	empty.prepend_period();
	EXPECT_TRUE(empty.is_empty());
}

TEST(NodePath, AsPropertyPath) {
	const NodePath property = NodePath(String("a/b:c")).get_as_property_path();
	EXPECT_EQ(property.get_name_count(), 0);
	EXPECT_EQ(texts_of(property.get_subnames()), (std::vector<std::string>{ "a/b", "c" }));
	EXPECT_EQ(text_of(property), ":a/b:c");

	const NodePath from_absolute = NodePath(String("/a/b")).get_as_property_path();
	EXPECT_FALSE(from_absolute.is_absolute());
	EXPECT_EQ(text_of(from_absolute), ":a/b");

	const NodePath only_subnames(String(":x:y"));
	EXPECT_TRUE(only_subnames.get_as_property_path() == only_subnames);
	EXPECT_TRUE(NodePath().get_as_property_path().is_empty());
}

TEST(NodePath, ConcurrentFirstQueriesOfASharedRecord) {
	for (int round = 0; round < 50; round++) {
		const NodePath shared(String("/root/node_") + String::num_int64(round) + ":prop:sub");
		const NodePath reference{ String(shared) };
		const uint32_t expected_hash = reference.hash();

		constexpr int THREADS = 6;
		std::vector<int> bad(THREADS, 0);
		std::vector<std::thread> threads;
		for (int t = 0; t < THREADS; t++) {
			threads.emplace_back([&, t]() {
				const NodePath mine = shared;
				if (mine.hash() != expected_hash || mine.get_concatenated_subnames() != "prop:sub" || !(mine == reference)) {
					bad[t]++;
				}
			});
		}
		for (std::thread &thread : threads) {
			thread.join();
		}
		for (int t = 0; t < THREADS; t++) {
			EXPECT_EQ(bad[t], 0);
		}
	}
}
