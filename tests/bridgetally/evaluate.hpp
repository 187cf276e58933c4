#pragma once

#include <string_view>

#include "python_bridge.hpp"

// The value of a Python expression.
inline py_ref evaluate(std::string_view expression) {
  const py_ref builtins = import_module("builtins");
  const py_ref globals = builtins.__getattr__("dict").__call__();
  return builtins.__getattr__("eval").__call__(python_runtime::toPython(expression), globals);
}
