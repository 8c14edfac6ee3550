// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The copy of the last feed body, kept for looking into a feed by hand.

#include "feed/copyfile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

namespace {

std::string CopyPath = "/tmp/deverezu.vdr";

// Writes all of Data to Fd; false on any failure.
bool WriteAll(int Fd, const char *Data, unsigned int Length)
{
  unsigned int done = 0;
  while (done < Length) {
        ssize_t r = write(Fd, Data + done, Length - done);
        if (r < 0 && errno == EINTR)
           continue;
        if (r <= 0)
           return false;
        done += (unsigned int)r;
        }
  return true;
}

enum eRewrite { rwNotOurs, rwWritten, rwFailed };

// Rewrites the copy in place when the name still holds our own earlier one:
// a regular file of this user, readable by this user only, with no other
// name. Replacing a file by rename makes the file system write the new data
// out at once, which costs more than parsing a typical feed. A copy that was
// readable by others (an older version's) is replaced instead: whoever
// opened it then must not read the new body through it. A copy that fails
// halfway is removed rather than left cut off.
eRewrite RewriteOwnCopy(const char *Data, unsigned int Length)
{
  int fd = open(CopyPath.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
     return rwNotOurs;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1 ||
      (st.st_mode & 07777) != 0600) {
     close(fd);
     return rwNotOurs;
     }
  bool ok = WriteAll(fd, Data, Length) && ftruncate(fd, (off_t)Length) == 0;
  if (close(fd) != 0)
     ok = false;
  if (!ok)
     unlink(CopyPath.c_str());
  return ok ? rwWritten : rwFailed;
}

// Replaces whatever is at the name by a new file written beside it, so a
// symlink or a file someone planted there is never written through. The
// new file is readable by this user only (the body may come from a file://
// entry naming a private file). A failure leaves the name as it was.
bool ReplaceCopy(const char *Data, unsigned int Length)
{
  std::string tmp = CopyPath + ".XXXXXX";
  int fd = mkstemp(&tmp[0]);
  if (fd < 0)
     return false;
  bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, Data, Length);
  if (close(fd) != 0)
     ok = false;
  if (!ok || rename(tmp.c_str(), CopyPath.c_str()) != 0) {
     unlink(tmp.c_str());
     return false;
     }
  return true;
}

} // namespace

void SetCopyFileName(const char *FileName)
{
  CopyPath = FileName;
}

const char *CopyFileName(void)
{
  return CopyPath.c_str();
}

bool WriteCopyFile(const char *Data, unsigned int Length)
{
  switch (RewriteOwnCopy(Data, Length)) {
    case rwWritten: return true;
    case rwFailed:  return false;
    default:        return ReplaceCopy(Data, Length);
    }
}
