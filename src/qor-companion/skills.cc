#include "qor-companion/internal/skills.h"

#include <algorithm>

#include "qor-platform/platform.h"
#include "qor-sanitize/sanitize.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

constexpr std::size_t MAX_NAME_BYTES = 64;

bool is_id_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '_' || c == '-';
}

bool is_reference_char(char c) { return is_id_char(c) || c == '.'; }

ErrorMessage skill_not_found(std::string_view id) {
  return {"skill not found: " + std::string(id)};
}

ErrorMessage reference_not_found(std::string_view name) {
  return {"reference not found: " + std::string(name)};
}

// Which skill and reference the operator asked for.
struct SkillChoice {
  std::string id;
  std::optional<std::string> reference;
  RedactionProfile profile;
};

// The reference that `load` finds for the name asked for; none when no
// reference was asked for.
template <typename Load>
OrError<std::optional<SkillReference>> load_reference_if_asked(
    const std::optional<std::string>& name, Load load) {
  if (!name) return std::nullopt;
  return load(*name).transform(
      [](SkillReference reference) { return std::optional(std::move(reference)); });
}

// The vetted text of the document at `path`; nothing when the path is not a
// regular file, which the caller reports as the skill or reference not
// found.
OrError<std::optional<std::string>> read_skill_document(const PlatformPath& path,
                                                         RedactionProfile profile) {
  return read_regular_file_prefix(path, SKILL_FILE_LIMIT + 1)
      .and_then([profile](std::optional<std::string> bytes)
                    -> OrError<std::optional<std::string>> {
        if (!bytes) return std::nullopt;
        return internal::decode_skill_text(*bytes, profile).transform(
            [](std::string text) { return std::optional(std::move(text)); });
      });
}

OrError<ActiveSkill> load_embedded(const SkillChoice& choice) {
  if (choice.id != EMBEDDED_SKILL_ID) return skill_not_found(choice.id);
  auto reference = load_reference_if_asked(choice.reference, [&](const std::string& name) {
    return internal::embedded_reference(name, choice.profile);
  });
  if (!reference) return std::move(reference).error();
  return internal::decode_skill_text(EMBEDDED_SKILL_DOCUMENT, choice.profile).transform([&](std::string body) {
    return ActiveSkill{choice.id, std::move(body), *std::move(reference)};
  });
}

OrError<SkillReference> load_directory_reference(const PlatformPath& skill_dir,
                                                 const std::string& name,
                                                 RedactionProfile profile) {
  if (auto valid = internal::validate_reference_name(name); !valid) {
    return std::move(valid).error();
  }
  PlatformPath path = join_path(join_path(skill_dir, "references"), name);
  return read_skill_document(path, profile)
      .and_then([&name](std::optional<std::string> text) -> OrError<SkillReference> {
        if (!text) return reference_not_found(name);
        return SkillReference{name, *std::move(text)};
      });
}

OrError<ActiveSkill> load_from_directory(const PlatformPath& skills_dir,
                                         const SkillChoice& choice) {
  PlatformPath skill_dir = join_path(skills_dir, choice.id);
  PlatformPath document = join_path(skill_dir, "SKILL.md");
  auto body = read_skill_document(document, choice.profile);
  if (!body) return std::move(body).error();
  if (!*body) return skill_not_found(choice.id);
  auto reference = load_reference_if_asked(choice.reference, [&](const std::string& name) {
    return load_directory_reference(skill_dir, name, choice.profile);
  });
  if (!reference) return std::move(reference).error();
  return ActiveSkill{choice.id, **std::move(body), *std::move(reference)};
}

}  // namespace

OrError<std::optional<ActiveSkill>> load_active_skill(const Settings& settings) {
  if (!settings.skill) return std::nullopt;
  SkillChoice choice{std::string(trim_white_space(*settings.skill)), settings.skill_reference,
                     settings.redaction_profile};
  if (choice.id.empty()) return std::nullopt;
  if (auto valid = internal::validate_skill_id(choice.id); !valid) {
    return std::move(valid).error();
  }
  OrError<ActiveSkill> skill = settings.skills_dir
                                   ? load_from_directory(PlatformPath(*settings.skills_dir), choice)
                                   : load_embedded(choice);
  return std::move(skill).transform(
      [](ActiveSkill active) { return std::optional(std::move(active)); });
}

namespace internal {

OrError<void> validate_skill_id(std::string_view id) {
  if (!id.empty() && id.size() <= MAX_NAME_BYTES &&
      std::all_of(id.begin(), id.end(), is_id_char)) {
    return {};
  }
  return ErrorMessage{"skill id must be [A-Za-z0-9_-]{1,64}"};
}

OrError<void> validate_reference_name(std::string_view name) {
  if (!name.empty() && name.size() <= MAX_NAME_BYTES &&
      std::all_of(name.begin(), name.end(), is_reference_char) &&
      name.find("..") == std::string_view::npos) {
    return {};
  }
  return ErrorMessage{"reference name invalid"};
}

OrError<SkillReference> embedded_reference(std::string_view name, RedactionProfile profile) {
  if (auto valid = validate_reference_name(name); !valid) return std::move(valid).error();
  auto row = std::find_if(EMBEDDED_REFERENCES.begin(), EMBEDDED_REFERENCES.end(),
                          [name](const EmbeddedReference& r) { return r.name == name; });
  if (row == EMBEDDED_REFERENCES.end()) return reference_not_found(name);
  return decode_skill_text(row->text, profile).transform(
      [name](std::string text) { return SkillReference{std::string(name), std::move(text)}; });
}

OrError<std::string> read_skill_file(const PlatformPath& path,
                                     RedactionProfile profile) {
  return read_skill_document(path, profile)
      .and_then([](std::optional<std::string> text) -> OrError<std::string> {
        if (!text) return ErrorMessage{"not a regular file"};
        return *std::move(text);
      });
}

OrError<std::string> decode_skill_text(std::string_view bytes, RedactionProfile profile) {
  if (bytes.size() > SKILL_FILE_LIMIT) {
    return ErrorMessage{"skill file exceeds " + std::to_string(SKILL_FILE_LIMIT) + " bytes"};
  }
  if (!is_valid_utf8(bytes)) return ErrorMessage{"skill file is not utf-8"};
  return sanitize(bytes, SKILL_FILE_LIMIT, profile);
}

}  // namespace internal
}  // namespace qor
