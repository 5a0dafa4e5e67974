#include "core/string/optimized_translation.h"

#include "core/object/class_db.h"
#include "core/string/translation_server.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string utf8(const String &p_text) {
	return p_text.to_utf8().get_data();
}

std::string utf8(const StringName &p_name) {
	return utf8(String(p_name));
}

StringName sn(const String &p_text) {
	return StringName(p_text);
}

String from_utf8(const char *p_text) {
	String s;
	s.append_utf8(p_text);
	return s;
}

} // namespace

class OptimizedTranslationTables : public ::testing::Test {
protected:
	TranslationServer server;
	Ref<Translation> source;
	Ref<OptimizedTranslation> optimized;

	void SetUp() override {
		source.instantiate();
		optimized.instantiate();
	}

	PackedInt32Array hash_table() const { return optimized->get("hash_table"); }
	PackedInt32Array bucket_table() const { return optimized->get("bucket_table"); }
	PackedByteArray strings() const { return optimized->get("strings"); }
};

TEST_F(OptimizedTranslationTables, SameMessagesAsTheSource) {
	source->set_locale("pt-BR");
	// Texts smaz shrinks, texts it does not, non-ASCII text and an empty one.
	source->add_message(sn("Hello"), sn("Bonjour"));
	source->add_message(sn("The weather is nice"), sn("the weather of the north is the best there is"));
	source->add_message(sn("Q"), sn("Qx"));
	source->add_message(sn(from_utf8("Grüße")), sn(from_utf8("Привет, мир")));
	source->add_message(sn("Nothing"), StringName());
	source->add_plural_message(sn("file"), Vector<String>{ "fichier", "fichiers" });
	for (int i = 0; i < 300; i++) {
		source->add_message(sn("key " + String::num_int64(i)), sn("value of the key number " + String::num_int64(i)));
	}

	ErrorCapture cap;
	ASSERT_TRUE(optimized->generate(source));
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(utf8(optimized->get_locale()), "pt_BR");

	List<StringName> keys;
	source->get_message_list(&keys);
	for (const StringName &key : keys) {
		SCOPED_TRACE(utf8(key));
		EXPECT_EQ(optimized->get_message(key), source->get_message(key));
	}
	EXPECT_EQ(utf8(optimized->get_message(sn(from_utf8("Grüße")))), utf8(from_utf8("Привет, мир")));
	EXPECT_TRUE(optimized->get_message(sn("Nothing")).is_empty());
	// Only the singular form is kept, whatever the count.
	EXPECT_EQ(utf8(optimized->get_plural_message(sn("file"), sn("files"), 5)), "fichier");
	// The context plays no part in the lookup.
	EXPECT_EQ(utf8(optimized->get_message(sn("Hello"), sn("any context"))), "Bonjour");
	EXPECT_TRUE(optimized->get_message(sn("not a key at all")).is_empty());

	// Every stored text decodes to what went in.
	EXPECT_EQ(optimized->get_translated_message_list().size(), keys.size());

	// An empty text is one zero byte; "Qx" does not shrink and is stored raw
	// with its zero byte; the long English text is compressed.
	const PackedInt32Array bt = bucket_table();
	const PackedByteArray bytes = strings();
	int raw = 0;
	int compressed = 0;
	int single_zero = 0;
	const PackedInt32Array ht = hash_table();
	for (int slot = 0; slot < ht.size(); slot++) {
		if (ht[slot] == -1) {
			continue;
		}
		const int start = ht[slot];
		const int count = bt[start];
		ASSERT_GE(count, 1);
		ASSERT_GE(bt[start + 1], 1);
		for (int e = 0; e < count; e++) {
			const int offset = bt[start + 2 + e * 4 + 1];
			const int stored = bt[start + 2 + e * 4 + 2];
			const int uncompressed = bt[start + 2 + e * 4 + 3];
			if (stored == uncompressed) {
				raw++;
				EXPECT_EQ(bytes[offset + stored - 1], 0);
				single_zero += stored == 1 ? 1 : 0;
			} else {
				compressed++;
				EXPECT_LT(stored, uncompressed);
			}
		}
	}
	EXPECT_EQ(raw + compressed, keys.size());
	EXPECT_GT(raw, 0);
	EXPECT_GT(compressed, 0);
	EXPECT_EQ(single_zero, 1);
}

