#include "core/io/resource_format_binary.h"

#include "core/io/dir_access.h"
#include "core/io/missing_resource.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Stores any value under any name, so that one class can carry every kind
// of value the format knows.
class BinaryTestBag : public Resource {
	NRCLASS(BinaryTestBag, Resource);

public:
	HashMap<StringName, Variant> values;

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		values[p_name] = p_value;
		return true;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		const Variant *v = values.getptr(p_name);
		if (!v) {
			return false;
		}
		r_ret = *v;
		return true;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		for (const KeyValue<StringName, Variant> &E : values) {
			p_list->push_back(PropertyInfo(E.value.get_type(), E.key, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
		}
	}
};

// Bound properties: defaults, sub-resources, a typed array, an editor-only
// field and a non-persistent reference.
class BinaryTestNode : public Resource {
	NRCLASS(BinaryTestNode, Resource);

public:
	int value = 0;
	Ref<Resource> sub;
	Ref<Resource> other;
	Ref<Resource> transient;
	Array numbers;
	String editor_note;
	int reset_count = 0;

	void set_value(int p_value) { value = p_value; }
	int get_value() const { return value; }
	void set_sub(const Ref<Resource> &p_sub) { sub = p_sub; }
	Ref<Resource> get_sub() const { return sub; }
	void set_other(const Ref<Resource> &p_other) { other = p_other; }
	Ref<Resource> get_other() const { return other; }
	void set_transient(const Ref<Resource> &p_transient) { transient = p_transient; }
	Ref<Resource> get_transient() const { return transient; }
	void set_numbers(const Array &p_numbers) { numbers = p_numbers; }
	Array get_numbers() const { return numbers; }
	void set_editor_note(const String &p_note) { editor_note = p_note; }
	String get_editor_note() const { return editor_note; }

	void reset_state() override {
		reset_count++;
		value = 0;
		sub.unref();
		other.unref();
		Resource::reset_state();
	}

	BinaryTestNode() {
		numbers.set_typed(Variant::INT, StringName(), Variant());
	}

protected:
	static void _bind_methods() {
		const StringName cls = get_nrtype_static()->get_name();
		ClassDB::bind_method(make_method_definition("set_value", "value"), &BinaryTestNode::set_value);
		ClassDB::bind_method(make_method_definition("get_value"), &BinaryTestNode::get_value);
		ClassDB::bind_method(make_method_definition("set_sub", "sub"), &BinaryTestNode::set_sub);
		ClassDB::bind_method(make_method_definition("get_sub"), &BinaryTestNode::get_sub);
		ClassDB::bind_method(make_method_definition("set_other", "other"), &BinaryTestNode::set_other);
		ClassDB::bind_method(make_method_definition("get_other"), &BinaryTestNode::get_other);
		ClassDB::bind_method(make_method_definition("set_transient", "transient"), &BinaryTestNode::set_transient);
		ClassDB::bind_method(make_method_definition("get_transient"), &BinaryTestNode::get_transient);
		ClassDB::bind_method(make_method_definition("set_numbers", "numbers"), &BinaryTestNode::set_numbers);
		ClassDB::bind_method(make_method_definition("get_numbers"), &BinaryTestNode::get_numbers);
		ClassDB::bind_method(make_method_definition("set_editor_note", "note"), &BinaryTestNode::set_editor_note);
		ClassDB::bind_method(make_method_definition("get_editor_note"), &BinaryTestNode::get_editor_note);

		ClassDB::add_property(cls, PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "sub", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_sub", "get_sub");
		ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "other", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_other", "get_other");
		ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "transient", PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT), "set_transient", "get_transient");
		ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "numbers"), "set_numbers", "get_numbers");
		ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "__editor_note"), "set_editor_note", "get_editor_note");
	}
};

// Not a resource: a file naming it as a resource class is refused.
class BinaryTestPlainObject : public Object {
	NRCLASS(BinaryTestPlainObject, Object);
};

Resource *resource_in(const Variant &p_value) {
	Object *object = p_value.get_live_object();
	return (object && (object->get_kind_mask() & Object::KIND_RESOURCE)) ? static_cast<Resource *>(object) : nullptr;
}

bool has_report(const ErrorCapture &p_capture, const std::string &p_text) {
	for (const ErrorCapture::Report &r : p_capture.reports()) {
		if (r.message == p_text || r.error == p_text) {
			return true;
		}
	}
	return false;
}

std::string report_list(const ErrorCapture &p_capture) {
	std::string out;
	for (const ErrorCapture::Report &r : p_capture.reports()) {
		out += "[" + r.error + " | " + r.message + "]\n";
	}
	return out;
}

// Builds the bytes of a file in the format by hand, in either byte order.
struct Bytes {
	std::string data;
	bool big_endian = false;

	void raw(const std::string &p_bytes) { data += p_bytes; }
	void u8(uint8_t p_v) { data.push_back((char)p_v); }
	void number(uint64_t p_v, int p_width) {
		for (int i = 0; i < p_width; i++) {
			const int shift = big_endian ? (p_width - 1 - i) * 8 : i * 8;
			data.push_back((char)((p_v >> shift) & 0xFF));
		}
	}
	void u16(uint16_t p_v) { number(p_v, 2); }
	void u32(uint32_t p_v) { number(p_v, 4); }
	void u64(uint64_t p_v) { number(p_v, 8); }
	void f32(float p_v) {
		uint32_t bits;
		memcpy(&bits, &p_v, 4);
		u32(bits);
	}
	void f64(double p_v) {
		uint64_t bits;
		memcpy(&bits, &p_v, 8);
		u64(bits);
	}
	void counted(const std::string &p_text) {
		u32((uint32_t)p_text.size() + 1);
		raw(p_text);
		u8(0);
	}
	void patch64(size_t p_at, uint64_t p_v) {
		Bytes b;
		b.big_endian = big_endian;
		b.u64(p_v);
		data.replace(p_at, 8, b.data);
	}
};

struct FileLayout {
	std::string magic = "RSRC";
	uint32_t byte_order = 0;
	uint32_t major = 4;
	uint32_t minor = 7;
	uint32_t format = 6;
	std::string type = "BinaryTestBag";
	uint32_t flags = 3;
	int64_t uid = -1;
	std::string script_class; // Written when flags has bit 3.
	std::vector<std::string> names;
	struct Ext {
		std::string type;
		std::string path;
		int64_t uid = -1;
	};
	std::vector<Ext> ext;
	struct Body {
		std::string id; // Empty for the main resource.
		std::string type = "BinaryTestBag";
		uint32_t property_count = 0;
		std::string properties; // Name references and values, already encoded.
	};
	std::vector<Body> bodies;

	Bytes bytes() const {
		Bytes b;
		b.big_endian = byte_order != 0;
		return b;
	}

	std::string build() const {
		Bytes b;
		b.raw(magic);
		b.u32(byte_order); // Both stay little-endian.
		b.u32(0);
		b.big_endian = byte_order != 0;
		b.u32(major);
		b.u32(minor);
		b.u32(format);
		b.counted(type);
		b.u64(0);
		b.u32(flags);
		b.u64((uint64_t)uid);
		if (flags & 8) {
			b.counted(script_class);
		}
		for (int i = 0; i < 11; i++) {
			b.u32(0);
		}
		b.u32((uint32_t)names.size());
		for (const std::string &n : names) {
			b.counted(n);
		}
		b.u32((uint32_t)ext.size());
		for (const Ext &e : ext) {
			b.counted(e.type);
			b.counted(e.path);
			if (flags & 2) {
				b.u64((uint64_t)e.uid);
			}
		}
		b.u32((uint32_t)bodies.size());
		std::vector<size_t> slots;
		for (const Body &body : bodies) {
			b.counted(body.id.empty() ? "res://main.res" : "local://" + body.id);
			slots.push_back(b.data.size());
			b.u64(0);
		}
		for (size_t i = 0; i < bodies.size(); i++) {
			b.patch64(slots[i], b.data.size());
			b.counted(bodies[i].type);
			b.u32(bodies[i].property_count);
			b.raw(bodies[i].properties);
		}
		b.raw("RSRC");
		return b.data;
	}
};

