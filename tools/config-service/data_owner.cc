/*
 * Looks up who owns the folder, resolves that uid to a user entry, drops root's identity for it,
 * then proves the drop took hold; the early returns leave the process identity untouched.
 */
#include "data_owner.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace kiosk::config_service {

Result<void> act_as_owner_of(const std::filesystem::path& data_dir, std::string* switched_to) {
  if (geteuid() != 0) return {};
  struct stat info {};
  // Any stat failure counts as nothing to do, not only a missing folder.
  if (::stat(data_dir.c_str(), &info) != 0 || info.st_uid == 0) return {};
  const uid_t uid = info.st_uid;
  // Holds the strings `entry` points to, so it must outlive their use.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    return problem(0, data_dir.string() + " belongs to user id " + std::to_string(uid) +
                          ", which has no user entry: run this as that folder's owner");
  const std::string name = entry.pw_name;
  const gid_t gid = entry.pw_gid;
  // Groups first, then the group, then the user: once the user is set, the rest cannot change.
  if (initgroups(name.c_str(), gid) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
    return problem(0, "cannot act as " + name + ", the owner of " + data_dir.string() + ": " + std::strerror(errno));
  // Regaining root has to fail: for uid 1000, setuid(0) returns -1 and the effective id stays
  // 1000.
  if (setuid(0) == 0 || geteuid() != uid) return problem(0, "cannot give up root's rights to act as " + name);
  if (switched_to != nullptr) *switched_to = name;
  return {};
}

}  // namespace kiosk::config_service
