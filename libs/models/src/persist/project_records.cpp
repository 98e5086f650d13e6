#include "morvane/models/persist/project_records.hpp"

#include "morvane/models/id_counters.hpp"

namespace morvane::models {

namespace json = core::json;
using json::Presence;
using json::Read;
using json::ReadError;
using json::Value;
using json::Writer;

namespace {

constexpr Presence kDefaulted = Presence::Defaulted;

const json::Field<ProjectSchema> kSchemaFields[] = {
    json::field<&ProjectSchema::version>("version"),
    json::field<&ProjectSchema::kind>("kind"),
    json::field<&ProjectSchema::extensions>("extensions", kDefaulted,
                                            json::omit_when_empty<&ProjectSchema::extensions>),
};
const json::Record<ProjectSchema> kSchema{"ProjectSchema", kSchemaFields};

const json::Field<ProjectMetadata> kMetadataFields[] = {
    json::field<&ProjectMetadata::description>("description", kDefaulted,
                                               json::omit_when_empty<&ProjectMetadata::description>),
    json::field<&ProjectMetadata::author>("author", kDefaulted, json::omit_when_absent<&ProjectMetadata::author>),
    json::field<&ProjectMetadata::agent_rules>("agent_rules", kDefaulted,
                                               json::omit_when_empty<&ProjectMetadata::agent_rules>),
};
const json::Record<ProjectMetadata> kMetadata{"ProjectMetadata", kMetadataFields};

struct ProjectIdCodec {
    static Read<std::uint64_t> read(const Value& value) {
        auto id = json::read_integer<std::uint64_t>(value);
        if (id) raise_id_counter(IdCounterKind::Project, *id);
        return id;
    }
    static void write(Writer& w, std::uint64_t id) { w.unsigned_integer(id); }
};

const json::Field<Project> kProjectFields[] = {
    json::field<&Project::schema>("schema", Presence::Required, nullptr, "schema_version"),
    json::field<&Project::id, ProjectIdCodec>("id"),
    json::field<&Project::name>("name"),
    json::field<&Project::metadata>("metadata"),
    json::field<&Project::media_pool, persist::IdMapCodec<MediaId, MediaSource>>("media"),
    json::field<&Project::timeline>("timeline"),
};
const json::Record<Project> kProject{"Project", kProjectFields};

}  // namespace

Read<ProjectSchema> read_stored(const Value& value, json::Tag<ProjectSchema>) {
    if (value.is_object() || value.is_array()) {
        if (auto record = json::read_record(value, kSchema)) return record;
    }
    if (auto version = json::read_integer<std::uint32_t>(value)) {
        return ProjectSchema{*version, "morvane.project", {}};
    }
    return std::unexpected(ReadError::untagged("Repr"));
}
void write_stored(Writer& w, const ProjectSchema& schema) { json::write_record(w, schema, kSchema); }

Read<ProjectMetadata> read_stored(const Value& value, json::Tag<ProjectMetadata>) {
    return json::read_record(value, kMetadata);
}
void write_stored(Writer& w, const ProjectMetadata& metadata) { json::write_record(w, metadata, kMetadata); }

Read<Project> read_stored(const Value& value, json::Tag<Project>) { return json::read_record(value, kProject); }
void write_stored(Writer& w, const Project& project) { persist::write_project_with_schema(w, project, project.schema); }

namespace persist {

Read<ProjectSchema> read_schema_record(const Value& value) { return json::read_record(value, kSchema); }

void write_project_with_schema(Writer& w, const Project& project, const ProjectSchema& schema) {
    w.begin_object();
    w.key(kProjectFields[0].name);
    write_stored(w, schema);
    for (std::size_t i = 1; i < std::size(kProjectFields); ++i) {
        w.key(kProjectFields[i].name);
        kProjectFields[i].write(w, project);
    }
    w.end_object();
}

}  // namespace persist

}  // namespace morvane::models