// Reads the header and tables of a plain little- or big-endian file, to
// check what the saver wrote.
struct FileView {
	std::string data;
	size_t pos = 0;
	bool big_endian = false;

	std::string magic;
	uint32_t byte_order = 0, real_word = 0, major = 0, minor = 0, format = 0;
	std::string type;
	uint64_t reserved = 0;
	uint32_t flags = 0;
	int64_t uid = 0;
	std::string script_class;
	std::vector<std::string> names;
	std::vector<FileLayout::Ext> ext;
	std::vector<std::pair<std::string, uint64_t>> internal;

	uint64_t number(int p_width) {
		uint64_t v = 0;
		for (int i = 0; i < p_width; i++) {
			const uint64_t byte = (uint8_t)data.at(pos + i);
			const int shift = big_endian ? (p_width - 1 - i) * 8 : i * 8;
			v |= byte << shift;
		}
		pos += p_width;
		return v;
	}
	uint32_t u32() { return (uint32_t)number(4); }
	std::string counted() {
		const uint32_t n = u32();
		std::string s = data.substr(pos, n);
		pos += n;
		return s.substr(0, s.find('\0'));
	}

	explicit FileView(const std::string &p_data) :
			data(p_data) {
		magic = data.substr(0, 4);
		pos = 4;
		byte_order = u32();
		real_word = u32();
		big_endian = byte_order != 0;
		major = u32();
		minor = u32();
		format = u32();
		type = counted();
		reserved = number(8);
		flags = u32();
		uid = (int64_t)number(8);
		if (flags & 8) {
			script_class = counted();
		}
		pos += 44;
		const uint32_t name_count = u32();
		for (uint32_t i = 0; i < name_count; i++) {
			names.push_back(counted());
		}
		const uint32_t ext_count = u32();
		for (uint32_t i = 0; i < ext_count; i++) {
			FileLayout::Ext e;
			e.type = counted();
			e.path = counted();
			if (flags & 2) {
				e.uid = (int64_t)number(8);
			}
			ext.push_back(e);
		}
		const uint32_t int_count = u32();
		for (uint32_t i = 0; i < int_count; i++) {
			const std::string path = counted();
			internal.emplace_back(path, number(8));
		}
	}

	// The class of body i and the names of its properties, up to the first
	// value (every property after it is skipped).
	std::string body_type(size_t p_index) {
		pos = internal.at(p_index).second;
		return counted();
	}
	uint32_t body_property_count(size_t p_index) {
		body_type(p_index);
		return u32();
	}
	// The bytes of the value of the first property of the main body, when
	// the only property after it is the null script (8 bytes) before the
	// end magic.
	std::string first_value_of_main() {
		body_type(internal.size() - 1);
		pos += 8; // Property count and name index.
		return data.substr(pos, data.size() - 4 - 8 - pos);
	}
};

Array array_of(std::initializer_list<Variant> p_values) {
	Array a;
	for (const Variant &v : p_values) {
		a.push_back(v);
	}
	return a;
}

bool list_has(const List<String> &p_list, const String &p_value) {
	for (const String &s : p_list) {
		if (s == p_value) {
			return true;
		}
	}
	return false;
}

std::string le32(uint32_t p_v) {
	Bytes b;
	b.u32(p_v);
	return b.data;
}

class BinaryResourceTest : public FileSystemFixture {
protected:
	Ref<ResourceFormatLoaderBinary> loader;
	Ref<ResourceFormatSaverBinary> saver;
	ResourceUID *uids = nullptr;
	WorkerThreadPool *pool = nullptr;
	MessageQueue *queue = nullptr;

	void SetUp() override {
		FileSystemFixture::SetUp();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<ResourceFormatLoader>();
		ClassDB::register_class<ResourceFormatSaver>();
		ClassDB::register_class<ResourceFormatLoaderBinary>();
		ClassDB::register_class<ResourceFormatSaverBinary>();
		ClassDB::register_class<MissingResource>();
		ClassDB::register_class<BinaryTestBag>();
		ClassDB::register_class<BinaryTestNode>();
		ClassDB::register_class<BinaryTestPlainObject>();
		ClassDB::add_resource_base_extension("res", "Resource");
		queue = memnew(MessageQueue);
		pool = memnew(WorkerThreadPool(true));
		pool->init(2);
		uids = memnew(ResourceUID);
		loader.instantiate();
		saver.instantiate();
		ResourceLoader::add_resource_format_loader(loader);
		ResourceSaver::add_resource_format_saver(saver);
		ResourceLoader::set_create_missing_resources(false);
		ResourceLoader::set_abort_on_missing_resources(true);
	}

	void TearDown() override {
		ResourceSaver::set_get_resource_id_for_path(nullptr);
		ResourceLoader::set_create_missing_resources(false);
		ResourceLoader::remove_resource_format_loader(loader);
		ResourceSaver::remove_resource_format_saver(saver);
		loader.unref();
		saver.unref();
		memdelete(uids);
		memdelete(pool);
		memdelete(queue);
		FileSystemFixture::TearDown();
	}

	void make_project_dir(const std::string &p_name) const { std::filesystem::create_directories(root / "project" / p_name); }
	std::string project_bytes(const std::string &p_name) const { return read_bytes("project/" + p_name); }
	void write_project(const std::string &p_name, const std::string &p_bytes) const { write_bytes("project/" + p_name, p_bytes); }

	Ref<Resource> load_file(const String &p_path, Error *r_error = nullptr, ResourceFormatLoader::CacheMode p_mode = ResourceFormatLoader::CACHE_MODE_IGNORE) {
		return loader->load(p_path, "", r_error, false, nullptr, p_mode);
	}

	static Ref<BinaryTestBag> bag(std::initializer_list<std::pair<const char *, Variant>> p_values) {
		Ref<BinaryTestBag> b;
		b.instantiate();
		for (const std::pair<const char *, Variant> &v : p_values) {
			b->values[StringName(v.first)] = v.second;
		}
		return b;
	}
};

// ---- Layout of what the saver writes ----

TEST_F(BinaryResourceTest, HeaderAndTablesOfASimpleResource) {
	ASSERT_EQ(saver->save(bag({ { "answer", 42 } }), "res://simple.res"), OK);
	const std::string data = project_bytes("simple.res");

	ASSERT_GE(data.size(), 28u);
	EXPECT_EQ(data.substr(0, 24), std::string("RSRC") + le32(0) + le32(0) + le32(4) + le32(7) + le32(6));
	EXPECT_EQ(data.substr(24, 4), le32(14)); // "BinaryTestBag" and its zero byte.
	EXPECT_EQ(data.substr(data.size() - 4), "RSRC");

	FileView view(data);
	EXPECT_EQ(view.type, "BinaryTestBag");
	EXPECT_EQ(view.reserved, 0u);
	EXPECT_EQ(view.flags, 3u);
	EXPECT_EQ(view.uid, -1);
	EXPECT_TRUE(view.ext.empty());
	ASSERT_EQ(view.internal.size(), 1u);
	// Kept inside the file: its entry names its new scene-unique id.
	EXPECT_EQ(view.internal[0].first.rfind("local://BinaryTestBag_", 0), 0u);
	EXPECT_EQ(view.body_type(0), "BinaryTestBag");
	// "answer" and "script"; the name and local-to-scene flag keep their defaults.
	EXPECT_EQ(view.body_property_count(0), 2u);
}

