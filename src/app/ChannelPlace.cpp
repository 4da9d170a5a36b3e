/*
 * Chooses where a user's channel socket lies and what it is called. It tries the /run/user folder
 * when it is private, then a 0700 folder under the home's .cache made when missing, then an
 * abstract name. The socket name comes from the data folder's device and inode, so every path to
 * one folder leads to one socket. ChannelSocketPath joins folder and name, ChannelSocketAddress
 * turns the result into a sockaddr_un, and PeerIsThisUser checks the uid of the connected peer.
 */
#include "ChannelPlace.h"

#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A folder of this user's alone: nobody else can make, swap or remove anything in it.
bool Private(const struct stat& info) {
  // All group and other bits must be clear: 0700 passes, 0750 fails.
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

bool Usable(const std::string& path) {
  struct stat info {};
  // lstat, not stat, is used, so a symbolic link is refused even when it leads to a private
  // folder.
  return ::lstat(path.c_str(), &info) == 0 && Private(info) &&
         ::access(path.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

ChannelPlaces ChannelPlacesOf(unsigned uid, const std::string& home) {
  ChannelPlaces places{"/run/user/" + std::to_string(uid), {}, "snipcard-" + std::to_string(uid)};
  // A home that is "/" or not absolute gives no fallback, which leaves only the abstract
  // namespace.
  if (!home.empty() && home.front() == '/' && home != "/")
    places.fallback = home + "/.cache/snipcard-channel";
  return places;
}

ChannelPlaces UsersChannelPlaces() {
  const uid_t uid = ::geteuid();
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // When sysconf gives no bound (-1), 16384 bytes are used; a failed lookup leaves home empty.
  std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  std::string home;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir)
    home = found->pw_dir;
  return ChannelPlacesOf(uid, home);
}

std::string ChannelFolder(const ChannelPlaces& places, std::string* why) {
  if (!places.runtime.empty() && Usable(places.runtime)) return places.runtime;
  if (places.fallback.empty()) {
    if (why) *why = "there is no runtime folder of this user's own, and no home folder";
    return {};
  }
  const char* fallback = places.fallback.c_str();
  // The folder above it (~/.cache) is made when missing too, for the user alone.
  if (const size_t slash = places.fallback.rfind('/'); slash != 0 && slash != std::string::npos)
    ::mkdir(places.fallback.substr(0, slash).c_str(), 0700);
  // EEXIST is accepted; whether the existing path is a fit folder is settled by Usable next.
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
  // Device and inode are written in hex; for example, device 0x803 with inode 0x1a2 gives
  // "snipcard-803-1a2".
  std::snprintf(name, sizeof name, "snipcard-%llx-%llx",
                static_cast<unsigned long long>(folder.st_dev),
                static_cast<unsigned long long>(folder.st_ino));
  return name;
}

std::string ChannelSocketPath(const ChannelPlaces& places, const std::string& name,
                              std::string* why) {
  std::string folder = ChannelFolder(places, why);
  std::string path = folder.empty() ? std::string() : folder + '/' + name;
  // The comparison is >= because sun_path also needs room for the closing NUL.
  if (!folder.empty() && path.size() >= sizeof(sockaddr_un::sun_path)) {
    if (why) *why = "the socket path " + path + " is too long";
    path.clear();
  }
  // The leading NUL marks an abstract name and is counted in its size.
  std::string abstract = '\0' + places.abstract + '-' + name;
  if (path.empty() && !places.abstract.empty() && abstract.size() < sizeof(sockaddr_un::sun_path))
    return abstract;
  return path;
}

sockaddr_un ChannelSocketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies the closing NUL too, so path must be shorter than sun_path, which ChannelSocketPath
  // keeps.
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

bool PeerIsThisUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}
