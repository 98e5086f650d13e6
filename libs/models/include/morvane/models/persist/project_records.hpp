// The stored form of the project document: its schema record, its metadata and the document
// itself with its media pool and timeline. Reading the project id raises the project counter.
#pragma once

#include "morvane/core/json_record.hpp"
#include "morvane/models/persist/media_records.hpp"
#include "morvane/models/persist/timeline_records.hpp"
#include "morvane/models/project.hpp"
#include "morvane/models/project_schema.hpp"

namespace morvane::models {

// The schema as a project document holds it: the record (an object, or an array of version,
// kind and optionally extensions), else a bare unsigned 32-bit version meaning kind
// "morvane.project". When neither reads, the one untagged text of the schema is the error.
core::json::Read<ProjectSchema> read_stored(const core::json::Value& value, core::json::Tag<ProjectSchema>);
void write_stored(core::json::Writer& w, const ProjectSchema& schema);

core::json::Read<ProjectMetadata> read_stored(const core::json::Value& value, core::json::Tag<ProjectMetadata>);
void write_stored(core::json::Writer& w, const ProjectMetadata& metadata);

// "schema_version" is a second spelling of "schema"; a document holding both is refused.
core::json::Read<Project> read_stored(const core::json::Value& value, core::json::Tag<Project>);
void write_stored(core::json::Writer& w, const Project& project);

namespace persist {

// The schema record alone, without the bare-version form (the schema of a template document).
core::json::Read<ProjectSchema> read_schema_record(const core::json::Value& value);

// The project as written, but with `schema` in place of the project's own schema record.
void write_project_with_schema(core::json::Writer& w, const Project& project, const ProjectSchema& schema);

}  // namespace persist

}  // namespace morvane::models
