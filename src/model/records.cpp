/*
 * An Auth counts as default only when every field is untouched, leftover credentials included.
 */
#include "model/records.hpp"

namespace larkspan {

bool is_default(const Auth& auth) {
    return auth.kind == AuthKind::None && auth.username.empty() && auth.password.empty() &&
           auth.token.empty() && auth.key.empty() && auth.value.empty() && !auth.in_query;
}

} // namespace larkspan
