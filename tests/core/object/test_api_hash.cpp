#include "core/object/class_db.h"
#include "core/templates/hashfuncs.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

// The hash of one API's surface. A class registers once per process, so the
// hashes of two registrations are compared across child processes, each of
// which starts from this process's state and registers the classes anew.

namespace {

// Which shape the classes below register in; read by their _bind_methods.
enum HashShape {
	SHAPE_BASE,
	SHAPE_REORDERED,
	SHAPE_ARGUMENT_RENAMED,
	SHAPE_DEFAULT_CHANGED,
	SHAPE_FLAG_CHANGED,
	SHAPE_USAGE_CHANGED,
	SHAPE_METHOD_ADDED,
	SHAPE_ARGUMENT_ADDED,
	SHAPE_CONSTANT_CHANGED,
	SHAPE_SIGNAL_ARGUMENT_CHANGED,
	SHAPE_UNDERSCORE_METHOD_ADDED,
};

HashShape hash_shape = SHAPE_BASE;

class HashShapeBase : public Object {
	NRCLASS(HashShapeBase, Object);

public:
	int level = 0;

	int64_t mix(int64_t p_a, int64_t p_b) const { return p_a + p_b; }
	int64_t mix3(int64_t p_a, int64_t p_b, int64_t p_c) const { return p_a + p_b + p_c; }
	void set_level(int p_level) { level = p_level; }
	int get_level() const { return level; }
	String label() const { return "label"; }
	void internal_hook() {}

protected:
	static void _bind_methods() {
		const StringName cls("HashShapeBase");
		const char *second_arg = hash_shape == SHAPE_ARGUMENT_RENAMED ? "other" : "b";
		const int64_t mix_default = hash_shape == SHAPE_DEFAULT_CHANGED ? 2 : 1;
		if (hash_shape == SHAPE_REORDERED) {
			ClassDB::bind_method(make_method_definition("label"), &HashShapeBase::label);
			ClassDB::bind_method(make_method_definition("get_level"), &HashShapeBase::get_level);
			ClassDB::bind_method(make_method_definition("set_level", "level"), &HashShapeBase::set_level);
		}
		if (hash_shape == SHAPE_ARGUMENT_ADDED) {
			ClassDB::bind_method(make_method_definition("mix", "a", "b", "c"), &HashShapeBase::mix3, mix_default);
		} else {
			ClassDB::bind_method(make_method_definition("mix", "a", second_arg), &HashShapeBase::mix, mix_default);
		}
		if (hash_shape != SHAPE_REORDERED) {
			ClassDB::bind_method(make_method_definition("set_level", "level"), &HashShapeBase::set_level);
			ClassDB::bind_method(make_method_definition("get_level"), &HashShapeBase::get_level);
			ClassDB::bind_method(make_method_definition("label"), &HashShapeBase::label);
		}
		if (hash_shape == SHAPE_FLAG_CHANGED) {
			ClassDB::set_method_flags(cls, "label", METHOD_FLAGS_DEFAULT | METHOD_FLAG_EDITOR);
		}
		if (hash_shape == SHAPE_METHOD_ADDED) {
			ClassDB::bind_method(make_method_definition("hook"), &HashShapeBase::internal_hook);
		}
		if (hash_shape == SHAPE_UNDERSCORE_METHOD_ADDED) {
			ClassDB::bind_method(make_method_definition("_hook"), &HashShapeBase::internal_hook);
		}

		const uint32_t usage = hash_shape == SHAPE_USAGE_CHANGED ? PROPERTY_USAGE_STORAGE : PROPERTY_USAGE_DEFAULT;
		ClassDB::add_property(cls, PropertyInfo(Variant::INT, "level", PROPERTY_HINT_NONE, "", usage), "set_level", "get_level");

		const int64_t high = hash_shape == SHAPE_CONSTANT_CHANGED ? 3 : 2;
		if (hash_shape == SHAPE_REORDERED) {
			ClassDB::bind_integer_constant(cls, StringName(), "HIGH", high);
			ClassDB::bind_integer_constant(cls, StringName(), "LOW", 1);
			ClassDB::add_signal(cls, MethodInfo("reset"));
		}
		if (hash_shape != SHAPE_REORDERED) {
			ClassDB::bind_integer_constant(cls, StringName(), "LOW", 1);
			ClassDB::bind_integer_constant(cls, StringName(), "HIGH", high);
		}
		const Variant::Type signal_type = hash_shape == SHAPE_SIGNAL_ARGUMENT_CHANGED ? Variant::FLOAT : Variant::INT;
		ClassDB::add_signal(cls, MethodInfo("changed", PropertyInfo(signal_type, "level")));
		if (hash_shape != SHAPE_REORDERED) {
			ClassDB::add_signal(cls, MethodInfo("reset"));
		}
	}
};

class HashShapeDerived : public HashShapeBase {
	NRCLASS(HashShapeDerived, HashShapeBase);

public:
	int64_t twice(int64_t p_value) const { return p_value * 2; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("twice", "value"), &HashShapeDerived::twice);
	}
};

// A class without members, for a hash worked out by hand.
class HashBare : public Object {
	NRCLASS(HashBare, Object);
};

// Classes registered in this process by the cache tests.
class HashLateCore : public Object {
	NRCLASS(HashLateCore, Object);

public:
	void poke() {}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("poke"), &HashLateCore::poke);
	}
};

