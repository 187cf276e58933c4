#pragma once

#include <exception>
#include <string>
#include <string_view>

// A failed call of the operating system. what() reads "location: kind (description)".
struct os_call_error : std::exception {
  os_call_error(std::string_view failed_call, int number);

  [[nodiscard]] const char* what() const noexcept override { return message.c_str(); }

  std::string location;
  int error_number;
  std::string kind;
  std::string description;
  std::string message;
};