TEST_F(OptimizedTranslationTables, TableSizeIsTheNextLargerPrime) {
	for (int i = 0; i < 4; i++) {
		source->add_message(sn("k" + String::num_int64(i)), sn("v"));
	}
	ASSERT_TRUE(optimized->generate(source));
	EXPECT_EQ(hash_table().size(), 5);

	source->add_message(sn("k4"), sn("v"));
	ASSERT_TRUE(optimized->generate(source));
	EXPECT_EQ(hash_table().size(), 13);
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(utf8(optimized->get_message(sn("k" + String::num_int64(i)))), "v");
	}
}

TEST_F(OptimizedTranslationTables, MessagesWithContextAreLeftOut) {
	source->add_message(sn("Open"), sn("Ouvrir"));
	source->add_message(sn("Open"), sn("Ouvert"), sn("adjective"));

	ErrorCapture cap;
	ASSERT_TRUE(optimized->generate(source));
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(cap.reports()[0].text(), "OptimizedTranslation does not support context, ignoring message 'Open' with context 'adjective'.");
	EXPECT_EQ(utf8(optimized->get_message(sn("Open"), sn("adjective"))), "Ouvrir");
}

TEST_F(OptimizedTranslationTables, NothingToStoreLeavesTheTablesAsTheyWere) {
	source->set_locale("de");
	source->add_message(sn("Yes"), sn("Ja"));
	ASSERT_TRUE(optimized->generate(source));
	const PackedInt32Array ht = hash_table();

	Ref<Translation> empty;
	empty.instantiate();
	empty->set_locale("fr");
	Ref<Translation> only_context;
	only_context.instantiate();
	only_context->set_locale("fr");
	only_context->add_message(sn("Yes"), sn("Oui"), sn("answer"));

	ErrorCapture cap;
	EXPECT_FALSE(optimized->generate(empty));
	EXPECT_FALSE(optimized->generate(only_context));
	EXPECT_FALSE(optimized->generate(Ref<Translation>()));
	ASSERT_EQ(cap.reports().size(), 4u);
	EXPECT_EQ(cap.reports()[0].function, "generate");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"bucket_table_size == 0\" is true. Returning: false");
	EXPECT_EQ(cap.reports()[2].error, "Condition \"bucket_table_size == 0\" is true. Returning: false");
	EXPECT_EQ(cap.reports()[3].error, "Condition \"p_from.is_null()\" is true. Returning: false");

	EXPECT_EQ(utf8(optimized->get_locale()), "de");
	EXPECT_EQ(hash_table(), ht);
	EXPECT_EQ(utf8(optimized->get_message(sn("Yes"))), "Ja");

	// Assigning something that is not a translation to "load_from".
	cap.clear();
	Ref<RefCounted> not_a_translation;
	not_a_translation.instantiate();
	optimized->set("load_from", Variant(static_cast<const Object *>(not_a_translation.ptr())));
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_from.is_null()\" is true. Returning: false");
	EXPECT_EQ(utf8(optimized->get_message(sn("Yes"))), "Ja");
}

TEST_F(OptimizedTranslationTables, StoredPropertiesReproduceTheLookups) {
	source->set_locale("es");
	for (int i = 0; i < 40; i++) {
		source->add_message(sn("message " + String::num_int64(i)), sn("mensaje " + String::num_int64(i) + " de la lista"));
	}
	optimized->set("load_from", Variant(static_cast<const Object *>(source.ptr())));
	ASSERT_EQ(utf8(optimized->get_message(sn("message 7"))), "mensaje 7 de la lista");

	List<PropertyInfo> properties;
	optimized->get_property_list(&properties);
	Ref<OptimizedTranslation> loaded;
	loaded.instantiate();
	bool saw_load_from = false;
	for (const PropertyInfo &p : properties) {
		if (p.name == "load_from") {
			saw_load_from = true;
			EXPECT_EQ(p.usage, uint32_t(PROPERTY_USAGE_EDITOR));
			EXPECT_EQ(p.hint, PROPERTY_HINT_RESOURCE_TYPE);
		}
		if (p.usage & PROPERTY_USAGE_STORAGE) {
			loaded->set(p.name, optimized->get(p.name));
		}
	}
	EXPECT_TRUE(saw_load_from);
	bool valid = true;
	optimized->get("load_from", &valid);
	EXPECT_FALSE(valid);

	EXPECT_EQ(utf8(loaded->get_locale()), "es");
	for (int i = 0; i < 40; i++) {
		EXPECT_EQ(loaded->get_message(sn("message " + String::num_int64(i))), optimized->get_message(sn("message " + String::num_int64(i))));
	}
}

