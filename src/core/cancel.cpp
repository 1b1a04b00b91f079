/*
 * Keeps one flag pointer per thread, which scopes save and restore and the checks read.
 */
#include "core/cancel.hpp"

namespace zenip::cancel {
namespace {

thread_local const std::atomic<bool>* current_flag = nullptr;

}  // namespace

Cancelled::Cancelled() : Error("the caller has gone") {}

Scope::Scope(const std::atomic<bool>* flag) noexcept : outer_(current_flag) { current_flag = flag; }

// Scopes must therefore end in reverse order, on the thread that made them.
Scope::~Scope() { current_flag = outer_; }

bool requested() noexcept { return current_flag != nullptr && current_flag->load(std::memory_order_relaxed); }

const std::atomic<bool>* flag() noexcept { return current_flag; }

void stop_if_cancelled() {
  if (requested()) throw Cancelled();
}

}  // namespace zenip::cancel
