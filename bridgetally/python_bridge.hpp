// The program's only way into the embedded interpreter. For use from one thread.
//
// import_module, __getattr__ and __call__ are the tested operations: they throw a Python error,
// their own or one that was already pending, as a bridge_error and leave none pending. Where
// another operation leaves its error pending, a tested one must come next to report it. An empty
// py_ref never reaches CPython: using one in place of an object throws.

#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <utility>

// Declared here so that no caller needs Python.h.
using PyObject = struct _object;

// A failed bridge operation. The message is UTF-8 and may be empty.
class bridge_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Owns one counted reference to a Python object, or is empty.
class py_ref {
 public:
  py_ref() = default;
  explicit py_ref(std::int64_t value);

  // Takes over a reference that CPython returned as new; null gives an empty py_ref.
  static py_ref adopt(PyObject* object) noexcept;

  py_ref(const py_ref& other) noexcept;
  py_ref(py_ref&& other) noexcept;
  py_ref& operator=(py_ref other) noexcept;
  ~py_ref();

  explicit operator bool() const noexcept { return object_ != nullptr; }

  // The object, borrowed and never null.
  [[nodiscard]] PyObject* get() const;

  [[nodiscard]] py_ref __getattr__(const char* name) const;

  // NOLINTNEXTLINE(misc-no-recursion): the text of an error is itself obtained by a call.
  [[nodiscard]] py_ref __call__(const std::same_as<py_ref> auto&... arguments) const {
    return call({arguments.get()...});
  }

  // Gives an empty result if the method raises, and throws the empty message if there is no such
  // method. Either way the Python error stays pending.
  [[nodiscard]] py_ref _call_single_arg_method(const char* name, const py_ref& argument) const;

  // The same, with the result taking this object's place. A missing method changes nothing.
  void _call_single_arg_inplace_method(const char* name, const py_ref& argument);

  // Gives -1, with an error pending, for an integer that does not fit.
  [[nodiscard]] std::int64_t __index__() const;

 private:
  [[nodiscard]] py_ref call(std::initializer_list<PyObject*> arguments) const;

  PyObject* object_ = nullptr;
};

// Moves a reference into a temporary, so that it is released at the end of the statement.
[[nodiscard]] inline py_ref last_use(py_ref& ref) { return std::move(ref); }

[[nodiscard]] py_ref import_module(const char* name);

// The process's one interpreter. The library is bound by the linker, and keeps all of the state.
namespace python_runtime {

// Starts the interpreter unless it is running, or throws. The first bridge operation calls this.
// From then on SIGPIPE is ignored; SIGINT stays as it was.
void _init_global();

// Shuts the interpreter down. Every py_ref must have been released, and no operation may follow.
void _destroy_global();

// A Python text; empty, with an error pending, if the bytes are not UTF-8.
[[nodiscard]] py_ref toPython(std::string_view bytes);

// The UTF-8 bytes of a Python text up to the first NUL, valid while `text` is held. Throws if the
// object has none, leaving no error pending.
[[nodiscard]] std::string_view PyUnicode_AsUTF8AndSize(const py_ref& text);

// Clears the pending Python error, if there is one, and throws its text.
void throw_python_exception_if_error_state();

}  // namespace python_runtime
