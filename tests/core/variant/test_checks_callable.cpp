#include "core/object/object.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace checks_callable {

// Stands in for the scene node class, which remote calls require by name: it
// answers every call itself and records what it was asked.
class Node : public Object {
	NRCLASS(Node, Object);

public:
	StringName last_method;
	std::vector<Variant> last_arguments;
	Variant answer;
	Callable::CallError::Error answer_error = Callable::CallError::CALL_OK;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		last_method = p_method;
		last_arguments.clear();
		for (int i = 0; i < p_argcount; i++) {
			last_arguments.push_back(*p_args[i]);
		}
		r_error.error = answer_error;
		return answer;
	}
};

} // namespace checks_callable

TEST(ChecksCallableRemote, NodeReceivesPeerMethodAndArgumentsThroughRpcId) {
	checks_callable::Node *node = memnew(checks_callable::Node);
	const Callable callable(node, StringName("greet"));
	const Variant first = 1.5;
	const Variant second = String("hi");
	const Variant *args[2] = { &first, &second };

	ErrorCapture cap;
	node->answer = int64_t(ERR_BUSY);
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_INSTANCE_NULL;
	EXPECT_EQ(callable.rpcp(3, args, 2, ce), ERR_BUSY);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(node->last_method, StringName("rpc_id"));
	ASSERT_EQ(node->last_arguments.size(), 4u);
	EXPECT_EQ(node->last_arguments[0].get_type(), Variant::INT);
	EXPECT_EQ(node->last_arguments[0], Variant(3));
	EXPECT_EQ(node->last_arguments[1].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(node->last_arguments[1], Variant(StringName("greet")));
	EXPECT_EQ(node->last_arguments[2], first);
	EXPECT_EQ(node->last_arguments[3], second);

	// The node's own call error is not passed on: the caller hears OK and
	// gets the result read as an integer.
	node->answer = Variant();
	node->answer_error = Callable::CallError::CALL_METHOD_NOT_FOUND;
	ce.error = Callable::CallError::CALL_INSTANCE_NULL;
	EXPECT_EQ(callable.rpcp(3, nullptr, 0, ce), OK);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(node->last_arguments.size(), 2u);
	EXPECT_TRUE(cap.reports().empty());

	memdelete(node);
}
