#pragma once
// TRY(expr): evaluates a std::expected; on error returns its error from the enclosing
// function, otherwise yields the value (nothing for expected<void>). The one propagation
// idiom of the code base, on a GNU statement expression.
#include <expected>
#include <utility>

#define TRY(expression)                                                                             \
    ({                                                                                              \
        auto&& try_result_ = (expression);                                                          \
        if (!try_result_.has_value()) return std::unexpected(std::move(try_result_).error());       \
        *std::move(try_result_);                                                                    \
    })
