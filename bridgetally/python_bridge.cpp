#include <Python.h>  // First, as it sets the feature macros of the system headers.

#include "python_bridge.hpp"

#include <dlfcn.h>

#include <csignal>
#include <string>
#include <utility>

using python_runtime::throw_python_exception_if_error_state;

namespace {

// The file that the loader took Python from, which need not be the one that was linked. A static
// Python gives the program itself. The version text serves as an address within that file.
const char* loaded_library() {
  Dl_info info{};
  return dladdr(Py_GetVersion(), &info) != 0 ? info.dli_fname : nullptr;
}

PyStatus start_interpreter() {
  PyConfig config;
  PyConfig_InitPythonConfig(&config);
  // The interpreter seeks its standard modules upwards from the program that it believes itself to
  // be: by default the first python3 on PATH, whose modules may not fit the library loaded here.
  // From the library's own path the search finds those that were installed with it.
  PyStatus status = PyConfig_SetBytesString(&config, &config.program_name, loaded_library());
  if (PyStatus_Exception(status) == 0) status = Py_InitializeFromConfig(&config);
  PyConfig_Clear(&config);
  return status;
}

// NOLINTBEGIN(misc-no-recursion): an error's text is obtained by the very operations that report
// errors, so that a failure on the way is reported in its place.

py_ref tuple_of(std::initializer_list<PyObject*> items) {
  py_ref tuple = py_ref::adopt(PyTuple_New(std::ssize(items)));
  Py_ssize_t position = 0;
  for (PyObject* const item : items) {
    Py_IncRef(item);  // For the tuple to take over.
    PyTuple_SetItem(tuple.get(), position++, item);
  }
  return tuple;
}

py_ref call_object(const py_ref& callable, const py_ref& arguments) {
  return py_ref::adopt(PyObject_CallObject(callable.get(), arguments.get()));
}

py_ref find_method(const py_ref& receiver, const char* name) {
  py_ref method = py_ref::adopt(PyObject_GetAttrString(receiver.get(), name));
  if (!method) throw bridge_error{""};
  return method;
}

// Takes the pending error, and returns the object whose text describes it.
py_ref fetch_error() {
  PyObject* raw_type = nullptr;
  PyObject* raw_value = nullptr;
  PyObject* raw_traceback = nullptr;
  PyErr_Fetch(&raw_type, &raw_value, &raw_traceback);
  const py_ref type = py_ref::adopt(raw_type);
  py_ref value = py_ref::adopt(raw_value);
  const py_ref traceback = py_ref::adopt(raw_traceback);

  // Ctrl-D on a terminal, for one, raises an error that has no value.
  if (!value) return python_runtime::toPython(PyExceptionClass_Name(type.get()));
  return value;
}

}  // namespace

py_ref::py_ref(std::int64_t value) {
  python_runtime::_init_global();
  object_ = PyLong_FromLong(value);
}

py_ref py_ref::adopt(PyObject* object) noexcept {
  py_ref owner;
  owner.object_ = object;
  return owner;
}

py_ref::py_ref(const py_ref& other) noexcept : object_{other.object_} {
  if (object_ != nullptr) Py_IncRef(object_);
}

py_ref::py_ref(py_ref&& other) noexcept : object_{std::exchange(other.object_, nullptr)} {}

py_ref& py_ref::operator=(py_ref other) noexcept {
  std::swap(object_, other.object_);
  return *this;
}

py_ref::~py_ref() {
  if (object_ != nullptr) Py_DecRef(object_);
}

PyObject* py_ref::get() const {
  if (object_ == nullptr) {
    throw_python_exception_if_error_state();  // If one is pending, it says why.
    throw bridge_error{"The reference holds no Python object."};
  }
  return object_;
}

py_ref py_ref::__getattr__(const char* name) const {
  // Each tested operation also tests beforehand, because CPython may clear an error that it finds
  // pending, even in a call that succeeds.
  throw_python_exception_if_error_state();
  py_ref attribute = adopt(PyObject_GetAttrString(get(), name));
  throw_python_exception_if_error_state();
  if (!attribute) throw bridge_error{"Attribute is not found."};
  return attribute;
}

py_ref py_ref::call(std::initializer_list<PyObject*> arguments) const {
  throw_python_exception_if_error_state();
  py_ref result = call_object(*this, tuple_of(arguments));
  throw_python_exception_if_error_state();
  if (!result) {
    throw bridge_error{
        "Call returned null value, indicating failure. Void functions return NoneType."};
  }
  return result;
}

py_ref py_ref::_call_single_arg_method(const char* name, const py_ref& argument) const {
  const py_ref arguments = tuple_of({argument.get()});
  return call_object(find_method(*this, name), arguments);
}

void py_ref::_call_single_arg_inplace_method(const char* name, const py_ref& argument) {
  const py_ref arguments = tuple_of({argument.get()});
  const py_ref method = find_method(*this, name);
  *this = py_ref{};  // The bound method keeps the old object for as long as the call needs it.
  *this = call_object(method, arguments);
}

std::int64_t py_ref::__index__() const { return PyLong_AsLong(get()); }

py_ref import_module(const char* name) {
  throw_python_exception_if_error_state();
  py_ref imported = py_ref::adopt(PyImport_ImportModule(name));
  throw_python_exception_if_error_state();
  return imported;
}

namespace python_runtime {

void _init_global() {
  if (Py_IsInitialized() != 0) return;

  // The interpreter's handler for Ctrl-C only sets a flag, at which no counting loop looks.
  struct sigaction on_interrupt {};
  sigaction(SIGINT, nullptr, &on_interrupt);
  const PyStatus status = start_interpreter();
  sigaction(SIGINT, &on_interrupt, nullptr);

  if (PyStatus_Exception(status) != 0) {
    const std::string reason = status.err_msg != nullptr ? status.err_msg : "it asked to exit";
    throw bridge_error{"The Python interpreter could not start: " + reason};
  }
}

void _destroy_global() { Py_Finalize(); }

py_ref toPython(std::string_view bytes) {
  _init_global();
  return py_ref::adopt(PyUnicode_DecodeUTF8(bytes.data(), std::ssize(bytes), "strict"));
}

std::string_view PyUnicode_AsUTF8AndSize(const py_ref& text) {
  if (const char* const bytes = ::PyUnicode_AsUTF8AndSize(text.get(), nullptr)) return bytes;
  throw_python_exception_if_error_state();
  throw bridge_error{"The object has no UTF-8 text."};
}

void throw_python_exception_if_error_state() {
  _init_global();
  if (PyErr_Occurred() == nullptr) return;

  py_ref str = fetch_error().__getattr__("__str__");
  const py_ref text = last_use(str).__call__();
  const std::string message{PyUnicode_AsUTF8AndSize(text)};
  PyErr_Clear();
  throw bridge_error{message};
}

}  // namespace python_runtime

// NOLINTEND(misc-no-recursion)
