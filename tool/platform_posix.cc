#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tool/platform.h"

namespace d88unpack {

namespace {

bool sameFile(const struct stat& info, const FileIdentity& identity) {
  return identity.known && static_cast<uint64_t>(info.st_dev) == identity.device &&
         static_cast<uint64_t>(info.st_ino) == identity.inode;
}

int createExclusively(const std::string& name) {
  // O_EXCL never opens what exists, O_NOFOLLOW never follows a link that
  // appears in between, and O_NONBLOCK keeps even that case from waiting.
  return ::open(name.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                0666);
}

}  // namespace

void prepareProcess() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free number, which is this one.
    const int flags = descriptor == 2 ? O_WRONLY : O_RDONLY;
    ::open("/dev/null", flags);
  }
  signal(SIGPIPE, SIG_IGN);
}

std::FILE* openContainer(const char* path, FileIdentity* identity) {
  const int descriptor =
      ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat info;
  const int flags = fcntl(descriptor, F_GETFL);
  if (fstat(descriptor, &info) != 0 || flags == -1 ||
      fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == -1) {
    ::close(descriptor);
    return nullptr;
  }
  std::FILE* const stream = fdopen(descriptor, "rb");
  if (stream == nullptr) {
    ::close(descriptor);
    return nullptr;
  }
  identity->known = true;
  identity->device = static_cast<uint64_t>(info.st_dev);
  identity->inode = static_cast<uint64_t>(info.st_ino);
  return stream;
}

OutputFile::~OutputFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

OutputFile::Created OutputFile::create(const std::string& name,
                                       const FileIdentity& container) {
  descriptor_ = createExclusively(name);
  if (descriptor_ >= 0) return Created::kCreated;
  if (errno != EEXIST) return Created::kFailed;
  struct stat info;
  if (lstat(name.c_str(), &info) != 0) return Created::kFailed;
  if (S_ISDIR(info.st_mode)) return Created::kFailed;
  if (sameFile(info, container)) return Created::kIsContainer;
  if (unlink(name.c_str()) != 0) return Created::kFailed;
  descriptor_ = createExclusively(name);
  return descriptor_ >= 0 ? Created::kCreated : Created::kFailed;
}

bool OutputFile::write(const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor_, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool OutputFile::setModificationTime(std::time_t moment) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // the access time stays
  times[1].tv_sec = moment;
  times[1].tv_nsec = 0;
  return futimens(descriptor_, times) == 0;
}

bool OutputFile::close() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  return ::close(descriptor) == 0;
}

}  // namespace d88unpack
