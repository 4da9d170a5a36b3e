#pragma once

#include <sys/stat.h>
#include <sys/un.h>

#include <string>

// The places a user's channel sockets may lie, tried in this order by every start alike:
// the user's runtime folder when it is usable, else a private folder of the user's own, else
// the abstract socket namespace, where the peer check alone tells this user's sockets.
struct ChannelPlaces {
  std::string runtime;   // used only when a folder owned by the user, mode 0700, writable
  std::string fallback;  // made 0700 when missing; refused unless such a folder, not a link
  std::string abstract;  // the prefix of an abstract socket's name; empty: none
};

// The places of the user whose runtime folder is /run/user/<uid> and whose home is home:
// the fallback lies in the home, where no other user can make it first (never in /tmp).
ChannelPlaces ChannelPlacesOf(unsigned uid, const std::string& home);
// This user's places, by the password database's home, never by the environment, so two
// starts with different environments still meet. A user without a home of its own (a
// service's) meets in the abstract namespace.
ChannelPlaces UsersChannelPlaces();

// The socket folder by the rule above, the fallback made when missing; empty, with why set
// to the reason, when neither place can be used.
std::string ChannelFolder(const ChannelPlaces& places, std::string* why = nullptr);

// The socket name of the folder whose stat(2) is folder: from its device and inode, so
// that every path to the folder (a bind mount, a new name) gives the same one.
std::string InstanceChannelName(const struct stat& folder);

// The path of the socket name in the socket folder of places; when there is no usable folder
// for it or the path would not fit in a socket address, the abstract name (a NUL, the prefix,
// the name) or, without one, empty with why set.
std::string ChannelSocketPath(const ChannelPlaces& places, const std::string& name,
                              std::string* why);
// Whether path, which ChannelSocketPath made, names an abstract socket: no file holds it.
inline bool IsAbstractSocket(const std::string& path) {
  return !path.empty() && path.front() == '\0';
}
// The socket address of path, which ChannelSocketPath made.
sockaddr_un ChannelSocketAddress(const std::string& path);
// Whether the other end of the connected socket fd is this user: the place keeps others from
// making the socket, this keeps the server and the client from serving or trusting others.
bool PeerIsThisUser(int fd);
