#include "ui/request_page.hpp"

namespace larkspan::ui {

AuthKind auth_kind_at(std::int32_t index) {
    if (index < 0) index = 0;
    if (index >= static_cast<std::int32_t>(AUTH_KINDS.size())) return AuthKind::None;
    return AUTH_KINDS[static_cast<std::size_t>(index)].kind;
}

std::string request_page_markup() { return {}; }

platform::Result<std::shared_ptr<RequestTab>> create_request_page(const RequestTab*) {
    return std::unexpected(platform::Failure{platform::E_FAIL_CODE, "not built yet"});
}

platform::Result<void> show_auth_panel(const RequestTab&) { return {}; }

} // namespace larkspan::ui
