#pragma once
// One (name, value) text pair: a query pair, a request header or a response header.
#include <string>

namespace larkspan {

struct NameValue {
    std::string name;
    std::string value;
    bool operator==(const NameValue&) const = default;
};

} // namespace larkspan