TEST_F(BinaryResourceTest, ValueEncodings) {
	struct Case {
		const char *what;
		Variant value;
		std::string bytes;
	};
	Bytes ab_path;
	ab_path.u16(2);
	ab_path.u16(0x8001);
	PackedByteArray five;
	PackedByteArray four;
	for (int i = 0; i < 5; i++) {
		five.push_back((uint8_t)(i + 1));
		if (i < 4) {
			four.push_back((uint8_t)(i + 1));
		}
	}
	Bytes half;
	half.f32(0.5f);
	Bytes tenth;
	tenth.f64(0.1);
	Bytes big;
	big.u64(2147483648ull);
	Bytes negative_big;
	negative_big.u64((uint64_t)(int64_t)-2147483649ll);

	const std::vector<Case> cases = {
		{ "empty string", String(), le32(5) + le32(1) + std::string(1, '\0') },
		{ "largest int32", 2147483647, le32(3) + le32(0x7FFFFFFF) },
		{ "smallest int32", (int64_t)-2147483648ll, le32(3) + le32(0x80000000) },
		{ "just above int32", (int64_t)2147483648ll, le32(40) + big.data },
		{ "just below int32", (int64_t)-2147483649ll, le32(40) + negative_big.data },
		{ "float exact in single precision", 0.5, le32(4) + half.data },
		{ "float needing double precision", 0.1, le32(41) + tenth.data },
		{ "five bytes", five, le32(31) + le32(5) + std::string("\1\2\3\4\5", 5) + std::string(3, '\0') },
		{ "four bytes", four, le32(31) + le32(4) + std::string("\1\2\3\4", 4) },
		{ "no bytes", PackedByteArray(), le32(31) + le32(0) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ASSERT_EQ(saver->save(bag({ { "v", c.value } }), "res://value.res"), OK);
		FileView view(project_bytes("value.res"));
		EXPECT_EQ(view.first_value_of_main(), c.bytes);
	}

	// An absolute path with two names and one subname; its names went to
	// the string table while walking.
	ASSERT_EQ(saver->save(bag({ { "v", NodePath("/a/b:c") } }), "res://value.res"), OK);
	FileView view(project_bytes("value.res"));
	const std::string path_bytes = view.first_value_of_main();
	EXPECT_EQ(path_bytes.substr(0, 8), le32(22) + ab_path.data);
	ASSERT_EQ(path_bytes.size(), 20u);
	for (int i = 0; i < 3; i++) {
		const uint32_t index = (uint8_t)path_bytes[8 + i * 4];
		ASSERT_LT(index, view.names.size());
		EXPECT_EQ(view.names[index], std::string(1, "abc"[i]));
	}
}

// Every value family survives a save and a load, in each form of the file.
TEST_F(BinaryResourceTest, EveryValueFamilyRoundTrips) {
	Dictionary nested;
	nested["key"] = array_of({ 1, String("two"), 3.5 });
	nested[7] = Vector2i(1, 2);
	Array list = array_of({ Dictionary(), NodePath("x/y"), StringName("name") });
	PackedStringArray texts;
	texts.push_back("");
	texts.push_back(to_engine("\xc3\xa9t\xc3\xa9"));
	PackedVector2Array v2s;
	v2s.push_back(Vector2(1.5, -2));
	PackedVector3Array v3s;
	v3s.push_back(Vector3(1, 2, 3));
	PackedVector4Array v4s;
	v4s.push_back(Vector4(1, 2, 3, 4));
	PackedColorArray colors;
	colors.push_back(Color(0.25, 0.5, 0.75, 1));
	PackedInt32Array i32s;
	i32s.push_back(-5);
	i32s.push_back(1 << 30);
	PackedInt64Array i64s;
	i64s.push_back(-(1ll << 40));
	PackedFloat32Array f32s;
	f32s.push_back(0.125f);
	PackedFloat64Array f64s;
	f64s.push_back(0.1);
	PackedByteArray bytes;
	bytes.push_back(9);
	Projection projection;
	projection.columns[3] = Vector4(5, 6, 7, 8);

	const std::vector<std::pair<const char *, Variant>> values = {
		{ "nil", Variant() },
		{ "bool", true },
		{ "int", -12 },
		{ "int64", (int64_t)1 << 40 },
		{ "float", 2.25 },
		{ "double", 0.1 },
		{ "string", to_engine("h\xc3\xa9llo") },
		{ "vector2", Vector2(1.5, 2) },
		{ "vector2i", Vector2i(-1, 2) },
		{ "rect2", Rect2(1, 2, 3, 4) },
		{ "rect2i", Rect2i(1, 2, 3, 4) },
		{ "vector3", Vector3(1, 2, 3) },
		{ "vector3i", Vector3i(1, 2, 3) },
		{ "vector4", Vector4(1, 2, 3, 4) },
		{ "vector4i", Vector4i(1, 2, 3, 4) },
		{ "transform2d", Transform2D(1, 2, 3, 4, 5, 6) },
		{ "plane", Plane(0, 1, 0, 5) },
		{ "quaternion", Quaternion(0, 0, 0.5, 0.5) },
		{ "aabb", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "basis", Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)) },
		{ "transform3d", Transform3D(Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)), Vector3(10, 11, 12)) },
		{ "projection", projection },
		{ "color", Color(0.5, 0.25, 1, 0.75) },
		{ "string_name", StringName("sn") },
		{ "node_path", NodePath("../a/b:c:d") },
		{ "dictionary", nested },
		{ "array", list },
		{ "bytes", bytes },
		{ "int32s", i32s },
		{ "int64s", i64s },
		{ "float32s", f32s },
		{ "float64s", f64s },
		{ "strings", texts },
		{ "vector2s", v2s },
		{ "vector3s", v3s },
		{ "vector4s", v4s },
		{ "colors", colors },
	};

	Ref<BinaryTestBag> source;
	source.instantiate();
	for (const std::pair<const char *, Variant> &v : values) {
		source->values[StringName(v.first)] = v.second;
	}

	for (const uint32_t flags : { 0u, (uint32_t)ResourceSaver::FLAG_SAVE_BIG_ENDIAN, (uint32_t)ResourceSaver::FLAG_COMPRESS }) {
		SCOPED_TRACE(flags);
		ASSERT_EQ(saver->save(source, "res://all.res", flags), OK);
		const std::string data = project_bytes("all.res");
		EXPECT_EQ(data.substr(0, 4), flags == ResourceSaver::FLAG_COMPRESS ? "RSCC" : "RSRC");
		if (flags == ResourceSaver::FLAG_SAVE_BIG_ENDIAN) {
			// Byte order word little-endian, the versions big-endian.
			EXPECT_EQ(data.substr(4, 12), le32(1) + le32(0) + std::string("\0\0\0\4", 4));
		}

		Error err = FAILED;
		Ref<Resource> loaded = load_file("res://all.res", &err);
		ASSERT_EQ(err, OK);
		ASSERT_TRUE(loaded.is_valid());
		EXPECT_EQ(loaded->get_class(), String("BinaryTestBag"));
		for (const std::pair<const char *, Variant> &v : values) {
			bool valid = false;
			const Variant got = loaded->get(v.first, &valid);
			EXPECT_TRUE(valid) << v.first;
			EXPECT_EQ(got.get_type(), v.second.get_type()) << v.first;
			EXPECT_TRUE(got == v.second) << v.first << ": " << to_std(got.stringify());
		}
	}
}

