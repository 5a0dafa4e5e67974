#pragma once

#include "core/variant/variant.h"

// The script that a typed container requires of its objects: a strong
// reference to a script object (the Variant keeps a reference-counted script
// alive as long as the record lives), or nothing.
struct ContainerScript {
	Variant script;

	// The script a Variant holds: a live object of the script kind, else
	// nothing.
	static ContainerScript from_variant(const Variant &p_variant);

	_FORCE_INLINE_ bool is_valid() const { return script.get_type() == Variant::OBJECT; }
	_FORCE_INLINE_ bool is_null() const { return !is_valid(); }
	// The script as an Object Variant; a null object when there is none.
	Variant to_variant() const;
	// Whether both refer to the same script object, or both to none.
	bool operator==(const ContainerScript &p_other) const;
	bool operator!=(const ContainerScript &p_other) const { return !(*this == p_other); }
};

// The element type of a container, as containers hand it out and take it back.
struct ContainerType {
	Variant::Type builtin_type = Variant::NIL;
	StringName class_name;
	Variant script;
};

// The element-type record of a typed container. Every value about to enter
// the container, and every value searched for in it, passes validate(): it
// converts what the strict conversion table allows and refuses the rest with
// a report naming the operation and the container.
struct ContainerTypeValidate {
	Variant::Type type = Variant::NIL;
	StringName class_name;
	ContainerScript script;
	const char *container_name = "container";

	// The container name takes no part.
	bool operator==(const ContainerTypeValidate &p_type) const;
	bool operator!=(const ContainerTypeValidate &p_type) const { return !(*this == p_type); }

	// Whether a container typed by this record may take over the contents of
	// one typed by p_type without checking its elements.
	bool can_reference(const ContainerTypeValidate &p_type) const;

	// The untyped and plain-value paths stay inline: they cost one comparison.
	_FORCE_INLINE_ bool validate(Variant &r_variant, const char *p_operation = "use") const {
		if (type == Variant::NIL) {
			return true;
		}
		if (type != r_variant.get_type()) {
			return _internal_validate(r_variant, p_operation);
		}
		if (type != Variant::OBJECT) {
			return true;
		}
		return validate_object(r_variant, p_operation);
	}

	// The object checks alone, for a value that holds an Object.
	_FORCE_INLINE_ bool validate_object(const Variant &p_variant, const char *p_operation = "use") const {
		const ObjectID id = p_variant;
		if (id.is_null()) {
			return true; // A null object passes every object check.
		}
		return _internal_validate_object(p_variant, p_operation);
	}

private:
	// The refusal paths, out of line: they convert or build report texts.
	bool _internal_validate(Variant &r_variant, const char *p_operation) const;
	bool _internal_validate_object(const Variant &p_variant, const char *p_operation) const;
};
