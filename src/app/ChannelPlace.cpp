#include "ChannelPlace.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A folder of this user's alone: nobody else can make, swap or remove anything in it.
bool Private(const struct stat& info) {
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

bool Usable(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && Private(info) &&
         ::access(path.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

ChannelPlaces UsersChannelPlaces() {
  std::string uid = std::to_string(::geteuid());
  return {"/run/user/" + uid, "/tmp/snipcard-" + uid};
}

std::string ChannelFolder(const ChannelPlaces& places, std::string* why) {
  if (!places.runtime.empty() && Usable(places.runtime)) return places.runtime;
  const char* fallback = places.fallback.c_str();
  if (::mkdir(fallback, 0700) != 0 && errno != EEXIST) {
    if (why) *why = "mkdir " + places.fallback + ": " + std::strerror(errno);
    return {};
  }
  if (Usable(places.fallback)) return places.fallback;
  if (why)
    *why = places.fallback + " is not a folder of this user's own that only this user can use";
  return {};
}

std::string InstanceChannelName(const struct stat& folder) {
  char name[64];
  std::snprintf(name, sizeof name, "snipcard-%llx-%llx",
                static_cast<unsigned long long>(folder.st_dev),
                static_cast<unsigned long long>(folder.st_ino));
  return name;
}

std::string ChannelSocketPath(const ChannelPlaces& places, const std::string& name,
                              std::string* why) {
  std::string folder = ChannelFolder(places, why);
  if (folder.empty()) return {};
  std::string path = folder + '/' + name;
  if (path.size() >= sizeof(sockaddr_un::sun_path)) {
    if (why) *why = "the socket path " + path + " is too long";
    return {};
  }
  return path;
}

sockaddr_un ChannelSocketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

bool PeerIsThisUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}