TEST_F(BinaryResourceTest, UnsavableValuesWarnAndReadBackEmpty) {
	ErrorCapture capture;
	ASSERT_EQ(saver->save(bag({ { "rid", RID::from_uint64(0x100000007ull) }, { "handler", Callable(uids, "clear") }, { "after", 5 } }), "res://odd.res"), OK);
	EXPECT_TRUE(has_report(capture, "Can't save RIDs.")) << report_list(capture);
	EXPECT_TRUE(has_report(capture, "Can't save Callables.")) << report_list(capture);

	Ref<Resource> loaded = load_file("res://odd.res");
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(loaded->get("rid").get_type(), Variant::INT);
	EXPECT_EQ(int64_t(loaded->get("rid")), 7);
	EXPECT_EQ(loaded->get("handler").get_type(), Variant::CALLABLE);
	const Callable call = loaded->get("handler");
	EXPECT_TRUE(call.is_null());
	EXPECT_EQ(int(loaded->get("after")), 5);
}

// ---- Sub-resources, external resources and what the walk decides ----

TEST_F(BinaryResourceTest, BuiltInSubResourcesKeepTheirSharing) {
	Ref<BinaryTestNode> main;
	main.instantiate();
	Ref<BinaryTestNode> child;
	child.instantiate();
	Ref<BinaryTestBag> leaf = bag({ { "x", 1 } });
	child->value = 3;
	child->sub = leaf;
	main->sub = child;
	main->other = leaf; // The same leaf, twice.
	main->value = 9;

	ASSERT_EQ(saver->save(main, "res://tree.res"), OK);

	FileView view(project_bytes("tree.res"));
	ASSERT_EQ(view.internal.size(), 3u);
	// Post-order: the leaf, then the child that leads to it, then the main resource.
	EXPECT_EQ(view.body_type(0), "BinaryTestBag");
	EXPECT_EQ(view.body_type(1), "BinaryTestNode");
	EXPECT_EQ(view.internal[0].first, "local://" + to_std(leaf->get_scene_unique_id()));
	EXPECT_EQ(to_std(leaf->get_scene_unique_id()).rfind("BinaryTestBag_", 0), 0u);
	EXPECT_EQ(leaf->get_scene_unique_id().length(), String("BinaryTestBag_").length() + 5);

	Ref<Resource> loaded = load_file("res://tree.res", nullptr, ResourceFormatLoader::CACHE_MODE_REUSE);
	ASSERT_TRUE(loaded.is_valid());
	BinaryTestNode *node = dynamic_cast<BinaryTestNode *>(loaded.ptr());
	ASSERT_NE(node, nullptr);
	EXPECT_EQ(node->value, 9);
	EXPECT_EQ(loaded->get_path(), String("res://tree.res"));
	BinaryTestNode *loaded_child = dynamic_cast<BinaryTestNode *>(node->sub.ptr());
	ASSERT_NE(loaded_child, nullptr);
	EXPECT_EQ(loaded_child->value, 3);
	EXPECT_EQ(loaded_child->sub.ptr(), node->other.ptr());
	EXPECT_EQ(node->other->get_path(), "res://tree.res::" + leaf->get_scene_unique_id());
	EXPECT_EQ(node->other->get_scene_unique_id(), leaf->get_scene_unique_id());
}

TEST_F(BinaryResourceTest, SavesToOnePathGenerateTheSameIds) {
	String first_ids[2];
	for (int round = 0; round < 2; round++) {
		Ref<BinaryTestNode> main;
		main.instantiate();
		main->sub = bag({ { "a", 1 } });
		main->other = bag({ { "b", 2 } });
		ASSERT_EQ(saver->save(main, "res://same.res"), OK);
		const String ids = main->sub->get_scene_unique_id() + "," + main->other->get_scene_unique_id();
		first_ids[round] = ids;
	}
	EXPECT_EQ(first_ids[0], first_ids[1]);

	// A duplicated id keeps its first holder and the later one gets a new id.
	Ref<BinaryTestNode> main;
	main.instantiate();
	main->sub = bag({ { "a", 1 } });
	main->other = bag({ { "b", 2 } });
	main->sub->set_scene_unique_id("dup");
	main->other->set_scene_unique_id("dup");
	ASSERT_EQ(saver->save(main, "res://same.res"), OK);
	EXPECT_EQ(main->sub->get_scene_unique_id(), String("dup"));
	EXPECT_NE(main->other->get_scene_unique_id(), String("dup"));
	EXPECT_EQ(to_std(main->other->get_scene_unique_id()).rfind("BinaryTestBag_", 0), 0u);
}

TEST_F(BinaryResourceTest, ExternalResourcesAreReferencedAndLoaded) {
	make_project_dir("scenes/tex");
	Ref<BinaryTestBag> texture = bag({ { "pixels", 4 } });
	ASSERT_EQ(saver->save(texture, "res://scenes/tex/a.res"), OK);
	texture->set_path("res://scenes/tex/a.res");

	Ref<BinaryTestNode> main;
	main.instantiate();
	main->sub = texture;
	ASSERT_EQ(saver->save(main, "res://scenes/s.res", ResourceSaver::FLAG_RELATIVE_PATHS), OK);

	FileView view(project_bytes("scenes/s.res"));
	ASSERT_EQ(view.ext.size(), 1u);
	EXPECT_EQ(view.ext[0].type, "BinaryTestBag");
	EXPECT_EQ(view.ext[0].path, "tex/a.res");
	EXPECT_EQ(view.internal.size(), 1u);

	// Not cached any more: the reference is loaded from its file.
	main.unref();
	texture.unref();
	Error err = FAILED;
	Ref<Resource> loaded = load_file("res://scenes/s.res", &err);
	ASSERT_EQ(err, OK);
	BinaryTestNode *node = dynamic_cast<BinaryTestNode *>(loaded.ptr());
	ASSERT_NE(node, nullptr);
	ASSERT_TRUE(node->sub.is_valid());
	EXPECT_EQ(node->sub->get_path(), String("res://scenes/tex/a.res"));
	EXPECT_EQ(int(node->sub->get("pixels")), 4);

	List<String> deps;
	loader->get_dependencies("res://scenes/s.res", &deps, true);
	ASSERT_EQ(deps.size(), 1);
	EXPECT_EQ(deps.front()->get(), String("tex/a.res::BinaryTestBag"));
}

TEST_F(BinaryResourceTest, MissingDependencyFailsOrIsReported) {
	Ref<BinaryTestBag> gone = bag({});
	gone->set_path_cache("res://gone.res");
	Ref<BinaryTestNode> main;
	main.instantiate();
	main->sub = gone;
	ASSERT_EQ(saver->save(main, "res://needs.res"), OK);

	{
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_file("res://needs.res", &err).is_null());
		EXPECT_EQ(err, ERR_FILE_MISSING_DEPENDENCIES);
		EXPECT_TRUE(has_report(capture, "Can't load dependency: 'res://gone.res'.")) << report_list(capture);
	}
	ResourceLoader::set_abort_on_missing_resources(false);
	Error err = FAILED;
	Ref<Resource> loaded = load_file("res://needs.res", &err);
	EXPECT_EQ(err, OK);
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_TRUE(dynamic_cast<BinaryTestNode *>(loaded.ptr())->sub.is_null());
}

