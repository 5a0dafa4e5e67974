#pragma once

#include "core/object/method_info.h"
#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"

class Script;
class ScriptLanguage;

// The per-object state of an attached script. The object owns its instance
// and routes property access, calls by name, notifications, its text form and
// reference-count events to it; each script language supplies its own kind.
// Optional out flags may be null and are written only when present.
class ScriptInstance {
public:
	// True when the script handled the property.
	virtual bool set(const StringName &p_name, const Variant &p_value) = 0;
	// True when the script knows the property.
	virtual bool get(const StringName &p_name, Variant &r_ret) const = 0;
	virtual void get_property_list(List<PropertyInfo> *p_properties) const = 0;
	virtual Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const = 0;
	virtual void validate_property(PropertyInfo &p_property) const = 0;

	virtual bool property_can_revert(const StringName &p_name) const = 0;
	virtual bool property_get_revert(const StringName &p_name, Variant &r_ret) const = 0;

	virtual Object *get_owner() { return nullptr; }
	// Every stored property the instance can read, with its value.
	virtual void get_property_state(List<KeyValue<StringName, Variant>> &p_state);

	virtual void get_method_list(List<MethodInfo> *p_list) const = 0;
	virtual bool has_method(const StringName &p_method) const = 0;
	// Searched along the script and its base scripts.
	virtual int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;

	virtual Variant call(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) = 0;
	// What the object's const call path uses.
	virtual Variant call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);

	virtual void notification(int p_notification, bool p_reversed = false) = 0;
	virtual String to_string(bool *r_valid) {
		if (r_valid) {
			*r_valid = false;
		}
		return String();
	}

	virtual void refcount_incremented() {}
	// True when the owner may be freed.
	virtual bool refcount_decremented() { return true; }

	virtual Ref<Script> get_script() const = 0;

	virtual bool is_placeholder() const { return false; }

	virtual void set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid);
	virtual Variant get_fallback(const StringName &p_name, bool *r_valid);

	virtual Variant get_rpc_config() const;

	virtual ScriptLanguage *get_language() = 0;

	virtual ~ScriptInstance();
};

// The instance a script hands out where its code must not run, such as in
// the editor for a script that is not a tool. It runs no script code: it
// keeps the property values that differ from the script's defaults, answers
// from them, the script's constants and the defaults, and refuses calls. In
// fallback mode (the script asks for it) it records whatever property reaches
// it through the fallback path instead.
class PlaceHolderScriptInstance : public ScriptInstance {
	Object *owner = nullptr;
	List<PropertyInfo> properties;
	HashMap<StringName, Variant> values;
	HashMap<StringName, Variant> constants;
	ScriptLanguage *language = nullptr;
	Ref<Script> script;

public:
	bool set(const StringName &p_name, const Variant &p_value) override;
	bool get(const StringName &p_name, Variant &r_ret) const override;
	void get_property_list(List<PropertyInfo> *p_properties) const override;
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
	void validate_property(PropertyInfo &) const override {}

	bool property_can_revert(const StringName &) const override { return false; }
	bool property_get_revert(const StringName &, Variant &) const override { return false; }

	Object *get_owner() override { return owner; }

	void get_method_list(List<MethodInfo> *p_list) const override;
	bool has_method(const StringName &p_method) const override;
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;

	Variant call(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	Variant call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;

	void notification(int, bool) override {}

	Ref<Script> get_script() const override;

	bool is_placeholder() const override { return true; }

	void set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr) override;
	Variant get_fallback(const StringName &p_name, bool *r_valid = nullptr) override;

	Variant get_rpc_config() const override { return Variant(); }

	ScriptLanguage *get_language() override { return language; }

	// Takes the script's current properties and defaults: keeps the values
	// that still apply and differ from their defaults, and reloads the
	// constants.
	void update(const List<PropertyInfo> &p_properties, const HashMap<StringName, Variant> &p_values);

	PlaceHolderScriptInstance(ScriptLanguage *p_language, Ref<Script> p_script, Object *p_owner);
	~PlaceHolderScriptInstance() override;
};
