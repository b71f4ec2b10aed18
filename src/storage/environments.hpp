#pragma once
// Environments: named sets of variables that requests refer to as {{name}}, kept in
// environments.json in the data folder. Secret values are stored protected like the auth fields.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/variables.hpp"

namespace larkspan {

// Variable (model/variables.hpp): its value is protected on disk when `secret`.

struct Environment {
    std::string name;
    std::vector<Variable> variables;
    bool operator==(const Environment&) const = default;
};

struct Environments {
    std::vector<Environment> list;
    std::optional<std::string> active; // the name of the environment in use; none when absent
    bool operator==(const Environments&) const = default;
};

// data_dir() / "environments.json".
[[nodiscard]] std::filesystem::path environments_path();

// The file's form: an indented object {"active": name or null, "environments": [...]}, each
// environment {"name", "variables": [{"name", "value", "enabled", "secret"}]}. Reading skips
// unknown keys at every level; "name" is required, every other key has its default.
[[nodiscard]] std::expected<std::string, std::string> environments_to_json(const Environments& environments);
[[nodiscard]] std::expected<Environments, std::string> environments_from_json(std::string_view text);

// No file (or white space only): no environments. A damaged file is an error with its path.
[[nodiscard]] std::expected<Environments, std::string> load_environments();
// Replaces the file whole.
[[nodiscard]] std::expected<void, std::string> save_environments(const Environments& environments);
// Reads, changes and replaces under one hold of the lock, so two processes' changes both stay. A
// damaged file is not written over.
[[nodiscard]] std::expected<void, std::string>
update_environments(const std::function<void(Environments&)>& change);

} // namespace larkspan
