#include <Python.h>

#include "printing.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <limits>
#include <tuple>

#include "evaluate.hpp"
#include "support/streams.hpp"

namespace {

std::error_code print_to(const Descriptor& stream, std::initializer_list<_Printable> items) {
  const RedirectedOutput redirected{stream};
  return print(items);
}

std::string printed(std::initializer_list<_Printable> items) {
  const Descriptor file = file_holding("");
  EXPECT_FALSE(print_to(file, items));
  return contents(file);
}

std::ptrdiff_t open_descriptors() {
  return std::distance(std::filesystem::directory_iterator{"/proc/self/fd"}, {});
}

TEST(Print, JoinsItemsWithOneBlank) {
  using limits = std::numeric_limits<std::int64_t>;
  EXPECT_EQ(printed({}), "\n");
  EXPECT_EQ(printed({"100%s %n"}), "100%s %n\n");
  EXPECT_EQ(printed({"", "error:", std::string{}}), " error: \n");
  EXPECT_EQ(printed({"of ", std::string_view{"78"}.substr(0, 1), " is"}), "of  7  is\n");
  EXPECT_EQ(printed({limits::min(), limits::max()}), "-9223372036854775808 9223372036854775807\n");
}

TEST(Print, WritesAtTheEndOfARegularFile) {
  const Descriptor file = file_holding("kept\n");
  {
    const RedirectedOutput redirected{file};
    std::ignore = print("added");
  }
  EXPECT_EQ(contents(file), "kept\nadded\n");
}

TEST(Print, WritesPieceByPieceAndGoesOnAfterALostOne) {
  // A write of up to PIPE_BUF bytes goes into a pipe whole or not at all. This pipe is left with
  // room for every piece but the long one.
  std::array<int, 2> ends{};
  checked(pipe2(ends.data(), O_NONBLOCK));
  const Descriptor reader{ends[0]};
  const Descriptor writer{ends[1]};
  std::string buffer(static_cast<std::size_t>(checked(fcntl(ends[1], F_GETPIPE_SZ))) - 20, '.');
  checked(write(writer.fd(), buffer.data(), buffer.size()));

  EXPECT_EQ(print_to(writer, {"first", std::string(30, 'x'), "last"}).value(), EAGAIN);

  checked(read(reader.fd(), buffer.data(), buffer.size()));
  buffer.resize(static_cast<std::size_t>(checked(read(reader.fd(), buffer.data(), 20))));
  EXPECT_EQ(buffer, "first  last\n");
}

TEST(Print, SaysWhyOutputWasLostAndKeepsNoDescriptor) {
  std::signal(SIGPIPE, SIG_IGN);
  const struct {
    Descriptor out;
    int error_number;
  } cases[] = {
      {file_holding(""), 0},        {pipe_without_reader(), 0}, {full_device(), ENOSPC},
      {read_only_stream(), EINVAL}, {closed_stream(), EBADF},
  };
  const std::ptrdiff_t open_before = open_descriptors();
  for (const auto& [out, error_number] : cases) {
    EXPECT_EQ(print_to(out, {"two", "items"}).value(), error_number);
    EXPECT_EQ(open_descriptors(), open_before);
  }
}

TEST(ToString, GivesTheObjectsOwnText) {
  EXPECT_EQ(to_string(py_ref{-3}), "-3");
  EXPECT_EQ(to_string(evaluate("0.000005")), "5e-06");
  EXPECT_EQ(to_string(evaluate("'é\\0cut'")), "é");
}

TEST(ToString, FallsBackOnAnyFailureAndLeavesNoErrorPending) {
  const std::string fallback = "No string method found on the python object.";
  const py_ref objects[] = {
      py_ref{},
      evaluate("type('Hidden', (), {'__getattribute__': lambda self, name: 1 / 0})()"),
      evaluate("type('Raises', (), {'__str__': lambda self: 1 / 0})()"),
      evaluate("type('NotText', (), {'__str__': lambda self: 7})()"),
      evaluate("'\\ud800'"),
  };
  for (const py_ref& object : objects) {
    EXPECT_EQ(to_string(object), fallback);
    EXPECT_EQ(PyErr_Occurred(), nullptr);
  }

  const py_ref printable{7};
  PyErr_SetString(PyExc_ValueError, "left by an earlier operation");
  EXPECT_EQ(to_string(printable), fallback);
  EXPECT_EQ(PyErr_Occurred(), nullptr);
}

}  // namespace
