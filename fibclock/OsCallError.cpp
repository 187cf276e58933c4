/*
 * Turns the error number of a failed call into an exception with a readable message. The
 * constructor gets a broad category from kind_of and the detail from strerror, then joins them
 * with the call's name. The text is built once and stored, so what() has only to return a pointer
 * to it.
 */
#include "OsCallError.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

struct error_kind {
  const char* text;
  std::vector<int> error_numbers;
};

const char* kind_of(int error_number) {
  const std::vector<error_kind> kinds = {
      {"already exists", {EEXIST, EISCONN, EALREADY, EINPROGRESS}},
      {"does not exist",
       {ENOENT, ESRCH, ENXIO, ECHILD, ENOMSG, ENODATA, ENONET, ENETUNREACH, ECONNREFUSED, EHOSTDOWN,
        EHOSTUNREACH}},
      {"resource busy", {EBUSY, ETXTBSY, EDEADLK, EADDRINUSE}},
      {"resource exhausted",
       {E2BIG, EAGAIN, ENOMEM, ENFILE, EMFILE, ENOSPC, EMLINK, ENOLCK, ENOSR, EUSERS, EMSGSIZE,
        ENOBUFS, ETOOMANYREFS}},
      {"illegal operation", {ENOTTY, EREMOTE, ESHUTDOWN}},
      {"permission denied", {EPERM, EACCES, EFBIG, EROFS, EDQUOT}},
      {"unsatisfied constraints", {ENOTEMPTY, ESRMNT}},
      {"protocol error", {EPROTO, EPROTOTYPE, EPROTONOSUPPORT}},
      {"invalid argument",
       {ENOEXEC, EBADF, ENOTBLK, EINVAL, EDOM, ENAMETOOLONG, ELOOP, ENOSTR, EILSEQ, ENOTSOCK,
        EDESTADDRREQ, ENOTCONN}},
      {"inappropriate type", {ENOTDIR, EISDIR, EBADMSG}},
      {"hardware fault", {EIO}},
      {"unsupported operation",
       {EXDEV, ENODEV, ESPIPE, ERANGE, ENOSYS, EMULTIHOP, ENOPROTOOPT, ESOCKTNOSUPPORT, EOPNOTSUPP,
        EPFNOSUPPORT, EAFNOSUPPORT, EADDRNOTAVAIL}},
      {"timeout", {ETIME, ETIMEDOUT}},
      {"resource vanished",
       {EPIPE, EIDRM, ENOLINK, ECOMM, EREMCHG, ENETDOWN, ENETRESET, ECONNRESET, ESTALE}},
      {"interrupted", {EINTR}},
  };
  for (const auto& [text, error_numbers] : kinds) {
    // The text is a string literal, so the pointer stays valid after the local table is destroyed.
    if (std::ranges::count(error_numbers, error_number) != 0) return text;
  }
  // Reached for a number in none of the groups, such as 0.
  return "failed";
}

}  // namespace

// The message is declared after the members it joins, and so is initialised last; moving it up
// would read unbuilt strings. For "clock_gettime" and EINVAL it starts "clock_gettime: invalid
// argument (".
os_call_error::os_call_error(std::string_view failed_call, int number)
    : location{failed_call},
      error_number{number},
      kind{kind_of(number)},
      description{std::strerror(number)},
      message{location + ": " + kind + " (" + description + ")"} {}
