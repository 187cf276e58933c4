#include <Python.h>

#include "python_bridge.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <tuple>

#include "evaluate.hpp"

namespace {

using python_runtime::throw_python_exception_if_error_state;
using python_runtime::toPython;
using testing::HasSubstr;

using Operation = std::function<void()>;

std::string failure_of(const Operation& operation) {
  try {
    operation();
  } catch (const bridge_error& error) {
    return error.what();
  }
  return "(no failure)";
}

bool error_pending() { return PyErr_Occurred() != nullptr; }
std::string take_pending_error() { return failure_of(throw_python_exception_if_error_state); }
Py_ssize_t references_to(const py_ref& ref) { return Py_REFCNT(ref.get()); }

TEST(PyRef, OwnsExactlyOneReference) {
  const py_ref object = evaluate("object()");
  {
    py_ref copy = object;
    EXPECT_EQ(references_to(object), 2);
    py_ref moved = last_use(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(references_to(object), 2);
    copy = moved;
    EXPECT_EQ(references_to(object), 3);
    moved = py_ref{};
    EXPECT_EQ(references_to(object), 2);
  }
  EXPECT_EQ(references_to(object), 1);
}

TEST(Bridge, KeepsNoReferenceAfterSuccessOrFailure) {
  // A leaked method would show in the receiver's count, and a leaked tuple in the argument's.
  const py_ref receiver = evaluate(R"(type('Receiver', (), {
      'accept': lambda self, argument: argument,
      'refuse': lambda self, argument: 1 / 0})())");
  const py_ref argument = evaluate("object()");

  for (const char* const method : {"accept", "refuse", "missing"}) {
    const Operation operations[] = {
        [&] { std::ignore = receiver.__getattr__(method).__call__(argument); },
        [&] { std::ignore = receiver._call_single_arg_method(method, argument); },
        [&] { py_ref{receiver}._call_single_arg_inplace_method(method, argument); },
    };
    for (const Operation& operation : operations) {
      const std::string failure = failure_of(operation);
      take_pending_error();
      SCOPED_TRACE(testing::Message() << method << ": " << failure);
      EXPECT_EQ(references_to(receiver), 1);
      EXPECT_EQ(references_to(argument), 1);
    }
  }
}

TEST(Bridge, ReleasesTheErrorThatItReports) {
  const py_ref type = evaluate("type('Custom', (Exception,), {})");
  const py_ref value = type.__call__(toPython("why"));
  const Py_ssize_t type_references = references_to(type);

  PyErr_SetObject(type.get(), value.get());
  EXPECT_EQ(take_pending_error(), "why");
  EXPECT_EQ(references_to(type), type_references);
  EXPECT_EQ(references_to(value), 1);
}

TEST(Bridge, PassesArgumentsInOrder) {
  const py_ref show = evaluate("lambda *arguments: repr(arguments)");
  EXPECT_EQ(python_runtime::PyUnicode_AsUTF8AndSize(show.__call__()), "()");
  EXPECT_EQ(python_runtime::PyUnicode_AsUTF8AndSize(show.__call__(py_ref{1}, toPython("é"))),
            "(1, 'é')");
}

TEST(Bridge, ConvertsAllOfTheSigned64BitRange) {
  using limits = std::numeric_limits<std::int64_t>;
  EXPECT_EQ(evaluate("2**63 - 1").__index__(), limits::max());
  EXPECT_EQ(py_ref{limits::min()}.__index__(), limits::min());
  EXPECT_FALSE(error_pending());
}

TEST(Bridge, TestedOperationsThrowTheInterpretersMessage) {
  const struct {
    Operation operation;
    const char* message;
  } cases[] = {
      {[] { std::ignore = import_module("absent"); }, "No module named 'absent'"},
      {[] { std::ignore = py_ref{1}.__getattr__("absent"); },
       "'int' object has no attribute 'absent'"},
      {[] { std::ignore = py_ref{1}.__call__(); }, "'int' object is not callable"},
  };
  for (const auto& [operation, message] : cases) {
    EXPECT_EQ(failure_of(operation), message);
    EXPECT_FALSE(error_pending()) << message;
  }
}

