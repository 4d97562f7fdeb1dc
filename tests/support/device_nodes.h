#pragma once
// Device nodes of a test's own, made in its scratch directory: the way tests
// meet a full disk, an endless input or a sink that takes every byte without
// opening the machine's /dev.

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace street_test {

// null takes every byte and reads as empty; zero reads as endless zero
// bytes; full takes no byte (ENOSPC) and reads as endless zero bytes.
enum class Device { null, zero, full };

// Makes the character device `name` of that kind in `directory` (root only)
// and returns its path; throws when it cannot be made, so the test fails.
inline std::filesystem::path MakeDevice(const std::filesystem::path& directory, const std::string& name,
                                        Device kind) {
  const unsigned minor = kind == Device::null ? 3 : kind == Device::zero ? 5 : 7;
  const std::filesystem::path path = directory / name;
  if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) {
    throw std::runtime_error("mknod " + path.string() + ": " + std::strerror(errno));
  }
  return path;
}

}  // namespace street_test
