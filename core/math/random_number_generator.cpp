#include "core/math/random_number_generator.h"

#include "core/object/class_db.h"

void RandomNumberGenerator::_bind_methods() {
	ClassDB::bind_method(make_method_definition("set_seed", "seed"), &RandomNumberGenerator::set_seed);
	ClassDB::bind_method(make_method_definition("get_seed"), &RandomNumberGenerator::get_seed);

	ClassDB::bind_method(make_method_definition("set_state", "state"), &RandomNumberGenerator::set_state);
	ClassDB::bind_method(make_method_definition("get_state"), &RandomNumberGenerator::get_state);

	ClassDB::bind_method(make_method_definition("randi"), &RandomNumberGenerator::randi);
	ClassDB::bind_method(make_method_definition("randf"), &RandomNumberGenerator::randf);
	ClassDB::bind_method(make_method_definition("randfn", "mean", "deviation"), &RandomNumberGenerator::randfn, 0.0, 1.0);
	ClassDB::bind_method(make_method_definition("randf_range", "from", "to"), &RandomNumberGenerator::randf_range);
	ClassDB::bind_method(make_method_definition("randi_range", "from", "to"), &RandomNumberGenerator::randi_range);
	ClassDB::bind_method(make_method_definition("rand_weighted", "weights"), &RandomNumberGenerator::rand_weighted);
	ClassDB::bind_method(make_method_definition("randomize"), &RandomNumberGenerator::randomize);

	const StringName class_name = get_nrtype_static()->get_name();
	ClassDB::add_property(class_name, PropertyInfo(Variant::INT, "seed"), "set_seed", "get_seed");
	ClassDB::add_property(class_name, PropertyInfo(Variant::INT, "state"), "set_state", "get_state");
	// The real starting values come from the clock, so no instance can tell
	// the defaults; 0 stands for both.
	ClassDB::set_property_default_value(class_name, "seed", 0);
	ClassDB::set_property_default_value(class_name, "state", 0);
}