// Tables from a damaged file: a text outside the byte block, a bucket
// running past the table, a slot pointing nowhere.
TEST_F(OptimizedTranslationTables, InconsistentTablesGiveNoMessage) {
	source->add_message(sn("Hello"), sn("Hallo Welt, wie geht es dir heute"));
	source->add_message(sn("Bye"), sn("Tschüss"));
	ASSERT_TRUE(optimized->generate(source));

	Ref<OptimizedTranslation> damaged;
	damaged.instantiate();
	damaged->set("hash_table", hash_table());
	damaged->set("bucket_table", bucket_table());
	damaged->set("strings", PackedByteArray());
	EXPECT_TRUE(damaged->get_message(sn("Hello")).is_empty());
	EXPECT_TRUE(damaged->get_translated_message_list().is_empty());

	PackedByteArray truncated = strings();
	truncated.resize(truncated.size() / 2);
	damaged->set("strings", truncated);
	damaged->get_message(sn("Hello"));
	damaged->get_message(sn("Bye"));

	PackedInt32Array far_slots = hash_table();
	for (int i = 0; i < far_slots.size(); i++) {
		if (far_slots[i] != -1) {
			far_slots.write[i] = 1000000;
		}
	}
	damaged->set("strings", strings());
	damaged->set("hash_table", far_slots);
	EXPECT_TRUE(damaged->get_message(sn("Hello")).is_empty());
	EXPECT_TRUE(damaged->get_message(sn("Bye")).is_empty());

	PackedInt32Array big_count = bucket_table();
	big_count.write[0] = 0x7FFFFFFF;
	damaged->set("hash_table", hash_table());
	damaged->set("bucket_table", big_count);
	damaged->get_message(sn("Hello"));
	EXPECT_TRUE(damaged->get_translated_message_list().size() <= 1);
}

// The three unsupported operations warn once each per process; this is the
// only test that calls them.
TEST(OptimizedTranslationLists, UnsupportedListsWarnOnce) {
	TranslationServer server;
	Ref<Translation> source;
	source.instantiate();
	source->add_message(StringName("a"), StringName("b"));
	Ref<OptimizedTranslation> optimized;
	optimized.instantiate();
	ASSERT_TRUE(optimized->generate(source));

	const std::string warning = "OptimizedTranslation does not store the message texts to be translated.";
	ErrorCapture cap;
	EXPECT_EQ(optimized->get_message_count(), 0);
	EXPECT_EQ(optimized->get_message_count(), 0);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].text(), warning);
	EXPECT_EQ(cap.reports()[0].type, ERR_HANDLER_WARNING);

	// The list form warns on its own first call; generating from an
	// optimized translation finds no keys.
	cap.clear();
	Ref<OptimizedTranslation> again;
	again.instantiate();
	EXPECT_FALSE(again->generate(optimized));
	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[0].text(), warning);
	EXPECT_EQ(cap.reports()[1].error, "Condition \"bucket_table_size == 0\" is true. Returning: false");

	cap.clear();
	EXPECT_TRUE(optimized->_get_message_list().is_empty());
	EXPECT_TRUE(optimized->_get_message_list().is_empty());
	List<StringName> list;
	optimized->get_message_list(&list);
	EXPECT_TRUE(list.is_empty());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].text(), warning);
}

TEST(OptimizedTranslationClass, Registration) {
	ClassDB::register_class<OptimizedTranslation>();
	EXPECT_EQ(ClassDB::get_parent_class("OptimizedTranslation"), StringName("Translation"));
	EXPECT_TRUE(ClassDB::can_instantiate("OptimizedTranslation"));
	EXPECT_EQ(ClassDB::get_method_compatibility_hashes("OptimizedTranslation", "generate").size(), 1);

	Ref<OptimizedTranslation> optimized;
	optimized.instantiate();
	EXPECT_EQ(utf8(optimized->get_save_class_name()), "Translation");
	EXPECT_EQ(utf8(optimized->get_locale()), "en");
	EXPECT_TRUE(optimized->get_message(StringName("x")).is_empty());
	EXPECT_TRUE(optimized->get_translated_message_list().is_empty());
}