TEST_F(BinaryResourceTest, UidsInHeaderExternalTableAndDependencies) {
	ResourceSaver::set_get_resource_id_for_path([](const String &p_path, bool) -> int64_t {
		if (p_path == "res://a.res") {
			return 1111;
		}
		if (p_path == "res://main.res") {
			return 2222;
		}
		return -1;
	});

	Ref<BinaryTestBag> external = bag({ { "which", String("registered") } });
	ASSERT_EQ(saver->save(external, "res://moved.res"), OK);
	Ref<BinaryTestBag> stale = bag({ { "which", String("stale") } });
	ASSERT_EQ(saver->save(stale, "res://a.res"), OK);
	stale->set_path("res://a.res");

	Ref<BinaryTestNode> main;
	main.instantiate();
	main->sub = stale;
	ASSERT_EQ(saver->save(main, "res://main.res"), OK);
	main.unref();
	stale.unref();

	FileView view(project_bytes("main.res"));
	EXPECT_EQ(view.uid, 2222);
	ASSERT_EQ(view.ext.size(), 1u);
	EXPECT_EQ(view.ext[0].uid, 1111);
	EXPECT_EQ(loader->get_resource_uid("res://main.res"), 2222);
	EXPECT_EQ(loader->get_resource_uid("res://main.unknownext"), -1);

	const String uid_text = uids->id_to_text(1111);
	List<String> deps;
	loader->get_dependencies("res://main.res", &deps, true);
	loader->get_dependencies("res://main.res", &deps, false);
	ASSERT_EQ(deps.size(), 2);
	EXPECT_EQ(deps.front()->get(), uid_text + "::BinaryTestBag::res://a.res");
	EXPECT_EQ(deps.back()->get(), uid_text + "::::res://a.res");

	// The registry knows the UID elsewhere: that file is loaded.
	uids->add_id(1111, "res://moved.res");
	Ref<Resource> loaded = load_file("res://main.res");
	ASSERT_TRUE(loaded.is_valid());
	Ref<Resource> sub = dynamic_cast<BinaryTestNode *>(loaded.ptr())->sub;
	ASSERT_TRUE(sub.is_valid());
	EXPECT_EQ(String(sub->get("which")), String("registered"));

	// Unknown to the registry: the stored path is used, with a warning.
	uids->remove_id(1111);
	ErrorCapture capture;
	loaded = load_file("res://main.res");
	ASSERT_TRUE(loaded.is_valid());
	sub = dynamic_cast<BinaryTestNode *>(loaded.ptr())->sub;
	ASSERT_TRUE(sub.is_valid());
	EXPECT_EQ(String(sub->get("which")), String("stale"));
	EXPECT_TRUE(has_report(capture, "'res://main.res': In external resource #0, invalid UID: '" + to_std(uid_text) + "' - using text path instead: 'res://a.res'.")) << report_list(capture);
}

TEST_F(BinaryResourceTest, DefaultsAndEditorPropertiesAreLeftOut) {
	Ref<BinaryTestNode> main;
	main.instantiate();
	main->editor_note = "note";
	ASSERT_EQ(saver->save(main, "res://plain.res"), OK);
	// Only "__editor_note" and "script": value 0, the empty numbers and the
	// null references are defaults.
	EXPECT_EQ(FileView(project_bytes("plain.res")).body_property_count(0), 2u);

	ASSERT_EQ(saver->save(main, "res://plain.res", ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES), OK);
	EXPECT_EQ(FileView(project_bytes("plain.res")).body_property_count(0), 1u);
	Ref<Resource> loaded = load_file("res://plain.res");
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(dynamic_cast<BinaryTestNode *>(loaded.ptr())->editor_note, String());
}

TEST_F(BinaryResourceTest, TypedArrayPropertyGetsItsElementType) {
	Ref<BinaryTestNode> main;
	main.instantiate();
	main->numbers.push_back(4);
	main->numbers.push_back(5);
	ASSERT_EQ(saver->save(main, "res://typed.res"), OK);

	Ref<Resource> loaded = load_file("res://typed.res");
	ASSERT_TRUE(loaded.is_valid());
	const Array numbers = dynamic_cast<BinaryTestNode *>(loaded.ptr())->numbers;
	EXPECT_EQ(numbers.get_typed_builtin(), (uint32_t)Variant::INT);
	ASSERT_EQ(numbers.size(), 2);
	EXPECT_EQ(int(numbers[1]), 5);
}

TEST_F(BinaryResourceTest, SkipSaveResourcesAreNotStored) {
	Ref<BinaryTestNode> main;
	main.instantiate();
	Ref<BinaryTestBag> skipped = bag({ { "x", 1 } });
	skipped->set_meta("_skip_save_", true);
	main->sub = skipped;
	main->value = 1;
	ASSERT_EQ(saver->save(main, "res://skip.res"), OK);
	EXPECT_EQ(FileView(project_bytes("skip.res")).internal.size(), 1u);
	Ref<Resource> loaded = load_file("res://skip.res");
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_TRUE(dynamic_cast<BinaryTestNode *>(loaded.ptr())->sub.is_null());

	// The resource being saved opts out itself: nothing to load.
	main->set_meta("_skip_save_", true);
	ASSERT_EQ(saver->save(main, "res://skip.res"), OK);
	EXPECT_TRUE(FileView(project_bytes("skip.res")).internal.empty());
	Error err = OK;
	EXPECT_TRUE(load_file("res://skip.res", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_EOF);
}

TEST_F(BinaryResourceTest, NonPersistentReferenceIsStoredButNotWalked) {
	Ref<BinaryTestNode> main;
	main.instantiate();
	Ref<BinaryTestNode> held;
	held.instantiate();
	held->sub = bag({ { "deep", 1 } });
	main->transient = held;

	ErrorCapture capture;
	ASSERT_EQ(saver->save(main, "res://transient.res"), OK);
	EXPECT_TRUE(has_report(capture, "Resource was not pre cached for the resource section, most likely due to circular reference.")) << report_list(capture);
	EXPECT_EQ(FileView(project_bytes("transient.res")).internal.size(), 2u);

	Ref<Resource> loaded = load_file("res://transient.res");
	ASSERT_TRUE(loaded.is_valid());
	BinaryTestNode *held_loaded = dynamic_cast<BinaryTestNode *>(dynamic_cast<BinaryTestNode *>(loaded.ptr())->transient.ptr());
	ASSERT_NE(held_loaded, nullptr);
	EXPECT_TRUE(held_loaded->sub.is_null());
}

TEST_F(BinaryResourceTest, ReferenceBackToTheSavedFileIsRefused) {
	Ref<BinaryTestNode> main;
	main.instantiate();
	main->set_path("res://loop.res");
	Ref<BinaryTestNode> child;
	child.instantiate();
	child->other = main;
	main->sub = child;

	ErrorCapture capture;
	ASSERT_EQ(saver->save(main, "res://loop.res"), OK);
	EXPECT_TRUE(has_report(capture, "Circular reference to resource being saved found: 'res://loop.res' will be null next time it's loaded.")) << report_list(capture);
	FileView view(project_bytes("loop.res"));
	EXPECT_TRUE(view.ext.empty());
	EXPECT_EQ(view.internal.size(), 2u);
	child->other.unref(); // Breaks the cycle so both can go.
}

TEST_F(BinaryResourceTest, MissingClassesRoundTripThroughPlaceholders) {
	Ref<MissingResource> gone;
	gone.instantiate();
	gone->set_original_class("GoneClass");
	gone->set_recording_properties(true);
	gone->set("foo", 12);
	gone->set_recording_properties(false);
	Ref<BinaryTestNode> main;
	main.instantiate();
	main->sub = gone;
	ASSERT_EQ(saver->save(main, "res://gone.res"), OK);
	EXPECT_EQ(FileView(project_bytes("gone.res")).body_type(0), "GoneClass");

	{
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_file("res://gone.res", &err).is_null());
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
		EXPECT_TRUE(has_report(capture, "'res://gone.res': Resource of unrecognized type in file: 'GoneClass'.")) << report_list(capture);
	}

	ResourceLoader::set_create_missing_resources(true);
	Ref<Resource> loaded = load_file("res://gone.res");
	ASSERT_TRUE(loaded.is_valid());
	// Kept aside rather than assigned.
	EXPECT_TRUE(dynamic_cast<BinaryTestNode *>(loaded.ptr())->sub.is_null());
	const Dictionary kept = loaded->get_meta("_missing_resources", Dictionary());
	ASSERT_TRUE(kept.has("sub"));
	MissingResource *placeholder = dynamic_cast<MissingResource *>(resource_in(kept["sub"]));
	ASSERT_NE(placeholder, nullptr);
	EXPECT_EQ(placeholder->get_original_class(), String("GoneClass"));
	EXPECT_FALSE(placeholder->is_recording_properties());
	EXPECT_EQ(int(placeholder->get("foo")), 12);

	// Saved again, the placeholder goes back in its place under its class.
	ASSERT_EQ(saver->save(loaded, "res://gone2.res"), OK);
	FileView again(project_bytes("gone2.res"));
	ASSERT_EQ(again.internal.size(), 2u);
	EXPECT_EQ(again.body_type(0), "GoneClass");
	for (const std::string &name : again.names) {
		EXPECT_NE(name, "metadata/_missing_resources");
	}
}

