#pragma once
// A single-thread access guard for the state of a window: several readers or one writer, never
// both. A conflict means a handler ran while another operation was changing the state, a fault of
// the program, and stops it.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace larkspan::ui {

template <class T> class AccessGuarded {
  public:
    // `what` names the state in the fatal message; a literal, it outlives the guard.
    explicit AccessGuarded(std::string_view what) : what_(what) {}
    AccessGuarded(const AccessGuarded&) = delete;
    AccessGuarded& operator=(const AccessGuarded&) = delete;

    class Reader {
      public:
        explicit Reader(const AccessGuarded& owner) : owner_(&owner) {
            if (owner_->writing_) owner_->conflict();
            ++owner_->readers_;
        }
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        ~Reader() { --owner_->readers_; }
        const T& operator*() const { return owner_->value_; }
        const T* operator->() const { return &owner_->value_; }

      private:
        const AccessGuarded* owner_;
    };
    class Writer {
      public:
        explicit Writer(AccessGuarded& owner) : owner_(&owner) {
            if (owner_->writing_ || owner_->readers_ > 0) owner_->conflict();
            owner_->writing_ = true;
        }
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;
        ~Writer() { owner_->writing_ = false; }
        T& operator*() const { return owner_->value_; }
        T* operator->() const { return &owner_->value_; }

      private:
        AccessGuarded* owner_;
    };

    [[nodiscard]] Reader read() const { return Reader(*this); }
    [[nodiscard]] Writer write() { return Writer(*this); }

  private:
    [[noreturn]] void conflict() const {
        std::fprintf(stderr, "%.*s used while it is being changed\n", static_cast<int>(what_.size()),
                     what_.data());
        std::abort();
    }
    std::string_view what_;
    T value_{};
    mutable int readers_ = 0;
    mutable bool writing_ = false;
};

} // namespace larkspan::ui