TEST(Bridge, TestedOperationsReportAnErrorThatWasAlreadyPending) {
  const py_ref too_large = evaluate("2**63");
  const py_ref date = import_module("datetime").__getattr__("date");
  const py_ref calls = evaluate("[]");
  const py_ref record_call = calls.__getattr__("append");

  const Operation operations[] = {
      [] { std::ignore = import_module("colorsys"); },
      [&] { std::ignore = date.__getattr__("today"); },
      [&] { std::ignore = date.__getattr__("absent"); },
      [&] { std::ignore = record_call.__call__(date); },
  };
  for (const Operation& operation : operations) {
    EXPECT_EQ(too_large.__index__(), -1);
    EXPECT_THAT(failure_of(operation), HasSubstr("too large"));
    EXPECT_FALSE(error_pending());
  }
  EXPECT_EQ(PyList_Size(calls.get()), 0);
}

TEST(Bridge, MakesAMessageOfEveryError) {
  const struct {
    const char* error;
    const char* message;
  } cases[] = {
      {"ValueError('größer')", "größer"},
      {"ValueError('before\\0after')", "before"},
      {"ValueError()", ""},
      {"type('Mute', (Exception,), {'__str__': lambda self: 1 / 0})()", "division by zero"},
      {"ValueError('\\ud800')",
       "'utf-8' codec can't encode character '\\ud800' in position 0: surrogates not allowed"},
  };
  for (const auto& [error, message] : cases) {
    const py_ref value = evaluate(error);
    PyErr_SetObject(PyExceptionInstance_Class(value.get()), value.get());
    EXPECT_EQ(take_pending_error(), message);
    EXPECT_FALSE(error_pending()) << error;
  }
}

TEST(Bridge, SingleArgumentCallsGiveTheMethodsOwnResult) {
  py_ref number{10};
  EXPECT_EQ(number._call_single_arg_method("__sub__", py_ref{3}).__index__(), 7);
  EXPECT_EQ(number._call_single_arg_method("__sub__", evaluate("0.5")).get(), Py_NotImplemented);
  number._call_single_arg_inplace_method("__add__", number);
  EXPECT_EQ(number.__index__(), 20);
}

TEST(Bridge, AMissingMethodThrowsTheEmptyMessageAndLeavesItsErrorPending) {
  py_ref number{10};
  const Operation operations[] = {
      [&] { std::ignore = number._call_single_arg_method("absent", number); },
      [&] { number._call_single_arg_inplace_method("absent", number); },
  };
  for (const Operation& operation : operations) {
    EXPECT_EQ(failure_of(operation), "");
    EXPECT_THAT(take_pending_error(), HasSubstr("no attribute 'absent'"));
    EXPECT_EQ(number.__index__(), 10);
  }
}

TEST(Bridge, UntestedOperationsGiveNothingAndLeaveTheirErrorPending) {
  py_ref number{10};
  EXPECT_FALSE(number._call_single_arg_method("__truediv__", py_ref{0}));
  EXPECT_EQ(take_pending_error(), "division by zero");

  number._call_single_arg_inplace_method("__truediv__", py_ref{0});
  EXPECT_FALSE(number);
  EXPECT_EQ(take_pending_error(), "division by zero");

  EXPECT_FALSE(toPython("\xff"));
  EXPECT_THAT(take_pending_error(), HasSubstr("can't decode byte 0xff"));
}

TEST(Bridge, AnEmptyReferenceNeverReachesTheInterpreter) {
  const py_ref empty;
  const py_ref function = evaluate("repr");
  const Operation operations[] = {
      [&] { std::ignore = empty.__getattr__("real"); },
      [&] { std::ignore = empty.__call__(); },
      [&] { std::ignore = empty.__index__(); },
      [&] { std::ignore = function.__call__(empty); },
      [&] { std::ignore = empty._call_single_arg_method("__eq__", function); },
      [&] { std::ignore = function._call_single_arg_method("__eq__", empty); },
      [&] { std::ignore = python_runtime::PyUnicode_AsUTF8AndSize(empty); },
  };
  for (const Operation& operation : operations) {
    EXPECT_EQ(failure_of(operation), "The reference holds no Python object.");
  }
}

}  // namespace