TEST_F(BinaryResourceTest, CacheModesReuseOrRefillSubResources) {
	Ref<BinaryTestNode> main;
	main.instantiate();
	Ref<BinaryTestNode> child;
	child.instantiate();
	child->value = 5;
	child->set_scene_unique_id("kid");
	main->sub = child;
	ASSERT_EQ(saver->save(main, "res://cache.res"), OK);

	Ref<BinaryTestNode> live;
	live.instantiate();
	live->value = 99;
	live->set_path("res://cache.res::kid");

	Ref<Resource> reused = load_file("res://cache.res", nullptr, ResourceFormatLoader::CACHE_MODE_REUSE);
	ASSERT_TRUE(reused.is_valid());
	EXPECT_EQ(dynamic_cast<BinaryTestNode *>(reused.ptr())->sub.ptr(), live.ptr());
	EXPECT_EQ(live->value, 99); // Its body was not read.
	reused.unref();

	Ref<Resource> replaced = load_file("res://cache.res", nullptr, ResourceFormatLoader::CACHE_MODE_REPLACE);
	ASSERT_TRUE(replaced.is_valid());
	EXPECT_EQ(dynamic_cast<BinaryTestNode *>(replaced.ptr())->sub.ptr(), live.ptr());
	EXPECT_EQ(live->reset_count, 1);
	EXPECT_EQ(live->value, 5);
}

TEST_F(BinaryResourceTest, MainScriptClassAndQueries) {
	ASSERT_EQ(saver->save(bag({ { "v", 1 } }), "res://q.res"), OK);
	EXPECT_EQ(loader->get_resource_type("res://q.res"), String("BinaryTestBag"));
	EXPECT_EQ(loader->get_resource_script_class("res://q.res"), String());
	EXPECT_EQ(loader->get_resource_type("res://nothing.res"), String());
	EXPECT_TRUE(loader->handles_type("AnythingAtAll"));

	List<String> extensions;
	loader->get_recognized_extensions_for_type("NRExtension", &extensions);
	EXPECT_TRUE(extensions.is_empty());
	loader->get_recognized_extensions_for_type("BinaryTestBag", &extensions);
	EXPECT_TRUE(list_has(extensions, "res"));

	Ref<BinaryTestNode> main;
	main.instantiate();
	main->sub = bag({});
	ASSERT_EQ(saver->save(main, "res://classes.res"), OK);
	HashSet<StringName> classes;
	loader->get_classes_used("res://classes.res", &classes);
	EXPECT_EQ(classes.size(), 2u);
	EXPECT_TRUE(classes.has("BinaryTestBag"));
	EXPECT_TRUE(classes.has("BinaryTestNode"));

	// A script class named in the header.
	FileLayout scripted;
	scripted.flags = 11;
	scripted.script_class = "Foo";
	scripted.bodies.push_back({});
	write_project("scripted.res", scripted.build());
	EXPECT_EQ(loader->get_resource_script_class("res://scripted.res"), String("Foo"));
	EXPECT_TRUE(load_file("res://scripted.res").is_valid());

	List<String> saver_extensions;
	saver->get_recognized_extensions(main, &saver_extensions);
	ASSERT_EQ(saver_extensions.size(), 1);
	EXPECT_EQ(saver_extensions.front()->get(), String("res"));
}

// ---- Files made by hand: the reading rules and the failure reports ----

TEST_F(BinaryResourceTest, HandMadeFilesDecode) {
	// Names by inline reference, an array count with its top bit set, and a
	// big-endian twin of a packed array.
	FileLayout layout;
	layout.names = { "listed" };
	Bytes props = layout.bytes();
	props.u32(0x80000003);
	props.raw(std::string("ab\0", 3));
	props.u32(30); // Array
	props.u32(0x80000001);
	props.u32(3); // int
	props.u32(7);
	props.u32(0); // "listed"
	props.u32(1); // Nil
	layout.bodies.push_back({ "", "BinaryTestBag", 2, props.data });
	write_project("hand.res", layout.build());

	Ref<Resource> loaded = load_file("res://hand.res");
	ASSERT_TRUE(loaded.is_valid());
	const Array list = loaded->get("ab");
	ASSERT_EQ(list.size(), 1);
	EXPECT_EQ(int(list[0]), 7);
	bool valid = false;
	loaded->get("listed", &valid);
	EXPECT_TRUE(valid);

	for (const uint32_t order : { 0u, 1u }) {
		FileLayout packed;
		packed.byte_order = order;
		packed.names = { "p" };
		Bytes b = packed.bytes();
		b.u32(0);
		b.u32(32); // PackedInt32Array
		b.u32(2);
		b.u32((uint32_t)-3);
		b.u32(70000);
		packed.bodies.push_back({ "", "BinaryTestBag", 1, b.data });
		write_project("packed.res", packed.build());
		Ref<Resource> res = load_file("res://packed.res");
		ASSERT_TRUE(res.is_valid()) << order;
		const PackedInt32Array values = res->get("p");
		ASSERT_EQ(values.size(), 2) << order;
		EXPECT_EQ(values[0], -3);
		EXPECT_EQ(values[1], 70000);
	}

	// Without the UID flag, external entries are type and path only; with a
	// format version below 3 a node path holds one subname more.
	FileLayout old;
	old.flags = 1;
	old.format = 2;
	old.minor = 99;
	old.names = { "np", "n", "s1", "s2" };
	old.ext.push_back({ "BinaryTestBag", "res://nowhere.res", -1 });
	Bytes np = old.bytes();
	np.u32(0);
	np.u32(22);
	np.u16(1);
	np.u16(1);
	np.u32(1);
	np.u32(2);
	np.u32(3);
	old.bodies.push_back({ "", "BinaryTestBag", 1, np.data });
	write_project("old.res", old.build());
	List<String> deps;
	loader->get_dependencies("res://old.res", &deps, false);
	ASSERT_EQ(deps.size(), 1);
	EXPECT_EQ(deps.front()->get(), String("res://nowhere.res"));
	ResourceLoader::set_abort_on_missing_resources(false);
	Ref<Resource> old_loaded = load_file("res://old.res");
	ASSERT_TRUE(old_loaded.is_valid());
	EXPECT_EQ(NodePath(old_loaded->get("np")), NodePath("n:s1:s2"));
}

