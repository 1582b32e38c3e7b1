#pragma once

#include <cstddef>

namespace mirtal {

// The object of a window that is built at its first use rather than at start-up.
// Start-up arms it; the first access then creates the window, once, and every later
// access finds the same window. Until armed (and again once disarmed) it holds what
// was assigned to it, as a plain pointer would, so tests can also set it themselves.
template <class T>
class OnDemand {
 public:
  OnDemand() = default;
  OnDemand(const OnDemand&) = delete;
  OnDemand& operator=(const OnDemand&) = delete;

  OnDemand& operator=(T* window) {
    window_ = window;
    armed_ = false;
    return *this;
  }

  // Lets the first access create the window, unless one is there already.
  void Arm() { armed_ = window_ == nullptr; }
  // Later accesses no longer create it; what was created stays.
  void Disarm() { armed_ = false; }

  T* get() {
    if (!window_ && armed_) {
      armed_ = false;
      window_ = new T;
    }
    return window_;
  }
  T* operator->() { return get(); }
  T& operator*() { return *get(); }
  operator T*() { return get(); }

  // Comparing with no window asks whether one was created, and creates none.
  friend bool operator==(const OnDemand& w, std::nullptr_t) { return w.window_ == nullptr; }

 private:
  T* window_ = nullptr;
  bool armed_ = false;
};

}  // namespace mirtal
