// The stored form of a template document: the template's own schema record, its id, its gallery
// metadata with the category, and the whole project it reproduces. Reading the template id raises
// the template counter; the project inside raises its own counters.
#pragma once

#include "morvane/core/json_record.hpp"
#include "morvane/models/persist/project_records.hpp"
#include "morvane/models/template.hpp"

namespace morvane::models {

// A bare lower-case name, or a single-key object naming it with a null value.
core::json::Read<TemplateCategory> read_stored(const core::json::Value& value, core::json::Tag<TemplateCategory>);
void write_stored(core::json::Writer& w, TemplateCategory category);

// Only "name" is required; an absent author, cover and description and an empty tag list are
// left out when written.
core::json::Read<TemplateMeta> read_stored(const core::json::Value& value, core::json::Tag<TemplateMeta>);
void write_stored(core::json::Writer& w, const TemplateMeta& meta);

// "schema" (the record form only: no bare version, no "schema_version"), "id", "meta" and
// "project", all required.
core::json::Read<Template> read_stored(const core::json::Value& value, core::json::Tag<Template>);
void write_stored(core::json::Writer& w, const Template& record);

namespace persist {

// The template as written, but with `schema` in place of its own schema record.
void write_template_with_schema(core::json::Writer& w, const Template& record, const ProjectSchema& schema);

}  // namespace persist

}  // namespace morvane::models