TEST_F(BinaryResourceTest, DamagedFilesAreRefusedWithTheirReports) {
	struct Case {
		const char *what;
		std::string bytes;
		Error error;
		std::string report; // Empty: only the result is checked.
	};
	const String root_note = "res://bad.res";

	auto with_value = [](const std::function<void(Bytes &)> &p_value) {
		FileLayout layout;
		layout.names = { "v" };
		Bytes b = layout.bytes();
		b.u32(0);
		p_value(b);
		layout.bodies.push_back({ "", "BinaryTestBag", 1, b.data });
		return layout.build();
	};
	FileLayout version7;
	version7.format = 7;
	version7.bodies.push_back({});
	FileLayout major5;
	major5.major = 5;
	major5.bodies.push_back({});
	FileLayout good;
	good.bodies.push_back({});
	const std::string good_bytes = good.build();
	// Cut inside the internal table.
	const std::string truncated = good_bytes.substr(0, good_bytes.size() - 40);
	FileLayout empty_name;
	Bytes empty_name_props = empty_name.bytes();
	empty_name_props.u32(0x80000000);
	empty_name_props.u32(1);
	empty_name.bodies.push_back({ "", "BinaryTestBag", 1, empty_name_props.data });

	FileLayout not_resource;
	not_resource.bodies.push_back({ "", "BinaryTestPlainObject", 0, "" });

	const std::vector<Case> cases = {
		{ "class that is no resource", not_resource.build(), ERR_FILE_CORRUPT, "'res://bad.res': Resource type in resource field not a resource, type is: BinaryTestPlainObject." },
		{ "unknown magic", "RIFF" + good_bytes.substr(4), ERR_FILE_UNRECOGNIZED, "Unrecognized binary resource file: 'res://bad.res'." },
		{ "format version 7", version7.build(), ERR_FILE_EOF, "File 'res://bad.res' can't be loaded, as it uses a format version (7) or engine version (4.7) which are not supported by your engine version (4.7)." },
		{ "engine major 5", major5.build(), ERR_FILE_EOF, "File 'res://bad.res' can't be loaded, as it uses a format version (6) or engine version (5.7) which are not supported by your engine version (4.7)." },
		{ "truncated table", truncated, ERR_FILE_CORRUPT, "Premature end of file (EOF): 'res://bad.res'." },
		{ "value code 25", with_value([](Bytes &b) { b.u32(25); }), ERR_FILE_CORRUPT, "" },
		{ "value code 0", with_value([](Bytes &b) { b.u32(0); }), ERR_FILE_CORRUPT, "" },
		{ "value code 54", with_value([](Bytes &b) { b.u32(54); }), ERR_FILE_CORRUPT, "" },
		{ "object code 4", with_value([](Bytes &b) { b.u32(24); b.u32(4); }), ERR_FILE_CORRUPT, "" },
		{ "corrupt dictionary value", with_value([](Bytes &b) { b.u32(26); b.u32(2); b.u32(3); b.u32(1); b.u32(1); b.u32(3); b.u32(2); b.u32(99); }), ERR_FILE_CORRUPT, "Error when trying to parse Variant." },
		{ "corrupt array element", with_value([](Bytes &b) { b.u32(30); b.u32(2); b.u32(1); b.u32(77); }), ERR_FILE_CORRUPT, "Error when trying to parse Variant." },
		{ "string longer than the file", with_value([](Bytes &b) { b.u32(5); b.u32(0x7FFFFFF0); }), ERR_FILE_CORRUPT, "" },
		{ "negative string length", with_value([](Bytes &b) { b.u32(5); b.u32(0xFFFFFFF0); }), ERR_FILE_CORRUPT, "" },
		{ "huge packed array", with_value([](Bytes &b) { b.u32(49); b.u32(0xFFFFFFFF); }), ERR_FILE_CORRUPT, "" },
		{ "huge array", with_value([](Bytes &b) { b.u32(30); b.u32(0x7FFFFFFF); }), ERR_FILE_CORRUPT, "" },
		{ "name index outside the table", with_value([](Bytes &b) { b.u32(22); b.u16(1); b.u16(0); b.u32(1000); }), ERR_FILE_CORRUPT, "" },
		{ "internal index outside the table", with_value([](Bytes &b) { b.u32(24); b.u32(2); b.u32(5); }), ERR_PARSE_ERROR, "" },
		{ "empty property name", empty_name.build(), ERR_FILE_CORRUPT, "" },
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		write_project("bad.res", c.bytes);
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_file("res://bad.res", &err).is_null());
		EXPECT_EQ(err, c.error);
		if (!c.report.empty()) {
			EXPECT_TRUE(has_report(capture, c.report)) << report_list(capture);
		} else {
			EXPECT_FALSE(capture.reports().empty());
		}
	}

	write_project("bad.res", version7.build());
	EXPECT_EQ(loader->get_resource_type("res://bad.res"), String());

	// Warnings that let the load go on.
	FileLayout broken_refs;
	broken_refs.names = { "ext", "int" };
	Bytes refs = broken_refs.bytes();
	refs.u32(0);
	refs.u32(24);
	refs.u32(3);
	refs.u32(4);
	refs.u32(1);
	refs.u32(24);
	refs.u32(2);
	refs.u32(1); // The main resource itself, which is not made yet.
	broken_refs.bodies.push_back({ "kid", "BinaryTestBag", 0, "" });
	broken_refs.bodies.push_back({ "", "BinaryTestBag", 2, refs.data });
	write_project("warn.res", broken_refs.build());
	ErrorCapture capture;
	Ref<Resource> loaded = load_file("res://warn.res");
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_TRUE(has_report(capture, "Broken external resource! (index out of size)")) << report_list(capture);
	EXPECT_TRUE(has_report(capture, "Couldn't load resource (no cache): res://main.res.")) << report_list(capture);
	EXPECT_EQ(loaded->get("ext").get_type(), Variant::NIL);
}

// ---- Rewrites of existing files ----

TEST_F(BinaryResourceTest, RenamingDependenciesMovesOffsetsBySizeDifference) {
	ResourceSaver::set_get_resource_id_for_path([](const String &p_path, bool) -> int64_t {
		return p_path == "res://bb.res" ? 4242 : -1;
	});
	Ref<BinaryTestBag> ext = bag({ { "n", 1 } });
	ext->set_path_cache("res://a.res");
	Ref<BinaryTestNode> main;
	main.instantiate();
	main->sub = ext;
	main->other = bag({ { "inner", 2 } });
	ASSERT_EQ(saver->save(main, "res://r.res"), OK);
	const FileView before(project_bytes("r.res"));

	HashMap<String, String> same_length;
	same_length["res://a.res"] = "res://b.res";
	ASSERT_EQ(loader->rename_dependencies("res://r.res", same_length), OK);
	const FileView same(project_bytes("r.res"));
	EXPECT_EQ(same.ext.at(0).path, "res://b.res");
	EXPECT_EQ(same.reserved, 0u);
	EXPECT_EQ(same.internal, before.internal);
	EXPECT_FALSE(exists("project/r.res.depren"));

	HashMap<String, String> longer;
	longer["res://b.res"] = "res://bb.res";
	ASSERT_EQ(loader->rename_dependencies("res://r.res", longer), OK);
	const FileView after(project_bytes("r.res"));
	EXPECT_EQ(after.ext.at(0).path, "res://bb.res");
	EXPECT_EQ(after.ext.at(0).uid, 4242); // Refreshed from the saver front end.
	EXPECT_EQ(after.reserved, 1u);
	ASSERT_EQ(after.internal.size(), before.internal.size());
	for (size_t i = 0; i < after.internal.size(); i++) {
		EXPECT_EQ(after.internal[i].second, before.internal[i].second + 1);
	}

	// The bodies moved with their offsets.
	Ref<BinaryTestBag> target = bag({ { "n", 3 } });
	ASSERT_EQ(saver->save(target, "res://bb.res"), OK);
	Ref<Resource> loaded = load_file("res://r.res");
	ASSERT_TRUE(loaded.is_valid());
	BinaryTestNode *node = dynamic_cast<BinaryTestNode *>(loaded.ptr());
	EXPECT_EQ(int(node->sub->get("n")), 3);
	EXPECT_EQ(int(node->other->get("inner")), 2);
}

