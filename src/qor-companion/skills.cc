#include "qor-companion/skills.h"

#include <algorithm>
#include <variant>

#include "qor-companion/platform.h"
#include "qor-companion/unicode_text.h"
#include "qor-sanitize/sanitize.h"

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
};

OrError<ActiveSkill> load_embedded(const SkillChoice& choice) {
  if (choice.id != EMBEDDED_SKILL_ID) return skill_not_found(choice.id);
  std::optional<SkillReference> reference;
  if (choice.reference) {
    auto found = embedded_reference(*choice.reference);
    if (auto* error = std::get_if<ErrorMessage>(&found)) return std::move(*error);
    reference = std::move(std::get<SkillReference>(found));
  }
  if (!is_valid_utf8(EMBEDDED_SKILL_DOCUMENT)) return ErrorMessage{"skill file is not utf-8"};
  return ActiveSkill{choice.id, sanitize(EMBEDDED_SKILL_DOCUMENT, SKILL_FILE_LIMIT),
                     std::move(reference)};
}

OrError<SkillReference> load_directory_reference(const std::filesystem::path& skill_dir,
                                                 const std::string& name) {
  if (auto error = validate_reference_name(name)) return std::move(*error);
  std::filesystem::path path = skill_dir / "references" / name;
  if (!regular_file_exists(path)) return reference_not_found(name);
  auto text = read_skill_file(path);
  if (auto* error = std::get_if<ErrorMessage>(&text)) return std::move(*error);
  return SkillReference{name, std::move(std::get<std::string>(text))};
}

OrError<ActiveSkill> load_from_directory(const std::filesystem::path& skills_dir,
                                         const SkillChoice& choice) {
  std::filesystem::path skill_dir = skills_dir / choice.id;
  std::filesystem::path document = skill_dir / "SKILL.md";
  if (!regular_file_exists(document)) return skill_not_found(choice.id);
  auto body = read_skill_file(document);
  if (auto* error = std::get_if<ErrorMessage>(&body)) return std::move(*error);
  std::optional<SkillReference> reference;
  if (choice.reference) {
    auto found = load_directory_reference(skill_dir, *choice.reference);
    if (auto* error = std::get_if<ErrorMessage>(&found)) return std::move(*error);
    reference = std::move(std::get<SkillReference>(found));
  }
  return ActiveSkill{choice.id, std::move(std::get<std::string>(body)),
                     std::move(reference)};
}

}  // namespace

OrError<std::optional<ActiveSkill>> load_active_skill() {
  std::optional<std::string> requested = env_text("QOR_COMPANION_SKILL");
  if (!requested) return std::nullopt;
  SkillChoice choice{std::string(trim_white_space(*requested)),
                     env_text("QOR_COMPANION_SKILL_REF")};
  if (choice.id.empty()) return std::nullopt;
  std::optional<std::string> skills_dir = env_raw("QOR_SKILLS");
  if (auto error = validate_skill_id(choice.id)) return std::move(*error);

  OrError<ActiveSkill> skill = skills_dir ? load_from_directory(*skills_dir, choice)
                                          : load_embedded(choice);
  if (auto* error = std::get_if<ErrorMessage>(&skill)) return std::move(*error);
  return std::optional<ActiveSkill>(std::move(std::get<ActiveSkill>(skill)));
}

std::optional<ErrorMessage> validate_skill_id(std::string_view id) {
  if (!id.empty() && id.size() <= MAX_NAME_BYTES &&
      std::all_of(id.begin(), id.end(), is_id_char)) {
    return std::nullopt;
  }
  return ErrorMessage{"skill id must be [A-Za-z0-9_-]{1,64}"};
}

std::optional<ErrorMessage> validate_reference_name(std::string_view name) {
  if (!name.empty() && name.size() <= MAX_NAME_BYTES &&
      std::all_of(name.begin(), name.end(), is_reference_char) &&
      name.find("..") == std::string_view::npos) {
    return std::nullopt;
  }
  return ErrorMessage{"reference name invalid"};
}

OrError<SkillReference> embedded_reference(std::string_view name) {
  if (auto error = validate_reference_name(name)) return std::move(*error);
  auto row = std::find_if(EMBEDDED_REFERENCES.begin(), EMBEDDED_REFERENCES.end(),
                          [name](const EmbeddedReference& r) { return r.name == name; });
  if (row == EMBEDDED_REFERENCES.end()) return reference_not_found(name);
  auto text = decode_skill_text(row->text);
  if (auto* error = std::get_if<ErrorMessage>(&text)) return std::move(*error);
  return SkillReference{std::string(name), std::move(std::get<std::string>(text))};
}

OrError<std::string> read_skill_file(const std::filesystem::path& path) {
  auto bytes = read_regular_file_prefix(path, SKILL_FILE_LIMIT + 1);
  if (auto* error = std::get_if<ErrorMessage>(&bytes)) return std::move(*error);
  auto& content = std::get<std::optional<std::string>>(bytes);
  if (!content) return ErrorMessage{"not a regular file"};
  return decode_skill_text(*content);
}

OrError<std::string> decode_skill_text(std::string_view bytes) {
  if (bytes.size() > SKILL_FILE_LIMIT) {
    return ErrorMessage{"skill file exceeds " + std::to_string(SKILL_FILE_LIMIT) + " bytes"};
  }
  if (!is_valid_utf8(bytes)) return ErrorMessage{"skill file is not utf-8"};
  return sanitize(bytes, SKILL_FILE_LIMIT);
}

}  // namespace qor