class HashLateExtension : public Object {
	NRCLASS(HashLateExtension, Object);

public:
	void poke() {}
	void internal() {}
};

class HashHiddenExtension : public Object {
	NRCLASS(HashHiddenExtension, Object);

public:
	void poke() {}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("poke"), &HashHiddenExtension::poke);
	}
};

// Forks; the child registers the shape's classes as extension classes and
// sends back the extension API hash.
uint32_t extension_hash_in_child(HashShape p_shape) {
	int fds[2];
	if (pipe(fds) != 0) {
		ADD_FAILURE() << "pipe failed";
		return 0;
	}
	const pid_t pid = fork();
	if (pid == 0) {
		close(fds[0]);
		hash_shape = p_shape;
		ClassDB::set_current_api(ClassDB::API_EXTENSION);
		ClassDB::register_class<HashShapeBase>();
		ClassDB::register_class<HashShapeDerived>();
		ClassDB::set_current_api(ClassDB::API_CORE);
		const uint32_t hash = ClassDB::get_api_hash(ClassDB::API_EXTENSION);
		const bool sent = write(fds[1], &hash, sizeof(hash)) == sizeof(hash);
		_exit(sent ? 0 : 1);
	}
	close(fds[1]);
	uint32_t hash = 0;
	const bool received = read(fds[0], &hash, sizeof(hash)) == sizeof(hash);
	close(fds[0]);
	int status = 0;
	waitpid(pid, &status, 0);
	EXPECT_TRUE(received);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	return hash;
}

} // namespace

TEST(ApiHash, AnApiWithoutClassesHashesToTheFinalizedSeed) {
	// No class ever registers under API_NONE.
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_NONE), 0xD750DFD9u);
}

TEST(ApiHash, AClassWithoutMembersHashesItsNameAndItsParentsName) {
	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	const pid_t pid = fork();
	if (pid == 0) {
		close(fds[0]);
		ClassDB::set_current_api(ClassDB::API_EDITOR_EXTENSION);
		ClassDB::register_class<HashBare>();
		ClassDB::set_current_api(ClassDB::API_CORE);
		const uint32_t hash = ClassDB::get_api_hash(ClassDB::API_EDITOR_EXTENSION);
		_exit(write(fds[1], &hash, sizeof(hash)) == sizeof(hash) ? 0 : 1);
	}
	close(fds[1]);
	uint32_t hash = 0;
	ASSERT_EQ(read(fds[0], &hash, sizeof(hash)), ssize_t(sizeof(hash)));
	close(fds[0]);
	waitpid(pid, nullptr, 0);

	uint32_t expected = 0x4488FFF4;
	expected = hash_murmur3_one_64(StringName("HashBare").hash(), expected);
	expected = hash_murmur3_one_64(StringName("Object").hash(), expected);
	EXPECT_EQ(hash, hash_fmix32(expected));
}

TEST(ApiHash, SameSurfaceSameHashAnyChangeAnotherHash) {
	const uint32_t base = extension_hash_in_child(SHAPE_BASE);
	EXPECT_EQ(extension_hash_in_child(SHAPE_BASE), base);
	// Registration order does not count: every set is walked by name.
	EXPECT_EQ(extension_hash_in_child(SHAPE_REORDERED), base);
	// Methods whose names begin with '_' are not part of the surface.
	EXPECT_EQ(extension_hash_in_child(SHAPE_UNDERSCORE_METHOD_ADDED), base);

	const HashShape changes[] = {
		SHAPE_ARGUMENT_RENAMED,
		SHAPE_DEFAULT_CHANGED,
		SHAPE_FLAG_CHANGED,
		SHAPE_USAGE_CHANGED,
		SHAPE_METHOD_ADDED,
		SHAPE_ARGUMENT_ADDED,
		SHAPE_CONSTANT_CHANGED,
		SHAPE_SIGNAL_ARGUMENT_CHANGED,
	};
	for (HashShape shape : changes) {
		SCOPED_TRACE(int(shape));
		EXPECT_NE(extension_hash_in_child(shape), base);
	}
}

TEST(ApiHash, CoreHashIsKeptExtensionHashIsRecomputed) {
	const uint32_t core = ClassDB::get_api_hash(ClassDB::API_CORE);
	ClassDB::register_class<HashLateCore>();
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_CORE), core);

	const uint32_t before = ClassDB::get_api_hash(ClassDB::API_EXTENSION);
	ClassDB::set_current_api(ClassDB::API_EXTENSION);
	ClassDB::register_class<HashLateExtension>();
	ClassDB::set_current_api(ClassDB::API_CORE);
	const uint32_t with_class = ClassDB::get_api_hash(ClassDB::API_EXTENSION);
	EXPECT_NE(with_class, before);

	ClassDB::bind_method(make_method_definition("poke"), &HashLateExtension::poke);
	const uint32_t with_method = ClassDB::get_api_hash(ClassDB::API_EXTENSION);
	EXPECT_NE(with_method, with_class);

	// Neither an underscore method nor a class hidden from scripts counts.
	ClassDB::bind_method(make_method_definition("_internal"), &HashLateExtension::internal);
	ClassDB::set_current_api(ClassDB::API_EXTENSION);
	ClassDB::register_internal_class<HashHiddenExtension>();
	ClassDB::set_current_api(ClassDB::API_CORE);
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_EXTENSION), with_method);
}
