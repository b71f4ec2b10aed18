#include "ui/app.hpp"

namespace larkspan::ui {

int run_application(int, char**) { return 0; }

} // namespace larkspan::ui