TEST_F(BinaryResourceTest, RenamingKeepsRelativePathsRelativeAndFormsStable) {
	make_project_dir("s");
	Ref<BinaryTestBag> ext = bag({});
	ext->set_path_cache("res://s/tex/a.res");
	Ref<BinaryTestNode> main;
	main.instantiate();
	main->sub = ext;
	HashMap<String, String> map;
	map["res://s/tex/a.res"] = "res://s/img/a.res";

	for (const uint32_t flags : { (uint32_t)ResourceSaver::FLAG_SAVE_BIG_ENDIAN, (uint32_t)ResourceSaver::FLAG_COMPRESS }) {
		SCOPED_TRACE(flags);
		ASSERT_EQ(saver->save(main, "res://s/x.res", ResourceSaver::FLAG_RELATIVE_PATHS | flags), OK);
		ASSERT_EQ(loader->rename_dependencies("res://s/x.res", map), OK);
		const std::string data = project_bytes("s/x.res");
		if (flags == ResourceSaver::FLAG_COMPRESS) {
			EXPECT_EQ(data.substr(0, 4), "RSCC");
		} else {
			const FileView view(data);
			EXPECT_EQ(view.byte_order, 1u);
			ASSERT_EQ(view.ext.size(), 1u);
			EXPECT_EQ(view.ext[0].path, "img/a.res");
		}
		List<String> deps;
		loader->get_dependencies("res://s/x.res", &deps);
		ASSERT_EQ(deps.size(), 1);
		EXPECT_EQ(deps.front()->get(), String("img/a.res"));
	}
}

TEST_F(BinaryResourceTest, SetUidRewritesTheHeader) {
	FileLayout layout;
	layout.flags = 1; // No UIDs.
	layout.names = { "v" };
	layout.ext.push_back({ "BinaryTestBag", "res://e.res", -1 });
	Bytes b = layout.bytes();
	b.u32(0);
	b.u32(3);
	b.u32(31);
	layout.bodies.push_back({ "", "BinaryTestBag", 1, b.data });
	write_project("u.res", layout.build());

	ASSERT_EQ(saver->set_uid(path("project/u.res"), 777), OK);
	FileView view(project_bytes("u.res"));
	EXPECT_EQ(view.flags, 3u);
	EXPECT_EQ(view.uid, 777);
	EXPECT_FALSE(exists("project/u.res.uidren"));
	EXPECT_EQ(loader->get_resource_uid("res://u.res"), 777);
	// Its external entry gained the UID field the flag promises, and the
	// body moved with it.
	ASSERT_EQ(view.ext.size(), 1u);
	EXPECT_EQ(view.ext[0].path, "res://e.res");
	EXPECT_EQ(view.ext[0].uid, -1);
	EXPECT_EQ(view.reserved, 8u);
	ResourceLoader::set_abort_on_missing_resources(false);
	Ref<Resource> hand = load_file("res://u.res");
	ASSERT_TRUE(hand.is_valid());
	EXPECT_EQ(int(hand->get("v")), 31);

	// A compressed file stays compressed and still loads.
	ASSERT_EQ(saver->save(bag({ { "v", 31 } }), "res://c.res", ResourceSaver::FLAG_COMPRESS), OK);
	ASSERT_EQ(saver->set_uid("res://c.res", 888), OK);
	EXPECT_EQ(project_bytes("c.res").substr(0, 4), "RSCC");
	EXPECT_EQ(loader->get_resource_uid("res://c.res"), 888);
	Ref<Resource> loaded = load_file("res://c.res");
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(int(loaded->get("v")), 31);
}

TEST_F(BinaryResourceTest, RewritesRefuseWhatTheyCannotHandle) {
	FileLayout good;
	good.bodies.push_back({});
	const std::string riff = "RIFF" + good.build().substr(4);
	FileLayout version7;
	version7.format = 7;
	version7.bodies.push_back({});
	FileLayout version0;
	version0.format = 0;
	version0.bodies.push_back({});
	const std::string old_bytes = version0.build();
	const HashMap<String, String> map;

	{
		write_project("f.res", riff);
		ErrorCapture capture;
		EXPECT_EQ(loader->rename_dependencies("res://f.res", map), ERR_FILE_UNRECOGNIZED);
		EXPECT_TRUE(has_report(capture, "Unrecognized binary resource file 'res://f.res'.")) << report_list(capture);
		capture.clear();
		EXPECT_EQ(saver->set_uid("res://f.res", 5), ERR_FILE_UNRECOGNIZED);
		EXPECT_TRUE(capture.reports().empty()) << report_list(capture);
		EXPECT_FALSE(exists("project/f.res.depren"));
		EXPECT_FALSE(exists("project/f.res.uidren"));
		EXPECT_EQ(project_bytes("f.res"), riff);
	}
	{
		write_project("f.res", version7.build());
		ErrorCapture capture;
		EXPECT_EQ(loader->rename_dependencies("res://f.res", map), ERR_FILE_UNRECOGNIZED);
		EXPECT_EQ(saver->set_uid("res://f.res", 5), ERR_FILE_UNRECOGNIZED);
		EXPECT_TRUE(has_report(capture, "File 'res://f.res' can't be loaded, as it uses a format version (7) or engine version (4.7) which are not supported by your engine version (4.7).")) << report_list(capture);
		EXPECT_EQ(project_bytes("f.res"), version7.build());
		// The partial copies stay beside it.
		EXPECT_TRUE(exists("project/f.res.depren"));
		EXPECT_TRUE(exists("project/f.res.uidren"));
	}
	{
		write_project("old.res", old_bytes);
		ErrorCapture capture;
		EXPECT_EQ(saver->set_uid("res://old.res", 5), ERR_UNAVAILABLE);
		EXPECT_TRUE(has_report(capture, "This file is old, so it does not support UIDs, opening and resaving 'res://old.res'.")) << report_list(capture);
		EXPECT_FALSE(exists("project/old.res.uidren"));
		EXPECT_EQ(project_bytes("old.res"), old_bytes);
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(loader->rename_dependencies("res://old.res", map), OK);
		EXPECT_TRUE(has_report(capture, "This file is old, so it can't refactor dependencies, opening and resaving 'res://old.res'.")) << report_list(capture);
		EXPECT_FALSE(exists("project/old.res.depren"));
		// Saved again in the current format.
		EXPECT_EQ(FileView(project_bytes("old.res")).format, 6u);
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(loader->rename_dependencies("res://absent.res", map), ERR_CANT_OPEN);
		EXPECT_TRUE(has_report(capture, "Cannot open file 'res://absent.res'.")) << report_list(capture);
		EXPECT_EQ(saver->set_uid("res://absent.res", 1), ERR_CANT_OPEN);
	}
}

} // namespace
