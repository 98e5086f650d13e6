#include "morvane/models/persist/template_records.hpp"

#include "morvane/models/id_counters.hpp"

namespace morvane::models {

namespace json = core::json;
using json::Presence;
using json::Read;
using json::Value;
using json::Writer;

namespace {

constexpr Presence kDefaulted = Presence::Defaulted;

// In the enumeration's order.
constexpr json::Variant kCategoryVariants[] = {
    {"trending"}, {"travel"}, {"lifestyle"}, {"birthday"},  {"wedding"}, {"slideshow"},
    {"vlog"},     {"gaming"}, {"business"},  {"education"}, {"other"},
};

using CategoryCodec = json::UnitEnumCodec<TemplateCategory, kCategoryVariants>;

const json::Field<TemplateMeta> kMetaFields[] = {
    json::field<&TemplateMeta::name>("name"),
    json::field<&TemplateMeta::author>("author", kDefaulted, json::omit_when_absent<&TemplateMeta::author>),
    json::field<&TemplateMeta::category, CategoryCodec>("category", kDefaulted),
    json::field<&TemplateMeta::tags>("tags", kDefaulted, json::omit_when_empty<&TemplateMeta::tags>),
    json::field<&TemplateMeta::cover>("cover", kDefaulted, json::omit_when_absent<&TemplateMeta::cover>),
    json::field<&TemplateMeta::description>("description", kDefaulted,
                                            json::omit_when_absent<&TemplateMeta::description>),
};
const json::Record<TemplateMeta> kMeta{"TemplateMeta", kMetaFields};

// The template's own schema is the record alone: a bare version is a project-file form only.
struct SchemaRecordCodec {
    static Read<ProjectSchema> read(const Value& value) { return persist::read_schema_record(value); }
    static void write(Writer& w, const ProjectSchema& schema) { write_stored(w, schema); }
};

struct TemplateIdCodec {
    static Read<std::uint64_t> read(const Value& value) {
        auto id = json::read_integer<std::uint64_t>(value);
        if (id) raise_id_counter(IdCounterKind::Template, *id);
        return id;
    }
    static void write(Writer& w, std::uint64_t id) { w.unsigned_integer(id); }
};

const json::Field<Template> kTemplateFields[] = {
    json::field<&Template::schema, SchemaRecordCodec>("schema"),
    json::field<&Template::id, TemplateIdCodec>("id"),
    json::field<&Template::meta>("meta"),
    json::field<&Template::project>("project"),
};
const json::Record<Template> kTemplate{"Template", kTemplateFields};

}  // namespace

std::string_view to_string(TemplateCategory category) noexcept {
    return kCategoryVariants[static_cast<std::size_t>(category)].name;
}

Read<TemplateCategory> read_stored(const Value& value, json::Tag<TemplateCategory>) {
    return CategoryCodec::read(value);
}
void write_stored(Writer& w, TemplateCategory category) { CategoryCodec::write(w, category); }

Read<TemplateMeta> read_stored(const Value& value, json::Tag<TemplateMeta>) { return json::read_record(value, kMeta); }
void write_stored(Writer& w, const TemplateMeta& meta) { json::write_record(w, meta, kMeta); }

Read<Template> read_stored(const Value& value, json::Tag<Template>) { return json::read_record(value, kTemplate); }
void write_stored(Writer& w, const Template& record) { persist::write_template_with_schema(w, record, record.schema); }

namespace persist {

void write_template_with_schema(Writer& w, const Template& record, const ProjectSchema& schema) {
    w.begin_object();
    w.key(kTemplateFields[0].name);
    SchemaRecordCodec::write(w, schema);
    for (std::size_t i = 1; i < std::size(kTemplateFields); ++i) {
        w.key(kTemplateFields[i].name);
        kTemplateFields[i].write(w, record);
    }
    w.end_object();
}

}  // namespace persist

}  // namespace morvane::models
