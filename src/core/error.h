#pragma once

#include <stdexcept>
#include <string>

namespace mirtal {

// Every failure a handler can meet; its text is what the error box shows.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace mirtal
